/*
 * Brings a files database to the current table layout, whether it is new or was created with fewer
 * columns. InitSchema runs three statement lists in a fixed order, with one data step between
 * them: meta tables, added columns, loose chat rows, side tables. Every step can be repeated,
 * because creations use IF NOT EXISTS, a column that is already there is tolerated, and the data
 * step returns early when there is nothing to gather.
 */
#include "files/store/schema.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>

#include "files/store/times.h"

namespace ks::files::store {
namespace {

// IF NOT EXISTS leaves an existing table exactly as it is, so a column added to one of these
// statements reaches new files only. Existing files get it through an entry in kAddedColumns.
constexpr const char* kMetaTables[] = {
    "CREATE TABLE IF NOT EXISTS _meta_datasets (id INTEGER PRIMARY KEY, table_name VARCHAR UNIQUE "
    "NOT NULL, "
    "original_filename VARCHAR NOT NULL, row_count BIGINT NOT NULL, columns_json VARCHAR NOT NULL, "
    "ingested_at VARCHAR NOT NULL)",
    "CREATE SEQUENCE IF NOT EXISTS _meta_datasets_seq START 1",
    "CREATE TABLE IF NOT EXISTS _meta_llm_config (id INTEGER PRIMARY KEY DEFAULT 1, provider "
    "VARCHAR NOT NULL, "
    "base_url VARCHAR NOT NULL, model_name VARCHAR, updated_at VARCHAR NOT NULL)",
    "CREATE TABLE IF NOT EXISTS _meta_conversations (id INTEGER PRIMARY KEY, name VARCHAR, "
    "created_at VARCHAR NOT "
    "NULL, updated_at VARCHAR NOT NULL, user_id INTEGER)",
    "CREATE TABLE IF NOT EXISTS _meta_chat_history (id INTEGER PRIMARY KEY, conversation_id "
    "INTEGER, dataset_scope "
    "VARCHAR NOT NULL, question VARCHAR NOT NULL, sql_generated VARCHAR, row_count INTEGER, "
    "columns_json VARCHAR, "
    "rows_json VARCHAR, chart_json VARCHAR, error VARCHAR, created_at VARCHAR NOT NULL)",
    "CREATE SEQUENCE IF NOT EXISTS _meta_chat_history_seq START 1",
    "CREATE TABLE IF NOT EXISTS _meta_dataset_loads (id INTEGER PRIMARY KEY, dataset_id INTEGER "
    "NOT NULL, version "
    "INTEGER NOT NULL, filename VARCHAR, loaded_at VARCHAR NOT NULL, rows_added BIGINT, "
    "snapshot_table VARCHAR, "
    "actor VARCHAR, undone_at VARCHAR)",
    "CREATE TABLE IF NOT EXISTS _meta_dataset_quality (id INTEGER PRIMARY KEY, dataset_id INTEGER "
    "NOT NULL, filename "
    "VARCHAR, created_at VARCHAR NOT NULL, score INTEGER, status VARCHAR, report_json VARCHAR NOT "
    "NULL, summary_json "
    "VARCHAR)",
    // The highest id ever handed out per kind, so that a dropped newest
    // dataset's id is never given to another file.
    "CREATE TABLE IF NOT EXISTS _meta_ids (name VARCHAR PRIMARY KEY, last_id BIGINT NOT NULL)",
};

// Needed for new files too: load_id, description and duration_ms, for example, stand only here and
// not in the CREATE statements. Others, such as conversation_id, stand in both, and on a new file
// their ALTER ends in the tolerated error. No entry sets a default, so rows from before the change
// read NULL in the new column.
constexpr const char* kAddedColumns[] = {
    "ALTER TABLE _meta_chat_history ADD COLUMN columns_json VARCHAR",
    "ALTER TABLE _meta_chat_history ADD COLUMN rows_json VARCHAR",
    "ALTER TABLE _meta_chat_history ADD COLUMN chart_json VARCHAR",
    "ALTER TABLE _meta_chat_history ADD COLUMN conversation_id INTEGER",
    "ALTER TABLE _meta_llm_config ADD COLUMN api_key_id INTEGER",
    "ALTER TABLE _meta_datasets ADD COLUMN description VARCHAR",
    "ALTER TABLE _meta_conversations ADD COLUMN user_id INTEGER",
    "ALTER TABLE _meta_datasets ADD COLUMN excluded_row_count BIGINT",
    "ALTER TABLE _meta_datasets ADD COLUMN excluded_totals_json VARCHAR",
    "ALTER TABLE _meta_chat_history ADD COLUMN duration_ms BIGINT",
    "ALTER TABLE _meta_dataset_quality ADD COLUMN load_id INTEGER",
};

// No entry of kAddedColumns touches these tables. Their integer ids have neither default nor
// sequence, so whoever inserts a row must supply the id, as SetConfig and UpsertUser do.
constexpr const char* kSideTables[] = {
    "CREATE TABLE IF NOT EXISTS users (id INTEGER PRIMARY KEY, email VARCHAR UNIQUE NOT NULL, "
    "password_hash VARCHAR "
    "NOT NULL, role VARCHAR NOT NULL, created_at VARCHAR NOT NULL, last_login VARCHAR, is_active "
    "BOOLEAN NOT NULL "
    "DEFAULT TRUE, reset_token VARCHAR)",
    "CREATE TABLE IF NOT EXISTS sessions (token VARCHAR PRIMARY KEY, user_id INTEGER NOT NULL, "
    "created_at VARCHAR NOT "
    "NULL, expires_at VARCHAR NOT NULL)",
    "CREATE TABLE IF NOT EXISTS audit_logs (id INTEGER PRIMARY KEY, user_id INTEGER, actor_label "
    "VARCHAR NOT NULL, "
    "action VARCHAR NOT NULL, resource VARCHAR, details VARCHAR, timestamp VARCHAR NOT NULL)",
    "CREATE TABLE IF NOT EXISTS api_keys (id INTEGER PRIMARY KEY, provider VARCHAR NOT NULL, "
    "key_hash VARCHAR NOT "
    "NULL, key_preview VARCHAR NOT NULL, created_at VARCHAR NOT NULL, last_used VARCHAR, "
    "rotated_at VARCHAR NOT NULL, "
    "is_active BOOLEAN NOT NULL DEFAULT TRUE, user_id INTEGER)",
    "CREATE TABLE IF NOT EXISTS configuration (id INTEGER PRIMARY KEY, key VARCHAR UNIQUE NOT "
    "NULL, value VARCHAR NOT "
    "NULL, updated_at VARCHAR NOT NULL, updated_by_user_id INTEGER)",
    "CREATE TABLE IF NOT EXISTS system_health (id INTEGER PRIMARY KEY, component VARCHAR UNIQUE "
    "NOT NULL, status "
    "VARCHAR NOT NULL, last_checked VARCHAR NOT NULL, error_message VARCHAR)",
};

// Chat rows stored before conversation_id existed hold NULL there. They are all moved into one new
// conversation that has no user.
void GatherLooseChatRows(Conn& conn) {
  // Without this early return every open would add another empty "Earlier messages" conversation.
  if (conn.Int("SELECT COUNT(*) FROM _meta_chat_history WHERE conversation_id IS NULL") == 0)
    return;
  // One above the highest id: with conversations 1 to 4 the new one is 5, and in an empty table it
  // is 1.
  int64_t id = conn.Int("SELECT COALESCE(MAX(id), 0) + 1 FROM _meta_conversations");
  std::string now = NowIso();
  conn.Exec(
      "INSERT INTO _meta_conversations (id, name, created_at, updated_at, user_id) VALUES (?, "
      "'Earlier "
      "messages', ?, ?, NULL)",
      {id, now, now});
  // Comes after the insert, so the rows never point to a conversation that does not exist. If the
  // update fails, they still hold NULL and the next run finds them again.
  conn.Exec("UPDATE _meta_chat_history SET conversation_id = ? WHERE conversation_id IS NULL",
            {id});
}

}  // namespace

void InitSchema(Conn& conn) {
  for (const char* statement : kMetaTables) conn.Exec(statement);
  for (const char* statement : kAddedColumns) {
    // One try per statement, so that a column that already exists does not keep the later ones
    // from being added.
    try {
      conn.Exec(statement);
    } catch (const DatabaseError& e) {
      // The error is recognised by its wording alone, compared in lower case. Anything else, such
      // as a missing table, is thrown on and ends InitSchema.
      if (!absl::StrContains(absl::AsciiStrToLower(e.what()), "already exists")) throw;
    }
  }
  // Must follow the loop above: in an old file the conversation_id column that this step reads may
  // have been added only there.
  GatherLooseChatRows(conn);
  for (const char* statement : kSideTables) conn.Exec(statement);
}

}  // namespace ks::files::store
