// The real program on the road: started against the road's service, its processes found in
// /proc (the program, its AI component and WebKit's processes), their largest memory and
// their processor time sampled, and its database read with sqlite3.
import { execFileSync } from "node:child_process";
import { chmodSync, mkdirSync, readFileSync, readdirSync, readlinkSync, realpathSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";

const program = realpathSync(process.env.ARDEL_BIN);
const component = join(dirname(program), "ardel-core");
const ticksPerSecond = 100;

/** A launcher for the program with ARDEL_API_URL set to `url`: WebKitWebDriver starts the
 * program with its own environment, so the address travels in the launcher. The program is
 * exec'd, so it keeps the launcher's process and finds its AI component beside itself. */
export function programAt(url) {
  const bin = join(process.env.HOME, "bin");
  mkdirSync(bin, { recursive: true });
  const launcher = join(bin, "ardel-road");
  writeFileSync(launcher, `#!/bin/sh\nARDEL_API_URL='${url}' exec '${program}' "$@"\n`);
  chmodSync(launcher, 0o755);
  return launcher;
}

function processInfo(pid) {
  try {
    const exe = readlinkSync(`/proc/${pid}/exe`);
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    const status = readFileSync(`/proc/${pid}/status`, "utf8");
    const kb = (key) => Number(status.match(new RegExp(`^${key}:\\s+(\\d+) kB`, "m"))?.[1] ?? 0);
    return {
      pid: Number(pid),
      exe,
      ppid: Number(fields[1]),
      cpuTicks: Number(fields[11]) + Number(fields[12]),
      peakKb: kb("VmHWM"),
    };
  } catch {
    return null; // gone, or not ours to read
  }
}

function processes() {
  return readdirSync("/proc")
    .filter((name) => /^\d+$/.test(name))
    .map(processInfo)
    .filter(Boolean);
}

// Whether a process runs in this road's home (other tests may run the same program).
function inThisHome(pid) {
  try {
    return readFileSync(`/proc/${pid}/environ`, "utf8").split("\0").includes(`HOME=${process.env.HOME}`);
  } catch {
    return false;
  }
}

/** The processes of the running program: {program, components, webkit}. */
export function programProcesses() {
  const all = processes();
  const programs = all.filter((p) => p.exe === program && inThisHome(p.pid));
  const ids = new Set(programs.map((p) => p.pid));
  return {
    program: programs,
    components: all.filter((p) => p.exe === component && ids.has(p.ppid)),
    webkit: all.filter((p) => ids.has(p.ppid) && /WebKit(Web|Network)Process$/.test(p.exe)),
  };
}

/** Kills the program's running AI component outright, as a crash would end it. */
export function killComponent() {
  const [running] = programProcesses().components;
  if (!running) throw new Error("no AI component is running");
  process.kill(running.pid, "SIGKILL");
  return running.pid;
}

/** Samples the program's processes while the road runs: the largest memory (peak resident
 * set) of each kind and the processor time of every process, taken at its last sample. */
export class Meter {
  constructor(intervalMs = 200) {
    this.seen = new Map(); // pid → {kind, peakKb, cpuTicks}
    this.timer = setInterval(() => this.sample(), intervalMs);
    this.timer.unref();
  }

  sample() {
    for (const [kind, list] of Object.entries(programProcesses())) {
      for (const p of list) {
        const old = this.seen.get(p.pid);
        this.seen.set(p.pid, {
          kind,
          peakKb: Math.max(old?.peakKb ?? 0, p.peakKb),
          cpuTicks: Math.max(old?.cpuTicks ?? 0, p.cpuTicks),
        });
      }
    }
  }

  stop() {
    this.sample();
    clearInterval(this.timer);
  }

  /** {kind: {peakMb, cpuSeconds, processes}} over everything sampled. */
  figures() {
    const out = {};
    for (const { kind, peakKb, cpuTicks } of this.seen.values()) {
      const row = (out[kind] ??= { peakMb: 0, cpuSeconds: 0, processes: 0 });
      row.peakMb = Math.max(row.peakMb, Math.round(peakKb / 102.4) / 10);
      row.cpuSeconds = Math.round((row.cpuSeconds + cpuTicks / ticksPerSecond) * 100) / 100;
      row.processes += 1;
    }
    return out;
  }
}

export const databaseFile = () => join(process.env.XDG_DATA_HOME, "app.ardel.study", "ardel.sqlite3");

/** The rows a query gives on the program's database, as objects. */
export function query(sql) {
  const out = execFileSync("sqlite3", ["-json", "-readonly", databaseFile(), sql], { encoding: "utf8" }).trim();
  return out === "" ? [] : JSON.parse(out);
}
