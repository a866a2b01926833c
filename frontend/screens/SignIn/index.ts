export { SignIn, codeDigits } from "./SignIn";
