#!/usr/bin/env bash
# The administrators' log page and support bundle against `serve` on a temporary data folder
# with rotated log copies planted before the start: lines come newest first across the files
# with secrets masked and the limits kept, and the bundle downloads under its cleaned name with
# every entry in pax form and no planted secret left anywhere inside it.
# Usage: admin_logs_e2e.sh <path of the executable>
set -euo pipefail

exe=${1:?usage: admin_logs_e2e.sh EXECUTABLE}
source "$(dirname "$0")/e2e_lib.sh"
command -v tar >/dev/null || { echo "FAIL: tar is not installed (scripts/apt/api.txt)"; exit 1; }

mkdir -p "$work/data/logs"
python3 - "$work/data/logs" <<'PY'
import json, sys
logs = sys.argv[1]
def line(t, level, msg, **extra):
    return json.dumps({"time": t, "level": level, "msg": msg, **extra}) + "\n"
with open(f"{logs}/kestrane.jsonl.1", "w") as out:
    for i in range(120):
        out.write(line(f"2026-01-01T00:{i // 60:02d}:{i % 60:02d}Z", "ERROR", f"older {i}"))
    out.write(line("2026-01-01T01:00:00Z", "ERROR", "connect failed password=hunter2-planted",
                   err="Bearer abcdefghijklmnopqrstuvwxyz0123456789"))
    out.write('{"time":"2026-01-01T01:00:01Z","level":"WARN","msg":"k","api_key":"sk-planted-key-0123456789abcdef","big":123456789012345678901}\n')
with open(f"{logs}/kestrane.jsonl.2", "w") as out:
    out.write(line("2025-12-31T00:00:00Z", "ERROR", "oldest"))
PY

start_serve
password="correct horse battery staple"
admin_with_password "$password"
add_people "$password" ann:user

request GET /api/admin/logs -b "$work/ann"
expect_code 403 KS3-1003 "a user cannot read the log"

request GET /api/admin/logs -b "$work/admin"
expect_status 200 "the administrator reads the log"
check "len(j['lines']) == 100 and j['log_dir'].endswith('/logs')" "100 lines by default, with the folder"
check "all(l['level'] in ('WARN', 'ERROR') for l in j['lines'])" "WARN and above by default"
# serve's own start-up warnings come first; the planted lines follow, newest first.
check "[l['message'] for l in j['lines'] if l['time'].startswith('2026-01-01')][:3] == ['k', 'connect failed password=[REDACTED]', 'older 119']" \
  "newest first across the files, a planted password masked"
check "'hunter2' not in json.dumps(j) and 'abcdefghijklmnopqrstuvwxyz' not in json.dumps(j)" \
  "no planted password or bearer token in the reply"

request GET "/api/admin/logs?limit=501&level=error" -b "$work/admin"
check "len(j['lines']) == 100 and all(l['level'] == 'ERROR' for l in j['lines'])" \
  "limit=501 gives 100, level in any case"
request GET "/api/admin/logs?limit=500&level=debug" -b "$work/admin"
check "len(j['lines']) > 120 and j['lines'][-1]['message'] == 'oldest'" \
  "limit=500 reads on into the older copies"

# download PATH FILE: a binary reply saved to FILE, with $status and $headers set.
download() {
  status=$(curl -s -o "$2" -D "$work/headers" -w '%{http_code}' -H 'X-KS: 1' -b "$work/admin" \
    "$base$1") || true
  headers=$(tr -d '\r' <"$work/headers")
  body=
}
download "/api/admin/support-bundle?case=INC-42/a%20b" "$work/bundle.tgz"
expect_status 200 "the bundle downloads"
if grep -qiE '^content-disposition: attachment; filename="kestrane_INC-42ab_[0-9]{8}_[0-9]{6}\.tar\.gz"' \
  <<<"$headers"; then ok "the bundle is named by the cleaned case"; else fail "bundle name: $headers"; fi
grep -qi '^content-type: application/gzip' <<<"$headers" && ok "sent as gzip" || fail "type: $headers"

listing=$(tar -tvzf "$work/bundle.tgz")
names=$(tar -tzf "$work/bundle.tgz" | tr '\n' ' ')
want="manifest.json logs/kestrane.jsonl logs/kestrane.jsonl.1 logs/kestrane.jsonl.2 audit_log.csv MANIFEST.txt "
[[ $names == "$want" ]] && ok "entries in order" || fail "entries: $names"
if grep -qvE '^-rw-r--r-- 0/0 ' <<<"$listing"; then fail "modes or owners: $listing"; else ok "0644, owner 0/0"; fi
python3 - "$work/bundle.tgz" <<'PY' && ok "pax headers carry the times" || fail "no pax times"
import sys, tarfile
with tarfile.open(sys.argv[1], "r:gz") as t:
    members = t.getmembers()
    # One start time with its fraction, carried by a pax header before every entry.
    assert members and all("." in m.pax_headers.get("mtime", "") for m in members)
    assert len({m.pax_headers["mtime"] for m in members}) == 1
PY

mkdir -p "$work/unpacked"
tar -xzf "$work/bundle.tgz" -C "$work/unpacked"
if grep -rqE 'hunter2|sk-planted|abcdefghijklmnopqrstuvwxyz|correct horse' "$work/unpacked"; then
  fail "a planted secret survived: $(grep -rlE 'hunter2|sk-planted|abcdefghij' "$work/unpacked")"
else
  ok "no planted secret survives in the bundle"
fi
grep -q '"big":123456789012345678901' "$work/unpacked/logs/kestrane.jsonl.1" &&
  ok "a redacted line keeps its numbers as written" || fail "the big number changed"
python3 - "$work/unpacked" <<'PY' && ok "manifest and audit rows" || fail "manifest or audit rows"
import csv, json, sys
root = sys.argv[1]
m = json.load(open(f"{root}/manifest.json"))
assert m["case_id"] == "INC-42/a b", m
assert list(m)[:2] == ["case_id", "generated_at"] and m["edition"] == "server"
assert "environment_report" in m and m["product"]
rows = list(csv.DictReader(open(f"{root}/audit_log.csv", newline="")))
assert rows and any(r["action"] == "user.create" for r in rows), rows
assert all(r["user_id"] == "" for r in rows)
summary = open(f"{root}/MANIFEST.txt").read().splitlines()
assert summary[2] == "Date range: (all) to (all)" and summary[3] == "Log files included: 3", summary
PY

request GET /api/admin/audit -b "$work/admin"
check "any(e['action'] == 'support.bundle' and e['detail']['bytes'] > 0 for e in j['entries'])" \
  "the bundle is audited with its size"
download /api/admin/support-bundle "$work/plain.tgz"
grep -qiE 'filename="kestrane_logs_[0-9]{8}_[0-9]{6}\.tar\.gz"' <<<"$headers" &&
  ok "no case: named logs" || fail "no-case name: $headers"

stop_serve "serve stops cleanly"
((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
echo "all admin log checks passed"
