# Shared by the end-to-end scripts that drive `serve`: a temporary work folder removed on exit
# (kept when KEEP_WORK is set), a free port, `serve` started on a fresh data folder, requests with
# curl and checks over their JSON bodies, and signing in with the terms accepted.
# Source it after setting `exe`; call `start_serve`, then `sign_in`, `request`, `check`, ...
#
# Nothing here assumes an idle machine: the scripts wait for what they need to see (the server
# answering, a line in its output) with a generous bound, and a port that another program takes
# between choosing and binding it is replaced by a fresh one.

for tool in curl python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/apt/api.txt)"; exit 1; }
done

# How long the server may take to answer, or a line to appear, on a crowded machine.
wait_seconds=120

work=$(mktemp -d)
pid=
cleanup() {
  if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; fi
  if [[ -n ${KEEP_WORK:-} ]]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

# free_port: prints a port that no program listens on at this moment.
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
port=$(free_port)
scheme=http
base="$scheme://127.0.0.1:$port"
failures=0

# The files the running server writes to (set by bring_up).
serve_out=$work/stdout
serve_err=$work/stderr

# fail MESSAGE: counts a failed check. A server that ended on its own makes every later check
# fail as well: that is said once, with the server's exit status and last output, and the
# script ends there.
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
  if [[ -n $pid ]] && ! kill -0 "$pid" 2>/dev/null; then
    local code=0
    wait "$pid" || code=$?
    pid=
    echo "FAIL: serve ended during the run (exit status $code); its last output:"
    tail -n 20 "$serve_err" "$serve_out" | cut -c1-300
    exit 1
  fi
}
ok() { echo "ok: $*"; }

# request METHOD PATH [curl options...]: sets $status, $body and $headers.
request() {
  local method=$1 path=$2
  shift 2
  status=$(curl -s -o "$work/body" -D "$work/headers" -w '%{http_code}' -X "$method" -H 'X-KS: 1' \
    "$@" "$base$path") || true
  body=$(cat "$work/body" 2>/dev/null || true)
  headers=$(tr -d '\r' <"$work/headers" 2>/dev/null || true)
}
# json EXPR: evaluates a Python expression over the last body, bound to `j`.
json() { python3 -c "import json,sys; j=json.loads(sys.stdin.read()); print($1)" <<<"$body"; }
expect_status() {  # expect_status WANT LABEL
  if [[ $status == "$1" ]]; then ok "$2"; else fail "$2: status $status, want $1: $body"; fi
}
expect_code() {  # expect_code STATUS CODE LABEL
  local code
  code=$(json 'j["error"]["code"]' 2>/dev/null || echo none)
  if [[ $status == "$1" && $code == "$2" ]]; then ok "$3"; else fail "$3: $status $code, want $1 $2: $body"; fi
}
check() {  # check PYTHON-CONDITION LABEL
  if [[ $(json "bool($1)" 2>/dev/null) == True ]]; then ok "$2"; else fail "$2: $body"; fi
}

# await_line FILE PATTERN: true once FILE has a line matching the extended regular expression
# PATTERN, false when none came within the bound. Output is written a moment after the server
# starts answering, so a check of it waits rather than looks once.
await_line() {
  local deadline=$((SECONDS + wait_seconds))
  until grep -qE -- "$2" "$1" 2>/dev/null; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# bring_up LAUNCH OUT ERR [curl options...]: calls the function LAUNCH, which starts `serve` in
# the background on $port writing to the files OUT and ERR and sets $pid, then waits until this
# very process says it listens on $port and answers /api/health on $base. When another program
# took the port first, a fresh port is tried. Ends the script with the server's messages when
# the server ends or does not answer within the bound.
bring_up() {
  local launch=$1 out=$2 err=$3
  shift 3
  serve_out=$out
  serve_err=$err
  local attempt
  for attempt in 1 2 3 4 5; do
    base="$scheme://127.0.0.1:$port"
    local seen=0
    [[ -e $out ]] && seen=$(wc -l <"$out")
    "$launch"
    local deadline=$((SECONDS + wait_seconds))
    while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do
      if grep -q "listening on .*:$port " < <(tail -n +"$((seen + 1))" "$out" 2>/dev/null) &&
        curl -sf --max-time 10 "$@" "$base/api/health" >/dev/null 2>&1; then
        return 0
      fi
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      echo "FAIL: serve did not answer on $base within $wait_seconds s: $(tail -5 "$err")"
      exit 1
    fi
    wait "$pid" || true
    pid=
    grep -q "port $port is in use" "$err" || break
    port=$(free_port)
  done
  echo "FAIL: serve ended before it answered: $(tail -5 "$err")"
  exit 1
}

# stop_serve LABEL: sends SIGINT and checks that the server ends cleanly (exit status 0) within
# the bound; one that does not is killed.
stop_serve() {
  kill -INT "$pid"
  local deadline=$((SECONDS + wait_seconds))
  while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    pid=
    fail "$1: still running $wait_seconds s after SIGINT"
    return
  fi
  local code=0
  wait "$pid" || code=$?
  pid=
  ((code == 0)) && ok "$1" || fail "$1: exit status $code after SIGINT"
}

# start_serve: starts `serve` on the work folder's data folder and waits until it answers.
launch_serve() {
  KS_DATA_DIR="$work/data" KS_LISTEN="127.0.0.1:$port" KS_CONFIG="$work/none.env" \
    "$exe" serve </dev/null >>"$work/stdout" 2>>"$work/stderr" &
  pid=$!
}
start_serve() { bring_up launch_serve "$work/stdout" "$work/stderr"; }

# start_managed: starts `serve` as the Manager's child (KS_MANAGED, with the manager token
# $token, which the caller sets), so that the internal routes answer; its standard input, whose
# end would stop the child, stays open through descriptor 3.
launch_managed() {
  rm -f "$work/stdin"
  mkfifo "$work/stdin"
  KS_DATA_DIR="$work/data" KS_LISTEN="127.0.0.1:$port" KS_CONFIG="$work/none.env" \
    KS_MANAGED=1 KS_MANAGER_TOKEN="$token" \
    "$exe" serve <"$work/stdin" >>"$work/stdout" 2>>"$work/stderr" &
  pid=$!
  exec 3>"$work/stdin"
}
start_managed() { bring_up launch_managed "$work/stdout" "$work/stderr"; }

# sign_in NAME PASSWORD: signs in into the jar $work/NAME and accepts the terms.
sign_in() {
  request POST /api/auth/login -c "$work/$1" --data "{\"username\":\"$1\",\"password\":\"$2\"}"
  expect_status 200 "$1 signs in"
  request GET /api/legal
  local versions
  versions=$(json 'json.dumps(j["versions"])')
  request POST /api/legal/accept -b "$work/$1" --data "{\"agree\":true,\"versions\":$versions}"
  expect_status 200 "$1 accepts the terms"
}

# admin_with_password PASSWORD: the first administrator signs in with the one-time password,
# accepts the terms and sets PASSWORD (cookies in $work/admin).
admin_with_password() {
  local first
  first=$(tr -d '[:space:]' <"$work/data/initial-admin-password.txt")
  sign_in admin "$first"
  request POST /api/auth/password -b "$work/admin" -c "$work/admin" \
    --data "{\"current\":\"$first\",\"new\":\"$1\"}"
  expect_status 200 "administrator sets a password"
}

# add_people PASSWORD NAME:ROLE...: the administrator (cookies in $work/admin) adds those people
# with a first password; each signs in, accepts the terms and chooses PASSWORD in its place, as
# every added person must (cookies in $work/NAME).
add_people() {
  local password=$1 first="first-$1" person name
  shift
  for person in "$@"; do
    name=${person%%:*}
    request POST /api/admin/users -b "$work/admin" \
      --data "{\"username\":\"$name\",\"role\":\"${person#*:}\",\"password\":\"$first\"}"
    expect_status 200 "the administrator adds $name"
    sign_in "$name" "$first"
    request POST /api/auth/password -b "$work/$name" -c "$work/$name" \
      --data "{\"current\":\"$first\",\"new\":\"$password\"}"
    expect_status 200 "$name chooses a password"
  done
}

# add_open_sales: the administrator adds a small sales CSV as the source "Sales", open to every
# user, and sets $source_id and $table.
add_open_sales() {
  {
    echo "order_date,region,amount"
    echo "2025-01-03,North,10"
    echo "2025-02-03,South,7"
  } >"$work/sales.csv"
  request POST /api/files -b "$work/admin" -F "file=@$work/sales.csv" -F "name=Sales"
  expect_status 200 "sales file added"
  source_id=$(json 'j["source"]["id"]')
  table=$(json 'j["load"]["table"]')
  request PUT "/api/admin/sources/$source_id" -b "$work/admin" --data '{"visibility":{"min_role":"user"}}'
  expect_status 200 "sales open to every user"
}
