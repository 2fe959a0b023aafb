// The base schema of app.db: people, data sources, the dictionary, answers,
// learning, boards and administration, created in one transaction.
//
// Ids that are handed out (in links, in the activity record, in settings keys
// such as "legal.accepted.user.<id>") use AUTOINCREMENT, so a deleted row's id
// is never given to a newer row and an old reference can never reach it.

#include "store/migrations.h"

namespace ks::store::internal {

// The answers table names verified_answers before it exists, which SQLite allows because it looks
// up a parent table only when rows change. Deleting a user cascades through conversations to
// questions, answers and feedback; the SET NULL on questions.user_id matters only for questions
// outside that user's conversations. shares.item_id has no foreign key, since `kind` decides which
// table it points into, so deleting a board leaves its shares behind. NOCASE makes "Sales" and
// "SALES" the same group name. audit.actor is plain text and outlives the person's users row.
const char* const kMigration1 = R"sql(
CREATE TABLE users (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  username TEXT NOT NULL UNIQUE COLLATE NOCASE,
  display_name TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  password_hash TEXT NOT NULL,
  role TEXT NOT NULL CHECK (role IN ('user', 'power_user', 'admin')),
  disabled INTEGER NOT NULL DEFAULT 0,
  must_change_password INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  last_login_at TEXT
);

CREATE TABLE sessions (
  token_hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL,
  expires_at TEXT NOT NULL,
  last_seen_at TEXT NOT NULL,
  ip TEXT NOT NULL DEFAULT '',
  user_agent TEXT NOT NULL DEFAULT ''
);
CREATE INDEX sessions_user ON sessions(user_id);

CREATE TABLE groups (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  description TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);

CREATE TABLE group_members (
  group_id INTEGER NOT NULL REFERENCES groups(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  PRIMARY KEY (group_id, user_id)
);
CREATE INDEX group_members_user ON group_members(user_id);

CREATE TABLE sources (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  plugin TEXT NOT NULL,
  settings TEXT NOT NULL DEFAULT '{}',
  secrets TEXT NOT NULL DEFAULT '{}',
  enabled INTEGER NOT NULL DEFAULT 1,
  visible_min_role TEXT NOT NULL DEFAULT 'admin'
    CHECK (visible_min_role IN ('user', 'power_user', 'admin')),
  schedule TEXT NOT NULL DEFAULT 'daily 06:00',
  status TEXT NOT NULL DEFAULT 'not_tested'
    CHECK (status IN ('not_tested', 'healthy', 'failing', 'off')),
  status_detail TEXT NOT NULL DEFAULT '',
  checked_at TEXT,
  created_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);

CREATE TABLE source_groups (
  source_id INTEGER NOT NULL REFERENCES sources(id) ON DELETE CASCADE,
  group_id INTEGER NOT NULL REFERENCES groups(id) ON DELETE CASCADE,
  PRIMARY KEY (source_id, group_id)
);

CREATE TABLE source_snapshots (
  source_id INTEGER PRIMARY KEY REFERENCES sources(id) ON DELETE CASCADE,
  snapshot TEXT NOT NULL,
  report TEXT NOT NULL DEFAULT '{}',
  tables INTEGER NOT NULL DEFAULT 0,
  columns INTEGER NOT NULL DEFAULT 0,
  rows INTEGER NOT NULL DEFAULT 0,
  server TEXT NOT NULL DEFAULT '',
  tested_at TEXT NOT NULL
);

CREATE TABLE dictionary (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  source_id INTEGER NOT NULL REFERENCES sources(id) ON DELETE CASCADE,
  table_ref TEXT NOT NULL,
  column_name TEXT NOT NULL DEFAULT '',
  chat_name TEXT NOT NULL DEFAULT '',
  meaning TEXT NOT NULL DEFAULT '',
  synonyms TEXT NOT NULL DEFAULT '[]',
  shown_in_chat INTEGER NOT NULL DEFAULT 1,
  personal INTEGER NOT NULL DEFAULT 0,
  role TEXT NOT NULL DEFAULT '',
  is_main INTEGER NOT NULL DEFAULT 0,
  format TEXT NOT NULL DEFAULT '',
  currency TEXT NOT NULL DEFAULT '',
  suggested INTEGER NOT NULL DEFAULT 0,
  draft TEXT,
  draft_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  draft_at TEXT,
  published_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  published_at TEXT,
  updated_at TEXT NOT NULL,
  UNIQUE (source_id, table_ref, column_name)
);

CREATE TABLE rules (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  source_id INTEGER REFERENCES sources(id) ON DELETE CASCADE,
  sentence TEXT NOT NULL,
  machine TEXT NOT NULL DEFAULT '{}',
  status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'published', 'retired')),
  usage_count INTEGER NOT NULL DEFAULT 0,
  last_used_at TEXT,
  created_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  created_at TEXT NOT NULL,
  published_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  published_at TEXT,
  updated_at TEXT NOT NULL,
  from_review_id INTEGER
);
CREATE INDEX rules_source ON rules(source_id, status);

CREATE TABLE measures (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  source_id INTEGER NOT NULL REFERENCES sources(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  expression TEXT NOT NULL,
  table_ref TEXT NOT NULL DEFAULT '',
  description TEXT NOT NULL DEFAULT '',
  format TEXT NOT NULL DEFAULT 'number',
  currency TEXT NOT NULL DEFAULT '',
  synonyms TEXT NOT NULL DEFAULT '[]',
  status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'published', 'retired')),
  created_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  created_at TEXT NOT NULL,
  published_at TEXT,
  updated_at TEXT NOT NULL,
  UNIQUE (source_id, name)
);

CREATE TABLE conversations (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  title TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX conversations_user ON conversations(user_id, updated_at);

CREATE TABLE questions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  conversation_id INTEGER REFERENCES conversations(id) ON DELETE CASCADE,
  user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  source_id INTEGER REFERENCES sources(id) ON DELETE SET NULL,
  text TEXT NOT NULL,
  asked_by TEXT NOT NULL DEFAULT 'typed',
  created_at TEXT NOT NULL
);
CREATE INDEX questions_user ON questions(user_id, created_at);

CREATE TABLE answers (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  question_id INTEGER NOT NULL REFERENCES questions(id) ON DELETE CASCADE,
  parent_answer_id INTEGER REFERENCES answers(id) ON DELETE SET NULL,
  source_id INTEGER REFERENCES sources(id) ON DELETE SET NULL,
  choices TEXT NOT NULL DEFAULT '{}',
  sql TEXT NOT NULL DEFAULT '',
  ran_sql TEXT NOT NULL DEFAULT '',
  headline TEXT NOT NULL DEFAULT '',
  explanation TEXT NOT NULL DEFAULT '',
  chart TEXT NOT NULL DEFAULT '{}',
  summary_chips TEXT NOT NULL DEFAULT '[]',
  next_questions TEXT NOT NULL DEFAULT '[]',
  status TEXT NOT NULL CHECK (status IN ('ok', 'refused', 'failed', 'unanswerable')),
  error_code TEXT NOT NULL DEFAULT '',
  error_detail TEXT NOT NULL DEFAULT '',
  verified_answer_id INTEGER REFERENCES verified_answers(id) ON DELETE SET NULL,
  not_reviewed INTEGER NOT NULL DEFAULT 0,
  result_key TEXT NOT NULL DEFAULT '',
  row_count INTEGER NOT NULL DEFAULT 0,
  truncated INTEGER NOT NULL DEFAULT 0,
  model TEXT NOT NULL DEFAULT '',
  llm_ms INTEGER NOT NULL DEFAULT 0,
  query_ms INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL
);
CREATE INDEX answers_question ON answers(question_id);

CREATE TABLE feedback (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  answer_id INTEGER NOT NULL REFERENCES answers(id) ON DELETE CASCADE,
  user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  verdict TEXT NOT NULL CHECK (verdict IN ('up', 'down', 'looks_right', 'still_wrong')),
  what_wrong TEXT NOT NULL DEFAULT '',
  picked TEXT NOT NULL DEFAULT '{}',
  alternatives TEXT NOT NULL DEFAULT '[]',
  comment TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
CREATE INDEX feedback_answer ON feedback(answer_id);

CREATE TABLE review_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  feedback_id INTEGER REFERENCES feedback(id) ON DELETE SET NULL,
  answer_id INTEGER REFERENCES answers(id) ON DELETE SET NULL,
  source_id INTEGER REFERENCES sources(id) ON DELETE CASCADE,
  status TEXT NOT NULL DEFAULT 'waiting' CHECK (status IN ('waiting', 'approved', 'dismissed')),
  tapped TEXT NOT NULL DEFAULT '{}',
  assumed TEXT NOT NULL DEFAULT '{}',
  fix TEXT NOT NULL DEFAULT '{}',
  safety_replay TEXT NOT NULL DEFAULT '{}',
  decided_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  decided_at TEXT,
  created_at TEXT NOT NULL
);
CREATE INDEX review_items_status ON review_items(status, created_at);

CREATE TABLE verified_answers (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  source_id INTEGER NOT NULL REFERENCES sources(id) ON DELETE CASCADE,
  question TEXT NOT NULL,
  choices TEXT NOT NULL DEFAULT '{}',
  sql TEXT NOT NULL,
  expected TEXT NOT NULL DEFAULT '{}',
  embedding BLOB,
  embedding_model TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'retired')),
  usage_count INTEGER NOT NULL DEFAULT 0,
  last_used_at TEXT,
  verified_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  verified_at TEXT NOT NULL,
  from_review_id INTEGER REFERENCES review_items(id) ON DELETE SET NULL
);
CREATE INDEX verified_answers_source ON verified_answers(source_id, status);

CREATE TABLE saved_answers (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  answer_id INTEGER REFERENCES answers(id) ON DELETE SET NULL,
  source_id INTEGER REFERENCES sources(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  question TEXT NOT NULL,
  choices TEXT NOT NULL DEFAULT '{}',
  sql TEXT NOT NULL DEFAULT '',
  chart TEXT NOT NULL DEFAULT '{}',
  created_at TEXT NOT NULL
);
CREATE INDEX saved_answers_user ON saved_answers(user_id);

CREATE TABLE shares (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  token_hash TEXT NOT NULL UNIQUE,
  kind TEXT NOT NULL CHECK (kind IN ('answer', 'saved_answer', 'board')),
  item_id INTEGER NOT NULL,
  from_user INTEGER REFERENCES users(id) ON DELETE CASCADE,
  to_user INTEGER REFERENCES users(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL,
  expires_at TEXT
);

CREATE TABLE boards (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  owner_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  visible_min_role TEXT NOT NULL DEFAULT 'admin'
    CHECK (visible_min_role IN ('user', 'power_user', 'admin')),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);

CREATE TABLE board_groups (
  board_id INTEGER NOT NULL REFERENCES boards(id) ON DELETE CASCADE,
  group_id INTEGER NOT NULL REFERENCES groups(id) ON DELETE CASCADE,
  PRIMARY KEY (board_id, group_id)
);

CREATE TABLE board_tiles (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  board_id INTEGER NOT NULL REFERENCES boards(id) ON DELETE CASCADE,
  source_id INTEGER REFERENCES sources(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('number', 'chart', 'table')),
  question TEXT NOT NULL DEFAULT '',
  choices TEXT NOT NULL DEFAULT '{}',
  sql TEXT NOT NULL DEFAULT '',
  chart TEXT NOT NULL DEFAULT '{}',
  position INTEGER NOT NULL DEFAULT 0,
  width INTEGER NOT NULL DEFAULT 1,
  height INTEGER NOT NULL DEFAULT 1,
  last_value TEXT NOT NULL DEFAULT '{}',
  refreshed_at TEXT,
  refresh_error TEXT NOT NULL DEFAULT ''
);

CREATE TABLE brief_cards (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  source_id INTEGER NOT NULL REFERENCES sources(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  title TEXT NOT NULL,
  value_text TEXT NOT NULL DEFAULT '',
  delta_text TEXT NOT NULL DEFAULT '',
  delta_sign INTEGER NOT NULL DEFAULT 0,
  period_text TEXT NOT NULL DEFAULT '',
  dig_in TEXT NOT NULL DEFAULT '{}',
  position INTEGER NOT NULL DEFAULT 0,
  refreshed_at TEXT NOT NULL
);
CREATE INDEX brief_cards_source ON brief_cards(source_id, position);

CREATE TABLE audit (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  at TEXT NOT NULL,
  actor TEXT NOT NULL,
  action TEXT NOT NULL,
  target TEXT NOT NULL DEFAULT '',
  detail TEXT NOT NULL DEFAULT '{}',
  ip TEXT NOT NULL DEFAULT ''
);
CREATE INDEX audit_at ON audit(at);

CREATE TABLE settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL,
  updated_by TEXT NOT NULL DEFAULT '',
  updated_at TEXT NOT NULL
);

CREATE TABLE api_keys (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  provider TEXT NOT NULL,
  key_sealed TEXT NOT NULL,
  preview TEXT NOT NULL,
  created_at TEXT NOT NULL,
  last_used_at TEXT,
  rotated_at TEXT,
  revoked_at TEXT
);
)sql";

}  // namespace ks::store::internal
