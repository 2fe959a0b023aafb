// "Which rider had the least number of points": the rank word, "number of" and the figure are
// one phrase, as "the least points" is. A table with a column of shirt or race numbers ("No.")
// would otherwise take the "number" as that column and rank each rider and number pair.
// "At least 15 seats" over a text column of seats ("4b" among them) is no cell equal to 15.
#include "answer/reader_least.h"

#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <string>
#include <string_view>

namespace ks::answer::internal {

bool QuantityWordOfExtreme(const Road& road, const Hit& hit) {
  static const RE2 kRankBefore(
      R"((?:^|\s)(?:the\s+)?(?:most|least|fewest|highest|lowest|largest|smallest|greatest|)"
      R"(biggest|maximum|minimum)\s+(?:overall\s+|total\s+)?$)");
  static const RE2 kOfAfter(R"(^\s+of\s+[a-z])");
  if (hit.term == nullptr || hit.term->col == nullptr || hit.b > road.lowered.size()) return false;
  const std::string_view said = std::string_view(road.lowered).substr(hit.a, hit.b - hit.a);
  if (said != "number" && said != "amount") return false;
  const std::string_view after = std::string_view(road.lowered).substr(hit.b);
  return RE2::PartialMatch(re2::StringPiece(road.lowered.data(), hit.a), kRankBefore) &&
         RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kOfAfter);
}

bool BoundReadAsEqualValue(const Road& road) {
  static const RE2 kBefore(
      R"((?:\b(?:more|greater|higher|larger|bigger|less|fewer|lower|smaller)\s+than|)"
      R"(\bat\s+(?:least|most)|\b(?:over|under|above|below|exceeding))\s+$)");
  static const RE2 kAfter(
      R"(^(?:\s+[a-z]+)?\s+(?:or|and)\s+(?:more|less|fewer|higher|lower|greater|over|under|)"
      R"(above|below|up)\b)");
  static const RE2 kDigits(R"(^\d+(?:[.,]\d+)?$)");
  const std::string_view lowered = road.lowered;
  for (const Filter& filter : road.out.choices.filters) {
    if (filter.op != "=" && filter.op != "in") continue;
    for (const nlohmann::json& value : filter.values) {
      if (!value.is_string()) continue;
      const std::string& text = value.get_ref<const std::string&>();
      if (!RE2::FullMatch(text, kDigits)) continue;
      for (size_t at = lowered.find(text); at != std::string_view::npos;
           at = lowered.find(text, at + 1)) {
        const size_t end = at + text.size();
        // The number as a whole word, not a part of a longer one.
        if ((at > 0 && absl::ascii_isdigit(static_cast<unsigned char>(lowered[at - 1]))) ||
            (end < lowered.size() &&
             absl::ascii_isdigit(static_cast<unsigned char>(lowered[end])))) {
          continue;
        }
        const std::string_view after = lowered.substr(end);
        if (RE2::PartialMatch(re2::StringPiece(lowered.data(), at), kBefore) ||
            RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kAfter)) {
          return true;
        }
      }
    }
  }
  return false;
}

}  // namespace ks::answer::internal
