import "./app/styles.css";
import { callEarly } from "./api/early";
import { writeKeptHome } from "./app/start_choice";
import { keptCourses } from "./state/start_hint";

// A start that kept the last course list shows Home's heading now, without the app's code.
if (keptCourses()) writeKeptHome(document);

// The page's HTML already holds the first screen (prerendered at build time); the app is
// loaded once that has been painted, and the start's first calls go out as it loads. A page
// that is not shown paints nothing: it loads the app at once.
const boot = () => {
  callEarly();
  void import("./boot");
};
if (document.visibilityState === "visible") requestAnimationFrame(() => setTimeout(boot, 0));
else boot();
