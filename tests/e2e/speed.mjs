// What the speed measures run by hand share: the program with the scripted stand-in, signed
// in for the whole run, and the median of a measure's rounds.
import assert from "node:assert/strict";
import { bridgeCall, programWithStandIn, startArdel } from "./session.mjs";
import { until } from "./desktop.mjs";

/** Starts the program with the stand-in answering `rules` after the sign-in's own, and signs in. */
export async function startSignedIn(rules = []) {
  const script = {
    rules: [
      { method: "authVerify", result: { token: "tok-speed" } },
      { method: "account", result: { email: "sam@example.org" } },
      ...rules,
    ],
  };
  const driver = await startArdel(programWithStandIn(script));
  await until(async () => (await bridgeCall(driver, "list_courses")).result, "the program's commands");
  assert.ok((await bridgeCall(driver, "account_verify", { email: "sam@example.org", code: "1" })).result);
  return driver;
}

export const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
