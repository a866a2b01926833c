import { useEffect, useState } from "react";
import { appVersion } from "../api";
import { TitleBar } from "./TitleBar";

/** The first screen: the product's name and the version the program reports. */
export function App() {
  const [version, setVersion] = useState<string | null>(null);
  const [failed, setFailed] = useState(false);

  useEffect(() => {
    appVersion().then(setVersion, () => setFailed(true));
  }, []);

  return (
    <div className="win">
      <TitleBar />
      <main className="welcome">
        <h1 className="welcome-name">Ardel</h1>
        <p className="welcome-version" id="version">
          {version ?? (failed ? "Version unavailable" : "")}
        </p>
      </main>
    </div>
  );
}
