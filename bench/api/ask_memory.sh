#!/usr/bin/env bash
# Memory held by answered questions: a fresh `serve` on a temporary data folder with one small
# CSV, no model, and one signed-in session.
#  1. Warm-up: WARMUP questions (default 1,000) one after another, not counted: the allocator's
#     arenas and the caches fill here, and their growth says nothing about what an answer keeps.
#  2. Steady state: QUESTIONS more (default 2,000; more for a longer run) one after another.
#     Resident memory (VmRSS) is read several times with the server idle before and after, and
#     the growth of the medians divided by QUESTIONS is the memory held per question.
#  3. Load: CONNECTIONS clients (default 200), each signed in as a session of its own and each
#     on a connection of its own, ask at once for SECONDS seconds (default 60). Reports the peak
#     resident memory (VmHWM, reset just before the load where the kernel allows) and how many
#     connections the server held open at once.
# Usage: bench/api/ask_memory.sh [executable] [QUESTIONS] [CONNECTIONS] [SECONDS] [WARMUP]
set -euo pipefail

exe=${1:-build/Kestrane}
questions=${2:-2000}
connections=${3:-200}
seconds=${4:-60}
warmup=${5:-1000}
for tool in curl python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/apt/api.txt)"; exit 1; }
done

source "$(dirname "$0")/../serve_lib.sh"
make_work

python3 - "$work/sales.csv" <<'PY'
import random, sys
random.seed(7)
regions = ["North", "South", "East", "West", "Centre"]
with open(sys.argv[1], "w") as out:
    out.write("order_date,region,status,amount\n")
    for day in range(400):
        out.write(f"2025-{day % 12 + 1:02d}-{day % 28 + 1:02d},{random.choice(regions)},"
                  f"{random.choice(['Open', 'Shipped'])},{random.randint(100, 999999) / 100:.2f}\n")
PY

serve_start
sign_in_admin ask-memory-password-1
curl -sf -b "$work/jar" -H 'X-KS: 1' -F "file=@$work/sales.csv" "$base/api/files" >/dev/null
cookie=$(awk '$6 == "ks3_session" {print $7}' "$work/jar")

python3 - "$pid" "${base#http://}" "$cookie" "$questions" "$connections" "$seconds" "$warmup" <<'PY'
import http.client, json, os, statistics, sys, threading, time
pid, host, cookie = sys.argv[1], sys.argv[2], sys.argv[3]
questions, connections, seconds, warmup = (int(sys.argv[4]), int(sys.argv[5]), float(sys.argv[6]),
                                           int(sys.argv[7]))
asks = ["total amount by region", "total amount by status", "amount by month",
        "top 3 regions by amount", "average amount by region"]
headers = {"Cookie": "ks3_session=" + cookie, "X-KS": "1", "Content-Type": "application/json"}
IDLE_S, SAMPLES, SAMPLE_GAP_S = 2.0, 5, 0.5

def kib(key):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(key + ":"):
                return int(line.split()[1])

def settled_rss():
    """Median of several VmRSS readings once the server has been idle for a moment."""
    time.sleep(IDLE_S)
    readings = []
    for _ in range(SAMPLES):
        readings.append(kib("VmRSS"))
        time.sleep(SAMPLE_GAP_S)
    return statistics.median(readings), min(readings), max(readings)

def open_sockets():
    count = 0
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            count += os.readlink(f"/proc/{pid}/fd/{fd}").startswith("socket:")
        except OSError:  # closed between listing and reading
            pass
    return count

def sign_in():
    conn = http.client.HTTPConnection(host, timeout=120)
    conn.request("POST", "/api/auth/login",
                 json.dumps({"username": "admin", "password": "ask-memory-password-1"}),
                 {"X-KS": "1", "Content-Type": "application/json"})
    reply = conn.getresponse()
    reply.read()
    conn.close()
    for name, value in reply.getheaders():
        if name.lower() == "set-cookie" and value.startswith("ks3_session="):
            return dict(headers, Cookie=value.split(";")[0])
    raise SystemExit(f"sign-in failed: {reply.status}")

def asker(count, failures, stop=None, session=None, ready=None):
    session = session or headers
    conn = http.client.HTTPConnection(host, timeout=120)
    conn.connect()
    if ready is not None:
        ready.wait()
    n = 0
    while (stop is None and n < count) or (stop is not None and not stop.is_set()):
        body = json.dumps({"question": asks[n % len(asks)], "source_id": 1})
        try:
            conn.request("POST", "/api/ask", body, session)
            reply = conn.getresponse()
            reply.read()
            if reply.status != 200:
                failures.append(reply.status)
        except OSError:
            failures.append("connection")
            conn = http.client.HTTPConnection(host, timeout=120)
        n += 1
    conn.close()
    return n

def mib(value):
    return f"{value / 1024:.1f} MiB"

failures = []
rss_start, _, _ = settled_rss()
asker(warmup, failures)
rss_warm, warm_low, warm_high = settled_rss()
start = time.time()
asker(questions, failures)
took = time.time() - start
rss_end, end_low, end_high = settled_rss()
warm_each = (rss_warm - rss_start) * 1024 / max(1, warmup)
held_each = (rss_end - rss_warm) * 1024 / max(1, questions)
print(f"warm-up: {warmup} questions, rss {mib(rss_start)} -> {mib(rss_warm)} "
      f"({mib(rss_warm - rss_start)}, {warm_each / 1024:.1f} KB per question, not counted)")
print(f"steady: {questions} questions one after another, {took / max(1, questions) * 1000:.1f} ms each, "
      f"rss {mib(rss_warm)} (samples {mib(warm_low)}..{mib(warm_high)}) -> {mib(rss_end)} "
      f"(samples {mib(end_low)}..{mib(end_high)}): {held_each / 1024:.2f} KB held per question "
      f"(goal < 5 KB); {len(failures)} failed")

sessions = [sign_in() for _ in range(connections)]
stop, ready = threading.Event(), threading.Event()
counts = []
failures.clear()
threads = [threading.Thread(target=lambda s=s: counts.append(asker(0, failures, stop, s, ready)))
           for s in sessions]
time.sleep(IDLE_S)
rss_before_load = kib("VmRSS")
try:
    with open(f"/proc/{pid}/clear_refs", "w") as clear:
        clear.write("5")  # resets VmHWM so that it is the peak of the load alone
    hwm_note = "since the load began"
except OSError:
    hwm_note = "since the server started"
for thread in threads:
    thread.start()
ready.set()
peak_rss = peak_sockets = 0
end = time.time() + seconds
while time.time() < end:
    peak_rss = max(peak_rss, kib("VmRSS"))
    peak_sockets = max(peak_sockets, open_sockets())
    time.sleep(0.2)
stop.set()
for thread in threads:
    thread.join()
hwm = kib("VmHWM")
rss_after_load, _, _ = settled_rss()
print(f"load: {connections} connections for {seconds:.0f} s, {peak_sockets} sockets open at most "
      f"in the server: {sum(counts)} questions ({sum(counts) / seconds:.1f}/s); rss {mib(rss_before_load)} "
      f"before, peak {mib(peak_rss)} sampled, VmHWM {mib(hwm)} {hwm_note} (goal < 600 MB), "
      f"{mib(rss_after_load)} idle after; {len(failures)} failed")
PY
kill -INT "$pid"; wait "$pid" || true; pid=
