/*
 * Turns a comparison in degrees into a bound on a table's temperature column. The pattern is
 * matched on the lowered question first, then the table's headers decide whether one column can
 * carry the bound. Each check that fails returns before TakeBound, so the words stay unread and
 * the road unchanged.
 */
#include "answer/reader_degree_bounds.h"

#include <re2/re2.h>

#include <optional>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

bool HeadedAsTemperature(const VColumn& column) {
  static const RE2 kTemperature(R"(\b(?:temp|temps|temperature|temperatures)\b)");
  return column.kind == "number" && !column.hidden && column.role != "id" &&
         RE2::PartialMatch(Words(column.name), kTemperature);
}

// True when a column's header says it holds angles, which are said in degrees too.
bool HeadedAsAngle(const VColumn& column) {
  static const RE2 kAngle(
      R"(\b(?:dir|direction|bearing|heading|angle|azimuth|deg|degree|degrees|lat|latitude|)"
      R"(lon|lng|long|longitude|slope|incline)\b)");
  return !column.hidden && RE2::PartialMatch(Words(column.name), kAngle);
}

// The scale the header of a temperature says: 'c', 'f', or 0 for none.
char ScaleOfHeader(const VColumn& column) {
  // The padding lets a one-letter scale match only as a whole word, at either end too: " temp c "
  // holds " c ", " city temp " does not.
  const std::string words = StrCat(" ", Words(column.name), " ");
  const bool celsius = Contains(words, " c ") || Contains(words, " celsius ");
  const bool fahrenheit = Contains(words, " f ") || Contains(words, " fahrenheit ");
  // Equal flags mean neither scale or both are named, so the header settles nothing.
  if (celsius == fahrenheit) return 0;
  return celsius ? 'c' : 'f';
}

}  // namespace

void ReadDegreesBound(Road& road, const VTable* table) {
  if (table == nullptr || road.lowered.find("degree") == std::string::npos) return;
  static const RE2 kBound(
      R"(\b(more\s+than|greater\s+than|higher\s+than|over|above|at\s+least|less\s+than|)"
      R"(lower\s+than|under|below|at\s+most)\s+(-?\d+(?:\.\d+)?)\s*(degrees?)\b)"
      R"((?:\s*(celsius|fahrenheit|c|f)\b)?)");
  re2::StringPiece said, number, unit, scale;
  if (!RE2::PartialMatch(road.lowered, kBound, &said, &number, &unit, &scale)) return;
  const size_t start = road.OffsetOf(said);
  const re2::StringPiece last = scale.empty() ? unit : scale;
  const size_t end = road.OffsetOf(last) + last.size();
  const std::optional<double> value = NumberOf(std::string_view(number.data(), number.size()));
  if (!value || !road.Free(start, end)) return;
  const VColumn* figure = OnlyColumnWhere(*table, HeadedAsTemperature);
  if (figure == nullptr) return;
  // The figure itself is skipped because a header such as "temp degrees" also matches the angle
  // words.
  for (const VColumn& column : table->Columns()) {
    if (&column != figure && HeadedAsAngle(column)) return;
  }
  const char header_scale = ScaleOfHeader(*figure);
  // The first letter of a said scale is 'c' or 'f', as ScaleOfHeader returns; a header giving 0
  // matches neither.
  if (!scale.empty() && scale[0] != header_scale) return;
  TakeBound(road, *figure, OperatorOf(std::string_view(said.data(), said.size())), *value, start,
            end);
}

}  // namespace ks::answer::internal
