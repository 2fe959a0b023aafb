// Two journeys set against each other that share one end: "more flights JFK to LAX or JFK to
// SFO" asks which of the two destinations gets more from JFK, "JFK to LAX or SFO to LAX" which of
// the two origins sends more to LAX. Over a table whose rows are journeys between two columns of
// places (origin and destination), the shared end is the condition and the two others are ranked
// by the figure. Two journeys that share no end ("JFK to LAX or SFO to ORD") are no choice between
// two values of one column and are left as read, which declines.
#include <re2/re2.h>

#include <optional>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/column_pairs.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The user's condition on `column` with `op`; null when there is none or two.
const Filter* FilterOn(const Choices& choices, const VColumn& column, std::string_view op) {
  const Filter* found = nullptr;
  for (const Filter& filter : choices.filters) {
    if (!EqualFold(filter.column, column.name)) continue;
    if (found != nullptr || filter.op != op || filter.from != "user") return nullptr;
    found = &filter;
  }
  return found;
}

std::optional<std::string> LoweredText(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  return Lower(value.get<std::string>());
}

// Where "<leaving> to <arriving> or <leaving> to <arriving>" is written in `lowered`, with the
// two journeys in either order and "from" allowed before each; npos when it is not.
size_t JourneysWritten(std::string_view lowered, const std::string& first_leaves,
                       const std::string& first_arrives, const std::string& second_leaves,
                       const std::string& second_arrives) {
  for (const std::string_view join : {" to ", "-", " - "}) {
    for (const std::string_view from : {"", "from "}) {
      const std::string one = StrCat(first_leaves, join, first_arrives);
      const std::string two = StrCat(second_leaves, join, second_arrives);
      for (const std::string& said :
           {StrCat(one, " or ", from, two), StrCat(two, " or ", from, one)}) {
        const size_t at = lowered.find(said);
        if (at != std::string_view::npos) return at;
      }
    }
  }
  return std::string_view::npos;
}

}  // namespace

void ReadJourneysCompared(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.measures.size() != 1 || !choices.groupings.empty() ||
      choices.top || choices.compare || choices.having || road.two_rows_read) {
    return;
  }
  static const RE2 kDirection(R"(\b(more|most|busier|fewer|fewest|less|least)\b)");
  re2::StringPiece direction;
  if (!RE2::PartialMatch(road.lowered, kDirection, &direction)) return;
  const ByteSpan direction_at = road.SpanOf(direction);
  if (!road.Free(direction_at.start, direction_at.end)) return;
  for (const VColumn& column : table->Columns()) {
    const std::optional<ColumnPair> pair = PairOf(*table, column);
    if (!pair || !pair->journey || pair->first != &column) continue;
    for (const bool shared_leaves : {true, false}) {
      const VColumn& shared_side = shared_leaves ? *pair->first : *pair->second;
      const VColumn& ranked_side = shared_leaves ? *pair->second : *pair->first;
      const Filter* shared = FilterOn(choices, shared_side, "=");
      const Filter* offered = FilterOn(choices, ranked_side, "in");
      if (shared == nullptr || offered == nullptr || shared->values.size() != 1 ||
          offered->values.size() != 2) {
        continue;
      }
      const std::optional<std::string> end = LoweredText(shared->values.front());
      const std::optional<std::string> one = LoweredText(offered->values[0]);
      const std::optional<std::string> two = LoweredText(offered->values[1]);
      if (!end || !one || !two || *one == *two) continue;
      const size_t at = shared_leaves ? JourneysWritten(road.lowered, *end, *one, *end, *two)
                                      : JourneysWritten(road.lowered, *one, *end, *two, *end);
      if (at == std::string_view::npos) continue;
      const bool fewer = direction == "fewer" || direction == "fewest" || direction == "less" ||
                         direction == "least";
      road.Take(direction_at.start, direction_at.end);
      choices.groupings = {Grouping{.column = ranked_side.name, .from = "user"}};
      const std::string& agg = choices.measures.front().agg;
      choices.top =
          Top{.n = 1, .asc = fewer, .each_held = agg == "avg" || agg == "median", .from = "user"};
      choices.output = "ranking";
      choices.output_from = "user";
      road.out.wants_rank = true;
      road.out.rank_asc = fewer;
      road.two_rows_read = true;
      road.out.hints.push_back(StrCat("the two journeys share ", shared_side.name, " '",
                                      shared->values.front().get<std::string>(), "'; their ",
                                      ranked_side.name, " are ranked"));
      return;
    }
  }
}

}  // namespace ks::answer::internal
