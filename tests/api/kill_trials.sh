#!/usr/bin/env bash
# Kill -9 trials against `serve` on a temporary data folder: the process is killed outright
# during a direct add of a generated file, a password change and a dictionary publish, at
# chosen moments, then started again. After every kill the application database passes its
# integrity check, the administrator signs in with exactly one of the two passwords (the new
# one when its change was answered), every files source is whole (all its rows, answering),
# and a publish is either fully in force or still a draft (in force when it was answered).
# A server stopped politely during an add answers "the server is stopping; try again".
# Usage: kill_trials.sh <path of the executable>
# KILL_ROWS (rows of the generated file) and KILL_ADD_DELAYS (seconds into the add) size it.
set -euo pipefail

exe=${1:?usage: kill_trials.sh EXECUTABLE}
source "$(dirname "$0")/e2e_lib.sh"

rows=${KILL_ROWS:-150000}
add_delays=${KILL_ADD_DELAYS:-"0.2 0.5 0.9"}

start_serve
password="correct horse battery staple"
admin_with_password "$password"

python3 - "$work/sales.csv" "$rows" <<'PY'
import random, sys
random.seed(7)
with open(sys.argv[1], "w") as f:
    f.write("order_id,region,amount,day,note\n")
    for i in range(int(sys.argv[2])):
        f.write(f"{i},R{i % 17},{random.randint(1, 99999) / 100},2024-{1 + i % 12:02d}-"
                f"{1 + i % 28:02d},note {i * 7919 % 100003}\n")
PY

# send NAME UNTIL [curl options...]: POSTs as the administrator in the background ($client is
# curl), the reply's status to $work/NAME_status and body to $work/NAME_body, and returns once
# curl has sent the request, however slowly the server takes it: for UNTIL "upload" the whole
# of a file upload, for "head" the head (a small body leaves with it). The moments the trials
# choose are counted from there, not from when curl started.
send() {
  local name=$1 sent
  case $2 in
    upload) sent='completely uploaded|upload completely sent' ;;
    head) sent=$'^> ?\r?$' ;;
  esac
  shift 2
  rm -f "$work/${name}_status" "$work/${name}_body" "$work/${name}_trace"
  curl -sv -o "$work/${name}_body" -w '%{http_code}' -X POST -H 'X-KS: 1' -b "$work/admin" \
    "$@" >"$work/${name}_status" 2>"$work/${name}_trace" &
  client=$!
  await_line "$work/${name}_trace" "$sent" ||
    fail "$name: the request was not sent within $wait_seconds s"
}

# reply NAME: waits for the reply to the request `send NAME` made (curl ends once the reply is
# whole or the connection is gone), then sets $status ("000" for none) and $body.
reply() {
  wait "$client" || true
  status=$(cat "$work/${1}_status" 2>/dev/null || true)
  [[ -n $status ]] || status=000
  body=$(cat "$work/${1}_body" 2>/dev/null || true)
}

# crash: kills the server outright and forgets it.
crash() {
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
}

# store_intact LABEL: the application database of the stopped server passes SQLite's checks.
store_intact() {
  local verdict
  verdict=$(python3 - "$work/data/app.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1], timeout=10)
rows = db.execute("PRAGMA integrity_check").fetchall()
keys = db.execute("PRAGMA foreign_key_check").fetchall()
print("ok" if rows == [("ok",)] and not keys else f"integrity {rows} foreign keys {keys}")
PY
  )
  [[ $verdict == ok ]] && ok "$1: the store is intact" || fail "$1: $verdict"
}

# signs_in PASSWORD: true when the administrator signs in with PASSWORD (cookies in $work/admin).
signs_in() {
  request POST /api/auth/login -c "$work/admin" \
    --data "{\"username\":\"admin\",\"password\":\"$1\"}"
  [[ $status == 200 ]]
}

# restart LABEL: checks the stopped server's store, starts it again and signs in.
restart() {
  store_intact "$1"
  start_serve
  signs_in "$password" || fail "$1: the administrator cannot sign in after the restart: $body"
}

# sources_whole LABEL [NAME]: every files source holds all rows of the file and answers; when
# NAME is given, a source of that name exists.
sources_whole() {
  request GET /api/admin/sources -b "$work/admin"
  local verdict
  verdict=$(python3 -c '
import json, sys
want, rows = sys.argv[1], int(sys.argv[2])
sources = json.loads(sys.stdin.read())["sources"]
bad = [s["name"] for s in sources if s["plugin"] == "files" and
       (s["status"] != "healthy" or (s.get("contents") or {}).get("rows") != rows)]
names = [s["name"] for s in sources]
if bad: print("not whole: " + ", ".join(bad))
elif want and want not in names: print(f"{want} is missing from {names}")
else: print("ok")' "${2:-}" "$rows" <<<"$body")
  [[ $verdict == ok ]] && ok "$1: every files source is whole" || fail "$1: $verdict"
}

# --- A direct add killed at chosen moments.
for delay in $add_delays; do
  name="sales_${delay/./_}"
  send add upload -F "file=@$work/sales.csv" -F "name=$name" "$base/api/files"
  sleep "$delay"
  crash
  reply add
  answered=$status
  restart "add killed after ${delay}s"
  if [[ $answered == 200 ]]; then
    sources_whole "add killed after ${delay}s (answered)" "$name"
  else
    sources_whole "add killed after ${delay}s"
  fi
done

# --- A polite stop during an add asks the person to try again.
send add upload -F "file=@$work/sales.csv" -F "name=sales_stopped" "$base/api/files"
sleep 0.3
kill -INT "$pid"
reply add
wait "$pid" || true
pid=
if [[ $status == 200 ]] || json 'j["error"]["code"] == "KS3-5022"' 2>/dev/null | grep -q True; then
  ok "an add cut short by the stop is answered $status"
else
  fail "an add cut short by the stop: $status $body"
fi
restart "stopped during an add"
sources_whole "stopped during an add"

# --- A password change killed at chosen moments: exactly one password works afterwards.
for delay in 0.05 0.2; do
  new="$password and $delay"
  send pw head --data "{\"current\":\"$password\",\"new\":\"$new\"}" "$base/api/auth/password"
  sleep "$delay"
  crash
  reply pw
  answered=$status
  store_intact "password change killed after ${delay}s"
  start_serve
  if signs_in "$new"; then
    password=$new
    signs_in "${password% and *}" && fail "both the old and the new password sign in"
    signs_in "$password" || fail "the new password stopped working"
    ok "password change killed after ${delay}s: the new password is in force"
  elif [[ $answered == 200 ]]; then
    fail "password change killed after ${delay}s: answered, but the new password is lost"
  elif signs_in "$password"; then
    ok "password change killed after ${delay}s: the old password is in force"
  else
    fail "password change killed after ${delay}s: neither password signs in: $body"
  fi
done

# --- A dictionary publish killed at chosen moments: in force or still a draft, never mixed.
request GET /api/admin/sources -b "$work/admin"
source_id=$(json '[s["id"] for s in j["sources"] if s["plugin"] == "files"][0]' 2>/dev/null || true)
if [[ -z $source_id ]]; then
  send add upload -F "file=@$work/sales.csv" -F "name=sales_whole" "$base/api/files"
  reply add
  [[ $status == 200 ]] || fail "a whole add: status $status: $body"
  source_id=$(json 'j["source"]["id"]')
fi
request GET "/api/dictionary/$source_id" -b "$work/admin"
expect_status 200 "the dictionary page opens"
table=$(json 'j["tables"][0]["ref"]')
for delay in 0.02 0.1; do
  meaning="Order value $delay"
  request PUT "/api/dictionary/$source_id/columns" -b "$work/admin" \
    --data "{\"table\":\"$table\",\"column\":\"amount\",\"fields\":{\"meaning\":\"$meaning\"}}"
  expect_status 200 "a meaning is saved as a draft"
  send pub head --data '' "$base/api/dictionary/$source_id/publish"
  sleep "$delay"
  crash
  reply pub
  answered=$status
  restart "publish killed after ${delay}s"
  request GET "/api/dictionary/$source_id" -b "$work/admin"
  state=$(python3 -c '
import json, sys
page, meaning = json.loads(sys.stdin.read()), sys.argv[1]
column = next(c for t in page["tables"] for c in t["columns"] if c["name"] == "amount")
published = (column["published"] or {}).get("meaning")
draft = (column["draft"] or {}).get("meaning")
if published == meaning and draft is None: print("published")
elif draft == meaning and published != meaning: print("draft")
else: print(f"mixed: published {published!r}, draft {draft!r}")' "$meaning" <<<"$body")
  if [[ $state == published || ($state == draft && $answered != 200) ]]; then
    ok "publish killed after ${delay}s: $state"
  else
    fail "publish killed after ${delay}s (answered $answered): $state"
  fi
done

stop_serve "serve stops after the trials"
store_intact "after the trials"
((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
echo "all kill trials held"
