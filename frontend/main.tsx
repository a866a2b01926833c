import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { installDragRegions, installErrorReports } from "./api";
import { AppRoot } from "./app";
import { AppProvider } from "./state";
import "./app/styles.css";

// Reports first, so that a fault during the first render is already reported.
installErrorReports();
installDragRegions();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <AppProvider>
      <AppRoot />
    </AppProvider>
  </StrictMode>,
);
