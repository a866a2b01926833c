import { StrictMode } from "react";
import { createRoot, hydrateRoot } from "react-dom/client";
import { installDragRegions } from "./api";
import { App } from "./app/App";

installDragRegions();

// The root holds the first screen prerendered at build time: the live app takes it over
// (or renders afresh when the build could not prerender it).
const root = document.getElementById("root")!;
const app = (
  <StrictMode>
    <App />
  </StrictMode>
);
if (root.hasChildNodes()) hydrateRoot(root, app);
else createRoot(root).render(app);
