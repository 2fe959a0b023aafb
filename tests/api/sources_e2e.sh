#!/usr/bin/env bash
# Data sources and uploads against `serve` on a temporary data folder: the audit trail names
# secrets only; a host change without the password is refused naming the password field; the
# upload form limits hold at the limit and refuse one over; the staging folder is empty after
# refused and aborted uploads (a client that disconnects mid-body included); one person's second
# upload waits for the first while another person's does not; the set-aside rows download is
# masked for a power user and passes the cell guard.
# Usage: sources_e2e.sh <path of the executable> <path of libduckdb.so>
set -euo pipefail

exe=${1:?usage: sources_e2e.sh EXECUTABLE LIBDUCKDB}
libduckdb=${2:?usage: sources_e2e.sh EXECUTABLE LIBDUCKDB}
source "$(dirname "$0")/e2e_lib.sh"
start_serve

password="correct horse battery staple"
admin_with_password "$password"
add_people "$password" pat:power_user kim:power_user

# --- Secrets in the audit trail, and a host change without the password.
request POST /api/admin/sources -b "$work/admin" --data '{"plugin":"postgres","name":"Warehouse",
  "settings":{"host":"db1.internal","port":"5432","database":"sales","user":"reader"},
  "secrets":{"password":"Tr0ub4dor-secret"}}'
expect_status 200 "a live source is saved"
live_id=$(json 'j["source"]["id"]')
check 'j["source"]["secrets_stored"] == ["password"]' "the source shows its secret by name"
audit=$(python3 - "$work/data/app.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1], timeout=10)
print("\n".join(row[0] for row in db.execute("SELECT detail FROM audit WHERE action LIKE 'source.%'")))
PY
)
if grep -q '"secrets_set":\["password"\]' <<<"$audit" && ! grep -q 'Tr0ub4dor' <<<"$audit"; then
  ok "the audit trail names the secret set, never its value"
else
  fail "audit detail: $audit"
fi
request PUT "/api/admin/sources/$live_id" -b "$work/admin" \
  --data '{"settings":{"host":"db2.internal","port":"5432","database":"sales","user":"reader"}}'
expect_code 400 KS3-3005 "a host change without the password is refused"
check 'j["error"]["extra"]["field"] == "password"' "the refusal names the password field"

# --- Form limits, at the limit and one over, on the wizard's upload route.
staging="$work/data/imports/.incoming"
staged_count() { if [[ -d $staging ]]; then find "$staging" -type f | wc -l; else echo 0; fi; }
# form KIND N: writes a multipart body to $work/form and its boundary to $work/boundary.
form() {
  python3 - "$1" "$2" "$work" <<'PY'
import sys
kind, n, work = sys.argv[1], int(sys.argv[2]), sys.argv[3]
b = "e2e-boundary"
parts = []
def field(name, value, filename=None):
    disp = f'form-data; name="{name}"' + (f'; filename="{filename}"' if filename is not None else "")
    parts.append(f"--{b}\r\nContent-Disposition: {disp}\r\n\r\n{value}\r\n")
if kind == "parts":  # 32 fields, then file parts up to n parts in all (the direct routes keep the last file)
    for i in range(32): field(f"f{i}", "v")
    for i in range(n - 33): field("file", "a,b\n1,2\n", "a.csv")
elif kind == "fields":
    for i in range(n): field(f"f{i}", "v")
elif kind == "value":
    field("note", "n" * n)
elif kind == "name":
    field("n" * n, "v")
elif kind == "filename":
    field("file", "a,b\n1,2\n", "f" * (n - 4) + ".csv")
if kind != "filename":
    field("file", "a,b\n1,2\n", "a.csv")
open(f"{work}/form", "w").write("".join(parts) + f"--{b}--\r\n")
PY
}
limit_case() {  # limit_case KIND AT WANT-DETAIL [ROUTE]
  local route=${4:-/api/files/sessions}
  form "$1" "$2"
  request POST "$route" -b "$work/pat" -H 'Content-Type: multipart/form-data; boundary=e2e-boundary' \
    --data-binary "@$work/form"
  if [[ $status == 200 ]]; then
    ok "$1 at $2 is read"
    if [[ $route == /api/files/sessions ]]; then
      request DELETE "/api/files/sessions/$(json 'j["session"]["id"]')" -b "$work/pat"
    fi
  else
    fail "$1 at $2: $status $body"
  fi
  form "$1" $(($2 + 1))
  request POST "$route" -b "$work/pat" -H 'Content-Type: multipart/form-data; boundary=e2e-boundary' \
    --data-binary "@$work/form"
  local detail
  detail=$(json 'j["error"]["detail"]' 2>/dev/null || echo none)
  if [[ $status == 400 && $detail == "$3" ]]; then ok "$1 at $2 + 1 is refused"; else fail "$1 at $2 + 1: $status $body"; fi
  [[ $(staged_count) == 0 ]] && ok "nothing staged after $1 over its limit" || fail "staged files left after $1"
}
limit_case fields 32 "the form has more than 32 fields"
limit_case parts 48 "the form has more than 48 parts" /api/files/preview
limit_case value 65536 'the form field "note" is longer than 64 KB'
limit_case name 64 "a form field's name is longer than 64 characters"
limit_case filename 255 "a file name is longer than 255 characters"

# --- A refused upload and one whose client disconnects mid-body leave nothing staged.
for i in $(seq 1 11); do echo "a,b" >"$work/f$i.csv"; done
args=()
for i in $(seq 1 11); do args+=(-F "file=@$work/f$i.csv"); done
request POST /api/files/sessions -b "$work/pat" "${args[@]}"
expect_code 400 KS3-5002 "an eleventh file is refused"
[[ $(staged_count) == 0 ]] && ok "nothing staged after the refusal" || fail "staged files left after the refusal"
cookie=$(awk '$6 == "ks3_session" {print $7}' "$work/pat")
python3 - "$port" "$cookie" <<'PY'
import socket, sys, time
port, cookie = int(sys.argv[1]), sys.argv[2]
s = socket.create_connection(("127.0.0.1", port))
head = (f"POST /api/files/sessions HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nX-KS: 1\r\n"
        f"Cookie: ks3_session={cookie}\r\n"
        "Content-Type: multipart/form-data; boundary=cut\r\nContent-Length: 50000000\r\n\r\n")
s.sendall(head.encode())
s.sendall(b'--cut\r\nContent-Disposition: form-data; name="file"; filename="big.csv"\r\n\r\n')
s.sendall(b"a,b\n" * 1000000)
time.sleep(0.3)
s.close()
PY
sleep 0.5
[[ $(staged_count) == 0 ]] && ok "nothing staged after a client left mid-body" || fail "staged files left after a disconnect"
request GET /api/health
expect_status 200 "the server serves on after the disconnect"

# --- One person's uploads one at a time; another person's go ahead.
python3 - "$work/big.csv" <<'PY'
import sys
with open(sys.argv[1], "w") as out:
    out.write("day,region,amount,note\n")
    for i in range(400000):
        out.write(f"2025-01-{i % 28 + 1:02d},R{i % 50},{i % 997}.5,row {i}\n")
PY
# Each attempt sends pat's big direct add, then pat's and kim's small wizard uploads; the server's
# log says when each handler ran. pat's second upload must have waited whenever it arrived while
# the first ran; kim's never waits. An attempt where pat's second came after the first ended
# shows nothing and is tried again (as does one where it came before the first began).
waits=unknown
for attempt in 1 2 3 4; do
  waits=$(python3 - "$port" "$work" "$attempt" <<'PY'
import datetime, json, socket, sys, threading, time
port, work, attempt = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
def jar(name):
    for line in open(f"{work}/{name}"):
        f = line.rstrip("\n").split("\t")
        if len(f) == 7 and f[5] == "ks3_session":
            return f[6]
def send(name, payload, path="/api/files/sessions", file_name="a.csv"):
    b = "wait-boundary"
    body = (f'--{b}\r\nContent-Disposition: form-data; name="file"; filename="{file_name}"\r\n\r\n'.encode()
            + payload + f"\r\n--{b}--\r\n".encode())
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall((f"POST {path} HTTP/1.1\r\nHost: x\r\nX-KS: 1\r\nConnection: close\r\n"
               f"Cookie: ks3_session={jar(name)}\r\nContent-Type: multipart/form-data; boundary={b}\r\n"
               f"Content-Length: {len(body)}\r\n\r\n").encode() + body)
    return s
ids = {}
def wait(label, s):
    data = b""
    while chunk := s.recv(65536):
        data += chunk
    head = data.split(b"\r\n\r\n", 1)[0].decode()
    for line in head.split("\r\n"):
        if line.lower().startswith("x-request-id:"):
            ids[label] = line.split(":", 1)[1].strip()
# A direct add loads, tests and profiles the file: long enough to arrive during it.
first = send("pat", open(f"{work}/big.csv", "rb").read(), "/api/files", f"big{attempt}.csv")
time.sleep(0.6 * attempt)  # the first's body is still being read for a while
second, other = send("pat", b"a,b\n1,2\n"), send("kim", b"a,b\n1,2\n")
threads = [threading.Thread(target=wait, args=a) for a in (("first", first), ("second", second), ("other", other))]
for t in threads: t.start()
for t in threads: t.join()
time.sleep(0.2)
runs = {}
for line in open(f"{work}/stdout"):
    try:
        record = json.loads(line)
    except ValueError:
        continue
    for label, rid in ids.items():
        if record.get("request_id") == rid and record.get("msg") == "http":
            end = datetime.datetime.fromisoformat(record["time"][:26]).timestamp()
            runs[label] = (end - record["ms"] / 1000, end, record["status"])
if len(runs) < 3 or any(run[2] != 200 for run in runs.values()):
    print("failed", runs)
elif not runs["first"][0] <= runs["second"][0] < runs["first"][1] - 0.005:
    print("unknown")
    print(attempt, {k: (round(v[0] % 100, 3), round(v[1] % 100, 3)) for k, v in runs.items()}, file=sys.stderr)
# The slot is given up as the first's handler ends, a moment before the first's own log line.
elif runs["second"][1] >= runs["first"][1] - 0.05 and runs["other"][1] < runs["first"][1] - 0.05:
    print("yes")
else:
    print("no", runs)
PY
)
  [[ $waits == unknown ]] || break
done
case $waits in
  yes) ok "pat's second upload waited for the first; kim's did not" ;;
  unknown) ok "pat's uploads never overlapped in four tries (nothing to see)" ;;
  *) fail "upload slots: $waits" ;;
esac

# --- The set-aside rows download: masked for a power user and guarded.
printf 'email,amount\nann@example.com,1\n' >"$work/people.csv"
request POST /api/files -b "$work/pat" -F "file=@$work/people.csv" -F "name=People"
expect_status 200 "a file of people is added"
people=$(json 'j["source"]["id"]')
dataset=$(json 'j["load"]["dataset_id"]')
# Rows set aside as a load leaves them, written while the server is stopped.
kill -INT "$pid"
wait "$pid" || true
pid=
python3 - "$libduckdb" "$(find "$work/data" -name files.duckdb | head -1)" "$dataset" <<'PY'
import ctypes, sys
lib = ctypes.CDLL(sys.argv[1])
db, con = ctypes.c_void_p(), ctypes.c_void_p()
assert lib.duckdb_open(sys.argv[2].encode(), ctypes.byref(db)) == 0, "open"
assert lib.duckdb_connect(db, ctypes.byref(con)) == 0, "connect"
table = f"_dq_quarantine_{int(sys.argv[3])}"
for sql in (f'CREATE TABLE "{table}" (data_row BIGINT, reason VARCHAR, source_file VARCHAR, '
            'set_aside_at VARCHAR, load_id BIGINT, email VARCHAR, amount VARCHAR)',
            f"""INSERT INTO "{table}" VALUES
                (3, 'amount "12x" is not a number', 'people.csv', 't', 1, 'bob@example.com', '=12x'),
                (4, 'blank', 'people.csv', 't', 1, '@cmd', '+SUM(A1)')"""):
    result = ctypes.create_string_buffer(256)
    assert lib.duckdb_query(con, sql.encode(), result) == 0, sql
    lib.duckdb_destroy_result(result)
lib.duckdb_disconnect(ctypes.byref(con))
lib.duckdb_close(ctypes.byref(db))
PY
start_serve
request GET "/api/files/sources/$people/set-aside" -b "$work/pat"
expect_status 200 "a power user downloads the set-aside rows"
csv=$body
if grep -q "example.com" <<<"$csv"; then fail "a personal value shows: $csv"; else ok "personal values are masked"; fi
if grep -q '""12x""' <<<"$csv"; then fail "a quoted value of a reason shows: $csv"; else ok "quoted values in reasons are hidden"; fi
if python3 - "$csv" <<'PY'; then ok "every cell passes the guard"; else fail "an unguarded cell: $csv"; fi
import csv, io, sys
rows = list(csv.reader(io.StringIO(sys.argv[1])))
assert rows[0][:2] == ["data_row", "reason"] and len(rows) == 3, rows
for row in rows:
    for cell in row:
        assert not (cell[:1] in ("=", "+", "-", "@") and not cell.lstrip("-+").replace(".", "").isdigit()), cell
PY
request GET "/api/files/sources/$people/set-aside" -b "$work/admin"
if grep -q "bob@example.com" <<<"$body" && grep -q "'=12x" <<<"$body"; then
  ok "an administrator sees the values, guarded"
else
  fail "administrator's download: $body"
fi

if [[ $failures -gt 0 ]]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
