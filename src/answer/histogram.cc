/*
 * Builds a histogram in two query passes and turns the binned counts into a finished answer.
 * FitBins runs the statistics query through its runner, turns the smallest and largest value into
 * a bin width and stores it in the choices beside a key made by BinKey. DistributionSql picks the
 * query by that state: without a positive width it writes the statistics query, with one the
 * binned query. The binned query returns bin numbers rather than bounds, and ShapeDistribution
 * multiplies them by the width in the choices, so both must see the same width. CheckDistribution
 * and PlainColumn decide which figures can be spread over bare rows.
 */
#include "answer/histogram.h"

#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <openssl/evp.h>

#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/figure_names.h"
#include "answer/filter_values.h"
#include "answer/shape.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer {
namespace {

// With fewer groups than this, FitBins may drop the grouping; exactly 12 groups are still kept.
constexpr int kMinItems = 12;
constexpr int64_t kMaxBars = 200;
constexpr std::string_view kCappedNote = "The largest values are counted in the last bar.";

double RoundTo(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;  // std::round takes halves away from zero
}

// With no grouping the things counted are the rows themselves. Only the first grouping gives the
// noun, even when there are several.
std::string Items(const Choices& choices, const VTable* table) {
  if (choices.groupings.empty()) return "rows";
  return Plural(Lower(ChatOf(table, choices.groupings.front().column)));
}

Unit MakeUnit(std::string kind, std::string style, int decimals) {
  Unit unit;
  unit.kind = std::move(kind);
  unit.style = std::move(style);
  unit.decimals = decimals;
  return unit;
}

Unit CountUnit() { return MakeUnit("number", "indian", 0); }

Chart MakeChart(std::string type, std::string title, Unit unit) {
  Chart chart;
  chart.type = std::move(type);
  chart.title = std::move(title);
  chart.unit = std::move(unit);
  return chart;
}

TableColumn MakeColumn(std::string name, std::string label, std::string role,
                       std::optional<Unit> unit, bool bars) {
  TableColumn column;
  column.name = std::move(name);
  column.label = std::move(label);
  column.role = std::move(role);
  column.unit = std::move(unit);
  column.bars = bars;
  return column;
}

std::string CountText(double count, const RegionFacts& region) {
  return CountUnit().Full(count, region);
}

// Reads a numeric cell whether it comes as a JSON number or as text. The whole trimmed text must
// parse, so "12.50" gives 12.5 while "12 kg", an empty text and "inf" give nothing, as does a null
// cell. Callers treat nothing as a missing value, not as zero.
std::optional<double> CellNumber(const nlohmann::json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    const std::string text(TrimSpace(value.get<std::string>()));
    double number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error == std::errc() && end == text.data() + text.size() && std::isfinite(number)) {
      return number;
    }
  }
  return std::nullopt;
}

void NoData(Shaped& shaped, const Choices& choices, const VTable& table,
            const std::string& figure) {
  shaped.status = "no_data";
  shaped.headline =
      StrCat("No data for ", choices.period ? choices.period->label : "the data chosen", ".");
  shaped.supporting =
      StrCat("Nothing in ", table.label, " matched. Try a different period or fewer filters.");
  shaped.chart = MakeChart("table", figure, Unit{});
  shaped.table = AnswerTable{};
}

}  // namespace

void CheckDistribution(const Choices& choices, const VTable& table,
                       const std::function<void(std::string)>& add_problem) {
  // Without a grouping each row supplies one value, so a row count or a distinct count has nothing
  // to spread. Such figures, and those with a measure_id, get the "count it per" problem, while a
  // plain column is refused only when it is personal. With a grouping nothing is checked here.
  if (choices.output != "distribution" || choices.measures.empty()) return;
  if (!choices.groupings.empty()) return;
  const Measure& figure = choices.measures.front();
  if (figure.measure_id == 0 && figure.column != "*" && figure.agg != "count" &&
      figure.agg != "count_distinct") {
    const VColumn* column = table.Column(figure.column);
    if (column != nullptr && column->personal) {
      add_problem(Quote(column->name) +
                  " is personal data: its values are not shown as a histogram");
    }
    return;
  }
  const std::string name = TrimSpace(figure.name).empty() ? "this figure" : figure.name;
  add_problem(StrCat("a histogram of ", name,
                     " needs something to count it per, for example \"per customer\""));
}

// FitBins relies on this before it drops a grouping: the spread over rows reads the bare column,
// so a figure with a per, over or weight part has no single column to fall back on. What passes
// here also satisfies the column checks of DistributionSql without a grouping.
bool PlainColumn(const VTable* table, const Measure& measure) {
  if (table == nullptr || measure.measure_id != 0 || measure.column.empty() ||
      measure.column == "*" || !measure.per.empty() || !measure.over.empty() ||
      !measure.weight.empty()) {
    return false;
  }
  const VColumn* column = table->Column(measure.column);
  if (column == nullptr || column->kind != "number" || column->personal) return false;
  return measure.agg == "sum" || measure.agg == "avg" || measure.agg == "min" ||
         measure.agg == "max";
}

// Everything written here affects which values are read, so a change to any of it makes FitBins
// measure again. For a sum of amount with no per or over, the measure part reads
// "m:0|amount|sum||;". Lists are written in their stored order, so the same filters in another
// order give another key, which costs one more statistics query.
std::string BinKey(const Choices& choices) {
  std::string text;
  for (const Measure& m : choices.measures) {
    text += absl::StrFormat("m:%d|%s|%s|%s|%s;", m.measure_id, m.column, m.agg, m.per, m.over);
  }
  for (const Grouping& g : choices.groupings)
    text += absl::StrFormat("g:%s|%s;", g.column, g.grain);
  for (const Filter& f : choices.filters) {
    std::vector<std::string> values;
    for (const nlohmann::json& value : f.values) values.push_back(ValueText(value));
    text += absl::StrFormat("f:%s|%s|[%s];", f.column, f.op, absl::StrJoin(values, " "));
  }
  if (choices.period) {
    text += absl::StrFormat("p:%s|%s;", choices.period->start, choices.period->end);
  }
  text += "d:" + choices.date_column;
  return PromptSig(text);
}

double RoundUp(double x) {
  // Written as a negated test so that NaN also ends here, before the logarithm.
  if (!(x > 0)) return 1;
  const double p = std::pow(10.0, std::floor(std::log10(x)));
  for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    // The small tolerance keeps floating point noise from pushing x to the next step: 2.0000000001
    // gives 2, not 2.5. For 83.3 the power is 10, factors up to 5 reach only 50, and factor 10
    // gives 100.
    if (factor * p >= 0.999999999 * x) return factor * p;
  }
  return 10 * p;
}

double NiceWidth(double lo, double hi) {
  // An infinite bound (a database may hold one) would make a width no query can use.
  if (!std::isfinite(lo) || !std::isfinite(hi)) return 1;
  const double span = hi - lo;
  // Equal bounds leave no span to divide, so the width comes from the size of the value: when
  // every value is 7, RoundUp gives 10 and the width is 2. A span that overflows to infinity takes
  // the same way.
  if (!(span > 0) || std::isinf(span)) return RoundUp(std::max(std::fabs(hi), 1.0)) / 5;
  // From 0 to 1000 the span over 12 is 83.3, which rounds up to a width of 100.
  const double width = RoundUp(span / 12);
  // From 0 to 5 the rounded width would be 0.5, and between whole numbers half of such bars would
  // stay empty, so it becomes 1.
  if (std::trunc(lo) == lo && std::trunc(hi) == hi && width < 1) return 1;
  return width;
}

std::string NumLit(double value) {
  // Fixed notation writes out every zero, so a double can need over 300 characters; 512 holds the
  // longest shortest-form value.
  std::array<char, 512> buffer{};
  auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  std::string text(buffer.data(), end);
  // The point keeps the literal from being read as an integer, which in some SQL dialects would
  // make the division by the width an integer division.
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

HistogramQuery DistributionSql(const Choices& choices, const SqlNames& names,
                               const std::vector<std::string>& key_exprs,
                               const std::vector<std::string>& figure_exprs,
                               const std::vector<std::string>& conditions) {
  if (choices.measures.empty() || figure_exprs.empty())
    throw Invalid({"a histogram needs a figure"});
  const Measure& figure = choices.measures.front();
  std::string source;
  std::string value;
  std::vector<std::string> outer;
  // With a grouping, the inner query works out one figure per group and the outer one bins those
  // figures. The conditions belong inside, where they choose rows before grouping; outside only
  // the null test on the figure is left.
  if (!key_exprs.empty()) {
    std::vector<std::string> selected;
    for (size_t i = 0; i < key_exprs.size(); ++i) {
      selected.push_back(StrCat(key_exprs[i], " AS ", names.quote(StrCat("k", i + 1))));
    }
    selected.push_back(StrCat(figure_exprs.front(), " AS ", names.quote("v")));
    std::string inner = StrCat("SELECT ", absl::StrJoin(selected, ", "), " FROM ", names.table);
    if (!conditions.empty()) inner += " WHERE " + absl::StrJoin(conditions, " AND ");
    inner += " GROUP BY " + absl::StrJoin(key_exprs, ", ");
    source = "(" + inner + ") d";
    value = names.quote("v");
    outer.push_back(value + " IS NOT NULL");
  } else {
    // Without a grouping the raw column is binned, and the figure's aggregate plays no part.
    if (figure.column.empty() || figure.column == "*" || figure.measure_id != 0) {
      throw Invalid({"a histogram without a grouping needs a number column"});
    }
    source = names.table;
    value = names.ident(figure.column);
    outer = conditions;
    outer.push_back(value + " IS NOT NULL");
  }
  const std::string where = "\nWHERE " + absl::StrJoin(outer, "\n  AND ");
  HistogramQuery query;
  // FLOOR rounds down rather than toward zero, so bars on both sides of zero are equally wide.
  // With width 500, 1234 falls in bin 2 (1000 to 1500) and -1 in bin -1 (-500 to 0).
  if (choices.bin && choices.bin->width > 0) {
    const std::string bin = StrCat("FLOOR(", value, " / ", NumLit(choices.bin->width), ")");
    query.shape = "distribution";
    query.keys = {{.alias = "bin_no", .column = figure.column, .grain = "bin"}};
    query.measures = {"how_many"};
    query.sql = absl::StrFormat(
        "SELECT %s AS %s, COUNT(*) AS %s\nFROM %s%s\nGROUP BY %s\nORDER BY %s", bin,
        names.quote("bin_no"), names.quote("how_many"), source, where, bin, names.quote("bin_no"));
  } else {
    query.shape = "distribution_stats";
    query.measures = {"lo", "hi", "n"};
    query.sql = absl::StrFormat("SELECT MIN(%s) AS %s, MAX(%s) AS %s, COUNT(%s) AS %s\nFROM %s%s",
                                value, names.quote("lo"), value, names.quote("hi"), value,
                                names.quote("n"), source, where);
  }
  return query;
}

// The loop runs the statistics at most twice: the second pass happens only after the groupings are
// cleared, and the fallback requires groupings.
void FitBins(Choices& choices, const VTable* table, const StatsRunner& run_stats) {
  for (;;) {
    // Worked out anew on each pass, so after a fallback the stored key is that of the choices
    // without groupings, and a re-run with those choices finds it.
    const std::string key = BinKey(choices);
    if (choices.bin && choices.bin->width > 0 && choices.bin->key == key) return;
    // A stale width must go before the runner is called, since a positive width makes
    // DistributionSql write the binned query instead of the statistics.
    choices.bin.reset();
    const plugin::Result result = run_stats(choices);
    // The cells are read by position, in the order DistributionSql selects them: lo, hi, n.
    if (result.rows.empty() || result.rows.front().size() < 3) {
      throw FailedPrecondition("the smallest and largest values could not be read");
    }
    const plugin::Row& row = result.rows.front();
    const std::optional<double> n = CellNumber(row[2]);
    if (n && *n < kMinItems && !choices.groupings.empty() && !choices.measures.empty() &&
        PlainColumn(table, choices.measures.front())) {
      const Measure& figure = choices.measures.front();
      const std::string what = TrimSpace(figure.name).empty() ? "the figure" : figure.name;
      // The note must be built before the groupings are cleared, because Items would then say
      // "rows" instead of, say, "customers".
      std::string note = absl::StrFormat(
          "There are only %d %s, too few for a histogram, so this shows how %s is spread over "
          "the rows.",
          static_cast<int64_t>(*n), Items(choices, table), LowerFirst(what));
      if (std::find(choices.notes.begin(), choices.notes.end(), note) == choices.notes.end()) {
        choices.notes.push_back(std::move(note));
      }
      choices.groupings.clear();
      continue;
    }
    const std::optional<double> lo = CellNumber(row[0]);
    const std::optional<double> hi = CellNumber(row[1]);
    // When nothing matched, MIN and MAX are null; a width of 1 still lets the binned query run,
    // and ShapeDistribution then reports that there is no data.
    const double width = lo && hi ? NiceWidth(*lo, *hi) : 1;
    choices.bin = Bin{.width = width, .key = key, .from = "default"};
    return;
  }
}

std::string RangeText(const Unit& unit, double from, double to, const RegionFacts& region) {
  return StrCat(unit.Short(from, region), "\u2013", unit.Short(to, region));
}

void ShapeDistribution(Shaped& shaped, const Choices& choices, const std::vector<plugin::Row>& rows,
                       const VTable& table, const Calendar& calendar) {
  const RegionFacts& region = calendar.region;
  const double width = choices.bin && choices.bin->width > 0 ? choices.bin->width : 1;
  const Unit unit = shaped.units.empty() ? MakeUnit("number", "", 0) : shaped.units.front();
  const std::string figure = choices.measures.empty() ? "" : choices.measures.front().name;
  const std::string items = Items(choices, &table);
  const std::string items_title = UpperFirst(items);

  // Ordered by bin number, which the first and last bar and the capping below depend on.
  std::map<int64_t, double> counts;
  double total = 0;
  for (const plugin::Row& row : rows) {
    if (row.size() < 2) continue;
    const std::optional<double> bin = CellNumber(row[0]);
    const std::optional<double> count = CellNumber(row[1]);
    // The limit on the bin number keeps the cast to int64_t in range and the number exact as a
    // double. Skipped rows do not enter the total either, so shares are of what is shown.
    if (!bin || !count || *count == 0 || std::fabs(*bin) > 1e15) continue;
    counts[static_cast<int64_t>(std::round(*bin))] += *count;
    total += *count;
  }
  // Past this point the map has at least one bin, which begin() and rbegin() need.
  if (total == 0) {
    NoData(shaped, choices, table, figure);
    return;
  }
  const int64_t first = counts.begin()->first;
  // With bins 0 to 350, the last kept bin is 199 and the counts of 200 to 350 move into it. The
  // total does not change. Bins 0 to 199 are exactly 200 bars and stay as they are.
  if (counts.rbegin()->first - first > kMaxBars - 1) {
    const int64_t last = first + kMaxBars - 1;
    double rest = 0;
    for (auto it = counts.upper_bound(last); it != counts.end();) {
      rest += it->second;
      it = counts.erase(it);
    }
    // Creates the bin when it had no rows of its own, so the chart still ends there.
    counts[last] += rest;
    shaped.notes.emplace_back(kCappedNote);
  }
  const int64_t last = counts.rbegin()->first;

  Chart chart = MakeChart("histogram", StrCat("How ", LowerFirst(figure), " is spread"), unit);
  if (!choices.groupings.empty()) chart.title += " across " + items;
  chart.x_label = figure;
  chart.y_label = items_title;
  Series series;
  series.name = items_title;
  const Unit count_unit = MakeUnit("number", unit.style, 0);
  const Unit share_unit = MakeUnit("percent", unit.style, 1);
  shaped.table = AnswerTable{};
  shaped.table.columns = {MakeColumn("range", figure, "key", std::nullopt, false),
                          MakeColumn("how_many", items_title, "measure", count_unit, true),
                          MakeColumn("share_pct", "Share %", "share_pct", share_unit, false)};
  double largest = 0;
  // Walks each bin number, not just those in the map, so gaps appear as bars of zero and the axis
  // stays even.
  for (int64_t bin = first; bin <= last; ++bin) {
    auto it = counts.find(bin);
    const double count = it == counts.end() ? 0 : it->second;
    // Rounding removes noise such as 3 * 0.1 giving 0.30000000000000004. Both bounds are products
    // of a bin number, so a bar's end equals the next bar's start.
    const BinCount bar{
        .from = RoundTo(bin * width, 9), .to = RoundTo((bin + 1) * width, 9), .count = count};
    const std::string label = RangeText(unit, bar.from, bar.to, region);
    // A strict comparison, so the leftmost of equally tall bars is highlighted. The index is taken
    // before the bar is added.
    if (count > largest) {
      largest = count;
      chart.highlight = static_cast<int>(chart.bins.size());
    }
    chart.categories.push_back(label);
    series.values.push_back(count);
    chart.bins.push_back(bar);
    shaped.table.rows.push_back({label, count, RoundTo(100 * count / total, 2)});
  }
  // The total share is written as 100 rather than summed, since rounded shares may not add up:
  // three equal bars give 33.33 each, 99.99 together.
  shaped.table.totals = {"Total", total, 100};
  chart.series.push_back(std::move(series));

  // The middle value, read inside the bar where the running count passes half.
  double middle = chart.bins.back().to;
  double running = 0;
  for (const BinCount& bar : chart.bins) {
    if (running + bar.count >= total / 2 && bar.count > 0) {
      // Assumes values lie evenly within the bar. With counts 10, 30 and 20 in bars of 100 from 0,
      // half is 30, reached in the second bar: 100 + (30 - 10) * 100 / 30, about 167.
      middle = bar.from + (total / 2 - running) * (bar.to - bar.from) / bar.count;
      break;
    }
    running += bar.count;
  }
  const BinCount& top = chart.bins[chart.highlight];
  shaped.status = "ok";
  shaped.headline = absl::StrFormat("Most %s have %s between %s and %s: %s of %s (%.0f%%).", items,
                                    LowerFirst(figure), unit.Short(top.from, region),
                                    unit.Short(top.to, region), CountText(top.count, region),
                                    CountText(total, region), 100 * top.count / total);
  shaped.supporting = absl::StrFormat(
      "%s %s%s, from %s to %s; the middle one is about %s.", CountText(total, region), items,
      InPeriod(choices), unit.Short(chart.bins.front().from, region),
      unit.Short(chart.bins.back().to, region), unit.Short(middle, region));
  shaped.summary_chips.push_back(
      {.label = "Most common", .value = chart.categories[chart.highlight], .tone = "neutral"});
  shaped.summary_chips.push_back(
      {.label = "Middle value about", .value = unit.Short(middle, region), .tone = "neutral"});
  // Moved last, because the headline and the chips above still read the chart's bars and
  // categories.
  shaped.chart = std::move(chart);
}

std::string PromptSig(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1) {
    throw Internal("SHA-256 failed");
  }
  constexpr char kHex[] = "0123456789abcdef";
  constexpr size_t kSigBytes = 6;
  std::string out;
  for (size_t i = 0; i < kSigBytes; ++i) {
    // High half of the byte first, and leading zeros are kept, so 6 bytes always give 12 digits.
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 0xF]);
  }
  return out;
}

}  // namespace ks::answer
