// "UK SWIFT codes", "German banks", "in the US" over a file of one country: a column that holds
// one value on every row ("United Kingdom", "DE") is named by any name, code or adjective of that
// country, a value that keeps every row. A code is read only as typed in capitals ("US", not
// "us").
#include <absl/strings/ascii.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/place_names.h"
#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Short names people write for a country beside its codes.
std::vector<std::string> ShortNamesOf(const std::vector<std::string>& codes) {
  std::vector<std::string> names;
  for (const std::string& code : codes) {
    if (code == "GB") names.insert(names.end(), {"UK", "U.K."});
    if (code == "US") names.insert(names.end(), {"U.S.", "U.S.A."});
  }
  return names;
}

// Every way of saying the country `cell` is: its names and adjectives in lower case, its codes
// as typed; empty when the cell is no country.
struct CountryWords {
  std::vector<std::string> lower;
  std::vector<std::string> typed;
};

CountryWords WordsOfCountry(std::string_view cell) {
  CountryWords words;
  std::vector<std::string> codes = PlaceCodesOf(PlaceKind::kCountry, cell);
  const std::string upper = absl::AsciiStrToUpper(std::string(cell));
  if (codes.empty() && !PlaceNamesOf(PlaceKind::kCountry, upper).empty()) codes = {upper};
  if (codes.empty()) return words;
  for (const std::string& code : codes) {
    words.typed.push_back(code);
    for (const std::string& name : PlaceNamesOf(PlaceKind::kCountry, code)) {
      words.lower.push_back(name);
    }
    for (std::string_view adjective : DemonymsOf(code)) words.lower.emplace_back(adjective);
  }
  for (std::string& name : ShortNamesOf(codes)) words.typed.push_back(std::move(name));
  return words;
}

}  // namespace

std::vector<Term> PlaceOfAllRowsTerms(const Road& road) {
  std::vector<Term> terms;
  for (const VTable& table : road.vocab.Tables()) {
    // A country written twice throughout, as a code and as a name, is named once: by its name.
    std::vector<std::string> named;
    std::vector<const VColumn*> throughout;
    for (const VColumn& column : table.Columns()) {
      if (column.kind == "text" && !column.hidden && column.distinct == 1 &&
          column.samples.size() == 1 && column.filled == table.rows) {
        throughout.push_back(&column);
      }
    }
    std::stable_partition(throughout.begin(), throughout.end(), [](const VColumn* column) {
      return !PlaceCodesOf(PlaceKind::kCountry, column->samples.front()).empty();
    });
    for (const VColumn* each : throughout) {
      const VColumn& column = *each;
      const std::string& cell = column.samples.front();
      CountryWords words = WordsOfCountry(cell);
      // A code is said in capitals ("US"); in lower case it is often a word ("us").
      for (const std::string& typed : words.typed) {
        if (!WordIndex(road.question, typed).empty()) words.lower.push_back(Lower(typed));
      }
      for (std::string& said : words.lower) {
        if (WordIndex(road.lowered, said).empty() ||
            std::find(named.begin(), named.end(), said) != named.end()) {
          continue;
        }
        named.push_back(said);
        terms.push_back(Term{.words = std::move(said),
                             .kind = "value",
                             .table = &table,
                             .col = &column,
                             .value = cell,
                             .from = column.from_dict ? "dictionary" : "user"});
      }
    }
  }
  return terms;
}

}  // namespace ks::answer::internal
