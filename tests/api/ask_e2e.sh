#!/usr/bin/env bash
# Asks questions of `serve` on a temporary data folder and works with the answers as a browser
# does: a card for a question, the stored answer with its SQL blanked for a plain user,
# alternative readings, a "down" verdict that picks one and gets the corrected card and a
# review item, the conversation search, a further query over a kept result with a row cap,
# and a plain user who cannot read another person's answer or conversation.
# Usage: ask_e2e.sh <path of the executable>
set -euo pipefail

exe=${1:?usage: ask_e2e.sh EXECUTABLE}
source "$(dirname "$0")/e2e_lib.sh"
start_serve

password="correct horse battery staple"
admin_with_password "$password"
# People: two plain users and a power user, added by the administrator.
add_people "$password" ann:user bob:user pat:power_user

# A file of orders that everyone may ask about.
{
  echo "order_date,region,status,amount"
  for month in 01 02 03 04 05 06; do
    echo "2025-$month-03,North,Shipped,$((month * 10 + 5))"
    echo "2025-$month-09,South,Shipped,$((month * 7 + 3))"
    echo "2025-$month-15,West,Cancelled,$((month * 3 + 1))"
  done
} >"$work/orders.csv"
request POST /api/files -b "$work/admin" -F "file=@$work/orders.csv" -F "name=Orders"
expect_status 200 "orders file added"
source_id=$(json 'j["source"]["id"]')
table=$(json 'j["load"]["table"]')
request PUT "/api/admin/sources/$source_id" -b "$work/admin" --data '{"visibility":{"min_role":"user"}}'
expect_status 200 "orders open to every user"

# Ann asks a question built with the chips.
choices="{\"table\":\"$table\",\"measures\":[{\"column\":\"amount\",\"agg\":\"sum\"}],\"groupings\":[{\"column\":\"region\"}],\"output\":\"ranking\"}"
request POST /api/ask -b "$work/ann" --data "{\"question\":\"amount by region\",\"source_id\":$source_id,\"choices\":$choices,\"asked_by\":\"build\"}"
expect_status 200 "a question gets a card"
check 'j["answer_id"] > 0 and j["headline"] and j.get("sql", "") == "" and j["status"] == "ok"' \
  "the card has a headline and no SQL for a user"
answer_id=$(json 'j["answer_id"]')
conversation_id=$(json 'j["conversation_id"]')
request POST /api/ask -b "$work/ann" --data '{"question":"x","asked_by":"Typed"}'
expect_code 400 KS3-5002 "asked_by is case-sensitive"

request GET "/api/answers/$answer_id" -b "$work/ann"
expect_status 200 "ann fetches her answer"
check 'j["answer"]["sql"] == "" and j["answer"]["ran_sql"] == "" and j["question"]["asked_by"] == "build"' \
  "SQL blanked for a plain user"

# Asked again with a chip changed; the question builder's vocabulary.
request POST "/api/answers/$answer_id/choices" -b "$work/ann" --data '{"asked_by":"chip"}'
expect_code 400 KS3-5002 "asking again needs choices"
changed="{\"table\":\"$table\",\"measures\":[{\"column\":\"amount\",\"agg\":\"sum\"}],\"groupings\":[{\"column\":\"status\"}],\"output\":\"ranking\"}"
request POST "/api/answers/$answer_id/choices" -b "$work/ann" --data "{\"choices\":$changed,\"asked_by\":\"chip\"}"
check "j['parent_answer_id'] == $answer_id and j['question_id'] > 0 and j['status'] == 'ok'" \
  "a changed chip gives a child answer"
request POST "/api/answers/$answer_id/choices" -b "$work/bob" --data "{\"choices\":$changed}"
expect_code 404 KS3-5004 "bob cannot ask ann's answer again"
request GET "/api/sources/$source_id/vocabulary" -b "$work/ann"
check '"tables" in j' "the builder vocabulary"

# Alternatives, then a "down" that picks one.
request GET "/api/answers/$answer_id/alternatives?problem=chart" -b "$work/ann"
expect_status 200 "alternatives offered"
check 'j["alternatives"][0]["label"] == "Share of the total" and j["none"] == "None of these. Ask my admin."' \
  "the chart problem offers a share"
alternative=$(json 'j["alternatives"][0]["id"]')
request GET "/api/answers/$answer_id/alternatives?problem=colour" -b "$work/ann"
expect_code 400 KS3-5002 "unknown problem refused"
request POST "/api/answers/$answer_id/feedback" -b "$work/ann" \
  --data "{\"verdict\":\"down\",\"problem\":\"chart\",\"alternative\":\"$alternative\"}"
expect_status 200 "down with an alternative"
check 'j["answer"]["answer_id"] > 0 and j["answer"]["not_reviewed"] and j["review_item_id"] > 0' \
  "corrected card and review item"
corrected=$(json 'j["answer"]["answer_id"]')
request GET /api/my/corrections -b "$work/ann"
check 'len(j["corrections"]) == 1 and j["corrections"][0]["question"] == "amount by region"' \
  "the correction waits for review"
request POST "/api/answers/$corrected/feedback" -b "$work/ann" --data '{"verdict":"still_wrong"}'
request GET /api/my/corrections -b "$work/ann"
check 'len(j["corrections"]) == 1' "still wrong refreshes the same item"
request GET /api/admin/review -b "$work/admin"
check 'j["waiting"] == 1 and j["items"][0]["tapped"]["verdict"] == "still_wrong" and j["items"][0]["user_name"] == "ann"' \
  "the administrator sees the refreshed correction"
request GET "/api/admin/review?status=open" -b "$work/admin"
expect_code 400 KS3-5002 "an unknown review status is refused"
request POST "/api/answers/$answer_id/feedback" -b "$work/ann" --data '{"verdict":"up","alternative":"a99"}'
expect_code 400 KS3-5002 "an alternative never offered is refused"

# Conversations and their search.
request GET "/api/conversations?q=REGION" -b "$work/ann"
check 'j["total"] >= 1 and all("region" in c["title"].lower() for c in j["conversations"])' "search finds her conversations"
request GET "/api/conversations?q=nothing-like-this" -b "$work/ann"
check 'j["total"] == 0' "search without a match"
request GET "/api/conversations/$conversation_id" -b "$work/ann"
check 'j["total"] >= 1 and all(i["answer"] is None or i["answer"]["sql"] == "" for i in j["items"])' \
  "conversation opened with SQL blanked"

# Another plain user reads neither the answer nor the conversation.
request GET "/api/answers/$answer_id" -b "$work/bob"
expect_code 404 KS3-5004 "bob cannot read ann's answer"
request GET "/api/conversations/$conversation_id" -b "$work/bob"
expect_code 404 KS3-5004 "bob cannot open ann's conversation"
request GET "/api/answers/$answer_id/alternatives" -b "$work/bob"
expect_code 404 KS3-5004 "bob cannot ask for alternatives of ann's answer"

# A power user's answer shows its SQL; a further query over its kept result takes max_rows.
request POST /api/ask -b "$work/pat" --data "{\"question\":\"orders\",\"source_id\":$source_id,\"choices\":{\"table\":\"$table\",\"columns\":[\"region\",\"amount\"],\"output\":\"list\"},\"asked_by\":\"build\"}"
expect_status 200 "pat asks for a list"
check 'j["sql"] != "" and j["result_id"]' "a power user sees the SQL"
result_id=$(json 'j["result_id"]')
request GET "/api/results/$result_id" -b "$work/pat"
expect_status 200 "the kept result"
check 'j["result"]["sql"] != ""' "a power user reads the kept result's SQL"
kept=$(json 'j["result"]["table"]')
request POST "/api/results/$result_id/query" -b "$work/pat" --data "{\"sql\":\"SELECT * FROM $kept\",\"max_rows\":2}"
check 'len(j["rows"]) == 2 and j["truncated"]' "max_rows caps the rows"
request POST "/api/results/$result_id/query" -b "$work/pat" --data "{\"sql\":\"SELECT * FROM $kept\",\"max_rows\":0}"
check 'len(j["rows"]) == 18 and not j["truncated"]' "max_rows 0 reads every row"
request POST "/api/results/$result_id/query" -b "$work/pat" --data '{"sql":"SELECT * FROM users","max_rows":1}'
expect_code 422 KS3-2001 "another table refused"
request POST "/api/results/$result_id/query" -b "$work/ann" --data "{\"sql\":\"SELECT 1\",\"max_rows\":1}"
expect_code 403 KS3-1003 "a plain user cannot query results"
request GET "/api/results/$result_id" -b "$work/ann"
expect_code 410 KS3-2008 "another session cannot read the result"

# A plain user's own kept result has its SQL blanked, as his answers do.
request POST /api/ask -b "$work/bob" --data "{\"question\":\"orders\",\"source_id\":$source_id,\"choices\":{\"table\":\"$table\",\"columns\":[\"region\",\"amount\"],\"output\":\"list\"},\"asked_by\":\"build\"}"
expect_status 200 "bob asks for a list"
request GET "/api/results/$(json 'j["result_id"]')" -b "$work/bob"
expect_status 200 "bob reads his kept result"
check 'j["result"]["sql"] == "" and len(j["rows"]) > 0' "the kept result's SQL blanked for a plain user"

# Choices nested far too deep are refused while the body is read; the server lives on.
python3 -c 'n = 100000; print("{\"choices\":" + "[" * n + "]" * n + "}")' >"$work/deep.json"
request POST /api/ask -b "$work/ann" --data-binary "@$work/deep.json"
expect_code 400 KS3-5002 "deeply nested choices refused"
request POST "/api/answers/$answer_id/choices" -b "$work/ann" --data-binary "@$work/deep.json"
expect_code 400 KS3-5002 "deeply nested choices refused when asking again"
request GET "/api/answers/$answer_id" -b "$work/ann"
expect_status 200 "the server still answers"

# How a question would be read, without running it.
request POST /api/ask/read -b "$work/ann" --data "{\"question\":\"amount by region\",\"source_id\":$source_id,\"use_model\":false}"
check 'j["read_by"] == "parser" and j["source_id"] > 0 and "sql" not in j' "a reading without the model"
request POST /api/ask/read -b "$work/ann" --data '{"question":"   "}'
expect_code 400 KS3-2006 "an empty question is not read"

# SQL from people by role; a failed query names its SQL.
request POST /api/ask -b "$work/ann" --data "{\"sql\":\"SELECT 1\",\"source_id\":$source_id}"
expect_code 403 KS3-1003 "a plain user cannot ask with SQL"
request POST /api/ask -b "$work/pat" --data "{\"sql\":\"SELECT nothing FROM nowhere\",\"source_id\":$source_id,\"question\":\"mine\"}"
check 'j["error"]["extra"]["sql"] == "SELECT nothing FROM nowhere" and j["error"]["extra"]["answer_id"] > 0' \
  "a failed SQL question carries its SQL and ids"

# Exports are reported only by the asker, in the known formats.
request POST "/api/answers/$answer_id/export" -b "$work/ann" --data '{"format":"pdf"}'
expect_code 400 KS3-5002 "pdf is no export format"
request POST "/api/answers/$answer_id/export" -b "$work/bob" --data '{"format":"csv"}'
expect_code 404 KS3-5004 "bob cannot export ann's answer"
request POST "/api/answers/$answer_id/export" -b "$work/ann" --data '{"format":"csv"}'
check 'j == {"ok": True}' "ann's export recorded"

# Renaming, withdrawing the correction, clearing.
request PUT "/api/conversations/$conversation_id" -b "$work/ann" --data '{"title":"   "}'
expect_code 400 KS3-5002 "a blank title is refused"
request PUT "/api/conversations/$conversation_id" -b "$work/bob" --data '{"title":"mine"}'
expect_code 404 KS3-5004 "bob cannot rename ann's conversation"
request PUT "/api/conversations/$conversation_id" -b "$work/ann" --data '{"title":"Regions"}'
expect_status 200 "conversation renamed"
request GET "/api/conversations?limit=500&offset=-3" -b "$work/ann"
check 'j["conversations"][0]["title"] == "Regions" and len(j["conversations"]) <= 50' "listed after renaming"
request GET /api/my/corrections -b "$work/ann"
correction=$(json 'j["corrections"][0]["id"]')
request DELETE "/api/my/corrections/$correction" -b "$work/bob"
expect_code 404 KS3-5004 "bob cannot withdraw ann's correction"
request DELETE "/api/my/corrections/$correction" -b "$work/ann"
expect_status 200 "ann withdraws her correction"
request POST /api/conversations/clear -b "$work/ann"
check 'j["deleted"] >= 1' "conversations cleared"
request POST /api/conversations/clear -b "$work/ann"
check 'j["deleted"] == 0' "clearing again deletes nothing"
request GET "/api/answers/$answer_id" -b "$work/ann"
expect_code 404 KS3-5004 "the answer went with its conversation"

kill -INT "$pid"
wait "$pid" 2>/dev/null || true
pid=
if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
