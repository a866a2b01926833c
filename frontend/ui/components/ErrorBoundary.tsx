import { Component, type ReactNode } from "react";

interface Props {
  children: ReactNode;
  /** Where the student can go instead, named on the button. */
  way: { label: string; onClick: () => void };
  /** Starts afresh when this changes (another screen, another block). */
  resetKey?: unknown;
}

/**
 * Keeps a rendering fault to its own part of the window: a short note and a way back. A
 * fault caught here does not escape to the window, so it is not reported.
 */
export class ErrorBoundary extends Component<Props, { failed: boolean; key: unknown }> {
  state = { failed: false, key: this.props.resetKey };

  static getDerivedStateFromProps(props: Props, state: { failed: boolean; key: unknown }) {
    return props.resetKey === state.key ? null : { failed: false, key: props.resetKey };
  }

  static getDerivedStateFromError() {
    return { failed: true };
  }

  private retry = () => {
    this.props.way.onClick();
    this.setState({ failed: false });
  };

  render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div className="fault-note" role="alert">
        <p className="board-note">I couldn’t show this part.</p>
        <p className="caption">Something went wrong while drawing it. Your work is saved.</p>
        <button type="button" className="btn secondary" onClick={this.retry}>
          {this.props.way.label}
        </button>
      </div>
    );
  }
}
