// The setup takeover's flow: reading, asking, answering, planning and the code step.
import { useCallback, useEffect, useRef, useState } from "react";
import { courseModelApi, errorText, setupApi, workApi, type SetupState } from "../../api";
import { useApp } from "../../state";
import { focusAtEnd } from "../../ui";
import { pickWorkFolder } from "../shared/WorkPanels";
import { draftOf, dropDraft, keepDraft } from "./setup_drafts";
import {
  buildsSoftware,
  firstMissing,
  firstToShow,
  NEED_THIS_ONE,
  OTHER_ANSWER,
  prefill,
  questionValue,
  type Phase,
} from "./setup_flow";

export interface SetupProps {
  courseId: number;
  assignmentId: number;
  change: boolean;
}

/** How long a picked choice stays on screen before it is sent. */
export const CHOICE_SEND_MS = 220;

export function useSetup({ courseId, assignmentId, change }: SetupProps) {
  const { readCourse, bumpModel, closeSetup, go } = useApp();
  const [phase, setPhase] = useState<Phase>("asking");
  const [setup, setSetup] = useState<SetupState | null>(null);
  const [name, setName] = useState("");
  const [index, setIndex] = useState(0);
  const [selected, setSelected] = useState<string | null>(null);
  const [text, setText] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [retry, setRetry] = useState<(() => void) | null>(null);
  const [confirming, setConfirming] = useState(false);
  const [sending, setSending] = useState(false);
  // A picked choice waiting to be sent; a new pick replaces it.
  const pendingChoice = useRef<ReturnType<typeof setTimeout> | null>(null);
  const [choicePending, setChoicePending] = useState(false);
  const sendingNow = useRef(false);
  const textArea = useRef<HTMLTextAreaElement>(null);

  const cancelPendingChoice = () => {
    if (pendingChoice.current !== null) clearTimeout(pendingChoice.current);
    pendingChoice.current = null;
    setChoicePending(false);
  };
  // Closed, the takeover asks nothing more: an answer still on its way plans nothing.
  const open = useRef(true);
  useEffect(() => {
    open.current = true;
    return () => {
      open.current = false;
      cancelPendingChoice();
    };
  }, []);

  const show = useCallback(
    (at: number, state: SetupState) => {
      const question = state.questions[at];
      // An answer typed and not sent (the takeover closed meanwhile) shows again.
      const start = draftOf(assignmentId, question.id) ?? prefill(question, state.answers[question.id]);
      setIndex(at);
      setError(null);
      setSelected(start.selected);
      setText(start.text);
      setPhase("question");
    },
    [assignmentId],
  );

  const plan = useCallback(
    async (state: SetupState) => {
      // Closed, the takeover plans nothing the student did not ask for.
      if (!open.current) return;
      const missing = firstMissing(state);
      if (missing >= 0) {
        show(missing, state);
        setError(NEED_THIS_ONE);
        return;
      }
      setPhase("planning");
      try {
        const planned = await setupApi.plan(assignmentId);
        setSetup(planned);
        setPhase("plan");
        bumpModel();
      } catch (failure) {
        setError(errorText(failure));
        setRetry(() => () => void plan(state));
        setPhase("error");
      }
    },
    [assignmentId, bumpModel, show],
  );

  const start = useCallback(async () => {
    setError(null);
    setRetry(null);
    setPhase("asking");
    try {
      const model = await courseModelApi.model(courseId);
      const entry = model.assignments.find((assignment) => assignment.id === assignmentId);
      if (entry) {
        setName(entry.name);
        if (!entry.read) {
          setPhase("reading");
          // Its outcome shows on the course screens; a failed reading does not stop the setup.
          await readCourse(courseId, false);
          if (!open.current) return;
          setPhase("asking");
        }
      }
      if (!open.current) return;
      const state = await setupApi.start(assignmentId, false);
      if (!open.current) return;
      setSetup(state);
      if (state.status !== "answering" && !change) {
        setPhase("plan");
        return;
      }
      const first = firstToShow(state, change);
      if (first < 0) await plan(state);
      else show(first, state);
    } catch (failure) {
      setError(errorText(failure));
      setRetry(() => () => void start());
      setPhase("error");
    }
  }, [assignmentId, change, courseId, plan, readCourse, show]);

  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    void start();
  }, [start]);

  const question = phase === "question" && setup ? setup.questions[index] : null;
  const value = question ? questionValue(question, selected, text) : "";
  const busy = sending || choicePending;
  const canSend = value !== "" && !busy;

  const answer = async (given: string | null) => {
    if (!setup || !question || sendingNow.current) return;
    sendingNow.current = true;
    setSending(true);
    try {
      await setupApi.answer(assignmentId, question.id, given);
    } catch (failure) {
      setError(errorText(failure));
      return;
    } finally {
      sendingNow.current = false;
      setSending(false);
    }
    dropDraft(assignmentId, question.id);
    if (!open.current) return;
    const next = { ...setup, answers: { ...setup.answers, [question.id]: given } };
    setSetup(next);
    if (index + 1 < next.questions.length) show(index + 1, next);
    else await plan(next);
  };

  const send = () => {
    if (canSend) void answer(value);
  };
  /** Typing into the answer: kept as the question's draft until it is sent. */
  const typeText = (typed: string) => {
    setText(typed);
    if (question) keepDraft(courseId, assignmentId, question.id, { selected, text: typed });
  };
  const skip = () => {
    if (!busy) void answer(null);
  };

  /** Picking an option: "Something else" takes the focus to the text; a choice is sent a moment later. */
  const choose = (option: string) => {
    if (sending) return;
    cancelPendingChoice();
    setSelected(option);
    if (option === OTHER_ANSWER) {
      if (question) keepDraft(courseId, assignmentId, question.id, { selected: option, text });
      requestAnimationFrame(() => focusAtEnd(textArea.current));
      return;
    }
    // The "Something else" text stays until the choice is sent: the next question replaces it.
    setChoicePending(true);
    pendingChoice.current = setTimeout(() => {
      pendingChoice.current = null;
      setChoicePending(false);
      void answer(option);
    }, CHOICE_SEND_MS);
  };

  const previous = () => {
    if (setup && index > 0 && !busy) {
      cancelPendingChoice();
      show(index - 1, setup);
    }
  };

  const finish = () => {
    closeSetup();
    go({ name: "assignment", courseId, assignmentId, tab: "plan" });
  };

  const accept = async () => {
    if (buildsSoftware(setup)) {
      const folder = await workApi.codeFolder(assignmentId).catch(() => null);
      if (folder === null) {
        setError(null);
        setPhase("code");
        return;
      }
    }
    finish();
  };

  const chooseCodeFolder = async (option: number) => {
    if (sendingNow.current) return;
    sendingNow.current = true;
    setSending(true);
    setError(null);
    try {
      const linked =
        option === 0 ? await workApi.make(assignmentId, null) : option === 1 ? await pickWorkFolder(assignmentId) : "";
      if (linked === null) return; // the folder dialog was cancelled
      bumpModel();
      finish();
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      sendingNow.current = false;
      setSending(false);
    }
  };

  /** The close button and Escape: at once where nothing would be lost, else "Finish later?". */
  const close = () => {
    if (phase === "plan" || phase === "code" || (phase === "error" && setup === null)) closeSetup();
    else setConfirming(true);
  };

  return {
    phase,
    setup,
    name,
    index,
    question,
    selected,
    text,
    setText: typeText,
    error,
    retry,
    confirming,
    setConfirming,
    sending,
    busy,
    canSend,
    textArea,
    send,
    skip,
    choose,
    previous,
    changeAnswers: () => setup && setup.questions.length > 0 && show(0, setup),
    accept: () => void accept(),
    chooseCodeFolder: (option: number) => void chooseCodeFolder(option),
    close,
    closeSetup,
  };
}

export type SetupFlow = ReturnType<typeof useSetup>;
