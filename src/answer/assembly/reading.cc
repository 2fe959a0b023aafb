/*
 * Turns checked choices into the chips of a card. Reading walks the choices in a fixed order and
 * hands each part to Chips, which settles its origin and the words for that origin; Take then
 * gives up the finished list. Column, filter and period words come from the same helpers that
 * DescribeChoices and SpanText use. WriteChip gives both JSON types the same fields.
 */
#include "answer/assembly/reading.h"

#include <absl/strings/str_format.h>

#include <array>
#include <utility>

#include "answer/ascii.h"
#include "answer/assembly/choice_words.h"
#include "answer/chart.h"
#include "answer/figure_names.h"
#include "answer/how.h"
#include "answer/ranked_place.h"
#include "packs/packs.h"

namespace ks::answer {
namespace {

// The keys are the values of Choices::output. The size is written out, so a new kind needs the 15
// raised as well.
constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kOutputLabels = {{
    {"number", "One number"},
    {"ranking", "Ranking"},
    {"trend", "Trend over time"},
    {"comparison", "Comparison of two periods"},
    {"change", "What changed"},
    {"share", "Share of the total"},
    {"distribution", "How it is spread"},
    {"list", "List of rows"},
    {"difference", "Difference between two"},
    {"yes_no", "Yes or no"},
    {"more_or_less", "More or less"},
    {"higher_or_lower", "Higher or lower"},
    {"before_or_after", "Before or after"},
    {"above_or_below", "Above or below"},
    {"longest_run", "Longest run in a row"},
}};

// Collects chips in the order they are added, so the order of the calls in Reading is the order on
// the card.
class Chips {
 public:
  // An empty origin becomes "default". An origin that OriginLabel has no words for keeps its own
  // text in `from` but borrows the label of "default".
  void Add(std::string kind, int index, std::string label, std::string detail, const Origin& from) {
    Origin origin = from.empty() ? Origin("default") : from;
    std::string_view words = OriginLabel(origin);
    if (words.empty()) words = OriginLabel("default");
    chips_.push_back({.kind = std::move(kind),
                      .index = index,
                      .label = std::move(label),
                      .detail = std::move(detail),
                      .from = std::move(origin),
                      .from_label = std::string(words)});
  }
  // Moves the list out, so it belongs at the end, after the last Add.
  std::vector<ReadChip> Take() { return std::move(chips_); }

 private:
  std::vector<ReadChip> chips_;
};

// Uses the same words for "fy" and "quarter" as DescribeChoices; another grain, such as "month",
// passes through unchanged.
std::string GrainWords(std::string_view grain) {
  if (grain == "fy") return "financial year";
  if (grain == "quarter") return "quarter (financial year)";
  return std::string(grain);
}

template <class Json>
void WriteChip(Json& out, const ReadChip& chip) {
  // Starts from a new object, so nothing `out` held before survives. The order of the fields below
  // shows only in ordered_json; nlohmann::json sorts its keys.
  out = Json::object();
  out["kind"] = chip.kind;
  out["index"] = chip.index;
  out["label"] = chip.label;
  if (!chip.detail.empty()) out["detail"] = chip.detail;
  out["from"] = chip.from;
  out["from_label"] = chip.from_label;
}

}  // namespace

void to_json(nlohmann::ordered_json& out, const ReadChip& chip) { WriteChip(out, chip); }
void to_json(nlohmann::json& out, const ReadChip& chip) { WriteChip(out, chip); }

// The view points at string literals, so it stays valid after the call.
std::string_view OutputLabel(std::string_view output) {
  for (const auto& [kind, label] : kOutputLabels) {
    if (kind == output) return label;
  }
  return "";
}

std::vector<ReadChip> Reading(const Choices& choices, const Vocab& vocab,
                              std::string_view source_name) {
  Chips chips;
  const VTable* table = vocab.Table(choices.table);
  auto words = [&](std::string_view column) { return ChatOf(table, column); };
  // An empty source origin counts as the user's own pick; without this, Add would call it
  // "default".
  chips.Add("source", 0, std::string(source_name), "",
            choices.source_from.empty() ? Origin("user") : choices.source_from);
  // With a single table there is nothing to choose between, so no chip is shown; an unknown table
  // gets none either.
  if (table != nullptr && vocab.Tables().size() > 1) {
    chips.Add("table", 0, UpperFirst(table->label), table->ref, choices.table_from);
  }
  for (size_t i = 0; i < choices.measures.size(); ++i) {
    const Measure& measure = choices.measures[i];
    // The name is taken as it stands, without the fallbacks to the column or stored measure that
    // DescribeChoices has.
    chips.Add("measure", static_cast<int>(i), measure.name, measure.definition, measure.from);
  }
  if (choices.output == "list") {
    std::vector<std::string> columns;
    for (const std::string& column : choices.columns) columns.push_back(words(column));
    // The columns have no origin of their own here and share that of the output.
    chips.Add("columns", 0, "Showing " + JoinOr(columns, "and"), "", choices.output_from);
  }
  for (size_t i = 0; i < choices.groupings.size(); ++i) {
    const Grouping& grouping = choices.groupings[i];
    // A grain wins over the column: with grain "fy" the chip reads "By financial year", whatever
    // the date column is called.
    std::string label = grouping.grain.empty() ? "By " + Lower(words(grouping.column))
                                               : "By " + GrainWords(grouping.grain);
    chips.Add("grouping", static_cast<int>(i), std::move(label), "", grouping.from);
  }
  if (choices.period) {
    std::string detail;
    // The days are shown only when the date column they apply to is known, as in "Using order
    // date: 1 Apr 2025 to 30 Jun 2025".
    if (!choices.date_column.empty()) {
      detail = "Using " + words(choices.date_column) + ": " +
               SpanText(*choices.period, packs::ActiveFacts());
    }
    chips.Add("period", 0, choices.period->label, std::move(detail), choices.period->from);
  } else if (!choices.date_column.empty() ||
             (table != nullptr && !table->DateColumns().empty() && choices.output != "list")) {
    chips.Add("period", 0, "All dates", "No period was mentioned", "default");
  }
  if (choices.compare) {
    chips.Add("compare", 0, "Compared with " + choices.compare->label,
              SpanText(*choices.compare, packs::ActiveFacts()), choices.compare->from);
  }
  for (size_t i = 0; i < choices.filters.size(); ++i) {
    const Filter& filter = choices.filters[i];
    chips.Add("filter", static_cast<int>(i), UpperFirst(FilterText(table, filter)), "",
              filter.from);
  }
  // The index counts from 0 again, so a chip is identified by kind and index together.
  for (size_t i = 0; i < choices.share_of.size(); ++i) {
    const Filter& filter = choices.share_of[i];
    chips.Add("share_of", static_cast<int>(i), "Share from " + FilterText(table, filter), "",
              filter.from);
  }
  if (choices.top) {
    // Words from RankedPlaceWords come first; when it returns none, n = 5 reads "Bottom 5" if
    // ascending and "Top 5" if not.
    const std::string place = RankedPlaceWords(*choices.top);
    chips.Add("top", 0,
              !place.empty()
                  ? UpperFirst(place)
                  : absl::StrFormat(choices.top->asc ? "Bottom %d" : "Top %d", choices.top->n),
              "", choices.top->from);
  }
  if (choices.sort) {
    chips.Add("sort", 0,
              "Sorted by " + words(choices.sort->column) + ", " +
                  (choices.sort->desc ? "highest first" : "lowest first"),
              "", choices.sort->from);
  }
  // Added whatever the output is; a kind missing from kOutputLabels gives an empty label.
  chips.Add("output", 0, std::string(OutputLabel(choices.output)), "", choices.output_from);
  if (!choices.chart.empty()) {
    chips.Add("chart", 0, std::string(ChartLabel(choices.chart)), "", choices.chart_from);
  } else {
    // Passes "default" rather than chart_from, since no chart was chosen.
    chips.Add("chart", 0, "Usual chart", "Chosen for the kind of answer", "default");
  }
  return chips.Take();
}

}  // namespace ks::answer
