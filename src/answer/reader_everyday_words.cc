#include "answer/reader_everyday_words.h"

#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/everyday_column_names.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The one visible number column headed as a temperature; of several, the one whose header says
// the extreme asked (temp_max for the hottest); null otherwise.
const VColumn* TemperatureFigure(const VTable& table, bool low) {
  static const RE2 kTemperature(R"(\b(?:temp|temps|temperature|temperatures)\b)");
  static const RE2 kHigh(R"(\b(?:max|maximum|high|highest)\b)");
  static const RE2 kLow(R"(\b(?:min|minimum|low|lowest)\b)");
  const auto figure = [](const VColumn& column) {
    return column.kind == "number" && !column.hidden && column.role != "id" &&
           RE2::PartialMatch(Words(column.name), kTemperature);
  };
  if (const VColumn* only = OnlyColumnWhere(table, figure)) return only;
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    return figure(column) && RE2::PartialMatch(Words(column.name), low ? kLow : kHigh);
  });
}

void TakeExtreme(Road& road, Measure& measure, bool low, size_t start, size_t end) {
  road.Take(start, end);
  measure.agg = low ? "min" : "max";
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start), "” asks for the ",
                                  low ? "smallest " : "largest ", measure.column));
}

}  // namespace

void ReadTemperatureExtreme(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || !choices.groupings.empty() || choices.top || road.out.wants_rank ||
      road.out.wants_share || road.out.wants_change || choices.compare ||
      choices.measures.size() > 1 || (!choices.output.empty() && choices.output != "number")) {
    return;
  }
  static const RE2 kHeat(R"(\b(hottest|warmest|coldest|coolest)(\s+)([a-z]+))");
  re2::StringPiece word, gap, next;
  if (!RE2::PartialMatch(road.lowered, kHeat, &word, &gap, &next)) return;
  const size_t start = road.OffsetOf(word);
  const size_t next_at = road.OffsetOf(next);
  if (!road.Free(start, start + word.size())) return;
  const bool low = word == "coldest" || word == "coolest";
  if (choices.measures.size() == 1) {
    // The figure must be the one named right after the superlative.
    Measure& measure = choices.measures.front();
    const bool named_after = std::any_of(
        road.measure_at.begin(), road.measure_at.end(),
        [&](const auto& said) { return said.first == measure.column && said.second == next_at; });
    const VColumn* column = table->Column(measure.column);
    if (!named_after || measure.agg != "sum" || measure.measure_id != 0 || column == nullptr ||
        column->kind != "number") {
      return;
    }
    TakeExtreme(road, measure, low, start, start + word.size());
    return;
  }
  static const RE2 kTemperatureWord(R"(temp|temps|temperature|temperatures)");
  const size_t next_end = next_at + next.size();
  if (!RE2::FullMatch(next, kTemperatureWord) || !road.Free(next_at, next_end)) return;
  const VColumn* figure = TemperatureFigure(*table, low);
  if (figure == nullptr) return;
  choices.measures.push_back(Measure{.column = figure->name, .from = "user"});
  road.measure_at.emplace_back(figure->name, next_at);
  TakeExtreme(road, choices.measures.back(), low, start, next_end);
  if (choices.output.empty()) {
    choices.output = "number";
    choices.output_from = "user";
  }
}

void ReadHeatBound(Road& road, const VTable* table) {
  if (table == nullptr) return;
  static const RE2 kBound(R"(\b(hotter|warmer|colder|cooler)\s+than\s+(-?\d+(?:\.\d+)?)\b)"
                          R"((\s*(?:degrees?|°)(?:\s*(celsius|fahrenheit|c|f)\b)?)?)");
  re2::StringPiece word, number, unit, scale;
  if (!RE2::PartialMatch(road.lowered, kBound, &word, &number, &unit, &scale)) return;
  const size_t start = road.OffsetOf(word);
  const size_t end =
      unit.empty() ? road.OffsetOf(number) + number.size() : road.OffsetOf(unit) + unit.size();
  double value = 0;
  if (!road.Free(start, end) ||
      !absl::SimpleAtod(absl::string_view(number.data(), number.size()), &value)) {
    return;
  }
  const bool low = word == "colder" || word == "cooler";
  const VColumn* figure = TemperatureFigure(*table, low);
  if (figure == nullptr) return;
  // A scale said that the header contradicts ("fahrenheit" over temp_c) is no bound on it.
  if (!scale.empty()) {
    const std::string words = StrCat(" ", Words(figure->name), " ");
    const bool celsius = scale.starts_with("c");
    const bool other_said = celsius ? Contains(words, " f ") || Contains(words, " fahrenheit ")
                                    : Contains(words, " c ") || Contains(words, " celsius ");
    if (other_said) return;
  }
  road.Take(start, end);
  road.out.choices.filters.push_back(Filter{.column = figure->name,
                                            .op = low ? "<" : ">",
                                            .values = {JsonNumber(value)},
                                            .from = "user"});
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, end - start), "” is a condition on ", figure->name));
}

namespace {

// The one visible number or date column headed as the start of each row's span (`start`), or
// as its end; null when none or several are.
const VColumn* EdgeColumn(const VTable& table, bool start) {
  static const RE2 kStart(R"((?:start|started|starts|began|begin|beginning)(?:\s+(?:year|date))?)");
  static const RE2 kEnd(R"((?:end|ended|ends|finish|finished)(?:\s+(?:year|date))?)");
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    return (column.kind == "number" || column.kind == "date") && !column.hidden &&
           RE2::FullMatch(Words(column.name), start ? kStart : kEnd);
  });
}

}  // namespace

void ReadStartOrEndAtEdge(Road& road, const VTable* table, const std::vector<Hit>& nouns) {
  Choices& choices = road.out.choices;
  if (table == nullptr || !choices.groupings.empty() || choices.top || road.out.wants_share ||
      road.out.wants_change || choices.compare || choices.measures.size() > 1) {
    return;
  }
  static const RE2 kEdge(R"(\b(started|starts|began|begins|ended|ends|finished|finishes)\s+)"
                         R"((last|first|earliest|latest|most\s+recently)\s*\??$)");
  re2::StringPiece verb, edge;
  if (!RE2::PartialMatch(road.lowered, kEdge, &verb, &edge)) return;
  const size_t edge_at = road.OffsetOf(edge);
  if (!road.Free(edge_at, edge_at + edge.size())) return;
  const bool start = verb.starts_with("start") || verb.starts_with("beg");
  const VColumn* column = EdgeColumn(*table, start);
  if (column == nullptr) return;
  // The verb may have been read as a measure of its own column already; nothing else may.
  if (choices.measures.size() == 1 && choices.measures.front().column != column->name) return;
  static const RE2 kWho(R"(^\s*who\b)");
  const VColumn* label = RowsAskedAfterWhich(road, *table, nouns);
  if (label == nullptr && RE2::PartialMatch(road.lowered, kWho)) label = RowLabelColumn(*table);
  if (label == nullptr || label == column) return;
  const bool earliest = edge == "first" || edge == "earliest";
  const size_t verb_at = road.OffsetOf(verb);
  road.Take(verb_at, edge_at + edge.size());
  choices.measures = {
      Measure{.column = column->name, .agg = earliest ? "min" : "max", .from = "user"}};
  choices.groupings = {Grouping{.column = label->name, .from = "user"}};
  choices.top = Top{.n = 1, .asc = earliest, .from = "user"};
  choices.output = "ranking";
  choices.output_from = "user";
  road.out.wants_rank = true;
  road.out.rank_asc = earliest;
  road.out.hints.push_back(StrCat(
      "“", road.question.substr(verb_at, edge_at + edge.size() - verb_at), "” ranks ", label->name,
      " by ", column->name, earliest ? ", the earliest first" : ", the latest first"));
}

void TakeTradedThingSubject(Road& road, const VTable* table) {
  if (table == nullptr || !IsPriceTable(*table)) return;
  // A column of symbols or names holds several traded things: "the stock" is then one of them.
  for (std::string_view several : {"symbol", "ticker", "name", "stock", "company", "share"}) {
    if (AnyColumnHoldsWord(*table, several)) return;
  }
  static const RE2 kSubject(R"(\b((?:the|this)\s+(?:stock|share|index|fund))\b)");
  re2::StringPiece subject;
  if (!RE2::PartialMatch(road.lowered, kSubject, &subject)) return;
  road.TakeIfFree(subject);
}

namespace {

// True when every cell of the column was sampled and each is a code of two to four upper-case
// letters, two codes at least.
bool OnlyShortCodes(const VColumn& column) {
  constexpr int64_t kFewestCodes = 2;
  constexpr size_t kLongestCode = 4;
  if (column.kind != "text" || column.hidden || column.personal || column.distinct < kFewestCodes ||
      static_cast<int64_t>(column.samples.size()) != column.distinct) {
    return false;
  }
  return std::all_of(column.samples.begin(), column.samples.end(), [](const std::string& cell) {
    return cell.size() >= 2 && cell.size() <= kLongestCode &&
           std::all_of(cell.begin(), cell.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  });
}

// True when the column's name says it holds parties ("party", "Party_Affiliation").
bool NamesParties(const VColumn& column) {
  static const RE2 kParty(R"(\b(?:party|parties|affiliation|affiliations)\b)");
  return RE2::PartialMatch(Words(column.name), kParty);
}

// True when the lowered word names the members of a party ("democrats", "republican"): only
// these are named by the code they begin. "representatives" begins REP as well, yet names
// every candidate, whatever the party.
bool PartyMemberNoun(std::string_view word) {
  static const RE2 kMember(
      R"((?:democrat|republican|libertarian|green|independent|conservative|liberal|)"
      R"(socialist|communist|progressive|federalist|whig|nationalist|unionist)s?)");
  return RE2::FullMatch(word, kMember);
}

}  // namespace

const VColumn* ColumnOfCodeBegun(const VTable& table, std::string_view word,
                                 const std::string** code) {
  // A code of two letters begins too many words to be read out of one.
  constexpr size_t kShortestCode = 3;
  // The word says more than its code: "democrats" of DEM, never "dems" or "demo".
  constexpr size_t kLettersBeyondCode = 3;
  if (!PartyMemberNoun(word)) return nullptr;
  const VColumn* holder = nullptr;
  int found = 0;
  for (const VColumn& column : table.Columns()) {
    if (!OnlyShortCodes(column) || !NamesParties(column)) continue;
    for (const std::string& cell : column.samples) {
      if (cell.size() < kShortestCode || word.size() < cell.size() + kLettersBeyondCode ||
          !word.starts_with(AsciiLower(cell))) {
        continue;
      }
      ++found;
      holder = &column;
      *code = &cell;
    }
  }
  return found == 1 ? holder : nullptr;
}

void ReadGroupOfCode(Road& road, const VTable* table) {
  if (table == nullptr) return;
  static const RE2 kWord(R"(\b([a-z]{6,})\b)");
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const size_t at = road.OffsetOf(word);
    if (!road.Free(at, at + word.size())) continue;
    const std::string* code = nullptr;
    const VColumn* holder =
        ColumnOfCodeBegun(*table, std::string_view(word.data(), word.size()), &code);
    if (holder == nullptr) continue;
    // "democrats and republicans": one condition per column keeps no row of both; the second
    // word is left unread.
    const std::vector<Filter>& filters = road.out.choices.filters;
    if (std::any_of(filters.begin(), filters.end(),
                    [&](const Filter& filter) { return filter.column == holder->name; })) {
      continue;
    }
    road.Take(at, at + word.size());
    road.out.choices.filters.push_back(
        Filter{.column = holder->name, .op = "=", .values = {*code}, .from = "user"});
    road.out.hints.push_back(StrCat("“", road.question.substr(at, word.size()), "” is the value '",
                                    *code, "' of ", holder->name));
  }
}

}  // namespace ks::answer::internal
