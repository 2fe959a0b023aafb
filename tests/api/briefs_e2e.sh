#!/usr/bin/env bash
# Executive briefs against `serve`: a brief is its owner's alone; findings are added on pages
# 1 to 40 only; an order with one bad page changes nothing; deleting a page moves its findings
# to the page before and later ones down, with the page names; rewritten words stay; the
# sixty-first download in an hour is refused. The insight list and dismissal answer too.
# Usage: briefs_e2e.sh <path of the executable>
set -euo pipefail

exe=${1:?usage: briefs_e2e.sh EXECUTABLE}
source "$(dirname "$0")/e2e_lib.sh"
start_serve

password="correct horse battery staple"
admin_with_password "$password"
add_people "$password" ann:user pat:power_user

add_open_sales

choices="{\"table\":\"$table\",\"measures\":[{\"column\":\"amount\",\"agg\":\"sum\"}],\"output\":\"number\"}"
request POST /api/ask -b "$work/pat" --data "{\"question\":\"total amount\",\"source_id\":$source_id,\"choices\":$choices,\"asked_by\":\"build\"}"
expect_status 200 "pat asks"
answer_id=$(json 'j["answer_id"]')

request GET /api/briefs -b "$work/pat"
expect_status 200 "the list answers"
check 'j["briefs"] == [] and [t["id"] for t in j["templates"]] == ["monthly_sales", "collections", "board_pack", "blank"]' \
  "no briefs yet, and the four templates"

request POST /api/briefs -b "$work/pat" --data "{\"title\":\"Monthly sales review\",\"answer_id\":$answer_id}"
expect_status 201 "pat makes a blank brief with the answer"
brief=$(json 'j["brief"]["id"]')
check '[p["title"] for p in j["pages"]] == ["Findings"] and len(j["pages"][0]["findings"]) == 1' \
  "one page with the answer on it"
check 'j["pages"][0]["findings"][0]["tile"]["status"] == "ok" and len(j["fingerprint"]) == 16' \
  "its figures are worked out"
first=$(json 'j["pages"][0]["findings"][0]["id"]')

request GET "/api/briefs/$brief" -b "$work/ann"
expect_code 404 KS3-5004 "another person's brief is no brief"
request GET "/api/briefs/$brief/download?format=pdf" -b "$work/ann"
expect_code 404 KS3-5004 "nor can they download it"

request PUT "/api/briefs/$brief" -b "$work/pat" --data '{"settings":{"pages":["One","Two","Three"]}}'
expect_status 200 "the pages are named"
request POST "/api/briefs/$brief/findings" -b "$work/pat" --data "{\"answer_id\":$answer_id,\"page\":2,\"title\":\"second\"}"
expect_status 201 "a finding on page 2"
second=$(json 'j["pages"][1]["findings"][0]["id"]')
request POST "/api/briefs/$brief/findings" -b "$work/pat" --data "{\"answer_id\":$answer_id,\"page\":3,\"title\":\"third\"}"
expect_status 201 "a finding on page 3"
third=$(json 'j["pages"][2]["findings"][0]["id"]')

request POST "/api/briefs/$brief/findings" -b "$work/pat" --data "{\"answer_id\":$answer_id,\"page\":41}"
expect_code 400 KS3-5002 "page 41 is refused"
request GET "/api/briefs/$brief" -b "$work/pat"
check 'len(j["pages"]) == 3 and j["brief"]["findings"] == 3' "nothing was added for it"

request PUT "/api/briefs/$brief/order" -b "$work/pat" --data "{\"order\":[[$third,1],[$second,0]]}"
expect_code 400 KS3-5002 "an order with a page 0 is refused"
check 'j["error"]["detail"] == "a page is 1 to 40"' "the refusal says why"
request GET "/api/briefs/$brief" -b "$work/pat"
check "[[f['id'] for f in p['findings']] for p in j['pages']] == [[$first], [$second], [$third]]" \
  "the order changed nothing"

request DELETE "/api/briefs/$brief/pages/2" -b "$work/pat"
expect_status 200 "page 2 is deleted"
check "[[f['id'] for f in p['findings']] for p in j['pages']] == [[$first, $second], [$third]]" \
  "its finding follows page 1's and page 3 moves down"
check '[p["title"] for p in j["pages"]] == ["One", "Three"]' "the page names move with them"
check "[f['position'] for f in j['pages'][0]['findings']] == [0, 1]" "positions are numbered afresh"
request DELETE "/api/briefs/$brief/pages/1" -b "$work/pat"
expect_status 200 "page 1 is deleted"
check "[[f['id'] for f in p['findings']] for p in j['pages']] == [[$first, $second, $third]]" \
  "page 1's findings come before those of the old page 2"
request DELETE "/api/briefs/$brief/pages/1" -b "$work/pat"
expect_code 400 KS3-5002 "the only page stays"

request PUT "/api/briefs/$brief/findings/$first" -b "$work/pat" --data '{"text":"My own words"}'
expect_status 200 "pat rewrites a finding"
request POST "/api/briefs/$brief/refresh" -b "$work/pat"
expect_status 200 "the brief is refreshed"
check "[f for f in j['pages'][0]['findings'] if f['id'] == $first][0]['text'] == 'My own words'" \
  "the rewritten words stay after a refresh"
check "[f for f in j['pages'][0]['findings'] if f['id'] == $first][0]['text_edited'] is True" \
  "and are marked as rewritten"

request GET /api/insights -b "$work/ann"
expect_status 200 "the insight list answers"
# The source's first test has the scheduler work its brief out in the background, so there
# may be findings by now; one that is dismissed is gone for that person.
check 'isinstance(j["insights"], list)' "the insights are a list"
insight=$(python3 -c 'import json,sys; i=json.loads(sys.argv[1])["insights"]; print(i[0]["id"] if i else "")' "$body")
if [[ -n $insight ]]; then
  request POST "/api/insights/$insight/dismiss" -b "$work/ann" --data '{}'
  expect_status 200 "an insight is dismissed"
  request GET /api/insights -b "$work/ann"
  check "all(i['id'] != $insight for i in j['insights'])" "a dismissed insight is gone"
fi
request POST /api/insights/999/dismiss -b "$work/ann" --data '{}'
expect_code 404 KS3-5004 "an unknown insight cannot be dismissed"

used=0
for format in pdf docx pptx; do
  request GET "/api/briefs/$brief/download?format=$format" -b "$work/pat" 2>/dev/null
  expect_status 200 "$format downloads"
  used=$((used + 1))
  if grep -qiF "content-disposition: attachment; filename=\"Monthly-sales-review.$format\"" <<<"$headers"; then
    ok "$format file name"
  else
    fail "$format file name: $headers"
  fi
  if [[ $format == pdf ]]; then
    if qpdf --check "$work/body" >/dev/null; then ok "the PDF checks"; else fail "qpdf --check"; fi
  elif unzip -tq "$work/body" >/dev/null; then
    ok "the $format package checks"
  else
    fail "unzip -t $format"
  fi
done
request GET "/api/briefs/$brief/download?format=xlsx" -b "$work/pat"
expect_code 400 KS3-5002 "another format is refused"
while ((used < 60)); do
  request GET "/api/briefs/$brief/download?format=pdf" -b "$work/pat" 2>/dev/null
  [[ $status == 200 ]] || break
  used=$((used + 1))
done
if ((used == 60)); then ok "sixty downloads in the hour"; else fail "download $((used + 1)): $status $body"; fi
request GET "/api/briefs/$brief/download?format=pdf" -b "$work/pat"
expect_code 429 KS3-1016 "the sixty-first is refused"

request DELETE "/api/briefs/$brief" -b "$work/pat"
expect_status 200 "the brief is deleted"
request GET "/api/briefs/$brief" -b "$work/pat"
expect_code 404 KS3-5004 "and is gone"

kill -INT "$pid"
wait "$pid" 2>/dev/null || true
pid=
if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
