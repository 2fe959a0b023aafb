#!/usr/bin/env python3
"""Writes seed corpora for the two encoding fuzzers from the held-out test
texts, each re-encoded with Python's codecs into the registry encodings.

Usage: tools/chardet/fuzz_seeds.py OUT_DIR
  OUT_DIR/decode  for fuzz_chardet_decode (first byte = registry index)
  OUT_DIR/detect  for fuzz_chardet_detect

Then, for example:
  cmake --preset fuzz && cmake --build --preset fuzz \
      --target fuzz_chardet_decode fuzz_chardet_detect
  build-fuzz/tools/chardet/fuzz_chardet_decode OUT_DIR/decode -max_total_time=600
  build-fuzz/tools/chardet_train/fuzz_chardet_detect OUT_DIR/detect -max_total_time=600
"""
import codecs
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TEXTS = os.path.join(ROOT, "tests/fixtures/chardet/heldout")
REGISTRY = os.path.join(ROOT, "src/files/readers/chardet/registry_data.cc")
PER_ENCODING = 4


def registry_names():
    body = open(REGISTRY, encoding="utf-8").read().split("Registry()", 1)[1].split("};", 1)[0]
    return re.findall(r'^\s*\{"([^"]+)",', body, re.M)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    for sub in ("decode", "detect"):
        os.makedirs(os.path.join(out, sub), exist_ok=True)
    texts = {}
    for name in sorted(os.listdir(TEXTS)):
        with open(os.path.join(TEXTS, name), encoding="utf-8") as f:
            texts[name.rsplit(".", 1)[0]] = f.read()[:1500]
    written = 0
    for index, name in enumerate(registry_names()):
        python_name = name.replace("mac-", "mac_")
        try:
            codecs.lookup(python_name)
        except LookupError:
            continue
        count = 0
        for lang, text in texts.items():
            if count == PER_ENCODING:
                break
            try:
                data = text.encode(python_name)
            except (UnicodeError, LookupError):
                continue
            count += 1
            with open(os.path.join(out, "decode", f"{index:03d}_{lang}"), "wb") as f:
                f.write(bytes([index % 256]) + data[:600])
            with open(os.path.join(out, "detect", f"{name}_{lang}"), "wb") as f:
                f.write(data[:1200])
            written += 1
    print(f"{written} seeds per fuzzer in {out}")


if __name__ == "__main__":
    main()
