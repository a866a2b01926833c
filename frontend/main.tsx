import "./app/styles.css";

// The page's HTML already holds the first screen (prerendered at build time); the app is
// loaded once that has been painted. A page that is not shown paints nothing: it loads the
// app at once.
const boot = () => void import("./boot");
if (document.visibilityState === "visible") requestAnimationFrame(() => setTimeout(boot, 0));
else boot();
