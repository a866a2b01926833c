import { afterEach, describe, expect, it } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { installFakeShell, type FakeShell } from "../api/fake_shell";
import type { TextLines, WorkNote } from "../api";
import { FileViewer, findNoteAnchor, MAX_SHOWN_LINES, sanitiseDocxHtml, type ViewedFile } from ".";
import { makeDocx } from "./docx_fixture";

let restore: (() => void) | undefined;
afterEach(() => restore?.());

function shell(script: Parameters<typeof installFakeShell>[0] = {}): FakeShell {
  const installed = installFakeShell(script);
  restore = installed.restore;
  return installed.shell;
}

const file = (over: Partial<ViewedFile> = {}): ViewedFile => ({
  id: 7,
  name: "main.py",
  ext: "py",
  kind: "text",
  size: 2048,
  modified: Math.floor(Date.now() / 1000) - 120,
  relPath: "Lab 1/main.py",
  ...over,
});
let noteId = 0;
const note = (line: number, text: string, kind: WorkNote["kind"] = "fix", lineText = ""): WorkNote => ({
  id: ++noteId,
  relPath: "Lab 1/main.py",
  line,
  lineText,
  text,
  kind,
  status: "open",
  createdAt: 0,
});
const lines = (count: number, truncated = false): TextLines => ({
  lines: Array.from({ length: count }, (_, i) => `line ${i + 1}`),
  truncated,
});
const deferred = <T,>() => {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
};
const notesUnder = (line: number) => {
  const notes: string[] = [];
  let next = document.querySelector(`.ln[data-line="${line}"]`)?.nextElementSibling;
  for (; next?.classList.contains("ln-note"); next = next.nextElementSibling) notes.push(next.textContent ?? "");
  return notes;
};
const unplacedTexts = () => [...document.querySelectorAll(".ln-unplaced .ln-note")].map((e) => e.textContent);

describe("text files", () => {
  it("shows numbered lines from read_text_file, an empty line as a space, and the bar with size, time and Show in folder", async () => {
    const fake = shell({ read_text_file: { result: { lines: ["print(1)", "", "x = 2"], truncated: false } } });
    render(<FileViewer file={file()} />);
    await screen.findByText("print(1)");
    expect(fake.argsOf("read_text_file")).toEqual([{ fileId: 7 }]);
    const rows = [...document.querySelectorAll(".ln")].map((row) => [
      row.getAttribute("data-line"),
      row.querySelector(".ln-text")!.textContent,
    ]);
    expect(rows).toEqual([
      ["1", "print(1)"],
      ["2", " "],
      ["3", "x = 2"],
    ]);
    expect(screen.getByText("Read-only").getAttribute("title")).toBe("The ardel never edits your files");
    expect(screen.getByText(/2\.0 KB|2 KB/)).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Show in folder" })).toBeInTheDocument();
  });

  it("says above the text when its characters may be read wrongly, and only then", async () => {
    const doubt = "This file's characters may be read wrongly: save it as UTF-8";
    shell({ read_text_file: { result: { lines: ["Ã©tÃ©"], truncated: false, note: doubt } } });
    const { unmount } = render(<FileViewer file={file()} />);
    await screen.findByText("Ã©tÃ©");
    const note = screen.getByRole("note");
    expect(note).toHaveTextContent(doubt);
    expect(note.compareDocumentPosition(screen.getByText("Ã©tÃ©")) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    unmount();
    shell({ read_text_file: { result: { lines: ["été"], truncated: false } } });
    render(<FileViewer file={file()} />);
    await screen.findByText("été");
    expect(screen.queryByRole("note")).toBeNull();
  });

  it.each([
    ["answer.txt", "txt", true],
    ["README.md", "md", true],
    ["main.py", "py", false],
    ["data.csv", "csv", false],
  ])("%s: long lines wrap only in prose (%s, %s)", async (name, ext, prose) => {
    shell({ read_text_file: { result: { lines: ["A long sentence."], truncated: false } } });
    render(<FileViewer file={file({ name, ext })} />);
    await screen.findByText("A long sentence.");
    expect(document.querySelector(".code-well")?.classList.contains("is-prose")).toBe(prose);
  });

  it("shows three skeleton bars while loading", () => {
    shell({ read_text_file: { run: () => new Promise(() => {}) } });
    render(<FileViewer file={file()} />);
    const bars = [...document.querySelectorAll<HTMLElement>(".skeleton-bar")].map((bar) => bar.style.width);
    expect(bars).toEqual(["70%", "50%", "60%"]);
  });

  it("draws every note of a line under it, marks the rows, and lists the notes it cannot place above the text", async () => {
    shell({ read_text_file: { result: lines(4) } });
    const notes = [
      note(2, "first on two"),
      note(2, "second on two", "good"),
      note(3, "nice", "good"),
      note(0, "on line zero"),
      note(5, "past the end"),
      note(-1, "negative"),
    ];
    render(<FileViewer file={file()} notes={notes} focusLine={3} />);
    await screen.findByText("line 1");
    expect(notesUnder(2)).toEqual(["first on two", "second on two"]);
    expect(notesUnder(3)).toEqual(["nice"]);
    expect(notesUnder(1)).toEqual([]);
    expect(document.querySelector('.ln[data-line="2"]')!.className).toBe("ln flag");
    expect(document.querySelector('.ln[data-line="3"]')!.className).toBe("ln praise cursor");
    expect(unplacedTexts()).toEqual(["on line zero", "past the end", "negative"]);
    expect(document.querySelector(".ln-note.fix .icon, .ln-note.fix svg")).not.toBeNull();
  });

  it.each([
    ["5001 lines", lines(5001), 5000, true],
    ["a text the reader cut", lines(3, true), 3, true],
  ])(
    "%s: draws at most 5000 lines, with the cut-off row when cut",
    async (_, text, drawn, cut) => {
      shell({ read_text_file: { result: text } });
      render(<FileViewer file={file()} notes={[note(5001, "beyond the drawn lines")]} />);
      await screen.findByText("line 1");
      expect(document.querySelectorAll(".ln[data-line]")).toHaveLength(drawn);
      expect(drawn).toBeLessThanOrEqual(MAX_SHOWN_LINES);
      expect(screen.queryByText("… the rest is cut off here. Open it in your editor to see all of it.") !== null).toBe(
        cut,
      );
      expect(unplacedTexts()).toEqual(["beyond the drawn lines"]);
    },
    60_000,
  );

  it("a work file's text comes from its loader, and its bar has no size, time or Show in folder", async () => {
    const fake = shell();
    render(<FileViewer file={file({ id: -1 })} load={async () => ({ lines: ["mine"], truncated: false })} />);
    await screen.findByText("mine");
    expect(fake.argsOf("read_text_file")).toEqual([]);
    expect(screen.queryByRole("button", { name: "Show in folder" })).toBeNull();
    expect(screen.queryByText(/KB/)).toBeNull();
  });

  it("a text that cannot be read shows Can't show with the failure", async () => {
    shell({ read_text_file: { error: "main.py isn't a text file" } });
    render(<FileViewer file={file()} />);
    expect(await screen.findByText("Can't show main.py")).toBeInTheDocument();
    expect(screen.getByText("main.py isn't a text file")).toBeInTheDocument();
  });
});

describe("previews and other kinds", () => {
  it.each([
    ["pdf", "notes.pdf", "pdf_path", "iframe", "title"],
    ["image", "graph.png", "file_path", "img", "alt"],
  ] as const)(
    "a %s (%s) is shown from the asset address that %s gives, named by the file",
    async (kind, name, command, tag, label) => {
      shell({ [command]: { result: `/home/me/CS 161/${name}` } });
      render(<FileViewer file={file({ kind, name, ext: name.split(".")[1] })} />);
      const element = await waitFor(() => {
        const found = document.querySelector(`.viewer-body ${tag}`);
        expect(found).not.toBeNull();
        return found!;
      });
      expect(element.getAttribute("src")).toBe(`asset://localhost/${encodeURIComponent(`/home/me/CS 161/${name}`)}`);
      expect(element.getAttribute(label)).toBe(name);
    },
  );

  it.each([
    ["empty.pdf", "empty.pdf is empty, so there's nothing to show."],
    ["essay.pdf", "essay.pdf isn't a PDF inside, so I can't show it. Open it from its folder to see what it is."],
  ])("a PDF that pdf_path refuses (%s) says why in the can't-show box, with no frame", async (name, sentence) => {
    const fake = shell({ pdf_path: { error: sentence } });
    render(<FileViewer file={file({ kind: "pdf", name, ext: "pdf" })} />);
    expect(await screen.findByText(`Can't show ${name}`)).toBeInTheDocument();
    expect(screen.getByText(sentence)).toBeInTheDocument();
    expect(document.querySelector("iframe")).toBeNull();
    expect(fake.argsOf("pdf_path")).toEqual([{ fileId: 7 }]);
  });

  it.each([
    ["doc", "Old .doc files need Word. Saving it as .docx lets me show it here."],
    ["xlsx", "Open it from its folder for now."],
  ])("a .%s file says so and shows it in its folder", async (ext, caption) => {
    const fake = shell({ file_path: { result: "/home/me/f" }, "shell.opener.reveal_item_in_dir": { result: null } });
    render(<FileViewer file={file({ kind: ext === "doc" ? "doc" : "other", name: `f.${ext}`, ext })} />);
    expect(screen.getByText(`I can't preview .${ext} files yet`)).toBeInTheDocument();
    expect(screen.getByText(caption)).toBeInTheDocument();
    fireEvent.click(screen.getAllByRole("button", { name: "Show in folder" })[1]);
    await waitFor(() => expect(fake.argsOf("shell.opener.reveal_item_in_dir")).toEqual([{ paths: ["/home/me/f"] }]));
    expect(fake.argsOf("file_path")).toEqual([{ fileId: 7 }]);
  });

  it("a failing Show in folder ends in the error view", async () => {
    shell({ file_path: { error: "That file isn't there any more" } });
    render(<FileViewer file={file({ kind: "other", name: "f.zip", ext: "zip" })} />);
    fireEvent.click(screen.getAllByRole("button", { name: "Show in folder" })[0]);
    expect(await screen.findByText("Can't show f.zip")).toBeInTheDocument();
    expect(screen.getByText("That file isn't there any more")).toBeInTheDocument();
  });
});

describe("a reply after the student moved on is dropped", () => {
  let replies: Array<ReturnType<typeof deferred<TextLines>>> = [];
  const later = () => {
    const reply = deferred<TextLines>();
    replies.push(reply);
    return reply.promise;
  };
  it.each([
    ["text", "read_text_file", () => later(), (id: number, name: string) => file({ id, name, relPath: name })],
    [
      "docx",
      "read_file_bytes",
      () => later().then((text) => makeDocx(text.lines)),
      (id: number, name: string) => file({ id, name, relPath: name, ext: "docx", kind: "doc" }),
    ],
  ] as const)(
    "%s: the first file's late reply never shows under the second file's name",
    async (_, command, reply, make) => {
      replies = [];
      shell({ [command]: { run: reply } });
      const { rerender } = render(<FileViewer file={make(1, "first")} />);
      await waitFor(() => expect(replies).toHaveLength(1));
      rerender(<FileViewer file={make(2, "second")} />);
      await waitFor(() => expect(replies).toHaveLength(2));
      await act(async () => replies[1].resolve({ lines: ["second's text"], truncated: false }));
      await screen.findByText("second's text");
      await act(async () => {
        replies[0].resolve({ lines: ["first's text"], truncated: false });
        await new Promise((r) => setTimeout(r, 50));
      });
      expect(screen.queryByText("first's text")).toBeNull();
      expect(screen.getByText("second's text")).toBeInTheDocument();
    },
  );
});

describe("Word documents", () => {
  const docx = (bytes: Promise<ArrayBuffer>) => ({ read_file_bytes: { run: () => bytes } });
  const long = "A".repeat(70);
  const parts = [
    { heading: "Lab report" },
    "The scheduler picks the shortest job first.",
    {
      table: [
        ["Process", "Burst"],
        ["P1", "24"],
      ],
    },
    `${long} and the rest of this paragraph.`,
    "Closing words.",
  ];

  it("converts the bytes from read_file_bytes and places each note after the paragraph it quotes", async () => {
    const fake = shell(docx(makeDocx(parts)));
    const notes = [
      note(2, "Say why.", "fix", "the  scheduler picks the SHORTEST job first."),
      note(3, "Good table.", "good", "P1"),
      note(4, "Near enough.", "fix", `${long} with different words after`),
      note(5, "Well put.", "good", "Closing words."),
      note(5, "Also this.", "fix", "Closing words."),
      note(6, "Blank.", "fix", "   "),
      note(7, "Nowhere.", "fix", "a sentence that is not in the document"),
    ];
    render(<FileViewer file={file({ name: "report.docx", ext: "docx", kind: "doc" })} notes={notes} />);
    await screen.findByText("Lab report");
    expect(fake.argsOf("read_file_bytes")).toEqual([{ fileId: 7 }]);
    const page = document.querySelectorAll(".docx-page")[1] as HTMLElement;
    const after = (text: string) =>
      [...page.querySelectorAll("p, table")].find((e) => e.textContent?.startsWith(text))!.nextElementSibling
        ?.textContent;
    await waitFor(() => expect(after("The scheduler")).toBe("Say why."));
    expect(page.querySelector("table")!.nextElementSibling!.textContent).toBe("Good table.");
    expect([...page.querySelectorAll("td p.has-note")].map((p) => p.textContent)).toEqual(["P1"]);
    expect(after(long)).toBe("Near enough.");
    const closing = [...page.querySelectorAll("p")].find((p) => p.textContent === "Closing words.")!;
    expect([
      closing.nextElementSibling?.textContent,
      closing.nextElementSibling?.nextElementSibling?.textContent,
    ]).toEqual(["Well put.", "Also this."]);
    expect(closing.nextElementSibling!.getAttribute("data-line")).toBe("5");
    const unplaced = [...document.querySelectorAll(".docx-unplaced .docx-ardel-note")].map((e) => e.textContent);
    expect(unplaced).toEqual(["Blank.", "Nowhere."]);
    expect(screen.getByText("Some formatting couldn't be shown here. The text is complete.")).toBeInTheDocument();
  });

  it("notes are placed anew when they change, without doubling", async () => {
    shell(docx(makeDocx(["One.", "Two."])));
    const { rerender } = render(
      <FileViewer
        file={file({ name: "r.docx", ext: "docx", kind: "doc" })}
        notes={[note(1, "On one.", "fix", "One.")]}
      />,
    );
    await screen.findByText("On one.");
    rerender(
      <FileViewer
        file={file({ name: "r.docx", ext: "docx", kind: "doc" })}
        notes={[note(2, "On two.", "good", "Two.")]}
      />,
    );
    await screen.findByText("On two.");
    expect(screen.queryByText("On one.")).toBeNull();
    expect(document.querySelectorAll(".docx-ardel-note")).toHaveLength(1);
    expect(document.querySelectorAll(".has-note")).toHaveLength(1);
  });

  it.each([
    ["an empty document", makeDocx([]), "This document is empty"],
    [
      "bytes that are no DOCX",
      Promise.resolve(new TextEncoder().encode("not a zip").buffer as ArrayBuffer),
      "Can't show r.docx",
    ],
  ])("%s", async (_, bytes, shown) => {
    shell(docx(bytes));
    render(<FileViewer file={file({ name: "r.docx", ext: "docx", kind: "doc" })} />);
    expect(await screen.findByText(shown)).toBeInTheDocument();
  });

  it.each([
    ["no bytes at all", new ArrayBuffer(0)],
    ["bytes that are no ZIP", new TextEncoder().encode("not a zip").buffer as ArrayBuffer],
  ])("a document of %s says so plainly, without the ZIP reader's words", async (_, bytes) => {
    shell(docx(Promise.resolve(bytes)));
    render(<FileViewer file={file({ name: "r.docx", ext: "docx", kind: "doc" })} />);
    await screen.findByText("Can't show r.docx");
    expect(document.querySelector(".viewer-body")).toHaveTextContent(
      "I couldn’t open this Word document. It may be damaged, or not really a .docx file.",
    );
  });

  it("a link click inside the document does not navigate", async () => {
    shell(docx(makeDocx(["Body."])));
    render(<FileViewer file={file({ name: "r.docx", ext: "docx", kind: "doc" })} />);
    await screen.findByText("Body.");
    const page = document.querySelectorAll(".docx-page")[0];
    const link = document.createElement("a");
    link.href = "https://example.org/";
    link.textContent = "out";
    page.appendChild(link);
    const click = new MouseEvent("click", { bubbles: true, cancelable: true });
    link.dispatchEvent(click);
    expect(click.defaultPrevented).toBe(true);
  });
});

describe("sanitising converted HTML", () => {
  const clean = (html: string) => {
    const holder = document.createElement("div");
    holder.appendChild(sanitiseDocxHtml(html));
    return holder.innerHTML;
  };
  it.each([
    ["script", "<p>a</p><script>alert(1)</script>", "<p>a</p>"],
    ["style element", "<style>body{}</style><p>a</p>", "<p>a</p>"],
    ["iframe", '<iframe src="https://x"></iframe><p>a</p>', "<p>a</p>"],
    ["object and embed", '<object data="x"></object><embed src="x"><p>a</p>', "<p>a</p>"],
    ["form", "<form><p>a</p></form>", "<p>a</p>"],
    [
      "base, meta, link",
      '<base href="https://x/"><meta http-equiv="refresh" content="0"><link rel="stylesheet" href="x.css"><p>a</p>',
      "<p>a</p>",
    ],
    ["on* attribute", '<p onclick="x()" onmouseover="y()">a</p>', "<p>a</p>"],
    ["style attribute", '<p style="position:fixed">a</p>', "<p>a</p>"],
    ["https link kept", '<a href="https://example.org/">a</a>', '<a href="https://example.org/">a</a>'],
    ["http link kept", '<a href="http://example.org/">a</a>', '<a href="http://example.org/">a</a>'],
    ["mailto kept", '<a href="mailto:me@example.org">a</a>', '<a href="mailto:me@example.org">a</a>'],
    ["javascript link", '<a href="javascript:alert(1)">a</a>', "<a>a</a>"],
    ["file link", '<a href="file:///etc/passwd">a</a>', "<a>a</a>"],
    ["asset link", '<a href="asset://localhost/x">a</a>', "<a>a</a>"],
    ["in-page link", '<a href="#footnote-1">a</a>', "<a>a</a>"],
    ["data picture kept", '<img src="data:image/png;base64,AAAA">', '<img src="data:image/png;base64,AAAA">'],
    ["remote picture", '<img src="https://example.org/x.png">', "<img>"],
    ["asset picture", '<img src="asset://localhost/x.png">', "<img>"],
    ["data html", '<img src="data:text/html;base64,AAAA">', "<img>"],
    [
      "srcset",
      '<img src="data:image/png;base64,AAAA" srcset="https://x/y.png 2x">',
      '<img src="data:image/png;base64,AAAA">',
    ],
    [
      "tables and lists kept",
      "<table><tbody><tr><td>1</td></tr></tbody></table><ul><li>x</li></ul><h2>h</h2>",
      "<table><tbody><tr><td>1</td></tr></tbody></table><ul><li>x</li></ul><h2>h</h2>",
    ],
  ])("%s", (_, html, expected) => {
    expect(clean(html)).toBe(expected);
  });
});

describe("findNoteAnchor", () => {
  const root = document.createElement("div");
  root.innerHTML = `<h1>Title</h1><p></p><p>Short</p><p>${"B".repeat(80)} tail</p><ul><li>Item   one</li></ul><table><tr><td>a</td><td>b</td></tr></table>`;
  it.each([
    ["an exact squashed match", "  title ", "H1"],
    ["white space and case ignored", "ITEM one", "LI"],
    ["a table row", "ab", "TR"],
    ["the first 60 characters of the wanted text", `${"B".repeat(70)} other`, "P"],
    ["a wanted text that starts with the candidate", "Short and more", "P"],
    ["a blank text", "   ", null],
    ["no match", "nothing like it", null],
  ])("%s", (_, lineText, tag) => {
    expect(findNoteAnchor(root, lineText)?.tagName ?? null).toBe(tag);
  });
});
