/*
 * Serves a layout in two ways: Describe words it for the user, and Unpivot applies it to the
 * source rows. Both take the measures branch when the layout holds a non-empty "measures" object
 * and the wide branch otherwise, so the explanation and the result follow the same choice. Unpivot
 * settles the output names and source column numbers first, then fills a table already given its
 * full size. Output cells are views, so the output has to keep alive both the source's bytes and
 * its own label texts.
 */
#include "files/load/reshape.h"

#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <algorithm>

#include "base/number_text.h"
#include "files/core/number_forms.h"
#include "files/core/text_forms.h"
#include "files/core/unicode.h"

namespace ks::files::load {
namespace {

namespace core = ks::files::core;

// Gives "" for a missing or null start, since LayoutText turns a value that is not a text into "",
// and the callers then add no sentence.
std::string FinancialYearSentence(const Layout& layout, std::string_view order_of) {
  std::string start =
      layout.contains("financial_year_start") ? LayoutText(layout["financial_year_start"]) : "";
  if (start.empty()) return "";
  return absl::StrFormat(
      "The periods start at %s, so this looks like a financial year rather than a calendar "
      "year. %s order will follow the file, not the calendar.",
      start, order_of);
}

// A missing key reads as an empty list. The check must come first, because operator[] on a const
// JSON object may not be given an absent key.
std::vector<std::string> ListAt(const Layout& layout, const char* key) {
  return layout.contains(key) ? LayoutStrings(layout[key]) : std::vector<std::string>{};
}

std::string DescribeWide(const Layout& layout, int64_t data_rows) {
  std::vector<std::string> periods = ListAt(layout, "period_columns");
  if (periods.empty()) return "";
  int64_t count = static_cast<int64_t>(periods.size());
  std::vector<std::string> sentences;
  sentences.push_back(absl::StrFormat(
      "The %d columns from %s to %s look like time periods rather than separate measures. "
      "Reshaping them into rows turns %s rows into %s, and makes questions about trends, "
      "quarters, best month and month-on-month change straightforward instead of "
      "near-impossible.",
      count, periods.front(), periods.back(), Thousands(data_rows), Thousands(data_rows * count)));
  // The total is only mentioned here. Unpivot never reads "total_column"; it copies the listed id
  // and period columns, so a total listed in neither stays out.
  std::string total = layout.contains("total_column") ? LayoutText(layout["total_column"]) : "";
  if (!total.empty()) {
    sentences.push_back(absl::StrCat(
        "\"", total,
        "\" adds up to the same figure as those columns, so it is a total rather than a period. "
        "It will be left out \u2014 including it would count everything twice."));
  }
  std::string fy = FinancialYearSentence(layout, "Month");
  if (!fy.empty()) sentences.push_back(fy);
  return absl::StrJoin(sentences, " ");
}

// `measures` must not be empty, because quoted.back() is read without a check; Describe calls this
// only when there is at least one measure.
std::string DescribeMeasures(const Layout& layout, const MeasureList& measures, int64_t data_rows) {
  std::vector<std::string> labels = ListAt(layout, "period_labels");
  if (labels.empty()) return "";
  std::vector<std::string> quoted;
  for (const auto& [key, columns] : measures) quoted.push_back(absl::StrCat("'", key, "'"));
  std::string list = quoted.back();
  // Three keys read as 'Sales', 'Qty' and 'Cost'; a single key stands alone.
  if (quoted.size() > 1) {
    list =
        absl::StrCat(absl::StrJoin(quoted.begin(), quoted.end() - 1, ", "), " and ", quoted.back());
  }
  int64_t count = static_cast<int64_t>(labels.size());
  int64_t measure_count = static_cast<int64_t>(measures.size());
  std::vector<std::string> sentences;
  sentences.push_back(absl::StrFormat(
      "This file holds %d time periods (%s to %s) with %d measure%s recorded for each one, "
      "across %d columns.",
      count, labels.front(), labels.back(), measure_count, measure_count > 1 ? "s" : "",
      count * measure_count));
  // Rows grow with the periods, not with the measures: 100 rows with 12 periods and 2 measures
  // become 1200 rows, not 2400.
  sentences.push_back(absl::StrFormat(
      "Reshaping turns %s rows into %s \u2014 one per period \u2014 and keeps %s as %s. "
      "Nothing is combined and nothing is dropped.",
      Thousands(data_rows), Thousands(data_rows * count), list,
      measure_count > 1 ? "separate columns" : "a column"));
  if (measure_count > 1) {
    sentences.push_back(
        "Keeping only one of them is the alternative, and it would lose the others silently: "
        "every total would then be right for one measure and missing for the rest.");
  }
  std::string fy = FinancialYearSentence(layout, "Period");
  if (!fy.empty()) sentences.push_back(fy);
  return absl::StrJoin(sentences, " ");
}

std::optional<MeasureList> MeasuresOf(const Layout& layout) {
  if (!layout.contains("measures")) return std::nullopt;
  return Measures(layout["measures"]);
}

// The output's columns: the id columns once each, then the added names,
// which must be new and distinct.
std::vector<std::string> OutputColumns(const std::vector<std::string>& ids,
                                       const std::vector<std::string>& added) {
  std::vector<std::string> out;
  // Ids repeated in the layout collapse into their first place, while an added name that is
  // already present throws. Each added name therefore takes exactly one place at the end, which
  // lets Unpivot get the id count by subtraction.
  for (const std::string& id : ids) {
    if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  }
  for (const std::string& name : added) {
    if (std::find(out.begin(), out.end(), name) != out.end()) {
      bool is_id = std::find(ids.begin(), ids.end(), name) != ids.end();
      throw ReshapeNameError(
          absl::StrCat("the reshaped column \"", name, "\" ",
                       is_id ? "has the name of a column of the file" : "is named twice",
                       "; choose other names for the period and value columns"));
    }
    out.push_back(name);
  }
  return out;
}

// Copies the id cells of source row `src` into output row `out`.
void CopyIds(const core::Rows& rows, const std::vector<int>& id_sources, size_t src,
             core::Rows::Row out) {
  for (size_t i = 0; i < id_sources.size(); i++) {
    // A negative source marks an id column that the rows do not have; its cell is left blank
    // instead of being used as an index.
    out[i] = id_sources[i] < 0 ? std::string_view() : rows.data[src][id_sources[i]];
  }
}

// The output, sized once; it shares the source's cell bytes and keeps them alive.
core::Rows Build(const core::Rows& rows, std::vector<std::string> columns, size_t per_row) {
  core::Rows out(std::move(columns));
  // Id and value cells are copied as views and not as text, so the source's arena must live as
  // long as the output.
  out.arena().Keep(rows.shared_arena());
  out.data.resize(rows.Len() * per_row);
  out.num.emplace(rows.Len() * per_row);
  return out;
}

}  // namespace

std::string Describe(const Layout& layout, int64_t data_rows) {
  std::optional<MeasureList> measures = MeasuresOf(layout);
  if (measures && !measures->empty()) return DescribeMeasures(layout, *measures, data_rows);
  return DescribeWide(layout, data_rows);
}

core::Rows Unpivot(const core::Rows& rows, const Layout& layout, std::string_view period_name,
                   std::string_view value_name) {
  std::vector<std::string> ids = ListAt(layout, "id_columns");
  std::string period(period_name);
  // A `period_name` of "period" also claims "period_no", so an id column with either name makes
  // OutputColumns throw.
  std::string period_no = period + "_no";
  std::optional<MeasureList> measures = MeasuresOf(layout);
  bool multi = measures && !measures->empty();

  std::vector<std::string> labels;              // the period written in each output row
  std::vector<std::vector<int>> value_sources;  // per value column, per period
  std::vector<std::string> added{period, period_no};
  if (multi) {
    labels = ListAt(layout, "period_labels");
    for (const auto& [key, columns] : *measures) {
      // Different keys can give the same safe name: "Net Sales" and "net-sales" both become
      // net_sales, which OutputColumns refuses.
      added.push_back(SafeMeasureName(key));
      std::vector<int> sources;
      for (size_t g = 0; g < labels.size(); g++) {
        // A measure with fewer columns than labels gets -1 for the rest, read as blank below. Each
        // list must have one entry per label, because the fill loop indexes it by period without a
        // check.
        sources.push_back(g < columns.size() ? rows.Col(columns[g]) : -1);
      }
      value_sources.push_back(std::move(sources));
    }
  } else {
    std::vector<std::string> periods = ListAt(layout, "period_columns");
    std::vector<int> sources;
    for (const std::string& p : periods) {
      // Only the label is cleaned. The lookup needs the name as the file has it: "Apr-25" finds
      // the column, "APR-25" is written in the rows.
      labels.push_back(CleanPeriodName(p));
      sources.push_back(rows.Col(p));
    }
    added.emplace_back(value_name);
    value_sources.push_back(std::move(sources));
  }
  std::vector<std::string> columns = OutputColumns(ids, added);
  size_t id_count = columns.size() - added.size();
  std::vector<int> id_sources;
  // Uses the names left after repeats were dropped, so position i here is also position i in the
  // output row.
  for (size_t i = 0; i < id_count; i++) id_sources.push_back(rows.Col(columns[i]));

  core::Rows out = Build(rows, columns, labels.size());
  std::vector<std::string_view> label_views, number_views;
  for (size_t k = 0; k < labels.size(); k++) {
    // `labels` ends with this function, so the output must hold the texts itself. Each is kept
    // once and shared by all rows of its period; the numbers count from 1.
    label_views.push_back(out.Keep(labels[k]));
    number_views.push_back(out.Keep(std::to_string(k + 1)));
  }
  size_t at = 0;
  for (size_t src = 0; src < rows.Len(); src++) {
    // `at` runs on across source rows: with 12 periods, source row 2 and period 3, both from 0,
    // fill output row 2 * 12 + 3 = 27.
    for (size_t k = 0; k < labels.size(); k++, at++) {
      core::Rows::Row row = out.data[at];
      CopyIds(rows, id_sources, src, row);
      row[id_count] = label_views[k];
      row[id_count + 1] = number_views[k];
      for (size_t m = 0; m < value_sources.size(); m++) {
        int col = value_sources[m][k];
        row[id_count + 2 + m] = col < 0 ? std::string_view() : rows.data[src][col];
      }
      (*out.num)[at] = rows.RowNum(src);
    }
  }
  out.BuildIndex();
  return out;
}

std::string SafeMeasureName(std::string_view key) {
  std::string lowered = core::LowerText(core::TrimSpace(key));
  std::string safe;
  bool in_run = false;
  // Works on bytes, so neighbouring non-ASCII letters form one run: "größe" gives gr_e. An
  // underscore in the key itself ends a run, so "a_ b" gives a__b.
  for (char c : lowered) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (ok) {
      safe += c;
      in_run = false;
    } else if (!in_run) {
      safe += '_';
      in_run = true;
    }
  }
  size_t first = safe.find_first_not_of('_');
  if (first == std::string::npos) return "value";
  safe = safe.substr(first, safe.find_last_not_of('_') - first + 1);
  // Tested after the trimming, so that "_2024" also ends as m_2024.
  if (safe[0] >= '0' && safe[0] <= '9') safe = "m_" + safe;
  return safe;
}

}  // namespace ks::files::load
