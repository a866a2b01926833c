import { PostUpdateNotes } from "./PostUpdateNotes";
import { UpdateBanner } from "./UpdateBanner";
import "./updates.css";

/** What the window shows of updates over every screen, the sign-in screen included. */
export function UpdatesLayer() {
  return (
    <>
      <UpdateBanner />
      <PostUpdateNotes />
    </>
  );
}
