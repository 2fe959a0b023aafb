#!/usr/bin/env bash
# The home page, source briefs and suggested questions against `serve` on a temporary data
# folder: a manual refresh works out a file's brief and home cards, the page shows them with the
# questions people ask, a hidden question is gone for that person only until shown again, and
# both refresh routes are refused while the server drains for an upgrade.
# Usage: home_e2e.sh <path of the executable>
set -euo pipefail

exe=${1:?usage: home_e2e.sh EXECUTABLE}
source "$(dirname "$0")/e2e_lib.sh"
token=$(python3 -c 'import secrets; print(secrets.token_hex(32))')

# Started as the Manager's child, so that the drain can be switched on.
start_managed

password="correct horse battery staple"
admin_with_password "$password"
add_people "$password" ann:user ivy:user
request PUT /api/admin/model -b "$work/admin" --data '{"provider":"none"}'
expect_status 200 "no AI model"

# 150 orders over 2025 in three regions.
python3 - "$work/orders.csv" <<'PY'
import datetime, sys
with open(sys.argv[1], "w") as out:
    out.write("order_no,ordered_on,region,amount\n")
    for i in range(150):
        day = datetime.date(2025, 1, 1) + datetime.timedelta(days=i * 2)
        out.write(f"{1000 + i},{day},{['North', 'South', 'East'][i % 3]},{40 + i % 17 * 5}\n")
PY
request POST /api/files -b "$work/admin" -F "file=@$work/orders.csv" -F "name=Orders"
expect_status 200 "orders file added"
source_id=$(json 'j["source"]["id"]')
table=$(json 'j["load"]["table"]')
request PUT "/api/admin/sources/$source_id" -b "$work/admin" --data '{"visibility":{"min_role":"user"}}'
expect_status 200 "orders open to every user"

request POST /api/brief/refresh -b "$work/ann" --data "{\"source_id\":$source_id}"
expect_code 403 KS3-1003 "a user cannot refresh a brief"
request POST /api/brief/refresh -b "$work/admin" --data '{"source_id":999}'
expect_code 404 KS3-3001 "no such source to refresh"
request POST /api/brief/refresh -b "$work/admin" --data '{"source_id":1,"extra":2}'
expect_code 400 KS3-5002 "an unknown key in the refresh body"
request POST /api/brief/refresh -b "$work/admin" --data "{\"source_id\":$source_id}"
expect_status 200 "the administrator refreshes the brief"
check "len(j['results']) == 1 and j['results'][0]['ok'] and j['results'][0]['home_cards'] > 0" \
  "the refresh worked out the brief and the home cards"
request GET /api/admin/audit -b "$work/admin"
check "any(e['action'] == 'brief.refresh' and e['target'] == '$source_id' for e in j['entries'])" \
  "the refresh is audited"

request GET "/api/brief?source_id=$source_id" -b "$work/ann"
check "j['source_id'] == $source_id and not j['all_my_data'] and j['sources'][0]['state'] == 'ready'" \
  "ann reads the brief"
request GET "/api/brief?source_id=orders" -b "$work/ann"
check "j['source_id'] == 0 and j['all_my_data'] and len(j['sources']) == 1" \
  "a source id that is no number reads every source"

# Three people ask the same question; it becomes a question people ask.
choices="{\"table\":\"$table\",\"measures\":[{\"column\":\"amount\",\"agg\":\"sum\"}],\"output\":\"number\"}"
for person in admin ann ivy; do
  request POST /api/ask -b "$work/$person" \
    --data "{\"question\":\"total amount\",\"source_id\":$source_id,\"choices\":$choices,\"asked_by\":\"build\"}"
  expect_status 200 "$person asks"
done

request GET /api/home -b "$work/ann"
expect_status 200 "ann opens the home page"
check "j['state'] == 'ready' and 0 < len(j['cards']) <= 8 and j['sources'] == 1" "home cards are shown"
check "all(c['source_name'] == 'Orders' and c['question'] for c in j['cards'])" "every card asks a question"
check "j['ai'] == {'on': False, 'state': 'off', 'at': '0001-01-01T00:00:00Z'}" \
  "AI suggestions are off without a model"
check "[(s['question'], s['kind'], s.get('uses')) for s in j['suggested']] == [('total amount', 'usage', 3)]" \
  "the question people ask is suggested"

# A model on loopback suggests questions; the page interleaves them with the people's.
cat >"$work/model.py" <<'PY'
import http.server, json, sys
REPLY = json.dumps(["average amount by region", "number of orders by region", "total amount"])
class Chat(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", 0)))
        body = json.dumps({"model": "fake-model",
                           "choices": [{"index": 0, "message": {"role": "assistant", "content": REPLY}}],
                           "usage": {"prompt_tokens": 1, "completion_tokens": 1}}).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Chat)
with open(sys.argv[1], "w") as out:
    out.write(str(server.server_address[1]))
server.serve_forever()
PY
python3 "$work/model.py" "$work/model.port" &
model_pid=$!
trap 'kill "$model_pid" 2>/dev/null; cleanup' EXIT
for _ in $(seq 100); do [[ -s $work/model.port ]] && break; sleep 0.1; done
request PUT /api/admin/model -b "$work/admin" \
  --data "{\"provider\":\"lm_studio\",\"base_url\":\"http://127.0.0.1:$(cat "$work/model.port")\",\"model\":\"fake-model\"}"
expect_status 200 "a model on loopback"
request POST /api/home/suggestions/refresh -b "$work/admin" --data "{\"source_id\":$source_id}"
check "j == {'queued': 1, 'sources': 1}" "a suggestion run is queued"
for _ in $(seq 600); do
  request GET /api/home -b "$work/ann"
  [[ $(json 'j["ai"]["state"]') != working ]] && break
  sleep 0.2
done
check "j['ai']['on'] and j['ai']['state'] == 'ready' and j['ai']['model'] == 'fake-model'" \
  "the suggestions are ready"
check "[s['kind'] for s in j['suggested']][:2] == ['usage', 'ai'] and len(j['suggested']) >= 2" \
  "the people's question comes first, the model's next"
check "'total amount' not in [s['question'] for s in j['suggested'] if s['kind'] == 'ai']" \
  "the model's repeat of a question people ask is left out"

request POST /api/home/suggestions/hide -b "$work/ann" --data '{"question":"  Total   AMOUNT?? "}'
expect_status 200 "ann hides the question"
request POST /api/home/suggestions/hide -b "$work/ann" --data '{"question":"total amount"}'
expect_status 200 "hiding it again"
request GET /api/home -b "$work/ann"
check "'total amount' not in [s['question'] for s in j['suggested']] and j['hidden'] == 1" \
  "the hidden question is gone, counted once"
request GET "/api/home?source_id=$source_id" -b "$work/ivy"
check "j['suggested'][0]['question'] == 'total amount' and j['hidden'] == 0" "ivy still sees it"
request POST /api/home/suggestions/hide -b "$work/ann" --data '{"question":" ?! "}'
expect_code 400 KS3-5002 "a question of marks only"
check "j['error']['detail'] == 'which question?'" "the refusal asks which question"
request POST /api/home/suggestions/hide -b "$work/ann" --data ''
expect_code 400 KS3-5002 "hiding needs a body"
request POST /api/home/suggestions/unhide -b "$work/ann"
expect_status 200 "ann shows the hidden questions again"
request GET /api/home -b "$work/ann"
check "j['suggested'][0]['question'] == 'total amount' and j['hidden'] == 0" "the question is back"
request GET /api/home?source_id=999 -b "$work/ann"
expect_code 404 KS3-3001 "no home page of a missing source"

request PUT /api/admin/model -b "$work/admin" --data '{"provider":"none"}'
expect_status 200 "no AI model again"
request POST /api/home/suggestions/refresh -b "$work/admin"
expect_code 400 KS3-5002 "no suggestions without a model"
check "j['error']['detail'] == 'AI suggestions are switched off (Admin → AI model)'" \
  "the refusal says where to switch them on"

# A published dictionary refreshes the source's brief in the background.
request GET "/api/brief?source_id=$source_id" -b "$work/admin"
before=$(json 'j["sources"][0]["refreshed_at"]')
request PUT "/api/dictionary/$source_id/columns" -b "$work/admin" \
  --data "{\"table\":\"$table\",\"column\":\"amount\",\"fields\":{\"chat_name\":\"Revenue\"}}"
expect_status 200 "the amount is renamed in the draft"
request POST "/api/dictionary/$source_id/publish" -b "$work/admin" --data ''
expect_status 200 "the dictionary is published"
for _ in $(seq 600); do
  request GET "/api/brief?source_id=$source_id" -b "$work/admin"
  [[ $(json 'j["sources"][0]["refreshed_at"]') != "$before" ]] && break
  sleep 0.2
done
check "j['sources'][0]['refreshed_at'] != '$before' and j['sources'][0]['cards'][0]['title'] == 'Revenue'" \
  "the brief is worked out again in the published words"

# While the server drains, both refreshes wait; the page itself still opens.
request POST /api/internal/drain -H "X-KS-Manager-Token: $token" --data '{"on":true,"seconds":0}'
expect_status 200 "drain on"
request POST /api/brief/refresh -b "$work/admin"
expect_code 503 KS3-5007 "no brief refresh while draining"
request POST /api/home/suggestions/refresh -b "$work/admin"
expect_code 503 KS3-5007 "no suggestion run while draining"
request GET /api/home -b "$work/ann"
expect_status 200 "the home page opens while draining"
request POST /api/internal/drain -H "X-KS-Manager-Token: $token" --data '{"on":false}'
expect_status 200 "drain off"
request POST /api/brief/refresh -b "$work/admin"
check "[r['source_id'] for r in j['results']] == [$source_id]" "every healthy source is refreshed"

stop_serve "serve stops"
exec 3>&-
if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
