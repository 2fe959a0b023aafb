#!/usr/bin/env bash
# Board downloads against `serve`: each format comes with its content type, its first bytes and
# the board's name as a safe file name; a format asked for in any other spelling is refused
# before the hourly allowance is touched, and the download after the sixtieth in an hour is
# refused.
# Usage: board_export_e2e.sh <path of the executable>
set -euo pipefail

exe=${1:?usage: board_export_e2e.sh EXECUTABLE}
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
# Quotes, a semicolon and a letter outside ASCII must not break the header.
request POST /api/boards -b "$work/pat" \
  --data '{"name":"Sales: \"Q1\"; é","visibility":{"min_role":"user"}}'
expect_status 201 "pat creates a board"
board_id=$(json 'j["id"]')
request POST "/api/boards/$board_id/tiles" -b "$work/pat" --data "{\"answer_id\":$answer_id,\"kind\":\"number\"}"
expect_status 201 "an answer is pinned"

# download PATH FORMAT CONTENT-TYPE MAGIC: one download, checked.
download() {
  request GET "$1" -b "$work/ann" 2>/dev/null
  expect_status 200 "$2 downloads"
  local want="attachment; filename=\"Sales Q1.$2\"; filename*=UTF-8''Sales%20Q1%20%C3%A9.$2"
  if grep -qiF "content-type: $3" <<<"$headers"; then ok "$2 content type"; else fail "$2 content type: $headers"; fi
  if grep -qiF "content-disposition: $want" <<<"$headers"; then ok "$2 file name"; else fail "$2 file name: $headers"; fi
  if [[ $(head -c ${#4} "$work/body") == "$4" ]]; then ok "$2 starts with $4"; else fail "$2 first bytes"; fi
}
download "/api/boards/$board_id/pdf" pdf application/pdf %PDF
download "/api/boards/$board_id/file?format=pdf" pdf application/pdf %PDF
download "/api/boards/$board_id/file?format=docx" docx \
  application/vnd.openxmlformats-officedocument.wordprocessingml.document PK
download "/api/boards/$board_id/file?format=pptx" pptx \
  application/vnd.openxmlformats-officedocument.presentationml.presentation PK
used=4

for format in PDF xlsx ""; do
  request GET "/api/boards/$board_id/file?format=$format" -b "$work/ann"
  expect_code 400 KS3-5002 "format \"$format\" is refused"
  check 'j["error"]["detail"] == "format is pdf, pptx or docx"' "the refusal names the formats"
done
request GET "/api/boards/$((board_id + 100))/file?format=pdf" -b "$work/ann"
expect_code 404 KS3-5004 "an unknown board is refused"

while ((used < 60)); do
  request GET "/api/boards/$board_id/pdf" -b "$work/ann" 2>/dev/null
  [[ $status == 200 ]] || break
  used=$((used + 1))
done
if ((used == 60)); then ok "sixty downloads in the hour"; else fail "download $((used + 1)): $status $body"; fi
request GET "/api/boards/$board_id/file?format=pdf" -b "$work/ann"
expect_code 429 KS3-1016 "the sixty-first is refused"
request GET "/api/boards/$board_id/pdf" -b "$work/pat" 2>/dev/null
expect_status 200 "another person has an allowance of their own"

kill -INT "$pid"
wait "$pid" 2>/dev/null || true
pid=
if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
