// File: answer/engine/replay_reading.h
//
// How the engine would read a question today without asking the language model: a verified
// answer, the rule-based reader, or the choices or query the question was last answered with,
// and the SQL that reading would run. The learning engine reads each question twice (before and
// after a fix) and compares the two; nothing is run or stored here.
//
// Pure apart from the verified-answer provider it is given; callable from any thread.
//
// Example:
//   ReplayReading r = ReadForReplay(ctx, vocab, calendar, stored, "sales lately", &lookup, "");
//   if (r.by == "needs_model") Skip();
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "answer/assembly/source_road.h"
#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/engine/model_reader.h"
#include "answer/engine/verified.h"
#include "answer/vocab.h"
#include "base/context.h"

namespace ks::answer {

struct ReplayReading {
  // "verified", "parser", "earlier_reading", "earlier_sql", "needs_model", and for readings by
  // the model "model" or "model_sql".
  std::string by;
  int64_t verified_id = 0;
  std::optional<Choices> choices;
  std::string sql;
  std::string summary;  // the reading in plain words
  std::string problem;  // why there is no query; "" when there is one
};

// {"by", "verified_id", "choices", "sql", "summary", "problem"}; the id, choices, SQL and problem
// are left out when empty.
nlohmann::ordered_json ToJson(const ReplayReading& reading);

// Whether two readings would run the same: equal SQL and equal problems (who read them aside).
bool SameQuery(const ReplayReading& a, const ReplayReading& b);

// Reads `question` for a replay. `verified` (may be null) is asked first; `stored_choices` and
// `stored_sql` are what the question was last answered with. Never throws for a reading that
// fails: the failure is the reading's problem.
ReplayReading ReadForReplay(const Context& ctx, const Vocab& vocab, const Calendar& calendar,
                            const std::optional<Choices>& stored_choices, std::string_view question,
                            Verified* verified, std::string_view stored_sql);

// The prompts the model would get for `question`: the reading prompt, and for a live database
// source the prompt that has it write the SQL (empty for loaded files). Two equal pairs mean
// the model is asked the same.
std::pair<std::string, std::string> ModelPrompts(const OpenedSource& opened, const Vocab& vocab,
                                                 const Calendar& calendar,
                                                 std::string_view question,
                                                 const std::vector<VerifiedMatch>& examples);

// The model's reading of `question` for a model check, and whether a model call failed. The
// SQL the model would write is taken as written: nothing is run.
std::pair<ReplayReading, bool> ModelRead(const Context& ctx, ModelReader& reader,
                                         const llm::Provider& model, const OpenedSource& opened,
                                         const Vocab& vocab, const Calendar& calendar,
                                         std::string_view question,
                                         const std::vector<VerifiedMatch>& examples);

}  // namespace ks::answer
