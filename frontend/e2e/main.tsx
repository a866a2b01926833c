// A page for the end-to-end tests only, built when ARDEL_E2E_PAGES is set: the board and the
// file viewers shown on their own in the real program, and the timings of the speed runs.
import { createRoot } from "react-dom/client";
import "../app/styles.css";
import { installDragRegions } from "../api";
import { E2ePage } from "./E2ePage";
import { probeSessionBoard } from "./session_probe";

installDragRegions();
const query = new URLSearchParams(location.search);
const last = query.get("last");
if (query.get("view") === "app" && last !== null) probeSessionBoard(last);
createRoot(document.getElementById("root")!).render(<E2ePage query={query} />);
