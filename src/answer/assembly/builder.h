// File: answer/assembly/builder.h
//
// The question builder's vocabulary of one source: its tables and visible columns with roles,
// samples and a proposed aggregation, the published measures, the main roles, named periods
// and the periods the data spans, the question cards and the fixed lists the builder offers.
// VocabSource::Vocabulary assembles it from a vocabulary; the pieces live here.
//
// Pure functions; safe on any thread.
#pragma once

#include <absl/time/civil_time.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "answer/calendar.h"
#include "answer/vocab.h"
#include "store/sources.h"
#include "store/store.h"

namespace ks::answer {

// {"measure", "date", "grouping", "guessed"}: the chat names behind the main measure.
nlohmann::ordered_json MainRoles(const Vocab& vocab);

// The aggregation the builder proposes for a number column ("sum" or "avg"); "" otherwise.
std::string BuilderAgg(const VColumn* column);

// The builder's periods: the usual relative ones, the financial years and quarters the data
// spans, and "all time".
nlohmann::ordered_json BuilderPeriods(const Calendar& calendar,
                                      std::optional<absl::CivilDay> earliest,
                                      std::optional<absl::CivilDay> latest);

// What the builder needs to know about the data's range, as the refresh state keeps it.
struct DataRange {
  std::string earliest;  // "YYYY-MM-DD" or ""
  std::string latest;
};

// The data's range as the refresh state of the home page keeps it; empty texts when it is not
// known or cannot be read.
DataRange RefreshRange(store::Store& store, int64_t source_id);

// The fifteen-key builder vocabulary.
nlohmann::ordered_json BuilderVocabulary(const Vocab& vocab, const store::Source& stored,
                                         const Calendar& calendar, const DataRange& range);

}  // namespace ks::answer
