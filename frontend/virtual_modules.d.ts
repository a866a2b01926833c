// Modules without types of their own in this project.

// The licence list the build generates (licence_data.ts).
declare module "virtual:licences" {
  const data: import("./screens/Settings/licences").LicenceData;
  export default data;
}

// The little of Node that the build's plugins and their tests use (the project carries no Node types).
declare module "node:fs" {
  export function readFileSync(path: string, encoding: "utf8"): string;
  export function readdirSync(path: string): string[];
  export function mkdtempSync(prefix: string): string;
  export function mkdirSync(path: string, options: { recursive: true }): void;
  export function writeFileSync(path: string, text: string): void;
}
declare module "node:os" {
  export function tmpdir(): string;
}
declare module "node:path" {
  export function join(...parts: string[]): string;
}
