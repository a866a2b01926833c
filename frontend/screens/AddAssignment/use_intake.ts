// The add-an-assignment dialog's state: the guess, the steps, the class and assignment
// chosen, and the work of copying the files in.
import { useEffect, useMemo, useRef, useState } from "react";
import {
  coursesApi,
  errorText,
  openDialog,
  setupApi,
  workApi,
  type Assignment,
  type Course,
  type PathInfo,
} from "../../api";
import { getPrefs, pathsOf, useApp } from "../../state";
import { plural } from "../../ui";
import { folderSafeName, guessClass, nameFromFiles, pathSeparator, type ClassGuess } from "./guess_class";

export type Step = "class" | "name" | "syllabus" | "assignment" | "done";
export type Picked = number | "new" | null;

const EXISTING_CLASS_STEPS: readonly Step[] = ["class", "assignment", "done"];
const NEW_CLASS_STEPS: readonly Step[] = ["class", "name", "syllabus", "assignment", "done"];
export const SYLLABUS_EXTENSIONS = ["pdf", "docx", "doc", "txt", "md", "html", "rtf"];

export interface IntakeProps {
  files: PathInfo[];
  courseId: number | null;
  preselect: number | null;
  onClose: () => void;
}

export interface IntakeResultShown {
  course: Course;
  assignmentId: number | null;
  folder: string;
  syllabusLater: boolean;
}

export function useIntake({ files, courseId, preselect, onClose }: IntakeProps) {
  const app = useApp();
  const { courses, refresh, go, openSetup, toast } = app;
  const [prefs] = useState(getPrefs);
  const managed = prefs.folders === "ardel";
  const separator = pathSeparator(navigator.userAgent);
  const straightToAssignment = preselect !== null && courseId !== null;

  const [guess, setGuess] = useState<ClassGuess | null>(
    straightToAssignment ? { pick: courseId, kind: "none", line: "", name: "" } : null,
  );
  const [picked, setPicked] = useState<Picked>(straightToAssignment ? courseId : null);
  const [step, setStep] = useState<Step>(straightToAssignment ? "assignment" : "class");
  const [className, setClassName] = useState("");
  const [ownFolder, setOwnFolder] = useState<string | null>(null);
  const [base, setBase] = useState("");
  const [syllabus, setSyllabus] = useState<PathInfo | null>(null);
  const [assignments, setAssignments] = useState<Assignment[]>([]);
  const [mode, setMode] = useState<"existing" | "new">(preselect !== null ? "existing" : "new");
  const [newName, setNewName] = useState(() => nameFromFiles(files.map((file) => file.name)));
  const [existingId, setExistingId] = useState<number | null>(preselect);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [result, setResult] = useState<IntakeResultShown | null>(null);
  // What the student chose or typed themselves; a guess answering late leaves it alone.
  const pickedByStudent = useRef(false);
  const namedByStudent = useRef(false);
  // Anything the student chose, typed or moved on to: closing then asks first.
  const actedOn = useRef(false);
  const acted = () => {
    actedOn.current = true;
  };
  // A class made by an earlier press that failed later on: a retry copies into it.
  const made = useRef<{ course: Course; syllabus: string | null } | null>(null);

  const opening = useRef({ files, courses, courseId, straightToAssignment, folderBase: prefs.folderBase });
  useEffect(() => {
    const { files: opened, courses: known, courseId: open, folderBase } = opening.current;
    let live = true;
    if (!opening.current.straightToAssignment) {
      void coursesApi
        .peekFiles(opened.map((file) => file.path))
        .catch(() => [])
        .then((peeks) => {
          if (!live) return;
          const guessed = guessClass(peeks, known, open);
          setGuess(guessed);
          if (!pickedByStudent.current) setPicked(guessed.pick);
          if (guessed.name && !namedByStudent.current) setClassName(guessed.name);
        });
    }
    coursesApi.classBase(folderBase).then(
      (folder) => live && setBase(folder),
      () => live && setBase(""),
    );
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => {
    if (typeof picked !== "number") return;
    let live = true;
    coursesApi.listAssignments(picked).then(
      (list) => {
        if (!live) return;
        setAssignments(list);
        setExistingId((chosen) =>
          chosen !== null && list.some((entry) => entry.id === chosen) ? chosen : (list[0]?.id ?? null),
        );
        if (list.length === 0) setMode("new");
      },
      () => {},
    );
    return () => {
      live = false;
    };
  }, [picked]);

  /** The student picks a class: another class starts its own assignment choice. */
  const pickClass = (next: Picked) => {
    pickedByStudent.current = true;
    acted();
    if (next === picked) return;
    setPicked(next);
    setAssignments([]);
    setExistingId(null);
    setMode("new");
  };
  const typeClassName = (text: string) => {
    namedByStudent.current = true;
    acted();
    setClassName(text);
  };
  /** A change the student makes: kept as it is, and closing asks first. */
  const byStudent =
    <T>(set: (value: T) => void) =>
    (value: T) => {
      acted();
      set(value);
    };

  const steps = picked === "new" ? NEW_CLASS_STEPS : EXISTING_CLASS_STEPS;
  const course = typeof picked === "number" ? (courses.find((entry) => entry.id === picked) ?? null) : null;
  const safeName = folderSafeName(className);
  const classFolder =
    picked === "new" ? (managed ? `${base}${separator}${safeName}` : (ownFolder ?? "…")) : (course?.folder ?? "");
  const newAssignment = picked === "new" || mode === "new";
  const existing = assignments.find((entry) => entry.id === existingId) ?? null;
  const destination = newAssignment
    ? `${classFolder}${separator}${newName.trim() || "…"}${managed ? `${separator}Brief` : ""}`
    : `${classFolder}${separator}${existing?.folder ?? "…"}`;
  const filesText = plural(files.length, "file");

  const canGo = useMemo(() => {
    switch (step) {
      case "class":
        return picked !== null;
      case "name":
        return className.trim() !== "" && (managed || ownFolder !== null);
      case "assignment":
        return newAssignment ? newName.trim() !== "" : existingId !== null;
      default:
        return true;
    }
  }, [step, picked, className, managed, ownFolder, newAssignment, newName, existingId]);

  const primaryLabel = (() => {
    if (step === "class" && picked === "new") return "Set up a new class";
    if (step === "syllabus") return syllabus ? "Continue with syllabus" : "Continue";
    if (step === "assignment")
      return newAssignment ? `Create folder · copy ${filesText}` : `Copy ${filesText} to ${existing?.name ?? "…"}`;
    if (step === "done") return "Start the questions";
    return "Continue";
  })();

  const index = steps.indexOf(step);
  const next = () => {
    acted();
    setStep(steps[Math.min(index + 1, steps.length - 1)]);
  };
  const back = () => {
    acted();
    setStep(steps[Math.max(index - 1, 0)]);
  };

  /** The class the files go to: the picked course, or the new class (made once). */
  const classForFiles = async (): Promise<Course | null> => {
    if (picked !== "new") return course;
    if (made.current === null) {
      const created = await coursesApi.newClass(
        className.trim(),
        managed ? { folder: null, base: prefs.folderBase } : { folder: ownFolder, base: null },
      );
      made.current = { course: created, syllabus: null };
      // The rail shows the new class at once, whatever happens next.
      refresh().catch(() => {});
    }
    if (syllabus && made.current.syllabus !== syllabus.path) {
      const withSyllabus = await coursesApi.addCourseFiles(made.current.course.id, [syllabus.path]);
      made.current = { course: withSyllabus, syllabus: syllabus.path };
    }
    return made.current.course;
  };

  const create = async () => {
    setBusy(true);
    setError(null);
    try {
      const target = await classForFiles();
      if (!target) throw "Pick a class first.";
      const reply = await coursesApi.addAssignmentFiles(
        target.id,
        files.map((file) => file.path),
        newAssignment ? { newFolder: newName, brief: managed } : { assignmentId: existingId! },
      );
      if (managed && newAssignment && reply.assignmentId !== null) {
        await workApi.make(reply.assignmentId, "My work").catch(() => {});
      }
      // The files are in: a course list that cannot be read now is read again later.
      await refresh().catch(() => {});
      setResult({
        course: reply.course ?? target,
        assignmentId: reply.assignmentId,
        folder: reply.folder,
        syllabusLater: picked === "new" && syllabus === null,
      });
      setStep("done");
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setBusy(false);
    }
  };

  const finish = () => {
    if (!result) return;
    onClose();
    toast(`Added ${filesText} to ${result.folder}`);
    go({ name: "assignment", courseId: result.course.id, assignmentId: result.assignmentId });
    const { assignmentId } = result;
    if (assignmentId !== null) {
      setupApi.view(assignmentId).then(
        (setup) => setup === null && openSetup(result.course.id, assignmentId),
        () => {},
      );
    }
  };

  const primary = () => {
    if (!canGo || busy) return;
    if (step === "assignment") void create();
    else if (step === "done") finish();
    else next();
  };

  const chooseFolder = async () => {
    const [folder] = pathsOf(await openDialog({ title: "Choose the folder for this class", directory: true }));
    if (folder === undefined) return;
    acted();
    setOwnFolder(folder);
  };

  const chooseSyllabus = async () => {
    const [path] = pathsOf(
      await openDialog({
        title: "Choose the syllabus",
        multiple: false,
        filters: [{ name: "Syllabus", extensions: SYLLABUS_EXTENSIONS }],
      }),
    );
    if (path === undefined) return;
    const [entry] = await coursesApi.inspectPaths([path]).catch(() => [] as PathInfo[]);
    if (!entry || entry.isDir) return;
    acted();
    setSyllabus(entry);
  };

  return {
    files,
    courses,
    openCourseId: courseId,
    managed,
    guess,
    picked,
    pickClass,
    step,
    steps,
    className,
    setClassName: typeClassName,
    safeName,
    ownFolder,
    classFolder,
    syllabus,
    setSyllabus: byStudent(setSyllabus),
    assignments,
    mode,
    setMode: byStudent(setMode),
    newAssignment,
    newName,
    setNewName: byStudent(setNewName),
    existingId,
    setExistingId: byStudent(setExistingId),
    destination,
    filesText,
    busy,
    error,
    result,
    course,
    canGo,
    primaryLabel,
    primary,
    next,
    back,
    chooseFolder,
    chooseSyllabus,
    onClose,
    /** Whether closing would lose what the student chose or typed here. */
    holdsChoices: () => actedOn.current,
  };
}

export type Intake = ReturnType<typeof useIntake>;
