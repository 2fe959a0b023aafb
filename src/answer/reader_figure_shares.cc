// Shares of a figure's total: "what percentage of total sales came from the West region" and
// "the West region's share of sales" ask for the part of the figure's sum that one value keeps,
// over the sum of every row (of the period, when one is said). The figure must be named right
// after the share words and the value right beside them: a share of an average or of a sum of
// percentages, of a figure the question names no column for, or of two values stays unread.
#include <re2/re2.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The words between the share word and the figure: "percentage of total", "share of the".
constexpr std::string_view kShareOf =
    R"((?:percentage|percent|proportion|share|fraction|portion|%)\s+of\s+(?:the\s+)?(?:(?:total|overall|combined|all)\s+)?)";

// The one term naming the figure added up; null when none does or two do.
const Road::Figure* FigureSaid(const Road& road, const std::string& column) {
  const Road::Figure* found = nullptr;
  for (const Road::Figure& figure : road.figures) {
    if (figure.column != column) continue;
    if (found != nullptr && found->start != figure.start) return nullptr;
    found = &figure;
  }
  return found;
}

// The one term naming the condition's value; null when none does or two do.
const Hit* ValueSaid(const std::vector<Hit>& accepted, const Filter& filter) {
  if (filter.op != "=" || filter.values.size() != 1 || !filter.values.front().is_string()) {
    return nullptr;
  }
  const std::string& value = filter.values.front().get_ref<const std::string&>();
  const Hit* found = nullptr;
  for (const Hit& hit : accepted) {
    if (hit.term == nullptr || hit.term->kind != "value" || hit.term->col == nullptr ||
        !EqualFold(hit.term->col->name, filter.column) || !EqualFold(hit.term->value, value)) {
      continue;
    }
    if (found != nullptr) return nullptr;
    found = &hit;
  }
  return found;
}

// Where the value's own column is said right beside it ("the region West", "West region"),
// the span of both; else the value's.
std::pair<size_t, size_t> WithItsColumn(const Road& road, const std::vector<Hit>& accepted,
                                        const Hit& value) {
  std::pair<size_t, size_t> span{value.a, value.b};
  const auto blank = [&](size_t from, size_t to) {
    return from <= to &&
           road.lowered.substr(from, to - from).find_first_not_of(' ') == std::string::npos;
  };
  for (const Hit& hit : accepted) {
    if (hit.term == nullptr || hit.term->kind != "column" || hit.term->col == nullptr ||
        hit.term->col != value.term->col) {
      continue;
    }
    if (hit.b <= value.a && blank(hit.b, value.a)) span.first = hit.a;
    if (hit.a >= value.b && blank(value.b, hit.a)) span.second = hit.b;
  }
  return span;
}

// Past the period said right after the figure ("sales in 2016 came from"), whose words its
// reading took; `at` itself where none is.
size_t PastPeriod(const Road& road, size_t at, size_t end) {
  if (!road.out.choices.period) return at;
  static const RE2 kIn(R"(^\s+(?:in|during|for)\s+)");
  re2::StringPiece rest(road.lowered.data() + at, end - at);
  if (!RE2::Consume(&rest, kIn)) return at;
  size_t past = road.OffsetOf(rest);
  const size_t start = past;
  while (past < end && (road.taken[past] || road.lowered[past] == ' ')) ++past;
  while (past > start && road.lowered[past - 1] != ' ') --past;  // back to a word's end
  return past > start && !road.Free(start, past) ? past - 1 : at;
}

// The bytes of the words that tie the value to the figure's share, when they do: "share of
// sales (that) came from <value>" or "<value>'s share of sales".
std::optional<std::pair<size_t, size_t>> ShareTie(const Road& road, const Road::Figure& figure,
                                                  std::pair<size_t, size_t> value) {
  const std::string_view lowered = road.lowered;
  static const RE2 kFrom(
      R"(^\s+(?:(?:that|which)\s+)?(?:(?:comes?|came|is|was|are|were)\s+)?(?:from|in)\s+(?:the\s+)?$)");
  static const RE2 kOwner(StrCat(R"(^(?:'|’)s?\s+)", kShareOf, "$"));
  if (value.first >= figure.end) {
    const re2::StringPiece before(lowered.data(), figure.start);
    re2::StringPiece share;
    static const RE2 kShareAt(StrCat(R"(\b()", kShareOf, ")$"));
    if (!RE2::PartialMatch(before, kShareAt, &share)) return std::nullopt;
    const size_t from = PastPeriod(road, figure.end, value.first);
    const re2::StringPiece between(lowered.data() + from, value.first - from);
    if (!RE2::FullMatch(between, kFrom)) return std::nullopt;
    return std::pair{road.OffsetOf(share), value.first};
  }
  if (value.second > figure.start) return std::nullopt;
  const re2::StringPiece between(lowered.data() + value.second, figure.start - value.second);
  if (!RE2::FullMatch(between, kOwner)) return std::nullopt;
  return std::pair{value.second, figure.start};
}

}  // namespace

void ReadShareOfFigure(Road& road, const VTable* table, const std::vector<Hit>& accepted) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table == nullptr || !out.wants_share || !choices.share_of.empty() ||
      !choices.groupings.empty() || choices.compare || choices.top ||
      choices.measures.size() != 1 || choices.measures.front().agg != "sum") {
    return;
  }
  const Measure& measure = choices.measures.front();
  // Percentages added up make no whole that a part could be a share of.
  const VColumn* summed = table->Column(measure.column);
  if (summed == nullptr || summed->ColumnFormat().format == "percent") return;
  const Road::Figure* figure = FigureSaid(road, measure.column);
  if (figure == nullptr) return;
  // The one condition said is the part; with two, which one the whole keeps is not sure.
  const Filter* part = nullptr;
  for (const Filter& filter : choices.filters) {
    if (filter.from != "user") continue;
    if (part != nullptr) return;
    part = &filter;
  }
  if (part == nullptr || EqualFold(part->column, measure.column)) return;
  const VColumn* column = table->Column(part->column);
  if (column == nullptr || column->kind == "date") return;
  const Hit* value = ValueSaid(accepted, *part);
  if (value == nullptr) return;
  const std::optional<std::pair<size_t, size_t>> tie =
      ShareTie(road, *figure, WithItsColumn(road, accepted, *value));
  if (!tie) return;
  road.Take(tie->first, tie->second);
  choices.share_of.push_back(*part);
  std::erase_if(choices.filters, [&](const Filter& filter) { return &filter == part; });
  choices.output = "share";
  choices.output_from = "user";
  out.hints.push_back(StrCat("the share is of the total ", measure.column, " of ", table->ref));
}

}  // namespace ks::answer::internal
