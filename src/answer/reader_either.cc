// Either-or questions about one named row: "was NFL Blitz Pro released in 2002 or 2003?", "is
// Guillory from Lafayette or Opelousas?". The answer is the option the row's cell holds, so the
// reading shows that column of the row, kept to the two options: a row holding neither shows no
// data rather than a third value passed off as an answer.
#include "answer/reader_either.h"

#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when the reading so far is only value filters over the table, with nothing worked out.
bool OnlyFilters(const Road& road) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  return out.shortcut.empty() && choices.measures.empty() && choices.groupings.empty() &&
         choices.chart.empty() && !choices.period && !choices.compare && !choices.top &&
         !choices.row_place && choices.share_of.empty() && choices.columns.empty() &&
         !out.wants_rank && !out.wants_share && !out.wants_change && !out.wants_trend &&
         !out.wants_list && choices.filters.size() == 2;
}

// True when `filter` names exactly one row: a whole cell of a column holding one row per value,
// which no other column holds.
bool NamesOneRow(const VTable& table, const Filter& filter) {
  const VColumn* column = table.Column(filter.column);
  if (filter.from != "user" || filter.op != "=" || filter.values.size() != 1 || column == nullptr ||
      column->personal || !filter.values.front().is_string()) {
    return false;
  }
  const std::string& value = filter.values.front().get_ref<const std::string&>();
  return OneRowPerValue(table, *column) && ColumnsHolding(table, value) == 1;
}

// The bytes of the second option when the two options of `filter` stand as "A or B" in the
// question; nullopt otherwise. A year filter holds the first option, and the second is the free
// year after "or" ("in 2002 or 2003"), which joins the filter.
std::optional<std::pair<size_t, size_t>> OptionsWritten(Road& road, const VTable& table,
                                                        Filter& filter) {
  const VColumn* column = table.Column(filter.column);
  if (column == nullptr || filter.from != "user") return std::nullopt;
  if (filter.op == "in" && filter.values.size() == 2 && filter.values[0].is_string() &&
      filter.values[1].is_string()) {
    const std::string pair = StrCat(AsciiLower(filter.values[0].get<std::string>()), " or ",
                                    AsciiLower(filter.values[1].get<std::string>()));
    const size_t at = road.lowered.find(pair);
    if (at == std::string::npos) return std::nullopt;
    const size_t or_at = at + filter.values[0].get_ref<const std::string&>().size() + 1;
    return std::pair{or_at, or_at + 2};
  }
  // The year after "or" may have joined the filter already.
  const bool joined = filter.op == "in" && filter.values.size() == 2 &&
                      filter.values[0].is_number() && filter.values[1].is_number();
  if (!(joined ||
        (filter.op == "=" && filter.values.size() == 1 && filter.values.front().is_number())) ||
      !YearNumber(*column)) {
    return std::nullopt;
  }
  static const RE2 kYearOr(R"(\b(\d{4})\s+(or\s+(?:in\s+)?(\d{4}))\b)");
  re2::StringPiece first, rest, second;
  if (!RE2::PartialMatch(road.lowered, kYearOr, &first, &rest, &second)) return std::nullopt;
  int said = 0, other = 0;
  if (!absl::SimpleAtoi(absl::string_view(first.data(), first.size()), &said) ||
      !absl::SimpleAtoi(absl::string_view(second.data(), second.size()), &other) ||
      filter.values.front().get<double>() != said || said == other ||
      (joined && filter.values[1].get<double>() != other)) {
    return std::nullopt;
  }
  const size_t start = road.OffsetOf(rest);
  const size_t second_at = road.OffsetOf(second);
  if (!road.Free(start, joined ? second_at : start + rest.size())) return std::nullopt;
  filter.op = "in";
  filter.values = {said, other};
  return std::pair{start, start + rest.size()};
}

}  // namespace

void ReadEitherValue(Road& road, const VTable* table) {
  // A yes-or-no opening that asks no comparison: "was", "is", "did", never "more" or "higher".
  static const RE2 kOpening(R"(^\s*(?:was|is|were|are|did|does|do)\b)");
  static const RE2 kCompared(
      R"(\b(more|less|fewer|most|least|higher|lower|larger|smaller|bigger|better|worse|than|)"
      R"(before|after|above|below|earlier|later)\b)");
  if (table == nullptr || !RE2::PartialMatch(road.lowered, kOpening) ||
      RE2::PartialMatch(road.lowered, kCompared) || !OnlyFilters(road)) {
    return;
  }
  std::vector<Filter>& filters = road.out.choices.filters;
  const size_t named = NamesOneRow(*table, filters[0]) ? 0 : 1;
  if (!NamesOneRow(*table, filters[named])) return;
  Filter& options = filters[1 - named];
  if (EqualFold(options.column, filters[named].column)) return;
  const Filter kept = options;
  const std::optional<std::pair<size_t, size_t>> or_words = OptionsWritten(road, *table, options);
  const VColumn* shown = table->Column(options.column);
  if (!or_words || shown == nullptr || shown->personal) {
    options = kept;
    return;
  }
  road.Take(or_words->first, or_words->second);
  // "is Guillory from Lafayette or Opelousas": the word before the options only joins them.
  static const RE2 kJoining(R"(\b(from|in|on|at|for)\s+$)");
  re2::StringPiece before(road.lowered.data(), or_words->first), joining;
  if (RE2::PartialMatch(before, kJoining, &joining)) {
    road.TakeIfFree(joining);
  }
  Choices& choices = road.out.choices;
  choices.columns = {shown->name};
  choices.output = "list";
  choices.output_from = "user";
  road.out.hints.push_back(StrCat(shown->name, " is shown for the row ",
                                  filters[named].values.front().get<std::string>(),
                                  " names, kept to the two options"));
}

}  // namespace ks::answer::internal
