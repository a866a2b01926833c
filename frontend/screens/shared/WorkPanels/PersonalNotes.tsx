// The student's own notes on an assignment: loaded once, saved on "Save notes", and saved
// too when the student leaves the notes or the screen with changes not yet saved.
import { useEffect, useRef, useState } from "react";
import { errorText, workApi } from "../../../api";
import { useApp } from "../../../state";
import { Button, FieldLabel, useHeldDisabled } from "../../../ui";

/** How long focus may stay away from the notes before their changes are saved. */
export const LEAVE_SAVE_MS = 800;

/** One assignment's notes; the host makes a fresh one per assignment. */
export function PersonalNotes({ assignmentId }: { assignmentId: number }) {
  const { toast } = useApp();
  const [text, setText] = useState("");
  const [saved, setSaved] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [retries, setRetries] = useState(0);
  const leaveTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  // What the unmount and the leave timer read: the latest text, what is stored, what is on its way.
  const latest = useRef({ text, saved, sending: null as string | null });
  latest.current.text = text;
  latest.current.saved = saved;

  useEffect(() => {
    let live = true;
    workApi.personalNotes(assignmentId).then(
      (stored) => {
        if (!live) return;
        setText(stored);
        setSaved(stored);
        setError(null);
      },
      (failure: unknown) => live && setError(errorText(failure)),
    );
    return () => {
      live = false;
    };
  }, [assignmentId, retries]);

  const unsaved = () => {
    const { text: now, saved: stored, sending } = latest.current;
    return stored !== null && now !== stored && now !== sending;
  };

  const save = async (value: string) => {
    latest.current.sending = value;
    setSaving(true);
    try {
      await workApi.savePersonalNotes(assignmentId, value);
      setSaved(value);
      setError(null);
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      latest.current.sending = null;
      setSaving(false);
    }
  };

  // Leaving the screen saves what is left unsaved; the component is gone, so a failure is a toast.
  useEffect(
    () => () => {
      clearTimeout(leaveTimer.current);
      if (!unsaved()) return;
      workApi
        .savePersonalNotes(assignmentId, latest.current.text)
        .catch((failure: unknown) => toast(`I couldn't save your notes. ${errorText(failure)}`, "error"));
    },
    // The notes belong to one assignment for their whole life.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [],
  );

  // Focus leaving the notes starts the timer; coming back within it stops it.
  const section = useRef<HTMLElement>(null);
  useEffect(() => {
    const element = section.current;
    if (!element) return;
    const back = () => clearTimeout(leaveTimer.current);
    const away = (event: FocusEvent) => {
      if (element.contains(event.relatedTarget as Node | null)) return;
      clearTimeout(leaveTimer.current);
      leaveTimer.current = setTimeout(() => {
        if (unsaved()) void save(latest.current.text);
      }, LEAVE_SAVE_MS);
    };
    element.addEventListener("focusin", back);
    element.addEventListener("focusout", away);
    return () => {
      element.removeEventListener("focusin", back);
      element.removeEventListener("focusout", away);
    };
  });

  // "Save notes" waits, then stays disabled while nothing is new: the focus goes back to the notes.
  const area = useRef<HTMLTextAreaElement>(null);
  const backToNotes = () => (latest.current.text === latest.current.saved ? area.current : null);

  const loaded = saved !== null;
  const areaId = `personal-notes-${assignmentId}`;
  const areaHeld = useHeldDisabled<HTMLTextAreaElement>(!loaded);
  return (
    <section ref={section} className="personal-notes" aria-label="Your notes">
      <FieldLabel htmlFor={areaId}>Your notes</FieldLabel>
      <textarea
        ref={area}
        id={areaId}
        className="notes-area"
        placeholder="Ideas, reminders, questions, things to try…"
        value={text}
        {...areaHeld.props}
        readOnly={areaHeld.refused}
        onChange={(event) => setText(event.target.value)}
      />
      <div className="work-row">
        <Button
          icon="check"
          loading={saving}
          disabled={!loaded || text === saved}
          focusNext={backToNotes}
          onClick={() => void save(text)}
        >
          Save notes
        </Button>
        <span className="caption" aria-live="polite">
          {!loaded ? "Loading…" : text === saved ? "Saved" : "Unsaved changes"}
        </span>
      </div>
      {error && (
        <p className="status-line bad" role="alert">
          {error}
          {!loaded && (
            <Button variant="quiet" onClick={() => setRetries((n) => n + 1)}>
              Retry
            </Button>
          )}
        </p>
      )}
    </section>
  );
}
