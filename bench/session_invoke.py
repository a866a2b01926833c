#!/usr/bin/env python3
"""A long board's `session_view` through ardel-invoke (the line written, sent down the pipe
and read whole), against the same SELECTs in Python's sqlite3 reading every column, timed
alternately in one run; prints both medians, their ratio and the machine's load.

    bench/session_invoke.py [ITEMS] [ROUNDS]   (after building ardel-invoke in the release preset)
"""

import json
import os
import pathlib
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
RUNNER = ROOT / "build/release/bin/ardel-invoke"
ITEMS = int(sys.argv[1]) if len(sys.argv) > 1 else 3000
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 30
WARM_UP = 3


def fill_board(database: pathlib.Path, count: int) -> None:
    """The board the C++ session benchmark fills, stored in the writer's form."""
    with sqlite3.connect(database) as connection:
        connection.execute("INSERT INTO courses (name, folder) VALUES ('Biology', '/c/bio')")
        connection.execute("INSERT INTO sessions (course_id) VALUES (1)")
        compact = {"separators": (",", ":"), "sort_keys": True}
        move = json.dumps({"action": "explain", "concept": "mitosis", "focus": "cells",
                           "reply": "Good question", "milestoneId": 3}, **compact)
        rows = []
        for i in range(count):
            blocks = json.dumps([
                {"type": "text", "id": f"t{i}", "text": "Cells divide by mitosis; each daughter cell gets a copy."},
                {"type": "quiz", "id": f"q{i}", "question": "What divides?", "choices": ["cells", "rocks"],
                 "answer": 0},
                {"type": "flashcard", "id": f"c{i}", "front": "Mitosis", "back": "Cell division"},
            ], **compact)
            rows.append((f"s1-{i}", i, f"Let's look at step {i}", blocks, move))
        connection.executemany(
            "INSERT INTO board_items (key, session_id, position, say, blocks, move) VALUES (?, 1, ?, ?, ?, ?)", rows)


def bare_read(connection: sqlite3.Connection) -> int:
    """The view's two reads: the session row and the board's columns, each column read."""
    connection.execute("SELECT id, course_id, assignment_id, started_at, ended_at, summary, track"
                       " FROM sessions WHERE id = 1").fetchall()
    size = 0
    for key, say, blocks, move, created_at in connection.execute(
            "SELECT key, say, blocks, move, created_at FROM board_items WHERE session_id = 1 ORDER BY position"):
        size += len(key) + len(say) + len(blocks) + len(move) + (created_at & 1)
    return size


def main() -> None:
    if not RUNNER.exists():
        sys.exit(f"{RUNNER} is missing: build ardel-invoke in the release preset first")
    with tempfile.TemporaryDirectory() as folder:
        home = pathlib.Path(folder)
        env = dict(os.environ, HOME=str(home), XDG_DATA_HOME=str(home / "data"),
                   XDG_CACHE_HOME=str(home / "cache"), XDG_CONFIG_HOME=str(home / "config"))
        options = [str(RUNNER), "--credential-store", "memory"]
        subprocess.run(options, input=b"", env=env, check=True, capture_output=True)
        database = next((home / "data").rglob("ardel.sqlite3"))
        fill_board(database, ITEMS)

        runner = subprocess.Popen(options, stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env)
        connection = sqlite3.connect(database)
        call = b'{"cmd":"session_view","args":{"sessionId":1}}\n'
        subject, baseline = [], []
        try:
            for round_ in range(WARM_UP + ROUNDS):
                started = time.perf_counter()
                bare_read(connection)
                between = time.perf_counter()
                runner.stdin.write(call)
                runner.stdin.flush()
                line = runner.stdout.readline()
                while line and not line.startswith(b'{"seq":'):  # the setup's shell effects
                    line = runner.stdout.readline()
                ended = time.perf_counter()
                if b'"ok":{' not in line[:40]:
                    sys.exit(f"session_view failed: {line[:200]!r}")
                if round_ >= WARM_UP:
                    baseline.append(between - started)
                    subject.append(ended - between)
        finally:
            runner.stdin.close()
            runner.wait()
            connection.close()
    sql_ms = statistics.median(baseline) * 1000
    view_ms = statistics.median(subject) * 1000
    print(f"session_view of {ITEMS} items through ardel-invoke: {view_ms:.1f} ms;"
          f" the same SELECTs in Python's sqlite3: {sql_ms:.1f} ms; ratio {view_ms / sql_ms:.2f}"
          f" (medians of {ROUNDS}; load {os.getloadavg()[0]:.1f})")


if __name__ == "__main__":
    main()
