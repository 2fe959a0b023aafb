// File: brief/brief.h
//
// The source brief: how a source's main measure did in its latest complete period. WorkOutBrief
// chooses the measure, the date column and the grouping, works out the brief period and its
// comparison from the data's own dates, runs a few queries written from choices as the system
// user, keeps the figures and turns them into cards. No language model takes part; nothing is
// stored here (the scheduler stores the brief).
//
// Thread-safe as the engine is: any number of briefs may be worked out at once.
//
// Example:
//   Brief brief = WorkOutBrief(engine, ctx, source_id);
//   if (brief.figures) insights = Insights(*brief.figures);
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "answer/assembly/source_road.h"
#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/shaped.h"
#include "answer/sql_writer.h"
#include "answer/vocab.h"
#include "base/context.h"
#include "brief/cards.h"
#include "brief/figures.h"

namespace ks::answer {
class Engine;
}

namespace ks::brief {

struct Brief {
  int64_t source_id = 0;
  std::string source_name;
  std::string measure;   // the measure's name as shown
  std::string grouping;  // empty when none
  std::string date_column;
  std::optional<answer::Period> period;
  std::optional<answer::Period> compare;
  std::string latest;    // "YYYY-MM-DD"
  std::string earliest;  // "YYYY-MM-DD"; empty when unknown
  std::vector<BriefCard> cards;
  std::string note;                     // why there is nothing to show
  std::optional<BriefFigures> figures;  // absent when the brief stopped early
};

// JSON form: "source_id", "source_name", "measure", "grouping", "date_column", "period",
// "compare", "latest", "earliest", "cards", and "note" when it is not empty.
void to_json(nlohmann::json& out, const Brief& brief);

// What one set of choices gave when run as the system user.
struct SystemRows {
  answer::Choices checked;
  answer::Query query;
  std::vector<answer::PivotRow> rows;
};

// Applies the vocabulary's rules to a copy of the choices, checks it (throwing the check's
// Invalid), writes the query and runs it as the system user under the background session key,
// dropping whatever the result area kept; a failed run throws its coded query error.
SystemRows RunAsSystem(answer::Engine& engine, const Context& ctx, const answer::Vocab& vocab,
                       const answer::OpenedSource& opened, const answer::Choices& choices,
                       const answer::Calendar& calendar);

// The brief of the source. A source with nothing to brief on gives a brief with a note and no
// cards; a source that cannot be had, or a failed query of the data's dates or total, throws.
Brief WorkOutBrief(answer::Engine& engine, const Context& ctx, int64_t source_id);

}  // namespace ks::brief
