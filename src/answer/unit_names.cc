#include "answer/unit_names.h"

#include <algorithm>
#include <array>

namespace ks::answer {
namespace {

// Units of length, area, speed, weight, time, money and scale written after a figure's name.
// Words that also name a figure on their own ("min" for a minimum, "g" for goals) are left out.
constexpr std::array<std::string_view, 27> kUnitEndings = {
    " m",   " km",  " km2", " m2",  " cm",   " mm",   " mi",   " ft",       " kg",
    " lb",  " lbs", " mph", " kmh", " km h", " mslm", " masl", " sec",      " secs",
    " hrs", " usd", " eur", " gbp", " inr",  " mn",   " bn",   " millions", " pct"};

}  // namespace

std::string WordsWithoutUnit(std::string_view words) {
  for (std::string_view ending : kUnitEndings) {
    if (!words.ends_with(ending)) continue;
    std::string_view rest = words.substr(0, words.size() - ending.size());
    const size_t letters = static_cast<size_t>(
        std::count_if(rest.begin(), rest.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
    return letters >= 3 ? std::string(rest) : std::string();
  }
  return {};
}

}  // namespace ks::answer
