#!/usr/bin/env python3
"""Runs clang-tidy (the tree's .clang-tidy) over the C++ files of a build's compile_commands.json.

Usage: scripts/clang_tidy.py [build folder] [file ...]

Most of clang-tidy's time goes to parsing and matching the system headers (the standard library,
nlohmann/json, Asio, GTK), again for every file. So the files that share their compile flags are
tidied in batches, each batch one translation unit that includes its files. Files that define
one private name (in anonymous namespaces, say) are kept in different batches; a batch that still
does not compile as one unit is tidied again file by file. Named files are tidied one by one.
"""

import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TIDY = os.environ.get("CLANG_TIDY", "clang-tidy-14")
BATCH = int(os.environ.get("ARDEL_LINT_BATCH", "16"))
# No more jobs than the cores this process may run on (taskset and CI runners give fewer than
# the machine has).
CORES = len(os.sched_getaffinity(0))
JOBS = min(int(os.environ.get("ARDEL_LINT_JOBS", str(CORES))), CORES)
# More clang-tidy options, --enable-check-profile say.
OPTIONS = shlex.split(os.environ.get("ARDEL_LINT_TIDY_OPTIONS", ""))
HEADER_FILTER = "^" + re.escape(str(ROOT)) + "/(src|tests|bench)/"
# Clang does not announce co_await support to Asio through libstdc++'s <coroutine>; say it here.
EXTRA = ["-DASIO_HAS_CO_AWAIT=1"]


def compile_flags(entry):
    """The entry's flags without the compiler, the output and the source."""
    args = entry.get("arguments") or shlex.split(entry["command"])
    flags, skip = [], False
    for arg in args[1:]:
        if skip:
            skip = False
        elif arg == "-o":
            skip = True
        elif arg != "-c" and arg != entry["file"]:
            flags.append(arg)
    return tuple(flags)


def our_files(build):
    """Maps each flag set to the tree's files compiled with it (generated files left out)."""
    pools = {}
    inside = re.compile("^" + re.escape(str(ROOT)) + "/(src|tests|bench)/")
    for entry in json.loads((build / "compile_commands.json").read_text()):
        path = str(Path(entry["directory"], entry["file"]))
        if inside.match(path):
            pools.setdefault(compile_flags(entry), set()).add(path)
    return {flags: sorted(paths) for flags, paths in pools.items()}


NAMESPACE = re.compile(r"namespace\s*([\w:]*)\s*\{")
NAMESPACE_END = re.compile(r"\}\s*//\s*namespace")
MACRO_CALL = re.compile(r"[A-Z][A-Z0-9_]*\([^)]*\)")
TYPE_NAME = re.compile(r"(?:template\s*<.*>\s*)?(?:struct|class|union|enum(?:\s+class)?)\s+(\w+)")
DECLARED_NAME = re.compile(r"[^=({;\[]*?(\w+)\s*(?:\(|=|\{|;|\[)")


def private_names(path):
    """Names a file defines that another file of its batch may define again: those of anonymous
    namespaces and static ones, and test registrations. The files are laid out
    by clang-format, so these start their lines and namespaces close with a comment."""
    names, namespaces = set(), []
    for line in Path(path).read_text(errors="replace").splitlines():
        opened = NAMESPACE.match(line)
        if opened:
            namespaces.append(opened.group(1))
            continue
        if NAMESPACE_END.match(line):
            if namespaces:
                namespaces.pop()
            continue
        if not line or line[0] in " \t#}/":
            continue
        macro = MACRO_CALL.match(line)
        if macro:
            names.add(macro.group(0))
            continue
        if "" in namespaces or line.startswith("static "):
            found = TYPE_NAME.match(line) or DECLARED_NAME.match(line)
            if found:
                names.add("::".join(namespaces) + "::" + found.group(1))
    return names


def clashing_pairs(files):
    """Pairs of files that define one private name."""
    holders = {}
    for path in files:
        for name in private_names(path):
            holders.setdefault(name, []).append(path)
    return {(one, other) for paths in holders.values() for one in paths for other in paths if one != other}


def split(files):
    """Deals the files into batches of at most BATCH that hold no clashing pair."""
    pairs, batches = clashing_pairs(files), []
    count = -(-len(files) // BATCH)
    most = -(-len(files) // count) + 2
    for path in files:
        for batch in batches:
            if len(batch) < most and all((path, other) not in pairs for other in batch):
                batch.append(path)
                break
        else:
            batches.append([path])
    return batches


class Run:
    def __init__(self, build):
        self.build = build
        self.folder = build / "clang-tidy"
        self.folder.mkdir(exist_ok=True)

    def unit(self, files):
        """A translation unit that includes the files."""
        # Each file's main, benchmarks' included, gets a name of its own.
        text = "".join(f'#define main main_{index}\n#include "{name}"\n#undef main\n'
                       for index, name in enumerate(files))
        path = self.folder / f"batch-{hashlib.sha1(text.encode()).hexdigest()[:12]}.cpp"
        if not path.exists() or path.read_text() != text:
            path.write_text(text)
        return str(path)

    def tidy(self, flags, files):
        source = files[0] if len(files) == 1 else self.unit(files)
        command = [TIDY, "--quiet", f"--header-filter={HEADER_FILTER}", *OPTIONS, source, "--", *flags, *EXTRA, "-w"]
        done = subprocess.run(command, cwd=self.build, capture_output=True, text=True)
        noise = re.compile(r"^(\d+ warnings? generated\.|Suppressed \d+ warnings.*|Use -header-filter.*)$")
        text = "\n".join(line for line in (done.stdout + done.stderr).splitlines() if not noise.match(line))
        return done.returncode, text


def main():
    args = sys.argv[1:]
    build = Path(args.pop(0) if args else ROOT / "build" / "dev").resolve()
    pools = our_files(build)
    run = Run(build)
    with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
        if args:
            by_file = {path: flags for flags, files in pools.items() for path in files}
            named = [str(Path(name).resolve()) for name in args]
            missing = [name for name in named if name not in by_file]
            if missing:
                sys.exit("not in compile_commands.json: " + " ".join(missing))
            units = [(by_file[name], [name]) for name in named]
        else:
            units = [(flags, batch) for flags, files in pools.items() for batch in split(files)]
        units.sort(key=lambda unit: -len(unit[1]))
        results = list(pool.map(lambda unit: run.tidy(*unit), units))
        # A batch that does not compile as one unit (a clash the names above missed): file by file.
        broken = [index for index, (_, text) in enumerate(results)
                  if len(units[index][1]) > 1 and "[clang-diagnostic-error]" in text]
        alone = [(units[index][0], [path]) for index in broken for path in units[index][1]]
        results = [result for index, result in enumerate(results) if index not in broken]
        results += pool.map(lambda unit: run.tidy(*unit), alone)
        failed = 0
        for code, text in results:
            if text:
                print(text, flush=True)
            failed += code != 0
    print(f"clang-tidy: {sum(len(files) for _, files in units)} files in {len(results)} units, "
          f"{failed} with findings")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
