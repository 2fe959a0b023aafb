#include "answer/unit_names.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <memory>

#include "answer/unit_words.h"

namespace ks::answer {
namespace {

// Units of length, area, speed, weight, time, money and scale written after a figure's name.
// Words that also name a figure on their own ("min" for a minimum, "g" for goals) are left out.
constexpr std::array<std::string_view, 48> kUnitEndings = {
    " km\u00b2",  " m\u00b2",   " sq km", " sq mi", " sq miles", " sq ft", " sq m",
    " m",         " km",        " km2",   " m2",    " cm",       " mm",    " mi",
    " ft",        " kg",        " mg",    " ml",    " lb",       " lbs",   " mph",
    " kmh",       " km h",      " mslm",  " masl",  " ms",       " sec",   " secs",
    " hrs",       " kwh",       " mwh",   " gwh",   " ha",       " usd",   " eur",
    " gbp",       " inr",       " mn",    " bn",    " millions", " pct",   " billions",
    " thousands", " trillions", " mln",   " 000s",  " ppm",      " ppb"};

// True for a unit of area, after which "per" says what a density is counted over ("density per
// km2", "yield per ha"): the thing counted is the figure.
bool AreaUnit(std::string_view ending) {
  return ending == " km\u00b2" || ending == " m\u00b2" || ending.starts_with(" sq ") ||
         ending == " km2" || ending == " m2" || ending == " ha";
}

// Grams are written "g", which names goals as well; only after a weight is "g" sure to be grams
// ("body mass g", "fat g").
bool GramsAfterWeight(std::string_view words) {
  if (!words.ends_with(" g")) return false;
  static const RE2 kWeight(
      R"(.*\b(?:mass|weight|fat|fats|protein|sugar|sugars|fibre|fiber|carbs|carbohydrates|salt) g$)");
  return RE2::FullMatch(words, kWeight);
}

// A temperature's scale written after it ("temperature f", "temp c", "mean temp degc"): the
// letters alone name degrees only after a temperature.
std::string_view ScaleAfterTemperature(std::string_view words) {
  static const RE2 kTemperature(
      R"(.*\b(?:temperature|temp|temps|temperatures)( (?:f|c|degf|degc|deg f|deg c|fahrenheit|celsius))$)");
  re2::StringPiece scale;
  if (!RE2::FullMatch(words, kTemperature, &scale)) return {};
  return std::string_view(scale.data(), scale.size());
}

// The unit `words` end in, with its leading space; empty when none. Minutes count only after a
// length of time ("running time min"), where "min" cannot be a minimum.
std::string_view UnitEnding(std::string_view words) {
  // Cheap test first: every column's name is asked this, and most end in no unit's last byte.
  static constexpr std::array<bool, 256> kLastBytes = [] {
    std::array<bool, 256> last{};
    for (std::string_view ending : kUnitEndings) {
      last[static_cast<unsigned char>(ending.back())] = true;
    }
    // The endings tried after the list: " g", " min", " mins" and a temperature's scale.
    for (const char c : {'g', 'n', 's', 'f', 'c', 't'}) {
      last[static_cast<unsigned char>(c)] = true;
    }
    return last;
  }();
  if (words.empty() || !kLastBytes[static_cast<unsigned char>(words.back())]) return {};
  for (std::string_view ending : kUnitEndings) {
    if (words.ends_with(ending)) return ending;
  }
  if (GramsAfterWeight(words)) return " g";
  if (const std::string_view scale = ScaleAfterTemperature(words); !scale.empty()) return scale;
  for (std::string_view time : {" time", " duration", " length"}) {
    for (std::string_view minutes : {" min", " mins"}) {
      const std::string_view rest =
          words.substr(0, words.size() - std::min(words.size(), minutes.size()));
      if (words.ends_with(minutes) && rest.ends_with(time)) return minutes;
    }
  }
  return {};
}

// The units a kind of figure is said in, with the words of the names of that kind.
struct SpokenUnitKind {
  std::string_view names;
  std::array<std::string_view, 4> units;
};
constexpr std::array<SpokenUnitKind, 2> kSpokenUnitKinds = {{
    {R"(\b(?:distance|dist|length)\b)", {"miles", "kilometres", "kilometers", "km"}},
    {R"(\b(?:weight|mass)\b)", {"pounds", "lbs", "kilograms", "kilos"}},
}};

}  // namespace

std::span<const std::string_view> SpokenUnits(std::string_view words) {
  static const std::array<std::unique_ptr<RE2>, kSpokenUnitKinds.size()> kNames = [] {
    std::array<std::unique_ptr<RE2>, kSpokenUnitKinds.size()> compiled;
    for (size_t at = 0; at < kSpokenUnitKinds.size(); ++at) {
      compiled[at] = std::make_unique<RE2>(kSpokenUnitKinds[at].names);
    }
    return compiled;
  }();
  // A name with its own unit ("distance km", "km buddy distance") is said in that unit, not in
  // another; one a heading puts in brackets ("length (km)") leaves its kind's unit words naming
  // it ("how many km shorter"), while a bound in another unit is still declined.
  const std::string_view unbracketed = words.substr(0, std::min(words.find(" ("), words.size()));
  if (!UnitEnding(words).empty() || !NameUnits(unbracketed).empty()) return {};
  for (size_t at = 0; at < kSpokenUnitKinds.size(); ++at) {
    if (RE2::PartialMatch(words, *kNames[at])) return kSpokenUnitKinds[at].units;
  }
  return {};
}

std::string WordsWithoutUnit(std::string_view words) {
  const std::string_view ending = UnitEnding(words);
  if (ending.empty()) return {};
  std::string_view rest = words.substr(0, words.size() - ending.size());
  // "weight in lbs", "cost in usd": the unit's own preposition goes with it.
  if (rest.ends_with(" in")) rest.remove_suffix(3);
  if (AreaUnit(ending) && rest.ends_with(" per")) rest.remove_suffix(4);
  // "generation thousand mwh", "revenue million usd": a scale said before the unit goes with it.
  for (const std::string_view scale : {" hundred", " thousand", " million", " billion", " 000"}) {
    if (rest == scale.substr(1)) return {};
    if (rest.ends_with(scale)) {
      rest.remove_suffix(scale.size());
      break;
    }
  }
  const size_t letters = static_cast<size_t>(
      std::count_if(rest.begin(), rest.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
  return letters >= 3 ? std::string(rest) : std::string();
}

}  // namespace ks::answer
