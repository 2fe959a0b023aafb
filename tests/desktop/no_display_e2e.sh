#!/usr/bin/env bash
# The desktop edition started on a machine without a display, end to end: the default command
# serves on loopback, prints the no-display line and a one-time link that signs in, records
# itself owner-only, hands a second start over to itself, prints a fresh link for each Enter,
# and ends with status 0 on SIGINT, leaving no record and no session behind. No browser is
# started and the program links no GTK library.
# Usage: no_display_e2e.sh <program>
set -euo pipefail
program=$1
work=$(mktemp -d)
first_pid=""
cleanup() {
  [[ -n $first_pid ]] && kill -KILL "$first_pid" 2>/dev/null || true
  exec 3>&- 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; for f in "$work"/*.txt; do echo "--- $f" >&2; cat "$f" >&2; done; exit 1; }

# A browser started anyway would leave its mark here.
mkdir "$work/bin"
printf '#!/bin/sh\necho "$@" >> %q/xdg-open.calls\n' "$work" > "$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH" KS_DATA_DIR="$work/data"
unset DISPLAY WAYLAND_DISPLAY KS_DESKTOP_PORT

# Waits up to 60 seconds for `grep -c pattern file` to reach a count.
wait_for() {
  local pattern=$1 file=$2 count=${3:-1}
  for _ in $(seq 600); do
    (( $(grep -c -- "$pattern" "$file" 2>/dev/null || true) >= count )) && return 0
    sleep 0.1
  done
  fail "no $count x '$pattern' in $file"
}
links() { grep -o 'http://127\.0\.0\.1:[0-9]*/api/auth/link?code=[0-9a-f]\{64\}' "$1"; }

mkfifo "$work/stdin"
"$program" < "$work/stdin" > "$work/first.txt" 2> "$work/first-err.txt" &
first_pid=$!
exec 3> "$work/stdin"   # the console's input, held open

wait_for 'works once, for two minutes' "$work/first.txt"
grep -q '^No display was found' "$work/first.txt" || fail "no no-display line"
grep -q 'use ".* serve", the server edition' "$work/first.txt" || fail "no hint at serve"
link=$(links "$work/first.txt" | head -1)

[[ $(stat -c %a "$work/data/running.json") == 600 ]] || fail "running.json is not 0600"

# The link signs in once.
curl -s -o /dev/null -D "$work/signin.txt" "$link"
grep -q '^HTTP/1.1 303' "$work/signin.txt" || fail "the link did not redirect"
grep -qi '^Set-Cookie: ks3_session=[^;]' "$work/signin.txt" || fail "the link set no session cookie"

# Enter prints a fresh link.
echo >&3
wait_for 'works once, for two minutes' "$work/first.txt" 2
[[ $(links "$work/first.txt" | sort -u | wc -l) == 2 ]] || fail "Enter did not give a new link"

# A second start hands over and ends with 0.
status=0
"$program" < /dev/null > "$work/second.txt" 2>&1 || status=$?
[[ $status == 0 ]] || fail "the second start ended with $status"
grep -q 'is already running at http://127.0.0.1:' "$work/second.txt" || fail "no hand-over line"
second=$(links "$work/second.txt")
[[ -n $second && $second != "$link" ]] || fail "the hand-over gave no fresh link"
kill -0 "$first_pid" || fail "the first copy ended"

# Ctrl+C ends it with 0, the record and every session gone.
kill -INT "$first_pid"
status=0
wait "$first_pid" || status=$?
first_pid=""
[[ $status == 0 ]] || fail "SIGINT ended it with $status"
[[ ! -e $work/data/running.json ]] || fail "running.json left behind"
sessions=$(sqlite3 "file:$work/data/app.db?mode=ro" 'select count(*) from sessions')
[[ $sessions == 0 ]] || fail "$sessions sessions left"
[[ ! -e $work/xdg-open.calls ]] || fail "a browser was started without a display"
ls "$work/data"/open-*.html >/dev/null 2>&1 && fail "a launch page was written"

# The program starts where GTK is absent: it links none.
if readelf -d "$program" | grep -Ei 'gtk|gdk|appindicator'; then fail "GTK is linked"; fi
echo PASS
