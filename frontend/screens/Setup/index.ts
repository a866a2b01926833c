export { SetupTakeover } from "./SetupTakeover";
