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
    },
  }),
);
