import { useState } from "react";
import { accountApi, errorText, openUrl } from "../../api";
import { useApp } from "../../state";
import { Block, Button } from "../../ui";

export const SUPPORT_ADDRESS = "help@ardel.app";

export function FeedbackBlock({ version }: { version: string }) {
  const { courses, toast } = useApp();
  const [text, setText] = useState("");
  const [sending, setSending] = useState(false);

  const send = async () => {
    setSending(true);
    try {
      await accountApi.feedback("feedback", text.trim(), { version, courses: courses.length });
      setText("");
      toast("Thanks — sent");
    } catch (failure) {
      toast(errorText(failure), "error");
    } finally {
      setSending(false);
    }
  };

  const writeToUs = () => {
    openUrl(`mailto:${SUPPORT_ADDRESS}`).catch(() => toast(SUPPORT_ADDRESS, "note"));
  };

  return (
    <Block kicker="Send feedback">
      <textarea
        id="feedback"
        className="feedback-text"
        aria-label="Your feedback"
        placeholder="What worked, what didn’t, what you expected to happen…"
        value={text}
        // What is being sent stays as it is until it has gone.
        readOnly={sending}
        onChange={(event) => setText(event.target.value)}
      />
      <div className="row-actions feedback-send">
        <Button variant="primary" loading={sending} disabled={text.trim() === ""} onClick={() => void send()}>
          Send
        </Button>
        <p className="caption">Goes to the Ardel team with the app version. Your files aren’t attached.</p>
      </div>
      <p className="caption">
        {"Want a reply, or have a question about privacy? Write to "}
        <button type="button" className="link" onClick={writeToUs}>
          {SUPPORT_ADDRESS}
        </button>
        .
      </p>
    </Block>
  );
}
