// Making a short lesson on a topic: the student types or picks a topic, may protect one
// assignment's answers, and the new lesson opens once it is written.
import { useEffect, useId, useState } from "react";
import { courseModelApi, errorText, type CourseModel } from "../../../api";
import { useApp } from "../../../state";
import { Button, Chip, Dialog, FieldLabel, Icon, plural, SelectField, TextField } from "../../../ui";
import { firstProtected, lessonSuggestions, protectable } from "./suggestions";
import "./mini_lesson.css";

export interface MiniLessonDialogProps {
  courseId: number;
  /** The course model, or null while it loads (then no suggestions and nothing to protect). */
  model: CourseModel | null;
  /** Called on Cancel, and before the new lesson opens. */
  onClose: () => void;
}

export function MiniLessonDialog({ courseId, model, onClose }: MiniLessonDialogProps) {
  const { bumpModel, toast, go } = useApp();
  const [topic, setTopic] = useState("");
  const [protectedId, setProtectedId] = useState(() => String(firstProtected(model)?.id ?? ""));
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const topicId = useId();
  const protectId = useId();
  useEffect(() => document.getElementById(topicId)?.focus(), [topicId]);

  const choices = protectable(model);
  const suggestions = lessonSuggestions(model, protectedId === "" ? null : Number(protectedId));
  const ready = topic.trim() !== "" && !busy;

  const make = async () => {
    if (!ready) return;
    setBusy(true);
    setError(null);
    try {
      const lesson = await courseModelApi.generateLesson(
        courseId,
        topic,
        protectedId === "" ? null : Number(protectedId),
      );
      bumpModel();
      if (lesson.notes.length > 0) toast(lesson.notes[0], "note");
      onClose();
      go({ name: "lesson", courseId, lessonId: lesson.id });
    } catch (failure) {
      setError(errorText(failure));
      setBusy(false);
    }
  };

  return (
    <Dialog
      title="Make a mini-lesson"
      onClose={busy ? null : onClose}
      actions={
        <>
          <Button variant="quiet" onClick={onClose} disabled={busy}>
            Cancel
          </Button>
          <Button variant="primary" icon="play" loading={busy} disabled={!ready} onClick={() => void make()}>
            {busy ? "Writing…" : "Make lesson"}
          </Button>
        </>
      }
    >
      <div className="mini-lesson">
        {suggestions.length > 0 && (
          <div className="mini-lesson-chips" role="group" aria-label="Suggested topics">
            {suggestions.map((text) => (
              <Chip key={text} selected={text === topic} onClick={() => setTopic(text)}>
                {text}
              </Chip>
            ))}
          </div>
        )}
        <FieldLabel htmlFor={topicId} id={`${topicId}-label`}>
          What should it cover?
        </FieldLabel>
        <TextField
          id={topicId}
          aria-labelledby={`${topicId}-label`}
          value={topic}
          placeholder="e.g. what to do when the integral comes back"
          onChange={(event) => setTopic(event.target.value)}
          onKeyDown={(event) => {
            if (event.key !== "Enter") return;
            event.preventDefault();
            void make();
          }}
        />
        {choices.length > 0 && (
          <>
            <FieldLabel htmlFor={protectId} id={`${protectId}-label`}>
              Protect this assignment
            </FieldLabel>
            <SelectField
              id={protectId}
              aria-labelledby={`${protectId}-label`}
              value={protectedId}
              onChange={setProtectedId}
              options={[
                ["", "All my assignments"],
                ...choices.map(
                  (assignment) =>
                    [
                      String(assignment.id),
                      `${assignment.name} · ${plural(assignment.questions.length, "question")}`,
                    ] as const,
                ),
              ]}
            />
          </>
        )}
        <p className="caption mini-lesson-note">
          <Icon name="lock" />
          {busy
            ? "Writing the lesson, checking every formula and diagram, then making sure nothing gives your assignment away. Local models can take a minute."
            : "Your answer check reads the result against your assignment questions and rewrites anything that gives an answer away."}
        </p>
        {error && (
          <p className="status-line bad mini-lesson-error" role="alert">
            <Icon name="x" />
            {error}
          </p>
        )}
      </div>
    </Dialog>
  );
}
