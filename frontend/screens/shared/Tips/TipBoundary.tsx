// A tip is only a hint: one that fails to draw is left out, and the screen under it stays.
import { Component, type ReactNode } from "react";

export class TipBoundary extends Component<{ children: ReactNode }, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  render() {
    return this.state.failed ? null : this.props.children;
  }
}
