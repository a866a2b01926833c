import { createRoot, hydrateRoot } from "react-dom/client";
import { installDragRegions, installErrorReports } from "./api";
import { preloadFirstScreens } from "./app/screens";
import { FirstScreen } from "./app/FirstScreen";

// Reports first, so that a fault during the first render is already reported.
installErrorReports();
installDragRegions();
// The code of the screen the start opens on comes while the account and the courses load.
preloadFirstScreens().catch(() => {});

// The root holds the first screen prerendered at build time: the live app takes it over
// (or renders afresh when the build could not prerender it).
const root = document.getElementById("root")!;
if (root.hasChildNodes()) hydrateRoot(root, <FirstScreen />);
else createRoot(root).render(<FirstScreen />);
