#!/usr/bin/env bash
# Peak memory and time of the direct file routes end to end: a fresh `serve` per measurement,
# one generated CSV (mixed types, some messy cells) uploaded to the preview route and to the
# route that adds it as a new files source. Memory is the growth of the server's peak resident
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

work=$(mktemp -d)
pid=
cleanup() {
  if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT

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

# measure ROUTE FILE: a fresh server, one upload; prints
# "status seconds handler-seconds growth-ratio peak-MiB".
measure() {
  local route=$1 file=$2 port base first before peak out
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  base="http://127.0.0.1:$port"
  rm -rf "$work/data"
  KS_DATA_DIR="$work/data" KS_LISTEN="127.0.0.1:$port" KS_CONFIG="$work/none.env" "$exe" serve \
    </dev/null >"$work/stdout" 2>"$work/stderr" &
  pid=$!
  for _ in $(seq 1 100); do curl -sf "$base/api/health" >/dev/null 2>&1 && break; sleep 0.1; done
  first=$(tr -d '[:space:]' <"$work/data/initial-admin-password.txt")
  curl -sf -c "$work/jar" -H 'X-KS: 1' "$base/api/auth/login" \
    --data "{\"username\":\"admin\",\"password\":\"$first\"}" >/dev/null
  local versions
  versions=$(curl -sf "$base/api/legal" | python3 -c 'import json,sys; print(json.dumps(json.load(sys.stdin)["versions"]))')
  curl -sf -b "$work/jar" -H 'X-KS: 1' "$base/api/legal/accept" --data "{\"agree\":true,\"versions\":$versions}" >/dev/null
  curl -sf -b "$work/jar" -c "$work/jar" -H 'X-KS: 1' "$base/api/auth/password" \
    --data "{\"current\":\"$first\",\"new\":\"memory-bench-password-1\"}" >/dev/null
  before=$(kib VmRSS)
  out=$(curl -s -o "$work/reply" -w '%{http_code} %{time_total}' -b "$work/jar" -H 'X-KS: 1' \
    -F "file=@$file" "$base$route")
  peak=$(kib VmHWM)
  kill -INT "$pid"; wait "$pid" || true; pid=
  echo "$out $(handler_seconds "$route") $(ratio "$(stat -c %s "$file")" "$before" "$peak") $((peak / 1024))"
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
  for route in /api/files/preview /api/files; do
    read -r code sec handler growth peak_mib < <(measure "$route" "$csv")
    # The handler's time and the growth, each divided by DuckDB's.
    rel=$(python3 -c "import sys; a=sys.argv; print(f'{float(a[1])/float(a[2]):.1f} / {float(a[3])/max(float(a[4]),0.01):.1f}')" "$handler" "$dsec" "$growth" "$dratio")
    printf '%-6s %-19s %6s %8s %8s %10s %9s %13s\n' "${mb}MB" "$route" "$code" "$sec" "$handler" "$growth" "$peak_mib" "$rel"
  done
  rm -f "$csv"
done
