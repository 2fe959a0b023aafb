#!/usr/bin/env python3
"""Builds the code-page tables that the decoders embed.

Writes, next to each other under assets/chardet/:
  sbcs.bin  the 72 single-byte tables (see SBCS_FORMAT below);
  cjk.bin   the East Asian table file (trie, ISO-2022 and HZ records).

Every mapping comes from Python 3's own codecs; the rows where published
variants differ are checked against the values we pin, and the script stops
when Python disagrees, so a different Python cannot silently change the data.

Usage: tools/chardet/gen_tables.py [--out DIR] [--check]
  --check  rebuild in memory and compare with the files in DIR byte for byte.
"""
import argparse
import os
import struct
import sys
import zlib

# --------------------------------------------------------------------------
# Single-byte tables.
#
# SBCS_FORMAT: "SBC1", uint8 table count, then per table: uint8 name length,
# the name, 256 little-endian uint16 entries (0xFFFE = byte undefined).

UNDEF = 0xFFFE

SBCS_NAMES = (
    ["ascii", "charmap"]
    + ["cp125%d" % i for i in range(0, 9)]
    + ["cp874"]
    + ["iso8859-%d" % i for i in (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16)]
    + ["cp437", "cp737", "cp775", "cp850", "cp852", "cp855", "cp857", "cp860",
       "cp861", "cp862", "cp863", "cp864", "cp865", "cp866", "cp869"]
    + ["cp720", "cp856", "cp1006", "cp1125", "cp858"]
    + ["cp037", "cp273", "cp424", "cp500", "cp875", "cp1026", "cp1140"]
    + ["mac-roman", "mac-iceland", "mac-turkish", "mac-croatian", "mac-romanian",
       "mac-latin2", "mac-cyrillic", "mac-greek", "mac-arabic", "mac-farsi"]
    + ["koi8-r", "koi8-u", "koi8-t", "kz1048", "ptcp154", "hp-roman8", "palmos",
       "tis-620"]
)
EBCDIC = {"cp037", "cp273", "cp424", "cp500", "cp875", "cp1026", "cp1140"}


def rng(spec):
    """'81, 8D-90' -> set of ints."""
    out = set()
    for part in spec.split(","):
        part = part.strip()
        if "-" in part:
            a, b = part.split("-")
            out.update(range(int(a, 16), int(b, 16) + 1))
        else:
            out.add(int(part, 16))
    return out


UNDEFINED = {
    "ascii": "80-FF",
    "cp1250": "81, 83, 88, 90, 98",
    "cp1251": "98",
    "cp1252": "81, 8D, 8F, 90, 9D",
    "cp1253": "81, 88, 8A, 8C-90, 98, 9A, 9C-9F, AA, D2, FF",
    "cp1254": "81, 8D-90, 9D, 9E",
    "cp1255": "81, 8A, 8C-90, 9A, 9C-9F, CA, D9-DF, FB, FC, FF",
    "cp1257": "81, 83, 88, 8A, 8C, 90, 98, 9A, 9C, 9F, A1, A5",
    "cp1258": "81, 8A, 8D-90, 9A, 9D, 9E",
    "cp874": "81-84, 86-90, 98-9F, DB-DE, FC-FF",
    "cp424": "70, 72, 73, 75-77, 80, 8C-8E, 9A-9C, 9E, AA-AE, CB-CF, DB-DF, EB-EF, FB-FE",
    "cp856": "9B, 9D, 9F-A8, AD, B5-B7, C6, C7, D0-D8, DE, E0-E5, E7-ED",
    "cp857": "D5, E7, F2",
    "cp864": "9B, 9C, 9F, A6, A7, FF",
    "cp869": "80-85, 87, 93, 94",
    "hp-roman8": "FF",
    "iso8859-3": "A5, AE, BE, C3, D0, E3, F0",
    "iso8859-6": "A1-A3, A5-AB, AE-BA, BC-BE, C0, DB-DF, F3-FF",
    "iso8859-7": "AE, D2, FF",
    "iso8859-8": "A1, BF-DE, FB, FC, FF",
    "iso8859-11": "DB-DE, FC-FF",
    "koi8-t": "88, 8F, 98, 9A, 9C-A0, A8-AA, AF, B4, B8, BA, BC-BE",
    "kz1048": "98",
    "tis-620": "A0, DB-DE, FC-FF",
}

PINNED = {
    "cp1252": {0x80: 0x20AC},
    "iso8859-7": {0xA4: 0x20AC, 0xA5: 0x20AF, 0xAA: 0x037A},
    "iso8859-8": {0xDF: 0x2017, 0xFD: 0x200E, 0xFE: 0x200F},
    "iso8859-16": {0xA4: 0x20AC, 0xA5: 0x201E},
    "mac-roman": {0xDB: 0x20AC, 0xF0: 0xF8FF},
    "mac-iceland": {0xDB: 0x20AC, 0xF0: 0xF8FF},
    "mac-croatian": {0xDB: 0x20AC},
    "mac-romanian": {0xDB: 0x20AC, 0xF0: 0xF8FF},
    "mac-turkish": {0xF5: 0xF8A0},
    "mac-cyrillic": {0xA2: 0x0490, 0xFF: 0x20AC},
    "mac-arabic": {0xA0: 0x0020},
    "koi8-r": {0x9A: 0x00A0, 0xBF: 0x00A9},
    "cp858": {0xD5: 0x20AC},
    "cp1140": {0x9F: 0x20AC},
    "cp864": {0x25: 0x066A},
}


def python_name(name):
    return "latin_1" if name == "iso8859-1" else name.replace("-", "_")


# Palm OS is cp1252 with seven changes. Python's own palmos table also maps
# 0x9B to U+009B; the page as published keeps cp1252's U+203A there.
PALMOS = {0x81: 0x0081, 0x8D: 0x2666, 0x8E: 0x2663, 0x8F: 0x2665, 0x90: 0x2660,
          0x9D: 0x009D, 0x9E: 0x009E}


def sbcs_table(name):
    if name == "charmap":
        return list(range(256))
    if name == "palmos":
        table = sbcs_table("cp1252")
        for b, cp in PALMOS.items():
            table[b] = cp
        return table
    table = []
    for b in range(256):
        try:
            s = bytes([b]).decode(python_name(name))
        except UnicodeDecodeError:
            table.append(UNDEF)
            continue
        assert len(s) == 1 and ord(s) < 0x10000, (name, b)
        assert not 0xD800 <= ord(s) <= 0xDFFF, (name, b)
        table.append(ord(s))
    return table


def check_sbcs(tables):
    for name, t in tables.items():
        undef = {b for b in range(256) if t[b] == UNDEF}
        want = rng(UNDEFINED[name]) if name in UNDEFINED else set()
        if undef != want:
            sys.exit("%s: undefined bytes differ: %s" % (name, sorted(undef ^ want)))
        for b, cp in PINNED.get(name, {}).items():
            if t[b] != cp:
                sys.exit("%s: byte %02X is %04X, want %04X" % (name, b, t[b], cp))
        if name not in EBCDIC:
            for b in range(0x80):
                if t[b] != b and not (name == "cp864" and b == 0x25):
                    sys.exit("%s: byte %02X is not ASCII" % (name, b))
        else:
            assert t[0x15] == 0x85 and t[0x25] == 0x0A and t[0x40] == 0x20, name
    for b in range(0x80, 0xA0):
        for name in ("iso8859-1", "cp1006", "hp-roman8"):
            assert tables[name][b] == b, (name, b)
    pal = tables["palmos"]
    diff = {b for b in range(256) if pal[b] != tables["cp1252"][b]}
    assert diff == {0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E}, sorted(diff)
    tis = [c if c != UNDEF else UNDEF for c in tables["iso8859-11"]]
    tis[0xA0] = UNDEF
    assert tis == tables["tis-620"]
    far = {b for b in range(256) if tables["mac-farsi"][b] != tables["mac-arabic"][b]}
    assert far == set(range(0xB0, 0xBA)), sorted(far)
    koi_u = {b for b in range(256) if tables["koi8-u"][b] != tables["koi8-r"][b]}
    assert koi_u == {0xA4, 0xA6, 0xA7, 0xAD, 0xB4, 0xB6, 0xB7, 0xBD}, sorted(koi_u)
    c1125 = {b for b in range(256) if tables["cp1125"][b] != tables["cp866"][b]}
    assert c1125 == set(range(0xF2, 0xFA)), sorted(c1125)


def build_sbcs():
    tables = {n: sbcs_table(n) for n in SBCS_NAMES}
    assert len(tables) == 72
    check_sbcs(tables)
    out = bytearray(b"SBC1")
    out.append(len(SBCS_NAMES))
    for n in SBCS_NAMES:
        out.append(len(n))
        out += n.encode("ascii")
        out += struct.pack("<256H", *tables[n])
    return bytes(out)


# --------------------------------------------------------------------------
# CJK table file; the record layouts are described in the decoders' header
# (src/files/readers/chardet/codecs/cjk_file.h).

CHILD = 0x80000000
STR = 0x40000000
GB4 = 0x20000000
JAMO8 = 0x10000000


class Pool:
    def __init__(self):
        self.strs = []
        self.index = {}

    def entry(self, s):
        if len(s) == 1:
            return ord(s) + 1
        assert len(s) == 2, s
        if s not in self.index:
            self.index[s] = len(self.strs)
            self.strs.append(s)
        return STR | self.index[s]

    def pack(self):
        out = struct.pack("<I", len(self.strs))
        for s in self.strs:
            out += bytes([len(s)]) + struct.pack("<%dI" % len(s), *map(ord, s))
        return out


def dec(codec, b):
    try:
        return bytes(b).decode(codec)
    except UnicodeDecodeError:
        return None


# Per trie record: (single bytes above 7F, lead bytes); every other byte above
# 7F is invalid.
TRIE = {
    "big5": ("", "80-FF"),
    "big5hkscs": ("", "80-FF"),
    "cp932": ("80, A0-DF, FD-FF", "81-9F, E0-FC"),
    "cp949": ("", "80-FF"),
    "cp950": ("", "80-FF"),
    "euc_jis_2004": ("", "80-FF"),
    "euc_jisx0213": ("", "80-FF"),
    "euc_jp": ("", "80-FF"),
    "euc_kr": ("", "80-FF"),
    "gb18030": ("", "80-FF"),
    "gb2312": ("", "80-FF"),
    "gbk": ("", "80-FF"),
    "johab": ("", "80-FF"),
    "shift_jis": ("A1-DF", "81-9F, E0-EA"),
    "shift_jis_2004": ("A1-DF", "81-9F, E0-FC"),
    "shift_jisx0213": ("A1-DF", "81-9F, E0-FC"),
}
EUC_JP_FAMILY = {"euc_jp", "euc_jis_2004", "euc_jisx0213"}

# Compatibility jamo (U+3131 + b - A1) by role in the Hangul syllable algorithm.
CHO = "ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ"
JONG = "ㄱㄲㄳㄴㄵㄶㄷㄹㄺㄻㄼㄽㄾㄿㅀㅁㅂㅄㅅㅆㅇㅈㅊㅋㅌㅍㅎ"


def gb18030_runs(single_or_double):
    missing = [cp for cp in range(0x80, 0x10000)
               if not 0xD800 <= cp <= 0xDFFF and cp not in single_or_double]
    runs = []
    for lin, cp in enumerate(missing):
        if runs and runs[-1][1] + runs[-1][2] == cp and runs[-1][0] + runs[-1][2] == lin:
            runs[-1][2] += 1
        else:
            runs.append([lin, cp, 1])
    runs.append([189000, 0x10000, 0x100000])
    return runs, len(missing)


def gb_linear_bytes(lin):
    b3 = lin % 10
    lin //= 10
    b2 = lin % 126
    lin //= 126
    b1 = lin % 10
    b0 = lin // 10
    return bytes([0x81 + b0, 0x30 + b1, 0x81 + b2, 0x30 + b3])


def build_trie(name):
    singles, leads = (rng(x) if x else set() for x in TRIE[name])
    pool = Pool()
    zero = [0] * 256
    nodes = [[0] * 256, zero]  # root, the shared empty node
    root = nodes[0]

    def add(node):
        if not any(node):
            return CHILD | 1
        nodes.append(node)
        return CHILD | (len(nodes) - 1)

    for b in range(0x80):
        s = dec(name, [b])
        assert s is not None and len(s) == 1, (name, b)
        root[b] = ord(s) + 1
    for b in singles:
        s = dec(name, [b])
        assert s is not None and len(s) == 1, (name, b)
        root[b] = ord(s) + 1
    for b in range(0x80, 0x100):
        if b in singles or b in leads:
            continue
        assert dec(name, [b]) is None, (name, b)
    encoded = set()
    for b in sorted(leads):
        node = [0] * 256
        for t in range(256):
            if name in EUC_JP_FAMILY and b == 0x8F:
                third = [0] * 256
                for u in range(0xA1, 0xFF):
                    s = dec(name, [b, t, u])
                    if s is not None:
                        third[u] = pool.entry(s)
                node[t] = add(third)
                continue
            if name == "gb18030" and 0x30 <= t <= 0x39:
                node[t] = GB4
                continue
            if name == "euc_kr" and b == 0xA4 and t == 0xD4:
                node[t] = JAMO8
                continue
            s = dec(name, [b, t])
            if s is not None:
                node[t] = pool.entry(s)
                if len(s) == 1:
                    encoded.add(ord(s))
        root[b] = add(node)
    runs = []
    if name == "gb18030":
        encoded.update(range(0x80))
        runs, count = gb18030_runs(encoded)
        assert count == 39420 and len(runs) == 207, (count, len(runs))
        for lin in range(count):  # every run code point agrees with Python
            cp = next(r[1] + lin - r[0] for r in runs if r[0] <= lin < r[0] + r[2])
            assert dec(name, gb_linear_bytes(lin)) == chr(cp), lin
        assert dec(name, gb_linear_bytes(count)) is None
    out = bytearray([1])
    out += struct.pack("<I", len(nodes))
    for node in nodes:
        out += struct.pack("<256I", *node)
    out += pool.pack()
    out += struct.pack("<I", len(runs))
    for r in runs:
        out += struct.pack("<3I", *r)
    if name == "euc_kr":
        cho, jung, jong = [-1] * 256, [-1] * 256, [-1] * 256
        for b in range(0xA1, 0xFF):
            ch = chr(0x3131 + b - 0xA1)
            if ch in CHO:
                cho[b] = CHO.index(ch)
            if 0xBF <= b <= 0xD3:
                jung[b] = b - 0xBF
            if ch in JONG:
                jong[b] = 1 + JONG.index(ch)
        jong[0xD4] = 0
        for c in range(19):  # the composition agrees with Python
            for v in range(21):
                for f in (0, 1, 27):
                    bc = cho.index(c)
                    bf = jong.index(f)
                    seq = bytes([0xA4, 0xD4, 0xA4, bc, 0xA4, 0xBF + v, 0xA4, bf])
                    assert dec(name, seq) == chr(0xAC00 + c * 588 + v * 28 + f), seq
        out.append(1)
        out += struct.pack("<256i", *cho) + struct.pack("<256i", *jung)
        out += struct.pack("<256i", *jong)
    else:
        out.append(0)
    return bytes(out), pool


def two_byte_set(codec, high_first, pool, override=None, rows=None):
    """96 x 256 entries of a 94x94 set read through an EUC codec."""
    entries = [0] * (96 * 256)
    for a in range(0x21, 0x7F):
        if rows is not None and a - 0x20 not in rows:
            continue
        for b in range(0x21, 0x7F):
            seq = ([0x8F] if high_first else []) + [a | 0x80, b | 0x80]
            s = dec(codec, seq)
            if s is not None:
                entries[(a - 0x20) * 256 + b] = pool.entry(s)
    for (a, b), cp in (override or {}).items():
        entries[(a - 0x20) * 256 + b] = cp + 1
    return entries


def iso8859_7_1987():
    table = [0] * 256
    for b in range(256):
        flipped = b ^ 0x80
        if flipped < 0xA0:
            table[b] = flipped + 1
        elif flipped not in (0xA4, 0xA5, 0xAA, 0xAE, 0xD2, 0xFF):
            table[b] = ord(bytes([flipped]).decode("iso8859_7")) + 1
    return table


ISO_SETS = {
    "iso2022_jp": [0xC0, 0xC2, 0x4A],
    "iso2022_jp_1": [0xC0, 0xC2, 0xC4, 0x4A],
    "iso2022_jp_2": [0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0x4A, 0x41, 0x46],
    "iso2022_jp_2004": [0xC2, 0xD0, 0xD1],
    "iso2022_jp_3": [0xC2, 0xCF, 0xD0],
    "iso2022_jp_ext": [0xC0, 0xC2, 0xC4, 0x49, 0x4A],
    "iso2022_kr": [0xC3],
}
PLANE2_ROWS = {1, 3, 4, 5, 8, 12, 13, 14, 15} | set(range(78, 95))


def iso_set(key, pool):
    if key in (0xC0, 0xC2):
        return 2, two_byte_set("euc_jp", False, pool)
    if key == 0xC4:
        return 2, two_byte_set("euc_jp", True, pool)
    if key == 0xC1:
        return 2, two_byte_set("gb2312", False, pool)
    if key == 0xC3:
        return 2, two_byte_set("euc_kr", False, pool, {(0x24, 0x54): 0x3164})
    if key == 0xCF:
        return 2, two_byte_set("euc_jisx0213", False, pool, {(0x22, 0x32): 0x7E})
    if key == 0xD1:
        return 2, two_byte_set("euc_jis_2004", False, pool, {(0x22, 0x32): 0x7E})
    if key == 0xD0:
        return 2, two_byte_set("euc_jis_2004", True, pool, rows=PLANE2_ROWS)
    entries = [0] * 96
    if key == 0x4A:
        for b in range(0x20, 0x80):
            entries[b - 0x20] = {0x5C: 0xA5, 0x7E: 0x203E}.get(b, b) + 1
    elif key == 0x49:
        for b in range(0x21, 0x60):
            entries[b - 0x20] = 0xFF61 + b - 0x21 + 1
    return 1, entries


DESIGNATION = {0xC0: b"\x1b$@", 0xC1: b"\x1b$A", 0xC2: b"\x1b$B", 0xC3: b"\x1b$(C",
               0xC4: b"\x1b$(D", 0xCF: b"\x1b$(O", 0xD0: b"\x1b$(P", 0xD1: b"\x1b$(Q",
               0x49: b"\x1b(I", 0x4A: b"\x1b(J"}


def check_iso_set(name, key, width, entries, pool):
    """Every code of the set decodes as Python's own ISO-2022 codec has it."""
    esc = DESIGNATION[key]
    if name == "iso2022_kr":
        esc = b"\x1b$)C\x0e"
    codes = ([(a,) for a in range(0x21, 0x7F)] if width == 1 else
             [(a, b) for a in range(0x21, 0x7F) for b in range(0x21, 0x7F)])
    for code in codes:
        e = entries[code[0] - 0x20] if width == 1 else entries[(code[0] - 0x20) * 256 + code[1]]
        mine = None if e == 0 else (pool.strs[e & ~STR] if e & STR else chr(e - 1))
        if mine != dec(name, esc + bytes(code)):
            sys.exit("%s: set %02X code %s differs from Python" % (name, key, bytes(code).hex()))


def build_iso(name):
    pool = Pool()
    keys = sorted(ISO_SETS[name])
    out = bytearray([2, len(keys)])
    for key in keys:
        width, entries = iso_set(key, pool)
        if key in DESIGNATION:
            check_iso_set(name, key, width, entries, pool)
        out += bytes([key, width]) + struct.pack("<%dI" % len(entries), *entries)
    if name == "iso2022_jp_2":
        g2 = {0x41: [b + 0x80 + 1 if b < 0x80 else 0 for b in range(256)],
              0x46: iso8859_7_1987()}
    else:
        g2 = {}
    out.append(len(g2))
    for key in sorted(g2):
        out += bytes([key]) + struct.pack("<256I", *g2[key])
    out += pool.pack()
    return bytes(out)


def build_hz():
    entries = [0] * 32768
    for a in range(0x21, 0x78):
        for b in range(0x21, 0x7F):
            s = dec("gb2312", [a | 0x80, b | 0x80])
            if s is not None:
                entries[a * 256 + b] = ord(s) + 1
    assert sum(1 for e in entries if e) == 7445
    for a in range(0x21, 0x7F):  # agrees with Python's own HZ codec
        for b in range(0x21, 0x7F):
            e = entries[a * 256 + b]
            if (chr(e - 1) if e else None) != dec("hz", b"~{" + bytes([a, b]) + b"~}"):
                sys.exit("hz: code %02X%02X differs from Python" % (a, b))
    return bytes([3]) + struct.pack("<32768I", *entries) + struct.pack("<I", 0)


def build_cjk():
    records = [(n, build_trie(n)[0]) for n in sorted(TRIE)]
    records += [(n, build_iso(n)) for n in sorted(ISO_SETS)]
    records.append(("hz", build_hz()))
    packed = [(n, zlib.compress(r, 9)) for n, r in records]
    head = 8 + sum(1 + len(n) + 8 for n, _ in packed)
    out = bytearray(b"CJK1") + struct.pack("<I", len(packed))
    offset = head
    for n, z in packed:
        out += bytes([len(n)]) + n.encode("ascii") + struct.pack("<II", offset, len(z))
        offset += len(z)
    for _, z in packed:
        out += z
    return bytes(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(here, "..", "..", "assets", "chardet"))
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    files = {"sbcs.bin": build_sbcs(), "cjk.bin": build_cjk()}
    bad = 0
    for fname, data in files.items():
        path = os.path.join(args.out, fname)
        if args.check:
            with open(path, "rb") as f:
                same = f.read() == data
            print("%s: %s" % (fname, "same" if same else "DIFFERS"))
            bad += not same
        else:
            os.makedirs(args.out, exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
            print("%s: %d bytes" % (fname, len(data)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
