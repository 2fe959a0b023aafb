// Migrations 2 to 14 of app.db, each one text run in one transaction.
// A column added to an existing table is appended after its columns; NOT NULL
// additions always carry a default, and references default to NULL.

#include "store/migrations.h"

namespace ks::store::internal {

// An import session's id is text that the inserting code must supply, and expires_at is only data:
// nothing in the schema removes a session when it passes. The UNIQUE signature allows one import
// profile per signature, so a repeated import has to update the existing row. A profile outlives
// its source and its creator, whose references turn NULL.
const char* const kMigration2 = R"sql(
CREATE TABLE import_sessions (
  id TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  status TEXT NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'added', 'cancelled')),
  state TEXT NOT NULL DEFAULT '{}',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  expires_at TEXT NOT NULL
);
CREATE INDEX import_sessions_user ON import_sessions(user_id, updated_at);
CREATE TABLE import_profiles (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  signature TEXT NOT NULL UNIQUE,
  columns TEXT NOT NULL DEFAULT '[]',
  decisions TEXT NOT NULL DEFAULT '{}',
  source_id INTEGER REFERENCES sources(id) ON DELETE SET NULL,
  use_count INTEGER NOT NULL DEFAULT 0,
  created_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  last_used_at TEXT
);
ALTER TABLE sources ADD COLUMN last_report TEXT;
ALTER TABLE sources ADD COLUMN last_report_at TEXT;
)sql";

// Rows already in board_tiles and saved_answers get the default text in the new time columns, not
// a time, so readers must cope with a value that does not parse. shares_item finds the shares of
// an item, which no foreign key links. feedback_created and answers_created match the time ranges
// that LearningCountsBetween asks for. refresh_state holds at most one row per source, as
// source_id is its primary key.
const char* const kMigration3 = R"sql(
ALTER TABLE verified_answers ADD COLUMN question_norm TEXT NOT NULL DEFAULT '';
ALTER TABLE verified_answers ADD COLUMN answer_id INTEGER REFERENCES answers(id) ON DELETE SET NULL;
ALTER TABLE verified_answers ADD COLUMN retired_at TEXT;
ALTER TABLE verified_answers ADD COLUMN retired_by INTEGER REFERENCES users(id) ON DELETE SET NULL;
ALTER TABLE review_items ADD COLUMN note TEXT NOT NULL DEFAULT '';
ALTER TABLE review_items ADD COLUMN published TEXT NOT NULL DEFAULT '{}';
ALTER TABLE brief_cards ADD COLUMN detail TEXT NOT NULL DEFAULT '{}';
CREATE TABLE refresh_state (
  source_id INTEGER PRIMARY KEY REFERENCES sources(id) ON DELETE CASCADE,
  last_run_at TEXT,
  last_ok_at TEXT,
  last_error TEXT NOT NULL DEFAULT '',
  last_ms INTEGER NOT NULL DEFAULT 0,
  reason TEXT NOT NULL DEFAULT ''
);
ALTER TABLE boards ADD COLUMN description TEXT NOT NULL DEFAULT '';
ALTER TABLE board_tiles ADD COLUMN saved_answer_id INTEGER REFERENCES saved_answers(id) ON DELETE SET NULL;
ALTER TABLE board_tiles ADD COLUMN created_at TEXT NOT NULL DEFAULT '';
ALTER TABLE saved_answers ADD COLUMN updated_at TEXT NOT NULL DEFAULT '';
ALTER TABLE shares ADD COLUMN note TEXT NOT NULL DEFAULT '';
ALTER TABLE shares ADD COLUMN revoked_at TEXT;
CREATE INDEX shares_item ON shares(kind, item_id);
CREATE INDEX feedback_created ON feedback(created_at);
CREATE INDEX answers_created ON answers(created_at);
)sql";

// Alters refresh_state, which migration 3 creates, so the order of the two is fixed. Sources
// refreshed earlier keep the default here until their row is written again.
const char* const kMigration4 = R"sql(
ALTER TABLE refresh_state ADD COLUMN latest TEXT NOT NULL DEFAULT '';
)sql";

// Dictionary rows that exist at this point become guessed = 0, so they count as not guessed. The
// column of the same name in migration 6 defaults to 1, so an insert that leaves it out means the
// opposite there.
const char* const kMigration5 = R"sql(
ALTER TABLE dictionary ADD COLUMN guessed INTEGER NOT NULL DEFAULT 0;
ALTER TABLE refresh_state ADD COLUMN earliest TEXT NOT NULL DEFAULT '';
)sql";

// column_semantics uses the same three-part key as dictionary but does not refer to it: a row may
// exist without a dictionary entry, and deleting that entry leaves it in place. Only deleting the
// source clears both. In home_state, cards and suggestions share one row per source but have
// separate times, so an update of one part should leave the other part's columns alone.
const char* const kMigration6 = R"sql(
CREATE TABLE column_semantics (
  source_id INTEGER NOT NULL REFERENCES sources(id) ON DELETE CASCADE,
  table_ref TEXT NOT NULL,
  column_name TEXT NOT NULL,
  semantic TEXT NOT NULL DEFAULT '',
  guessed INTEGER NOT NULL DEFAULT 1,
  updated_at TEXT NOT NULL,
  PRIMARY KEY (source_id, table_ref, column_name)
);
CREATE TABLE home_state (
  source_id INTEGER PRIMARY KEY REFERENCES sources(id) ON DELETE CASCADE,
  cards TEXT NOT NULL DEFAULT '[]',
  cards_at TEXT,
  suggestions TEXT NOT NULL DEFAULT '[]',
  suggestions_at TEXT,
  suggestions_model TEXT NOT NULL DEFAULT '',
  suggestions_state TEXT NOT NULL DEFAULT '',
  suggestions_note TEXT NOT NULL DEFAULT '',
  suggestions_ms INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX questions_source_created ON questions(source_id, created_at);
)sql";

// The default of review_items.kind has to be one of the words in its CHECK, since existing rows
// take it. saved_views_ref is a partial index, so only published views compete for a name: once
// view "v1" is retired, a new "v1" can be published for the same source, while a second published
// one fails. An upsert that relies on this index must repeat its WHERE condition.
const char* const kMigration7 = R"sql(
ALTER TABLE review_items ADD COLUMN kind TEXT NOT NULL DEFAULT 'correction'
  CHECK (kind IN ('correction', 'expert', 'attention'));
ALTER TABLE review_items ADD COLUMN expert TEXT NOT NULL DEFAULT '{}';
ALTER TABLE answers ADD COLUMN expert_by INTEGER REFERENCES users(id) ON DELETE SET NULL;
ALTER TABLE verified_answers ADD COLUMN params TEXT NOT NULL DEFAULT '[]';
ALTER TABLE verified_answers ADD COLUMN expert INTEGER NOT NULL DEFAULT 0;
ALTER TABLE verified_answers ADD COLUMN attention TEXT NOT NULL DEFAULT '';
ALTER TABLE verified_answers ADD COLUMN checked_at TEXT;
CREATE TABLE saved_views (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  source_id INTEGER NOT NULL REFERENCES sources(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  ref TEXT NOT NULL,
  sql TEXT NOT NULL,
  columns TEXT NOT NULL DEFAULT '[]',
  samples TEXT NOT NULL DEFAULT '{}',
  description TEXT NOT NULL DEFAULT '',
  synonyms TEXT NOT NULL DEFAULT '[]',
  status TEXT NOT NULL DEFAULT 'published' CHECK (status IN ('published', 'retired')),
  attention TEXT NOT NULL DEFAULT '',
  checked_at TEXT,
  created_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  created_at TEXT NOT NULL,
  from_review_id INTEGER REFERENCES review_items(id) ON DELETE SET NULL,
  retired_at TEXT
);
CREATE UNIQUE INDEX saved_views_ref ON saved_views(source_id, ref) WHERE status = 'published';
)sql";

// These records are built to outlast what they describe. When a user is deleted user_id turns
// NULL, but the copied username still tells who it was. question_id and ai_call_id carry no
// REFERENCES, so they keep their number after the row they name is gone, and a join on them must
// allow for no match. A new activity kind fails the CHECK until a later migration widens it.
const char* const kMigration8 = R"sql(
ALTER TABLE users ADD COLUMN audit_access INTEGER NOT NULL DEFAULT 0;
CREATE TABLE activity (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  at TEXT NOT NULL,
  user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  username TEXT NOT NULL DEFAULT '',
  kind TEXT NOT NULL CHECK (kind IN ('question', 'ai_call', 'download', 'feedback', 'view')),
  trace TEXT NOT NULL DEFAULT '',
  question_id INTEGER,
  source_name TEXT NOT NULL DEFAULT '',
  text TEXT NOT NULL DEFAULT '',
  detail TEXT NOT NULL DEFAULT '{}',
  hash TEXT NOT NULL
);
CREATE INDEX activity_at ON activity(at);
CREATE INDEX activity_user ON activity(user_id, at);
CREATE INDEX activity_trace ON activity(trace);
CREATE TABLE ai_calls (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  at TEXT NOT NULL,
  trace TEXT NOT NULL DEFAULT '',
  user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  username TEXT NOT NULL DEFAULT '',
  purpose TEXT NOT NULL DEFAULT '',
  kind TEXT NOT NULL DEFAULT 'chat' CHECK (kind IN ('chat', 'embed')),
  provider TEXT NOT NULL,
  model TEXT NOT NULL DEFAULT '',
  host TEXT NOT NULL DEFAULT '',
  cloud INTEGER NOT NULL DEFAULT 0,
  request TEXT NOT NULL DEFAULT '',
  response TEXT NOT NULL DEFAULT '',
  request_bytes INTEGER NOT NULL DEFAULT 0,
  response_bytes INTEGER NOT NULL DEFAULT 0,
  request_sha256 TEXT NOT NULL DEFAULT '',
  status INTEGER NOT NULL DEFAULT 0,
  error TEXT NOT NULL DEFAULT '',
  millis INTEGER NOT NULL DEFAULT 0,
  purged_at TEXT
);
CREATE INDEX ai_calls_at ON ai_calls(at);
CREATE INDEX ai_calls_trace ON ai_calls(trace);
CREATE TABLE activity_flags (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  at TEXT NOT NULL,
  user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  username TEXT NOT NULL DEFAULT '',
  trace TEXT NOT NULL DEFAULT '',
  ai_call_id INTEGER,
  question TEXT NOT NULL DEFAULT '',
  found TEXT NOT NULL DEFAULT '[]',
  cloud INTEGER NOT NULL DEFAULT 0,
  provider TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'coached')),
  coached_by TEXT NOT NULL DEFAULT '',
  coached_at TEXT
);
CREATE INDEX activity_flags_at ON activity_flags(at);
)sql";

// UNIQUE (source_id, key) gives a finding one row to be refreshed in, which is how its id can
// last. A finding that is removed and later returns gets a new id, so dismissals are tied to
// source and key and still match it. A brief finding keeps its question, sql and text when its
// source is deleted, as only source_id turns NULL; deleting the brief or its owner removes it.
const char* const kMigration9 = R"sql(
CREATE TABLE insights (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  source_id INTEGER NOT NULL REFERENCES sources(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  key TEXT NOT NULL,
  title TEXT NOT NULL,
  body TEXT NOT NULL DEFAULT '',
  question TEXT NOT NULL DEFAULT '',
  choices TEXT NOT NULL DEFAULT '{}',
  chart TEXT NOT NULL DEFAULT '',
  figures TEXT NOT NULL DEFAULT '{}',
  score REAL NOT NULL DEFAULT 0,
  period TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  refreshed_at TEXT NOT NULL,
  UNIQUE (source_id, key)
);
CREATE TABLE insight_dismissals (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  source_id INTEGER NOT NULL REFERENCES sources(id) ON DELETE CASCADE,
  key TEXT NOT NULL,
  at TEXT NOT NULL,
  PRIMARY KEY (user_id, source_id, key)
);
CREATE TABLE exec_briefs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  owner_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  subtitle TEXT NOT NULL DEFAULT '',
  template TEXT NOT NULL DEFAULT 'blank',
  prepared_for TEXT NOT NULL DEFAULT '',
  summary TEXT NOT NULL DEFAULT '',
  summary_edited INTEGER NOT NULL DEFAULT 0,
  settings TEXT NOT NULL DEFAULT '{}',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  refreshed_at TEXT
);
CREATE INDEX exec_briefs_owner ON exec_briefs(owner_id, updated_at);
CREATE TABLE exec_brief_findings (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  brief_id INTEGER NOT NULL REFERENCES exec_briefs(id) ON DELETE CASCADE,
  page INTEGER NOT NULL DEFAULT 1,
  position INTEGER NOT NULL DEFAULT 0,
  source_id INTEGER REFERENCES sources(id) ON DELETE SET NULL,
  question TEXT NOT NULL DEFAULT '',
  choices TEXT NOT NULL DEFAULT '{}',
  sql TEXT NOT NULL DEFAULT '',
  chart TEXT NOT NULL DEFAULT '',
  title TEXT NOT NULL DEFAULT '',
  text TEXT NOT NULL DEFAULT '',
  text_edited INTEGER NOT NULL DEFAULT 0,
  auto_text TEXT NOT NULL DEFAULT '',
  edited_from TEXT NOT NULL DEFAULT '',
  hidden INTEGER NOT NULL DEFAULT 0,
  notes TEXT NOT NULL DEFAULT '',
  origin TEXT NOT NULL DEFAULT 'answer' CHECK (origin IN ('answer', 'insight', 'template')),
  insight_key TEXT NOT NULL DEFAULT '',
  value TEXT NOT NULL DEFAULT '{}',
  error TEXT NOT NULL DEFAULT '',
  refreshed_at TEXT
);
CREATE INDEX exec_brief_findings_brief ON exec_brief_findings(brief_id, page, position);
)sql";

// SQLite can add generated columns to an existing table only as VIRTUAL. They are worked out from
// `detail`, so old rows have them at once and no statement may write them. A detail of
// {"ai_calls": [7, 9], "result_values_checked": 0} gives ai_calls_n 2, values_checked 1, because
// the field is present, and values_found 0. The indexes evaluate these expressions on insert, so a
// detail that is not valid JSON makes the insert fail. activity_questions holds enough columns to
// answer counts without reading the table.
const char* const kMigration10 = R"sql(
ALTER TABLE activity ADD COLUMN answered_by TEXT
  GENERATED ALWAYS AS (json_extract(detail, '$.answered_by')) VIRTUAL;
ALTER TABLE activity ADD COLUMN q_status TEXT
  GENERATED ALWAYS AS (json_extract(detail, '$.status')) VIRTUAL;
ALTER TABLE activity ADD COLUMN answer_id INTEGER
  GENERATED ALWAYS AS (json_extract(detail, '$.answer_id')) VIRTUAL;
ALTER TABLE activity ADD COLUMN q_source_id INTEGER
  GENERATED ALWAYS AS (json_extract(detail, '$.source_id')) VIRTUAL;
ALTER TABLE activity ADD COLUMN ai_calls_n INTEGER
  GENERATED ALWAYS AS (COALESCE(json_array_length(detail, '$.ai_calls'), 0)) VIRTUAL;
ALTER TABLE activity ADD COLUMN sent_bytes INTEGER
  GENERATED ALWAYS AS (COALESCE(json_extract(detail, '$.sent_bytes'), 0)) VIRTUAL;
ALTER TABLE activity ADD COLUMN sent_to_cloud INTEGER
  GENERATED ALWAYS AS (COALESCE(json_extract(detail, '$.sent_to_cloud'), 0)) VIRTUAL;
ALTER TABLE activity ADD COLUMN values_checked INTEGER
  GENERATED ALWAYS AS (
    CASE WHEN json_extract(detail, '$.result_values_checked') IS NOT NULL THEN 1 ELSE 0 END
  ) VIRTUAL;
ALTER TABLE activity ADD COLUMN values_found INTEGER
  GENERATED ALWAYS AS (
    CASE WHEN COALESCE(json_array_length(detail, '$.result_values_in_request'), 0) > 0
      THEN 1 ELSE 0 END
  ) VIRTUAL;
CREATE INDEX activity_questions ON activity(kind, at, answered_by, q_status, ai_calls_n,
  sent_to_cloud, values_checked, values_found, user_id);
CREATE INDEX activity_answer ON activity(answer_id);
CREATE INDEX ai_calls_host ON ai_calls(at, host, provider, cloud, kind, status,
  request_bytes, response_bytes);
)sql";

// The defaults leave existing users with two-step sign-in off: mfa_enabled_at is NULL, and step 0
// lies below any positive step, so the first one offered to UseMfaStep passes. The primary key of
// mfa_recovery refuses the same hash twice for one user but allows it for two different users. A
// NULL used_at means the code is unspent.
const char* const kMigration11 = R"sql(
ALTER TABLE users ADD COLUMN mfa_secret TEXT NOT NULL DEFAULT '';
ALTER TABLE users ADD COLUMN mfa_enabled_at TEXT;
ALTER TABLE users ADD COLUMN mfa_last_step INTEGER NOT NULL DEFAULT 0;
CREATE TABLE mfa_recovery (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  code_hash TEXT NOT NULL,
  used_at TEXT,
  PRIMARY KEY (user_id, code_hash)
);
)sql";

// The backfill must build the same text as InsightRow::Seen(), or old dismissals would stop
// matching: period "May" and title "Sales up" give "May|Sales up". The subquery finds at most one
// finding, as (source_id, key) is unique there. For a dismissal whose finding is gone it yields
// NULL, which without the COALESCE would break NOT NULL and fail the migration. hidden_suggestions
// is keyed by the question's text, so a reworded question is no longer hidden.
const char* const kMigration12 = R"sql(
ALTER TABLE insight_dismissals ADD COLUMN seen TEXT NOT NULL DEFAULT '';
UPDATE insight_dismissals SET seen = COALESCE((
  SELECT insights.period || '|' || insights.title FROM insights
  WHERE insights.source_id = insight_dismissals.source_id
    AND insights.key = insight_dismissals.key), '');
CREATE INDEX activity_question ON activity(question_id, kind);
CREATE TABLE hidden_suggestions (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  question TEXT NOT NULL,
  at TEXT NOT NULL,
  PRIMARY KEY (user_id, question)
);
)sql";

// Copies the person from the feedback row, so a review item still knows them after the feedback is
// deleted and feedback_id has turned NULL. Items without feedback get NULL from the subquery,
// which this column allows, so no COALESCE is needed. The column must be added before the UPDATE
// and the index that use it.
const char* const kMigration13 = R"sql(
ALTER TABLE review_items ADD COLUMN user_id INTEGER REFERENCES users(id) ON DELETE SET NULL;
UPDATE review_items SET user_id = (
  SELECT feedback.user_id FROM feedback WHERE feedback.id = review_items.feedback_id);
CREATE INDEX review_items_user ON review_items(user_id, status);
)sql";

// Existing boards become made_in "pins" and existing tiles land on page 1. made_in has no CHECK,
// so the database accepts any text there. A further migration needs its declaration in
// migrations.h and its entry at the end of kMigrations, with the array size raised to match: a
// size of 15 with 14 entries would leave a null pointer at the end and still report schema version
// 15.
const char* const kMigration14 = R"sql(
ALTER TABLE boards ADD COLUMN audience TEXT NOT NULL DEFAULT '';
ALTER TABLE boards ADD COLUMN made_in TEXT NOT NULL DEFAULT 'pins';
ALTER TABLE boards ADD COLUMN settings TEXT NOT NULL DEFAULT '{}';
ALTER TABLE board_tiles ADD COLUMN page INTEGER NOT NULL DEFAULT 1;
)sql";

}  // namespace ks::store::internal
