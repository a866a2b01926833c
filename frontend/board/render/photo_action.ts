import { createContext } from "react";

/** An action a screen hands exercise blocks for sending a photo of the student's working. */
export const photoActionContext = createContext<(() => void) | undefined>(undefined);
