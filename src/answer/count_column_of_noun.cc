#include "answer/count_column_of_noun.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_split.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"

namespace ks::answer::internal {
namespace {

// Longest short form read as the initials or a cut of the noun ("GM", "HR", "FIDE").
constexpr size_t kMaxShortForm = 4;

bool WholeNumbers(const VColumn& column) {
  if (column.kind != "number") return false;
  const std::string type = absl::AsciiStrToLower(column.db_type);
  return type.find("int") != std::string::npos && !(column.least && *column.least < 0);
}

// The words of the thing a column's name counts, past its word of counting ("number of",
// "no. of", "#", "total"); empty when the name has no such word.
std::string CountedPart(const VColumn& column) {
  const std::string_view heading = column.heading.empty() ? column.name : column.heading;
  const std::string words = column.words.empty() ? Words(column.name) : column.words;
  const std::vector<std::string> parts = absl::StrSplit(words, ' ', absl::SkipEmpty());
  size_t skip = 0;
  if (parts.size() >= 2 && parts[1] == "of" &&
      (parts[0] == "number" || parts[0] == "no" || parts[0] == "num" || parts[0] == "count")) {
    skip = 2;
  } else if (parts.size() >= 3 && parts[0] == "total" && parts[1] == "number" && parts[2] == "of") {
    skip = 3;
  } else if (parts.size() >= 2 && parts[0] == "total") {
    skip = 1;
  } else if (heading.find_first_not_of(' ') != std::string_view::npos &&
             heading[heading.find_first_not_of(' ')] == '#' && !parts.empty()) {
    skip = 0;
  } else {
    return "";
  }
  std::string rest;
  for (size_t i = skip; i < parts.size(); ++i) {
    if (!rest.empty()) rest += ' ';
    rest += parts[i];
  }
  return rest;
}

bool SameNoun(std::string_view said, std::string_view name) {
  return said == name || Singular(said) == Singular(name);
}

}  // namespace

CountColumnFound CountColumnOfNoun(const VTable& table, std::string_view noun) {
  CountColumnFound found;
  if (noun.empty()) return found;
  for (const VColumn& column : table.Columns()) {
    if (column.personal || column.hidden) continue;
    const std::string counted = CountedPart(column);
    if (counted.empty()) continue;
    if (SameNoun(noun, counted)) {
      // Two columns counting the same thing, or one not all whole numbers: no sure sum.
      if (!WholeNumbers(column) || found.column != nullptr) {
        found.unsure = true;
        continue;
      }
      found.column = &column;
      continue;
    }
    // "#GM" beside "grandmasters": a short form of one word, begun as the noun is, may be it.
    if (counted.size() <= kMaxShortForm && counted.find(' ') == std::string::npos &&
        counted.front() == noun.front()) {
      found.unsure = true;
    }
  }
  if (found.unsure) found.column = nullptr;
  return found;
}

}  // namespace ks::answer::internal
