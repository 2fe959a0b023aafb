#!/usr/bin/env python3
"""Checks the PDF files tools/docpdf writes with independent readers: qpdf for the file's
structure, pdffonts for the embedded faces, pdftotext for the text a reader can search and
copy, and pdftoppm for what the page shows.

Usage: check_files.py DOCPDF FIXTURES_DIR
Exits non-zero, naming what failed, when a check fails or a reader is missing.
"""

import os
import pathlib
import subprocess
import sys
import tempfile

NOW = "2025-03-05T10:00:00Z"
FACES = {"KSFIGT+Figtree-Regular", "KSFIGT+Figtree-Bold"}
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def run(*args, env=None):
    try:
        return subprocess.run(args, capture_output=True, check=False, env=env)
    except FileNotFoundError:
        sys.exit(f"check_files: {args[0]} is not installed (scripts/setup installs poppler-utils and qpdf)")


def draw(docpdf, out, *args):
    env = dict(os.environ, TZ="UTC")
    result = run(docpdf, "-o", str(out), *args, env=env)
    if result.returncode != 0:
        sys.exit(f"check_files: docpdf {' '.join(args)} failed: {result.stderr.decode()}")
    return out.read_bytes()


def check_readers(path):
    qpdf = run("qpdf", "--check", str(path))
    check(qpdf.returncode == 0, f"{path.name}: qpdf --check: {qpdf.stdout.decode()}{qpdf.stderr.decode()}")
    rows = run("pdffonts", str(path)).stdout.decode().splitlines()[2:]
    names = set()
    for row in rows:
        fields = row.split()
        names.add(fields[0])
        check(" ".join(fields[1:3]) == "CID TrueType", f"{path.name}: font type of {row}")
        check(fields[-5:-2] == ["yes", "yes", "yes"], f"{path.name}: embedded with ToUnicode: {row}")
    check(len(rows) == 2 and names == FACES, f"{path.name}: pdffonts lists {rows}")
    return run("pdftotext", "-layout", str(path), "-").stdout.decode()


def gray_page(path, page):
    """The page at 50 dots per inch as rows of grey levels."""
    result = run("pdftoppm", "-r", "50", "-gray", "-f", str(page), "-l", str(page), str(path))
    data = result.stdout
    header = data.split(maxsplit=4)  # P5 width height maxval pixels
    check(header[0] == b"P5", f"{path.name}: pdftoppm gave no grey map")
    width, height = int(header[1]), int(header[2])
    pixels = data[len(data) - width * height:]
    return [pixels[row * width:(row + 1) * width] for row in range(height)]


def at(points):
    return int(points * 50 / 72)


def main():
    docpdf, fixtures = sys.argv[1], pathlib.Path(sys.argv[2])
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        board = draw(docpdf, tmp / "board.pdf", "--now", NOW, str(fixtures / "board.json"))
        check(board == draw(docpdf, tmp / "board2.pdf", "--now", NOW, str(fixtures / "board.json")),
              "two board runs with the same --now differ")
        brief = draw(docpdf, tmp / "brief.pdf", "--brief", str(fixtures / "brief.json"))
        check(brief == draw(docpdf, tmp / "brief2.pdf", "--brief", str(fixtures / "brief.json")),
              "two brief runs differ")
        (tmp / "one.json").write_text('{"name": "One", "visible_to": "Everyone", "tiles": []}')
        one = draw(docpdf, tmp / "one.pdf", "--now", NOW, str(tmp / "one.json"))
        check(b"xref\n0 15\n" in one and b"/Size 15 " in one, "a one-page board has not 15 xref entries")

        text = check_readers(tmp / "board.pdf")
        for want in ["Regional sales review", "Kestrane · 5 Mar 2025 10:00", "Sales by region", "₹12.4 Cr",
                     "₹42 L", "Acme Traders", "12.3%", "first 50 rows", "1,550", "Page 1", "Page 2",
                     "Online is ↑ 12% -> now the largest channel."]:
            check(want in text, f"board.pdf: pdftotext lacks {want!r}")
        text = check_readers(tmp / "brief.pdf")
        for want in ["KESTRANE", "Quarterly sales brief", "14 March 2025", "₹12.4 Cr", "↑ 8% on last year",
                     "In short", "Where sales come from", "Could not be worked out: the returns log was not loaded",
                     "How this was made", "Amounts are in rupees (₹) and include tax.",
                     "Fingerprint of these figures: 3f9a1c"]:
            check(want in text, f"brief.pdf: pdftotext lacks {want!r}")
        check_readers(tmp / "one.pdf")

        # Page 1 of the board holds four tiles; its number, right-aligned at 806 on the
        # baseline 577, must show over the bottom-right tile.
        page = gray_page(tmp / "board.pdf", 1)
        background = page[at(583)][at(795)]
        marked = sum(1 for y in range(at(570), at(579) + 1) for x in range(at(776), at(806) + 1)
                     if abs(page[y][x] - background) > 40)
        check(marked >= 3, f"board.pdf: the page number does not show over the last tile ({marked} pixels)")

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
