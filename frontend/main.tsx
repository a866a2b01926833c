import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { installDragRegions } from "./api";
import { App } from "./app/App";
import "./app/app.css";

installDragRegions();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
