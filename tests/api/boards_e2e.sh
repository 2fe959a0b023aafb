#!/usr/bin/env bash
# Saved answers, boards and share links against `serve` on a temporary data folder: an answer
# saved twice stays one saved answer, a board keeps the audience and settings it was made with,
# a pinned tile's value survives a restart, a link opens for whoever may see the board and a
# personal link for its receiver only, and no link's token reaches the log folder.
# Usage: boards_e2e.sh <path of the executable>
set -euo pipefail

exe=${1:?usage: boards_e2e.sh EXECUTABLE}
source "$(dirname "$0")/e2e_lib.sh"
start_serve

password="correct horse battery staple"
admin_with_password "$password"
add_people "$password" ann:user ivy:user pat:power_user

{
  echo "order_date,region,amount"
  for month in 01 02 03; do
    echo "2025-$month-03,North,$((month * 10))"
    echo "2025-$month-09,South,$((month * 7))"
  done
} >"$work/sales.csv"
request POST /api/files -b "$work/admin" -F "file=@$work/sales.csv" -F "name=Sales"
expect_status 200 "sales file added"
source_id=$(json 'j["source"]["id"]')
table=$(json 'j["load"]["table"]')
request PUT "/api/admin/sources/$source_id" -b "$work/admin" --data '{"visibility":{"min_role":"user"}}'
expect_status 200 "sales open to every user"

# Pat asks, saves the answer twice and pins it to a new board.
choices="{\"table\":\"$table\",\"measures\":[{\"column\":\"amount\",\"agg\":\"sum\"}],\"output\":\"number\"}"
request POST /api/ask -b "$work/pat" --data "{\"question\":\"total amount\",\"source_id\":$source_id,\"choices\":$choices,\"asked_by\":\"build\"}"
expect_status 200 "pat asks"
answer_id=$(json 'j["answer_id"]')
request POST /api/saved -b "$work/pat" --data "{\"answer_id\":$answer_id,\"title\":\"\"}"
expect_status 201 "the answer is saved"
check 'j["title"] == "total amount" and j["can_run"] and j["source_name"] == "Sales"' "the saved view"
saved_id=$(json 'j["id"]')
request POST /api/saved -b "$work/pat" --data "{\"answer_id\":$answer_id,\"title\":\"again\"}"
check "j['id'] == $saved_id and j['title'] == 'total amount'" "saving again gives the first one back"
request GET "/api/saved/$saved_id" -b "$work/ann"
expect_code 404 KS3-5004 "ann cannot read pat's saved answer"

request POST /api/boards -b "$work/pat" \
  --data '{"name":"Sales board","visibility":{"min_role":"user"},"audience":"sales","settings":{"pages":["Overview"]}}'
expect_status 201 "pat creates a board"
check 'j["audience"] == "sales" and j["settings"]["pages"] == ["Overview"] and j["can_edit"]' \
  "the board keeps its audience and settings"
board_id=$(json 'j["id"]')
request POST /api/boards -b "$work/ann" --data '{"name":"Mine"}'
expect_code 403 KS3-1003 "a plain user makes no board"
request POST "/api/boards/$board_id/tiles" -b "$work/pat" --data "{\"saved_answer_id\":$saved_id,\"kind\":\"number\"}"
expect_status 201 "the saved answer is pinned"
check 'j["last_value"]["status"] == "ok" and j["last_value"]["value"] == 102 and j["source_name"] == "Sales"' \
  "the tile's value is worked out"
request GET "/api/boards/$board_id/check" -b "$work/ann"
expect_status 200 "a reader checks the board's design"
check 'j["of"] == 15 and not j["empty"] and [f["id"] for f in j["flags"]] == ["4-0-gaps"] and j["flags"][0]["fix"] == {"kind": "tidy", "page": 1}' \
  "the lone narrow tile leaves gaps; the board has its audience"
request GET "/api/boards/999999/check" -b "$work/ann"
expect_code 404 KS3-5004 "no check of a board that is not there"

# Links: one for everyone who may see the board, one for ann alone.
request POST /api/shares -b "$work/pat" --data "{\"kind\":\"board\",\"item_id\":$board_id,\"expires_in_days\":366}"
expect_code 400 KS3-5002 "a link lasts at most a year"
check 'j["error"]["extra"]["field"] == "expires_in_days"' "the refusal names the field"
request POST /api/shares -b "$work/pat" --data "{\"kind\":\"board\",\"item_id\":$board_id,\"expires_in_days\":7}"
expect_status 201 "pat makes a link"
token=$(json 'j["token"]')
request GET /api/shares/people -b "$work/pat"
ann_id=$(json '[p["id"] for p in j["people"] if p["username"] == "ann"][0]')
request POST /api/shares -b "$work/pat" --data "{\"kind\":\"saved_answer\",\"item_id\":$saved_id,\"to_user_id\":$ann_id}"
expect_status 201 "pat shares the saved answer with ann"
personal=$(json 'j["token"]')
request GET "/api/shares/$token" -b "$work/ivy"
check 'j["board"]["tiles"][0]["last_value"]["value"] == 102 and j["title"] == "Sales board"' "ivy opens the link"
request GET "/api/shares/$personal" -b "$work/ann"
check 'j["runnable"] and j["question"] == "total amount"' "ann opens her link"
request GET "/api/shares/$personal" -b "$work/ivy"
expect_code 404 KS3-5004 "ivy cannot open ann's link"
request GET "/s/$token" -b "$work/ivy"
expect_status 200 "the link's page loads"
request GET /api/shares -b "$work/pat"
check 'len(j["shares"]) == 2 and all("token" not in s for s in j["shares"])' "lists carry no token"

# The tile's value is stored: it is there after a restart.
stop_serve "serve stops"
start_serve
request GET "/api/boards/$board_id" -b "$work/ann"
check 'j["tiles"][0]["last_value"]["value"] == 102 and not j["can_edit"]' "the value survives a restart"

if grep -rqF -e "$token" -e "$personal" "$work/data/logs"; then
  fail "a share token reached the logs"
else
  ok "no share token in the logs"
fi

kill -INT "$pid"
wait "$pid" 2>/dev/null || true
pid=
if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
