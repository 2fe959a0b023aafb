#include "answer/assembly/builder.h"

#include <absl/strings/ascii.h>

#include <array>
#include <utility>

#include "answer/ascii.h"
#include "answer/assembly/patterns.h"
#include "answer/assembly/reading.h"
#include "answer/assembly/templates.h"
#include "answer/chart.h"
#include "answer/check.h"
#include "answer/figure_names.h"
#include "answer/period_phrases.h"
#include "answer/suggest.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

using Json = nlohmann::ordered_json;

constexpr size_t kBuilderSamples = 50;
constexpr int kAnchoredYears = 5;
constexpr int kAnchoredQuarters = 4;

constexpr std::array<std::string_view, 6> kAggregations = {"sum", "count", "count_distinct",
                                                           "avg", "min",   "max"};
constexpr std::array<std::string_view, 13> kOperators = {
    "=",  "!=",      "in",       "not_in",      ">",       ">=",      "<",
    "<=", "between", "contains", "starts_with", "is_null", "not_null"};
constexpr std::array<std::string_view, 9> kCharts = {
    "bars", "line", "pie", "donut", "radar", "histogram", "scatter", "bubble", "table"};
constexpr std::array<std::string_view, 6> kGrains = {"day",     "week", "month",
                                                     "quarter", "fy",   "year"};
constexpr std::array<std::string_view, 10> kNamedPeriods = {
    "this FY so far", "last quarter", "this quarter",
    "last month",     "this month",   "last 3 months",
    "last 12 months", "last FY",      "same period last year",
    "all time"};
constexpr std::array<std::string_view, 14> kRelativePeriods = {
    "last 7 days",    "last 30 days", "last 90 days",       "this month",        "last month",
    "this quarter",   "last quarter", "last 3 months",      "last 6 months",     "last 12 months",
    "this FY so far", "last FY",      "this calendar year", "last calendar year"};
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kShortcuts = {{
    {"/top", "/top 5 customers by net sales last quarter"},
    {"/bottom", "/bottom 5 products by units this FY"},
    {"/trend", "/trend net sales by month"},
    {"/compare", "/compare net sales FY 2024-25 vs FY 2023-24"},
    {"/share", "/share net sales by region"},
    {"/list", "/list @customer_name @city"},
}};

bool Blank(std::string_view text) { return absl::StripAsciiWhitespace(ToAbsl(text)).empty(); }

std::string_view Badge(std::string_view kind) {
  if (kind == "date") return "DATE";
  if (kind == "number") return "123";
  return "ABC";
}

Json ColumnEntry(const VColumn& column) {
  Json out = {{"name", column.name},
              {"chat_name", column.chat},
              {"kind", column.kind},
              {"badge", Badge(column.kind)},
              {"role", column.role},
              {"meaning", !Blank(column.meaning)   ? column.meaning
                          : !Blank(column.comment) ? column.comment
                                                   : std::string()},
              {"personal", column.personal},
              {"synonyms", column.synonyms}};
  if (!column.personal) {
    size_t n = std::min(column.samples.size(), kBuilderSamples);
    out["samples"] = std::vector<std::string>(column.samples.begin(), column.samples.begin() + n);
  }
  if (column.distinct > 0) out["distinct"] = column.distinct;
  if (column.filled >= 0) out["filled"] = column.filled;
  if (!column.semantic.empty()) out["semantic"] = column.semantic;
  if (std::string agg = BuilderAgg(&column); !agg.empty()) out["agg"] = agg;
  return out;
}

Json TableEntry(const VTable& table) {
  Json columns = Json::array();
  for (const VColumn& column : table.Columns()) {
    if (!column.hidden) columns.push_back(ColumnEntry(column));
  }
  return {{"ref", table.ref},
          {"label", table.label},
          {"rows", table.rows},
          {"kind", table.kind},
          {"columns", columns.empty() ? Json(nullptr) : columns}};
}

Json MeasureEntry(const StoreMeasure& measure) {
  return {{"id", measure.id},
          {"name", measure.name},
          {"table", measure.table_ref},
          {"definition", !Blank(measure.description)  ? measure.description
                         : !Blank(measure.expression) ? measure.expression
                                                      : std::string()},
          {"format", measure.format},
          {"currency", measure.currency},
          {"synonyms", measure.synonyms}};
}

Json NamedPeriods(const Calendar& calendar) {
  Json out = Json::array();
  for (std::string_view phrase : kNamedPeriods) {
    if (phrase == "same period last year") {
      out.push_back({{"phrase", phrase}, {"label", "Same period last year"}, {"compare", true}});
      continue;
    }
    std::optional<Period> period = Resolve(calendar, phrase);
    if (!period) continue;
    out.push_back({{"phrase", phrase},
                   {"label", period->label},
                   {"start", period->start},
                   {"end", period->end}});
  }
  return out;
}

Json IdLabels(const std::vector<std::pair<std::string, std::string>>& entries) {
  Json out = Json::array();
  for (const auto& [id, label] : entries) out.push_back({{"id", id}, {"label", label}});
  return out;
}

std::optional<absl::CivilDay> ReadDay(std::string_view text) {
  return text.empty() ? std::nullopt : ParseDay(text);
}

// The builder's periods, each listed once (by its dates) in the order first added.
class PeriodList {
 public:
  PeriodList(const Calendar& calendar, std::optional<absl::CivilDay> earliest,
             std::optional<absl::CivilDay> latest)
      : calendar_(calendar), earliest_(earliest), latest_(latest) {}

  bool RangeKnown() const { return earliest_ && latest_; }

  void Add(std::string_view phrase, bool anchored) {
    std::optional<Period> period = Resolve(calendar_, phrase);
    if (!period) return;
    for (Json& entry : entries_) {
      if (entry["start"] == period->start && entry["end"] == period->end) {
        if (anchored) entry["anchored"] = true;
        return;
      }
    }
    Json entry = {{"phrase", phrase},
                  {"label", period->label},
                  {"start", period->start},
                  {"end", period->end}};
    if (anchored) entry["anchored"] = true;
    if (RangeKnown()) {
      absl::CivilDay zero(1970, 1, 1);
      absl::CivilDay start = ParseDay(period->start).value_or(zero);
      absl::CivilDay end = ParseDay(period->end).value_or(zero);
      entry["has_data"] = start < *latest_ + 1 && end > *earliest_;
    }
    entries_.push_back(std::move(entry));
  }

  Json Take() {
    if (std::optional<Period> all = Resolve(calendar_, "all time")) {
      Json entry = {{"phrase", "all time"}, {"label", all->label}};
      if (RangeKnown()) entry["has_data"] = true;
      entries_.push_back(std::move(entry));
    }
    return std::move(entries_);
  }

 private:
  const Calendar& calendar_;
  std::optional<absl::CivilDay> earliest_;
  std::optional<absl::CivilDay> latest_;
  Json entries_ = Json::array();
};

}  // namespace

Json MainRoles(const Vocab& vocab) {
  Json out = {{"measure", ""}, {"date", ""}, {"grouping", ""}, {"guessed", false}};
  std::optional<MainMeasureOf> main = MainMeasure(vocab);
  if (!main) return out;
  const VTable& table = *main->table;
  bool guessed = false;
  if (!main->measure.column.empty()) {
    if (const VColumn* column = table.Column(main->measure.column)) {
      out["measure"] = column->chat;
      guessed = column->guessed;
    }
  } else if (const StoreMeasure* measure = vocab.Measure(main->measure.measure_id)) {
    out["measure"] = measure->name;
  }
  if (const VColumn* date = DefaultDate(vocab, table)) {
    out["date"] = date->chat;
    guessed = guessed || date->guessed;
  }
  if (std::vector<const VColumn*> groupings = Dimensions(table); !groupings.empty()) {
    out["grouping"] = groupings[0]->chat;
    guessed = guessed || groupings[0]->guessed;
  }
  out["guessed"] = guessed;
  return out;
}

std::string BuilderAgg(const VColumn* column) {
  if (column == nullptr || column->kind != "number") return "";
  const std::string& semantic = column->semantic;
  if (semantic == "money" || semantic == "quantity") return "sum";
  if (semantic == "price" || semantic == "percent") return "avg";
  if (names::Matches(names::Quantities(), column->name)) return "sum";
  if (column->format == "percent" || names::Matches(names::NotFigures(), column->name) ||
      (!column->chat.empty() && names::Matches(names::NotFigures(), column->chat))) {
    return "avg";
  }
  if (names::Matches(names::Prices(), column->name) ||
      names::Matches(names::Percentages(), column->name)) {
    return "avg";
  }
  return "sum";
}

Json BuilderPeriods(const Calendar& calendar, std::optional<absl::CivilDay> earliest,
                    std::optional<absl::CivilDay> latest) {
  if (earliest && latest && *latest < *earliest) earliest = latest = std::nullopt;
  PeriodList list(calendar, earliest, latest);
  for (std::string_view phrase : kRelativePeriods) list.Add(phrase, false);
  if (list.RangeKnown()) {
    int first_fy = calendar.FYOf(*earliest);
    int fy = calendar.FYOf(*latest);
    for (int i = 0; i < kAnchoredYears && fy >= first_fy; ++i, --fy) {
      list.Add(calendar.FYLabel(fy), true);
    }
    absl::CivilMonth month(*latest);
    int fy_start = calendar.FYStart();
    while (((month.month() - fy_start) % 3 + 3) % 3 != 0) --month;
    for (int i = 0; i < kAnchoredQuarters; ++i, month -= 3) {
      absl::CivilDay start(month);
      absl::CivilDay end(month + 3);
      if (!(end > *earliest)) break;
      std::string label = calendar.Label(calendar.Make("", "quarter", false, start, end));
      if (size_t cut = label.find(" ("); cut != std::string::npos && cut > 0) label.resize(cut);
      std::optional<Period> resolved = Resolve(calendar, label);
      if (resolved && resolved->start == FormatDay(start) && resolved->end == FormatDay(end)) {
        list.Add(label, true);
      }
    }
  }
  return list.Take();
}

DataRange RefreshRange(store::Store& store, int64_t source_id) {
  try {
    return store.Read([&](store::Conn& conn) {
      DataRange range;
      store::Stmt stmt =
          conn.Prepare("SELECT earliest, latest FROM refresh_state WHERE source_id = ?");
      stmt.Bind(1, source_id);
      if (stmt.Step()) range = {stmt.Text(0), stmt.Text(1)};
      return range;
    });
  } catch (const std::exception&) {
    return {};  // a source never worked out, or a store without the dates
  }
}

Json BuilderVocabulary(const Vocab& vocab, const store::Source& stored, const Calendar& calendar,
                       const DataRange& range) {
  std::optional<absl::CivilDay> earliest = ReadDay(range.earliest);
  std::optional<absl::CivilDay> latest = ReadDay(range.latest);
  Json tables = Json::array();
  for (const VTable& table : vocab.Tables()) tables.push_back(TableEntry(table));
  for (const VTable& view : vocab.Views()) tables.push_back(TableEntry(view));
  Json measures = Json::array();
  for (const StoreMeasure& measure : vocab.measures) measures.push_back(MeasureEntry(measure));
  Json cards = Json::array();
  for (const TemplateCard& card : Templates(vocab, calendar, latest, earliest)) {
    cards.push_back(ToJson(card));
  }
  std::vector<std::pair<std::string, std::string>> aggregations, operators, outputs, charts;
  for (std::string_view agg : kAggregations) {
    aggregations.emplace_back(agg, AggregationLabel(agg).value_or(""));
  }
  for (std::string_view op : kOperators) operators.emplace_back(op, OperatorLabel(op).value_or(""));
  for (const std::string& kind : OutputKinds()) outputs.emplace_back(kind, OutputLabel(kind));
  for (std::string_view chart : kCharts) charts.emplace_back(chart, ChartLabel(chart));
  Json shortcuts = Json::array();
  for (const auto& [command, help] : kShortcuts) {
    shortcuts.push_back({{"command", command}, {"help", help}});
  }
  Json data_range = nullptr;
  if (earliest && latest) data_range = {{"earliest", range.earliest}, {"latest", range.latest}};
  return {
      {"source",
       {{"id", stored.id}, {"name", stored.name}, {"kind", vocab.kind}, {"plugin", stored.plugin}}},
      {"roles", MainRoles(vocab)},
      {"tables", tables},
      {"measures", measures},
      {"periods", NamedPeriods(calendar)},
      {"cards", cards},
      {"aggregations", IdLabels(aggregations)},
      {"operators", IdLabels(operators)},
      {"outputs", IdLabels(outputs)},
      {"charts", IdLabels(charts)},
      {"data_range", data_range},
      {"builder_periods", BuilderPeriods(calendar, earliest, latest)},
      {"grains", kGrains},
      {"shortcuts", shortcuts},
      {"fy_start_month", calendar.FYStart()}};
}

}  // namespace ks::answer
