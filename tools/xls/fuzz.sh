#!/usr/bin/env bash
# Runs the legacy workbook fuzz target under address and undefined-behaviour
# sanitizers (the clang fuzz preset) for a number of seconds (default 600).
# The working corpus lives in build-fuzz/xls-corpus and starts from the
# builder's seeds, the committed fixtures and the committed finds in
# tools/xls/corpus. At the end the committed finds are replaced by the
# smallest set of inputs that covers every edge reached so far. Crash files
# land in build-fuzz/xls-crashes; the exit status is the fuzzer's.
#   tools/xls/fuzz.sh [seconds] [jobs]
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
seconds="${1:-600}"
jobs="${2:-1}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_xls_open xls_make_corpus -j8

fuzzer=build-fuzz/tools/xls/fuzz_xls_open
work=build-fuzz/xls-corpus
crashes=build-fuzz/xls-crashes
mkdir -p "$work" "$crashes" tools/xls/corpus
build-fuzz/tools/xls/xls_make_corpus "$work"
cp -n tests/fixtures/xls/* "$work"/ 2>/dev/null || true
cp -n tools/xls/corpus/* "$work"/ 2>/dev/null || true

parallel=()
if [ "$jobs" -gt 1 ]; then
  # libFuzzer writes one fuzz-<n>.log per job into the current folder.
  parallel=(-jobs="$jobs" -workers="$jobs")
  cd build-fuzz && fuzzer=tools/xls/fuzz_xls_open work=xls-corpus crashes=xls-crashes
fi
status=0
"$fuzzer" "$work" "${parallel[@]}" \
  -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=4096 -timeout=20 \
  -print_final_stats=1 -artifact_prefix="$crashes/" || status=$?
cd "$root"

# Keep the smallest set of inputs that reaches every covered edge.
fresh=$(mktemp -d)
build-fuzz/tools/xls/fuzz_xls_open -merge=1 -use_counters=0 "$fresh" tools/xls/corpus \
  build-fuzz/xls-corpus >/dev/null 2>&1 || true
if [ -n "$(ls -A "$fresh")" ]; then
  rm -rf tools/xls/corpus
  mv "$fresh" tools/xls/corpus
else
  rmdir "$fresh"
fi
exit "$status"
