#!/usr/bin/env python3
"""Compares our decoders with Python's codecs: every byte of the single-byte
pages, and every one- and two-byte sequence of the table-driven East Asian
codecs (with every 8F xx yy code of the EUC-JP family).

Usage: tools/chardet/compare_codecs.py [BUILD_DIR]   (default: build)
Prints one line per codec with the count of sequences that differ, and exits
1 when any does.
"""
import os
import subprocess
import sys

CODECS = ["big5", "big5hkscs", "cp932", "cp949", "cp950", "euc_jis_2004", "euc_jisx0213",
          "euc_jp", "euc_kr", "gb18030", "gb2312", "gbk", "johab", "shift_jis",
          "shift_jis_2004", "shift_jisx0213"]
THREE = {"euc_jp", "euc_jis_2004", "euc_jisx0213"}
SBCS = ["ascii"] + ["cp125%d" % i for i in range(9)] + ["cp874"] + [
    "iso8859-%d" % i for i in (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16)] + [
    "cp437", "cp737", "cp775", "cp850", "cp852", "cp855", "cp857", "cp860", "cp861", "cp862",
    "cp863", "cp864", "cp865", "cp866", "cp869", "cp720", "cp856", "cp1006", "cp1125", "cp858",
    "cp037", "cp273", "cp424", "cp500", "cp875", "cp1026", "cp1140", "mac-roman",
    "mac-iceland", "mac-turkish", "mac-croatian", "mac-romanian", "mac-latin2",
    "mac-cyrillic", "mac-greek", "mac-arabic", "mac-farsi", "koi8-r", "koi8-u", "koi8-t",
    "kz1048", "ptcp154", "hp-roman8", "palmos", "tis-620"]
# Rows we pin on purpose where Python differs (see README.md).
PINNED = {("palmos", "9b")}


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    tool = os.path.join(build, "tools", "chardet", "chardet_dump")
    failed = False
    for name in CODECS + SBCS:
        length = "3" if name in THREE else "1" if name in SBCS else "2"
        args = [tool, name, length]
        pyname = "latin_1" if name == "iso8859-1" else name.replace("-", "_")
        lines = subprocess.run(args, check=True, capture_output=True, text=True).stdout
        diffs = []
        for line in lines.splitlines():
            seq, ours = line.split("\t")
            try:
                theirs = bytes.fromhex(seq).decode(pyname).encode("utf-8").hex()
            except UnicodeDecodeError:
                theirs = "-"
            if ours != theirs and (name, seq) not in PINNED:
                diffs.append((seq, ours, theirs))
        print("%-16s %d differ %s" % (name, len(diffs), diffs[:4]))
        failed |= bool(diffs)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
