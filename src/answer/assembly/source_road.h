// File: answer/assembly/source_road.h
//
// The road every answer ends in, as the answer engine sees it: a data source opened for a
// person, a read-only SQL text run on it, and the rows as that person may see them. The
// application owns the road (its source cache, hourly limits, masking rules and result area)
// and implements SourceRoad; the engine and the vocabulary assembly only ask it. The records
// here (Column, Ran, OpenedSource) are what travels along the road, and QueryError turns any
// failure on it into a coded error.
//
// A SourceRoad must be safe to call from many questions at once.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "errcodes/error.h"
#include "live/answerkit/masking.h"
#include "plugin/plugin.h"
#include "plugin/records.h"
#include "store/sources.h"
#include "store/users.h"

namespace ks::answer {

// A result column as a person sees it.
struct Column {
  std::string name = {};
  std::string kind = {};
  std::string db_type = {};
  bool masked = false;
};

// {"name", "kind", "db_type", "masked" (left out when false)}.
nlohmann::ordered_json ToJson(const Column& column);

// What one run of a query gives.
struct Ran {
  std::vector<Column> columns;
  std::vector<plugin::Row> rows;  // converted and masked
  int64_t row_count = 0;
  bool truncated = false;
  std::vector<std::string> notes;
  int64_t query_millis = 0;
  std::string result_id = {};  // empty when the result area did not keep the rows
  std::string ran_sql = {};
  plugin::Result raw;  // the source's own result, unmasked
};

// An opened source and the stored record it was opened from (secrets opened).
struct OpenedSource {
  std::shared_ptr<plugin::Source> source;
  store::Source stored;
};

// The coded error of any failure that running a query or opening a source throws: refusals
// "KS3-2001" (with the extra value "rule") and "KS3-2002", "KS3-3004" untested, "KS3-3003" a
// writable account, "KS3-2003" a time-out, "KS3-2005" a busy source, a coded error as it is,
// anything else "KS3-2004" with its text.
Error QueryError(std::exception_ptr error);

class SourceRoad {
 public:
  virtual ~SourceRoad() = default;

  // The opened source of `source_id` with no check of who asks; throws when it cannot be
  // opened.
  virtual OpenedSource Open(const Context& ctx, int64_t source_id) = 0;

  // The opened source of `source_id` for `user`. "KS3-3001" (no detail) when it does not
  // exist or the user may not see it, or it is switched off and the user is no administrator;
  // "KS3-3006" for an administrator on a switched-off source.
  virtual OpenedSource SourceFor(const Context& ctx, const store::User* user,
                                 int64_t source_id) = 0;

  // Throws "KS3-1007" ("the limit is %d per hour") when the user's hourly limit is reached;
  // otherwise counts the question.
  virtual void AllowQuestion(const store::User& user) = 0;

  // Runs `sql` on the opened source for `user`, masks what they may not see and keeps the
  // rows in the session's result area. A failure throws the source's error, rewritten for
  // people who may not see the data.
  virtual Ran RunQuery(const Context& ctx, const store::User* user, const std::string& session_key,
                       const OpenedSource& opened, const std::string& sql, int max_rows) = 0;

  // `conversation_id` when it is one of the user's conversations, else a new conversation of
  // the user titled `title`.
  virtual int64_t ConversationFor(const store::User& user, int64_t conversation_id,
                                  std::string_view title) = 0;

  // One mask mode per column of `result`, which `sql` gave on the opened source, as RunQuery
  // would mask them for `user`. Throws when the masks cannot be worked out.
  virtual std::vector<live::answerkit::MaskMode> MaskedColumns(const store::User* user,
                                                               const OpenedSource& opened,
                                                               const std::string& sql,
                                                               const plugin::Result& result) = 0;
};

}  // namespace ks::answer
