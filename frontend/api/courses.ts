// Courses and their files.
import { takeEarly } from "./early";
import { convertFileSrc, invoke } from "./shell";
import type {
  Course,
  CourseFile,
  FilePeek,
  ImportedCourse,
  IntakeResult,
  PathInfo,
  RescannedCourse,
  TextLines,
  Assignment,
} from "./types";

/** Where the files of an Add-an-assignment request go: a new folder, or an existing assignment. */
export type IntakeTarget = { newFolder: string; brief?: boolean } | { assignmentId: number };

/** Where a new class folder comes from: an existing folder, or a base to make it under. */
export interface ClassPlace {
  folder?: string | null;
  base?: string | null;
}

export const coursesApi = {
  listCourses: () => takeEarly<Course[]>("list_courses") ?? invoke<Course[]>("list_courses"),
  importCourse: (folder: string) => invoke<ImportedCourse>("import_course", { folder }),
  rescanCourse: (courseId: number) => invoke<RescannedCourse>("rescan_course", { courseId }),
  removeCourse: (courseId: number) => invoke<null>("remove_course", { courseId }),
  listAssignments: (courseId: number) => invoke<Assignment[]>("list_assignments", { courseId }),
  listFiles: (courseId: number, assignmentId?: number | null) =>
    invoke<CourseFile[]>("list_files", { courseId, assignmentId: assignmentId ?? null }),
  filePath: (fileId: number) => invoke<string>("file_path", { fileId }),
  readTextFile: (fileId: number) => invoke<TextLines>("read_text_file", { fileId }),
  readFileBytes: (fileId: number) => invoke<ArrayBuffer>("read_file_bytes", { fileId }),
  inspectPaths: (paths: string[]) => invoke<PathInfo[]>("inspect_paths", { paths }),
  addAssignmentFiles: (courseId: number, paths: string[], target: IntakeTarget) => {
    const newFolder = "newFolder" in target;
    return invoke<IntakeResult>("add_assignment_files", {
      courseId,
      paths,
      newFolder: newFolder ? target.newFolder : null,
      assignmentId: "assignmentId" in target ? target.assignmentId : null,
      brief: newFolder ? Boolean(target.brief) : null,
    });
  },
  addCourseFiles: (courseId: number, paths: string[]) => invoke<Course>("add_course_files", { courseId, paths }),
  newClass: (name: string, place: ClassPlace = {}) =>
    invoke<Course>("new_class", { name, folder: place.folder ?? null, base: place.base ?? null }),
  classBase: (base: string | null) => invoke<string>("class_base", { base }),
  peekFiles: (paths: string[]) => invoke<FilePeek[]>("peek_files", { paths }),
  previewUrl: async (fileId: number) => convertFileSrc(await invoke<string>("file_path", { fileId })),
  /** The asset address of a PDF, once `pdf_path` has found it is one; refused with a sentence otherwise. */
  pdfUrl: async (fileId: number) => convertFileSrc(await invoke<string>("pdf_path", { fileId })),
};

/** The last component of a path split at "/" or "\" (empty when it ends with a separator). */
export function baseName(path: string): string {
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1];
}
