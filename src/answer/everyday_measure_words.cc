#include "answer/everyday_measure_words.h"

#include <algorithm>
#include <array>

#include "answer/ascii.h"
#include "answer/everyday_column_names.h"
#include "answer/unit_names.h"
#include "base/strings.h"

namespace ks::answer {

using std::string_view_literals::operator""sv;

namespace {

// True when a sampled cell of a text column of `table` is `word`, case aside.
bool AnyCellIs(const VTable& table, std::string_view word) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return column.kind == "text" &&
           std::any_of(column.samples.begin(), column.samples.end(),
                       [&](const std::string& cell) { return EqualFold(cell, word); });
  });
}

}  // namespace

void AddRainNames(const VTable& table, const VColumn& column, std::string_view words,
                  std::vector<std::string>& names) {
  if (column.kind != "number") return;
  const std::string plain = WordsWithoutUnit(words);
  const std::string_view base = plain.empty() ? words : std::string_view(plain);
  if (base != "precipitation" && base != "precip" && base != "prcp") return;
  // A table that keeps rain apart from snow ("rain", "rain_mm") names it itself; one whose
  // cells say "rain" (a day's weather) counts rainy rows by that word, not an amount.
  for (std::string_view rain : {"rain"sv, "rainfall"sv}) {
    if (!AnyColumnHoldsWord(table, rain) && !AnyCellIs(table, rain)) names.emplace_back(rain);
  }
}

namespace {

// The unit a time unit said or written in a header stands for; empty for any other word.
std::string_view TimeUnit(std::string_view word) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kUnits = {{
      {"min", "minute"},
      {"mins", "minute"},
      {"minute", "minute"},
      {"minutes", "minute"},
      {"h", "hour"},
      {"hr", "hour"},
      {"hrs", "hour"},
      {"hour", "hour"},
      {"hours", "hour"},
      {"s", "second"},
      {"sec", "second"},
      {"secs", "second"},
      {"second", "second"},
      {"seconds", "second"},
  }};
  for (const auto& [said, unit] : kUnits) {
    if (said == word) return unit;
  }
  return {};
}

// True when `verb` is a form of the one word `name` takes as a verb: "delayed", "delays",
// "priced". The plain form is the name itself, which other readings take.
bool IsFormOf(std::string_view verb, std::string_view name) {
  constexpr size_t kShortestName = 4;
  if (name.size() < kShortestName || !verb.starts_with(name.substr(0, name.size() - 1))) {
    return false;
  }
  const std::string_view stem = name.ends_with('e') ? name.substr(0, name.size() - 1) : name;
  return verb == StrCat(stem, "ed") || verb == StrCat(name, "s") || verb == StrCat(stem, "ing");
}

}  // namespace

const VColumn* FigureOfItsVerb(const VTable& table, std::string_view verb, std::string_view unit) {
  const VColumn* found = nullptr;
  std::string_view header_unit;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "number" || column.hidden || column.role == "id") continue;
    const std::string words = Words(column.name);
    std::string name = WordsWithoutUnit(words);
    std::string_view kept_unit;
    if (name.empty()) {
      name = words;
    } else {
      kept_unit = TimeUnit(std::string_view(words).substr(name.size() + 1));
      // A unit that is no time ("delay km") is no figure a verb of time bounds.
      if (kept_unit.empty()) continue;
    }
    if (name.find(' ') != std::string::npos || !IsFormOf(verb, name)) continue;
    if (found != nullptr) return nullptr;
    found = &column;
    header_unit = kept_unit;
  }
  if (found == nullptr || unit.empty()) return found;
  const std::string_view said = TimeUnit(unit);
  if (said.empty()) return nullptr;
  return said == (header_unit.empty() ? "minute"sv : header_unit) ? found : nullptr;
}

}  // namespace ks::answer
