import { defineConfig, mergeConfig } from "vitest/config";
import viteConfig from "./vite.config";

// Front-end unit tests: beside the code, in a DOM of jsdom.
export default mergeConfig(
  viteConfig,
  defineConfig({
    test: {
      environment: "jsdom",
      include: ["**/*.test.{ts,tsx}"],
      exclude: ["node_modules/**"],
      setupFiles: ["./test/setup.ts"],
      // The suite runs beside the C++ tests on a busy machine: a test waits on what it
      // looks for, and these are only the outer limits.
      testTimeout: 60_000,
      hookTimeout: 60_000,
    },
  }),
);
