// A figure no one column holds but the row's columns add up to: "how many medals did Norway win"
// over Gold, Silver and Bronze with no Total, "how many goals were scored" over Home goals and
// Away goals. Read only where the question's noun names no column, the table holds no column
// that may be its total already, and two or more number columns are plainly its kinds: the
// medals' metals, or the noun itself with one word of kind beside it ("home goals", "goals
// away"). A kind that is a side of a contest rather than a part of the whole ("points for",
// "points against", "goals conceded") or a figure of another figure ("goals per game") leaves
// the question as read.
#include <absl/strings/numbers.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/figure_names.h"
#include "answer/reader_road.h"
#include "answer/unit_words.h"
#include "answer/vocab.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// A number column a total may be made of: shown, plainly numeric, and adding up.
bool Addable(const VColumn& column) {
  return column.kind == "number" && !column.hidden && !column.personal &&
         column.text_number.value_or("").empty() && !YearNumber(column) && FiguresAddUp(column);
}

// A word beside the noun that makes the column something other than a part of the whole.
bool NotAPart(std::string_view word) {
  static const RE2 kOther(
      R"(for|against|allowed|conceded|scored|difference|diff|margin|net|avg|average|mean|per|)"
      R"(pct|percent|percentage|rate|ratio|rank|ranking|max|maximum|min|minimum|best|worst|)"
      R"(record|total|all|overall|sum|combined|cumulative|career|change|prev|previous|last|)"
      R"(expected|target|goal|possible|available|needed|required|won|lost|drawn|gained|given|)"
      // A plan and what came of it measure one whole twice ("planned miles", "actual miles").
      R"(planned|plan|scheduled|budget|budgeted|estimated|estimate|forecast|projected|actual)");
  return RE2::FullMatch(re2::StringPiece(word.data(), word.size()), kOther) ||
         std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The words of the number columns that are kinds of `noun` ("medals", "goals"); empty when
// there are fewer than two, or when a column may already be their total ("Total", "Goals",
// "Total goals"), whose figure the question may mean.
std::vector<const VColumn*> PartsOf(const VTable& table, std::string_view noun) {
  const std::string one(noun.substr(0, noun.size() - 1));
  const bool medals = noun == "medals";
  std::vector<const VColumn*> parts;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden) continue;
    const std::string words = Words(column.name);
    const std::vector<std::string> tokens = absl::StrSplit(words, ' ', absl::SkipEmpty());
    if (tokens.empty()) continue;
    const bool total = words == "total" || words == noun || words == one ||
                       std::any_of(tokens.begin(), tokens.end(), [](const std::string& token) {
                         return token == "total" || token == "overall" || token == "all";
                       });
    if (total && (column.kind == "number" || words == noun || words == one)) return {};
    const bool metal = medals && tokens.size() <= 2 &&
                       (tokens[0] == "gold" || tokens[0] == "silver" || tokens[0] == "bronze") &&
                       (tokens.size() == 1 || tokens[1] == "medals" || tokens[1] == "medal");
    const bool head_first = tokens.size() == 2 && (tokens[0] == noun || tokens[0] == one);
    const bool head_last = tokens.size() == 2 && (tokens[1] == noun || tokens[1] == one);
    if (!metal && !head_first && !head_last) continue;
    if (!metal && NotAPart(head_first ? tokens[1] : tokens[0])) return {};
    if (!Addable(column)) return {};
    parts.push_back(&column);
  }
  if (medals && parts.size() != 3) return {};
  if (parts.size() < 2) return {};
  return parts;
}

// True when the question says a word of a part's kind ("gold", "home"): it asks for that part.
bool KindSaid(const Road& road, const std::vector<const VColumn*>& parts, std::string_view noun) {
  const std::string one(noun.substr(0, noun.size() - 1));
  std::vector<std::string> kinds;
  for (const VColumn* part : parts) {
    const std::string words = Words(part->name);
    for (const std::string_view token : SplitOnBlanks(words)) {
      if (token == noun || token == one || token == "medal") continue;
      kinds.push_back(RE2::QuoteMeta(re2::StringPiece(token.data(), token.size())));
    }
  }
  if (kinds.empty()) return false;
  // One pattern for every kind word: compiled once per question that reaches here.
  const RE2 said(StrCat(R"(\b(?:)", absl::StrJoin(kinds, "|"), R"()\b)"));
  return RE2::PartialMatch(road.lowered, said);
}

// Takes the free getting verbs of the parts ("won", "scored"): they only say how the figure
// was come by.
void TakeVerbsOfParts(Road& road) {
  static const RE2 kVerbs(
      R"(\b(won|win|wins|earned|earn|received|receive|got|get|gained|gain|scored|score|)"
      R"(collected|collect|obtained|take|took|taken|awarded)\b)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece verb;
  while (RE2::FindAndConsume(&rest, kVerbs, &verb)) road.TakeIfFree(verb);
}

const RE2& FirstEdgeName() {
  static const RE2 kPattern(
      R"(^(?:(?:year|date|season)\s+)?(?:from|start|started|began|begin|since|joined|entered|)"
      R"(took\s+office|first|born|birth|reign\s+began|term\s+began|start\s+of\s+term)"
      R"()(?:\s+(?:year|date|season))?$)");
  return kPattern;
}
const RE2& LastEdgeName() {
  static const RE2 kPattern(R"(^(?:(?:year|date|season)\s+)?(?:until|till|to|end|ended|left|last|)"
                            R"(left\s+office|died|death|reign\s+ended|term\s+ended|end\s+of\s+term)"
                            R"()(?:\s+(?:year|date|season))?$)");
  return kPattern;
}

// A column of an edge of each row's time: whole years or dates, filled on every row, so that an
// open end ("Present", blank) leaves no row without its length, ranked wrongly as shorter.
bool EdgeOnEveryRow(const VTable& table, const VColumn& column) {
  if (column.hidden || column.personal || table.rows <= 0 || column.filled != table.rows) {
    return false;
  }
  if (column.kind == "date") return true;
  // A number is a year by a name of its own, or where every cell was sampled and is a year:
  // "From" or "End" alone may as well be a distance.
  static const RE2 kYearName(
      R"(\b(?:year|season|began|ended|joined|left|entered|born|died|since|until|office|reign)\b)");
  // Years of four digits, where cells were sampled: reigns and terms reach back before the
  // years a plain year column is known by.
  constexpr int kFirstYear = 1000;
  constexpr int kLastYear = 2100;
  const bool years =
      std::all_of(column.samples.begin(), column.samples.end(), [](const std::string& cell) {
        int year = 0;
        return absl::SimpleAtoi(cell, &year) && year >= kFirstYear && year <= kLastYear;
      });
  // A plain "Start" or "End" is a year where every cell, its least and its most, is a whole
  // year.
  const bool whole = column.db_type.empty() || Contains(AsciiLower(column.db_type), "int");
  const bool all_years = whole && column.least && column.most && *column.least >= kFirstYear &&
                         *column.most <= kLastYear;
  return column.kind == "number" && column.text_number.value_or("").empty() && years &&
         (RE2::PartialMatch(Words(column.name), kYearName) || all_years);
}

}  // namespace

// The table's one first and one last edge, of one kind; nullopt when either is missing or
// repeated, or another column holds a length of time already.
std::optional<TimeEdges> TimeEdgesOf(const VTable& table) {
  static const RE2 kLength(
      R"(\b(?:years|tenure|term|terms|duration|length|time|span|period|days|age|reign)\b)");
  TimeEdges edges;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.personal) continue;
    const std::string words = Words(column.name);
    const bool first = RE2::FullMatch(words, FirstEdgeName());
    const bool last = RE2::FullMatch(words, LastEdgeName());
    if (!first && !last) {
      if (RE2::PartialMatch(words, kLength)) return std::nullopt;
      continue;
    }
    const VColumn*& edge = first ? edges.first : edges.last;
    if (edge != nullptr || !EdgeOnEveryRow(table, column)) return std::nullopt;
    edge = &column;
  }
  if (edges.first == nullptr || edges.last == nullptr || edges.first->kind != edges.last->kind) {
    return std::nullopt;
  }
  return edges;
}

void ReadLongestHeld(Road& road, const VTable* table) {
  // The whole question: who held their place longest, and nothing else about the rows.
  static const RE2 kLongest(
      R"(^\s*(?:who|which\s+[a-z]+)\s+(?:(?:has|have|had)\s+)?(?:reigned|ruled|served|governed|)"
      R"(was\s+in\s+office|were\s+in\s+office|held\s+office|stayed\s+in\s+office|lived)"
      R"()\s+(?:for\s+)?(?:the\s+)?(longest|shortest)(?:\s+(?:time|period|amount\s+of\s+time))?)"
      R"(\s*\??\s*$)");
  static const RE2 kLongestNoun(
      R"(^\s*(?:who|which\s+[a-z]+)\s+(?:had|has|served|held)\s+the\s+(longest|shortest)\s+)"
      R"((?:reign|rule|term|tenure|time\s+in\s+office|term\s+in\s+office|life)\s*\??\s*$)");
  re2::StringPiece extreme;
  if (table == nullptr || (!RE2::FullMatch(road.lowered, kLongest, &extreme) &&
                           !RE2::FullMatch(road.lowered, kLongestNoun, &extreme))) {
    return;
  }
  const Choices& read = road.out.choices;
  const bool counts_rows = RowsCountedOnly(read);
  if ((!read.measures.empty() && !counts_rows) || !read.filters.empty() ||
      !OnlyConditionsChosen(road)) {
    return;
  }
  const bool lived = Contains(road.lowered, "lived") || Contains(road.lowered, " life");
  const std::optional<TimeEdges> edges = TimeEdgesOf(*table);
  if (!edges) return;
  // A life is from birth to death, and a reign or a term is no life.
  const bool life_edges = RE2::PartialMatch(Words(edges->first->name), R"(\b(?:born|birth)\b)");
  if (lived != life_edges) return;
  const VColumn* label = RowLabelColumn(*table);
  if (label == nullptr) label = LabelColumn(*table);
  // One row each: a name on two rows held its place twice, and which of the longest single
  // stint or the two together is asked is not said.
  if (label == nullptr || label->distinct != table->rows ||
      !WhichNounFitsRows(*table, *label, road)) {
    return;
  }
  Choices& choices = road.out.choices;
  choices.measures = {Measure{.name = edges->first->kind == "date" ? "Days" : "Years",
                              .column = edges->last->name,
                              .agg = "max",
                              .less = edges->first->name,
                              .from = "user"}};
  choices.groupings = {Grouping{.column = label->name, .from = "user"}};
  choices.top = Top{.n = 1,
                    .asc = std::string_view(extreme.data(), extreme.size()) == "shortest",
                    .from = "user"};
  choices.output = "ranking";
  choices.output_from = "user";
  road.Take(0, road.lowered.size());
  road.out.hints.push_back(
      StrCat("the rows are ranked by ", edges->last->name, " less ", edges->first->name));
}

void ReadListedPartsAddedUp(Road& road, const VTable* table) {
  static const RE2 kJoined(
      R"(\b(combined|together|altogether|in\s+total|plus|all\s+together|put\s+together)\b)");
  static const RE2 kBetween(R"(^\s*(?:,\s*)?(?:(?:and|plus)\s+|\+\s*|&\s*)?$)");
  re2::StringPiece joined;
  if (table == nullptr || !RE2::PartialMatch(road.lowered, kJoined, &joined)) return;
  struct Said {
    size_t start = 0;
    size_t end = 0;
    const VColumn* column = nullptr;
  };
  std::vector<Said> said;
  for (const VColumn& column : table->Columns()) {
    // A name of one letter ("A", "W") stands in the question's words too often to be meant.
    if (column.hidden || column.kind != "number" || Words(column.name).size() < 2) continue;
    const RE2 capture(StrCat(R"(\b()", RE2::QuoteMeta(Words(column.name)), R"()\b)"));
    re2::StringPiece at;
    if (!RE2::PartialMatch(road.lowered, capture, &at)) continue;
    said.push_back({road.OffsetOf(at), road.OffsetOf(at) + at.size(), &column});
  }
  if (said.size() < 2) return;
  std::sort(said.begin(), said.end(),
            [](const Said& a, const Said& b) { return a.start < b.start; });
  for (size_t at = 1; at < said.size(); ++at) {
    if (said[at].start < said[at - 1].end) return;
    const std::string_view between =
        std::string_view(road.lowered).substr(said[at - 1].end, said[at].start - said[at - 1].end);
    if (!RE2::FullMatch(re2::StringPiece(between.data(), between.size()), kBetween)) return;
  }
  const auto listed = [&](const std::string& name) {
    return std::any_of(said.begin(), said.end(),
                       [&](const Said& one) { return one.column->name == name; });
  };
  Choices& choices = road.out.choices;
  for (const Measure& measure : choices.measures) {
    if (measure.agg != "sum" || !listed(measure.column) || measure.measure_id != 0) return;
  }
  for (const Filter& filter : choices.filters) {
    if (listed(filter.column)) return;
  }
  for (const Said& one : said) {
    if (!Addable(*one.column)) return;
  }
  Measure measure{.column = said.front().column->name, .agg = "sum", .from = "user"};
  for (size_t at = 1; at < said.size(); ++at) measure.plus.push_back(said[at].column->name);
  choices.measures = {std::move(measure)};
  // A listed column read as the groups was one of the parts; other groups stay, and a top of
  // no groups is none.
  std::erase_if(choices.groupings, [&](const Grouping& g) { return listed(g.column); });
  std::erase_if(road.out.group_at, [&](const auto& entry) { return listed(entry.first); });
  if (choices.groupings.empty()) choices.top.reset();
  choices.output.clear();
  choices.output_from.clear();
  std::erase_if(road.measure_at, [&](const auto& entry) { return listed(entry.first); });
  road.measure_at.emplace_back(said.front().column->name, said.front().start);
  road.figures.push_back(
      {.start = said.front().start, .end = said.back().end, .column = said.front().column->name});
  road.TakeIfFree(joined);
  road.Take(said.front().start, said.back().end);
  TakeVerbsOfParts(road);
  road.out.hints.push_back(StrCat("the columns listed are added up on each row"));
}

void ReadPartsAddedUp(Road& road, const VTable* table) {
  // The noun the question counts or ranks by: a noun said elsewhere ("players who scored
  // goals") is no figure asked for.
  static const RE2 kNoun(
      R"(\b(?:how\s+many|number\s+of|the\s+most|the\s+fewest|the\s+least|more|fewer|most|)"
      R"(fewest|total|combined)\s+(?:(?:total|combined|overall)\s+)?([a-z]{3,}s)\b)");
  static const RE2 kNegated(R"(\b(?:not|never|no|without)\b|n't\b)");
  if (table == nullptr || RE2::PartialMatch(road.lowered, kNegated)) return;
  Choices& choices = road.out.choices;
  const bool counts_rows = RowsCountedOnly(choices);
  if (!choices.measures.empty() && !counts_rows) return;
  re2::StringPiece rest(road.lowered);
  re2::StringPiece noun;
  while (RE2::FindAndConsume(&rest, kNoun, &noun)) {
    const std::string_view word(noun.data(), noun.size());
    if (IsStopWord(word) || word.ends_with("ss")) continue;
    const size_t start = road.OffsetOf(noun);
    // Taken already only as the table's rows counted ("medals" of a table named medals).
    if (!road.Free(start, start + word.size()) && !counts_rows) continue;
    const std::vector<const VColumn*> parts = PartsOf(*table, word);
    if (parts.empty() || KindSaid(road, parts, word)) continue;
    const std::string rows_counted = StrCat("the rows of ", table->ref);
    std::erase_if(road.out.hints, [&](const std::string& hint) {
      return Contains(hint, rows_counted) && Contains(hint, "counted");
    });
    Measure measure{.name = UpperFirst(road.question.substr(start, word.size())),
                    .column = parts.front()->name,
                    .agg = "sum",
                    .from = "user"};
    std::vector<std::string> names;
    for (size_t at = 1; at < parts.size(); ++at) measure.plus.push_back(parts[at]->name);
    for (const VColumn* part : parts) names.push_back(part->name);
    choices.measures = {std::move(measure)};
    road.Take(start, start + word.size());
    road.measure_at.emplace_back(parts.front()->name, start);
    road.figures.push_back(
        {.start = start, .end = start + word.size(), .column = parts.front()->name});
    TakeVerbsOfParts(road);
    road.out.hints.push_back(StrCat("“", road.question.substr(start, word.size()), "” adds up ",
                                    absl::StrJoin(names, ", "), " of each row"));
    return;
  }
}

}  // namespace ks::answer::internal
