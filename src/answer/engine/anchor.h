// File: answer/engine/anchor.h
//
// Relative periods over file data that ended long ago. "Last month" asked of a file whose rows
// stop in March 2019 means the month before the data's latest date: counted from today it
// would only ever be empty. Live databases keep today, as their data is current by nature and
// an empty recent period there is worth telling. Answers counted from the data say so in
// their account (AnchorText of how.h).
//
// Pure functions but for the look-up of the latest date, which the caller runs; safe on any
// thread.
//
// Example:
//   calendar = AnchorChoices(choices, vocab, calendar, run_latest_query);
#pragma once

#include <absl/time/civil_time.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "answer/assembly/builder.h"
#include "answer/assembly/services.h"
#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/vocab.h"
#include "base/context.h"
#include "plugin/records.h"

namespace ks::answer {

// Runs one query of the source and gives its rows.
using RunRows = std::function<std::vector<plugin::Row>(const std::string& sql)>;

// Runs one-row look-ups on the opened source for `user`, dropping what the result area kept of
// them. What it refers to must outlive the function returned.
RunRows LookUpRows(const EngineServices& services, const Context& ctx, const store::User* user,
                   const std::string& session_key, const OpenedSource& opened);

// Whether the period or the comparison of the choices moves with today ("last month", "this
// FY so far"), a period sent with only its phrase included.
bool NamesRelativePeriod(const Choices& choices, const Calendar& calendar);

// The latest day of the choices' date column (else their table's default date column), asked
// with `run`; nullopt without a date column, for an empty table or a value that is not a day.
// Throws what `run` throws.
std::optional<absl::CivilDay> LatestDay(const Choices& choices, const Vocab& vocab,
                                        const Calendar& calendar, const RunRows& run);

// The calendar relative periods over the choices' table are counted from: AnchorToData's for
// a file source, the calendar as it is for any other. A failed look-up keeps the calendar.
Calendar AnchorToFileData(const Choices& choices, const Vocab& vocab, const Calendar& calendar,
                          const RunRows& run);

// The calendar the relative periods of checked choices are counted from. For a file source
// whose latest date (asked only when the choices name a relative period) lies before the
// current financial quarter, that is AnchorToData's and the choices' relative periods are
// renewed on it; otherwise `calendar` as it is. A failed look-up leaves both as they are.
Calendar AnchorChoices(Choices& choices, const Vocab& vocab, const Calendar& calendar,
                       const RunRows& run);

// The first and last day of a file source's dated data, for the question builder and its
// ready-made cards when no refresh has recorded them: the main measure's table (else the first
// table) and its default date column. Empty texts for another kind of source, without a date
// column, for an empty table or values that are not days. Throws what `run` throws.
DataRange FileDataRange(const Vocab& vocab, const Calendar& calendar, const RunRows& run);

}  // namespace ks::answer
