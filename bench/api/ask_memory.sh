#!/usr/bin/env bash
# Memory held by answered questions: a fresh `serve` on a temporary data folder with one small
# CSV, no model, then QUESTIONS questions (default 2,000) asked one after another over one
# signed-in session. Reports the resident memory (VmRSS) the server keeps per question once
# warm (the growth from question 500 to the last, divided by the questions in between), then
# the peak resident memory (VmHWM) while CONNECTIONS clients (default 200), each signed in as a
# session of its own, ask at once for SECONDS seconds (default 60).
# Usage: bench/api/ask_memory.sh [path of the executable] [QUESTIONS] [CONNECTIONS] [SECONDS]
set -euo pipefail

exe=${1:-build/Kestrane}
questions=${2:-2000}
connections=${3:-200}
seconds=${4:-60}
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

python3 - "$pid" "${base#http://}" "$cookie" "$questions" "$connections" "$seconds" <<'PY'
import http.client, json, sys, threading, time
pid, host, cookie = sys.argv[1], sys.argv[2], sys.argv[3]
questions, connections, seconds = int(sys.argv[4]), int(sys.argv[5]), float(sys.argv[6])
asks = ["total amount by region", "total amount by status", "amount by month",
        "top 3 regions by amount", "average amount by region"]
headers = {"Cookie": "ks3_session=" + cookie, "X-KS": "1", "Content-Type": "application/json"}

def kib(key):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(key + ":"):
                return int(line.split()[1])

def sign_in():
    conn = http.client.HTTPConnection(host, timeout=120)
    conn.request("POST", "/api/auth/login",
                 json.dumps({"username": "admin", "password": "ask-memory-password-1"}),
                 {"X-KS": "1", "Content-Type": "application/json"})
    reply = conn.getresponse()
    reply.read()
    for name, value in reply.getheaders():
        if name.lower() == "set-cookie" and value.startswith("ks3_session="):
            return dict(headers, Cookie=value.split(";")[0])
    raise SystemExit(f"sign-in failed: {reply.status}")

def asker(count, failures, stop=None, session=None):
    session = session or headers
    conn = http.client.HTTPConnection(host, timeout=120)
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
    return n

failures = []
warm = min(500, questions // 4)
asker(warm, failures)
time.sleep(1)
rss_warm = kib("VmRSS")
start = time.time()
asker(questions - warm, failures)
took = time.time() - start
time.sleep(1)
rss_end = kib("VmRSS")
held = (rss_end - rss_warm) * 1024 / max(1, questions - warm)
print(f"{questions} questions one after another: {took / max(1, questions - warm) * 1000:.1f} ms each, "
      f"rss {rss_warm // 1024} MiB after {warm}, {rss_end // 1024} MiB after {questions}: "
      f"{held / 1024:.1f} KB held per question (goal < 5 KB); {len(failures)} failed")

stop = threading.Event()
counts = []
sessions = [sign_in() for _ in range(connections)]
threads = [threading.Thread(target=lambda s=s: counts.append(asker(0, failures, stop, s)))
           for s in sessions]
failures.clear()
for thread in threads:
    thread.start()
peak_rss = 0
end = time.time() + seconds
while time.time() < end:
    peak_rss = max(peak_rss, kib("VmRSS"))
    time.sleep(0.2)
stop.set()
for thread in threads:
    thread.join()
print(f"{connections} connections for {seconds:.0f} s: {sum(counts)} questions, peak rss "
      f"{peak_rss // 1024} MiB, VmHWM {kib('VmHWM') // 1024} MiB (goal < 600 MB); {len(failures)} failed")
PY
kill -INT "$pid"; wait "$pid" || true; pid=
