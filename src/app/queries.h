// File: app/queries.h
//
// The one road every answer ends in: a read-only SQL text run on an opened data source for a
// signed-in person. SourceFor opens a source the person may see (one they may not see is
// indistinguishable from one that does not exist); AllowQuestion applies the hourly question
// limit of their role; RunQuery runs the SQL through the source's plug-in, rewrites database
// error texts for everyone but administrators, masks personal columns by role, turns whole
// numbers beyond 2^53 into text, and keeps the rows in the session's result area; QueryError
// turns any failure on that road into a coded error. RunSql is the own-SQL path of power
// users and administrators, which stores the question and its answer itself.
//
// Thread-safe: these functions keep no state of their own.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "answer/assembly/source_road.h"
#include "app/answer_records.h"
#include "app/source_cache.h"
#include "base/context.h"
#include "errcodes/error.h"
#include "plugin/records.h"
#include "resultarea/area.h"
#include "store/users.h"

namespace ks::app {

class App;

// The records of the road, shared with the answer engine.
using answer::Column;
using answer::QueryError;
using answer::Ran;
using answer::ToJson;

struct SqlRequest {
  const store::User* user = nullptr;
  std::string session_key = {};
  int64_t source_id = 0;
  std::string sql = {};
  std::string question = {};
  int64_t conversation_id = 0;
  std::string ip = {};
};

struct SqlResult {
  int64_t conversation_id = 0;
  int64_t question_id = 0;
  int64_t answer_id = 0;
  std::string result_id = {};
  std::vector<Column> columns;
  std::vector<plugin::Row> rows;
  int64_t row_count = 0;
  bool truncated = false;
  std::string sql = {};  // only for power users and administrators
  std::vector<std::string> notes;
  int64_t query_millis = 0;
};

nlohmann::ordered_json ToJson(const SqlResult& result);

// The opened source of `source_id` for `user`. "KS3-3001" (no detail) when it does not exist
// or the user may not see it, or it is switched off and the user is no administrator;
// "KS3-3006" for an administrator on a switched-off source.
OpenedSource SourceFor(App& app, const Context& ctx, const store::User* user, int64_t source_id);

// Throws "KS3-1007" ("the limit is %d per hour") when the user's hourly limit is reached.
void AllowQuestion(App& app, const store::User& user);

// Runs `sql` on the opened source (see the file comment). A failure throws the source's
// error, rewritten for non-administrators.
Ran RunQuery(App& app, const Context& ctx, const store::User* user, const std::string& session_key,
             const OpenedSource& opened, const std::string& sql, int max_rows);

// The lower-cased schema, table and column names of the source's catalogue; none when it
// cannot be read.
std::set<std::string, std::less<>> CatalogNamesOf(const plugin::Source& source);

// Stores a failed answer: status "refused" for refusals ("KS3-2001", "KS3-2002", "KS3-2009"),
// else "failed", with the error's code and detail. Returns its id, or 0 when it could not be
// stored (that is logged, never thrown).
int64_t RecordFailure(App& app, AnswerRecord answer, const Error& error);

// `conversation_id` when it is one of the user's conversations, else a new conversation of
// the user titled `title`.
int64_t ConversationFor(App& app, const store::User& user, int64_t conversation_id,
                        std::string_view title);

// A kept result of the session; "KS3-2008" when it is no longer kept.
std::pair<resultarea::Stored, plugin::Result> Result(App& app, const Context& ctx,
                                                     const std::string& session_key,
                                                     const std::string& result_id, int64_t limit);

// The power user's own SQL, end to end. Refusals and failures still store the question and a
// failed answer; the thrown error then carries their ids as extra values.
SqlResult RunSql(App& app, const Context& ctx, const SqlRequest& request);

// What passes a query failure on to the person: administrators and the contract's own errors
// keep it; any other database text is rewritten as "KS3-2004" with the rewrite as its only
// trace of the original. `names` supplies the source's catalogue names when a rewrite needs
// them.
std::exception_ptr ScrubFailure(std::exception_ptr error, const std::string& sql,
                                const store::User* user,
                                const std::function<std::set<std::string, std::less<>>()>& names);

}  // namespace ks::app
