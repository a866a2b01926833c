import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState, type ReactElement } from "react";
import { describe, expect, it } from "vitest";
import { ErrorBoundary } from "../ui";
import { lazyScreen } from "./lazy_screen";

/** A module the test hands over when it likes. */
function deferredModule<P extends object>() {
  let settle!: { give: (component: (props: P) => ReactElement) => void; fail: (error: Error) => void };
  let loads = 0;
  const load = () => {
    loads++;
    return new Promise<(props: P) => ReactElement>((give, fail) => (settle = { give, fail }));
  };
  return { load, settle: () => settle, loads: () => loads };
}

function Counter({ label }: { label: string }) {
  const [count, setCount] = useState(0);
  return <button onClick={() => setCount(count + 1)}>{`${label} ${count}`}</button>;
}

describe("a screen whose code comes on first need", () => {
  it("draws nothing until its code is in, then keeps its state as the window redraws", async () => {
    const module = deferredModule<{ label: string }>();
    const Screen = lazyScreen(module.load);
    const view = render(<Screen label="Clicked" />);
    expect(view.container).toBeEmptyDOMElement();
    await act(async () => module.settle().give(Counter));
    await userEvent.click(screen.getByRole("button", { name: "Clicked 0" }));
    view.rerender(<Screen label="Pressed" />);
    expect(screen.getByRole("button", { name: "Pressed 1" })).toBeInTheDocument();
    expect(module.loads()).toBe(1);
  });

  it("asked for ahead of time, draws at once", async () => {
    const module = deferredModule<{ label: string }>();
    const Screen = lazyScreen(module.load);
    const ready = Screen.preload();
    module.settle().give(Counter);
    await ready;
    render(<Screen label="Now" />);
    expect(screen.getByRole("button", { name: "Now 0" })).toBeInTheDocument();
  });

  it("code that fails to arrive reaches the error boundary, and trying again asks for it again", async () => {
    const module = deferredModule<{ label: string }>();
    const Screen = lazyScreen(module.load);
    render(
      <ErrorBoundary way={{ label: "Try again", onClick: () => {} }}>
        <Screen label="Back" />
      </ErrorBoundary>,
    );
    await act(async () => module.settle().fail(new Error("offline")));
    expect(await screen.findByRole("alert")).toBeInTheDocument();
    const again = Screen.preload();
    module.settle().give(Counter);
    await again;
    expect(module.loads()).toBe(2);
  });
});
