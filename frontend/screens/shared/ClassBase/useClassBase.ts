import { useEffect, useState } from "react";
import { coursesApi } from "../../../api";

/** What the class-folder base reads as until the program has named it, or when it cannot. */
export const CLASS_BASE_FALLBACK = "Documents/Ardel";

/** The folder new class folders go under for the chosen base (null: the default one), asked again whenever it changes. */
export function useClassBase(base: string | null): string {
  const [folder, setFolder] = useState<string | null>(null);
  useEffect(() => {
    let current = true;
    setFolder(null);
    coursesApi.classBase(base).then(
      (answer) => current && setFolder(answer),
      () => {},
    );
    return () => {
      current = false;
    };
  }, [base]);
  return folder ?? CLASS_BASE_FALLBACK;
}
