// "What train no. is above 56324", "which flight comes after 2431": lists of trains, flights or
// licences name their rows by a code written in digits, kept as text where some codes hold a
// slash or a letter ("56643/56645"). A code said as the question's last word names the row whose
// cell it is, where one text column holds it whole and on one row. A year said so bounds the time
// instead ("after 2009"), and a number no cell holds is left to the readings of figures.
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/vocab.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// The fewest characters of a code that names a row; a shorter number is a count or a place.
constexpr size_t kShortestCode = 3;

// True for a number that may be a year ("1999", "2009"), which people say to bound the time.
bool MayBeYear(std::string_view code) {
  static const RE2 kYear(R"(^(?:1[5-9]|20)\d\d$)");
  return RE2::FullMatch(code, kYear);
}

}  // namespace

std::optional<CellNamed> CellNamedByCode(const Road& road, const VTable& table, size_t at) {
  static const RE2 kTail(R"(\s*(?:the\s+)?(?:#\s*)?(\d[0-9a-z/.\-]*?)\s*[?.!]*\s*)");
  if (at > road.lowered.size()) return std::nullopt;
  re2::StringPiece tail(road.lowered.data() + at, road.lowered.size() - at), code;
  if (!RE2::FullMatch(tail, kTail, &code) || code.size() < kShortestCode) return std::nullopt;
  const std::string_view said(code.data(), code.size());
  const size_t start = road.OffsetOf(code);
  if (MayBeYear(said) || !road.Free(start, start + said.size())) return std::nullopt;
  std::optional<CellNamed> found;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "text" || column.personal || column.hidden) continue;
    const auto holds = [&](const std::string& sample) {
      return EqualFold(TrimAsciiSpace(sample), said);
    };
    const auto cell = std::find_if(column.samples.begin(), column.samples.end(), holds);
    if (cell == column.samples.end()) continue;
    // A code in two columns, or on several rows of its own, names no one row.
    if (found || !OneRowPerValue(table, column)) return std::nullopt;
    found =
        CellNamed{.column = column.name, .cell = *cell, .start = start, .end = start + said.size()};
  }
  return found;
}

}  // namespace ks::answer::internal
