import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import { fontsWoff2Only } from "./font_sources";
import { licenceData } from "./licence_data";
import { prerenderFirstScreen } from "./prerender";
import { SIGNED_IN_START, START_HINT_KEY } from "./state/start_hint";

declare const process: { env: Record<string, string | undefined> };
// The end-to-end tests' own page ships only in builds that ask for it.
const e2ePages = process.env.ARDEL_E2E_PAGES === "1";

// The build lands in the folder CMake names (its build folder's dist/), else in dist/ beside
// config/; from there it is compiled into the program.
export default defineConfig({
  plugins: [
    react(),
    licenceData(process.env.ARDEL_SYSTEM_LICENCES),
    prerenderFirstScreen("/app/FirstScreen.tsx", "startScreens", {
      hintKey: START_HINT_KEY,
      signedIn: SIGNED_IN_START,
      // The faces and weights the title bar and the sign-in paint with.
      fonts: [
        "atkinson-hyperlegible-latin-400-normal",
        "atkinson-hyperlegible-latin-700-normal",
        "gochi-hand-latin-400-normal",
      ],
    }),
  ],
  css: { postcss: { plugins: [fontsWoff2Only()] } },
  clearScreen: false,
  server: { port: 1420, strictPort: true, host: "127.0.0.1" },
  build: {
    outDir: process.env.ARDEL_DIST_DIR ?? "../dist",
    emptyOutDir: true,
    target: "es2021",
    assetsInlineLimit: 0,
    reportCompressedSize: false,
    rollupOptions: e2ePages ? { input: { main: "index.html", e2e: "e2e.html" } } : undefined,
  },
});
