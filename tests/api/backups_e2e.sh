#!/usr/bin/env bash
# Backups against `serve` on a temporary data folder, started as the Manager's child: a backup
# taken at once is listed and audited, the server edition refuses the Manager's operations
# without touching a file, restore copy names stay in their folder, the Manager's internal
# backup works, and the data folder is held: a second `serve` on it is refused.
# Usage: backups_e2e.sh <path of the executable>
set -euo pipefail

exe=${1:?usage: backups_e2e.sh EXECUTABLE}
source "$(dirname "$0")/e2e_lib.sh"
token=$(python3 -c 'import secrets; print(secrets.token_hex(32))')

start_managed
admin_with_password "backup-admin-password-1"
as_admin=(-b "$work/admin")

# A backup taken at once: 201, listed first, audited by the person and by the manager.
request POST /api/admin/backups "${as_admin[@]}"
expect_status 201 "backup taken at once"
name=$(json 'j["backup"]["name"]')
request GET /api/admin/backups "${as_admin[@]}"
expect_status 200 "backup list"
check "j['backups'][0]['name'] == '$name' and j['in_manager'] and not j['can_restore']" "new backup listed first"
request GET "/api/admin/audit?action=backup." "${as_admin[@]}"
check "{'backup.now', 'backup.create'} <= {e['action'] for e in j['entries']}" "backup audited"

# The server edition leaves the backup files to the Manager.
snapshot() { (cd "$work/data/backups" && find . -printf '%p %s\n' | sort); }
before=$(snapshot)
request PUT /api/admin/backups/schedule "${as_admin[@]}" --data '{"hours":24,"keep":7}'
expect_code 400 KS3-5002 "schedule refused on a server"
request GET "/api/admin/backups/$name/download" "${as_admin[@]}"
expect_code 404 KS3-5004 "download refused on a server"
request DELETE "/api/admin/backups/$name" "${as_admin[@]}"
expect_code 404 KS3-5004 "delete refused on a server"
request POST "/api/admin/backups/$name/restore" "${as_admin[@]}" --data "{\"confirm\":\"$name\"}"
expect_code 400 KS3-5002 "restore refused on a server"
[[ $(snapshot) == "$before" ]] && ok "no backup file touched" || fail "the backups folder changed"

# A restore copy name cannot lead out of the backups folder.
request DELETE "/api/admin/restore-copies/before-restore-.." "${as_admin[@]}" --path-as-is
expect_code 404 KS3-5004 "restore copy name with .. refused"
check "j['error']['detail'] == 'no such restore copy'" "no such restore copy"

# The Manager's backup through the internal route.
request POST /api/internal/backup -H "X-KS-Manager-Token: $token" --data '{}'
expect_status 201 "Manager's backup"
check "j['backup']['reason'] == 'manual'" "Manager's backup is manual"

# The data folder is held while this server runs: a second one is refused.
second_port=$(free_port)
if KS_DATA_DIR="$work/data" KS_LISTEN="127.0.0.1:$second_port" KS_CONFIG="$work/none.env" \
  timeout 60 "$exe" serve </dev/null >"$work/second.out" 2>"$work/second.err"; then
  fail "a second serve on the same data folder started"
elif grep -q "is running on this data folder" "$work/second.err"; then
  ok "second serve refused"
else
  fail "second serve failed otherwise: $(tail -3 "$work/second.err")"
fi

((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
echo "all backup checks passed"
