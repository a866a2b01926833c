import { useState } from "react";
import { accountApi, errorText, type Account } from "../../api";
import { useApp } from "../../state";
import { Block, Button, Icon } from "../../ui";

/** The account: who is signed in, and signing out. A failed sign-out keeps the student signed in. */
export function AccountSection({ account }: { account: Account | null | undefined }) {
  const { signedOut } = useApp();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  if (account === undefined) {
    return (
      <Block aria-busy="true">
        <div className="skel" />
      </Block>
    );
  }
  if (account === null) {
    // The account service says nobody is signed in (an expired sign-in, say): the window's
    // sign-in takes it from here.
    return (
      <Block>
        <p className="body">You’re signed out.</p>
        <div className="row-actions">
          <Button variant="primary" onClick={signedOut}>
            Sign in
          </Button>
        </div>
        <p className="caption">Your courses, notes and progress stay on this computer.</p>
      </Block>
    );
  }

  const signOut = async () => {
    setBusy(true);
    setError(null);
    try {
      await accountApi.signOut();
    } catch (failure) {
      setError(errorText(failure));
      setBusy(false);
      return;
    }
    signedOut();
  };

  return (
    <Block>
      <dl className="facts">
        <dt>Signed in as</dt>
        <dd>{account.email}</dd>
      </dl>
      <div className="row-actions">
        <Button loading={busy} onClick={() => void signOut()}>
          Sign out
        </Button>
      </div>
      {error && (
        <p className="field-msg" role="alert">
          <Icon name="x" />
          {error}
        </p>
      )}
      <p className="caption">Your courses, notes and progress stay on this computer when you sign out.</p>
    </Block>
  );
}
