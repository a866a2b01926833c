import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import { prerenderFirstScreen } from "./prerender";

// The build lands in dist/ beside config/, from where it is compiled into the program.
export default defineConfig({
  plugins: [react(), prerenderFirstScreen("/app/FirstScreen.tsx", "FirstScreen")],
  clearScreen: false,
  server: { port: 1420, strictPort: true, host: "127.0.0.1" },
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    target: "es2021",
    assetsInlineLimit: 0,
    reportCompressedSize: false,
  },
});
