// "Did district 1 or district 4 have more claims": two numbers, each after the word of their
// column, offered as the two options. The word said before the second makes it a condition of
// its own, and the first is left over; both are one condition on the two numbers.
#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/check.h"
#include "answer/reader_either.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when the column holds `number` as a cell among its samples, which are all its cells.
bool HoldsNumberCell(const VColumn& column, std::string_view number) {
  return column.distinct > 0 && static_cast<int64_t>(column.samples.size()) == column.distinct &&
         std::find(column.samples.begin(), column.samples.end(), number) != column.samples.end();
}

// "Which had more articles, volume 8 or 10": the column's word said once, the first number read
// as a condition of its own and the second left over. Only where the second number is a cell of
// that column too, and nothing but a mark or the end of the question follows it: "week 4 or 5
// points" may name another thing.
void JoinBareNumberAfterOr(Road& road, const VTable& table) {
  static const RE2 kNumberOr(R"(\b([a-z]+)\s+(\d+)\s*,?\s+or\s+(\d+)\s*(?:[?.!,;]|$))");
  re2::StringPiece word, first, second;
  if (!RE2::PartialMatch(road.lowered, kNumberOr, &word, &first, &second) || first == second) {
    return;
  }
  const size_t second_at = road.OffsetOf(second);
  if (!road.Free(second_at, second_at + second.size())) return;
  const std::string said(word.data(), word.size());
  const std::string first_text(first.data(), first.size());
  const std::string second_text(second.data(), second.size());
  Filter* condition = nullptr;
  for (Filter& filter : road.out.choices.filters) {
    const VColumn* column = table.Column(filter.column);
    if (filter.from != "user" || filter.op != "=" || filter.values.size() != 1 ||
        column == nullptr || column->kind != "text" || Words(column->name) != said ||
        !filter.values.front().is_string() ||
        filter.values.front().get_ref<const std::string&>() != first_text ||
        !HoldsNumberCell(*column, second_text)) {
      continue;
    }
    // Two conditions it could be: which one the options stand for is not sure.
    if (condition != nullptr) return;
    condition = &filter;
  }
  if (condition == nullptr) return;
  condition->op = "in";
  condition->values = {first_text, second_text};
  road.Take(second_at, second_at + second.size());
  road.out.hints.push_back(StrCat("“", said, " ", first_text, " or ", second_text,
                                  "” offers two values of ", condition->column));
}

}  // namespace

void JoinNumbersSaidWithOr(Road& road, const VTable* table) {
  // Groups 1 and 3: the column's word, said twice; 2 and 4: the two numbers.
  static const RE2 kNumbersOr(R"(\b([a-z]+)\s+(\d+)\s*,?\s+or\s+(?:the\s+)?([a-z]+)\s+(\d+)\b)");
  if (table == nullptr) return;
  re2::StringPiece word, first, again, second;
  if (!RE2::PartialMatch(road.lowered, kNumbersOr, &word, &first, &again, &second)) {
    JoinBareNumberAfterOr(road, *table);
    return;
  }
  if (word != again || first == second) return;
  const size_t first_at = road.OffsetOf(first);
  int64_t first_number = 0;
  int64_t second_number = 0;
  if (!road.Free(first_at, first_at + first.size()) ||
      !absl::SimpleAtoi(absl::string_view(first.data(), first.size()), &first_number) ||
      !absl::SimpleAtoi(absl::string_view(second.data(), second.size()), &second_number)) {
    return;
  }
  const std::string said(word.data(), word.size());
  const std::string second_text(second.data(), second.size());
  Filter* condition = nullptr;
  for (Filter& filter : road.out.choices.filters) {
    const VColumn* column = table->Column(filter.column);
    if (filter.from != "user" || filter.op != "=" || filter.values.size() != 1 ||
        column == nullptr || Words(column->name) != said || YearNumber(*column)) {
      continue;
    }
    const nlohmann::json& value = filter.values.front();
    // The column may hold its numbers as numbers or as text ("4").
    const bool on_second =
        (value.is_number_integer() && value.get<int64_t>() == second_number) ||
        (value.is_string() && value.get_ref<const std::string&>() == second_text);
    if (!on_second) continue;
    // Two conditions it could be: which one the options stand for is not sure.
    if (condition != nullptr) return;
    condition = &filter;
  }
  if (condition == nullptr) return;
  nlohmann::json first_value = condition->values.front().is_string()
                                   ? nlohmann::json(std::string(first.data(), first.size()))
                                   : nlohmann::json(first_number);
  condition->op = "in";
  condition->values = {first_value, condition->values.front()};
  road.Take(first_at, first_at + first.size());
  road.out.hints.push_back(StrCat("“", said, " ", first_number, " or ", said, " ", second_number,
                                  "” offers two values of ", condition->column));
}

}  // namespace ks::answer::internal
