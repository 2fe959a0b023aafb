// The unit a figure is asked in: "the average flipper length in mm" over flipper_length_mm, "the
// shortest duration, in milliseconds" over durationMs, "the median percent vaccinated, as a
// percentage". The words restate the unit the file keeps the figure in and are taken. A unit the
// figure's name does not carry stays unread, so that a mass kept in grams is never given as if
// it were in kilograms, nor a figure of no known unit as if it were in the one asked for.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/heading_asides.h"
#include "answer/reader_road.h"
#include "answer/text_duration_forms.h"
#include "answer/unit_words.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// The one number column every measure reads, counted in no way; null when there is none.
const VColumn* MeasuredColumn(const Road& road, const VTable& table) {
  const std::vector<Measure>& measures = road.out.choices.measures;
  if (measures.empty()) return nullptr;
  const std::string& name = measures.front().column;
  for (const Measure& measure : measures) {
    if (measure.column != name || measure.column == "*" || measure.agg == "count" ||
        measure.agg == "count_distinct") {
      return nullptr;
    }
  }
  const VColumn* column = table.Column(name);
  return column != nullptr && column->kind == "number" ? column : nullptr;
}

// What the column says of its unit: the units and the other words of its name, with those of
// the unit word its text cells carry ("3,973 km").
struct ColumnUnit {
  std::vector<std::string_view> units;
  std::vector<std::string> words;
};

ColumnUnit UnitOf(const VColumn& column) {
  std::string said = column.words;
  if (column.text_number && !IsDurationUnit(*column.text_number)) {
    said += " " + Lower(*column.text_number);
  }
  std::replace(said.begin(), said.end(), '/', ' ');
  ColumnUnit unit{.units = NameUnits(said), .words = {}};
  // The unit a heading restates in brackets ("Height ft (m)") is not the one its figures are in.
  if (!WordsBeforeUnitAside(column.heading).empty()) unit.units = NameUnits(OwnUnitWords(column));
  for (const std::string_view word : SplitOnBlanks(said)) unit.words.emplace_back(word);
  return unit;
}

// True when `word` is a word of the column's name or cells, or begins or ends one of at least
// three letters ("co2e" of kgCO2eq).
bool WordOfColumn(const ColumnUnit& unit, std::string_view word) {
  return std::any_of(unit.words.begin(), unit.words.end(), [&](const std::string& own) {
    return own == word || (word.size() >= 3 && own.starts_with(word)) ||
           (own.size() >= 3 && word.starts_with(own));
  });
}

// How a run of words after "in" stands to the column's unit.
enum class UnitFit { kNone, kSame, kOther };

// The end (in `words`, a run of the question's words) of the unit words the column carries, and
// whether they fit: kOther when a unit said is not the column's, kNone when no unit is said.
UnitFit FitOfUnitWords(const ColumnUnit& unit, const std::vector<std::string_view>& words,
                       size_t& end) {
  end = 0;
  bool unit_said = false;
  for (size_t at = 0; at < words.size(); ++at) {
    const std::string_view word = words[at];
    std::string_view said = UnitSaid(word);
    // After "in", "min" is minutes and "%" a percent: no minimum or sign is said there.
    if (word == "min" || word == "mins") said = "min";
    if (word == "%") said = "percent";
    if (!said.empty()) {
      if (std::find(unit.units.begin(), unit.units.end(), said) == unit.units.end()) {
        return UnitFit::kOther;
      }
      unit_said = true;
      end = at + 1;
    } else if (word == "per") {
      continue;
    } else if (WordOfColumn(unit, word)) {
      end = at + 1;
    } else {
      break;
    }
  }
  return unit_said ? UnitFit::kSame : UnitFit::kNone;
}

// True when only marks or words read already stand after `end`.
bool ClosesAt(const Road& road, size_t end) {
  for (size_t at = end; at < road.lowered.size(); ++at) {
    const char c = road.lowered[at];
    if (c == ' ' || c == '\t' || c == '?' || c == '.' || c == '!' || c == ')') continue;
    if (road.Free(at, at + 1)) return false;
  }
  return true;
}

// True when a term naming `column` ends right before `at`, white space between.
bool FigureEndsBefore(const Road& road, const VColumn& column, size_t at) {
  while (at > 0 && (road.lowered[at - 1] == ' ' || road.lowered[at - 1] == '\t')) --at;
  return std::any_of(road.figures.begin(), road.figures.end(), [&](const Road::Figure& figure) {
    return figure.column == column.name && figure.end == at;
  });
}

// True when every word of a share said in the question ("percent", "percentage") stands in a
// term naming `column` or in [start, end), the unit read: no share of rows is asked for.
bool OnlyFigureSaysShare(const Road& road, const VColumn& column, size_t start, size_t end) {
  static const RE2 kShare(R"(\b(share|percentage|percent|proportion|fraction|portion|mix|%))");
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kShare, &word)) {
    const size_t at = road.OffsetOf(word);
    const bool in_figure =
        std::any_of(road.figures.begin(), road.figures.end(), [&](const Road::Figure& figure) {
          return figure.column == column.name && figure.start <= at && at < figure.end;
        });
    if (!in_figure && !(start <= at && at < end)) return false;
  }
  return true;
}

void ReadUnitsOf(Road& road, const VColumn& column) {
  static const RE2 kUnitPhrase(
      R"(((?:,\s*|\(\s*)?\b(?:in|as\s+an?|as|expressed\s+in|measured\s+in|given\s+in)\s+)([a-z%][a-z0-9%]*(?:\s+[a-z%][a-z0-9%]*){0,5}))");
  const ColumnUnit unit = UnitOf(column);
  if (unit.units.empty()) return;
  re2::StringPiece rest(road.lowered), opener, said;
  while (RE2::FindAndConsume(&rest, kUnitPhrase, &opener, &said)) {
    const std::vector<std::string_view> words =
        SplitOnBlanks(std::string_view(said.data(), said.size()));
    size_t count = 0;
    if (FitOfUnitWords(unit, words, count) != UnitFit::kSame) continue;
    const size_t start = road.OffsetOf(opener);
    size_t end = road.OffsetOf(words[count - 1]) + words[count - 1].size();
    const bool opened = opener.data()[0] == '(';
    if (opened) {
      const size_t close = road.lowered.find_first_not_of(" \t", end);
      if (close == std::string::npos || road.lowered[close] != ')') continue;
      end = close + 1;
    }
    if (!road.Free(start, end) || !(FigureEndsBefore(road, column, start) || ClosesAt(road, end))) {
      continue;
    }
    road.Take(start, end);
    road.out.hints.push_back(StrCat("“", TrimSpace(road.question.substr(start, end - start)),
                                    "” is the unit ", column.name, " is kept in"));
    if (road.out.wants_share && OnlyFigureSaysShare(road, column, start, end)) {
      road.out.wants_share = false;
    }
  }
}

}  // namespace

void ReadUnitPhrases(Road& road, const VTable* table) {
  if (table == nullptr) return;
  const VColumn* column = MeasuredColumn(road, *table);
  if (column != nullptr) ReadUnitsOf(road, *column);
}

}  // namespace ks::answer::internal
