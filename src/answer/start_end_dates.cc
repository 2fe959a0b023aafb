#include "answer/start_end_dates.h"

#include <absl/strings/str_split.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace ks::answer {
namespace {

constexpr std::array<std::string_view, 9> kStartForms = {
    "start", "starts", "started", "begin", "begins", "began", "open", "opens", "opened"};
constexpr std::array<std::string_view, 10> kEndForms = {"end",      "ends",     "ended", "finish",
                                                        "finishes", "finished", "close", "closes",
                                                        "closed",   "closing"};

// The beginnings of the words of a date's name that say a start or an end.
constexpr std::array<std::string_view, 4> kStartStems = {"start", "begin", "open", "first"};
constexpr std::array<std::string_view, 4> kEndStems = {"end", "finish", "clos", "last"};

bool OneOf(std::string_view word, const auto& words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

bool NamedBy(const VColumn& column, const auto& stems) {
  const std::vector<std::string> words = absl::StrSplit(Words(column.name), ' ', absl::SkipEmpty());
  return std::any_of(words.begin(), words.end(), [&](const std::string& word) {
    return std::any_of(stems.begin(), stems.end(),
                       [&](std::string_view stem) { return word.starts_with(stem); });
  });
}

// The one visible date named with one of `stems`; null when none or several.
const VColumn* OnlyDateNamed(const VTable& table, const auto& stems) {
  const VColumn* found = nullptr;
  for (const VColumn* column : table.DateColumns()) {
    if (column->hidden || !NamedBy(*column, stems)) continue;
    if (found != nullptr) return nullptr;
    found = column;
  }
  return found;
}

}  // namespace

const VColumn* PlainStartDate(const VTable& table) {
  if (OnlyDateNamed(table, kEndStems) == nullptr) return nullptr;
  const VColumn* plain = nullptr;
  for (const VColumn* column : table.DateColumns()) {
    if (column->hidden) continue;
    if (NamedBy(*column, kStartStems)) return nullptr;
    const std::string words = Words(column->name);
    if (words != "date" && words != "day") continue;
    if (plain != nullptr) return nullptr;
    plain = column;
  }
  return plain;
}

const VColumn* DateOfStartOrEnd(const VTable& table, std::string_view verb) {
  if (OneOf(verb, kEndForms)) return OnlyDateNamed(table, kEndStems);
  if (!OneOf(verb, kStartForms)) return nullptr;
  const VColumn* named = OnlyDateNamed(table, kStartStems);
  return named != nullptr ? named : PlainStartDate(table);
}

}  // namespace ks::answer
