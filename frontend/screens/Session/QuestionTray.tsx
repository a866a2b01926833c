import { useLayoutEffect, type ClipboardEvent, type KeyboardEvent, type ReactNode, type RefObject } from "react";
import { picturesFromTransfer, MAX_PHOTOS, type PreparedPhoto } from "../../state";
import { ButtonBase, Chip, Icon } from "../../ui";
import { PhotoTray } from "./PhotoTray";
import { quickAsks } from "./texts";

const FIELD_MAX_HEIGHT = 138;

export interface ClaimChip {
  pending: boolean;
  onClaim: () => void;
}

export interface QuestionTrayProps {
  field: RefObject<HTMLTextAreaElement>;
  draft: string;
  onDraft: (text: string) => void;
  onSend: () => void;
  /** Why the field's message was not sent. */
  fieldError: string | null;
  busy: boolean;
  photos: readonly PreparedPhoto[];
  photoBusy: boolean;
  photoError: string | null;
  onRemovePhoto: (index: number) => void;
  onPictures: (files: File[]) => void;
  onCamera: () => void;
  onAsk: (message: string) => void;
  toolsOpen: boolean;
  onTools: () => void;
  /** The work chips of an assignment session: "Check my work" and, with a milestone, the claim. */
  work: { onCheck: () => void; claim: ClaimChip | null } | null;
  boardEmpty: boolean;
  /** Drawn last in the tray: the screen's tips. */
  children?: ReactNode;
}

/**
 * The question field, the photos waiting to go with it, and the shelf of asks and work actions.
 * While an action runs the field stays the student's: it keeps the focus and what is typed,
 * and only the sending waits (Enter does nothing until the answer has come).
 */
export function QuestionTray(props: QuestionTrayProps) {
  const { field, draft, onDraft, onSend, busy, photos, work, boardEmpty } = props;

  // One row that grows with its text up to six, then scrolls.
  useLayoutEffect(() => {
    const area = field.current;
    if (!area) return;
    area.style.height = "auto";
    area.style.height = `${Math.min(area.scrollHeight, FIELD_MAX_HEIGHT)}px`;
  }, [draft, field]);

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== "Enter" || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    onSend();
  };
  const onPaste = (event: ClipboardEvent<HTMLTextAreaElement>) => {
    const pictures = picturesFromTransfer(event.clipboardData);
    if (pictures.length === 0) return;
    event.preventDefault();
    props.onPictures(pictures);
  };

  return (
    <div className="session-tray">
      {(photos.length > 0 || props.photoBusy || props.photoError !== null) && (
        <div className="tray-photos">
          <PhotoTray photos={photos} busy={props.photoBusy} onRemove={props.onRemovePhoto} />
          {props.photoError !== null && (
            <p className="field-msg" role="alert">
              <Icon name="x" />
              {props.photoError}
            </p>
          )}
        </div>
      )}
      {props.fieldError !== null && (
        <p className="field-msg" role="alert">
          <Icon name="x" />
          {props.fieldError}
        </p>
      )}
      <div className="field ask-field" data-tip="ask">
        <Icon name="chat" />
        <textarea
          ref={field}
          rows={1}
          value={draft}
          aria-label="Your message"
          placeholder={
            photos.length > 0
              ? "Say what you want checked, or just press Enter…"
              : "Ask, or tell me where you're stuck…"
          }
          onChange={(event) => onDraft(event.target.value)}
          onKeyDown={onKeyDown}
          onPaste={onPaste}
        />
        <ButtonBase
          className="btn icon-only camera"
          aria-label="Add a photo of your work"
          title="Show the ardel a photo or screenshot of your work (or paste or drop one)"
          disabled={busy || photos.length >= MAX_PHOTOS}
          onClick={props.onCamera}
        >
          <Icon name="camera" />
        </ButtonBase>
        <span className="kbd" title="Shift+Enter for a new line">
          Enter
        </span>
      </div>
      <div className="shelf">
        <div className="quick-asks" data-tip="tools">
          {quickAsks.map((ask) => (
            <Chip
              key={ask.chip}
              icon={ask.icon}
              className="quick-ask"
              disabled={busy}
              aria-label={ask.chip}
              title={ask.chip}
              onClick={() => props.onAsk(ask.message)}
            >
              <span className="chip-label">{ask.chip}</span>
            </Chip>
          ))}
        </div>
        <Chip
          icon="calc"
          className="work-chip"
          aria-label="Math"
          title="Math"
          selected={props.toolsOpen}
          onClick={props.onTools}
        >
          <span className="chip-label">Math</span>
        </Chip>
        {work && (
          <>
            <span className="shelf-sep" aria-hidden="true" />
            <Chip
              icon="search"
              className="work-chip"
              aria-label="Check my work"
              title="Check my work"
              disabled={busy || boardEmpty}
              onClick={() => work.onCheck()}
            >
              <span className="chip-label">Check my work</span>
            </Chip>
            {work.claim && (
              <Chip
                icon="check"
                className="claim-chip"
                aria-label={work.claim.pending ? "Mark milestone done" : "I think I'm done"}
                title={work.claim.pending ? "Mark milestone done" : "I think I'm done"}
                selected={work.claim.pending}
                disabled={busy || boardEmpty}
                onClick={() => work.claim?.onClaim()}
              >
                <span className="chip-label">{work.claim.pending ? "Mark milestone done" : "I think I'm done"}</span>
              </Chip>
            )}
          </>
        )}
      </div>
      {props.children}
    </div>
  );
}
