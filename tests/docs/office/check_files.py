#!/usr/bin/env python3
"""Checks the Word and PowerPoint files tools/docpkg writes for a board holding a chart of every
kind, with independent readers: xmllint for every part, LibreOffice turning both into PDF,
pdftotext for the titles a reader finds, and pdftoppm for what the Word file's first chart shows.

Usage: check_files.py DOCPKG BOARD.json
Exits non-zero, naming what failed, when a check fails or a reader is missing.
"""

import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import zipfile

NOW = "2025-03-05T10:00:00Z"
# pdftoppm's resolution, and the page layout the Word writer uses on A4, in points.
DPI = 50
MARGIN = 56.7
TEXT_WIDTH = 481.9
CHART_HEIGHT = 3.4 * 72
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def run(*args, env=None, input=None):
    try:
        return subprocess.run(args, capture_output=True, check=False, env=env, input=input)
    except FileNotFoundError:
        sys.exit(f"check_files: {args[0]} is not installed (scripts/setup installs it from scripts/apt/docs.txt)")


def write(docpkg, board, format, out):
    env = dict(os.environ, TZ="UTC")
    result = run(docpkg, f"--{format}", "--now", NOW, "--by", "Ann", "-o", str(out), str(board), env=env)
    if result.returncode != 0:
        sys.exit(f"check_files: docpkg --{format} failed: {result.stderr.decode()}")
    return out.read_bytes()


def check_parts(path):
    with zipfile.ZipFile(path) as archive:
        bad = archive.testzip()
        check(bad is None, f"{path.name}: {bad} is damaged")
        names = archive.namelist()
        for name in names:
            if not name.endswith((".xml", ".rels")):
                continue
            lint = run("xmllint", "--noout", "-", input=archive.read(name))
            check(lint.returncode == 0, f"{path.name}: {name}: {lint.stderr.decode()}")
    return names


def to_pdf(paths, out_dir):
    profile = out_dir / "profile"
    result = run("soffice", "--headless", "--norestore", f"-env:UserInstallation=file://{profile}",
                 "--convert-to", "pdf", "--outdir", str(out_dir), *map(str, paths))
    for path in paths:
        pdf = path.with_suffix(".pdf")
        check(result.returncode == 0 and pdf.exists() and pdf.stat().st_size > 0,
              f"LibreOffice did not turn {path.name} into PDF: {result.stdout.decode()}{result.stderr.decode()}")


def plain_text(pdf):
    return " ".join(run("pdftotext", str(pdf), "-").stdout.decode().split())


def word_box(pdf, word):
    """The page (from 1) and the top and bottom edges in points of the first `word` in the PDF."""
    xhtml = run("pdftotext", "-bbox", str(pdf), "-").stdout.decode()
    for number, page in enumerate(xhtml.split("<page ")[1:], start=1):
        found = re.search(r'yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">' + re.escape(word) + "</word>", page)
        if found:
            return number, float(found.group(1)), float(found.group(2))
    return None, None, None


def gray_page(pdf, page):
    """The page at DPI dots per inch as rows of grey levels."""
    data = run("pdftoppm", "-r", str(DPI), "-gray", "-f", str(page), "-l", str(page), str(pdf)).stdout
    header = data.split(maxsplit=4)  # P5 width height maxval pixels
    if not header or header[0] != b"P5":
        check(False, f"{pdf.name}: pdftoppm gave no grey map")
        return []
    width, height = int(header[1]), int(header[2])
    pixels = data[len(data) - width * height:]
    return [pixels[row * width:(row + 1) * width] for row in range(height)]


def inked_share(rows, left, top, width, height):
    """The share of pixels in the box (points) that are clearly darker than the paper."""
    at = lambda points: int(points * DPI / 72)
    box = [row[at(left):at(left + width)] for row in rows[at(top):at(top + height)]]
    total = sum(len(row) for row in box)
    return sum(1 for row in box for pixel in row if pixel < 200) / total if total else 0


def main():
    docpkg, board = sys.argv[1], pathlib.Path(sys.argv[2])
    fixture = json.loads(board.read_text())
    titles = [tile["title"] for tile in fixture["tiles"]]
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        files = []
        for format in ("docx", "pptx"):
            path = tmp / f"{format}-board.{format}"  # the two PDFs must not share a name
            first = write(docpkg, board, format, path)
            check(first == write(docpkg, board, format, tmp / f"again.{format}"),
                  f"two --{format} runs with the same --now differ")
            names = check_parts(path)
            charts = [n for n in names if re.fullmatch(r"(word|ppt)/charts/chart\d+\.xml", n)]
            check(len(charts) == 13, f"{path.name} holds {len(charts)} charts, not one per chart tile")
            files.append(path)
        to_pdf(files, tmp)

        for path in files:
            text = plain_text(path.with_suffix(".pdf"))
            for want in titles + ["Quarterly review", "Overview", "Detail", "Quarterly review (3)",
                                  "Could not be worked out: the returns log was not loaded"]:
                check(want in text, f"{path.name}: the PDF's text lacks {want!r}")

        # The first chart stands across the text width between its headline and the next
        # tile's title; drawn, it inks a good part of that box, where a chart that failed to
        # draw leaves the paper bare.
        pdf = tmp / "docx-board.pdf"
        page, _, headline_bottom = word_box(pdf, "leads")
        check(page is not None, "docx-board.pdf: the first tile's headline is not found")
        if page is not None:
            next_page, next_top, _ = word_box(pdf, "store")
            top = headline_bottom + 4
            height = min(CHART_HEIGHT, next_top - 4 - top) if next_page == page else CHART_HEIGHT
            share = inked_share(gray_page(pdf, page), MARGIN, top, TEXT_WIDTH, height)
            check(share > 0.08, f"docx-board.pdf: the first chart's box is blank ({share:.1%} inked)")

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
