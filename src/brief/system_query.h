// File: brief/system_query.h
//
// Queries the brief and the home cards run for the system rather than for a person: as the
// system user (role "user", so personal columns stay masked) under the background session key,
// with whatever the result area kept dropped at once. Thread-safe as the engine is.
//
// Example:
//   DataDates dates = ReadDataDates(engine, ctx, vocab, opened, choices_on_table, calendar);
#pragma once

#include <absl/time/civil_time.h>

#include <optional>
#include <string>

#include "answer/assembly/source_road.h"
#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/vocab.h"
#include "base/context.h"

namespace ks::answer {
class Engine;
}

namespace ks::brief {

// Runs the SQL as the system user (at most `max_rows` rows; 0 for the engine's limit) and drops
// the kept result; a failed run throws its coded query error.
answer::Ran RunSystemSql(answer::Engine& engine, const Context& ctx,
                         const answer::OpenedSource& opened, const std::string& sql, int max_rows);

struct DataDates {
  std::optional<absl::CivilDay> latest;
  std::optional<absl::CivilDay> earliest;
};

// The last and first day of the date column of `on` (its source, table and date column are
// read) in its table's data; both absent when the table has no dated rows. Throws what
// Generate throws for choices it cannot write, and the coded error of a failed run.
DataDates ReadDataDates(answer::Engine& engine, const Context& ctx, const answer::Vocab& vocab,
                        const answer::OpenedSource& opened, const answer::Choices& on,
                        const answer::Calendar& calendar);

}  // namespace ks::brief
