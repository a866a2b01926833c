export { FlashcardsScreen } from "./FlashcardsScreen";
