import { createRoot, hydrateRoot } from "react-dom/client";
import { installDragRegions, installErrorReports } from "./api";
import { FirstScreen } from "./app/FirstScreen";

// Reports first, so that a fault during the first render is already reported.
installErrorReports();
installDragRegions();

// The root holds the first screen prerendered at build time: the live app takes it over
// (or renders afresh when the build could not prerender it).
const root = document.getElementById("root")!;
if (root.hasChildNodes()) hydrateRoot(root, <FirstScreen />);
else createRoot(root).render(<FirstScreen />);
