#!/usr/bin/env bash
# The audit trail as a CSV file: a fresh `serve` whose app.db gets ROWS audit entries (default
# 1,000,000) inserted straight into its table, then GET /api/admin/audit/export timed against
# `sqlite3 -csv` writing the same columns of the same rows, newest first, in the same run. The
# server's resident memory is sampled every 50 ms during the export: it should stay flat.
# Usage: bench/audit_csv/audit_csv.sh [path of the executable] [ROWS]
set -euo pipefail

exe=${1:-build/Kestrane}
rows=${2:-1000000}
for tool in curl python3 sqlite3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 1; }
done

source "$(dirname "$0")/../serve_lib.sh"
make_work
serve_start
sign_in_admin audit-csv-password-1

# Details of a few sizes, one with a quote and a comma so that fields need quoting.
sqlite3 "$work/data/app.db" >/dev/null <<SQL
PRAGMA busy_timeout = 10000;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
INSERT INTO audit (at, actor, action, target, detail, ip)
SELECT strftime('%Y-%m-%dT%H:%M:%S', '2026-01-01', '+' || (i / 20) || ' seconds') || '.000000000Z',
       'user' || (i % 50), CASE i % 4 WHEN 0 THEN 'file.add' WHEN 1 THEN 'auth.login'
       WHEN 2 THEN 'settings.change' ELSE 'answer.verify' END,
       'ds_' || (i % 997) || '_sales',
       json_object('rows', i, 'name', 'sales "' || i || '", east.csv', 'bytes', i * 37),
       '10.0.' || (i % 200) || '.' || (i % 250)
FROM n;
SQL

rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status"; }
rss_before=$(rss_kib)
peak=$rss_before
start=$(date +%s.%N)
curl -sf -b "$work/jar" -H 'X-KS: 1' "$base/api/admin/audit/export" -o "$work/ours.csv" &
fetch=$!
while kill -0 "$fetch" 2>/dev/null; do
  now=$(rss_kib)
  ((now > peak)) && peak=$now
  sleep 0.05
done
wait "$fetch"
ours=$(echo "$(date +%s.%N) - $start" | bc)

start=$(date +%s.%N)
sqlite3 -csv "$work/data/app.db" \
  "SELECT at, actor, action, target, detail, ip FROM audit ORDER BY id DESC" >"$work/peer.csv"
peer=$(echo "$(date +%s.%N) - $start" | bc)

lines_ours=$(($(wc -l <"$work/ours.csv") - 1))
lines_peer=$(wc -l <"$work/peer.csv")
printf '| rows | ours (export route) | sqlite3 -csv | ratio | RSS before | RSS peak during |\n'
printf '|---|---|---|---|---|---|\n'
printf '| %d (ours %d lines, peer %d) | %.2f s | %.2f s | %.2f | %d MiB | %d MiB |\n' \
  "$rows" "$lines_ours" "$lines_peer" "$ours" "$peer" "$(echo "$ours / $peer" | bc -l)" \
  $((rss_before / 1024)) $((peak / 1024))
kill -INT "$pid"; wait "$pid" || true; pid=
