import { useEffect, useState } from "react";
import { accountApi, type Account } from "../../api";

/** The account as the account service reports it when the screen opens: undefined until it answers (or when it cannot). */
export function useAccount(): Account | null | undefined {
  const [account, setAccount] = useState<Account | null | undefined>(undefined);
  useEffect(() => {
    let current = true;
    accountApi.account().then(
      (answer) => current && setAccount(answer),
      () => {},
    );
    return () => {
      current = false;
    };
  }, []);
  return account;
}
