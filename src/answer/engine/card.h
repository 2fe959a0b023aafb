// File: answer/engine/card.h
//
// The answer card: the one form in which an answer leaves the engine. The web API writes it
// as JSON (ToJson, keys in a fixed order); boards, briefs and the learning engine read the
// record itself. Lists are never null in JSON; keys documented as "left out" disappear when
// their value is zero, empty or false. A plain value owned by whoever holds it.
//
// Example:
//   Card card = engine.Ask(ctx, request);
//   std::string body = ToJson(card).dump();
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/assembly/reading.h"
#include "answer/assembly/source_road.h"
#include "answer/chart.h"
#include "answer/choices.h"
#include "answer/plausible.h"
#include "answer/shaped.h"
#include "answer/units.h"
#include "plugin/records.h"
#include "store/activity.h"

namespace ks::answer {

struct CardSource {
  int64_t id = 0;
  std::string name;
  std::string kind;    // the vocabulary's source kind
  std::string plugin;  // the plug-in id
  std::string from;    // "user" when named, "default" when the engine picked it
};

struct VerifiedBadge {
  int64_t id = 0;  // 0 for an expert's answer not yet published
  std::string by;
  absl::Time at;
  std::string checked_by;
  absl::Time checked_at;
  std::string question;  // left out when empty
  bool expert = false;   // left out when false
  bool pending = false;  // left out when false
};

struct Card {
  int64_t conversation_id = 0;
  int64_t question_id = 0;
  int64_t answer_id = 0;
  int64_t parent_answer_id = 0;  // left out when 0
  std::string result_id;
  std::string question;
  std::string asked_by;
  std::string status;  // "ok", "no_data" or "unanswerable"
  CardSource source;
  std::optional<Choices> choices;  // null for an answer from SQL or an unanswerable one
  std::vector<ReadChip> reading;
  std::string read_by;  // "user", "sql", "parser", "verified" or "model"
  std::string fit;      // "full" or "partial"
  std::string fit_note;
  std::string headline;
  std::string supporting;
  std::vector<SummaryChip> summary_chips;
  std::optional<Chart> chart;
  std::optional<AnswerTable> table;
  std::string how;
  std::string sql;  // only for power users and administrators
  std::vector<Column> columns;
  std::vector<plugin::Row> rows;
  int64_t row_count = 0;
  bool truncated = false;
  std::vector<Unit> units;
  std::vector<std::string> notes;
  std::vector<AnswerCheck> checks;
  decltype(Shaped::ask_next) ask_next;
  bool not_reviewed = false;
  int64_t correction_id = 0;  // left out when 0
  std::optional<VerifiedBadge> verified;
  std::string model;  // left out when empty
  int64_t llm_ms = 0;
  int64_t query_ms = 0;
  int64_t total_ms = 0;
  bool from_result_area = false;            // left out when false
  std::optional<store::AnswerTrust> trust;  // left out when absent
};

// The card as JSON, keys in the order of the fields above.
nlohmann::ordered_json ToJson(const Card& card);

// Whether a source is the demonstration business, whose charts are labelled as sample data.
bool IsDemonstrationSource(std::string_view source_name);

// Copies a shaped answer and a query run into the card: status, texts, chips, chart, table,
// how, follow-ups, units and notes from the shaping; columns, rows, counts, the kept result and
// the query time from the run; the sample-data mark, and the SQL as run for a `user` who may
// see SQL.
void Fill(Card& card, Shaped shaped, const Ran& ran, const store::User* user);

}  // namespace ks::answer
