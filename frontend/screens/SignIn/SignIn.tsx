import { useId, useLayoutEffect, useRef, useState, type FormEvent } from "react";
import { accountApi, errorText } from "../../api";
import { useApp } from "../../state";
import { Button, Icon, TextField } from "../../ui";

const CODE_LENGTH = 6;

/** Keeps the digits of what was typed or pasted into the code field, then the first six. */
export function codeDigits(typed: string): string {
  return typed.replace(/\D/g, "").slice(0, CODE_LENGTH);
}

/** Why "Sign in" waits: the code is short, or what was typed held no digit at all. */
export function codeHint(digits: string, typed: string): string | null {
  if (digits.length === CODE_LENGTH || typed.trim() === "") return null;
  if (digits.length === 0) return "The code has 6 digits. I found none in that.";
  return `The code has 6 digits. I see ${digits.length} so far.`;
}

/** Signing in by e-mail: the address, then the six-digit code sent to it. */
export function SignIn() {
  const { signedIn } = useApp();
  const [email, setEmail] = useState("");
  const [code, setCode] = useState("");
  const [typedCode, setTypedCode] = useState("");
  const hintId = useId();
  const [sent, setSent] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const form = useRef<HTMLFormElement>(null);
  // The page paints this form before the app runs; what was typed into it meanwhile is kept.
  useLayoutEffect(() => {
    const early = form.current?.querySelector<HTMLInputElement>('input[type="email"]')?.value ?? "";
    if (early !== "") setEmail(early);
  }, []);

  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    setError(null);
    try {
      await work();
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setBusy(false);
    }
  };

  const hint = codeHint(code, typedCode);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!sent) {
      if (!email.includes("@")) return;
      void run(async () => {
        await accountApi.start(email.trim());
        setSent(true);
      });
    } else {
      if (code.length !== CODE_LENGTH) return;
      void run(async () => signedIn(await accountApi.verify(email.trim(), code.trim())));
    }
  };

  const differentEmail = () => {
    setSent(false);
    setCode("");
    setTypedCode("");
    setError(null);
  };

  return (
    <main className="signin">
      <form ref={form} className="signin-form" onSubmit={submit} noValidate>
        {sent ? (
          <>
            <h1 className="board-display write-on" key="code">
              Check your email
            </h1>
            <p className="body">
              I sent a code to <b>{email.trim()}</b>. It works for 10 minutes.
            </p>
            <label className="field">
              <input
                id="code"
                className="code"
                aria-label="Sign-in code"
                inputMode="numeric"
                autoComplete="one-time-code"
                placeholder="000000"
                value={code}
                onChange={(event) => {
                  // No length limit on the field itself: a pasted "Code: 123 456" keeps its six digits.
                  setTypedCode(event.target.value);
                  setCode(codeDigits(event.target.value));
                }}
                // eslint-disable-next-line jsx-a11y/no-autofocus -- the one field of the step
                autoFocus
              />
            </label>
            {hint && (
              <p className="caption" id={hintId}>
                {hint}
              </p>
            )}
            <Button
              type="submit"
              variant="primary"
              loading={busy}
              disabled={code.length !== CODE_LENGTH}
              aria-describedby={hint ? hintId : undefined}
            >
              Sign in
            </Button>
            <Button variant="quiet" disabled={busy} onClick={differentEmail}>
              Use a different email
            </Button>
          </>
        ) : (
          <>
            <h1 className="board-display write-on" key="email">
              Welcome to Ardel
            </h1>
            <p className="body">Sign in with the email you used for the beta. I’ll send you a 6-digit code.</p>
            <TextField
              aria-label="Email"
              type="email"
              autoComplete="email"
              placeholder="you@school.edu"
              value={email}
              onChange={(event) => setEmail(event.target.value)}
              // eslint-disable-next-line jsx-a11y/no-autofocus -- the one field of the step
              autoFocus
            />
            <Button type="submit" variant="primary" loading={busy} disabled={!email.includes("@")}>
              Send code
            </Button>
          </>
        )}
        {error && (
          <p className="field-msg" role="alert">
            <Icon name="x" />
            {error}
          </p>
        )}
      </form>
      <p className="caption signin-note">Ardel reads your course files to teach you. It never changes them.</p>
    </main>
  );
}
