export { Icon } from "./Icon";
export type { IconSize } from "./Icon";
export { Button, Chip, ChoiceCard, Pill, SegmentedControl } from "./controls";
export type {
  ButtonProps,
  ButtonVariant,
  ChipProps,
  ChoiceCardProps,
  PillProps,
  SegmentedControlProps,
} from "./controls";
export { Block, EmptyState, FieldLabel, Strip } from "./layout";
export type { BlockProps } from "./layout";
export { SelectField, TextField } from "./fields";
export type { SelectFieldProps, TextFieldProps } from "./fields";
export { BackButton } from "./BackButton";
export { Dialog, Toast } from "./overlays";
export type { ToastKind } from "./overlays";
export { ErrorBoundary } from "./ErrorBoundary";
export { dialogOpen, isTyping, useShortcut } from "./keyboard";
export { useFocusFirstField } from "./focus";
export { Takeover, TakeoverBody, TakeoverHeader } from "./takeover";
export type { TakeoverHeaderProps, TrailMark } from "./takeover";
