#!/usr/bin/env python3
"""Keeps the folders under src/ in their floors.

Every folder directly under src/ stands on one floor; a file may include headers of its own
floor or of a lower one, never of a higher one, so that the folder graph stays acyclic and a
service a lower floor needs is passed in rather than reached through the application object.
A nested folder (src/files/readers/xls) counts as its first folder (files). An include whose
first path component is not a folder under src/ (a library's header) is not checked.

Usage: check_floors.py [SRC_DIR]   (default: the src/ folder beside tools/)
Exits 1 listing every include that reaches up, 2 when a folder under src/ has no floor.
"""

import pathlib
import re
import sys

# Lowest floor first.
FLOORS = [
    ["base", "csvsafe"],
    ["errcodes", "brand", "legal", "logging", "net", "problems", "settings", "syslogfwd", "certs",
     "vault", "llm", "packs", "release", "inventory"],
    ["store", "files", "plugin", "netmap"],
    ["auth", "access", "activity", "backup", "environ", "resultarea", "live", "industry", "service",
     "upgrade"],
    ["answer"],
    ["app", "learn", "docs", "boards", "brief", "briefs"],
    ["plugins", "imports"],
    ["api", "manager", "desktop"],
    ["cli"],
]

FLOOR_OF = {folder: level for level, folders in enumerate(FLOORS) for folder in folders}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = {".h", ".hpp", ".cc", ".cpp", ".inc"}


def violations(src: pathlib.Path):
    """Yields (file, line number, included path, reason) for every include that reaches up."""
    for path in sorted(src.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        parts = path.relative_to(src).parts
        if len(parts) < 2:
            continue  # the executable's own files sit on top of every floor
        folder = parts[0]
        text = path.read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), start=1):
            match = INCLUDE.match(line)
            if not match or "/" not in match.group(1):
                continue
            target = match.group(1).split("/", 1)[0]
            if target not in FLOOR_OF or target == folder:
                continue
            if FLOOR_OF[target] > FLOOR_OF[folder]:
                yield path.relative_to(src), number, match.group(1), (
                    f"{folder} (floor {FLOOR_OF[folder]}) includes {target} "
                    f"(floor {FLOOR_OF[target]})")


def main(argv):
    src = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path(__file__).parent.parent / "src"
    if not src.is_dir():
        print(f"check_floors: {src} is not a folder", file=sys.stderr)
        return 2
    unplaced = sorted(p.name for p in src.iterdir() if p.is_dir() and p.name not in FLOOR_OF)
    if unplaced:
        print("check_floors: folders with no floor (add them to FLOORS): " + ", ".join(unplaced))
        return 2
    found = list(violations(src))
    for path, number, included, reason in found:
        print(f"src/{path}:{number}: #include \"{included}\": {reason}")
    if found:
        print(f"check_floors: {len(found)} include(s) reach a higher floor")
        return 1
    print("check_floors: every include stays on its floor or below")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
