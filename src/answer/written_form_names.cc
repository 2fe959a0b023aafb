#include "answer/written_form_names.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "answer/ascii.h"
#include "answer/short_names.h"

namespace ks::answer {
namespace {

using std::string_view_literals::operator""sv;

// Last words of a text column's name that say only how its value is written. A name ending in
// "name" is called by its other words elsewhere (words.cc), and stands beside a type of its own
// ("card name" beside "card type").
constexpr std::array<std::string_view, 3> kFormWords = {"text", "value", "raw"};

// Last words of a twin that holds the same thing as a code.
constexpr std::array<std::string_view, 5> kCodeWords = {"type", "id", "code", "key", "raw"};

// Shortest stem worth naming a column by: "hp text" says too little as "hp".
constexpr size_t kShortestStem = 3;

bool OneOf(std::string_view word, const auto& words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// `words` without its last word, and that word; an empty stem when it has one word only.
std::pair<std::string_view, std::string_view> StemAndLast(std::string_view words) {
  const size_t space = words.rfind(' ');
  if (space == std::string_view::npos) return {{}, words};
  return {words.substr(0, space), words.substr(space + 1)};
}

bool HasLower(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// A cell written as a code: joined by underscores, or in capitals only ("ELEMENT_PYRO", "BOW").
bool IsCodeCell(std::string_view cell) {
  return cell.find('_') != std::string_view::npos || !HasLower(cell);
}

// Cells a person writes: half the samples at least hold small letters ("Energy Recharge" beside
// "ATK"), none an underscore.
bool ReadsAsWords(const VColumn& column) {
  if (column.kind != "text"sv || column.samples.empty()) return false;
  size_t worded = 0;
  for (const std::string& sample : column.samples) {
    if (sample.find('_') != std::string::npos) return false;
    if (HasLower(sample)) ++worded;
  }
  return worded * 2 >= column.samples.size();
}

// Cells that are codes: numbers, or text whose every sample is a code.
bool HoldsCodes(const VColumn& column) {
  if (column.kind == "number"sv) return true;
  if (column.kind != "text"sv || column.samples.empty()) return false;
  return std::all_of(column.samples.begin(), column.samples.end(),
                     [](const std::string& sample) { return IsCodeCell(sample); });
}

// A figure named "<thing> value" answers to "<thing>" elsewhere (words.cc); here its short forms
// are spelt out too ("base atk value" is the base attack), unless another column is so called.
std::vector<std::string> SpelledOutValueNames(const VTable& table, const VColumn& column,
                                              std::string_view stem) {
  std::vector<std::string> names = SpelledOutNames(stem);
  const auto shared = [&](const std::string& name) {
    return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& other) {
      return &other != &column && (Words(other.name) == name || EqualFold(other.chat, name));
    });
  };
  names.erase(std::remove_if(names.begin(), names.end(), shared), names.end());
  return names;
}

// A cheap test, run for every column of every question: whether the name as written may end in
// a word saying how its value is written.
bool MayEndInFormWord(std::string_view name) {
  return std::any_of(kFormWords.begin(), kFormWords.end(), [&](std::string_view word) {
    // The last letter first: it passes most names over without a call.
    return name.size() > word.size() &&
           absl::ascii_tolower(static_cast<unsigned char>(name.back())) == word.back() &&
           EqualFold(name.substr(name.size() - word.size()), word);
  });
}

}  // namespace

std::vector<std::string> WrittenFormNames(const VTable& table, const VColumn& column) {
  if (!MayEndInFormWord(column.name)) return {};
  const std::string& words = column.words;
  const auto [stem, last] = StemAndLast(words);
  if (column.kind == "number"sv && last == "value"sv && stem.size() >= kShortestStem) {
    return SpelledOutValueNames(table, column, stem);
  }
  if (column.kind != "text"sv) return {};
  if (stem.size() < kShortestStem || !OneOf(last, kFormWords) || !ReadsAsWords(column)) return {};
  std::vector<std::string> names = {std::string(stem)};
  for (const VColumn& other : table.Columns()) {
    if (&other == &column) continue;
    const std::string& other_words = other.words;
    if (other_words == stem || EqualFold(other.chat, stem)) return {};
    const auto [other_stem, other_last] = StemAndLast(other_words);
    if (other_stem != stem) continue;
    // A twin of the same words: only one that holds codes leaves the name to this one.
    if (!OneOf(other_last, kCodeWords) || !HoldsCodes(other)) return {};
    if (other_last == "type"sv) names.push_back(other_words);
  }
  for (std::string& spelled : SpelledOutNames(stem)) names.push_back(std::move(spelled));
  return names;
}

bool LeavesNameToWordTwin(const VTable& table, const VColumn& column) {
  constexpr std::string_view kType = "type";
  const std::string_view name = column.name;
  if (column.kind != "text"sv || name.size() <= kType.size() ||
      absl::ascii_tolower(static_cast<unsigned char>(name.back())) != kType.back() ||
      !EqualFold(name.substr(name.size() - kType.size()), kType)) {
    return false;
  }
  const std::string& words = column.words;
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& other) {
    if (&other == &column || other.hidden) return false;
    const std::vector<std::string> names = WrittenFormNames(table, other);
    return std::find(names.begin(), names.end(), words) != names.end();
  });
}

}  // namespace ks::answer
