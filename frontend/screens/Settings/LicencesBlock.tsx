import { useState } from "react";
import { Block, Button, EmptyState, Icon, TextField } from "../../ui";
import {
  loadLicences,
  packageKey,
  packagesMatching,
  sourceLabels,
  type LicenceData,
  type LicencedPackage,
} from "./licences";

function LicenceRow({
  entry,
  text,
  open,
  onToggle,
}: {
  entry: LicencedPackage;
  text: string | undefined;
  open: boolean;
  onToggle: () => void;
}) {
  return (
    <li>
      <button type="button" className="licence-row" aria-expanded={open} onClick={onToggle}>
        <span className="licence-name">{entry.name}</span>
        <span className="caption">
          {entry.version}
          {" · "}
          {sourceLabels[entry.source]}
        </span>
        <span className="licence-kind">{entry.license}</span>
      </button>
      {open &&
        (text !== undefined ? (
          <pre className="licence-text">{text}</pre>
        ) : (
          <p className="caption licence-none">
            This package doesn’t include a licence file. It’s published under {entry.license}.
          </p>
        ))}
    </li>
  );
}

function LicenceList({ data }: { data: LicenceData }) {
  const [query, setQuery] = useState("");
  const [openKey, setOpenKey] = useState<string | null>(null);
  const shown = packagesMatching(data.packages, query);
  return (
    <>
      <TextField
        type="search"
        icon="search"
        onCard
        aria-label="Search licences"
        placeholder={`Search ${data.packages.length} packages`}
        value={query}
        onChange={(event) => setQuery(event.target.value)}
      />
      {shown.length === 0 ? (
        <EmptyState title="No package by that name" />
      ) : (
        <ul className="licences scroll">
          {shown.map((entry) => {
            const key = packageKey(entry);
            return (
              <LicenceRow
                key={key}
                entry={entry}
                text={entry.text >= 0 ? data.texts[entry.text] : undefined}
                open={openKey === key}
                onToggle={() => setOpenKey(openKey === key ? null : key)}
              />
            );
          })}
        </ul>
      )}
    </>
  );
}

type Loading = { state: "closed" | "loading" | "failed" } | { state: "shown"; data: LicenceData };

/** The open-source licences: loaded once, when the student asks to see them. */
export function LicencesBlock() {
  const [loading, setLoading] = useState<Loading>({ state: "closed" });
  const show = () => {
    setLoading({ state: "loading" });
    loadLicences().then(
      (data) => setLoading({ state: "shown", data }),
      () => setLoading({ state: "failed" }),
    );
  };
  return (
    <Block kicker="Open-source licences">
      <p className="caption">
        Ardel is built with open-source software. Each package below is used under its own licence.
      </p>
      {loading.state === "shown" ? (
        <LicenceList data={loading.data} />
      ) : loading.state === "loading" ? (
        <div className="skel" aria-busy="true" />
      ) : (
        <>
          <div className="row-actions">
            <Button icon="book" onClick={show}>
              Show licences
            </Button>
          </div>
          {loading.state === "failed" && (
            <p className="field-msg" role="alert">
              <Icon name="x" />I couldn’t load the licences. Try again.
            </p>
          )}
        </>
      )}
    </Block>
  );
}
