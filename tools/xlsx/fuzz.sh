#!/usr/bin/env bash
# Runs the workbook fuzz target under address and undefined-behaviour
# sanitizers (the clang fuzz preset) for a number of seconds (default 600).
# The working corpus lives in build-fuzz/xlsx-corpus (kept between runs, not
# committed: it grows to megabytes) and starts from the libxlsxwriter seeds.
# Crash files land in build-fuzz/xlsx-crashes; a real find becomes a test case
# of the reader's tests. The exit status is the fuzzer's.
#   tools/xlsx/fuzz.sh [seconds] [jobs]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-600}"
jobs="${2:-1}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_xlsx_read xlsx_make_corpus -j8

fuzzer=build-fuzz/tools/xlsx/fuzz_xlsx_read
work=build-fuzz/xlsx-corpus
crashes=build-fuzz/xlsx-crashes
mkdir -p "$work" "$crashes"
build-fuzz/tools/xlsx/xlsx_make_corpus "$work"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
parallel=()
if [ "$jobs" -gt 1 ]; then
  # libFuzzer writes one fuzz-<n>.log per job into the current folder.
  parallel=(-jobs="$jobs" -workers="$jobs")
  cd build-fuzz && fuzzer=tools/xlsx/fuzz_xlsx_read work=xlsx-corpus crashes=xlsx-crashes
fi
status=0
"$fuzzer" "$work" "${parallel[@]}" \
  -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
  -timeout=20 -print_final_stats=1 -artifact_prefix="$crashes/" || status=$?
exit "$status"
