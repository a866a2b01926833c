import { useCallback, useEffect, useState } from "react";
import { accountApi, type Account } from "../../api";

/** The account as the account service reports it now: undefined until it answers (or when it cannot). */
export function useAccount(): { account: Account | null | undefined; reload: () => void } {
  const [account, setAccount] = useState<Account | null | undefined>(undefined);
  const [asked, setAsked] = useState(0);
  useEffect(() => {
    let current = true;
    accountApi.account().then(
      (answer) => current && setAccount(answer),
      () => {},
    );
    return () => {
      current = false;
    };
  }, [asked]);
  const reload = useCallback(() => setAsked((count) => count + 1), []);
  return { account, reload };
}
