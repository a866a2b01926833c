import "./app/styles.css";

// The page's HTML already holds the first screen (prerendered at build time); the app is
// loaded once that has been painted.
requestAnimationFrame(() => setTimeout(() => void import("./boot"), 0));
