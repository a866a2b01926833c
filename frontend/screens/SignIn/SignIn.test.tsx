import { screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FakeShell, Reply } from "../../api/fake_shell";
import { AppRoot } from "../../app";
import { defaultPrefs, setPrefs } from "../../state";
import { renderWithApp } from "../../test/render_app";
import { codeDigits } from ".";

let shell: FakeShell;
let restore: () => void;
beforeEach(() => {
  localStorage.clear();
  setPrefs({ ...defaultPrefs });
});
afterEach(() => restore?.());

function signIn(script: Record<string, Reply> = {}) {
  ({ shell, restore } = renderWithApp(<AppRoot />, {
    account_start: { result: null },
    account_verify: { result: { email: "sam@uni.edu" } },
    ...script,
  }));
}
const emailField = () => screen.getByRole("textbox", { name: "Email" });
const codeField = () => screen.getByRole("textbox", { name: "Sign-in code" });

describe("sign-in", () => {
  it("sends the address trimmed, only once it holds an @, and then asks for the code sent to it as typed", async () => {
    signIn();
    expect(await screen.findByRole("heading", { name: "Welcome to Ardel" })).toBeInTheDocument();
    expect(emailField()).toHaveFocus();
    const send = screen.getByRole("button", { name: "Send code" });
    await userEvent.type(emailField(), " sam.uni.edu");
    expect(send).toBeDisabled();
    await userEvent.clear(emailField());
    await userEvent.type(emailField(), " sam@uni.edu ");
    await userEvent.click(send);
    expect(await screen.findByRole("heading", { name: "Check your email" })).toBeInTheDocument();
    expect(shell.argsOf("account_start")).toEqual([{ email: "sam@uni.edu" }]);
    expect(screen.getByText(/I sent a code to/)).toHaveTextContent(
      "I sent a code to sam@uni.edu. It works for 10 minutes.",
    );
    expect(codeField()).toHaveFocus();
    expect(screen.getByText("Ardel reads your course files to teach you. It never changes them.")).toBeInTheDocument();
  });

  it("keeps only the digits of the code, signs in at exactly six, and the window leaves sign-in", async () => {
    signIn();
    await userEvent.type(await screen.findByRole("textbox", { name: "Email" }), "sam@uni.edu{Enter}");
    const button = await screen.findByRole("button", { name: "Sign in" });
    await userEvent.type(codeField(), "12a3-4 5");
    expect(codeField()).toHaveValue("12345");
    expect(button).toBeDisabled();
    await userEvent.type(codeField(), "6789");
    expect(codeField()).toHaveValue("123456");
    await userEvent.click(button);
    expect(shell.argsOf("account_verify")).toEqual([{ email: "sam@uni.edu", code: "123456" }]);
    expect(await screen.findByRole("heading", { name: "Hi, I’m your ardel." })).toBeInTheDocument();
  });

  it.each([
    ["123 456", "123456", null],
    ["Code: 123456", "123456", null],
    ["Your code is 123-456. It works for 10 minutes.", "123456", null],
    ["12 34 5", "12345", "The code has 6 digits. I see 5 so far."],
    ["Code: none", "", "The code has 6 digits. I found none in that."],
  ])("a pasted %j keeps the digits %j first, then the first six", async (pasted, kept, hint) => {
    signIn();
    await userEvent.type(await screen.findByRole("textbox", { name: "Email" }), "sam@uni.edu{Enter}");
    const button = await screen.findByRole("button", { name: "Sign in" });
    await userEvent.click(codeField());
    await userEvent.paste(pasted);
    expect(codeField()).toHaveValue(kept);
    if (hint === null) {
      expect(button).toBeEnabled();
    } else {
      expect(button).toBeDisabled();
      expect(button).toHaveAccessibleDescription(hint);
    }
  });

  it.each<[string, Record<string, Reply>, () => Promise<void>, string]>([
    [
      "a code that could not be sent",
      { account_start: { error: { kind: "network", message: "I couldn’t reach Ardel. Check your connection." } } },
      async () => userEvent.type(emailField(), "sam@uni.edu{Enter}"),
      "Welcome to Ardel",
    ],
    [
      "a wrong code",
      { account_verify: { error: { kind: "auth", message: "That code didn’t work. Check it and try again." } } },
      async () => {
        await userEvent.type(emailField(), "sam@uni.edu{Enter}");
        await userEvent.type(await screen.findByRole("textbox", { name: "Sign-in code" }), "000000{Enter}");
      },
      "Check your email",
    ],
  ])("shows %s under the form and keeps it", async (_, script, act, title) => {
    signIn(script);
    await screen.findByRole("heading", { name: "Welcome to Ardel" });
    await act();
    const alert = await screen.findByRole("alert");
    expect(alert).toHaveClass("field-msg");
    expect(alert.textContent).toMatch(/didn’t work|couldn’t reach/);
    expect(screen.getByRole("heading", { name: title })).toBeInTheDocument();
  });

  it("“Use a different email” keeps the address and clears the code and the error", async () => {
    signIn({ account_verify: { error: { kind: "auth", message: "That code didn’t work." } } });
    await userEvent.type(await screen.findByRole("textbox", { name: "Email" }), "sam@uni.edu{Enter}");
    await userEvent.type(await screen.findByRole("textbox", { name: "Sign-in code" }), "111111{Enter}");
    await screen.findByRole("alert");
    await userEvent.click(screen.getByRole("button", { name: "Use a different email" }));
    expect(emailField()).toHaveValue("sam@uni.edu");
    expect(screen.queryByRole("alert")).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Send code" }));
    expect(await screen.findByRole("textbox", { name: "Sign-in code" })).toHaveValue("");
  });
});

describe("codeDigits", () => {
  it.each([
    ["123456", "123456"],
    ["12 34 56", "123456"],
    ["abc", ""],
    ["1234567", "123456"],
    ["１2３", "2"],
  ])("%s → %s", (typed, kept) => expect(codeDigits(typed)).toBe(kept));
});
