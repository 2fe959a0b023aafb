// Counts and shares over tables whose rows are not the things asked about. A table of daily
// orders keeps one row per day and pizza, so "how many vegetarian pizzas" counts the different
// pizzas its names column holds, not its rows; a table that already keeps each group's share
// ("pct") answers "what share of households" from that figure, never from a count of its rows.
#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

bool CountsRowsAsNumber(const Choices& choices) {
  return RowsCountedOnly(choices) && choices.groupings.empty() && !choices.top;
}

bool Shown(const VColumn& column) { return !column.hidden && !column.personal; }

// True when the column names the things `singular` says: it numbers them ("<thing> id"), or it
// is a text column called "name" or "<thing> name", or every cell of it, wholly sampled, holds
// the word ("Pepperoni Pizza Small").
bool NamesThings(const VColumn& column, std::string_view singular) {
  if (!Shown(column)) return false;
  const std::string words = Words(column.name);
  // "store_id", "branch no": the column that numbers the things names them as well.
  for (const std::string_view key : {"id", "no", "number", "code"}) {
    if (words == StrCat(singular, " ", key))
      return column.kind == "text" || column.kind == "number";
  }
  if (column.kind != "text") return false;
  if (words == "name" || words == StrCat(singular, " name")) return true;
  if (column.samples.empty() || column.distinct != static_cast<int64_t>(column.samples.size())) {
    return false;
  }
  return std::all_of(column.samples.begin(), column.samples.end(), [&](const std::string& cell) {
    return !WordIndex(absl::AsciiStrToLower(cell), singular).empty();
  });
}

bool HasTime(const VTable& table) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
    return Shown(column) && column.distinct >= 2 && (column.kind == "date" || YearNumber(column));
  });
}

// A number column that keeps a share of a whole: its name says so ("pct", "share").
bool KeepsShares(const VColumn& column) {
  if (column.kind != "number" || !Shown(column)) return false;
  const std::vector<std::string> words = absl::StrSplit(Words(column.name), ' ');
  for (const std::string& word : words) {
    if (word == "pct" || word == "percent" || word == "percentage" || word == "share" ||
        word == "proportion" || word == "fraction") {
      return true;
    }
  }
  return false;
}

bool FilteredOn(const Choices& choices, std::string_view column) {
  const auto on = [&](const Filter& filter) { return filter.column == column; };
  return std::any_of(choices.filters.begin(), choices.filters.end(), on) ||
         std::any_of(choices.share_of.begin(), choices.share_of.end(), on);
}

// True when the question says a word of the table's own name, or its plural ("orders" of
// orders): the rows counted are the table's own things.
bool RowsNamedAsTable(const Road& road, const VTable& table) {
  constexpr size_t kShortestNoun = 3;
  const std::vector<std::string> words = absl::StrSplit(Words(table.name), ' ', absl::SkipEmpty());
  return std::any_of(words.begin(), words.end(), [&](const std::string& word) {
    return word.size() >= kShortestNoun && (!WordIndex(road.lowered, word).empty() ||
                                            !WordIndex(road.lowered, StrCat(word, "s")).empty());
  });
}

}  // namespace

const VColumn* ThingsNamedInCells(const VTable& table, std::string_view noun) {
  const std::string plural = absl::AsciiStrToLower(std::string(noun));
  const std::string singular = Singular(plural);
  const std::string table_words = StrCat(" ", Words(table.name), " ");
  const bool names_table = Contains(table_words, StrCat(" ", singular, " ")) ||
                           Contains(table_words, StrCat(" ", plural, " "));
  if (singular.empty() || singular == plural || table.rows <= 0 || !names_table ||
      !HasTime(table)) {
    return nullptr;
  }
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    // Each name stands on two rows or more on average: the rows are its records over time.
    if (!NamesThings(column, singular) || column.distinct < 2 || column.distinct * 2 > table.rows) {
      return false;
    }
    return true;
  });
}

bool ReadEarlyYears(Road& road, const VTable* table) {
  static const RE2 kEarlyYear(R"(\b(?:in|during)\s+(1[0-7]\d\d)\b)");
  // "in 1500 m", "in 1200 cc": a number of a unit, no year.
  static const RE2 kUnitAfter(
      R"(^\s*(?:m|km|metres?|meters?|miles?|yards?|ft|feet|kg|cc|hp|cm|mm|points?|%)(?:\b|$))");
  constexpr int kLastEarlyYear = 1799;  // later years are read as periods
  if (table == nullptr || road.out.choices.period) return false;
  const VColumn* year = nullptr;
  for (const VColumn& column : table->Columns()) {
    if (!YearNumber(column) || column.personal) continue;
    if (year != nullptr) return false;
    year = &column;
  }
  if (year == nullptr) return false;
  // Sampled years say how far back the column reaches.
  int earliest = 0;
  if (!year->samples.empty()) {
    earliest = kLastEarlyYear + 1;
    for (const std::string& cell : year->samples) {
      int value = 0;
      if (!absl::SimpleAtoi(cell, &value)) return false;
      earliest = std::min(earliest, value);
    }
  }
  re2::StringPiece rest(road.lowered), said;
  while (RE2::FindAndConsume(&rest, kEarlyYear, &said)) {
    int value = 0;
    const size_t start = road.OffsetOf(said);
    if (!absl::SimpleAtoi(std::string(said.data(), said.size()), &value) || value < earliest ||
        value > kLastEarlyYear || !road.Free(start, start + said.size()) ||
        RE2::PartialMatch(re2::StringPiece(road.lowered).substr(start + said.size()), kUnitAfter)) {
      continue;
    }
    const auto on_year = [&](const Filter& filter) { return filter.column == year->name; };
    if (std::any_of(road.out.choices.filters.begin(), road.out.choices.filters.end(), on_year)) {
      return false;
    }
    road.Take(start, start + said.size());
    road.out.choices.filters.push_back(
        Filter{.column = year->name, .op = "=", .values = {value}, .from = "user"});
    road.out.hints.push_back(
        StrCat("“", road.question.substr(start, said.size()), "” is the ", year->name, " ", value));
    return true;
  }
  return false;
}

bool PeriodsHoldOneRowEach(const Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  if (!choices.period || !choices.compare || choices.period->kind != choices.compare->kind ||
      choices.period->kind != "day") {
    return false;
  }
  const std::vector<const VColumn*> dates = table.DateColumns();
  const VColumn* dated = choices.date_column.empty() ? (dates.size() == 1 ? dates.front() : nullptr)
                                                     : table.Column(choices.date_column);
  if (dated == nullptr || dated->kind != "date" || table.rows <= 0 ||
      dated->distinct != table.rows || dated->filled != table.rows) {
    return false;
  }
  return true;
}

bool SharesCountedBesideShareColumn(const Road& road, const VTable* table) {
  const Choices& choices = road.out.choices;
  if (table == nullptr || choices.output != "share" || choices.share_of.empty() ||
      !CountsRowsAsNumber(choices) || RowsNamedAsTable(road, *table)) {
    return false;
  }
  return std::any_of(table->Columns().begin(), table->Columns().end(), [&](const VColumn& column) {
    return KeepsShares(column) && !FilteredOn(choices, column.name);
  });
}

}  // namespace ks::answer::internal
