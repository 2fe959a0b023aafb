#!/usr/bin/env bash
# The desktop edition on a display with no tray host (a virtual X display, its own session
# bus): after the tray's wait it warns, opens the browser once through a launch page, runs on,
# and ends with status 0 on SIGTERM with its record gone.
# Usage: tray_xvfb_e2e.sh <program>
set -euo pipefail
program=$1
for tool in xvfb-run dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/apt/desktop.txt)" >&2; exit 1; }
done
work=$(mktemp -d)
runner=""
cleanup() {
  [[ -n $runner ]] && kill -KILL "$runner" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; cat "$work/out.txt" >&2 || true; exit 1; }

mkdir "$work/bin"
printf '#!/bin/sh\necho "$@" >> %q/xdg-open.calls\n' "$work" > "$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH" KS_DATA_DIR="$work/data"
unset WAYLAND_DISPLAY KS_DESKTOP_PORT

xvfb-run -a dbus-run-session -- "$program" < /dev/null > "$work/out.txt" 2>&1 &
runner=$!

warned() { grep -qs 'the tray icon could not be shown' "$work/data/logs/"*.jsonl; }
for _ in $(seq 900); do warned && break; sleep 0.1; done
warned || fail "no warning that the tray could not be shown"
for _ in $(seq 300); do [[ -s $work/xdg-open.calls ]] && break; sleep 0.1; done
[[ $(wc -l < "$work/xdg-open.calls") == 1 ]] || fail "the browser was not opened once"
grep -q "^$work/data/open-[0-9a-f]\{24\}\.html$" "$work/xdg-open.calls" ||
  fail "the browser was given something else than a launch page: $(cat "$work/xdg-open.calls")"

pid=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["pid"])' "$work/data/running.json")
kill -TERM "$pid"
status=0
wait "$runner" || status=$?
runner=""
[[ $status == 0 ]] || fail "SIGTERM ended it with $status"
[[ ! -e $work/data/running.json ]] || fail "running.json left behind"
[[ $(wc -l < "$work/xdg-open.calls") == 1 ]] || fail "the browser was opened again"
echo PASS
