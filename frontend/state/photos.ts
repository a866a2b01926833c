// Pictures of the student's work, prepared as photos for a study session.
import { invoke, openDialog, type OpenDialogResult } from "../api";

export interface PreparedPhoto {
  mediaType: "image/jpeg";
  /** The JPEG as base64 text. */
  data: string;
  /** The same as a data URL, for showing it. */
  url: string;
}

export const MAX_PHOTOS = 3;
export const PHOTO_LONG_SIDE = 1568;
export const pictureExtensions: readonly string[] = ["jpg", "jpeg", "png", "webp", "gif", "bmp"];
const JPEG_QUALITY = 0.85;
const UNREADABLE = "That picture couldn’t be opened. Try a JPEG or PNG.";

export function isPicturePath(path: string): boolean {
  const dot = path.lastIndexOf(".");
  return pictureExtensions.includes(path.slice(dot + 1).toLowerCase());
}

/** The dialog's answer as a list of paths: one path as a list of one, a cancel as none. */
export function pathsOf(result: OpenDialogResult): string[] {
  if (result === null) return [];
  return typeof result === "string" ? [result] : result;
}

function decode(picture: Blob): Promise<HTMLImageElement> {
  const url = URL.createObjectURL(picture);
  return new Promise<HTMLImageElement>((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(UNREADABLE);
    image.src = url;
  }).finally(() => URL.revokeObjectURL(url));
}

/** Scales a picture to at most 1568 pixels on its long side, on white, as a JPEG. */
export async function preparePhoto(picture: Blob): Promise<PreparedPhoto> {
  const image = await decode(picture);
  const width = image.naturalWidth;
  const height = image.naturalHeight;
  const scale = Math.min(1, PHOTO_LONG_SIDE / Math.max(width, height));
  const canvas = document.createElement("canvas");
  canvas.width = Math.max(1, Math.round(width * scale));
  canvas.height = Math.max(1, Math.round(height * scale));
  const context = canvas.getContext("2d");
  if (!context) throw UNREADABLE;
  context.fillStyle = "#ffffff";
  context.fillRect(0, 0, canvas.width, canvas.height);
  context.drawImage(image, 0, 0, canvas.width, canvas.height);
  const url = canvas.toDataURL("image/jpeg", JPEG_QUALITY);
  return { mediaType: "image/jpeg", data: url.slice(url.indexOf(",") + 1), url };
}

/** Reads a picture file through the program and prepares it. */
export async function photoFromPath(path: string): Promise<PreparedPhoto> {
  const bytes = await invoke<ArrayBuffer>("read_photo", { path });
  return preparePhoto(new Blob([bytes]));
}

/** The native file dialog for photos of the student's work. */
export async function pickPhotos(): Promise<string[]> {
  return pathsOf(
    await openDialog({
      title: "Choose a photo of your work",
      multiple: true,
      directory: false,
      filters: [{ name: "Pictures", extensions: [...pictureExtensions] }],
    }),
  );
}

/** The pictures of a paste or a drop. */
export function picturesFromTransfer(transfer: DataTransfer | null): File[] {
  if (!transfer) return [];
  return [...transfer.items]
    .filter((item) => item.kind === "file" && item.type.startsWith("image/"))
    .map((item) => item.getAsFile())
    .filter((file): file is File => file !== null);
}
