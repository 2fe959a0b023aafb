// File: brief/signature.cc
#include "brief/signature.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_cat.h>

#include <string_view>
#include <vector>

#include "answer/filter_values.h"

namespace ks::brief {
namespace {

// Reduces a set of choices to one line of text, so that two questions can be compared as plain
// strings. Names of tables and columns and the phrase of a relative period are lowercased, while
// operators, aggregates and filter values go in as they come. Measures, groupings and filters are
// written in list order, so order is part of the signature.
std::string Lower(const std::string& text) { return absl::AsciiStrToLower(text); }

std::string Values(const std::vector<nlohmann::json>& values) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += " ";
    out += answer::ValueText(values[i]);
  }
  return out + "]";
}

void AppendFilters(std::string& out, const char* tag, const std::vector<answer::Filter>& filters) {
  for (const answer::Filter& filter : filters) {
    absl::StrAppend(&out, tag, ":", Lower(filter.column), ":", filter.op, ":",
                    Values(filter.values), ";");
  }
}

// A relative period is the same question on any day, so its phrase stands for it.
std::string PeriodText(const std::optional<answer::Period>& period) {
  // The "-" holds the place of a missing period, so a period alone ("p:last quarter:-") stays
  // distinct from a comparison alone ("p:-:last quarter").
  if (!period) return "-";
  if (period->relative) return Lower(period->phrase);
  return absl::StrCat(period->start, "..", period->end);
}

}  // namespace

std::string CardSignature(const std::optional<answer::Choices>& choices) {
  if (!choices) return "";
  const answer::Choices& c = *choices;
  std::string out = absl::StrCat(c.source_id, "|", Lower(c.table), "|", c.output, "|");
  for (const answer::Measure& measure : c.measures) {
    absl::StrAppend(&out, "m:", measure.measure_id, ":", Lower(measure.column), ":", measure.agg,
                    ":", Lower(measure.per), ":", Lower(measure.over));
    // Only where set, so that the signatures already kept stay as they were.
    if (!measure.weight.empty()) absl::StrAppend(&out, ":w=", Lower(measure.weight));
    out += ";";
  }
  for (const answer::Grouping& grouping : c.groupings) {
    absl::StrAppend(&out, "g:", Lower(grouping.column), ":", grouping.grain, ";");
  }
  AppendFilters(out, "f", c.filters);
  AppendFilters(out, "s", c.share_of);
  // No top at all and a descending top sign alike; only an ascending one adds a part.
  if (c.top && c.top->asc) out += "t:asc;";
  absl::StrAppend(&out, "p:", PeriodText(c.period), ":", PeriodText(c.compare));
  return out;
}

}  // namespace ks::brief
