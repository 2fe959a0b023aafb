/*
 * Scans a text column's kept cells and retypes its definition if they all read as numbers. One
 * contrary cell settles the matter, so KeptType returns at the first one; a column that passes is
 * BIGINT until a fraction turns it into DOUBLE.
 */
#include "files/load/kept_numbers.h"

#include <optional>
#include <string_view>

#include "files/core/text_forms.h"
#include "files/core/unicode.h"
#include "files/readers/number.h"

namespace ks::files::load {
namespace {

namespace core = ks::files::core;
namespace readers = ks::files::readers;

// "007" and "+1" are written as codes rather than amounts; "0" and "0.5" are amounts.
bool WrittenAsCode(std::string_view text) {
  // In "0.5" the second character is no digit, so it counts as an amount; "07" does not.
  if (text.empty()) return false;
  if (text.front() == '+') return true;
  return text.size() >= 2 && text[0] == '0' && text[1] >= '0' && text[1] <= '9';
}

// The type the column's kept cells read as, or nullopt when it stays text.
std::optional<std::string> KeptType(const core::Rows& kept, int col,
                                    const std::vector<std::string>& null_tokens) {
  // Tokens are lower-cased here and cells below, so "N/A" matches "n/a".
  std::set<std::string, std::less<>> blanks;
  for (const std::string& token : null_tokens) blanks.insert(core::LowerText(token));
  bool any = false;
  bool whole = true;
  for (size_t r = 0; r < kept.Len(); r++) {
    const std::string_view text = core::TrimSpace(kept.data[r][col]);
    if (text.empty() || (!blanks.empty() && blanks.contains(core::LowerText(text)))) continue;
    if (WrittenAsCode(text)) return std::nullopt;
    const std::optional<readers::Decimal> number = readers::ParseNumber(text);
    if (!number) return std::nullopt;
    any = true;
    if (!number->IsWhole()) {
      // The scan goes on after a fraction, since a later word or code still keeps the column as
      // text. With "1", "2.5", "3" the result is DOUBLE.
      whole = false;
    } else if (!readers::FitsBigint(*number)) {
      return std::nullopt;  // an identifier too long for a number, not an amount
    }
  }
  // A column of blanks alone gives no evidence for a number type.
  if (!any) return std::nullopt;
  return whole ? "BIGINT" : "DOUBLE";
}

}  // namespace

void TypeKeptNumbers(const core::Rows& kept, std::vector<core::ColumnDef>& defs,
                     const std::set<std::string, std::less<>>& locked) {
  for (core::ColumnDef& def : defs) {
    // Only VARCHAR is reconsidered, so types already found by other means stay as they are.
    if (def.duck_db_type != "VARCHAR" || locked.contains(def.original_name)) continue;
    const int col = kept.Col(def.original_name);
    if (col < 0) continue;
    if (std::optional<std::string> type = KeptType(kept, col, def.null_tokens))
      def.duck_db_type = *type;
  }
}

}  // namespace ks::files::load
