// Compass words over a table with a latitude and a longitude: "which capital is the furthest
// north", "the top 3 northernmost capitals", "the most westerly airport", "how many capitals are
// south of latitude 35". North is the larger latitude and east the larger longitude, as decimal
// degrees are signed. The rows are named by the column their noun names, or by the one text
// column left when the table's name says what the rows belong to ("state" of state capitals).
#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

enum class Axis { kLatitude, kLongitude };

struct Direction {
  Axis axis = Axis::kLatitude;
  bool low = false;  // south and west are the smaller figures
};

Direction DirectionOf(std::string_view word) {
  if (word == "south") return {Axis::kLatitude, true};
  if (word == "east") return {Axis::kLongitude, false};
  if (word == "west") return {Axis::kLongitude, true};
  return {Axis::kLatitude, false};
}

const VColumn* OneNumberColumn(const VTable& table, const RE2& name) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.kind != "number" || column.hidden || column.role == "id") return false;
    return RE2::PartialMatch(Words(column.name), name);
  });
}

// The column that names the rows the question asks for by their noun; null when none is sure.
const VColumn* RowsNamed(const VTable& table, const std::vector<Hit>& nouns) {
  if (nouns.empty()) return nullptr;
  const std::vector<const VColumn*> names = NameColumns(table);
  if (names.size() == 1) return names.front();
  if (!names.empty()) return nullptr;
  if (const VColumn* naming = NamingColumn(table)) return naming;
  if (const VColumn* entity = EntityColumn(table)) return entity;
  return EntityOfTableName(table);
}

// True when the reading counts rows only because their noun was said ("top 3 northernmost
// capitals"), not asked to count them.
bool RowsOnlyNamed(const Road& road) {
  static const RE2 kCount(R"(\b(?:how\s+many|number\s+of|count|counts|counted)\b)");
  const std::vector<Measure>& measures = road.out.choices.measures;
  return measures.size() == 1 && measures.front().column == "*" &&
         measures.front().agg == "count" && !RE2::PartialMatch(road.lowered, kCount);
}

// "which station lies furthest west", "stations that lie east of -73.8": a verb of lying
// somewhere before a direction says no more than the direction; its bytes are taken with it.
void TakePlaceVerbBefore(Road& road, size_t direction_at) {
  static const RE2 kPlaceVerb(
      R"(\b((?:is|are|was|were)\s+(?:located|situated)|lies|lie|lying|located|situated|sits|sit)\s+$)");
  re2::StringPiece verb;
  const re2::StringPiece before(road.lowered.data(), direction_at);
  if (!RE2::PartialMatch(before, kPlaceVerb, &verb)) return;
  road.TakeIfFree(verb);
}

}  // namespace

// The table's one latitude, or its one longitude; "long" names a longitude only beside a latitude.
const VColumn* CompassAxisColumn(const VTable& table, bool east_west) {
  static const RE2 kLatitude(R"(\b(?:lat|latitude)\b)");
  static const RE2 kLongitude(R"(\b(?:lon|lng|longitude)\b)");
  static const RE2 kLong(R"(\blong\b)");
  const VColumn* latitude = OneNumberColumn(table, kLatitude);
  if (!east_west) return latitude;
  if (const VColumn* longitude = OneNumberColumn(table, kLongitude)) return longitude;
  return latitude != nullptr ? OneNumberColumn(table, kLong) : nullptr;
}

namespace {

const VColumn* AxisColumn(const VTable& table, Axis axis) {
  return CompassAxisColumn(table, axis == Axis::kLongitude);
}

}  // namespace

std::optional<CompassWord> OneCompassWord(const Road& road) {
  static const RE2 kCompass(
      R"(\b((?:furthest|farthest|most)\s+(?:to\s+the\s+)?(north|south|east|west)(?:ern|erly)?|(north|south|east|west)ernmost)\b)");
  re2::StringPiece said;
  re2::StringPiece after_most;
  re2::StringPiece before_most;
  const re2::StringPiece text(road.lowered);
  if (!RE2::PartialMatch(text, kCompass, &said, &after_most, &before_most)) return std::nullopt;
  const size_t start = road.OffsetOf(said);
  const size_t end = start + said.size();
  if (!road.Free(start, end) || RE2::PartialMatch(text.substr(end), kCompass)) return std::nullopt;
  const re2::StringPiece word = after_most.data() != nullptr ? after_most : before_most;
  return CompassWord{
      .start = start, .end = end, .direction = std::string_view(word.data(), word.size())};
}

void ReadCompassExtreme(Road& road, const VTable* table, const std::vector<Hit>& nouns) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  // "The airport furthest north (highest latitude)": the figure may be named beside the
  // direction, with its extreme.
  const bool extreme_read =
      choices.measures.size() == 1 && !RowsOnlyNamed(road) &&
      (choices.measures.front().agg == "sum" || choices.measures.front().agg == "max" ||
       choices.measures.front().agg == "min");
  if (table == nullptr || (!choices.measures.empty() && !RowsOnlyNamed(road) && !extreme_read) ||
      choices.groupings.size() > 1 || out.wants_share || out.wants_change || choices.compare ||
      !out.shortcut.empty() || (choices.top && choices.top->asc)) {
    return;
  }
  const std::optional<CompassWord> compass = OneCompassWord(road);
  if (!compass) return;
  const size_t start = compass->start;
  const size_t end = compass->end;
  const Direction direction = DirectionOf(compass->direction);
  const VColumn* figure = AxisColumn(*table, direction.axis);
  if (figure == nullptr) return;
  // The figure named beside the direction says its extreme, the direction's way and no other:
  // named alone ("give its latitude") it asks for more than the ranking.
  static const RE2 kHigh(R"(\b(?:highest|largest|greatest|biggest|maximum|max)\b)");
  static const RE2 kLow(R"(\b(?:lowest|smallest|least|minimum|min)\b)");
  if (extreme_read && (choices.measures.front().column != figure->name ||
                       choices.measures.front().agg == (direction.low ? "max" : "min") ||
                       RE2::PartialMatch(road.lowered, direction.low ? kHigh : kLow) ||
                       !RE2::PartialMatch(road.lowered, direction.low ? kLow : kHigh))) {
    return;
  }
  const VColumn* ranked = nullptr;
  if (choices.groupings.size() == 1) {
    const Grouping& grouping = choices.groupings.front();
    if (!grouping.grain.empty()) return;
    ranked = table->Column(grouping.column);
    if (GroupedAsOwnerOfRows(road, *table, grouping.column)) {
      ranked = EntityOfTableName(*table);
    }
  } else {
    ranked = ColumnOfRowNoun(road, *table, nouns);
    if (ranked == nullptr) ranked = RowsNamed(*table, nouns);
  }
  if (ranked == nullptr || ranked == figure) return;
  road.Take(start, end);
  TakePlaceVerbBefore(road, start);
  choices.groupings = {Grouping{.column = ranked->name, .from = "user"}};
  choices.measures = {
      Measure{.column = figure->name, .agg = direction.low ? "min" : "max", .from = "user"}};
  if (!extreme_read) road.measure_at.emplace_back(figure->name, start);
  choices.output = "ranking";
  choices.output_from = "user";
  choices.top = Top{.n = choices.top ? choices.top->n : 1, .asc = direction.low, .from = "user"};
  out.wants_rank = true;
  out.rank_asc = direction.low;
  out.hints.push_back(StrCat("“", road.question.substr(start, end - start), "” ranks ",
                             ranked->name, " by the ", direction.low ? "smallest " : "largest ",
                             figure->name));
}

void ReadCompassBound(Road& road, const VTable* table, std::vector<Hit>& measures,
                      std::vector<Hit>& columns) {
  if (table == nullptr) return;
  static const RE2 kBound(
      R"(\b((north|south|east|west)\s+of\s+(?:the\s+)?((?:(?:latitude|longitude|lat|lon|lng|long)\s+)?)(-?\d+(?:\.\d+)?)(?:\s*(?:°|degrees?))?(?:\s*([nsew])\b)?))");
  re2::StringPiece whole;
  re2::StringPiece side;
  re2::StringPiece axis_word;
  re2::StringPiece number;
  re2::StringPiece letter;
  if (!RE2::PartialMatch(road.lowered, kBound, &whole, &side, &axis_word, &number, &letter)) {
    return;
  }
  const Direction direction = DirectionOf(std::string_view(side.data(), side.size()));
  const VColumn* figure = AxisColumn(*table, direction.axis);
  if (figure == nullptr) return;
  const std::string_view axis_said(axis_word.data(), axis_word.size());
  const bool said_latitude = axis_said.starts_with("lat");
  if (!axis_said.empty() && said_latitude != (direction.axis == Axis::kLatitude)) return;
  double value = 0;
  if (!absl::SimpleAtod(absl::string_view(number.data(), number.size()), &value)) return;
  const std::string_view hemisphere(letter.data(), letter.size());
  if (!hemisphere.empty()) {
    const bool latitude_letter = hemisphere == "n" || hemisphere == "s";
    if (latitude_letter != (direction.axis == Axis::kLatitude) || value < 0) return;
    if (hemisphere == "s" || hemisphere == "w") value = -value;
  } else if (direction.axis == Axis::kLongitude && value > 0) {
    // "west of 100" may be 100 degrees west, which decimal degrees write as -100.
    return;
  }
  const size_t start = road.OffsetOf(whole);
  const size_t end = start + whole.size();
  const size_t axis_start = road.OffsetOf(axis_word);
  if (!road.Free(start, axis_start) || !road.Free(axis_start + axis_word.size(), end)) return;
  const auto inside = [&](const Hit& hit) { return hit.a >= start && hit.b <= end; };
  std::erase_if(measures, inside);
  std::erase_if(columns, inside);
  road.Take(start, end);
  TakePlaceVerbBefore(road, start);
  road.out.choices.filters.push_back(Filter{.column = figure->name,
                                            .op = direction.low ? "<" : ">",
                                            .values = {JsonNumber(value)},
                                            .from = "user"});
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, end - start), "” is a condition on ", figure->name));
}

}  // namespace ks::answer::internal
