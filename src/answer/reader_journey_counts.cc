// Journeys counted by the side they leave from or go to: "which airport had the most departures"
// over a table of flights with an origin and a destination counts each origin's flights. The
// place noun after a side's name ("the origin airport") names that side.
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/column_pairs.h"
#include "answer/reader_road.h"
#include "answer/road_asked.h"
#include "answer/table_terms.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The table's one pair of journey sides; nullopt when it has none.
std::optional<ColumnPair> WorkOutJourneyPair(const VTable& table) {
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "text") continue;
    if (std::optional<ColumnPair> pair = PairOf(table, column); pair && pair->journey) return pair;
  }
  return std::nullopt;
}

// WorkOutJourneyPair, kept by the table: every question asks it of every table it reads.
const std::optional<ColumnPair>& JourneyPair(const VTable& table) {
  return table.Terms().journey_pair.Get([&] { return WorkOutJourneyPair(table); });
}

// True when the noun said for the things ranked is a place a journey leaves from or goes to, or
// a word of the side's own name ("which city" over origin_city), and no other reading took it.
bool NamesPlaces(const Road& road, const VColumn& side, re2::StringPiece noun) {
  const size_t at = road.OffsetOf(noun);
  if (!road.Free(at, at + noun.size())) return false;
  static const RE2 kPlace(
      R"(airport|station|port|city|town|place|location|hub|stop|terminal|country|state)");
  const std::string said(noun.data(), noun.size());
  return RE2::FullMatch(said, kPlace) || !WordIndex(Lower(Words(side.name)), said).empty();
}

// True when a column's name holds `word` ("origin_airport" beside "airport").
bool AColumnNamedWith(const VTable& table, std::string_view word) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return !column.hidden && !WordIndex(Lower(Words(column.name)), word).empty();
  });
}

// Takes the place noun said right after the name of `side` ("origin airport"), when the reading
// took that name and the noun is free.
void TakePlaceNounAfter(Road& road, const VTable& table, const VColumn& side) {
  static const RE2 kPlace(
      R"(^\s+(airports?|stations?|ports?|cities|city|towns?|places?|locations?|hubs?|stops?|)"
      R"(terminals?)\b)");
  const std::string name = Lower(Words(side.name));
  for (const auto& [from, to] : WordIndex(road.lowered, name)) {
    if (road.Free(from, to)) continue;
    re2::StringPiece noun;
    const re2::StringPiece after(road.lowered.data() + to, road.lowered.size() - to);
    if (!RE2::PartialMatch(after, kPlace, &noun)) continue;
    const size_t at = road.OffsetOf(noun);
    const std::string said = Singular(std::string_view(noun.data(), noun.size()));
    if (!road.Free(at, at + noun.size()) || AColumnNamedWith(table, said)) continue;
    road.Take(at, at + noun.size());
  }
}

// The free journeys' noun of the question, with its bytes: "departures" leave from a side,
// "arrivals" go to it. Nullopt when neither or both are said.
struct JourneysNoun {
  bool leaving = false;
  ByteSpan at;
};
std::optional<JourneysNoun> JourneysNounSaid(const Road& road) {
  static const RE2 kNoun(R"(\b(departures|arrivals)\b)");
  std::optional<JourneysNoun> found;
  re2::StringPiece rest(road.lowered), noun;
  while (RE2::FindAndConsume(&rest, kNoun, &noun)) {
    if (!road.Free(noun)) continue;
    const bool leaving = noun == "departures";
    if (found && found->leaving != leaving) return std::nullopt;
    found = JourneysNoun{.leaving = leaving, .at = road.SpanOf(noun)};
  }
  return found;
}

}  // namespace

std::optional<bool> JourneysNounLeaves(const Road& road) {
  const std::optional<JourneysNoun> noun = JourneysNounSaid(road);
  if (!noun) return std::nullopt;
  return noun->leaving;
}

void ReadJourneysOfTwoOptions(Road& road, const VTable* table) {
  // "Which had more departures, SEA or PDX": the way word stands right before the noun.
  static const RE2 kWayBefore(R"(\b(?:more|fewer|less)\s+$)");
  Choices& choices = road.out.choices;
  if (table == nullptr || !choices.measures.empty() || !choices.groupings.empty() || choices.top) {
    return;
  }
  const std::optional<JourneysNoun> noun = JourneysNounSaid(road);
  const std::optional<ColumnPair> pair = JourneyPair(*table);
  if (!noun || !pair ||
      !RE2::PartialMatch(re2::StringPiece(road.lowered.data(), noun->at.start), kWayBefore)) {
    return;
  }
  const VColumn& side = noun->leaving ? *pair->first : *pair->second;
  const bool offered =
      std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
        return EqualFold(filter.column, side.name) && filter.op == "in" &&
               filter.values.size() == 2 && filter.from == "user";
      });
  if (!offered) return;
  const VColumn* counts = CountColumn(*table);
  choices.measures = {counts != nullptr
                          ? Measure{.column = counts->name, .agg = "sum", .from = "user"}
                          : Measure{.column = "*", .agg = "count", .from = "user"}};
  road.Take(noun->at.start, noun->at.end);
  road.out.hints.push_back(
      StrCat("“", road.question.substr(noun->at.start, noun->at.end - noun->at.start),
             "” are the rows counted by ", side.name, ", the side they ",
             noun->leaving ? "leave from" : "go to"));
}

void PassOverPlaceOfJourneySide(Road& road, const VTable* table) {
  if (table == nullptr) return;
  const std::optional<ColumnPair> pair = JourneyPair(*table);
  if (!pair) return;
  for (const VColumn* side : {pair->first, pair->second}) {
    if (ReadingUsesColumn(road.out.choices, side->name)) TakePlaceNounAfter(road, *table, *side);
  }
}

void ReadJourneysCounted(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || !choices.measures.empty() || !choices.groupings.empty() || choices.top) {
    return;
  }
  // The whole question: the ranking word, the journeys' word and at most one noun for the
  // places, which must say nothing the reading took otherwise.
  static const RE2 kAsked(
      R"(^\s*(?:which|what)\s+(?:([a-z]+)\s+)?(?:had|has|have|saw|sees|with)\s+the\s+(most|fewest|least)\s+(departures|arrivals)\s*[?.!]?\s*$)");
  re2::StringPiece noun;
  re2::StringPiece rank;
  re2::StringPiece journeys;
  if (!RE2::FullMatch(road.lowered, kAsked, &noun, &rank, &journeys)) return;
  const std::optional<ColumnPair> pair = JourneyPair(*table);
  if (!pair) return;
  const bool leaving = journeys == "departures";
  const VColumn& side = leaving ? *pair->first : *pair->second;
  if (!noun.empty() && !NamesPlaces(road, side, noun)) return;
  // Each row of a table of counts stands for that many journeys.
  const VColumn* counts = CountColumn(*table);
  choices.measures = {counts != nullptr
                          ? Measure{.column = counts->name, .agg = "sum", .from = "user"}
                          : Measure{.column = "*", .agg = "count", .from = "user"}};
  choices.groupings = {Grouping{.column = side.name, .from = "user"}};
  choices.top = Top{.n = 1, .asc = rank != "most", .from = "user"};
  choices.output = "ranking";
  choices.output_from = "user";
  road.Take(0, road.lowered.size());
  road.out.hints.push_back(StrCat("“",
                                  road.question.substr(road.OffsetOf(journeys), journeys.size()),
                                  "” are the rows counted by ", side.name, ", the side they ",
                                  leaving ? "leave from" : "go to"));
}

}  // namespace ks::answer::internal
