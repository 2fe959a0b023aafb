#include "answer/reader_cell_options.h"

#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "answer/ascii.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// The words that may stand before each option ("by day or by night", "at night or during the
// day").
#define KS_OPTION_LEAD R"((?:(?:by|at|in|on|during)\s+)?(?:the\s+)?)"

// True when `column` holds both words as whole cells among its samples.
bool HoldsBoth(const VColumn& column, std::string_view first, std::string_view second) {
  const auto holds = [&](std::string_view word) {
    return std::any_of(
        column.samples.begin(), column.samples.end(),
        [&](const std::string& sample) { return EqualFold(TrimSpace(sample), word); });
  };
  return column.kind == "text" && !column.hidden && !column.personal && holds(first) &&
         holds(second);
}

// The word offered with "or" right after [start, end) or right before it, with the span of the
// text joining them; nullopt when none.
struct Offered {
  std::string word;
  size_t start = 0;  // of the other word
  size_t end = 0;
};

std::optional<Offered> OfferedBeside(const Road& road, size_t start, size_t end) {
  static const RE2 kAfter(R"(^\s*,?\s+or\s+)" KS_OPTION_LEAD R"(([a-z]+)\b)");
  static const RE2 kBefore(R"(\b([a-z]+),?\s+or\s+)" KS_OPTION_LEAD R"($)");
  re2::StringPiece word;
  const re2::StringPiece after(road.lowered.data() + end, road.lowered.size() - end);
  if (RE2::PartialMatch(after, kAfter, &word) ||
      RE2::PartialMatch(re2::StringPiece(road.lowered.data(), start), kBefore, &word)) {
    const size_t at = road.OffsetOf(word);
    return Offered{
        .word = std::string(word.data(), word.size()), .start = at, .end = at + word.size()};
  }
  return std::nullopt;
}

}  // namespace

bool GrainWordOfferedAsCell(const Road& road, std::string_view word, size_t start, size_t end) {
  const std::optional<Offered> other = OfferedBeside(road, start, end);
  if (!other || EqualFold(other->word, word)) return false;
  for (const VTable& table : road.vocab.Tables()) {
    for (const VColumn& column : table.Columns()) {
      if (HoldsBoth(column, word, other->word)) return true;
    }
  }
  return false;
}

void JoinWordOfferedBesideValue(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr) return;
  Filter* kept = nullptr;
  for (Filter& filter : choices.filters) {
    if (filter.op != "=" || filter.values.size() != 1 || !filter.values.front().is_string()) {
      continue;
    }
    if (kept != nullptr) return;
    kept = &filter;
  }
  if (kept == nullptr) return;
  const VColumn* column = table->Column(kept->column);
  const std::string value = kept->values.front().get<std::string>();
  if (column == nullptr) return;
  const std::string lowered_value = Lower(value);
  // Where the value is said: the one place its cell is written, as whole words.
  const size_t at = road.lowered.find(lowered_value);
  if (at == std::string::npos || road.lowered.find(lowered_value, at + 1) != std::string::npos) {
    return;
  }
  const size_t value_end = at + lowered_value.size();
  const auto letter = [&](size_t index) {
    return absl::ascii_isalnum(static_cast<unsigned char>(road.lowered[index]));
  };
  if ((at > 0 && letter(at - 1)) || (value_end < road.lowered.size() && letter(value_end))) return;
  const std::optional<Offered> other = OfferedBeside(road, at, at + lowered_value.size());
  if (!other || !road.Free(other->start, other->end) || !HoldsBoth(*column, other->word, value) ||
      EqualFold(other->word, value)) {
    return;
  }
  const auto sample = std::find_if(
      column->samples.begin(), column->samples.end(),
      [&](const std::string& cell) { return EqualFold(TrimSpace(cell), other->word); });
  const std::string cell(TrimSpace(*sample));
  road.Take(other->start, other->end);
  kept->op = "in";
  kept->values = other->start < at ? std::vector<nlohmann::json>{cell, value}
                                   : std::vector<nlohmann::json>{value, cell};
  road.out.hints.push_back(StrCat("“", other->word, "” is the value '", cell, "' of ", column->name,
                                  ", offered beside '", value, "'"));
}

}  // namespace ks::answer::internal
