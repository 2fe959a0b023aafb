#!/usr/bin/env bash
# Peak memory of the server while it receives one large upload: a fresh `serve` per route, a
# file of SIZE_MB megabytes (default 200, the default upload limit), and the growth of the
# server's peak resident memory (VmHWM) over its resident memory before the upload, as a
# multiple of the file size. The import wizard's upload route stages the file to disk from the
# body the transport holds; the direct preview route, measured in the same run as the peer,
# reads and analyses the whole file in memory.
# Usage: bench/api/upload_memory.sh [path of the executable] [SIZE_MB]
set -euo pipefail

exe=${1:-build/Kestrane}
size_mb=${2:-200}
for tool in curl python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/apt/api.txt)"; exit 1; }
done

source "$(dirname "$0")/../serve_lib.sh"
make_work

python3 - "$work/upload.csv" "$size_mb" <<'PY'
import sys
path, size = sys.argv[1], int(sys.argv[2]) * 1000 * 1000
line = "2025-01-03,North,Shipped,1234.50,some words of a note\n"
with open(path, "w") as out:
    out.write("order_date,region,status,amount,note\n")
    written = 0
    block = line * 10000
    while written + len(block) <= size:
        out.write(block)
        written += len(block)
PY
file_bytes=$(stat -c %s "$work/upload.csv")

kib() { awk -v key="$1:" '$1 == key {print $2}' "/proc/$pid/status"; }

# measure ROUTE: starts a fresh server, uploads the file to ROUTE, prints the peak growth ratio.
measure() {
  local route=$1 before peak code
  serve_start
  sign_in_admin memory-bench-password-1
  before=$(kib VmRSS)
  code=$(curl -s -o "$work/reply" -w '%{http_code}' -b "$work/jar" -H 'X-KS: 1' \
    -F "file=@$work/upload.csv" "$base$route")
  peak=$(kib VmHWM)
  kill -INT "$pid"; wait "$pid" || true; pid=
  python3 - "$route" "$code" "$before" "$peak" "$file_bytes" <<'PY'
import sys
route, code, before, peak, size = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
growth = (peak - before) * 1024
print(f"{route:24s} status {code}  rss before {before // 1024} MiB  peak {peak // 1024} MiB  "
      f"growth {growth / size:.2f}x the file")
PY
}

echo "file: $((file_bytes / 1000000)) MB"
measure /api/files/sessions
measure /api/files/preview
