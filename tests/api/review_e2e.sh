#!/usr/bin/env bash
# The review queue, verified answers, expert queries and saved views against `serve` on a
# temporary data folder: the queue's status words and page limits, publishing the first
# suggestion, a change the replay did not expect refused until accepted, reopening only a
# dismissed item, retiring and restoring verified answers and saved views, an expert's SQL in
# the audit trail (cut at a character boundary, fingerprinted whole, failures kept), and the
# refusal of every route to a person who is not an administrator; a saved view that stops
# running opens one attention item, approved by the check once it runs again.
# Usage: review_e2e.sh <path of the executable>
set -euo pipefail

exe=${1:?usage: review_e2e.sh EXECUTABLE}
source "$(dirname "$0")/e2e_lib.sh"
start_serve

password="correct horse battery staple"
admin_with_password "$password"
add_people "$password" ann:user
db="$work/data/app.db"

{
  echo "order_date,region,amount"
  for month in 01 02 03 04; do
    echo "2025-$month-03,North,$((month * 10))"
    echo "2025-$month-09,South,$((month * 7))"
    echo "2025-$month-15,West,$((month * 3))"
  done
} >"$work/sales.csv"
request POST /api/files -b "$work/admin" -F "file=@$work/sales.csv" -F "name=Sales"
expect_status 200 "sales file added"
source_id=$(json 'j["source"]["id"]')
table=$(json 'j["load"]["table"]')
request PUT "/api/admin/sources/$source_id" -b "$work/admin" --data '{"visibility":{"min_role":"user"}}'
expect_status 200 "sales open to every user"

# ask QUESTION: ann types a question; sets $answer_id.
ask() {
  request POST /api/ask -b "$work/ann" --data "{\"question\":\"$1\",\"source_id\":$source_id,\"asked_by\":\"typed\"}"
  expect_status 200 "ann asks \"$1\""
  answer_id=$(json 'j["answer_id"]')
}
# wrong ANSWER-ID: ann marks the answer wrong with none of the offered readings; sets $item.
wrong() {
  request POST "/api/answers/$1/feedback" -b "$work/ann" --data '{"verdict":"down","none_of_these":true}'
  expect_status 200 "ann marks answer $1 wrong"
  item=$(json 'j["review_item_id"]')
}
# audits ACTION: the audit entries of ACTION, newest first, as the body.
audits() { request GET "/api/admin/audit?action=$1&limit=20" -b "$work/admin"; }
detail_of='(lambda d: json.loads(d) if isinstance(d, str) else d)'

# Item A: a wrong reading corrected with another one the system offered.
ask "amount by region"
by_region=$answer_id
request GET "/api/answers/$by_region/alternatives?problem=chart" -b "$work/ann"
alternative=$(json 'j["alternatives"][0]["id"]')
request POST "/api/answers/$by_region/feedback" -b "$work/ann" \
  --data "{\"verdict\":\"down\",\"problem\":\"chart\",\"alternative\":\"$alternative\"}"
expect_status 200 "ann picks another reading"
item_a=$(json 'j["review_item_id"]')
ask "total amount"
total=$answer_id
wrong "$total"
item_b=$item
ask "amount by month"
wrong "$answer_id"
item_c=$item

# The queue's status words.
request GET /api/admin/review -b "$work/admin"
check 'j["waiting"] == 3 and j["total"] == 3 and all(i["status"] == "waiting" for i in j["items"])' \
  "no status lists the waiting items"
request GET "/api/admin/review?status=open" -b "$work/admin"
expect_code 400 KS3-5002 "an unknown status word is refused"
check 'j["error"]["detail"] == "status is waiting, done, approved, dismissed or all"' "the refusal names the words"
request GET /api/admin/review/count -b "$work/admin"
check 'j == {"waiting": 3}' "the waiting count"
request GET /api/admin/review/metrics -b "$work/admin"
check 'j["period"] == "this_month" and j["answered"]["value"] == 3 and j["marked_wrong"]["value"] == 3 and j["right_first_time"]["value"] == 0.0 and j["waiting"] == 3' \
  "the month's figures"

# Page limits over more than a hundred items.
sqlite3 -cmd ".timeout 10000" "$db" "
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 520)
  INSERT INTO review_items (source_id, status, tapped, assumed, fix, created_at, kind)
  SELECT $source_id, 'dismissed', '{}', '{\"question\":\"old\"}', '{}', '2025-01-01T00:00:00Z', 'correction' FROM n;"
for case in "0 100" "500 500" "501 100" "-3 100"; do
  set -- $case
  request GET "/api/admin/review?status=all&limit=$1" -b "$work/admin"
  check "len(j['items']) == $2 and j['total'] == 523 and j['waiting'] == 3" "limit $1 gives $2 items of 523"
done
request GET "/api/admin/review?status=done&limit=1&offset=2" -b "$work/admin"
check 'j["total"] == 520 and j["items"][0]["status"] == "dismissed"' "done lists the decided items"

# Item A: publishing with an empty body publishes the first suggestion.
request GET "/api/admin/review/$item_a" -b "$work/admin"
expect_status 200 "item A opens"
first_kind=$(json 'j["suggestions"][0]["fix"]["kind"]')
request POST "/api/admin/review/$item_a/publish" -b "$work/admin"
expect_status 200 "item A published with an empty body"
check "j['kind'] == '$first_kind'" "the first suggestion was published"
request GET "/api/admin/review/$item_a" -b "$work/admin"
check 'j["status"] == "approved"' "item A is approved"
audits review.publish
check "$detail_of(j['entries'][0]['detail'])['accepted_changes'] == False and j['entries'][0]['target'] == '$item_a'" \
  "the publication is audited without accepted changes"

# Item B: a rule that changes another question's reading.
rule='{"kind":"rule","question":"total amount","rule":{"kind":"default_period","phrase":"last month"}}'
request POST "/api/admin/review/$item_b/publish" -b "$work/admin" --data "{\"fix\":$rule}"
expect_code 409 KS3-2011 "an unexpected change stops the publication"
check 'j["error"]["extra"]["replay"]["unexpected"] >= 1 and j["error"]["detail"] == j["error"]["extra"]["replay"]["summary"]' \
  "the replay comes with the refusal"
request POST "/api/admin/review/$item_b/publish" -b "$work/admin" --data "{\"fix\":$rule,\"accept_changes\":true}"
expect_status 200 "accepted, it publishes"
check 'j["kind"] == "rule" and j["rule_id"] > 0' "the rule is published"
audits review.publish
check "$detail_of(j['entries'][0]['detail'])['accepted_changes'] == True" "the audit says the changes were accepted"
request POST "/api/admin/review/$item_b/publish" -b "$work/admin"
expect_code 409 KS3-2012 "a decided item is not published again"

# Dismiss and reopen.
request POST "/api/admin/review/$item_c/dismiss" -b "$work/admin" --data '{"note":"not now"}'
expect_status 200 "item C dismissed"
request POST "/api/admin/review/$item_c/reopen" -b "$work/admin"
expect_status 200 "a dismissed item reopens"
request POST "/api/admin/review/$item_a/reopen" -b "$work/admin"
expect_code 400 KS3-5002 "an approved item does not reopen"
check 'j["error"]["detail"] == "only a dismissed item can be reopened"' "the reopen refusal"
request POST /api/admin/review/999999/reopen -b "$work/admin"
expect_code 404 KS3-5004 "an unknown item does not reopen"
request POST /api/admin/review/0/reopen -b "$work/admin"
expect_code 400 KS3-5002 "a bad id"

# Verified answers: marked, retired twice, restored only when no other has its question.
request POST /api/admin/verified -b "$work/admin" \
  --data "{\"answer_id\":$total,\"question\":\"total amount\",\"accept_changes\":true}"
expect_status 201 "an answer is marked verified"
first_verified=$(json 'j["verified_id"]')
request DELETE "/api/admin/verified/$first_verified" -b "$work/admin"
expect_status 200 "the verified answer is retired"
request DELETE "/api/admin/verified/$first_verified" -b "$work/admin"
expect_code 404 KS3-5004 "retiring it again"
check 'j["error"]["detail"] == "no such verified answer"' "names no such verified answer"
request POST /api/admin/verified -b "$work/admin" \
  --data "{\"answer_id\":$total,\"question\":\"Total   AMOUNT\",\"accept_changes\":true}"
expect_status 201 "the same question is verified again"
second_verified=$(json 'j["verified_id"]')
request POST "/api/admin/verified/$first_verified/restore" -b "$work/admin"
expect_code 400 KS3-5002 "the retired one is not restored over the active one"
check 'j["error"]["detail"] == "a newer verified answer for “Total   AMOUNT” is in use: remove it first"' \
  "the refusal names the other question"
request POST "/api/admin/verified/$second_verified/restore" -b "$work/admin"
expect_code 404 KS3-5004 "an active answer is not restored"
request GET "/api/admin/verified?source_id=$source_id" -b "$work/admin"
check "$second_verified in [v['id'] for v in j['verified']] and $first_verified not in [v['id'] for v in j['verified']]" \
  "the list holds the active answers"
request GET "/api/admin/verified?status=all" -b "$work/admin"
check "$first_verified in [v['id'] for v in j['verified']] and 'embedding' not in j['verified'][0]" \
  "status all lists the retired ones too"

# An expert's SQL in the audit trail.
sql=$(python3 - "$table" <<'EOF'
import sys
head = f"SELECT region, SUM(amount) AS total, '"
tail = f"' AS pad FROM {sys.argv[1]} GROUP BY region"
pad = "é" * ((2500 - len(head.encode()) - len(tail.encode())) // 2)
if (2000 - len(head.encode())) % 2 == 0:
    head = "SELECT  " + head[len("SELECT "):]  # byte 2000 falls inside a character
print(head + pad + tail)
EOF
)
expert_body() { python3 -c 'import json,sys; print(json.dumps({"sql": sys.argv[1]}))' "$1"; }
request POST "/api/admin/review/$item_c/expert/run" -b "$work/admin" --data "$(expert_body "$sql")"
expect_status 200 "the expert's query runs"
check 'j["dba"]["row_count"] == 3' "its rows"
request POST "/api/admin/review/$item_c/expert/run" -b "$work/admin" --data "$(expert_body "$sql"$'\n')"
expect_status 200 "the same query with a trailing newline"
request POST "/api/admin/review/$item_c/expert/run" -b "$work/admin" \
  --data "$(expert_body "SELECT nothing FROM no_such_table")"
if [[ $status == 200 ]]; then fail "a failing expert query: $body"; else ok "a failing expert query is refused"; fi
audits review.expert_run
check "len(j['entries']) == 3 and all(e['target'] == '$item_c' for e in j['entries'])" "every run is audited"
if BODY=$body python3 - "$sql" <<'EOF'; then
import hashlib, json, os, sys
entries = json.loads(os.environ["BODY"])["entries"]
d = [json.loads(e["detail"]) if isinstance(e["detail"], str) else e["detail"] for e in entries]
sql = sys.argv[1].encode()
cut = 2000
while sql[cut] & 0xC0 == 0x80:
    cut -= 1
assert cut == 1999, cut
want = sql[:cut].decode() + "…"
sha = hashlib.sha256(sys.argv[1].strip().encode()).hexdigest()[:16]
assert "error" in d[0] and "rows" not in d[0], d[0]
assert d[1]["sql"] == want and d[2]["sql"] == want, d[1]["sql"][-5:]
assert d[1]["sql_sha"] == d[2]["sql_sha"] == sha, (d[1]["sql_sha"], sha)
assert d[2]["rows"] == 3, d[2]
EOF
  ok "the audit cuts the SQL at a character boundary and fingerprints it whole"
else
  fail "audited SQL"
fi
# Trying a fix needs one; sending answers the asker with the last query that ran.
request POST "/api/admin/review/$item_c/expert/try" -b "$work/admin" --data '{}'
expect_code 400 KS3-5002 "trying without a fix"
check 'j["error"]["detail"] == "fix is required"' "the try refusal"
request POST "/api/admin/review/$item_c/expert/send" -b "$work/admin"
expect_status 200 "the expert's query is sent to the asker"
check 'j["answer_id"] > 0 and j["conversation_id"] > 0 and "headline" in j' "the sent card"
audits review.expert_send
check "len(j['entries']) == 1 and j['entries'][0]['target'] == '$item_c'" "the send is audited"

request GET "/api/admin/review/$item_c/expert/schema" -b "$work/admin"
check "j['source_id'] == $source_id and any(t['ref'] == '$table' for t in j['tables'])" "the expert's schema"

# Saved views: listed, retired, restored.
now=$(date -u +%Y-%m-%dT%H:%M:%SZ)
sqlite3 -cmd ".timeout 10000" "$db" "
  INSERT INTO saved_views (source_id, name, ref, sql, columns, samples, description, synonyms, status,
    attention, checked_at, created_at)
  VALUES ($source_id, 'Regions', 'regions', 'SELECT DISTINCT region FROM $table',
    '[{\"name\":\"region\",\"kind\":\"text\",\"db_type\":\"VARCHAR\"}]', '{}', '', '[]', 'published', '',
    '$now', '$now');"
view_id=$(sqlite3 "$db" "SELECT id FROM saved_views WHERE ref = 'regions'")
request DELETE "/api/admin/views/$view_id" -b "$work/admin"
expect_status 200 "the view is retired"
request DELETE "/api/admin/views/$view_id" -b "$work/admin"
expect_code 404 KS3-5004 "retiring it again"
request GET "/api/admin/expert?all=1" -b "$work/admin"
check "[v['id'] for v in j['views']] == [$view_id] and j['views'][0]['status'] == 'retired'" "all=1 lists retired views"
request GET "/api/admin/expert?all=true" -b "$work/admin"
check 'j["views"] == [] and isinstance(j["expert_answers"], list) and j["last_check"] == ""' "all=true does not"
sqlite3 -cmd ".timeout 10000" "$db" "
  INSERT INTO saved_views (source_id, name, ref, sql, columns, samples, description, synonyms, status,
    attention, checked_at, created_at)
  VALUES ($source_id, 'REGIONS', 'regions_2', 'SELECT DISTINCT region FROM $table', '[]', '{}', '', '[]',
    'published', '', '$now', '$now');"
request POST "/api/admin/views/$view_id/restore" -b "$work/admin"
expect_code 400 KS3-5002 "a view named the same in other letter case blocks the restore"
check 'j["error"]["detail"] == "another saved view named “REGIONS” is in use on this data source: retire it first"' \
  "the refusal names the other view"
other_view=$(sqlite3 "$db" "SELECT id FROM saved_views WHERE ref = 'regions_2'")
request DELETE "/api/admin/views/$other_view" -b "$work/admin"
request POST "/api/admin/views/$view_id/restore" -b "$work/admin"
expect_status 200 "the view is restored"
request POST "/api/admin/views/$view_id/restore" -b "$work/admin"
expect_code 404 KS3-5004 "a published view is not restored"
check 'j["error"]["detail"] == "this saved view is not retired"' "names a view that is not retired"

# The expert check, for every source and for one.
request POST /api/admin/expert/check -b "$work/admin"
expect_status 200 "every source checked"
check "j['checked'] == 1 and j['items'][0]['what'] == 'view' and j['items'][0]['ok']" "the view passes"
request POST /api/admin/expert/check -b "$work/admin" --data "{\"source_id\":$source_id}"
expect_status 200 "one source checked"
audits expert.check
check "[e['target'] for e in j['entries']] == ['$source_id', '0'] and $detail_of(j['entries'][0]['detail']) == {'checked': 1, 'attention': 0}" \
  "the checks are audited with their source"

# A view that no longer runs opens one attention item, shown in the queue like any other.
sqlite3 -cmd ".timeout 10000" "$db" "UPDATE saved_views SET sql = 'SELECT region FROM renamed_away' WHERE id = $view_id"
request POST /api/admin/expert/check -b "$work/admin"
check "j['attention'] == 1 and j['items'][0]['problem'].startswith('its query no longer runs: KS3-3015 ') and j['items'][0]['review_id'] > 0" \
  "a broken view needs attention"
attention_item=$(json 'j["items"][0]["review_id"]')
request POST /api/admin/expert/check -b "$work/admin"
check "j['items'][0]['review_id'] == $attention_item" "failing again, it keeps its item"
request GET "/api/admin/review/$attention_item" -b "$work/admin"
check "j['kind'] == 'attention' and j['status'] == 'waiting' and j['assumed']['what'] == 'view'" "the attention item opens"
sqlite3 -cmd ".timeout 10000" "$db" "UPDATE saved_views SET sql = 'SELECT DISTINCT region FROM $table' WHERE id = $view_id"
request POST /api/admin/expert/check -b "$work/admin"
check "j['attention'] == 0" "mended, the view passes"
request GET "/api/admin/review/$attention_item" -b "$work/admin"
check 'j["status"] == "approved" and j["note"] == "fixed: the check found it fine again"' "and its item is approved"

# A replay with the model check (no typed question needs the model here) and its estimate.
request POST "/api/admin/review/$item_c/replay" -b "$work/admin" --data "{\"fix\":$rule,\"model_check\":true}"
check 'j["replayed"] >= 1 and j["model_check"]["asked"] == 0 and "nothing to check" in j["summary"]' \
  "a replay with the model check"
request POST "/api/admin/review/$item_c/model-check/estimate" -b "$work/admin" --data "{\"fix\":$rule}"
check 'j["to_ask"] == 0 and j["budget_seconds"] == 300' "the model check's estimate"

# A passing connection test checks the source's published views.
sqlite3 -cmd ".timeout 10000" "$db" "UPDATE saved_views SET checked_at = '2000-01-01T00:00:00Z', attention = 'stale'
  WHERE id = $view_id"
request POST "/api/admin/sources/$source_id/test" -b "$work/admin"
expect_status 200 "the source passes its test"
checked=$(sqlite3 -cmd ".timeout 10000" "$db" "SELECT checked_at || '|' || attention FROM saved_views WHERE id = $view_id")
if [[ $checked != 2000-* && $checked == *"|" ]]; then ok "the test checked the view"; else fail "after the test the view holds $checked"; fi

# A person who is not an administrator is refused on every route.
for route in "GET /api/admin/review" "GET /api/admin/review/count" "GET /api/admin/review/metrics" \
  "GET /api/admin/review/$item_c" "POST /api/admin/review/$item_c/replay" \
  "POST /api/admin/review/$item_c/model-check/estimate" "POST /api/admin/review/$item_c/publish" \
  "POST /api/admin/review/$item_c/dismiss" "POST /api/admin/review/$item_c/reopen" \
  "GET /api/admin/verified" "POST /api/admin/verified" "DELETE /api/admin/verified/1" \
  "POST /api/admin/verified/1/restore" "GET /api/admin/review/$item_c/expert/schema" \
  "POST /api/admin/review/$item_c/expert/run" "POST /api/admin/review/$item_c/expert/send" \
  "POST /api/admin/review/$item_c/expert/try" "GET /api/admin/expert" "POST /api/admin/expert/check" \
  "DELETE /api/admin/views/$view_id" "POST /api/admin/views/$view_id/restore"; do
  method=${route% *} path=${route#* }
  if [[ $method == GET ]]; then request GET "$path" -b "$work/ann"; else request "$method" "$path" -b "$work/ann" --data '{}'; fi
  expect_code 403 KS3-1003 "ann is refused: $route"
done

stop_serve "serve stops"
((failures == 0)) || { echo "$failures checks failed"; exit 1; }
echo "all review checks passed"
