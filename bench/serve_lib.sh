# Shared by the benchmark scripts that drive `serve`: a free port, a fresh server on the work
# folder's data folder, and the first administrator signed in with the terms accepted.
# Source it after setting `exe`; call make_work first unless the script keeps its own folder.

# make_work: a temporary work folder in $work, removed at exit with the server still running.
make_work() {
  work=$(mktemp -d)
  pid=
  trap 'if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; fi; rm -rf "$work"' EXIT
}

# serve_start [NAME=VALUE ...]: starts `serve` on a fresh data folder with those extra
# environment settings, output in $work/stdout and $work/stderr; sets pid and base and waits
# until it answers.
serve_start() {
  local port
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  base="http://127.0.0.1:$port"
  rm -rf "$work/data"
  env KS_DATA_DIR="$work/data" KS_LISTEN="127.0.0.1:$port" KS_CONFIG="$work/none.env" "$@" \
    "$exe" serve </dev/null >"$work/stdout" 2>"$work/stderr" &
  pid=$!
  for _ in $(seq 1 100); do curl -sf "$base/api/health" >/dev/null 2>&1 && break; sleep 0.1; done
}

# sign_in_admin NEW_PASSWORD: signs the first administrator in (cookies in $work/jar), accepts
# the terms and changes the one-time password to NEW_PASSWORD.
sign_in_admin() {
  local first versions
  first=$(tr -d '[:space:]' <"$work/data/initial-admin-password.txt")
  curl -sf -c "$work/jar" -H 'X-KS: 1' "$base/api/auth/login" \
    --data "{\"username\":\"admin\",\"password\":\"$first\"}" >/dev/null
  versions=$(curl -sf "$base/api/legal" | python3 -c 'import json,sys; print(json.dumps(json.load(sys.stdin)["versions"]))')
  curl -sf -b "$work/jar" -H 'X-KS: 1' "$base/api/legal/accept" --data "{\"agree\":true,\"versions\":$versions}" >/dev/null
  curl -sf -b "$work/jar" -c "$work/jar" -H 'X-KS: 1' "$base/api/auth/password" \
    --data "{\"current\":\"$first\",\"new\":\"$1\"}" >/dev/null
}
