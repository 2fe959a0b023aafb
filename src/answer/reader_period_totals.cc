// Periods counted by a figure that builds up: "on how many days did revenue go over 50000" over a
// table of several sales a day asks for the days whose sales add up to more than 50000, not for
// the days on which one sale did. Each period's rows are summed and the periods whose total
// passes are counted; where each period has one row the total is that row's figure, so the
// count is the same as a count of rows.
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/check.h"
#include "answer/period_phrases.h"
#include "answer/reader_road.h"
#include "answer/shape_steps.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The grain the rows are grouped by to total each period: none where the column's own cells are
// the periods (a year number), the counted grain over a date; nullopt where neither.
std::optional<std::string> GroupsOfPeriods(const VColumn& column, const std::string& grain) {
  if (column.kind == "date") return grain;
  if (column.kind == "number" && grain == "year" && ShownAsYear(column)) return std::string();
  return std::nullopt;
}

// The stem of a verb: its ending of tense or person left off ("generated", "generates" and
// "generate" all give "generat").
std::string VerbStem(std::string_view verb) {
  for (std::string_view ending : {"ing", "ed", "es", "e", "s"}) {
    if (verb.size() > ending.size() + 3 && verb.ends_with(ending)) {
      return std::string(verb.substr(0, verb.size() - ending.size()));
    }
  }
  return std::string(verb);
}

// The one number column named for the edge of a span the verb says: "start" or "begin" for a
// verb of beginning, "end" or "finish" for one of ending; null when none or several.
const VColumn* EdgeColumn(const VTable& table, bool beginning) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.kind != "number") return false;
    const std::vector<std::string> words =
        absl::StrSplit(Words(column.name), ' ', absl::SkipEmpty());
    return std::any_of(words.begin(), words.end(), [&](const std::string& word) {
      return beginning ? (word == "start" || word == "begin" || word == "began")
                       : (word == "end" || word == "finish" || word == "ended");
    });
  });
}

}  // namespace

void ReadPeriodTotalsCounted(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.measures.size() != 1 || !choices.groupings.empty() ||
      choices.having || choices.compare || !choices.share_of.empty() || choices.top ||
      choices.row_place || !choices.columns.empty()) {
    return;
  }
  const Measure& counted = choices.measures.front();
  if (counted.agg != "count_distinct" || counted.grain.empty()) return;
  const VColumn* period = table->Column(counted.column);
  if (period == nullptr) return;
  // The one condition on a figure; others keep the rows whose figures are summed.
  const Filter* bound = nullptr;
  size_t bound_at = 0;
  for (size_t at = 0; at < choices.filters.size(); ++at) {
    const Filter& filter = choices.filters[at];
    const VColumn* column = table->Column(filter.column);
    if (column == nullptr || column->kind != "number" || column == period) continue;
    const bool compared = filter.values.size() == 1 && filter.values.front().is_number() &&
                          HavingComparison(filter.op) && filter.op != "!=";
    if (!compared || bound != nullptr) return;
    bound = &filter;
    bound_at = at;
  }
  if (bound == nullptr) return;
  const VColumn* figure = table->Column(bound->column);
  const Measure total{.column = figure->name, .agg = "sum", .from = "user"};
  // Only a figure that builds up over rows (sales, orders, deaths) makes a period's total; one
  // that stands alone on each row (a temperature, a price) is not added up, and the periods on
  // which a row passes are counted, as read.
  if (!BuildsUpOverRows(*figure) || CalledALevel(road, total)) return;
  // Where each period has one row, the rows already count the periods.
  if (period->distinct >= 0 && period->filled >= 0 && period->distinct == period->filled &&
      period->filled == table->rows) {
    return;
  }
  const std::optional<std::string> grain = GroupsOfPeriods(*period, counted.grain);
  if (!grain) {
    // The periods' totals cannot be grouped by the column's cells; a count of the periods on
    // which one row passes would answer something else.
    road.out.leftover.emplace_back(counted.grain + "s");
    road.out.hints.push_back(StrCat("the ", counted.grain, "s' totals of ", figure->name,
                                    " cannot be set against the number"));
    return;
  }
  const double value = bound->values.front().get<double>();
  const std::string op = bound->op;
  const std::string hint = StrCat("the rows of each ", counted.grain, " are added up, and the ",
                                  counted.grain, "s whose ", figure->name, " passes are counted");
  choices.having = Having{.column = period->name,
                          .grain = *grain,
                          .figure = total,
                          .op = op,
                          .value = value,
                          .from = "user"};
  choices.filters.erase(choices.filters.begin() + static_cast<std::ptrdiff_t>(bound_at));
  road.out.hints.push_back(hint);
}

void TakeVerbOfBoundFigure(Road& road, const VTable* table) {
  // "in how many years did renewables generate more than 10000" over net_generation: the verb
  // of the figure's own noun, right before the bound set on it, says nothing more than the
  // figure does. Only periods counted are read so: "how many sources generated more than 100"
  // may ask of each source's total or of any one of its rows.
  const std::vector<Measure>& measures = road.out.choices.measures;
  if (table == nullptr || measures.size() != 1 || measures.front().agg != "count_distinct" ||
      measures.front().grain.empty()) {
    return;
  }
  static const RE2 kVerbBeforeBound(
      R"(\b([a-z]{4,})\s+(?:more\s+than|less\s+than|fewer\s+than|over|under|above|below|at\s+least|at\s+most)\s+[0-9])");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece verb;
  while (RE2::FindAndConsume(&rest, kVerbBeforeBound, &verb)) {
    const size_t start = road.OffsetOf(verb);
    if (!road.Free(start, start + verb.size())) continue;
    const std::string stem = VerbStem({verb.data(), verb.size()});
    const bool names_bound = std::any_of(
        road.out.choices.filters.begin(), road.out.choices.filters.end(), [&](const Filter& f) {
          const VColumn* column = table->Column(f.column);
          if (column == nullptr || column->kind != "number" || f.values.size() != 1 ||
              !f.values.front().is_number()) {
            return false;
          }
          const std::vector<std::string> words =
              absl::StrSplit(Words(column->name), ' ', absl::SkipEmpty());
          for (const std::string& word : words) {
            if (word.size() > stem.size() && word.starts_with(stem)) return true;
          }
          return false;
        });
    if (!names_bound) continue;
    road.Take(start, start + verb.size());
  }
}

void ReadYearOfSpanEdge(Road& road, const VTable* table) {
  if (table == nullptr || road.out.choices.period) return;
  // "monarchs who began their reign after 1700", "who started to reign in 1702" over start and
  // end years: the year bounds the column of the span's start.
  static const RE2 kEdgeYear(
      R"(\b(began|begun|begin|begins|started|start|starts|ended|end|ends|finished)\s+)"
      R"((?:(?:their|his|her|its|the)\s+[a-z]+\s+|to\s+[a-z]+\s+)?)"
      R"((after|before|since|in)\s+([12][0-9]{3})\b)");
  re2::StringPiece verb, relation, year;
  if (!RE2::PartialMatch(road.lowered, kEdgeYear, &verb, &relation, &year)) return;
  const size_t start = road.OffsetOf(verb);
  const size_t end = road.OffsetOf(year) + year.size();
  const bool beginning = verb.starts_with("beg") || verb.starts_with("start");
  const VColumn* column = EdgeColumn(*table, beginning);
  if (column == nullptr || !road.Free(start + verb.size(), end)) return;
  if (!road.Free(start, start + verb.size())) {
    // The verb read as the figure of its own column ("started" of start) said only which edge
    // the year is of.
    std::vector<Measure>& measures = road.out.choices.measures;
    if (measures.size() != 1 || measures.front().column != column->name) return;
    measures.clear();
    std::erase_if(road.measure_at, [&](const auto& at) { return at.first == column->name; });
    const std::string counts = StrCat("” is what ", column->name, " counts");
    std::erase_if(road.out.hints, [&](const std::string& hint) { return hint.ends_with(counts); });
  }
  std::string op = "=";
  if (relation == "after") op = ">";
  if (relation == "before") op = "<";
  if (relation == "since") op = ">=";
  const int64_t value = std::stoll(std::string(year.data(), year.size()));
  road.out.choices.filters.push_back(
      Filter{.column = column->name, .op = op, .values = {value}, .from = "user"});
  road.Take(start, end);
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, end - start), "” is a condition on ", column->name));
}

void ReadNoneOnPeriods(Road& road, const VTable* table) {
  // "how many days had no precipitation": the periods counted are those whose figure is 0. The
  // figure was read as a term before its periods were counted, so it stands nowhere else.
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.measures.size() != 1 ||
      choices.measures.front().agg != "count_distinct" || choices.measures.front().grain.empty() ||
      !choices.groupings.empty()) {
    return;
  }
  static const RE2 kNo(R"(\b(no)\s+()\w)");
  re2::StringPiece rest(road.lowered), word, figure;
  while (RE2::FindAndConsume(&rest, kNo, &word, &figure)) {
    const size_t word_at = road.OffsetOf(word);
    const size_t at = road.OffsetOf(figure);
    if (!road.Free(word_at, word_at + word.size())) continue;
    const VColumn* named = nullptr;
    for (const VColumn& column : table->Columns()) {
      const std::string words = Words(column.name);
      if (column.kind != "number" || words.empty() ||
          road.lowered.compare(at, words.size(), words) != 0) {
        continue;
      }
      const size_t after = at + words.size();
      if (after < road.lowered.size() && road.lowered[after] >= 'a' && road.lowered[after] <= 'z') {
        continue;
      }
      named = &column;
    }
    if (named == nullptr || road.Free(at, at + Words(named->name).size())) continue;
    const bool used = std::any_of(choices.filters.begin(), choices.filters.end(),
                                  [&](const Filter& f) { return f.column == named->name; });
    if (used || named->name == choices.measures.front().column) continue;
    road.Take(word_at, word_at + word.size());
    choices.filters.push_back(
        Filter{.column = named->name, .op = "=", .values = {0}, .from = "user"});
    road.out.hints.push_back(StrCat("“no ", named->name, "” keeps the ",
                                    choices.measures.front().grain, "s whose ", named->name,
                                    " is 0"));
    return;
  }
}

void ReadYearSaidAfterFrom(Road& road, const VTable* table) {
  // "how many cars are from 1975": a year closing the question after "from", with no end of a
  // span after it, is the whole year, as "in 1975" is.
  if (table == nullptr || road.out.choices.period) return;
  static const RE2 kFromYear(R"(\bfrom\s+([12][0-9]{3})\s*[?.!]*\s*$)");
  re2::StringPiece year;
  if (!RE2::PartialMatch(road.lowered, kFromYear, &year)) return;
  const size_t start = road.OffsetOf(year);
  if (!road.Free(start, start + year.size())) return;
  std::optional<Period> period =
      Resolve(road.calendar, StrCat("in ", std::string_view(year.data(), year.size())));
  if (!period || period->relative || period->kind != "year") return;
  period->phrase = StrCat("from ", std::string_view(year.data(), year.size()));
  period->from = "user";
  road.out.choices.period = *std::move(period);
  road.Take(start, start + year.size());
}

}  // namespace ks::answer::internal
