export { CLASS_BASE_FALLBACK, useClassBase } from "./useClassBase";
