// File: brief/insights.cc
#include "brief/insights.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "answer/assembly/choice_words.h"
#include "answer/figure_names.h"
#include "answer/filter_values.h"
#include "answer/shape.h"
#include "answer/units.h"

namespace ks::brief {
namespace {

using answer::Choices;

// Below these an insight is not worth showing.
constexpr double kChangePctFrom = 2;
// Share of the summed group sizes a group must reach to be named as a mover: with groups adding up
// to 10,000, one that never exceeded 200 in either period is passed over, however steep its
// percentage.
constexpr double kMoverShareOfSize = 0.02;
// In percent of the total, held by the top three groups together.
constexpr double kConcentrationFrom = 40;
// Steps lie between points, so three steps need four points; the minimum of points below agrees
// with this.
constexpr int kTrendStepsFrom = 3;
constexpr size_t kTrendPointsFrom = 4;
constexpr size_t kUnusualPointsFrom = 6;
// Counted in standard deviations of the other months, in either direction.
constexpr double kUnusualZFrom = 2;

std::string Short(const BriefFigures& figures, double value) {
  return figures.unit.Short(value, figures.region);
}

std::string SignedAmount(const BriefFigures& figures, double value) {
  return answer::Signed(figures.unit, value, figures.region);
}

// A percentage's magnitude with no sign: "12%", "3.5%".
std::string Magnitude(double pct) { return answer::Pct(std::fabs(pct)).substr(1); }

// Relies on the check in Insights that a period is present.
std::string PeriodLabel(const BriefFigures& figures) { return figures.period->label; }

std::string CompareLabel(const BriefFigures& figures) {
  return figures.compare ? figures.compare->label : "";
}

nlohmann::json UnitJson(const BriefFigures& figures) { return figures.unit; }

double OneDecimal(double value) { return answer::Round(1, value); }

// A missing figure counts as zero and the sign is dropped, so a group that went from 900 to
// nothing still has size 900 and can be reported as a fall.
double Largest(const GroupFigure& group) {
  return std::max(std::fabs(group.cur.value_or(0)), std::fabs(group.prev.value_or(0)));
}

double SizeOfGroups(const std::vector<GroupFigure>& groups) {
  double size = 0;
  for (const GroupFigure& group : groups) size += Largest(group);
  return size;
}

// The base choices over the brief period (and its comparison where there is one), ready for
// the kind's own changes.
Choices StartChoices(const BriefFigures& figures) {
  // Works on a clone, so the changes of one insight reach neither the base choices nor the other
  // insights.
  Choices choices = figures.base->Clone();
  choices.period = *figures.period;
  // Clears the base's own comparison first; otherwise it would survive when the brief has none.
  choices.compare.reset();
  if (figures.compare && !figures.no_compare) choices.compare = *figures.compare;
  return choices;
}

// Marks what the kind added as asked by the person and drops the notes.
Choices FinishChoices(Choices choices) {
  answer::MarkFrom(choices, "user");
  choices.notes.clear();
  return choices;
}

void GroupBy(Choices& choices, std::string column, std::string grain = "") {
  // Replaces whatever groupings the base choices had instead of adding to them.
  choices.groupings = {answer::Grouping{.column = std::move(column), .grain = std::move(grain)}};
}

std::optional<Insight> ChangeInsight(const BriefFigures& figures) {
  // A previous total of zero gives no percentage, so there is no insight rather than an infinite
  // change.
  if (figures.no_compare || !figures.prev || !figures.compare || *figures.prev == 0) {
    return std::nullopt;
  }
  const double total = *figures.total;
  const double prev = *figures.prev;
  // Dividing by the magnitude keeps the sign right for negative totals: from -100 to -50 is +50%,
  // a rise.
  const double change = (total - prev) / std::fabs(prev) * 100;
  if (std::fabs(change) < kChangePctFrom) return std::nullopt;
  const bool fell = change < 0;

  Insight insight{.kind = "change", .key = "change:total", .chart = "waterfall"};
  insight.title =
      absl::StrFormat("%s %s %s to %s in %s", figures.measure_name, fell ? "fell" : "rose",
                      Magnitude(change), Short(figures, total), PeriodLabel(figures));
  insight.body = absl::StrFormat("%s %s from %s in %s.", fell ? "Down" : "Up",
                                 Short(figures, std::fabs(total - prev)), Short(figures, prev),
                                 CompareLabel(figures));
  insight.figures = {{"value", total},
                     {"previous", prev},
                     {"change_pct", OneDecimal(change)},
                     {"unit", UnitJson(figures)},
                     {"compare_label", CompareLabel(figures)}};
  // Only a group that moved the same way as the total is named, so the sentence supports the
  // title. When the groups give none, the body ends without it.
  if (const auto moved = BiggestMove(fell, figures)) {
    const double amount = *moved->cur - *moved->prev;
    insight.body +=
        absl::StrFormat(" %s moved most: %s.", moved->label, SignedAmount(figures, amount));
    insight.figures["main_group"] = moved->label;
    insight.figures["main_group_change"] = amount;
  }
  insight.period = PeriodLabel(figures);
  // A fall from 1000 to 880 is -12% and scores 62. From 50% on the score stays at 100, so one huge
  // percentage does not outgrow the scale.
  insight.score = 50 + std::min(std::fabs(change), 50.0);

  Choices choices = StartChoices(figures);
  // With a grouping, the question breaks the change down by group. Without one there is nothing to
  // break down, so it becomes a plain comparison and the waterfall set above gives way to bars.
  if (!figures.grouping.empty()) {
    GroupBy(choices, figures.grouping);
    choices.output = "change";
    insight.question = absl::StrFormat(
        "What moved %s by %s, %s vs %s", answer::LowerFirst(figures.measure_name),
        absl::AsciiStrToLower(figures.grouping_name), PeriodLabel(figures), CompareLabel(figures));
  } else {
    choices.output = "comparison";
    insight.question = absl::StrFormat("%s, %s vs %s", figures.measure_name, PeriodLabel(figures),
                                       CompareLabel(figures));
    insight.chart = "bars";
  }
  insight.choices = FinishChoices(std::move(choices));
  return insight;
}

// The group must have both figures and a previous one other than zero, as they are read and
// divided by unchecked; AddMovers picks only such groups.
Insight MoverInsight(const BriefFigures& figures, const GroupFigure& group, bool fell) {
  const double cur = *group.cur;
  const double prev = *group.prev;
  const double change = (cur - prev) / std::fabs(prev) * 100;

  Insight insight{.kind = "mover", .chart = "bars"};
  // The direction is part of the key, so a rise and a fall of the same group are different
  // insights. The group enters by its value, not by its label.
  insight.key =
      absl::StrFormat("mover:%s:%s", fell ? "true" : "false", answer::ValueText(group.key));
  insight.title =
      absl::StrFormat("%s %s: %s (%s)", group.label, fell ? "fell most" : "grew fastest",
                      SignedAmount(figures, cur - prev), answer::Pct(change));
  insight.body = absl::StrFormat("%s of %s was %s in %s, against %s in %s.", figures.measure_name,
                                 group.label, Short(figures, cur), PeriodLabel(figures),
                                 Short(figures, prev), CompareLabel(figures));
  insight.figures = {
      {"group", group.label}, {"grouping", figures.grouping_name}, {"value", cur},
      {"previous", prev},     {"change_pct", OneDecimal(change)},  {"unit", UnitJson(figures)}};
  insight.period = PeriodLabel(figures);
  // From 200 to 150 is -25% and scores 55; the cap holds movers to 70.
  insight.score = 30 + std::min(std::fabs(change), 40.0);

  Choices choices = StartChoices(figures);
  // Added to the filters the base already has, so the question stays within the brief's own
  // selection.
  choices.filters.push_back(
      answer::Filter{.column = figures.grouping, .op = "=", .values = {group.key}});
  // Inside one group the breakdown has to go by another column, since the filter leaves a single
  // value of this one. Without a next grouping the question only compares the two periods.
  if (!figures.next_grouping.empty()) {
    GroupBy(choices, figures.next_grouping);
    choices.output = "change";
    insight.question =
        absl::StrFormat("What moved %s in %s, %s vs %s", answer::LowerFirst(figures.measure_name),
                        group.label, PeriodLabel(figures), CompareLabel(figures));
    insight.chart = "waterfall";
  } else {
    choices.output = "comparison";
    insight.question = absl::StrFormat("%s for %s, %s vs %s", figures.measure_name, group.label,
                                       PeriodLabel(figures), CompareLabel(figures));
  }
  insight.choices = FinishChoices(std::move(choices));
  return insight;
}

// The two movers are measured differently: the fall by amount, the growth by rate. If A goes from
// 1000 to 900 and B from 100 to 50, A fell most although B lost half. If C goes from 100 to 150
// and D from 1000 to 1200, C grew fastest with 50% against 20%.
void AddMovers(const BriefFigures& figures, std::vector<Insight>& out) {
  // A single group would only repeat the change of the total.
  if (figures.grouping.empty() || figures.no_compare || figures.groups.size() <= 1) return;
  const double size = SizeOfGroups(figures.groups);
  if (size <= 0) return;
  const GroupFigure* fell_most = nullptr;
  const GroupFigure* grew_fastest = nullptr;
  auto growth = [](const GroupFigure& g) { return (*g.cur - *g.prev) / std::fabs(*g.prev); };
  for (const GroupFigure& group : figures.groups) {
    // A group that is new, or was at zero before, has no growth rate. The lambda above reads both
    // figures unchecked and depends on this line.
    if (!group.cur || !group.prev || *group.prev == 0) continue;
    if (Largest(group) < kMoverShareOfSize * size) continue;
    // The strict comparison leaves a tie with the group listed first.
    if (*group.cur < *group.prev &&
        (!fell_most || *group.cur - *group.prev < *fell_most->cur - *fell_most->prev)) {
      fell_most = &group;
    }
    if (*group.cur > *group.prev && (!grew_fastest || growth(group) > growth(*grew_fastest))) {
      grew_fastest = &group;
    }
  }
  if (fell_most) out.push_back(MoverInsight(figures, *fell_most, true));
  if (grew_fastest) out.push_back(MoverInsight(figures, *grew_fastest, false));
}

// The comparison sentence of a concentration, when the groups had figures before.
void AddPreviousShare(const BriefFigures& figures, const std::vector<GroupFigure>& top,
                      double share, Insight& insight) {
  if (figures.no_compare) return;
  double all = 0;
  // The earlier share is taken from the sum of the groups' previous figures, not from the previous
  // total. It follows today's top three back in time, whichever groups led then.
  for (const GroupFigure& group : figures.groups) all += group.prev.value_or(0);
  if (all <= 0) return;
  double top_prev = 0;
  for (const GroupFigure& group : top) top_prev += group.prev.value_or(0);
  const double previous = top_prev / all * 100;
  insight.figures["previous_share_pct"] = OneDecimal(previous);
  // The figure is stored in any case, but the sentence appears only from a difference of one
  // percentage point: a share of 62 after 55.4 adds "Up from 55%".
  if (std::fabs(share - previous) >= 1) {
    insight.body += absl::StrFormat(" %s from %.0f%% in %s.", share > previous ? "Up" : "Down",
                                    previous, CompareLabel(figures));
  }
}

std::optional<Insight> ConcentrationInsight(const BriefFigures& figures) {
  // Shares make sense only for figures that add up to a positive total, and three groups out of
  // fewer than five say little about concentration.
  if (figures.grouping.empty() || !figures.additive || figures.groups.size() < 5 ||
      *figures.total <= 0) {
    return std::nullopt;
  }
  std::vector<GroupFigure> sorted = figures.groups;
  std::stable_sort(sorted.begin(), sorted.end(), [](const GroupFigure& a, const GroupFigure& b) {
    return a.cur.value_or(0) > b.cur.value_or(0);
  });
  // At least five groups are present after the check above, so this only ever cuts the list.
  sorted.resize(3);
  double top_sum = 0;
  std::vector<std::string> labels;
  for (const GroupFigure& group : sorted) {
    top_sum += group.cur.value_or(0);
    labels.push_back(group.label);
  }
  // Top groups of 300, 200 and 100 in a total of 1000 hold 60%, which passes the minimum of 40 and
  // scores 20 + 12 = 32.
  const double share = top_sum / *figures.total * 100;
  if (share < kConcentrationFrom) return std::nullopt;

  const std::string word = absl::StripAsciiWhitespace(figures.grouping_name).empty()
                               ? "group"
                               : absl::AsciiStrToLower(figures.grouping_name);
  Insight insight{.kind = "concentration", .key = "concentration:top3", .chart = "donut"};
  insight.title = absl::StrFormat("3 %s make up %.0f%% of %s", answer::Plural(word), share,
                                  answer::LowerFirst(figures.measure_name));
  insight.body = absl::StrFormat("%s, in %s.", JoinAnd(labels), PeriodLabel(figures));
  insight.figures = {
      {"share_pct", OneDecimal(share)}, {"groups", labels}, {"grouping", figures.grouping_name}};
  AddPreviousShare(figures, sorted, share, insight);
  insight.period = PeriodLabel(figures);
  insight.score = 20 + share / 5;

  Choices choices = StartChoices(figures);
  // The question shows the shares of one period, so the comparison that StartChoices set is taken
  // out again; the earlier share is told in the body only.
  choices.compare.reset();
  GroupBy(choices, figures.grouping);
  choices.output = "share";
  choices.chart = "donut";
  insight.choices = FinishChoices(std::move(choices));
  insight.question =
      absl::StrFormat("Share of %s by %s, %s", answer::LowerFirst(figures.measure_name),
                      absl::AsciiStrToLower(figures.grouping_name), PeriodLabel(figures));
  return insight;
}

struct Point {
  std::string label;
  double value;
};

// Months without a figure are dropped, so an index here is not an index into figures.trend, and
// two neighbours can lie more than a month apart. The order is kept; the trend reads the last
// point as the newest.
std::vector<Point> TrendPoints(const BriefFigures& figures) {
  std::vector<Point> points;
  for (const TrendPoint& point : figures.trend) {
    if (point.value) points.push_back({point.label, *point.value});
  }
  return points;
}

// The monthly choices the trend and the unusual months dig into.
void MonthlyQuestion(const BriefFigures& figures, Insight& insight) {
  Choices choices = StartChoices(figures);
  choices.compare.reset();
  GroupBy(choices, figures.base->date_column, "month");
  choices.output = "trend";
  choices = FinishChoices(std::move(choices));
  // Set after FinishChoices, so that marking the choices does not touch the trend's own period.
  // Without a trend period the brief's period stays.
  if (figures.trend_period) choices.period = *figures.trend_period;
  insight.choices = std::move(choices);
  insight.question = absl::StrFormat("%s by month, last 12 months", figures.measure_name);
}

std::optional<Insight> TrendInsight(const BriefFigures& figures, const std::vector<Point>& points) {
  if (points.size() < kTrendPointsFrom) return std::nullopt;
  int direction = 0;
  int steps = 0;
  // Walks back from the newest point while the steps keep one direction; an equal value ends the
  // run too. For 10, 9, 11, 12, 15 the steps back are up, up, up, then down, so the run has 3
  // steps. The size check above keeps the index from wrapping below zero.
  for (size_t i = points.size() - 1; i > 0; --i) {
    const double step = points[i].value - points[i - 1].value;
    const int way = step > 0 ? 1 : (step < 0 ? -1 : 0);
    if (way == 0 || (direction != 0 && way != direction)) break;
    direction = way;
    ++steps;
  }
  if (steps < kTrendStepsFrom) return std::nullopt;
  // The point before the first step of the run: with 5 points and 3 steps that is index 1, the 9
  // in the example, so the body tells the whole rise from 9 to 15.
  const Point& first = points[points.size() - 1 - static_cast<size_t>(steps)];
  const Point& last = points.back();

  Insight insight{.kind = "trend", .chart = "line"};
  // The key holds the direction and not the length, so a run that goes on for another month keeps
  // its key.
  insight.key = absl::StrFormat("trend:%d", direction);
  insight.title = absl::StrFormat("%s %s %d months in a row", figures.measure_name,
                                  direction > 0 ? "rose" : "fell", steps);
  insight.body = absl::StrFormat("From %s in %s to %s in %s.", Short(figures, first.value),
                                 first.label, Short(figures, last.value), last.label);
  insight.figures = {{"months", steps},        {"from", first.value},
                     {"to", last.value},       {"from_label", first.label},
                     {"to_label", last.label}, {"unit", UnitJson(figures)}};
  insight.period = first.label + " – " + last.label;
  insight.score = 25 + steps + 1;
  MonthlyQuestion(figures, insight);
  return insight;
}

// Each month is measured against the mean and standard deviation of the others, leaving itself
// out, as an outlier would otherwise widen the spread that is to expose it. If six months
// alternate between 90 and 110, the mean is 100 and the spread 10; a seventh at 130 has a z of 3
// and scores 35. Several months can pass.
void AddUnusualMonths(const BriefFigures& figures, const std::vector<Point>& points,
                      std::vector<Insight>& out) {
  if (points.size() < kUnusualPointsFrom) return;
  const double others = static_cast<double>(points.size() - 1);
  for (size_t i = 0; i < points.size(); ++i) {
    double usual = 0;
    for (size_t j = 0; j < points.size(); ++j) {
      if (j != i) usual += points[j].value;
    }
    usual /= others;
    double squares = 0;
    for (size_t j = 0; j < points.size(); ++j) {
      if (j != i) squares += (points[j].value - usual) * (points[j].value - usual);
    }
    const double spread = std::sqrt(squares / others);
    // With all other months equal there is no spread to divide by, so the month is passed over; so
    // is one whose usual value is zero.
    if (spread == 0 || usual == 0) continue;
    const double z = (points[i].value - usual) / spread;
    if (std::fabs(z) < kUnusualZFrom) continue;

    Insight insight{.kind = "unusual", .key = "unusual:" + points[i].label, .chart = "line"};
    insight.title = absl::StrFormat("%s was unusually %s in %s", figures.measure_name,
                                    z < 0 ? "low" : "high", points[i].label);
    insight.body =
        absl::StrFormat("%s, against %s in a usual month of the last %d.",
                        Short(figures, points[i].value), Short(figures, usual), points.size());
    insight.figures = {{"value", points[i].value},
                       {"usual", usual},
                       {"z", OneDecimal(z)},
                       {"month", points[i].label},
                       {"unit", UnitJson(figures)}};
    insight.period = points[i].label;
    // The cap is reached at a z of 6, which gives 50.
    insight.score = 20 + std::min(5 * std::fabs(z), 30.0);
    MonthlyQuestion(figures, insight);
    out.push_back(std::move(insight));
  }
}

}  // namespace

void to_json(nlohmann::json& out, const Insight& insight) {
  out = {{"kind", insight.kind},
         {"key", insight.key},
         {"title", insight.title},
         {"body", insight.body},
         {"question", insight.question},
         {"choices", nlohmann::json::parse(insight.choices.Json(), nullptr, false)},
         {"chart", insight.chart},
         {"figures", insight.figures},
         {"score", insight.score},
         {"period", insight.period}};
}

// Runs each kind of insight over the same figures and ranks the results together. The scores make
// this possible: a change of the total gets 52 to 100, so it leads unless a mover with a strong
// percentage, at most 70, passes it.
std::vector<Insight> Insights(const BriefFigures& figures) {
  std::vector<Insight> out;
  // The helpers read the base, the period and the total without checking them again, so this test
  // has to come first.
  if (!figures.base || !figures.period || !figures.total) return out;
  if (auto change = ChangeInsight(figures)) out.push_back(std::move(*change));
  AddMovers(figures, out);
  if (auto concentration = ConcentrationInsight(figures)) {
    out.push_back(std::move(*concentration));
  }
  const std::vector<Point> points = TrendPoints(figures);
  if (auto trend = TrendInsight(figures, points)) out.push_back(std::move(*trend));
  AddUnusualMonths(figures, points, out);
  // Equal scores keep the order in which the kinds were added: a mover at 35 stays ahead of an
  // unusual month at 35.
  std::stable_sort(out.begin(), out.end(),
                   [](const Insight& a, const Insight& b) { return a.score > b.score; });
  return out;
}

// Ranks by amount and divides by nothing, so a group that started from zero can win here though
// AddMovers skips it. Groups that did not move never count, and a tie goes to the first.
std::optional<GroupFigure> BiggestMove(bool fell, const BriefFigures& figures) {
  const GroupFigure* best = nullptr;
  for (const GroupFigure& group : figures.groups) {
    if (!group.cur || !group.prev) continue;
    const double move = *group.cur - *group.prev;
    if (fell ? move >= 0 : move <= 0) continue;
    if (!best || std::fabs(move) > std::fabs(*best->cur - *best->prev)) best = &group;
  }
  if (!best) return std::nullopt;
  return *best;
}

// Three texts give "A, B and C", two give "A and B", and one stands alone.
std::string JoinAnd(const std::vector<std::string>& texts) {
  if (texts.empty()) return "";
  std::string out = texts.front();
  for (size_t i = 1; i < texts.size(); ++i) {
    out += i + 1 == texts.size() ? " and " : ", ";
    out += texts[i];
  }
  return out;
}

}  // namespace ks::brief
