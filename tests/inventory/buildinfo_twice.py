#!/usr/bin/env python3
"""Runs tools/inventory/buildinfo.py twice with the build's own arguments into two fresh
folders and fails unless both runs write the same bytes: the same tree must give the same
build record (and so the same serial number) and the same notices.

Usage: buildinfo_twice.py ARGS...   (the arguments the build passes, without --out and --notices)
"""

import pathlib
import subprocess
import sys
import tempfile

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "tools/inventory/buildinfo.py"


def run(folder):
    out = folder / "buildinfo.json"
    notices = folder / "THIRD-PARTY-NOTICES.txt"
    subprocess.run([sys.executable, str(SCRIPT), *sys.argv[1:], "--out", str(out), "--notices", str(notices)],
                   check=True)
    return out.read_bytes(), notices.read_bytes()


def main():
    with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
        a = run(pathlib.Path(first))
        b = run(pathlib.Path(second))
    if a != b:
        print("two runs over the same tree wrote different files", file=sys.stderr)
        return 1
    if b'"debian/libssl3"' not in a[0] or b'"@duckdb/node-bindings-linux-x64"' not in a[0]:
        print("the build record lacks the TLS library or DuckDB:\n" + a[0].decode(), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
