#include "answer/figure_scale.h"

#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace ks::answer {
namespace {

// A number and the scale word after it ("50 billion", "2,500 thousand", "one million").
const RE2& ScaledNumber() {
  static const RE2 kPattern(
      R"((\d[\d,]*(?:\.\d+)?|\b(?:one|two|three|four|five|six|seven|eight|nine|ten|eleven|)"
      R"(twelve))\s+(thousand|million|billion|trillion)\b)");
  return kPattern;
}

double ScaleOfWord(std::string_view word) {
  if (word == "thousand") return 1e3;
  if (word == "million") return 1e6;
  if (word == "billion") return 1e9;
  if (word == "trillion") return 1e12;
  return 1;
}

// The lower-case words of a name or description: runs of letters and digits.
std::vector<std::string> WordsOf(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (absl::ascii_isalnum(static_cast<unsigned char>(c))) {
      word += absl::ascii_tolower(static_cast<unsigned char>(c));
    } else if (!word.empty()) {
      words.push_back(std::exchange(word, {}));
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// The scale one word of a name says: whole words anywhere ("millions"), short forms only after
// another word ("sales_bn", never a column called "K", which counts strikeouts); 1 for none.
double ScaleOfNameWord(const std::string& word, bool first) {
  if (word == "thousand" || word == "thousands" || word == "000" || word == "000s") return 1e3;
  if (word == "million" || word == "millions") return 1e6;
  if (word == "billion" || word == "billions") return 1e9;
  if (word == "trillion" || word == "trillions") return 1e12;
  if (first) return 1;
  if (word == "k") return 1e3;
  if (word == "mn" || word == "mln") return 1e6;
  if (word == "bn") return 1e9;
  if (word == "tn") return 1e12;
  return 1;
}

// The scale a description says its column is counted in, as people write it there: "in
// millions", "in billions of US dollars", "($ thousands)"; 1 for none. A description is free
// text, so a scale word elsewhere ("rounded to the nearest thousand", "one million visits") says
// nothing of the units.
double ScaleOfDescription(std::string_view text) {
  static const RE2 kInScale(
      R"((?:\bin\s+(?:[a-z$]+\s+)?|\(\s*(?:[$\x{00a3}\x{20ac}]|usd|eur|gbp)?\s*))"
      R"((thousand|million|billion|trillion)s?\b)");
  std::string lowered(text);
  absl::AsciiStrToLower(&lowered);
  std::string word;
  if (!RE2::PartialMatch(lowered, kInScale, &word)) return 1;
  return ScaleOfWord(word);
}

// The scale a name or chat name says ("sales_bn", "Viewers (millions)"), read word by word; 1
// for none, nullopt when it says two.
std::optional<double> ScaleOfName(std::string_view text) {
  double scale = 1;
  const std::vector<std::string> words = WordsOf(text);
  for (size_t at = 0; at < words.size(); ++at) {
    const double said = ScaleOfNameWord(words[at], at == 0);
    // "price per million tokens", "deaths per thousand": a rate, not a scale.
    if (said == 1 || (at > 0 && words[at - 1] == "per")) continue;
    if (scale != 1 && scale != said) return std::nullopt;
    scale = said;
  }
  return scale;
}

// True when a word of the column's name after its first is a bare "m" ("pop_m", "Viewers
// (m)"): millions, or metres.
bool BareMInName(const VColumn& column) {
  for (const std::string_view text :
       {std::string_view(column.name), std::string_view(column.chat)}) {
    const std::vector<std::string> words = WordsOf(text);
    if (words.size() > 1 && std::find(words.begin() + 1, words.end(), "m") != words.end()) {
      return true;
    }
  }
  return false;
}

}  // namespace

double SaidScale(std::string_view said) {
  std::string lowered(said);
  absl::AsciiStrToLower(&lowered);
  std::string word;
  if (!RE2::PartialMatch(lowered, ScaledNumber(), nullptr, &word)) return 1;
  return ScaleOfWord(word);
}

std::optional<double> NamedScale(const VColumn& column) {
  std::vector<double> scales;
  for (const std::string* name : {&column.name, &column.chat}) {
    const std::optional<double> said = ScaleOfName(*name);
    if (!said) return std::nullopt;
    scales.push_back(*said);
  }
  for (const std::string* description : {&column.meaning, &column.comment}) {
    scales.push_back(ScaleOfDescription(*description));
  }
  double scale = 1;
  for (const double said : scales) {
    if (said == 1) continue;
    if (scale != 1 && scale != said) return std::nullopt;
    scale = said;
  }
  return scale;
}

std::optional<double> BoundInColumnScale(std::string_view said, double value,
                                         const VColumn& column) {
  std::string lowered(said);
  absl::AsciiStrToLower(&lowered);
  std::string digits;
  std::string word;
  if (!RE2::PartialMatch(lowered, ScaledNumber(), &digits, &word)) return value;
  const double said_scale = ScaleOfWord(word);
  std::optional<double> named = NamedScale(column);
  if (!named) return std::nullopt;
  if (*named == 1 && BareMInName(column)) {
    if (said_scale != 1e6) return std::nullopt;
    named = 1e6;
  }
  if (*named == 1) return value;
  double number = 0;
  std::erase(digits, ',');
  // A number word ("one million") is whole: the bound as read divided by its scale is exact.
  if (!absl::SimpleAtod(digits, &number)) number = std::round(value / said_scale);
  // Powers of ten apart, multiplied or divided whole, so that "62.3 billion" against billions
  // stays 62.3 exactly.
  return said_scale >= *named ? number * (said_scale / *named) : number / (*named / said_scale);
}

bool ScaleUnsaidByName(std::string_view said, const VColumn& column) {
  if (SaidScale(said) == 1) return false;
  const std::optional<double> named = NamedScale(column);
  return named && *named == 1 && !BareMInName(column);
}

}  // namespace ks::answer
