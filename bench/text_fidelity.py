#!/usr/bin/env python3
"""Plain-text fidelity on a broad matrix: the texts of this machine (message catalogues under
/usr/share/locale/<language>/LC_MESSAGES/, parsed as msgunfmt does by Python's gettext, manual
pages under /usr/share/man/<language>/ and Debian's changelogs), written in every code page below that can hold the language, at 60 B,
500 B, 5 KB and 200 KB; and UTF-8 changelogs and catalogues with 1, 3 and 10 stray bytes of
each kind. Each file is read by Ardel and by uchardet alone (its answer on the whole file,
decoded by ICU) and is, for each: right (the true text, no note), noted (Ardel's note that the
characters may be wrong; for uchardet, no answer) or wrong-silent. Not part of the test suite.

Usage: bench/text_fidelity.py [plain_text_print] [--per-file] [--jobs N]

plain_text_print defaults to build/release/bin/plain_text_print. A cell whose language this
machine lacks, or has too little text of, is skipped.
"""

import collections
import concurrent.futures
import gettext
import gzip
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
LOCALE = Path("/usr/share/locale")
MAN = Path("/usr/share/man")
# Python's codec names, with the row label.
CODE_PAGES = [(f"WINDOWS-{n}", f"cp{n}") for n in range(1250, 1259)] + [
    (f"ISO-8859-{n}", f"iso8859_{n}") for n in range(1, 17) if n != 12
] + [
    ("CP437", "cp437"), ("CP850", "cp850"), ("CP852", "cp852"), ("CP866", "cp866"), ("KOI8-R", "koi8_r"),
    ("KOI8-U", "koi8_u"), ("MACINTOSH", "mac_roman"), ("MAC-CYRILLIC", "mac_cyrillic"), ("SHIFT_JIS", "shift_jis"),
    ("EUC-JP", "euc_jp"), ("ISO-2022-JP", "iso2022_jp"), ("GB2312", "gb2312"), ("GBK", "gbk"),
    ("GB18030", "gb18030"), ("HZ", "hz"), ("BIG5", "big5"), ("BIG5-HKSCS", "big5hkscs"), ("EUC-KR", "euc_kr"),
    ("ISO-2022-KR", "iso2022_kr"), ("TIS-620", "tis_620"),
]
WIDE = [("UTF-16LE", "utf-16-le", b""), ("UTF-16BE", "utf-16-be", b""), ("UTF-16 mark", "utf-16-le", b"\xff\xfe"),
        ("UTF-32LE", "utf-32-le", b""), ("UTF-32BE", "utf-32-be", b""), ("UTF-32 mark", "utf-32-le", b"\xff\xfe\x00\x00")]
SIZES = [60, 500, 5000, 200_000]
# Languages with fewer catalogues than this are left out (too little text for the sizes).
MIN_CATALOGUES = 20
# Lines of text taken from each language's catalogues.
MAX_LINES = 20_000
# Pages that hold every language, tried on the languages they are written in.
ONLY_FOR = {"GB18030": ("zh_CN", "zh_TW", "zh_HK")}
# The stray bytes put into UTF-8, by kind; what each should read as is worked out below.
STRAYS = {
    "windows punctuation": [b"\x92", b"\x93", b"\x94", b"\x96", b"\x85", b"\x80"],
    "lone continuation": [b"\xa9", b"\xbf", b"\x81"],
    "CESU-8 surrogates": [b"\xed\xa0\xbd\xed\xb8\x80"],
    "overlong": [b"\xc0\xaf", b"\xe0\x80\xaf", b"\xc1\x81"],
}
STRAY_COUNTS = [1, 3, 10]
WINDOWS_1252_DEFINED = {b for b in range(0x80, 0xA0) if b not in (0x81, 0x8D, 0x8F, 0x90, 0x9D)}
# JIS characters that have two Unicode mappings, the standard's and Microsoft's (ICU's
# ISO-2022-JP takes the latter): either is the right letter.
JIS_TWIN_MAPPINGS = str.maketrans({"\uff5e": "\u301c", "\uff0d": "\u2212", "\u2225": "\u2016", "\uffe0": "\u00a2",
                                   "\uffe1": "\u00a3", "\uffe2": "\u00ac"})
JIS_PAGES = ("SHIFT_JIS", "EUC-JP", "ISO-2022-JP")


def catalogue_text(language):
    lines = []
    for path in sorted((LOCALE / language / "LC_MESSAGES").glob("*.mo")):
        try:
            with open(path, "rb") as fp:
                catalog = gettext.GNUTranslations(fp)._catalog  # noqa: SLF001 - the parsed catalogue
        except Exception:  # noqa: BLE001 - a damaged catalogue is skipped
            continue
        for key, value in catalog.items():
            if key and isinstance(value, str):
                lines.extend(line for line in value.split("\n") if line.strip())
    return lines


def man_text(language):
    lines = []
    for path in sorted((MAN / language).glob("man*/*")):
        if path.is_symlink() or not path.is_file():
            continue
        data = gzip.open(path, "rb").read() if path.name.endswith(".gz") else path.read_bytes()
        try:
            lines.extend(line for line in data.decode("utf-8").split("\n") if line.strip())
        except UnicodeDecodeError:
            continue
    return lines


def languages():
    counts = collections.Counter(p.parent.parent.name for p in LOCALE.glob("*/LC_MESSAGES/*.mo"))
    names = {name for name, n in counts.items() if n >= MIN_CATALOGUES and "@" not in name and name != "en_GB"}
    names |= {p.name for p in MAN.iterdir() if p.is_dir() and not p.name.startswith("man")}
    return sorted(names)


def held_lines(lines, codec):
    """The lines of the language the page holds, when it holds the language: most of its lines
    with letters past ASCII."""
    past_ascii = [line for line in lines if any(ord(c) > 127 for c in line)]
    missing = set()
    for char in set("".join(past_ascii)):
        try:
            char.encode(codec)
        except UnicodeEncodeError:
            missing.add(char)
    held = [line for line in lines if missing.isdisjoint(line)]
    held_past = [line for line in held if any(ord(c) > 127 for c in line)]
    if len(past_ascii) < 10 or len(held_past) * 2 < len(past_ascii):
        return None
    return held


def text_of_size(lines, codec, size, start):
    """Whole lines from `start` on (wrapping once) whose encoding fills `size` bytes, beginning
    with a line past ASCII; none when the lines are too few."""
    begin = next((i for i in range(start, len(lines)) if any(ord(c) > 127 for c in lines[i])), None)
    if begin is None:
        return None
    out, length = [], 0
    for line in lines[begin:] + lines[:begin]:
        encoded = len((line + "\n").encode(codec))
        if length + encoded > size and out:
            break
        out.append(line)
        length += encoded
    if length < size * 0.6:
        return None
    return "\n".join(out) + "\n"


def cases():
    """(row, size, bytes, true texts)."""
    for language in languages():
        lines = catalogue_text(language) + man_text(language)
        if not lines:
            continue
        for row, codec in CODE_PAGES:
            if row in ONLY_FOR and language not in ONLY_FOR[row]:
                continue
            held = held_lines(lines, codec)
            if held is None:
                continue
            for index, size in enumerate(SIZES):
                text = text_of_size(held, codec, size, len(held) * index // len(SIZES))
                if text:
                    yield row, size, language, text.encode(codec), [text]
        for row, codec, mark in WIDE:
            for index, size in enumerate(SIZES):
                text = text_of_size(lines, "utf-8", size, len(lines) * index // len(SIZES))
                if text:
                    yield row, size, language, mark + text.encode(codec), [text]
    yield from stray_cases()


def changelog_lines():
    lines = []
    for path in sorted(Path("/usr/share/doc").glob("*/changelog.Debian.gz"))[:400]:
        try:
            lines.extend(gzip.open(path, "rb").read().decode("utf-8").split("\n"))
        except (UnicodeDecodeError, OSError):
            continue
    return [line for line in lines if line.strip()]


def stray_cases():
    sources = [("changelog", changelog_lines())] + [(lang, catalogue_text(lang)) for lang in ("fr", "de", "ru", "ja")]
    for source, lines in sources:
        for index, size in enumerate(SIZES):
            text = text_of_size(lines, "utf-8", size, len(lines) * index // len(SIZES))
            if not text:
                continue
            for kind, strays in STRAYS.items():
                for count in STRAY_COUNTS:
                    data, truths = with_strays(text, strays, count)
                    yield f"UTF-8+{kind}", size, source, data, truths
            # A character cut in two at the very end.
            last = next((c for c in reversed(text) if ord(c) > 127), None)
            if last:
                cut = text.rstrip("\n") + " " + last
                data = cut.encode()[:-1]
                yield "UTF-8+cut final character", size, source, data, [cut[:-1] + "\ufffd", cut[:-1]]


def with_strays(text, strays, count):
    """The text's UTF-8 with `count` stray sequences spread over its lines, and the texts it
    may be read as: each stray as U+FFFD for each maximal ill-formed part (as ICU and Python
    read it), or a single Windows byte as its Windows-1252 character."""
    lines = text.split("\n")
    data, replaced, punctuated = [], [], []
    step = max(1, len(lines) // (count + 1))
    placed = 0
    for number, line in enumerate(lines):
        encoded = line.encode()
        if placed < count and number % step == step // 2 and line:
            stray = strays[placed % len(strays)]
            cut = len(line) // 2
            head, tail = line[:cut].encode(), line[cut:].encode()
            encoded = head + stray + tail
            as_fffd = stray.decode("utf-8", "replace")
            as_punct = stray.decode("cp1252") if len(stray) == 1 and stray[0] in WINDOWS_1252_DEFINED else as_fffd
            replaced.append(line[:cut] + as_fffd + line[cut:])
            punctuated.append(line[:cut] + as_punct + line[cut:])
            placed += 1
        else:
            replaced.append(line)
            punctuated.append(line)
        data.append(encoded)
    return b"\n".join(data), ["\n".join(replaced), "\n".join(punctuated)]


def read_batch(program, numbered_batch, folder):
    """Ardel's and uchardet's readings of a numbered batch of (id, bytes, truths)."""
    batch_number, batch = numbered_batch
    folder = folder / str(batch_number)
    folder.mkdir()
    paths = []
    for number, (_, data, truths) in enumerate(batch):
        path = folder / f"{number}.txt"
        path.write_bytes(data)
        paths.append(path)
        for index, truth in enumerate(truths):
            # The true text, as Ardel reads it: UTF-16 with a mark, which goes.
            truth_path = folder / f"{number}-truth{index}.txt"
            truth_path.write_bytes(b"\xff\xfe" + truth.encode("utf-16-le", "surrogatepass"))
            paths.append(truth_path)
    done = subprocess.run([program, *map(str, paths)], capture_output=True, check=True).stdout
    readings = []
    at = 0
    while at < len(done):
        end = done.index(b"\n", at)
        encoding, reading, note, answer, n, m = done[at:end].decode().split("\t")
        text = done[end + 1 : end + 1 + int(n)].decode("utf-8", "replace")
        alone = done[end + 1 + int(n) : end + 1 + int(n) + int(m)].decode("utf-8", "replace")
        readings.append((encoding, reading, note == "note", answer, text, alone))
        at = end + 1 + int(n) + int(m)
    for path in paths:
        path.unlink()
    folder.rmdir()
    results = []
    for key, _, truths in batch:
        ours = readings.pop(0)
        true_texts = [readings.pop(0)[4] for _ in truths]
        same = (lambda text: text.translate(JIS_TWIN_MAPPINGS)) if key[0] in JIS_PAGES else (lambda text: text)
        true_texts = [same(text) for text in true_texts]
        mine = "noted" if ours[2] else ("right" if same(ours[4]) in true_texts else "wrong-silent")
        alone = "noted" if ours[3] == "-" else ("right" if same(ours[5]) in true_texts else "wrong-silent")
        results.append((key, mine, alone, ours[0], ours[1], ours[3]))
    return results


def main():
    args = sys.argv[1:]
    per_file = "--per-file" in args
    jobs = int(args[args.index("--jobs") + 1]) if "--jobs" in args else 4
    rest = [a for i, a in enumerate(args) if a != "--per-file" and a != "--jobs" and (i == 0 or args[i - 1] != "--jobs")]
    program = rest[0] if rest else str(ROOT / "build/release/bin/plain_text_print")
    all_cases = [((row, size, source), data, truths) for row, size, source, data, truths in cases()]
    batches = [all_cases[i : i + 40] for i in range(0, len(all_cases), 40)]
    table = collections.OrderedDict()
    with tempfile.TemporaryDirectory() as scratch, concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for results in pool.map(lambda batch: read_batch(program, batch, Path(scratch)), enumerate(batches)):
            for (row, size, source), mine, alone, encoding, reading, answer in results:
                cell = table.setdefault(row, {"files": 0, "ours": collections.Counter(), "alone": collections.Counter(),
                                              "wrong sizes": collections.Counter()})
                cell["files"] += 1
                cell["ours"][mine] += 1
                cell["alone"][alone] += 1
                if mine == "wrong-silent":
                    cell["wrong sizes"][size] += 1
                if per_file and (mine != "right" or alone == "right" and mine != "right"):
                    print(f"{row:28} {size:>7} {source:10} ours {mine:12} ({encoding} {reading}) uchardet {alone:12} ({answer})")
    header = f"{'code page':28} {'files':>5} | {'right':>5} {'noted':>5} {'wrong':>5} | {'uchardet right':>14} {'none':>5} {'wrong':>5} | ours wrong-silent by size"
    print("\n" + header + "\n" + "-" * len(header))
    totals = collections.Counter()
    for row, cell in table.items():
        ours, alone = cell["ours"], cell["alone"]
        sizes = ", ".join(f"{size} B ×{n}" for size, n in sorted(cell["wrong sizes"].items()))
        print(f"{row:28} {cell['files']:5} | {ours['right']:5} {ours['noted']:5} {ours['wrong-silent']:5} | "
              f"{alone['right']:14} {alone['noted']:5} {alone['wrong-silent']:5} | {sizes}")
        totals["files"] += cell["files"]
        for key in ("right", "noted", "wrong-silent"):
            totals["ours " + key] += ours[key]
            totals["alone " + key] += alone[key]
    print(f"{'total':28} {totals['files']:5} | {totals['ours right']:5} {totals['ours noted']:5} "
          f"{totals['ours wrong-silent']:5} | {totals['alone right']:14} {totals['alone noted']:5} {totals['alone wrong-silent']:5} |")


if __name__ == "__main__":
    main()
