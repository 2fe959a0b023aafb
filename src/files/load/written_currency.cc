#include "files/load/written_currency.h"

#include <cstdint>
#include <string_view>

#include "files/core/unicode.h"
#include "files/readers/number.h"

namespace ks::files::load {

std::map<std::string, std::string> WrittenCurrencies(const core::Parsed& parsed) {
  std::map<std::string, std::string> out;
  for (const core::ColumnGuess& guess : parsed.columns) {
    if (guess.value_kind != "integer" && guess.value_kind != "decimal") continue;
    if (!parsed.rows.Has(guess.original_name)) continue;
    std::string_view code;
    int64_t filled = 0;
    int64_t named = 0;
    bool mixed = false;
    for (std::string_view cell : parsed.rows.Column(guess.original_name)) {
      if (core::TrimSpace(cell).empty()) continue;
      ++filled;
      const std::string_view said = readers::WrittenCurrency(cell);
      if (said.empty()) continue;
      // Amounts in two currencies are shown in neither: their sum means nothing anyway.
      if (!code.empty() && said != code) {
        mixed = true;
        break;
      }
      code = said;
      ++named;
    }
    // A few signed cells among plain ones may be notes of their own; most cells say it.
    if (!mixed && named > 0 && 2 * named >= filled) out[guess.original_name] = std::string(code);
  }
  return out;
}

}  // namespace ks::files::load
