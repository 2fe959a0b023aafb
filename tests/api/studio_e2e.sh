#!/usr/bin/env bash
# The board studio against `serve` on a temporary data folder: starters for an audience, a
# board made from one and named after its source, a previewed tile, the design fixes with their
# bound on flags, and the file route's check of its format.
# Usage: studio_e2e.sh <path of the executable>
set -euo pipefail

exe=${1:?usage: studio_e2e.sh EXECUTABLE}
source "$(dirname "$0")/e2e_lib.sh"
start_serve

password="correct horse battery staple"
admin_with_password "$password"
add_people "$password" ann:user pat:power_user

{
  echo "order_id,order_date,region,status,amount"
  id=0
  for month in 01 02 03 04 05 06; do
    for region in North South East; do
      id=$((id + 1))
      echo "$id,2025-$month-0$((id % 9 + 1)),$region,shipped,$((id * 13 + 40))"
      id=$((id + 1))
      echo "$id,2025-$month-1$((id % 9)),$region,cancelled,$((id * 7 + 15))"
    done
  done
} >"$work/orders.csv"
request POST /api/files -b "$work/admin" -F "file=@$work/orders.csv" -F "name=Orders"
expect_status 200 "orders file added"
source_id=$(json 'j["source"]["id"]')
table=$(json 'j["load"]["table"]')
request PUT "/api/admin/sources/$source_id" -b "$work/admin" --data '{"visibility":{"min_role":"user"}}'
expect_status 200 "orders open to every user"

request GET "/api/studio/starters?source_id=$source_id&audience=marketing" -b "$work/pat"
expect_code 400 KS3-5002 "an unknown audience is refused"
check 'j["error"]["detail"] == "audience is owner, sales, finance or operations"' "with its list"
request GET "/api/studio/starters?audience=sales" -b "$work/pat"
expect_code 404 KS3-3001 "no source, no starters"
request GET "/api/studio/starters?source_id=$source_id" -b "$work/ann"
expect_code 403 KS3-1003 "a plain user has no studio"
request GET "/api/studio/starters?source_id=$source_id&audience=sales" -b "$work/pat"
expect_status 200 "pat lists the starters"
check 'j["starters"] and all(s["audience"] == "sales" and len(s["tiles"]) >= 4 for s in j["starters"])' \
  "every starter is ordered for sales and has four tiles or more"
starter=$(json 'j["starters"][0]["kind"]')

request POST /api/studio/boards -b "$work/pat" \
  --data "{\"source_id\":$source_id,\"starter\":\"$starter\",\"audience\":\"sales\",\"name\":\" \",\"visibility\":{\"min_role\":\"user\",\"groups\":[]}}"
expect_status 201 "pat makes a board from the starter"
check 'j["name"] == "Orders" and j["audience"] == "sales" and j["made_in"] == "studio" and len(j["tiles"]) >= 1' \
  "named after its source, for sales, with its tiles"
check 'all(t["last_value"]["status"] == "ok" for t in j["tiles"])' "every kept tile shows a value"
board_id=$(json 'j["id"]')
request POST /api/studio/boards -b "$work/pat" \
  --data "{\"source_id\":$source_id,\"starter\":\"weather\",\"audience\":\"\",\"name\":\"x\",\"visibility\":{\"min_role\":\"user\",\"groups\":[]}}"
expect_code 400 KS3-5002 "a starter the data cannot make"
check 'j["error"]["detail"] == "this data cannot make that starter"' "is named so"

choices="{\"table\":\"$table\",\"measures\":[{\"column\":\"amount\",\"agg\":\"sum\"}],\"output\":\"number\"}"
request POST /api/studio/preview -b "$work/pat" \
  --data "{\"source_id\":$source_id,\"choices\":$choices,\"kind\":\"number\",\"board_id\":$board_id}"
expect_status 200 "pat previews a number on the board"
check 'j["value"]["status"] == "ok" and j["facts"]["kind"] == "number" and isinstance(j["notes"], list)' \
  "the preview carries its value, facts and notes"
request POST /api/studio/preview -b "$work/pat" \
  --data "{\"source_id\":$source_id,\"choices\":$choices,\"kind\":\"pie\",\"board_id\":0}"
expect_code 400 KS3-5002 "a preview of an unknown kind"

many=$(python3 -c 'import json; print(json.dumps(["f%d" % i for i in range(101)]))')
request POST "/api/boards/$board_id/fix" -b "$work/pat" --data "{\"flags\":$many,\"all\":false}"
expect_code 400 KS3-5002 "101 flags are refused"
check 'j["error"]["detail"] == "at most 100 flags"' "with the bound"
request POST "/api/boards/999999/fix" -b "$work/pat" --data "{\"flags\":$many,\"all\":false}"
expect_code 400 KS3-5002 "before the board is looked for"
hundred=$(python3 -c 'import json; print(json.dumps(["f%d" % i for i in range(100)]))')
request POST "/api/boards/$board_id/fix" -b "$work/pat" --data "{\"flags\":$hundred,\"all\":false}"
expect_status 200 "100 flags proceed"
check "j['id'] == $board_id and j['not_fixed'] == []" "unknown flags fix nothing and fail nothing"
request POST "/api/boards/$board_id/fix" -b "$work/pat" --data '{"flags":[],"all":true}'
expect_status 200 "pat fixes all"
check 'isinstance(j["not_fixed"], list) and j["tiles"]' "the board comes back with what was not fixed"
request GET "/api/boards/$board_id/check" -b "$work/ann"
expect_status 200 "a reader checks the fixed board"

for format in PDF "" xlsx; do
  request GET "/api/boards/$board_id/file?format=$format" -b "$work/ann"
  expect_code 400 KS3-5002 "format '$format' is refused"
  check 'j["error"]["detail"] == "format is pdf, pptx or docx"' "with the formats named"
done

echo "studio end to end: all checks passed"
