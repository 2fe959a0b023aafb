# Shared by the end-to-end scripts that drive `serve`: a temporary work folder removed on exit
# (kept when KEEP_WORK is set), a free port, `serve` started on a fresh data folder, requests with
# curl and checks over their JSON bodies, and signing in with the terms accepted.
# Source it after setting `exe`; call `start_serve`, then `sign_in`, `request`, `check`, ...

for tool in curl python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/apt/api.txt)"; exit 1; }
done

work=$(mktemp -d)
pid=
cleanup() {
  if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; fi
  if [[ -n ${KEEP_WORK:-} ]]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
base="http://127.0.0.1:$port"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

# request METHOD PATH [curl options...]: sets $status and $body.
request() {
  local method=$1 path=$2
  shift 2
  status=$(curl -s -o "$work/body" -w '%{http_code}' -X "$method" -H 'X-KS: 1' "$@" "$base$path") || true
  body=$(cat "$work/body" 2>/dev/null || true)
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

# start_serve: starts `serve` on the work folder's data folder and waits until it answers.
start_serve() {
  KS_DATA_DIR="$work/data" KS_LISTEN="127.0.0.1:$port" KS_CONFIG="$work/none.env" \
    "$exe" serve </dev/null >>"$work/stdout" 2>>"$work/stderr" &
  pid=$!
  for _ in $(seq 1 100); do
    curl -sf "$base/api/health" >/dev/null 2>&1 && break
    sleep 0.1
  done
}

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
