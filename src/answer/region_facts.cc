#include "answer/region_facts.h"

#include <array>
#include <utility>

namespace ks::answer {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kCurrencySymbols = {{
    {"INR", "₹"},
    {"USD", "$"},
    {"GBP", "£"},
    {"EUR", "€"},
    {"AED", "AED "},
    {"CAD", "C$"},
    {"AUD", "A$"},
    {"JPY", "¥"},
    {"SGD", "S$"},
    {"NZD", "NZ$"},
    {"CHF", "CHF "},
}};

}  // namespace

std::string RegionFacts::Symbol(std::string_view code) const {
  if (code == currency) return currency_symbol;
  if (code == "USD" && currency_symbol == "$") return "US$";
  for (const auto& [known, symbol] : kCurrencySymbols) {
    if (known == code) return std::string(symbol);
  }
  return std::string(code) + " ";
}

}  // namespace ks::answer
