import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState, type ReactNode } from "react";
import { Button, ButtonBase, Chip } from "./controls";
import { SelectField, TextField } from "./fields";
import { keepFocus } from "./focus_keeper";
import { passFocus } from "./focus_pass";

/** A control that turns disabled when pressed (or when its field is typed into), as "Send" does once sent. */
function Disabling({ control }: { control: (disabled: boolean, press: () => void) => ReactNode }) {
  const [disabled, setDisabled] = useState(false);
  const [pressed, setPressed] = useState(0);
  return (
    <div className="screen">
      {control(disabled, () => {
        setPressed((count) => count + 1);
        setDisabled(true);
      })}
      <output>{pressed}</output>
      <button type="button">elsewhere</button>
    </div>
  );
}

const controls: Array<[string, (disabled: boolean, press: () => void) => ReactNode]> = [
  [
    "Button",
    (disabled, press) => (
      <Button disabled={disabled} onClick={press}>
        Send
      </Button>
    ),
  ],
  [
    "Chip",
    (disabled, press) => (
      <Chip disabled={disabled} onClick={press}>
        Send
      </Chip>
    ),
  ],
  [
    "ButtonBase",
    (disabled, press) => (
      <ButtonBase disabled={disabled} onClick={press}>
        Send
      </ButtonBase>
    ),
  ],
];

describe("a kit control disabled while it holds the focus", () => {
  it.each(controls)(
    "%s keeps the focus, refuses presses, and is disabled once the focus leaves",
    async (_, control) => {
      render(<Disabling control={control} />);
      const send = screen.getByRole("button", { name: "Send" });
      await userEvent.click(send);
      expect(send).toHaveFocus();
      expect(send).not.toHaveAttribute("disabled");
      expect(send).toHaveAttribute("aria-disabled", "true");
      await userEvent.keyboard("{Enter}");
      await userEvent.keyboard(" ");
      expect(screen.getByRole("status")).toHaveTextContent("1");
      await userEvent.tab();
      expect(send).toBeDisabled();
      expect(send).not.toHaveAttribute("aria-disabled");
    },
  );

  it("a submit button refuses to send its form while it keeps the focus", async () => {
    const submitted = vi.fn((event: SubmitEvent) => event.preventDefault());
    render(
      <form onSubmit={(event) => submitted(event.nativeEvent as SubmitEvent)}>
        <Disabling
          control={(disabled, press) => (
            <Button type="submit" disabled={disabled} onClick={press}>
              Send
            </Button>
          )}
        />
      </form>,
    );
    const send = screen.getByRole("button", { name: "Send" });
    await userEvent.click(send);
    expect(submitted).toHaveBeenCalledTimes(1);
    await userEvent.keyboard("{Enter}");
    expect(submitted).toHaveBeenCalledTimes(1);
    expect(send).toHaveFocus();
  });

  it("a text field disabled while typed in keeps the focus, read-only, and its text", async () => {
    function Field() {
      const [text, setText] = useState("");
      return (
        <TextField
          aria-label="Name"
          value={text}
          disabled={text.length >= 3}
          onChange={(event) => setText(event.target.value)}
        />
      );
    }
    render(<Field />);
    const field = screen.getByRole("textbox", { name: "Name" });
    await userEvent.type(field, "abcdef");
    expect(field).toHaveFocus();
    expect(field).toHaveValue("abc");
    expect(field).toHaveAttribute("readonly");
    expect(field).toHaveAttribute("aria-disabled", "true");
  });

  it("a select disabled while it has the focus keeps it and its value", async () => {
    function Pick() {
      const [value, setValue] = useState<"a" | "b">("a");
      const [off, setOff] = useState(false);
      return (
        <>
          <SelectField
            aria-label="Kind"
            value={value}
            disabled={off}
            options={[
              ["a", "A"],
              ["b", "B"],
            ]}
            onChange={setValue}
          />
          <button type="button" onMouseDown={(event) => event.preventDefault()} onClick={() => setOff(true)}>
            lock
          </button>
        </>
      );
    }
    render(<Pick />);
    const select = screen.getByRole("combobox", { name: "Kind" });
    select.focus();
    act(() => screen.getByRole("button", { name: "lock" }).click());
    expect(select).toHaveFocus();
    expect(select).toHaveAttribute("aria-disabled", "true");
    await userEvent.selectOptions(select, "b");
    expect(select).toHaveValue("a");
  });
});

const microtasks = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

// Plain pages: each case takes the focus away from `#lost` and names where it must go.
const cases: Array<{ what: string; page: string; change: () => void; goes: string }> = [
  {
    what: "replaced in its place: to what replaced it",
    page: '<div class="win"><div class="app"><main class="screen"><h1>Settings</h1><section class="block"><h2 class="kicker">Licences</h2><div id="place"><button id="lost">Show licences</button></div><button id="after">Later</button></section></main></div></div>',
    change: () => {
      document.getElementById("place")!.innerHTML = '<input id="goes" aria-label="Search licences">';
    },
    goes: "goes",
  },
  {
    what: "a note dealt with: to the next note",
    page: '<main class="screen"><section class="block"><h2>Notes</h2><ul><li id="one"><button id="lost">Mark as dealt with</button></li><li><button id="goes">slope.py:4</button></li></ul></section></main>',
    change: () => document.getElementById("one")!.remove(),
    goes: "goes",
  },
  {
    what: "the last note dealt with: to the one before",
    page: '<main class="screen"><section class="block"><h2>Notes</h2><ul><li><button id="goes">slope.py:2</button></li><li id="two"><button id="lost">Mark as dealt with</button></li></ul></section><section class="block"><button>Other part</button></section></main>',
    change: () => document.getElementById("two")!.remove(),
    goes: "goes",
  },
  {
    what: "the last step of a ladder gone, nothing left around it: to its part's heading",
    page: '<main class="screen"><h1>Session</h1><section class="block"><h2 class="kicker" id="goes">Hints</h2><p>Step 3</p><div id="step"><button id="lost">One more hint</button></div></section><section class="block"><button>Elsewhere</button></section></main>',
    change: () => document.getElementById("step")!.remove(),
    goes: "goes",
  },
  {
    what: "a part that names its fallback (a hint's last step shown): to that",
    page: '<main class="screen"><section class="block"><h3>Hint</h3><div data-focus-region data-focus-fallback=".step:last-child"><ol><li class="step">One</li></ol><div id="row"><button id="lost">Another hint</button></div></div><button>Later</button></section></main>',
    change: () => {
      document.querySelector("ol")!.insertAdjacentHTML("beforeend", '<li class="step" id="goes">Two</li>');
      document.getElementById("row")!.remove();
    },
    goes: "goes",
  },
  {
    what: "a screen replaced before the next is drawn: to the screen's area, never the page",
    page: '<div class="win"><div class="app" id="goes"><nav class="rail"><button>Home</button></nav><div class="screen" id="old"><button id="lost">Open</button></div></div></div>',
    change: () => document.getElementById("old")!.replaceWith(document.createElement("div")),
    goes: "goes",
  },
  {
    what: "a raw button turned disabled: to the next control",
    page: '<main class="screen"><section class="block"><button id="before">Move up</button><button id="lost">Move down</button><button id="goes">Edit</button></section></main>',
    change: () => {
      (document.getElementById("lost") as HTMLButtonElement).disabled = true;
    },
    goes: "goes",
  },
  {
    what: "hidden with its section: to the nearest part still shown",
    page: '<main class="screen"><h1 id="goes">Settings</h1><section class="block" id="part"><h2>Feedback</h2><button id="lost">Send</button></section></main>',
    change: () => document.getElementById("part")!.toggleAttribute("hidden", true),
    goes: "goes",
  },
  {
    what: "inside a dialog, the whole part gone: never outside the dialog",
    page: '<main class="screen"><button id="behind">Behind</button></main><div role="dialog" aria-modal="true" tabindex="-1"><h2>Make a lesson</h2><div id="part"><button id="lost">Make lesson</button></div><button id="goes">Cancel</button></div>',
    change: () => document.getElementById("part")!.remove(),
    goes: "goes",
  },
  {
    what: "a whole screen's part gone: to the screen's heading",
    page: '<div class="win"><div class="app"><nav class="rail"><button>Home</button></nav><main class="screen"><h1 id="goes">Home</h1><div id="tip"><button id="lost">Got it</button></div></main></div></div>',
    change: () => document.getElementById("tip")!.remove(),
    goes: "goes",
  },
];

describe("the focus keeper", () => {
  let stop: () => void = () => {};
  beforeEach(() => {
    stop = keepFocus();
  });
  afterEach(() => {
    stop();
    document.body.innerHTML = "";
  });

  it.each(cases)("$what", async ({ page, change, goes }) => {
    document.body.innerHTML = page;
    document.getElementById("lost")!.focus();
    change();
    await microtasks();
    expect(document.activeElement?.id).toBe(goes);
  });

  it("hands the focus from a heading it fell back to on to the control drawn later in the lost place", async () => {
    document.body.innerHTML =
      '<main class="screen"><section class="block" id="part"><h2 class="kicker">Open-source licences</h2><div id="place"><button id="lost">Show licences</button></div></section></main>';
    document.getElementById("lost")!.focus();
    document.getElementById("place")!.outerHTML = '<div class="skel"></div>';
    await microtasks();
    expect(document.activeElement?.textContent).toBe("Open-source licences");
    document.querySelector(".skel")!.outerHTML =
      '<input id="search" aria-label="Search licences"><ul><li><button>react</button></li></ul>';
    await microtasks();
    expect(document.activeElement?.id).toBe("search");
  });

  it("leaves a focus the page itself took (a press on empty space) where it is", async () => {
    document.body.innerHTML = '<main class="screen"><button id="here">Here</button><button>Next</button></main>';
    const here = document.getElementById("here")!;
    here.focus();
    here.blur();
    document.querySelector("main")!.append(document.createElement("p"));
    await microtasks();
    expect(document.activeElement).toBe(document.body);
  });

  it("gives way to a pass that names the successor: the successor takes the focus once drawn", async () => {
    document.body.innerHTML =
      '<main class="screen"><section class="block"><button id="lost">Mark done</button><button id="other">Skip</button></section></main>';
    const lost = document.getElementById("lost")!;
    lost.focus();
    passFocus(() => document.getElementById("next"), lost, { done: true });
    lost.remove();
    await microtasks();
    expect(document.activeElement?.id).toBe("other");
    document
      .querySelector("section")!
      .insertAdjacentHTML("afterbegin", '<h3 id="next" tabindex="-1">Write area()</h3>');
    await waitFor(() => expect(document.activeElement?.id).toBe("next"));
  });
});
