/*
 * Takes a person's SQL from request to stored answer. RunSql checks role and text, counts the
 * question against the hourly limit, opens the source and stores the question before the query
 * runs, so a failure still has a question to belong to. RunQuery then counts, masks and keeps the
 * rows; what the plug-in throws leaves it through ScrubFailure, which reads the catalogue only
 * when a text may need rewriting. One AnswerRecord follows the request and is completed either by
 * RecordFailure or at the end of RunSql. Shared state sits in App: its store, sources, rate
 * limiter and result area.
 */
#include "app/queries.h"

#include <absl/strings/ascii.h>
#include <absl/time/clock.h>

#include <cstdint>
#include <utility>

#include "access/visibility.h"
#include "answer/assembly/scrub.h"
#include "app/answer_records.h"
#include "app/app.h"
#include "app/masking.h"
#include "app/rate_limiter.h"
#include "base/errors.h"
#include "base/text.h"
#include "plugin/errors.h"
#include "resultarea/budget.h"
#include "store/store.h"

namespace ks::app {

using answer::NameSet;
using answer::ScrubDbErrorNames;

namespace {

// A double has 53 bits of precision, so 9007199254740993 would arrive in a browser as
// 9007199254740992. The bound itself is still sent as a number.
constexpr int64_t kMaxExactInteger = 9007199254740992;  // 2^53
// Counted in code points, not bytes: 20,000 two-byte letters pass although they take 40,000 bytes.
constexpr size_t kMaxOwnSqlChars = 20000;

bool IsAdmin(const store::User* user) { return access::Can(user, "admin"); }

// Whole numbers that a browser cannot hold exactly travel as their decimal text.
nlohmann::json Exact(const nlohmann::json& value) {
  // The unsigned test must come first: is_number_integer is true for unsigned values too, and
  // 18446744073709551615 read as int64_t would become -1 and seem small enough to stay a number.
  if (value.is_number_unsigned()) {
    const uint64_t n = value.get<uint64_t>();
    return n > static_cast<uint64_t>(kMaxExactInteger) ? nlohmann::json(std::to_string(n)) : value;
  }
  if (value.is_number_integer()) {
    const int64_t n = value.get<int64_t>();
    return n > kMaxExactInteger || n < -kMaxExactInteger ? nlohmann::json(std::to_string(n))
                                                         : value;
  }
  return value;
}

}  // namespace

// Reads the catalogue under a fresh Context, so the request's own context does not govern this
// call. Schemas, tables and columns share one set: a table "Orders" and a column "orders" leave a
// single entry.
NameSet CatalogNamesOf(const plugin::Source& source) {
  NameSet names;
  try {
    for (const plugin::Table& table : source.Introspect(Context()).tables) {
      names.insert(absl::AsciiStrToLower(table.schema));
      names.insert(absl::AsciiStrToLower(table.name));
      for (const plugin::Column& column : table.columns)
        names.insert(absl::AsciiStrToLower(column.name));
    }
  } catch (const std::exception&) {
    // Best effort: without the catalog an error text is scrubbed knowing no names.
    return {};
  }
  // A table without a schema would add an empty name, which is no name to look for in an error
  // text.
  names.erase("");
  return names;
}

nlohmann::ordered_json ToJson(const SqlResult& result) {
  nlohmann::ordered_json columns = nlohmann::ordered_json::array();
  for (const Column& column : result.columns) columns.push_back(ToJson(column));
  nlohmann::ordered_json out = {{"conversation_id", result.conversation_id},
                                {"question_id", result.question_id},
                                {"answer_id", result.answer_id},
                                {"result_id", result.result_id},
                                {"columns", std::move(columns)},
                                {"rows", result.rows},
                                {"row_count", result.row_count},
                                {"truncated", result.truncated}};
  // Empty SQL and notes are left out of the object, so a reader has to take a missing key as
  // empty.
  if (!result.sql.empty()) out["sql"] = result.sql;
  if (!result.notes.empty()) out["notes"] = result.notes;
  out["query_ms"] = result.query_millis;
  return out;
}

OpenedSource SourceFor(App& app, const Context& ctx, const store::User* user, int64_t source_id) {
  auto visible = [&](const store::Source& source) {
    return access::Visible(user, source.visibility.min_role, source.visibility.groups);
  };
  std::exception_ptr failure;
  try {
    OpenedSource opened = app.sources().Open(ctx, source_id);
    // Visibility is tested before the switch, so KS3-3006 reaches only an administrator who may
    // also see the source. Swapping the tests would reveal a hidden source that is switched off.
    if (!visible(opened.stored)) throw Fail("KS3-3001");
    if (opened.stored.enabled) return opened;
    if (IsAdmin(user)) throw Fail("KS3-3006");
    throw Fail("KS3-3001");
  } catch (const Error& e) {
    // The refusals thrown in the try block land here as well; they are final and need no second
    // lookup.
    if (e.Is("KS3-3001") || e.Is("KS3-3006")) throw;
    failure = std::current_exception();
  } catch (const std::exception&) {
    // Kept, and reported below only to someone who may see the source.
    failure = std::current_exception();
  }
  // Opening failed: tell why only to someone who may see the source.
  store::Source stored;
  // The failed opening left no record to judge by, so the stored one is read on its own. If a
  // switched-off source also fails to open, a power user gets KS3-3001 and an administrator who
  // may see it gets the real failure.
  try {
    stored = store::FindSource(app.store(), source_id, false);
  } catch (const NotFound&) {
    throw Fail("KS3-3001");
  }
  if (visible(stored) && (stored.enabled || IsAdmin(user))) std::rethrow_exception(failure);
  throw Fail("KS3-3001");
}

void AllowQuestion(App& app, const store::User& user) {
  const auto& limits = app.settings().questions_per_hour;
  auto found = limits.find(user.role);
  // A role without an entry gets 0, which RateLimiter::Allow takes as no limit.
  const int64_t limit = found == limits.end() ? 0 : found->second;
  if (!app.rate().Allow(user.id, limit)) {
    throw Fail("KS3-1007", "the limit is " + std::to_string(limit) + " per hour");
  }
}

std::exception_ptr ScrubFailure(std::exception_ptr error, const std::string& sql,
                                const store::User* user, const std::function<NameSet()>& names) {
  if (IsAdmin(user)) return error;
  std::string text;
  // An exception_ptr can only be inspected by throwing it, hence the rethrow into local handlers.
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // Every failure is looked at: only a database's own text is rewritten.
    if (Is<plugin::Refused>(e) || FindError(e) != nullptr || Is<plugin::NotTestedError>(e) ||
        Is<plugin::NotReadOnlyError>(e) || Is<plugin::QueryTimeoutError>(e) ||
        Is<plugin::SourceBusyError>(e) || Is<ks::Canceled>(e) || Is<ks::Timeout>(e)) {
      return error;
    }
    text = e.what();
  } catch (...) {
    // Not an exception with a text: there is nothing to rewrite.
    text = "";
  }
  std::optional<NameSet> set;
  // Asked for only after the early returns, because it may read the whole catalogue. No supplier
  // leaves the set absent, which differs from the empty set of an unreadable catalogue.
  if (names) set = names();
  const std::string rewritten = ScrubDbErrorNames(text, sql, set);
  // With nothing rewritten the original exception goes on, its type intact.
  if (rewritten == text) return error;
  // The database's own text is kept nowhere in the chain.
  return std::make_exception_ptr(
      Fail("KS3-2004", rewritten).WithCause(std::make_exception_ptr(Internal(rewritten))));
}

Ran RunQuery(App& app, const Context& ctx, const store::User* user, const std::string& session_key,
             const OpenedSource& opened, const std::string& sql, int max_rows) {
  const absl::Time start = absl::Now();
  plugin::Result result;
  try {
    result = opened.source->Query(ctx, sql, {.max_rows = max_rows});
  } catch (...) {  // rethrown with database names scrubbed
    std::rethrow_exception(ScrubFailure(std::current_exception(), sql, user,
                                        [&] { return CatalogNamesOf(*opened.source); }));
  }
  // The byte cap beside the row cap, before the rows are masked, copied and kept.
  resultarea::RowBudget budget;
  for (const plugin::Row& row : result.rows) {
    for (const nlohmann::json& value : row) budget.Count(value);
  }
  Ran ran;
  // Covers the query and the counting of its values, but not the masking and keeping below.
  ran.query_millis = absl::ToInt64Milliseconds(absl::Now() - start);
  ran.row_count = static_cast<int64_t>(result.rows.size());
  ran.truncated = result.truncated;
  ran.notes = result.notes;
  ran.ran_sql = result.sql;

  // Masking is worked out from the SQL the plug-in reports as run, not the text passed in. The
  // column loop below needs one mode for each column.
  const std::vector<MaskMode> modes =
      MaskedColumns(app.store(), user, *opened.source, opened.stored.id, result.sql, result);
  for (size_t index = 0; index < result.columns.size(); ++index) {
    const plugin::ResultColumn& column = result.columns[index];
    ran.columns.push_back(
        {column.name, column.kind, column.db_type, modes[index] != MaskMode::kNone});
  }
  ran.rows.reserve(result.rows.size());
  for (const plugin::Row& row : result.rows) {
    plugin::Row shown;
    shown.reserve(row.size());
    for (size_t index = 0; index < row.size(); ++index) {
      const MaskMode mode = index < modes.size() ? modes[index] : MaskMode::kNone;
      // Exact comes first, so a mask receives 9007199254740993 already as text.
      shown.push_back(ApplyMask(mode, Exact(row[index])));
    }
    ran.rows.push_back(std::move(shown));
  }
  // The result area gets the masked rows, so a later download shows no more than the answer did.
  plugin::Result kept = result;
  kept.rows = ran.rows;
  try {
    ran.result_id = app.results().Put(ctx, session_key, opened.stored.id, kept).id;
  } catch (const std::exception& e) {
    // Best effort: the rows are still answered; only a later download misses them.
    app.log().Warn("result not kept in the result area", {slog::Err("err", e)});
  }
  // Moved last, since the steps above still read the result. These rows are unmasked; RunSql does
  // not copy them into its answer.
  ran.raw = std::move(result);
  return ran;
}

std::pair<resultarea::Stored, plugin::Result> Result(App& app, const Context& ctx,
                                                     const std::string& session_key,
                                                     const std::string& result_id, int64_t limit) {
  try {
    return app.results().Get(ctx, session_key, result_id, limit);
  } catch (const NotFound& e) {
    // NotFound is told apart by its exact text, so only the kNotKept message becomes KS3-2008;
    // others pass unchanged.
    if (std::string_view(e.what()) == resultarea::kNotKept) throw Fail("KS3-2008");
    throw;
  }
}

// Works on a copy of the record, so the caller learns the new id only from the return value.
int64_t RecordFailure(App& app, AnswerRecord answer, const Error& error) {
  const std::string_view code = error.id();
  answer.status =
      code == "KS3-2001" || code == "KS3-2002" || code == "KS3-2009" ? "refused" : "failed";
  answer.error_code = std::string(code);
  answer.error_detail = error.detail();
  try {
    AddAnswer(app.store(), answer);
    return answer.id;
  } catch (const std::exception& e) {
    // The query's own failure is the one to report; a lost record is logged.
    app.log().Warn("failed answer not recorded", {slog::Err("err", e)});
    return 0;
  }
}

int64_t ConversationFor(App& app, const store::User& user, int64_t conversation_id,
                        std::string_view title) {
  // Stays false for id 0, for another user's conversation and for a failed lookup; each leads to a
  // new conversation instead of an error.
  bool owned = false;
  if (conversation_id != 0) {
    try {
      owned = OwnsConversation(app.store(), conversation_id, user.id);
    } catch (const std::exception&) {
      // Any failure starts a new conversation.
    }
  }
  return owned ? conversation_id : CreateConversation(app.store(), user.id, title);
}

namespace {

size_t CodePoints(std::string_view s) {
  size_t count = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: "é" is C3 A9, where C3 counts
  // and A9 does not, giving 1.
  for (char c : s) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

}  // namespace

SqlResult RunSql(App& app, const Context& ctx, const SqlRequest& request) {
  // The own-SQL path is for power users and administrators, whoever calls it.
  if (!access::SeesSql(request.user)) throw Fail("KS3-1003");
  const std::string sql(TrimSpace(request.sql));
  if (sql.empty()) throw Fail("KS3-2006");
  if (CodePoints(sql) > kMaxOwnSqlChars) {
    throw Fail("KS3-5002", "the query is longer than 20,000 characters");
  }
  const store::User& user = *request.user;
  // Placed after the text checks, so an empty or overlong query uses up none of the hourly limit,
  // while an unknown source or a failing query does.
  AllowQuestion(app, user);
  OpenedSource opened = SourceFor(app, ctx, request.user, request.source_id);

  // Without a question the SQL stands in for it, and also becomes the title if a new conversation
  // is made.
  const std::string question_text =
      TrimSpace(request.question).empty() ? sql : std::string(TrimSpace(request.question));
  const int64_t conversation_id =
      ConversationFor(app, user, request.conversation_id, question_text);
  QuestionRecord question{.conversation_id = conversation_id,
                          .user_id = user.id,
                          .source_id = opened.stored.id,
                          .text = question_text,
                          .asked_by = "sql"};
  AddQuestion(app.store(), question);
  // Needs the id that AddQuestion has just set. The SQL is kept as submitted, untrimmed; ran_sql
  // later holds what the plug-in ran.
  AnswerRecord answer{
      .question_id = question.id, .source_id = opened.stored.id, .sql = request.sql};

  Ran ran;
  try {
    ran = RunQuery(app, ctx, request.user, request.session_key, opened, sql, 0);
  } catch (...) {  // recorded, then rethrown as a coded error
    Error error = QueryError(std::current_exception());
    const int64_t answer_id = RecordFailure(app, answer, error);
    app.log().Info("query refused or failed",
                   {slog::String("user", user.username), slog::String("source", opened.stored.name),
                    slog::String("error_code", std::string(error.id())),
                    slog::String("detail", error.detail())});
    // The ids let the caller find the stored question and answer; answer_id is 0 when the failure
    // could not be recorded.
    error.WithExtra("conversation_id", conversation_id)
        .WithExtra("question_id", question.id)
        .WithExtra("answer_id", answer_id);
    throw error;
  }
  SqlResult out{.conversation_id = conversation_id,
                .question_id = question.id,
                .result_id = ran.result_id,
                .columns = ran.columns,
                .rows = ran.rows,
                .row_count = ran.row_count,
                .truncated = ran.truncated,
                .notes = ran.notes,
                .query_millis = ran.query_millis};
  if (access::SeesSql(request.user)) out.sql = ran.ran_sql;
  // If the result area did not take the rows, RunQuery never set this id, and the answer is stored
  // as "ok" all the same.
  answer.result_key = ran.result_id;
  answer.status = "ok";
  answer.ran_sql = ran.ran_sql;
  answer.row_count = ran.row_count;
  answer.truncated = ran.truncated;
  answer.query_millis = ran.query_millis;
  AddAnswer(app.store(), answer);
  // The id exists only once AddAnswer has stored the record, so it is copied last.
  out.answer_id = answer.id;
  app.log().Info("query answered",
                 {slog::String("user", user.username), slog::String("source", opened.stored.name),
                  slog::Int("rows", ran.row_count), slog::Int("ms", ran.query_millis),
                  slog::Int("answer_id", answer.id)});
  return out;
}

}  // namespace ks::app
