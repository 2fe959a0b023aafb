#!/usr/bin/env bash
# Starts `serve` on a temporary data folder and a free port and walks through what a browser,
# an operator and the Manager do: health and security headers, the state-change header, the
# first administrator's forced password change, the terms, the sign-in throttle, two-step
# enrolment, the drain and the internal routes, malformed requests, and a clean stop on SIGINT;
# then the same server over HTTPS with a certificate made for the run.
# Usage: serve_e2e.sh <path of the executable>
set -euo pipefail

exe=${1:?usage: serve_e2e.sh EXECUTABLE}
for tool in oathtool openssl; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/apt/api.txt)"; exit 1; }
done
source "$(dirname "$0")/e2e_lib.sh"
token=$(python3 -c 'import secrets; print(secrets.token_hex(32))')

# Start the server as the Manager's child would be started, listening on every address so that
# the internal routes can also be tried from a non-loopback address of this machine. Its
# standard input stays open through descriptor 3: its end would stop the Manager's child.
launch_child() {
  rm -f "$work/stdin"
  mkfifo "$work/stdin"
  KS_DATA_DIR="$work/data" KS_LISTEN="0.0.0.0:$port" KS_CONFIG="$work/none.env" \
    KS_TRUSTED_PROXIES=127.0.0.1 KS_MANAGED=1 KS_MANAGER_TOKEN="$token" \
    "$exe" serve <"$work/stdin" >>"$work/stdout" 2>>"$work/stderr" &
  pid=$!
  exec 3>"$work/stdin"
}
bring_up launch_child "$work/stdout" "$work/stderr"

# The start messages: the warning is written a moment after the server starts answering.
await_line "$work/stdout" "listening on 0\.0\.0\.0:$port " && ok "start line" || fail "start line: $(cat "$work/stdout")"
await_line "$work/stderr" "initial-admin-password\.txt" && ok "first password named" || fail "first password not named"
await_line "$work/stderr" "Warning: serving plain HTTP on a network address" && ok "plain HTTP warning" ||
  fail "no plain HTTP warning"

# Health with the security headers.
request GET /api/health
expect_status 200 "health"
for header in "X-Content-Type-Options: nosniff" "X-Frame-Options: DENY" "Referrer-Policy: no-referrer" \
  "Cache-Control: no-store" "Cross-Origin-Opener-Policy: same-origin" "Content-Security-Policy: default-src 'self'"; do
  grep -qi "^$header" <<<"$headers" && ok "header $header" || fail "health lacks $header"
done
grep -qiE '^X-Request-Id: [0-9a-f]{16}$' <<<"$headers" && ok "request id" || fail "no request id"

status=$(curl -s -o "$work/body" -w '%{http_code}' -d '{"username":"admin","password":"x"}' "$base/api/auth/login")
body=$(cat "$work/body")
expect_code 400 KS3-5002 "POST without X-KS refused"

request GET /api/me
expect_code 401 KS3-1001 "no cookie"

# The first administrator signs in with the one-time password and must accept the terms and
# change the password before anything else.
first=$(tr -d '[:space:]' <"$work/data/initial-admin-password.txt")
jar="$work/jar"
request POST /api/auth/login -c "$jar" --data "{\"username\":\"admin\",\"password\":\"$first\"}"
expect_status 200 "first administrator signs in"
[[ $(json 'j["must_change_password"]') == True ]] && ok "password change forced" || fail "no forced change: $body"

request GET /api/admin/users -b "$jar"
expect_code 403 KS3-1019 "terms not accepted: guarded route refused"
request POST /api/auth/password -b "$jar" --data '{"current":"x","new":"y"}'
expect_code 403 KS3-1019 "password change waits for the terms"
request GET /api/legal
versions=$(json 'json.dumps(j["versions"])')
request POST /api/legal/accept -b "$jar" --data "{\"agree\":true,\"versions\":$versions}"
expect_status 200 "terms accepted"
request GET /api/admin/users -b "$jar"
expect_code 403 KS3-1004 "password change pending"
new_password="correct horse battery staple"
request POST /api/auth/password -b "$jar" -c "$jar" \
  --data "{\"current\":\"$first\",\"new\":\"$new_password\"}"
expect_status 200 "password changed"
[[ ! -e $work/data/initial-admin-password.txt ]] && ok "first password file removed" || fail "file kept"
request GET /api/me -b "$jar"
[[ $(json 'j["user"]["must_change_password"]') == False ]] && ok "me after change" || fail "me: $body"

# The throttle: five failures from one client address, then even the right password is refused.
for attempt in 1 2 3 4 5; do
  request POST /api/auth/login -H 'X-Forwarded-For: 203.0.113.7' \
    --data '{"username":"admin","password":"wrong password"}'
  expect_code 401 KS3-1002 "bad sign-in $attempt"
done
request POST /api/auth/login -H 'X-Forwarded-For: 203.0.113.7' \
  --data "{\"username\":\"admin\",\"password\":\"$new_password\"}"
expect_code 429 KS3-1008 "sixth sign-in throttled"

# Two-step enrolment with a code from oathtool, then a sign-in with a recovery code.
request POST /api/me/mfa/setup -b "$jar" --data "{\"password\":\"$new_password\"}"
expect_status 200 "two-step setup"
secret=$(json 'j["secret"].replace(" ", "")')
code=$(oathtool --totp -b "$secret")
request POST /api/me/mfa/enable -b "$jar" --data "{\"code\":\"$code\"}"
expect_status 200 "two-step on"
[[ $(json 'len(j["recovery_codes"])') == 10 ]] && ok "ten recovery codes" || fail "codes: $body"
recovery=$(json 'j["recovery_codes"][0]')
request POST /api/auth/login -H 'X-Forwarded-For: 198.51.100.4' \
  --data "{\"username\":\"admin\",\"password\":\"$new_password\"}"
[[ $(json 'j["mfa_required"]') == True ]] && ok "second step asked" || fail "no second step: $body"
step=$(json 'j["step"]')
request POST /api/auth/mfa -H 'X-Forwarded-For: 198.51.100.4' -c "$jar" \
  --data "{\"step\":\"$step\",\"code\":\"${recovery^^}\"}"
expect_status 200 "signed in with a recovery code"

# The drain through the internal route refuses heavy work; the internal routes hide from
# callers without the token or away from the loopback address.
request POST /api/internal/drain -H "X-KS-Manager-Token: $token" --data '{"on":true,"seconds":0}'
expect_status 200 "drain on"
request POST /api/ask -b "$jar" --data '{}'
expect_code 503 KS3-5007 "heavy route refused while draining"
request GET /api/notice -b "$jar"
expect_status 200 "notice answers while draining"
request POST /api/internal/drain -H "X-KS-Manager-Token: $token" --data '{"on":false}'
expect_status 200 "drain off"

# A file uploaded and added at once, listed, and sampled.
printf 'region,amount\nNorth,10\nSouth,20\nNorth,5\n' >"$work/sales.csv"
request POST /api/files -b "$jar" -F "file=@$work/sales.csv" -F "name=Sales"
expect_status 200 "file added"
table=$(json 'j["load"]["table"]')
source_id=$(json 'j["source"]["id"]')
[[ $(json 'j["source"]["visible_to"]') == "Everyone" ]] && ok "added file seen by everyone" || fail "visibility: $body"
request GET /api/sources -b "$jar"
[[ $(json '[s["name"] for s in j["sources"]]') == "['Sales']" ]] && ok "source listed" || fail "list: $body"
request POST "/api/admin/sources/$source_id/sample" -b "$jar" \
  --data "{\"table\":\"$table\",\"column\":\"region\",\"n\":5}"
[[ $(json 'j["values"]') == "['North', 'South']" ]] && ok "column sampled" || fail "sample: $body"
request GET /api/plugins -b "$jar"
[[ $(json '[p["id"] for p in j["plugins"]]') == "['files', 'postgres', 'mysql', 'mariadb', 'mssql', 'oracle']" ]] &&
  ok "data-source kinds listed" || fail "plugins: $body"
[[ $(json '[f["name"] for f in j["plugins"][1]["fields"]][:5]') == "['host', 'port', 'database', 'user', 'password']" &&
  $(json 'j["plugins"][1]["kind"]') == "live" ]] && ok "live connection form" || fail "postgres form: $body"
request GET /api/supported -b "$jar"
[[ $(json 'j["databases"]["verified"]') == "30 September 2026" &&
  $(json '[e["engine"] for e in j["databases"]["engines"]]') == "['postgres', 'mysql', 'mssql', 'oracle']" &&
  $(json '"environment" in j') == "True" ]] && ok "support matrix served" || fail "supported: $body"
request GET /api/internal/status
expect_code 404 KS3-5004 "internal route without the token"
request GET /api/internal/status -H "X-KS-Manager-Token: ${token^^}"
expect_code 404 KS3-5004 "internal route with a token in other case"
request GET /api/internal/status -H "X-KS-Manager-Token: $token"
expect_status 200 "internal status with the token"
lan=$(hostname -I 2>/dev/null | tr ' ' '\n' | grep -E '^[0-9.]+$' | grep -v '^127\.' | head -1 || true)
if [[ -n $lan ]]; then
  # One of this machine's own addresses: the Manager reaches a KS_LISTEN that names it from
  # there; the token stays the guard.
  status=$(curl -s -o "$work/body" -w '%{http_code}' -H "X-KS-Manager-Token: $token" "http://$lan:$port/api/internal/status")
  body=$(cat "$work/body")
  expect_status 200 "internal route from this machine's own $lan"
  status=$(curl -s -o "$work/body" -w '%{http_code}' "http://$lan:$port/api/internal/status")
  body=$(cat "$work/body")
  expect_code 404 KS3-5004 "internal route from $lan without the token"
else
  echo "note: this machine has no non-loopback IPv4 address; the peer check is covered by api_test"
fi

# Malformed requests get clear 4xx answers.
request POST /api/auth/login --data '{"username":'
expect_code 400 KS3-5002 "bad JSON"
request POST /api/auth/login --data '{"username":"admin","password":"x","extra":1}'
expect_code 400 KS3-5002 "unknown field"
printf '{"username":"adm\xff\xfein","password":"x"}' >"$work/bad-utf8.json"
request POST /api/auth/login --data-binary "@$work/bad-utf8.json"
expect_code 400 KS3-5002 "bad UTF-8"
python3 -c 'import sys; sys.stdout.write("{\"username\":\"" + "a" * (2 << 20) + "\"}")' >"$work/big.json"
request POST /api/auth/login --data-binary "@$work/big.json"
[[ $status == 4* ]] && ok "2 MiB body refused with $status" || fail "2 MiB body: $status"
long=$(python3 -c 'print("a" * 100000)')
request GET /api/health -H "X-Long: $long"
[[ $status == 431 ]] && ok "100 KB header refused" || fail "100 KB header: $status"

# SIGINT ends the process cleanly. The log file keeps every line, the console copy of the log
# only what it could show in its short grace at exit.
stop_serve "stopped cleanly on SIGINT"
grep -q '"msg":"shutting down"' "$work"/data/logs/*.jsonl && ok "shutdown logged" || fail "no shutdown line"

# HTTPS with a certificate made for this run: requests over TLS, secure cookies and the
# redirect of plain HTTP on the same port.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 1 -subj /CN=127.0.0.1 \
  -addext subjectAltName=IP:127.0.0.1 -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
launch_tls() {
  KS_DATA_DIR="$work/tls-data" KS_LISTEN="127.0.0.1:$port" KS_CONFIG="$work/none.env" \
    KS_TLS_CERT="$work/cert.pem" KS_TLS_KEY="$work/key.pem" \
    "$exe" serve >>"$work/tls-stdout" 2>>"$work/tls-stderr" &
  pid=$!
}
scheme=https
bring_up launch_tls "$work/tls-stdout" "$work/tls-stderr" --cacert "$work/cert.pem"
request GET /api/health --cacert "$work/cert.pem"
expect_status 200 "health over HTTPS"
grep -qi '^strict-transport-security: max-age=31536000' <<<"$headers" && ok "HSTS over HTTPS" || fail "no HSTS: $headers"
first=$(tr -d '[:space:]' <"$work/tls-data/initial-admin-password.txt")
request POST /api/auth/login --cacert "$work/cert.pem" \
  --data "{\"username\":\"admin\",\"password\":\"$first\"}"
grep -qi '^set-cookie: ks3_session=.*; Secure' <<<"$headers" && ok "secure session cookie" || fail "cookie not Secure: $headers"
plain=$(curl -s -o /dev/null -w '%{http_code} %{redirect_url}' "http://127.0.0.1:$port/help?x=1")
[[ $plain == "308 https://127.0.0.1:$port/help?x=1" ]] && ok "plain HTTP redirected" || fail "plain HTTP: $plain"
await_line "$work/tls-stdout" "listening on 127\.0\.0\.1:$port " && ! grep -q "Warning: serving plain HTTP" "$work/tls-stderr" \
  && ok "HTTPS start messages" || fail "HTTPS start messages: $(cat "$work/tls-stdout" "$work/tls-stderr")"
stop_serve "HTTPS server stopped cleanly"

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
