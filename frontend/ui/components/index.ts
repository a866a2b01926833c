export { Icon } from "./Icon";
export type { IconSize } from "./Icon";
export { Button, ButtonBase, Chip, ChoiceCard, Pill, SegmentedControl } from "./controls";
export type {
  ButtonProps,
  ButtonVariant,
  ChipProps,
  ChoiceCardProps,
  PillProps,
  SegmentedControlProps,
} from "./controls";
export { CutName } from "./CutName";
export { Block, EmptyState, FieldLabel, Strip } from "./layout";
export type { BlockProps } from "./layout";
export { SelectField, TextField } from "./fields";
export type { SelectFieldProps, TextFieldProps } from "./fields";
export { BackButton } from "./BackButton";
export { Dialog, Toast } from "./overlays";
export type { DialogProps, ToastKind } from "./overlays";
export { ErrorBoundary } from "./ErrorBoundary";
export { dialogOpen, isTyping, useShortcut } from "./keyboard";
export {
  focusArrival,
  focusAtEnd,
  focusQuietly,
  tabStops,
  useArrivalFocus,
  useFocusFirstField,
  useModal,
  usePanel,
} from "./focus";
export { focusable, focusIsFree, passFocus } from "./focus_pass";
export { FOCUS_REGIONS, keepFocus, useFocusKeeper } from "./focus_keeper";
export { keptFocus } from "./kept";
export { useHeldDisabled } from "./held";
export type { HeldDisabled } from "./held";
export { layerOpen, modalOpen, panelOpen, useLayer, useModalOpen, usePanelOpen } from "./layers";
export type { LayerKind } from "./layers";
export { useTabPlace } from "./tab_place";
export { LeaveQuestion, Takeover, TakeoverBody, TakeoverHeader } from "./takeover";
export type { TakeoverHeaderProps, TrailMark } from "./takeover";
