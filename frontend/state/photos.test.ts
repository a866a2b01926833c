import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell } from "../api/fake_shell";
import { isPicturePath, photoFromPath, pickPhotos, picturesFromTransfer, preparePhoto } from "./photos";

// jsdom decodes no pictures and draws nothing: a picture's size comes from its bytes here,
// and the canvas records what it was asked to draw.
let drawn: Array<{ width: number; height: number; fill: string }>;
let revoked: string[];
beforeEach(() => {
  drawn = [];
  revoked = [];
  vi.stubGlobal(
    "URL",
    Object.assign(URL, {
      createObjectURL: (blob: Blob) => `blob:${(blob as Blob & { label?: string }).label ?? "x"}`,
      revokeObjectURL: (url: string) => revoked.push(url),
    }),
  );
  vi.stubGlobal(
    "Image",
    class {
      naturalWidth = 0;
      naturalHeight = 0;
      onload: (() => void) | null = null;
      onerror: (() => void) | null = null;
      set src(url: string) {
        const size = /blob:(\d+)x(\d+)/.exec(url);
        setTimeout(() => {
          if (!size) return this.onerror?.();
          this.naturalWidth = Number(size[1]);
          this.naturalHeight = Number(size[2]);
          this.onload?.();
        }, 0);
      }
    },
  );
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (this: HTMLCanvasElement) {
    // eslint-disable-next-line @typescript-eslint/no-this-alias -- the canvas the mock stands for
    const canvas = this;
    const context = {
      fillStyle: "",
      fillRect: () => drawn.push({ width: canvas.width, height: canvas.height, fill: context.fillStyle }),
      drawImage: () => {},
    };
    return context as unknown as CanvasRenderingContext2D;
  });
  vi.spyOn(HTMLCanvasElement.prototype, "toDataURL").mockReturnValue("data:image/jpeg;base64,SlBFRw==");
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const picture = (label: string) => Object.assign(new Blob(["x"]), { label });

describe("photos", () => {
  it.each<[string, boolean]>([
    ["/h/a.JPG", true],
    ["/h/b.jpeg", true],
    ["/h/c.webp", true],
    ["/h/d.bmp", true],
    ["/h/notes.txt", false],
    ["/h/png", false],
    ["gif", true],
  ])("isPicturePath(%s) is %s", (path, yes) => {
    expect(isPicturePath(path)).toBe(yes);
  });

  it.each<[string, number, number]>([
    ["4000x3000", 1568, 1176],
    ["3000x4000", 1176, 1568],
    ["800x600", 800, 600],
    ["20000x1", 1568, 1],
  ])("a picture of %s is prepared at %i x %i on white", async (size, width, height) => {
    const photo = await preparePhoto(picture(size));
    expect(drawn).toEqual([{ width, height, fill: "#ffffff" }]);
    expect(photo).toEqual({ mediaType: "image/jpeg", data: "SlBFRw==", url: "data:image/jpeg;base64,SlBFRw==" });
    // eslint-disable-next-line @typescript-eslint/unbound-method -- a spy, only inspected
    expect(HTMLCanvasElement.prototype.toDataURL).toHaveBeenCalledWith("image/jpeg", 0.85);
    expect(revoked).toEqual([`blob:${size}`]);
  });

  it("a picture that cannot be decoded fails with the student's sentence, and its URL is released", async () => {
    await expect(preparePhoto(picture("broken"))).rejects.toBe("That picture couldn’t be opened. Try a JPEG or PNG.");
    expect(revoked).toEqual(["blob:broken"]);
  });

  describe("through the program", () => {
    let shell: FakeShell;
    let restore: () => void;
    beforeEach(() => {
      ({ shell, restore } = installFakeShell());
    });
    afterEach(() => restore());

    it("photoFromPath reads the bytes with read_photo and prepares them", async () => {
      shell.script("read_photo", { error: "/h/a.txt isn't a picture Ardel can read. Use a JPEG, PNG or screenshot." });
      await expect(photoFromPath("/h/a.txt")).rejects.toMatch(/isn't a picture/);
      expect(shell.argsOf("read_photo")).toEqual([{ path: "/h/a.txt" }]);
    });

    it.each<[unknown, string[]]>([
      [null, []],
      ["/h/a.png", ["/h/a.png"]],
      [
        ["/h/a.png", "/h/b.png"],
        ["/h/a.png", "/h/b.png"],
      ],
    ])("pickPhotos answers %j as %j", async (answer, paths) => {
      shell.script("shell.dialog.open", { result: answer });
      await expect(pickPhotos()).resolves.toEqual(paths);
      expect(shell.argsOf("shell.dialog.open")).toEqual([
        {
          title: "Choose a photo of your work",
          multiple: true,
          directory: false,
          filters: [{ name: "Pictures", extensions: ["jpg", "jpeg", "png", "webp", "gif", "bmp"] }],
        },
      ]);
    });
  });

  it("picturesFromTransfer keeps the files that are pictures", () => {
    const file = (name: string, type: string) => new File(["x"], name, { type });
    const items = [
      { kind: "file", type: "image/png", getAsFile: () => file("a.png", "image/png") },
      { kind: "file", type: "text/plain", getAsFile: () => file("b.txt", "text/plain") },
      { kind: "string", type: "image/png", getAsFile: () => null },
    ];
    const names = picturesFromTransfer({ items } as unknown as DataTransfer).map((f) => f.name);
    expect(names).toEqual(["a.png"]);
    expect(picturesFromTransfer(null)).toEqual([]);
  });
});
