#!/usr/bin/env bash
# Runs the legacy workbook fuzz target under address and undefined-behaviour
# sanitizers (the clang fuzz preset) for a given number of seconds (default
# 600). The working corpus lives in build-fuzz/xls-corpus; it starts from the
# builder's seeds, the committed fixtures and the committed finds in
# tools/xls/corpus. New inputs that raise coverage are merged back into
# tools/xls/corpus at the end; crash files land in build-fuzz/xls-crashes.
#   tools/xls/fuzz.sh [seconds] [jobs]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-600}"
jobs="${2:-1}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target xls_fuzz_open xls_make_corpus -j8

work=build-fuzz/xls-corpus
crashes=build-fuzz/xls-crashes
mkdir -p "$work" "$crashes" tools/xls/corpus
build-fuzz/tools/xls/xls_make_corpus "$work"
cp -n tests/fixtures/xls/* "$work"/ 2>/dev/null || true
cp -n tools/xls/corpus/* "$work"/ 2>/dev/null || true

status=0
build-fuzz/tools/xls/xls_fuzz_open "$work" \
  -max_total_time="$seconds" -jobs="$jobs" -workers="$jobs" -max_len=65536 \
  -rss_limit_mb=4096 -timeout=20 -print_final_stats=1 \
  -artifact_prefix="$crashes/" || status=$?

# Keep a small set of inputs that cover what the run reached.
build-fuzz/tools/xls/xls_fuzz_open -merge=1 tools/xls/corpus "$work" >/dev/null 2>&1 || true
exit "$status"
