#!/usr/bin/env bash
# Peak memory and time of the file routes end to end: a fresh `serve` per measurement, one
# generated CSV (mixed types, some messy cells) uploaded to the direct preview route, to the
# direct route that adds it as a new files source, and through the import wizard (upload into a
# new import, the item's analysis, every recommended choice taken, added as a new source; the
# peak is read after each step, so each line holds the peak so far). Memory is the growth of the server's peak resident
# memory (VmHWM) over its resident memory just before the upload, as a multiple of the file
# size; time is the request's time as curl sees it. The peer, in the same run and on the same
# file: DuckDB's CREATE TABLE AS SELECT * FROM read_csv(...) in a process of its own, measured
# the same way.
# Usage: bench/files_add/add_memory.sh [build folder] [SIZE_MB ...]   (default: build 20 200)
set -euo pipefail

build=${1:-build}
shift || true
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(20 200)
exe=$build/Kestrane
tool=$build/bench/files_add/bm_files_add
for need in curl python3; do
  command -v "$need" >/dev/null || { echo "$need is missing (scripts/apt/api.txt)"; exit 1; }
done
[[ -x $exe && -x $tool ]] || { echo "build $exe and $tool first"; exit 1; }

source "$(dirname "$0")/../serve_lib.sh"
make_work

kib() { awk -v key="$1:" '$1 == key {print $2}' "/proc/$pid/status"; }

# ratio BYTES BEFORE_KIB PEAK_KIB: the growth as a multiple of the file.
ratio() { python3 -c "import sys; print(f'{(int(sys.argv[3]) - int(sys.argv[2])) * 1024 / int(sys.argv[1]):.2f}')" "$@"; }

# handler_seconds ROUTE: the time the server's request log gives the route, upload reception
# excluded (the log line is written once the reply is).
handler_seconds() {
  python3 - "$1" "$work/stdout" <<'PY'
import json, sys
route, log = sys.argv[1], sys.argv[2]
ms = [json.loads(l)["ms"] for l in open(log) if '"msg":"http"' in l and json.loads(l).get("path") == route]
print(f"{ms[-1] / 1000:.3f}" if ms else "-")
PY
}

# start: a fresh server with a signed-in admin; sets pid, base and before (KiB resident).
start() {
  serve_start
  sign_in_admin memory-bench-password-1
  before=$(kib VmRSS)
}

stop() { kill -INT "$pid"; wait "$pid" || true; pid=; }

# call METHOD ROUTE LOG_ROUTE [curl arguments...]: one request; prints "status seconds
# handler-seconds"; the reply is left in $work/reply.
call() {
  local method=$1 route=$2 log_route=$3 out
  shift 3
  out=$(curl -s -o "$work/reply" -w '%{http_code} %{time_total}' -X "$method" -b "$work/jar" \
    -H 'X-KS: 1' "$@" "$base$route")
  echo "$out $(handler_seconds "$log_route")"
}

# peak_now BYTES: "growth-ratio peak-MiB" of the server so far.
peak_now() {
  local peak
  peak=$(kib VmHWM)
  echo "$(ratio "$1" "$before" "$peak") $((peak / 1024))"
}

# measure ROUTE FILE: a fresh server, one upload; prints
# "status seconds handler-seconds growth-ratio peak-MiB".
measure() {
  local route=$1 file=$2 line
  start
  line=$(call POST "$route" "$route" -F "file=@$file")
  echo "$line $(peak_now "$(stat -c %s "$file")")"
  stop
}

# reply_field PYTHON-EXPRESSION: a value of the last reply (bound as r).
reply_field() { python3 -c "import json,sys; r=json.load(open(sys.argv[1])); print($1)" "$work/reply"; }

# wizard FILE: a fresh server, the file through the import wizard; prints one line per step,
# "step status seconds handler-seconds growth-ratio peak-MiB".
wizard() {
  local file=$1 bytes session item
  bytes=$(stat -c %s "$file")
  start
  echo "upload $(call POST /api/files/sessions /api/files/sessions -F "file=@$file") $(peak_now "$bytes")"
  session=$(reply_field 'r["session"]["id"]')
  item=$(reply_field 'r["session"]["items"][0]["id"]')
  local at=/api/files/sessions/$session/items/$item
  echo "analysis $(call GET "$at" "$at") $(peak_now "$bytes")"
  echo "decide $(call POST "$at/decisions" "$at/decisions" --data '{"all_recommended":true}') $(peak_now "$bytes")"
  echo "add $(call POST "/api/files/sessions/$session/add" "/api/files/sessions/$session/add" \
    --data "{\"items\":[$item]}") $(peak_now "$bytes")"
  stop
}

# seconds: the whole request as curl sees it; handler: the same without receiving the upload.
printf '%-6s %-19s %6s %8s %8s %10s %9s %13s\n' file step status seconds handler "peak÷file" "peak MiB" "÷DuckDB t/m"
for mb in "${sizes[@]}"; do
  csv=$work/upload$mb.csv
  "$tool" gen "$csv" "$mb"
  bytes=$(stat -c %s "$csv")
  read -r dsec dbefore dpeak < <("$tool" duck "$csv")
  dratio=$(ratio "$bytes" "$dbefore" "$dpeak")
  printf '%-6s %-19s %6s %8s %8s %10s %9s %13s\n' "${mb}MB" "DuckDB read_csv" - "$dsec" "$dsec" "$dratio" $((dpeak / 1024)) "1 / 1"
  # row FILE-LABEL STEP STATUS SECONDS HANDLER GROWTH PEAK-MIB: one line, with the handler's
  # time and the growth each divided by DuckDB's.
  row() {
    local rel
    rel=$(python3 -c "import sys; a=sys.argv; print(f'{float(a[1])/float(a[2]):.1f} / {float(a[3])/max(float(a[4]),0.01):.1f}')" "$5" "$dsec" "$6" "$dratio")
    printf '%-6s %-19s %6s %8s %8s %10s %9s %13s\n' "$1" "$2" "$3" "$4" "$5" "$6" "$7" "$rel"
  }
  for route in /api/files/preview /api/files; do
    read -r code sec handler growth peak_mib < <(measure "$route" "$csv")
    row "${mb}MB" "$route" "$code" "$sec" "$handler" "$growth" "$peak_mib"
  done
  while read -r step code sec handler growth peak_mib; do
    row "${mb}MB" "wizard $step" "$code" "$sec" "$handler" "$growth" "$peak_mib"
  done < <(wizard "$csv")
  rm -f "$csv"
done
