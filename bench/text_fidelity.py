#!/usr/bin/env python3
"""Plain-text fidelity: real texts on this machine (the translated manual pages under
/usr/share/man/<language>/ and Debian's changelogs) written with iconv in the code pages students'
old editors write, read by Ardel and compared with the true text. Not part of the test suite.

Usage: bench/text_fidelity.py [plain_text_print] [--per-file]

plain_text_print defaults to build/release/bin/plain_text_print. For each file and encoding it
finds the characters that differ from the true text (what Ardel reads from the UTF-8 original)
and the decoder's answer (the encoding it read and whether it was sure); it prints one row per
file with --per-file, and a summary per encoding: files, files read exactly right, characters
wrong, and the decoder's answers.
"""

import collections
import difflib
import gzip
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
MAN = Path("/usr/share/man")
# The code pages each language's texts are written in (iconv's names).
WESTERN = ["WINDOWS-1252", "ISO-8859-1", "MACINTOSH"]
LANGUAGES = {
    "da": WESTERN, "de": WESTERN, "es": WESTERN, "fi": WESTERN, "fr": WESTERN, "id": WESTERN,
    "it": WESTERN, "nl": WESTERN, "pt": WESTERN, "pt_BR": WESTERN, "sv": WESTERN,
    "cs": ["WINDOWS-1250", "ISO-8859-2"], "hr": ["WINDOWS-1250"], "hu": ["WINDOWS-1250"],
    "pl": ["WINDOWS-1250", "ISO-8859-2"], "ro": ["WINDOWS-1250"], "sl": ["WINDOWS-1250"],
    "ru": ["WINDOWS-1251", "KOI8-R"], "uk": ["WINDOWS-1251", "KOI8-U"], "sr": ["WINDOWS-1251"],
    "tr": ["WINDOWS-1254"], "ja": ["SHIFT_JIS", "EUC-JP"], "ko": ["EUC-KR", "CP949"],
    "zh_CN": ["GB18030"], "zh_TW": ["BIG5"],
}
PAGES_PER_LANGUAGE = 8
CHANGELOGS = 40
# A text's first this many bytes, in whole lines: enough for any detector, quick to compare.
MAX_TEXT_BYTES = 16 * 1024
STRAY_BYTE = b"\x92"  # a Windows apostrophe pasted into UTF-8


def text_of(path):
    data = gzip.open(path, "rb").read() if path.name.endswith(".gz") else path.read_bytes()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        return None
    if len(text.encode()) > MAX_TEXT_BYTES:
        text = text.encode()[:MAX_TEXT_BYTES].decode("utf-8", "ignore")
        text = text[: text.rfind("\n") + 1]
    return text


def man_pages(language):
    pages = []
    for path in sorted((MAN / language).glob("man*/*")):
        if path.is_symlink() or not path.is_file():
            continue
        text = text_of(path)
        # Pages with letters past ASCII only: an ASCII page reads the same in every code page.
        if text and sum(ord(c) > 127 for c in text) >= 20:
            pages.append((path, text))
    pages.sort(key=lambda page: -sum(ord(c) > 127 for c in page[1]))
    return pages[:PAGES_PER_LANGUAGE]


def changelogs():
    found = []
    for path in sorted(Path("/usr/share/doc").glob("*/changelog*")):
        if path.is_symlink() or not path.is_file():
            continue
        text = text_of(path)
        if text and any(ord(c) > 127 for c in text):
            found.append((path, text))
    return found[:CHANGELOGS]


def read(program, data, folder):
    path = folder / "notes.txt"
    path.write_bytes(data)
    done = subprocess.run([program, str(path)], capture_output=True, check=False)
    if done.returncode != 0:
        return "(not read)", done.stderr.decode("utf-8", "replace").strip()
    answer, _, text = done.stdout.decode("utf-8", "replace").partition("\n")
    return answer.replace("\t", " "), text


def chars_wrong(truth, text):
    """Characters of the true text not read as themselves, plus characters read that it lacks."""
    if truth == text:
        return 0
    matcher = difflib.SequenceMatcher(None, truth, text, autojunk=False)
    matched = sum(block.size for block in matcher.get_matching_blocks())
    return max(len(truth), len(text)) - matched


def with_stray_byte(data):
    """The UTF-8 bytes with one stray byte at the start of the middle line, and the true text's
    bytes (the stray byte read as U+FFFD)."""
    lines = data.split(b"\n")
    middle = len(lines) // 2
    stray, truth = list(lines), list(lines)
    stray[middle] = STRAY_BYTE + stray[middle]
    truth[middle] = "\ufffd".encode() + truth[middle]
    return b"\n".join(stray), b"\n".join(truth)


def cases():
    """(label, source path, bytes to read, true UTF-8 bytes)."""
    for language, encodings in LANGUAGES.items():
        for path, text in man_pages(language):
            for encoding in encodings:
                try:
                    data = subprocess.run(
                        ["iconv", "-f", "UTF-8", "-t", encoding], input=text.encode(), capture_output=True, check=True
                    ).stdout
                except subprocess.CalledProcessError:
                    continue  # the page holds characters the code page has not
                yield f"{language} {encoding}", path, data, text.encode()
            yield f"{language} UTF-16LE", path, text.encode("utf-16-le"), text.encode()
    for path, text in changelogs():
        yield "changelog UTF-8+0x92", path, *with_stray_byte(text.encode())
        try:
            data = text.encode("cp1252")
        except UnicodeEncodeError:
            continue
        yield "changelog WINDOWS-1252", path, data, text.encode()


def main():
    args = [a for a in sys.argv[1:] if a != "--per-file"]
    per_file = "--per-file" in sys.argv[1:]
    program = args[0] if args else str(ROOT / "build/release/bin/plain_text_print")
    summary = collections.OrderedDict()
    with tempfile.TemporaryDirectory() as scratch:
        folder = Path(scratch)
        if per_file:
            print(f"{'case':28} {'file':44} {'chars':>6} {'wrong':>6}  decoder")
        for label, path, data, truth_bytes in cases():
            _, truth = read(program, truth_bytes, folder)
            answer, text = read(program, data, folder)
            wrong = chars_wrong(truth, text)
            encoding = label.split(" ", 1)[1]
            row = summary.setdefault(encoding, {"files": 0, "right": 0, "wrong": 0, "chars": 0, "answers": collections.Counter()})
            row["files"] += 1
            row["right"] += wrong == 0
            row["wrong"] += wrong
            row["chars"] += len(truth)
            row["answers"][answer] += 1
            if per_file:
                name = f"{path.parent.name}/{path.name}"[-44:]
                print(f"{label:28} {name:44} {len(truth):6} {wrong:6}  {answer}")
    print(f"\n{'encoding':20} {'files':>5} {'right':>5} {'chars wrong':>12} {'of chars':>9}  decoder's answers")
    for encoding, row in summary.items():
        answers = ", ".join(f"{a} ×{n}" for a, n in row["answers"].most_common())
        print(f"{encoding:20} {row['files']:5} {row['right']:5} {row['wrong']:12} {row['chars']:9}  {answers}")


if __name__ == "__main__":
    main()
