import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { FakeShell, Reply } from "../../api/fake_shell";
import type { SessionView, WorkNote } from "../../api";
import { sampleBlocks } from "../../board/contract/sample_blocks";
import type { AppStore } from "../../state";
import { courseModel, modelAssignment } from "../../test/course_models";
import { course } from "../../test/courses";
import { renderWithApp, signedIn } from "../../test/render_app";
import { SessionScreen } from "./SessionScreen";
import { item, milestone, said, sessionView, student, workView } from "./session_fixtures";

const bio = course(1, "Biology");
let shell: FakeShell;
let restore: () => void;
let store: AppStore;

// jsdom decodes no pictures: every picture is 100 × 100 and every canvas gives the same JPEG.
beforeEach(() => {
  localStorage.clear();
  vi.stubGlobal("URL", Object.assign(URL, { createObjectURL: () => "blob:x", revokeObjectURL: () => {} }));
  vi.stubGlobal(
    "Image",
    class {
      naturalWidth = 100;
      naturalHeight = 100;
      onload: (() => void) | null = null;
      set src(_: string) {
        setTimeout(() => this.onload?.(), 0);
      }
    },
  );
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue({
    fillRect: () => {},
    drawImage: () => {},
  } as unknown as CanvasRenderingContext2D);
  vi.spyOn(HTMLCanvasElement.prototype, "toDataURL").mockReturnValue("data:image/jpeg;base64,SlBFRw==");
});
afterEach(() => {
  restore?.();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const reviewNote: WorkNote = {
  id: 5,
  kind: "fix",
  relPath: "src/a.py",
  line: 12,
  lineText: "x = 1",
  text: "Name this.",
  status: "open",
  createdAt: 0,
};

const UNREADABLE = "That picture couldn’t be opened. Try a JPEG or PNG.";

function show(view: SessionView | null, script: Record<string, Reply> = {}, strict = false) {
  const shown = renderWithApp(
    <SessionScreen course={bio} sessionId={7} />,
    {
      ...signedIn([bio]),
      session_view: { result: view },
      session_event: { result: null },
      course_model: {
        result: courseModel({
          assignments: [modelAssignment(4, "Log parser", { folder: "/h/Log parser", read: true })],
        }),
      },
      assignment_setup: {
        result: { assignmentId: 4, status: "done", questions: [], answers: {}, scope: null, milestones: [] },
      },
      work_notes: { result: [] },
      read_photo: {
        run: (args) => (JSON.stringify(args).includes("bad") ? Promise.reject(UNREADABLE) : new ArrayBuffer(4)),
      },
      ...script,
    },
    strict,
  );
  ({ shell, restore, store } = shown);
  return shown;
}

const field = () => screen.getByRole("textbox", { name: "Your message" });
const steps = () => shell.argsOf("session_step") as Array<Record<string, unknown>>;
const answering = (view: SessionView): Reply => ({ result: view });
const held = () => {
  let answer!: (view: SessionView) => void;
  let fail!: (error: unknown) => void;
  const reply: Reply = {
    run: () => new Promise<SessionView>((resolve, reject) => ((answer = resolve), (fail = reject))),
  };
  return {
    reply,
    answer: (view: SessionView) => act(async () => answer(view)),
    fail: (error: unknown) => act(async () => fail(error)),
  };
};
async function addPhotos(paths: string[]) {
  shell.script("shell.dialog.open", { result: paths });
  await userEvent.click(screen.getByRole("button", { name: "Add a photo of your work" }));
}
const thumbs = () => screen.queryAllByRole("img", { name: /^Photo \d of your work$/ });

describe("opening", () => {
  it("a new session runs exactly one opening turn, even when drawn twice", async () => {
    const { rerender } = show(
      sessionView(),
      { session_step: answering(sessionView({ items: [said("s7-0", "Let's start.")] })) },
      true,
    );
    expect(await screen.findByText("Let's start.")).toBeInTheDocument();
    rerender(<SessionScreen course={bio} sessionId={7} />);
    expect(steps()).toEqual([{ sessionId: 7, request: null, claim: false, review: false, typed: false, photos: [] }]);
  });

  it("a session with items sends no turn and shows its board", async () => {
    show(sessionView({ items: [said("s7-0", "Welcome back."), student("s7-1", "Hi")] }));
    expect(await screen.findByText("Welcome back.")).toBeInTheDocument();
    expect(screen.getByText("Hi").closest(".msg")).toHaveClass("me");
    expect(steps()).toEqual([]);
  });

  it("a session that is no longer here says so, offers a way back and sends no turn", async () => {
    show(null);
    expect(await screen.findByText("This session is no longer here.")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Go back" }));
    expect(store.getSnapshot().route).toEqual({ name: "board", courseId: 1 });
    expect(steps()).toEqual([]);
  });

  it("a session that has ended without a summary is read-only and offers a new one, with no opening turn", async () => {
    show(sessionView({ endedAt: 1_700_000_100 }), {
      start_session: { result: sessionView({ id: 9 }) },
    });
    expect(await screen.findByText("This session has ended, so nothing more can be added to it.")).toBeInTheDocument();
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(screen.queryByRole("button", { name: "End session" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Continue" })).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Start a new session" }));
    await waitFor(() => expect(store.getSnapshot().route).toEqual({ name: "session", courseId: 1, sessionId: 9 }));
    expect(shell.argsOf("start_session")).toEqual([{ courseId: 1, assignmentId: null, track: "course" }]);
    expect(steps()).toEqual([]);
  });

  it("a new session that starts after the student has left does not pull them back", async () => {
    const started = held();
    show(sessionView({ endedAt: 1_700_000_100 }), { start_session: started.reply });
    await userEvent.click(await screen.findByRole("button", { name: "Start a new session" }));
    await waitFor(() => expect(shell.argsOf("start_session")).toHaveLength(1));
    act(() => store.go({ name: "board", courseId: 1 }));
    await started.answer(sessionView({ id: 9 }));
    await waitFor(() => expect(screen.getByRole("button", { name: "Start a new session" })).toBeEnabled());
    expect(store.getSnapshot().route).toEqual({ name: "board", courseId: 1 });
  });

  it("a view that cannot be read shows why and reads it again", async () => {
    show(sessionView(), {
      session_view: { error: { kind: "server", message: "database is locked" } },
      send_feedback: { result: null },
    });
    const failure = await screen.findByRole("alert");
    expect(failure).toHaveTextContent("database is locked");
    shell.script("session_view", answering(sessionView({ items: [said("s7-0", "Here now.")] })));
    await userEvent.click(within(failure).getByRole("button", { name: "Try again" }));
    expect(await screen.findByText("Here now.")).toBeInTheDocument();
  });
});

describe("a turn", () => {
  it("Enter sends the trimmed text as typed, shows it while the turn runs, and draws the answer", async () => {
    const turn = held();
    show(sessionView({ items: [said("s7-0", "Ask me anything.")] }), { session_step: turn.reply });
    await userEvent.type(await screen.findByRole("textbox", { name: "Your message" }), "  what is a slope?  {Enter}");
    expect(steps()).toEqual([
      { sessionId: 7, request: "what is a slope?", claim: false, review: false, typed: true, photos: [] },
    ]);
    expect(field()).toHaveValue("");
    expect(screen.getByRole("status")).toHaveTextContent("Thinking about that…");
    expect(screen.getByText("what is a slope?").closest(".msg")).toHaveClass("me");
    // The field stays the student's while the answer is on its way: the focus, and what is
    // typed meanwhile; only the sending waits.
    expect(field()).toBeEnabled();
    expect(field()).toHaveFocus();
    await userEvent.type(field(), " and why{Enter}");
    expect(field()).toHaveValue(" and why");
    expect(steps()).toHaveLength(1);
    await turn.answer(
      sessionView({
        items: [said("s7-0", "Ask me anything."), student("s7-1", "what is a slope?"), said("s7-2", "Rise over run.")],
      }),
    );
    expect(screen.getByText("Rise over run.")).toBeInTheDocument();
    expect(screen.getAllByText("what is a slope?")).toHaveLength(1);
    expect(screen.queryByRole("status")).toBeNull();
    expect(field()).toHaveFocus();
    expect(field()).toHaveValue(" and why");
    await userEvent.type(field(), "{Enter}");
    expect(steps()[1]).toMatchObject({ request: "and why", typed: true });
  });

  it("a typed turn that fails puts its text back before what was typed while it ran, and the field keeps the focus", async () => {
    const turn = held();
    show(sessionView({ items: [said("s7-0", "Ask me anything.")] }), { session_step: turn.reply });
    await userEvent.type(await screen.findByRole("textbox", { name: "Your message" }), "what is a slope?{Enter}");
    await userEvent.type(field(), "and why");
    await turn.fail("The model took too long to answer.");
    expect(await screen.findByRole("alert")).toHaveTextContent("The model took too long to answer.");
    expect(field()).toHaveValue("what is a slope?\nand why");
    expect(field()).toHaveFocus();
  });

  it("Shift+Enter is a new line, and a blank field with no photos sends nothing", async () => {
    show(sessionView({ items: [said("s7-0", "Hi")] }));
    await userEvent.type(await screen.findByRole("textbox", { name: "Your message" }), "   {Enter}");
    expect(steps()).toEqual([]);
    await userEvent.type(field(), "one{Shift>}{Enter}{/Shift}two");
    expect(field()).toHaveValue("   one\ntwo");
    expect(steps()).toEqual([]);
  });

  it("Enter with only photos sends them with no text; the tray empties at once and the bubble reads Here's my work.", async () => {
    const turn = held();
    show(sessionView({ items: [said("s7-0", "Show me.")] }), { session_step: turn.reply });
    await screen.findByText("Show me.");
    await addPhotos(["/h/a.png", "/h/b.png"]);
    await waitFor(() => expect(thumbs()).toHaveLength(2));
    expect(field()).toHaveAttribute("placeholder", "Say what you want checked, or just press Enter…");
    await userEvent.type(field(), "{Enter}");
    const photo = { mediaType: "image/jpeg", data: "SlBFRw==" };
    expect(steps()).toEqual([
      { sessionId: 7, request: null, claim: false, review: false, typed: true, photos: [photo, photo] },
    ]);
    expect(thumbs()).toHaveLength(0);
    expect(screen.getByRole("status")).toHaveTextContent("Reading your work…");
    expect(screen.getByText("Here's my work.").closest(".msg")).toHaveClass("me");
    await turn.answer(
      sessionView({
        items: [
          said("s7-0", "Show me."),
          student("s7-1", "Here's my work.", ["data:image/jpeg;base64,SlBFRw=="]),
          said("s7-2", "Nice."),
        ],
      }),
    );
    expect(screen.getAllByRole("img", { name: "Photo 1 of your work" })).toHaveLength(1);
  });

  it("a quick ask sends only its message; waiting photos and the draft stay", async () => {
    show(sessionView({ items: [said("s7-0", "Hi")] }), {
      session_step: answering(sessionView({ items: [said("s7-0", "Hi")] })),
    });
    await screen.findByText("Hi");
    await addPhotos(["/h/a.png"]);
    await waitFor(() => expect(thumbs()).toHaveLength(1));
    await userEvent.type(field(), "later");
    await userEvent.click(screen.getByRole("button", { name: "Quiz me" }));
    expect(steps()).toEqual([
      { sessionId: 7, request: "Quiz me on this.", claim: false, review: false, typed: false, photos: [] },
    ]);
    await waitFor(() => expect(field()).not.toBeDisabled());
    expect(thumbs()).toHaveLength(1);
    expect(field()).toHaveValue("later");
  });

  it.each<[string, string]>([
    ["Continue", "Thinking about what comes next…"],
    ["Draw it", "Thinking about that…"],
  ])("%s runs a turn with its busy line", async (button, line) => {
    const turn = held();
    show(sessionView({ items: [said("s7-0", "Hi")] }), { session_step: turn.reply });
    await userEvent.click(await screen.findByRole("button", { name: button }));
    expect(screen.getByRole("status")).toHaveTextContent(line);
    expect(screen.getByRole("button", { name: "End session" })).toBeDisabled();
    // The asks refuse presses while it runs, and a pressed one keeps the focus.
    if (button === "Draw it") expect(screen.getByRole("button", { name: "Draw it" })).toHaveFocus();
    const stuck = screen.getByRole("button", { name: "I'm stuck" });
    expect(stuck).toBeDisabled();
    await userEvent.click(stuck);
    expect(steps()).toHaveLength(1);
  });
});

describe("leaving and coming back", () => {
  const asked = sessionView({ items: [said("s7-0", "Ask me anything.")] });
  const answered = sessionView({
    items: [said("s7-0", "Ask me anything."), student("s7-1", "what is a slope?"), said("s7-2", "Rise over run.")],
  });
  const away = <p>Home</p>;
  const screenAgain = <SessionScreen course={bio} sessionId={7} />;

  it("a turn left while it runs shows as running on return, then its answer", async () => {
    const turn = held();
    const { rerender } = show(asked, { session_step: turn.reply });
    await userEvent.type(await screen.findByRole("textbox", { name: "Your message" }), "what is a slope?{Enter}");
    rerender(away);
    expect(screen.queryByRole("status")).toBeNull();
    rerender(screenAgain);
    expect(await screen.findByRole("status")).toHaveTextContent("Thinking about that…");
    expect(field()).toBeEnabled();
    expect(screen.getByText("what is a slope?").closest(".msg")).toHaveClass("me");
    await turn.answer(answered);
    expect(await screen.findByText("Rise over run.")).toBeInTheDocument();
    expect(screen.queryByRole("status")).toBeNull();
    expect(field()).toBeEnabled();
    expect(steps()).toHaveLength(1);
  });

  it("an answer that arrives while the screen is away is on the board on return, before any load", async () => {
    const turn = held();
    const { rerender } = show(asked, { session_step: turn.reply });
    await userEvent.type(await screen.findByRole("textbox", { name: "Your message" }), "what is a slope?{Enter}");
    rerender(away);
    await turn.answer(answered);
    shell.script("session_view", held().reply);
    rerender(screenAgain);
    expect(await screen.findByText("Rise over run.")).toBeInTheDocument();
    expect(field()).toBeEnabled();
    expect(steps()).toHaveLength(1);
  });

  it("a turn that fails while the screen is away shows why on return, with its text back and Try again", async () => {
    const turn = held();
    const { rerender } = show(asked, { session_step: turn.reply });
    await userEvent.type(await screen.findByRole("textbox", { name: "Your message" }), "what is a slope?{Enter}");
    rerender(away);
    await turn.fail({ kind: "rate_limit", message: "Too many requests. Wait a minute." });
    rerender(screenAgain);
    expect(await screen.findByRole("alert")).toHaveTextContent("Too many requests. Wait a minute.");
    expect(field()).toHaveValue("what is a slope?");
    shell.script("session_step", answering(answered));
    await userEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(await screen.findByText("Rise over run.")).toBeInTheDocument();
    expect(steps()[1]).toMatchObject({ request: "what is a slope?", typed: true });
  });

  it("the unsent draft and its photos wait for the student's return, until sent", async () => {
    const { rerender } = show(asked, { session_step: answering(answered) });
    await userEvent.type(await screen.findByRole("textbox", { name: "Your message" }), "half a thought");
    await addPhotos(["/h/a.png"]);
    await waitFor(() => expect(thumbs()).toHaveLength(1));
    rerender(away);
    rerender(screenAgain);
    expect(await screen.findByRole("textbox", { name: "Your message" })).toHaveValue("half a thought");
    expect(thumbs()).toHaveLength(1);
    await userEvent.type(field(), "{Enter}");
    expect(await screen.findByText("Rise over run.")).toBeInTheDocument();
    rerender(away);
    rerender(screenAgain);
    expect(await screen.findByRole("textbox", { name: "Your message" })).toHaveValue("");
    expect(thumbs()).toHaveLength(0);
  });
});

describe("a message's length", () => {
  const TOO_LONG = "That message is too long. Send up to 20,000 characters at a time.";
  it.each<[string, string, boolean]>([
    ["20,001 characters is refused", "a".repeat(20_001), false],
    ["20,000 characters is sent", "a".repeat(20_000), true],
    ["20,000 characters outside the basic plane is sent", "😀".repeat(20_000), true],
  ])("%s", async (_, text, sent) => {
    show(sessionView({ items: [said("s7-0", "Hi")] }), { session_step: held().reply });
    fireEvent.change(await screen.findByRole("textbox", { name: "Your message" }), { target: { value: text } });
    await userEvent.type(field(), "{Enter}");
    if (sent) {
      expect(steps()).toEqual([{ sessionId: 7, request: text, claim: false, review: false, typed: true, photos: [] }]);
      expect(screen.queryByText(TOO_LONG)).toBeNull();
    } else {
      expect(steps()).toEqual([]);
      expect(screen.getByRole("alert")).toHaveTextContent(TOO_LONG);
      expect(field()).toHaveValue(text);
      expect(field()).toBeEnabled();
    }
  });
});

describe("an answer the board cannot draw", () => {
  const UNDRAWABLE = "The ardel's answer came back in a form the board can't show. Try again.";
  const before = sessionView({ items: [said("s7-0", "Ask me anything.")] });
  it.each<[string, unknown]>([
    ["blocks that are a text", sessionView({ items: [...before.items, said("s7-1", "Hm.", { blocks: "nope" })] })],
    ["blocks holding a text", sessionView({ items: [...before.items, said("s7-1", "Hm.", { blocks: ["nope"] })] })],
    ["no view at all", null],
    ["a list", []],
  ])("%s fails the turn with a plain sentence, gives the question back and tries again", async (_, answer) => {
    show(before, { session_step: { result: answer } });
    await userEvent.type(await screen.findByRole("textbox", { name: "Your message" }), "why?{Enter}");
    expect(await screen.findByRole("alert")).toHaveTextContent(UNDRAWABLE);
    expect(field()).toHaveValue("why?");
    expect(screen.getByText("Ask me anything.")).toBeInTheDocument();
    shell.script("session_step", answering(sessionView({ items: [...before.items, said("s7-1", "Because.")] })));
    await userEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(await screen.findByText("Because.")).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("photos", () => {
  it("four pictures at once add the first three and say why; with two waiting, two more add one", async () => {
    show(sessionView({ items: [said("s7-0", "Hi")] }));
    await screen.findByText("Hi");
    await addPhotos(["/h/1.png", "/h/2.png", "/h/3.png", "/h/4.png"]);
    await waitFor(() => expect(thumbs()).toHaveLength(3));
    expect(screen.getByRole("alert")).toHaveTextContent("Send up to 3 photos at a time.");
    await userEvent.click(screen.getAllByRole("button", { name: "Remove this photo" })[0]);
    expect(thumbs()).toHaveLength(2);
    act(() => void store.drop(["/h/5.png", "/h/6.png"]));
    await waitFor(() => expect(thumbs()).toHaveLength(3));
    expect(screen.getByRole("button", { name: "Add a photo of your work" })).toBeDisabled();
  });

  it("two pictures dropped while two picked are prepared: the room is counted when they go in, and the one left out is said", async () => {
    show(sessionView({ items: [said("s7-0", "Hi")] }));
    await screen.findByText("Hi");
    let prepared!: () => void;
    const firstBatch = new Promise<void>((done) => (prepared = done));
    shell.script("read_photo", {
      run: async (args) => {
        if (JSON.stringify(args).includes("picked")) await firstBatch;
        return new ArrayBuffer(4);
      },
    });
    await addPhotos(["/h/picked-1.png", "/h/picked-2.png"]);
    act(() => void store.drop(["/h/dropped-1.png", "/h/dropped-2.png"]));
    await waitFor(() => expect(thumbs()).toHaveLength(2));
    expect(screen.queryByRole("alert")).toBeNull();
    await act(async () => prepared());
    await waitFor(() => expect(thumbs()).toHaveLength(3));
    expect(screen.getByRole("alert")).toHaveTextContent("Send up to 3 photos at a time.");
  });

  it("a picture that cannot be prepared adds none of its batch and says so; text still sends", async () => {
    show(sessionView({ items: [said("s7-0", "Hi")] }), {
      session_step: answering(sessionView({ items: [said("s7-0", "Hi")] })),
    });
    await screen.findByText("Hi");
    await addPhotos(["/h/good.png", "/h/bad.png"]);
    expect(await screen.findByRole("alert")).toHaveTextContent(UNREADABLE);
    expect(thumbs()).toHaveLength(0);
    await userEvent.type(field(), "just text{Enter}");
    expect(steps()[0]).toMatchObject({ request: "just text", photos: [] });
  });

  it("pictures pasted into the field join the tray and insert no text", async () => {
    show(sessionView({ items: [said("s7-0", "Hi")] }));
    await screen.findByText("Hi");
    const file = new File(["x"], "shot.png", { type: "image/png" });
    fireEvent.paste(field(), {
      clipboardData: { items: [{ kind: "file", type: "image/png", getAsFile: () => file }] },
    });
    await waitFor(() => expect(thumbs()).toHaveLength(1));
    expect(field()).toHaveValue("");
  });
});

describe("a failed turn", () => {
  it("shows why, reloads the board, gives the text and photos back, and Try again sends what the field holds", async () => {
    const turn = held();
    show(sessionView({ items: [said("s7-0", "Show me.")] }), { session_step: turn.reply });
    await screen.findByText("Show me.");
    await addPhotos(["/h/a.png"]);
    await waitFor(() => expect(thumbs()).toHaveLength(1));
    await userEvent.type(field(), "my steps{Enter}");
    shell.script(
      "session_view",
      answering(
        sessionView({
          items: [said("s7-0", "Show me."), student("s7-1", "my steps", ["data:image/jpeg;base64,SlBFRw=="])],
        }),
      ),
    );
    await turn.fail({ kind: "network", message: "The model took too long to answer." });
    const failure = screen.getByRole("alert");
    expect(failure).toHaveTextContent("The model took too long to answer.");
    expect(screen.getAllByText("my steps", { selector: ".msg-text" })).toHaveLength(1);
    expect(field()).toHaveValue("my steps");
    expect(thumbs().filter((img) => img.closest(".photo-tray"))).toHaveLength(1);
    await userEvent.type(field(), " again");
    shell.script(
      "session_step",
      answering(
        sessionView({ items: [said("s7-0", "Show me."), student("s7-1", "my steps again"), said("s7-2", "Got it.")] }),
      ),
    );
    await userEvent.click(within(failure).getByRole("button", { name: "Try again" }));
    expect(steps()[1]).toMatchObject({ request: "my steps again", typed: true, claim: false, review: false });
    expect((steps()[1].photos as unknown[]).length).toBe(1);
    expect(await screen.findByText("Got it.")).toBeInTheDocument();
    expect(field()).toHaveValue("");
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("photos given back by a failed turn that no longer fit beside those added since are said", async () => {
    const turn = held();
    show(sessionView({ items: [said("s7-0", "Show me.")] }), { session_step: turn.reply });
    await screen.findByText("Show me.");
    await addPhotos(["/h/a.png", "/h/b.png"]);
    await waitFor(() => expect(thumbs()).toHaveLength(2));
    await userEvent.type(field(), "my steps{Enter}");
    act(() => void store.drop(["/h/c.png", "/h/d.png"]));
    await waitFor(() => expect(thumbs().filter((img) => img.closest(".photo-tray"))).toHaveLength(2));
    expect(screen.queryByRole("alert")).toBeNull();
    await turn.fail({ kind: "network", message: "The model took too long to answer." });
    expect(thumbs().filter((img) => img.closest(".photo-tray"))).toHaveLength(3);
    expect(screen.getByText("Send up to 3 photos at a time.")).toBeInTheDocument();
  });

  it("a photo-only turn shows one bubble while it fails and retries", async () => {
    const first = held();
    show(sessionView({ items: [said("s7-0", "Show me.")] }), { session_step: first.reply });
    await screen.findByText("Show me.");
    await addPhotos(["/h/a.png"]);
    await waitFor(() => expect(thumbs()).toHaveLength(1));
    await userEvent.type(field(), "{Enter}");
    const written = sessionView({
      items: [said("s7-0", "Show me."), student("s7-1", "Here's my work.", ["data:image/jpeg;base64,SlBFRw=="])],
    });
    shell.script("session_view", answering(written));
    await first.fail({ kind: "server", message: "The AI component stopped unexpectedly. Try again." });
    const second = held();
    shell.script("session_step", second.reply);
    await userEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(steps()[1]).toMatchObject({ request: null, typed: true });
    expect(screen.getAllByText("Here's my work.")).toHaveLength(1);
  });
});

describe("an assignment session", () => {
  const work = (fields: Partial<SessionView> = {}) =>
    workView({ items: [said("s7-0", "Start with the parser.")], ...fields });

  it("shows the milestone with its count and notes, and the work chips", async () => {
    show(work(), {
      assignment_setup: {
        result: {
          assignmentId: 4,
          status: "done",
          questions: [],
          answers: {},
          scope: null,
          milestones: [{ id: 40 }, { id: 41 }, { id: 42 }],
        },
      },
      work_notes: {
        result: [
          { id: 1, status: "open" },
          { id: 2, status: "open" },
        ],
      },
    });
    expect(await screen.findByText("Milestone 2 of 3")).toBeInTheDocument();
    expect(screen.getByText("Parse the log file")).toHaveClass("board-title");
    expect(screen.getByText("Done when tests pass for every sample log")).toBeInTheDocument();
    await userEvent.click(await screen.findByRole("button", { name: "2 notes on your work" }));
    expect(store.getSnapshot().route).toEqual({ name: "assignment", courseId: 1, assignmentId: 4, tab: "files" });
    expect(screen.getByRole("heading", { name: "Working" })).toBeInTheDocument();
    expect(await screen.findByText("Log parser")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Check my work" })).toBeEnabled();
  });

  it("the work folder panel's check runs the screen's work check", async () => {
    show(work(), { code_folder: { result: "/h/code" }, session_step: answering(work()) });
    const panel = (await screen.findByText("Your code")).closest(".work-folder") as HTMLElement;
    await userEvent.click(within(panel).getByRole("button", { name: "I’ve saved my work — check files" }));
    expect(steps()).toEqual([{ sessionId: 7, request: null, claim: false, review: true, typed: false, photos: [] }]);
  });

  it("with every milestone done it says so", async () => {
    show(work({ milestone: null }));
    expect(await screen.findByText("All milestones done")).toBeInTheDocument();
    expect(screen.getByText("Review, polish, or call it here.")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "I think I'm done" })).toBeNull();
  });

  it("the claim chip claims the milestone by its title; while a claim is pending it marks it done", async () => {
    show(work(), { session_step: answering(work({ claimPending: true })) });
    await userEvent.click(await screen.findByRole("button", { name: "I think I'm done" }));
    expect(steps()[0]).toEqual({
      sessionId: 7,
      request: "I think I'm done with “Parse the log file”.",
      claim: true,
      review: false,
      typed: false,
      photos: [],
    });
    const pending = await screen.findByRole("button", { name: "Mark milestone done" });
    expect(pending).toHaveAttribute("aria-pressed", "true");
    shell.script(
      "session_step",
      answering(
        work({
          milestone: null,
          items: [
            said("s7-0", "Start with the parser."),
            said("s7-1", "Marked done — on to the next one.", {
              milestone: { done: "Parse the log file", next: null },
            }),
          ],
        }),
      ),
    );
    await userEvent.click(pending);
    expect(steps()[1]).toMatchObject({ request: "Mark this milestone done.", claim: true, review: false });
    const card = (await screen.findByText("Milestone done")).closest(".milestone-done") as HTMLElement;
    expect(card).toHaveTextContent("Parse the log file");
    expect(card).toHaveTextContent("That was the last one.");
  });

  it("I think I'm done keeps the focus while the director answers, then it is on Mark milestone done", async () => {
    const turn = held();
    show(work(), { session_step: turn.reply });
    const chip = await screen.findByRole("button", { name: "I think I'm done" });
    await userEvent.click(chip);
    expect(chip).toHaveFocus();
    expect(chip).toHaveAttribute("aria-disabled", "true");
    expect(chip).toBeEnabled();
    await userEvent.click(chip);
    expect(steps()).toHaveLength(1);
    await turn.answer(
      work({ claimPending: true, items: [said("s7-0", "Start with the parser."), said("s7-1", "Show me the tests.")] }),
    );
    await screen.findByText("Show me the tests.");
    await waitFor(() => expect(screen.getByRole("button", { name: "Mark milestone done" })).toHaveFocus());
    expect(field()).not.toHaveFocus();
  });

  it("a milestone card names the next milestone", async () => {
    show(
      work({ items: [said("s7-0", "Done!", { milestone: { done: "Parse the log file", next: "Count the errors" } })] }),
    );
    expect(await screen.findByText("Next: Count the errors")).toBeInTheDocument();
  });

  it("a failed claim is retried as a work check with the same text", async () => {
    show(work(), { session_step: { error: { kind: "server", message: "Lost the AI component. Try again." } } });
    await userEvent.click(await screen.findByRole("button", { name: "I think I'm done" }));
    await userEvent.click(await screen.findByRole("button", { name: "Try again" }));
    expect(steps()[1]).toEqual({
      sessionId: 7,
      request: "I think I'm done with “Parse the log file”.",
      claim: false,
      review: true,
      typed: false,
      photos: [],
    });
  });

  it("a confirmed claim whose next opening failed is retried as that opening", async () => {
    show(work({ claimPending: true }), {
      session_step: { error: { kind: "rate_limit", message: "Too many requests. Wait a minute." } },
    });
    const claim = await screen.findByRole("button", { name: "Mark milestone done" });
    shell.script(
      "session_view",
      answering(
        work({
          milestone: milestone(42, "Count the errors"),
          items: [
            said("s7-0", "Start with the parser."),
            student("s7-1", "Mark this milestone done."),
            said("s7-2", "Marked done — on to the next one.", {
              milestone: { done: "Parse the log file", next: "Count the errors" },
            }),
          ],
        }),
      ),
    );
    await userEvent.click(claim);
    expect(await screen.findByRole("alert")).toHaveTextContent("Too many requests. Wait a minute.");
    expect(await screen.findByText("Next: Count the errors")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(steps()[1]).toEqual({ sessionId: 7, request: null, claim: false, review: false, typed: false, photos: [] });
  });

  it("a work note without a file shows without its file link", async () => {
    const unfiled: Partial<WorkNote> = { ...reviewNote };
    delete unfiled.relPath;
    show(work({ items: [item("s7-0", { check: { reviewed: true, changed: [], notes: [unfiled] } })] }));
    expect(await screen.findByText("Name this.")).toBeInTheDocument();
    expect(screen.getByText("1 new note on your work:")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: /:12$/ })).toBeNull();
    expect(screen.getByRole("textbox", { name: "Your message" })).toBeInTheDocument();
  });

  it("Check my work asks for a review alone", async () => {
    const turn = held();
    show(work(), { session_step: turn.reply });
    await userEvent.click(await screen.findByRole("button", { name: "Check my work" }));
    expect(steps()[0]).toEqual({ sessionId: 7, request: null, claim: false, review: true, typed: false, photos: [] });
    expect(screen.getByRole("status")).toHaveTextContent("Reading your work…");
    expect(screen.getByText("Check my work", { selector: ".msg-text" })).toBeInTheDocument();
  });

  it.each<[string, Partial<Parameters<typeof said>[2]> & { say?: string }, string]>([
    ["handoff none", { handoff: "none" }, "Continue"],
    [
      "workInEditor false with a python exercise",
      { workInEditor: false, blocks: [{ ...sampleBlocks.exercise, language: "python" }] },
      "Continue",
    ],
    ["a say asking for a function", { say: "Now write a function that parses a file." }, "Continue · Open VS Code"],
    ["a say asking to revise an essay", { say: "Revise the introduction of your essay." }, "Continue · Open my draft"],
  ])("%s shows %s", async (_, fields, button) => {
    const { say = "Next up.", ...rest } = fields;
    show(work({ items: [said("s7-0", say, rest)] }));
    expect(await screen.findByRole("button", { name: button })).toBeInTheDocument();
  });

  it("Continue · Open VS Code opens the linked folder, then offers to reopen it and to check the files", async () => {
    show(work({ items: [said("s7-0", "Write a function that parses a file.")] }), {
      code_folder: { result: "/h/code" },
      open_code_editor: { result: null },
    });
    await userEvent.click(await screen.findByRole("button", { name: "Continue · Open VS Code" }));
    expect(await screen.findByRole("button", { name: "Reopen VS Code" })).toBeInTheDocument();
    expect(shell.argsOf("open_code_editor")).toEqual([{ assignmentId: 4 }]);
    shell.script("session_step", answering(work()));
    const row = screen.getByRole("button", { name: "Reopen VS Code" }).parentElement!;
    await userEvent.click(within(row).getByRole("button", { name: "I’ve saved my work — check files" }));
    expect(steps()[0]).toMatchObject({ request: null, review: true, claim: false });
  });

  it("with no folder linked the draft asks for one; a cancelled dialog ends quietly, a linked one opens the draft", async () => {
    show(work({ items: [said("s7-0", "Draft your essay introduction.")] }), {
      code_folder: { result: null },
      "shell.dialog.open": { result: null },
      link_code_folder: { result: "/h/work" },
      open_draft: { result: "/h/work/essay.docx" },
    });
    await userEvent.click(await screen.findByRole("button", { name: "Continue · Open my draft" }));
    await waitFor(() => expect(shell.argsOf("shell.dialog.open")).toHaveLength(1));
    expect(shell.argsOf("shell.dialog.open")[0]).toMatchObject({
      title: "Where do you do the work for this?",
      directory: true,
    });
    expect(await screen.findByRole("button", { name: "Continue · Open my draft" })).toBeEnabled();
    expect(shell.argsOf("open_draft")).toEqual([]);
    expect(screen.queryByRole("alert")).toBeNull();
    shell.script("shell.dialog.open", { result: "/h/work" });
    const version = store.getSnapshot().modelVersion;
    await userEvent.click(screen.getByRole("button", { name: "Continue · Open my draft" }));
    expect(await screen.findByRole("button", { name: "Reopen my draft" })).toBeInTheDocument();
    expect(shell.argsOf("link_code_folder")).toEqual([{ assignmentId: 4, path: "/h/work" }]);
    expect(shell.argsOf("open_draft")).toEqual([{ assignmentId: 4 }]);
    expect(screen.getByRole("button", { name: "I’ve saved my draft — check it" })).toBeInTheDocument();
    expect(store.getSnapshot().modelVersion).toBeGreaterThan(version);
  });

  it("a failing editor shows why and tries again", async () => {
    show(work({ items: [said("s7-0", "Write a function for it.")] }), {
      code_folder: { result: "/h/code" },
      open_code_editor: {
        error: {
          kind: "bad_request",
          message:
            "Couldn't open VS Code. Install it, or open the displayed code folder in your editor and return here after saving.",
        },
      },
    });
    await userEvent.click(await screen.findByRole("button", { name: "Continue · Open VS Code" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Couldn't open VS Code.");
    shell.script("open_code_editor", { result: null });
    await userEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(await screen.findByRole("button", { name: "Reopen VS Code" })).toBeInTheDocument();
  });

  it("a work check card says what it read and found, and a note opens at its line", async () => {
    const check = {
      reviewed: true,
      changed: [
        { path: "src/new.py", lines: null },
        { path: "src/parse.py", lines: 1 },
      ],
      notes: [],
    };
    show(work({ items: [item("s7-0", { check })] }));
    const card = (await screen.findByText("Checked your files")).closest(".work-check") as HTMLElement;
    expect(card).toHaveTextContent("Read new.py (new), parse.py (1 line changed)");
    expect(card).toHaveTextContent("Nothing new to flag.");
  });

  it.each<[string, object, string]>([
    [
      "not reviewed",
      { reviewed: false, changed: [], notes: [] },
      "Nothing changed since the last check. Save your file, then check again.",
    ],
    [
      "one note",
      {
        reviewed: true,
        changed: [{ path: "a.py", lines: 3 }],
        notes: [reviewNote],
      },
      "1 new note on your work:",
    ],
  ])("a work check %s", async (_, check, text) => {
    show(work({ items: [item("s7-0", { check })] }));
    expect(await screen.findByText(text)).toBeInTheDocument();
  });

  it("a note of a work check goes to the assignment's files at that note", async () => {
    show(
      work({
        items: [
          item("s7-0", {
            check: { reviewed: true, changed: [], notes: [reviewNote, { ...reviewNote, id: 6, line: 3 }] },
          }),
        ],
      }),
    );
    expect(await screen.findByText("2 new notes on your work:")).toBeInTheDocument();
    const link = screen.getByRole("button", { name: "a.py:12" });
    expect(link).toHaveAttribute("title", "Open src/a.py at line 12");
    await userEvent.click(link);
    expect(store.getSnapshot().route).toEqual({
      name: "assignment",
      courseId: 1,
      assignmentId: 4,
      tab: "files",
      noteId: 5,
    });
  });
});

describe("a course session", () => {
  it("shows no milestone bar, no work folder, no Check my work and no claim", async () => {
    show(sessionView({ items: [said("s7-0", "Hi")] }), { code_folder: { result: "/h/code" } });
    await screen.findByText("Hi");
    expect(screen.getByRole("heading", { name: "Studying" })).toBeInTheDocument();
    expect(screen.queryByText(/^Milestone/)).toBeNull();
    expect(screen.queryByRole("button", { name: "Check my work" })).toBeNull();
    expect(screen.queryByRole("button", { name: "I think I'm done" })).toBeNull();
    expect(shell.argsOf("code_folder")).toEqual([]);
    expect(shell.argsOf("assignment_setup")).toEqual([]);
  });
});

describe("the board", () => {
  it("a My working message shows typeset steps; one with a further line shows as written", async () => {
    show(
      sessionView({
        items: [
          student("s7-0", "My working for Q2:\n1. 2x + 3 = 7\n2. x = 2"),
          student("s7-1", "My working:\n1. x = 1\nright?"),
        ],
      }),
    );
    const steps = (await screen.findByText("My working for Q2:")).closest(".msg") as HTMLElement;
    expect(steps.querySelectorAll(".working-steps .katex")).toHaveLength(2);
    const plain = screen.getByText(
      (_, element) => element?.textContent === "My working:\n1. x = 1\nright?" && element.tagName === "P",
    );
    expect(plain.closest(".msg")!.querySelector(".katex")).toBeNull();
  });

  it("a director item shows its reply, its line and its blocks; a block's events go to the system", async () => {
    show(
      sessionView({
        items: [said("s7-0", "Try this one.", { reply: "Sure.", blocks: [{ ...sampleBlocks.quiz, id: "s7-0-q1" }] })],
      }),
    );
    expect((await screen.findByText("Sure.")).closest(".msg")).toHaveClass("ardel");
    expect(screen.getByText("Try this one.")).toHaveClass("board-say");
    const choices = screen.getAllByRole("radio");
    await userEvent.click(choices[0]);
    await userEvent.click(screen.getByRole("button", { name: "Check" }));
    await waitFor(() => expect(shell.argsOf("session_event")).toHaveLength(1));
    expect(shell.argsOf("session_event")[0]).toMatchObject({
      sessionId: 7,
      itemKey: "s7-0",
      event: { type: "answer", blockId: "s7-0-q1" },
    });
  });

  it("a tryQuestion opens the pad on that question, and the working sent from it joins the draft", async () => {
    const model = courseModel({
      assignments: [
        modelAssignment(4, "Log parser", {
          folder: "/h/Log parser",
          questions: [
            { label: "Q1", text: "Differentiate x^2.", concepts: [] },
            { label: "Q2", text: "Differentiate x^3.", concepts: [] },
          ],
          read: true,
        }),
      ],
    });
    show(workView({ items: [said("s7-0", "Your turn.", { tryQuestion: "Q2" })] }), { course_model: { result: model } });
    await userEvent.type(await screen.findByRole("textbox", { name: "Your message" }), "Is this right?  ");
    expect(screen.getByRole("button", { name: "Continue" })).toHaveClass("secondary");
    await userEvent.click(screen.getByRole("button", { name: "Write Q2 on the pad" }));
    const panel = await screen.findByRole("complementary", { name: "Maths tools" });
    expect(screen.getByRole("button", { name: "Math" })).toHaveAttribute("aria-pressed", "true");
    const question = within(panel).getByRole<HTMLSelectElement>("combobox", { name: "Which question" });
    expect(question.selectedOptions[0]).toHaveTextContent("Q2");
    await userEvent.type(within(panel).getByRole("textbox", { name: "Line 1" }), "3x^2");
    await userEvent.click(within(panel).getByRole("button", { name: "Send to ardel" }));
    expect(field()).toHaveValue("Is this right?\nMy working for Q2:\n1. 3x^2");
    expect(field()).toHaveFocus();
    expect(steps()).toEqual([]);
    await userEvent.click(within(panel).getByRole("button", { name: "Close the maths tools" }));
    expect(screen.queryByRole("complementary", { name: "Maths tools" })).toBeNull();
    expect(screen.getByRole("button", { name: "Math" })).toHaveAttribute("aria-pressed", "false");
  });

  it("a wrap-up at the end of the board offers to stop or keep going", async () => {
    show(sessionView({ items: [said("s7-0", "That covers it.", { wrapUp: true })] }), {
      session_step: answering(sessionView({ items: [said("s7-0", "That covers it.", { wrapUp: true })] })),
    });
    expect(await screen.findByText("Want to stop here?")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Continue" })).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Keep going" }));
    expect(steps()[0]).toMatchObject({ request: "Let's keep going.", typed: false });
  });
});

describe("the wrap-up", () => {
  it("End session wraps up with the summary: its line, what was done and what comes next", async () => {
    show(sessionView({ items: [said("s7-0", "Hi")] }), {
      end_session: {
        result: {
          minutes: 12,
          moves: 5,
          checksRight: 3,
          checks: 4,
          cardsAdded: 2,
          did: ["Found slopes", "Drew a tangent"],
          nextTime: "Try the chain rule.",
        },
      },
    });
    await screen.findByText("Hi");
    const version = store.getSnapshot().modelVersion;
    await userEvent.click(screen.getByRole("button", { name: "End session" }));
    expect(await screen.findByRole("heading", { name: "That's enough for now" })).toBeInTheDocument();
    await waitFor(() => expect(screen.getByRole("heading", { name: "That's enough for now" })).toHaveFocus());
    expect(screen.getByText("12 minutes on Biology · 3 of 4 checks right · 2 new flashcards")).toBeInTheDocument();
    expect(screen.getByText("Found slopes")).toBeInTheDocument();
    expect(screen.getByText("Try the chain rule.")).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "Session done" })).toBeInTheDocument();
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(store.getSnapshot().modelVersion).toBe(version + 1);
    await userEvent.click(screen.getByRole("button", { name: "Review cards" }));
    expect(store.getSnapshot().route).toEqual({ name: "cards" });
  });

  it("a summary without a reflection reads its minutes alone, with no list and no next-time line", async () => {
    show(
      workView({ summary: { minutes: 1, moves: 1, checksRight: 0, checks: 0, cardsAdded: 0 }, endedAt: 1_700_000_100 }),
    );
    expect(await screen.findByText("1 minute on Biology")).toBeInTheDocument();
    expect(screen.queryByText("This session")).toBeNull();
    expect(screen.queryByText("Next time")).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Back to the assignment" }));
    expect(store.getSnapshot().route).toEqual({ name: "assignment", courseId: 1, assignmentId: 4 });
    expect(steps()).toEqual([]);
  });

  it("a failing end shows why and tries again", async () => {
    show(sessionView({ items: [said("s7-0", "Hi")] }), {
      end_session: { error: { kind: "auth", message: "You're signed out. Sign in again to keep going." } },
    });
    await userEvent.click(await screen.findByRole("button", { name: "End session" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("You're signed out. Sign in again to keep going.");
    await waitFor(() => expect(screen.getByRole("button", { name: "Try again" })).toHaveFocus());
    shell.script("end_session", {
      result: { minutes: 2, moves: 1, checksRight: 0, checks: 0, cardsAdded: 0, did: null, nextTime: null },
    });
    await userEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(await screen.findByText("2 minutes on Biology")).toBeInTheDocument();
  });
});
