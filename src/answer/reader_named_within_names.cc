// A word said after "named" or "called" that stands inside the names of the table's rows ("how
// many monarchs were named George" over George I, George II, ...): the rows whose name holds it
// as a whole word. The names are compared whole, so that "named Ann" keeps Ann Lee and not
// Joanne nor Anne, and so only over a column of names wholly sampled: a name no sample shows
// might hold the word as well.
#include <re2/re2.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The one column the rows are named by, sampled whole; null when none is sure.
const VColumn* WhollySampledNames(const VTable& table) {
  const std::vector<const VColumn*> names = NameColumns(table);
  const VColumn* column = names.size() == 1 ? names.front() : NamingColumn(table);
  if (column == nullptr || column->personal || column->hidden || column->kind != "text") {
    return nullptr;
  }
  if (column->distinct <= 0 || static_cast<int64_t>(column->samples.size()) < column->distinct) {
    return nullptr;
  }
  return column;
}

// The sampled names that hold the lower-case `words` as whole words, case aside.
std::vector<std::string> NamesHolding(const VColumn& column, std::string_view words) {
  std::vector<std::string> held;
  for (const std::string& cell : column.samples) {
    const std::string lowered = NormalPhrase(cell);
    for (const auto& [start, end] : WordIndex(lowered, words)) {
      // WordIndex lets a plural ending through ("georges"); a name is held as said.
      if (end - start == words.size()) {
        held.push_back(cell);
        break;
      }
    }
  }
  return held;
}

}  // namespace

void ReadNamedWithinNames(Road& road, const VTable* table) {
  if (table == nullptr) return;
  // Up to three words after the verb, closing the question; the longest run some names hold wins.
  static const RE2 kNamed(
      R"(\b(named|called)\s+([a-z][a-z'\-]+(?:\s+[a-z][a-z'\-]+){0,2})\s*[?.!]*\s*$)");
  re2::StringPiece verb;
  re2::StringPiece run;
  if (!RE2::PartialMatch(road.lowered, kNamed, &verb, &run)) return;
  const VColumn* names = WhollySampledNames(*table);
  if (names == nullptr) return;
  const size_t verb_at = road.OffsetOf(verb);
  const size_t start = road.OffsetOf(run);
  std::string_view words(run.data(), run.size());
  while (!words.empty()) {
    const size_t end = start + words.size();
    if (road.Free(verb_at, end) && !IsStopWord(words)) {
      std::vector<std::string> held = NamesHolding(*names, words);
      if (!held.empty()) {
        road.Take(verb_at, end);
        Filter filter{.column = names->name, .from = "user"};
        filter.op = held.size() == 1 ? "=" : "in";
        for (std::string& cell : held) filter.values.emplace_back(std::move(cell));
        road.out.choices.filters.push_back(std::move(filter));
        road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                        "” keeps the rows whose ", names->name,
                                        " holds it as a word"));
        return;
      }
    }
    const size_t last_space = words.rfind(' ');
    words = last_space == std::string_view::npos ? std::string_view() : words.substr(0, last_space);
  }
}

}  // namespace ks::answer::internal
