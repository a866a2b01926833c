#!/usr/bin/env python3
"""DOCX text fidelity: real documents on this machine made into DOCX files by pandoc, read by
Ardel and by `pandoc -t plain`, compared token by token. Not part of the test suite (pandoc is
no build dependency).

Usage: bench/docx_fidelity.py [document_text_print] [source files ...]
       bench/docx_fidelity.py --speed [files_bench] [source files ...]

document_text_print defaults to build/release/bin/document_text_print. Without source files, a
fixed set of Debian's own documentation is used (Markdown and HTML), whichever of it is
installed. For each file the table gives the number of word tokens each side read, their
similarity (the Dice coefficient of the two bags of tokens: twice the tokens in common over
the tokens of both) and the tokens most often found on one side only.

With --speed, the same DOCX files are read by files_bench (default build/release/bin/files_bench)
through the reading helper, as the program reads them, and by the Word reader in process, in
turn: its "ratio" is the helper's time, its spawn included, over the in-process time.
"""

import collections
import gzip
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SOURCES = [
    "/usr/share/doc/pandoc/README.md.gz",
    "/usr/share/doc/git/README.md",
    "/usr/share/doc/ccache/README.md",
    "/usr/share/doc/nodejs/BUILDING.md",
    "/usr/share/doc/nodejs/api/path.md",
    "/usr/share/doc/nodejs/api/url.md",
    "/usr/share/doc/nodejs/api/timers.md",
    "/usr/share/doc/nodejs/api/webcrypto.md",
    "/usr/share/doc/nodejs/contributing/writing-and-running-benchmarks.md",
    "/usr/share/doc/python3-pip/html/installation.md",
    "/usr/share/doc/python3-pip/html/topics/local-project-installs.md",
    "/usr/share/doc/fonts-dejavu-core/README.md",
    "/usr/share/doc/libgtk-3-0/README.md",
    "/usr/share/doc/python3/python-policy.html",
    "/usr/share/doc/zlib1g-dev/examples/zlib_how.html",
    "/usr/share/doc/bc/bc.html",
    "/usr/share/doc/bzip2/manual.html",
    "/usr/share/doc/ccache/manual.html",
    "/usr/share/doc/fontconfig/fontconfig-user.html",
    "/usr/share/doc/base-passwd/users-and-groups.html",
    "/usr/share/doc/libxslt1-dev/html/tutorial2/libxslt_pipes.html",
    "/usr/share/doc/libxslt1-dev/html/xslt.html",
]
TOKEN = re.compile(r"\w+", re.UNICODE)


def tokens(text):
    return collections.Counter(t.lower() for t in TOKEN.findall(text))


def source_format(path):
    name = path.name[:-3] if path.name.endswith(".gz") else path.name
    return "html" if name.endswith(".html") else "markdown"


def make_docx(source, folder):
    text = gzip.open(source, "rb").read() if source.name.endswith(".gz") else source.read_bytes()
    plain_source = folder / "source"
    plain_source.write_bytes(text)
    docx = folder / (source.name.split(".")[0] + ".docx")
    subprocess.run(
        ["pandoc", "-f", source_format(source), "-t", "docx", "-o", str(docx), str(plain_source)],
        check=True,
        stderr=subprocess.DEVNULL,
    )
    return docx


def only_on_one_side(ours, theirs, count=4):
    def top(counter):
        return " ".join(f"{t}×{n}" for t, n in counter.most_common(count)) or "-"

    return top(ours - theirs), top(theirs - ours)


def speed(args):
    bench = Path(args.pop(0)) if args and not args[0].endswith((".md", ".html", ".gz")) else None
    bench = bench or ROOT / "build/release/bin/files_bench"
    sources = [Path(s) for s in (args or SOURCES) if os.path.exists(s)]
    with tempfile.TemporaryDirectory(prefix="ardel-docx-speed-") as temp:
        for index, source in enumerate(sources):
            folder = Path(temp) / str(index)
            folder.mkdir()
            make_docx(source, folder)
        subprocess.run(
            [str(bench), "--benchmark_filter=BM_DocxHelperAgainstInProcess"],
            check=True,
            env={**os.environ, "ARDEL_DOCX_FOLDER": temp},
        )


def main():
    args = sys.argv[1:]
    if args and args[0] == "--speed":
        speed(args[1:])
        return
    reader = Path(args.pop(0)) if args and not args[0].endswith((".md", ".html", ".gz")) else None
    reader = reader or ROOT / "build/release/bin/document_text_print"
    sources = [Path(s) for s in (args or SOURCES) if os.path.exists(s)]
    rows = []
    with tempfile.TemporaryDirectory(prefix="ardel-docx-fidelity-") as temp:
        for source in sources:
            folder = Path(temp) / str(len(rows))
            folder.mkdir()
            docx = make_docx(source, folder)
            theirs_text = subprocess.run(
                ["pandoc", "-f", "docx", "-t", "plain", "--wrap=none", str(docx)],
                check=True,
                capture_output=True,
                text=True,
            ).stdout
            ours_run = subprocess.run([str(reader), str(docx)], capture_output=True, text=True)
            ours_text = ours_run.stdout if ours_run.returncode == 0 else ""
            ours, theirs = tokens(ours_text), tokens(theirs_text)
            common = sum((ours & theirs).values())
            total = sum(ours.values()) + sum(theirs.values())
            similarity = 2 * common / total if total else 1.0
            extra, missing = only_on_one_side(ours, theirs)
            rows.append((source, sum(ours.values()), sum(theirs.values()), similarity, extra, missing))

    print(f"| file | Ardel tokens | pandoc tokens | similarity | only Ardel | only pandoc |")
    print("|---|---:|---:|---:|---|---|")
    for source, ours, theirs, similarity, extra, missing in rows:
        name = "/".join(source.parts[-2:])
        print(f"| {name} | {ours} | {theirs} | {similarity:.4f} | {extra} | {missing} |")
    if rows:
        mean = sum(r[3] for r in rows) / len(rows)
        print(f"\n{len(rows)} files, mean similarity {mean:.4f}")


if __name__ == "__main__":
    main()
