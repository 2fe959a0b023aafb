// File: brief/cards.cc
#include "brief/cards.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>

#include <cmath>
#include <utility>

#include "answer/assembly/choice_words.h"
#include "answer/calendar.h"
#include "answer/figure_names.h"
#include "answer/shape.h"
#include "answer/units.h"

namespace ks::brief {
namespace {

using answer::Choices;

// A group smaller than this share of all groups' figures is too small to be called out.
constexpr double kLargeEnoughShare = 0.02;
// A change within this many percent either way has no direction.
constexpr double kFlatWithin = 0.05;

// The defaults stand for a change that could not be worked out: no percentage, empty text, sign 0.
// A flat change also has sign 0, but its text is filled in.
struct Delta {
  std::optional<double> change_pct;
  std::string text;
  int sign = 0;
};

// Dividing by the size of the previous figure keeps the sign true to the direction below zero:
// from -200 to -150 gives 50 / 200 = +25 percent, a rise.
Delta ChangeOf(std::optional<double> cur, std::optional<double> prev) {
  Delta delta;
  // A previous figure of zero has no percentage and would divide by zero, so it counts as missing.
  if (!cur || !prev || *prev == 0) return delta;
  const double change = (*cur - *prev) / std::fabs(*prev) * 100;
  delta.change_pct = change;
  delta.text = answer::Pct(change);
  // Both bounds are strict and test the unrounded change: 1000 to 1000.4 is 0.04 percent, so the
  // sign is 0 while the text still shows the change.
  delta.sign = change > kFlatWithin ? 1 : (change < -kFlatWithin ? -1 : 0);
  return delta;
}

// The figures as the cards see them: without a comparison the previous figures do not count.
BriefFigures WithoutPrevious(BriefFigures figures) {
  // With these gone ChangeOf returns an empty Delta and PickGroups finds no fall or growth. The
  // compare period itself stays, because the note on the total card needs its label.
  figures.prev.reset();
  for (GroupFigure& group : figures.groups) group.prev.reset();
  return figures;
}

// Keeps a reference to the figures, which must outlive it, and reads base, period and total
// without testing them. BriefCards makes sure all three are set before creating one.
class CardMaker {
 public:
  explicit CardMaker(const BriefFigures& figures) : f_(figures) {}

  BriefCard Total() const;
  BriefCard Group(std::string kind, std::string title, std::string verb,
                  const GroupFigure& group) const;
  BriefCard NothingFell() const;
  BriefCard Top(const GroupFigure& group) const;

 private:
  // The base choices over the brief period and its comparison, before the card's own changes.
  Choices Start() const {
    // Each question starts from its own clone, so a filter or grouping added for one card does not
    // carry over to the next.
    Choices choices = f_.base->Clone();
    choices.period = *f_.period;
    choices.compare = f_.compare;
    return choices;
  }
  static Choices Finish(Choices choices) {
    // Called after the card's own changes, so the marking also sees the filters and groupings they
    // added.
    answer::MarkFrom(choices, "user");
    choices.notes.clear();
    return choices;
  }
  static void GroupBy(Choices& choices, std::string column, std::string grain = "") {
    // Replaces the whole list instead of adding to it, so whatever grouping the base had is
    // dropped.
    choices.groupings = {answer::Grouping{.column = std::move(column), .grain = std::move(grain)}};
  }
  std::string Short(double value) const { return f_.unit.Short(value, f_.region); }
  std::string PeriodLabel() const { return f_.period->label; }
  std::string CompareLabel() const { return f_.compare ? f_.compare->label : ""; }
  std::string GroupingWord() const { return absl::AsciiStrToLower(f_.grouping_name); }

  const BriefFigures& f_;
};

BriefCard CardMaker::Total() const {
  BriefCard card{.kind = "total", .title = f_.measure_name};
  card.value_text = Short(*f_.total);
  const Delta delta = ChangeOf(f_.total, f_.prev);
  card.delta_text = delta.text;
  card.delta_sign = delta.sign;
  card.period_text = PeriodLabel();
  // This comparison question is the normal one; without a comparison period the last block of the
  // method replaces it.
  Choices dig_in = Start();
  dig_in.output = "comparison";
  card.dig_in = Finish(std::move(dig_in));
  card.dig_in_question =
      absl::StrFormat("%s, %s vs %s", f_.measure_name, PeriodLabel(), CompareLabel());
  card.detail = {{"value", *f_.total}, {"unit", f_.unit}, {"compare_label", CompareLabel()}};
  if (f_.prev) {
    card.detail["previous"] = *f_.prev;
    card.detail["previous_text"] = Short(*f_.prev);
  }
  // One point makes no line, so the sparkline needs at least two.
  if (f_.trend.size() >= 2) {
    nlohmann::json values = nlohmann::json::array();
    nlohmann::json labels = nlohmann::json::array();
    for (const TrendPoint& point : f_.trend) {
      // A month without a figure goes in as null, so that values and labels stay matched by index.
      values.push_back(point.value ? nlohmann::json(*point.value) : nlohmann::json());
      labels.push_back(point.label);
    }
    card.detail["sparkline"] = values;
    card.detail["sparkline_labels"] = labels;
  }
  // A why question needs a direction. Without previous figures the sign is 0, so a brief with no
  // comparison gets none.
  if (delta.sign != 0) {
    Choices why = Start();
    why.output = "change";
    if (!f_.grouping.empty()) {
      GroupBy(why, f_.grouping);
    } else {
      GroupBy(why, f_.base->date_column, "month");
    }
    card.why = Finish(std::move(why));
    card.why_question = absl::StrFormat("Why did %s %s in %s?", answer::LowerFirst(f_.measure_name),
                                        delta.sign < 0 ? "fall" : "grow", PeriodLabel());
  }
  if (f_.no_compare) {
    const std::string since = f_.since ? answer::DayLabel(*f_.since, f_.region) : "";
    card.detail["note"] = absl::StrFormat(
        "The data starts on %s, so there is no full %s to compare with.", since, CompareLabel());
    // Starts afresh and drops the comparison, since the data does not cover that period; the
    // question then asks for a plain number.
    Choices dig_in_now = Start();
    dig_in_now.compare.reset();
    dig_in_now.output = "number";
    card.dig_in = Finish(std::move(dig_in_now));
    card.dig_in_question = absl::StrFormat("%s, %s", f_.measure_name, PeriodLabel());
  }
  return card;
}

// The verb doubles as a switch: "fall" or "grow" goes into the why question, and an empty one, as
// Top passes, leaves that question out.
BriefCard CardMaker::Group(std::string kind, std::string title, std::string verb,
                           const GroupFigure& group) const {
  BriefCard card{.kind = std::move(kind), .title = std::move(title), .value_text = group.label};
  const Delta delta = ChangeOf(group.cur, group.prev);
  card.delta_text = delta.text;
  card.delta_sign = delta.sign;
  card.period_text = PeriodLabel();
  // Filters on the key as the database returned it, not on the label, which is only for display.
  const answer::Filter only{.column = f_.grouping, .op = "=", .values = {group.key}};
  Choices dig_in = Start();
  dig_in.filters.push_back(only);
  dig_in.output = "comparison";
  card.dig_in = Finish(std::move(dig_in));
  card.dig_in_question = absl::StrFormat("%s for %s, %s vs %s", f_.measure_name, group.label,
                                         PeriodLabel(), CompareLabel());
  if (!verb.empty()) {
    Choices why = Start();
    why.filters.push_back(only);
    why.output = "change";
    // The filter already holds the grouping column to one value, so splitting by it again would
    // explain nothing. The second-best column is used instead, or months when there is none.
    if (!f_.next_grouping.empty() && f_.next_grouping != f_.grouping) {
      GroupBy(why, f_.next_grouping);
    } else {
      GroupBy(why, f_.base->date_column, "month");
    }
    card.why = Finish(std::move(why));
    card.why_question = absl::StrFormat("Why did %s %s in %s?", answer::LowerFirst(f_.measure_name),
                                        verb, group.label);
  }
  card.detail = {{"group", group.label},
                 {"grouping", f_.grouping_name},
                 {"unit", f_.unit},
                 {"compare_label", CompareLabel()}};
  if (group.cur) {
    card.detail["value"] = *group.cur;
    card.detail["value_text"] = Short(*group.cur);
  }
  if (group.prev) {
    card.detail["previous"] = *group.prev;
    card.detail["previous_text"] = Short(*group.prev);
  }
  // Going from 0 to 50 has no percentage, so change_pct is left out, while change_text below is
  // still written because both figures exist.
  if (delta.change_pct) card.detail["change_pct"] = answer::Round(1, *delta.change_pct);
  if (group.cur && group.prev) {
    card.detail["change_text"] = answer::Signed(f_.unit, *group.cur - *group.prev, f_.region);
  }
  return card;
}

// Takes the attention card's place when no group was picked as falling. The sign stays 0 and there
// is no why question.
BriefCard CardMaker::NothingFell() const {
  BriefCard card{.kind = "attention", .title = "Needs attention", .value_text = "Nothing fell"};
  card.period_text = PeriodLabel();
  Choices dig_in = Start();
  dig_in.output = "change";
  GroupBy(dig_in, f_.grouping);
  card.dig_in = Finish(std::move(dig_in));
  card.dig_in_question = absl::StrFormat("%s by %s, %s vs %s", f_.measure_name, GroupingWord(),
                                         PeriodLabel(), CompareLabel());
  card.detail = {{"grouping", f_.grouping_name},
                 {"note", "No " + GroupingWord() + " fell compared with " + CompareLabel() + "."}};
  return card;
}

// Builds on Group for the label and the detail figures, then swaps the change for a share and the
// question for a ranking. The group must have a current figure.
BriefCard CardMaker::Top(const GroupFigure& group) const {
  BriefCard card = Group("top", "Top performer", "", group);
  card.delta_sign = 0;
  card.delta_text.clear();
  // A share needs a positive total; otherwise the delta text stays empty. With 300 out of 1200 it
  // reads "25% of the total".
  if (*f_.total > 0) {
    const double share = *group.cur / *f_.total * 100;
    card.delta_text = absl::StrFormat("%.0f%% of the total", share);
    card.detail["share_pct"] = answer::Round(1, share);
  }
  Choices dig_in = Start();
  dig_in.compare.reset();
  GroupBy(dig_in, f_.grouping);
  dig_in.top = answer::Top{.n = 10};
  dig_in.output = "ranking";
  card.dig_in = Finish(std::move(dig_in));
  card.dig_in_question = absl::StrFormat("Top 10 %s by %s, %s", GroupingWord(),
                                         answer::LowerFirst(f_.measure_name), PeriodLabel());
  return card;
}

// Points into the groups of the figures given to PickGroups, so it is valid only as long as they
// are. Null means that no group qualified.
struct Picked {
  const GroupFigure* fell_most = nullptr;
  const GroupFigure* grew_fastest = nullptr;
  const GroupFigure* top = nullptr;
};

Picked PickGroups(const BriefFigures& figures) {
  double size = 0;
  auto largest = [](const GroupFigure& g) {
    // Takes the larger of the two periods, so a group that dropped from 500 to 0 still weighs 500
    // and can be called out.
    return std::max(std::fabs(g.cur.value_or(0)), std::fabs(g.prev.value_or(0)));
  };
  // The sum must be complete before the main loop, which measures each group against it. With
  // sizes 600, 390 and 10 the limit is 20, and the last group is passed over.
  for (const GroupFigure& group : figures.groups) size += largest(group);
  auto growth = [](const GroupFigure& g) { return (*g.cur - *g.prev) / *g.prev; };
  Picked picked;
  for (const GroupFigure& group : figures.groups) {
    // Stands before the size test because the top group needs only a current figure. On a tie the
    // earlier group stays.
    if (group.cur && (!picked.top || *group.cur > *picked.top->cur)) picked.top = &group;
    if (size <= 0 || largest(group) < kLargeEnoughShare * size || !group.cur || !group.prev) {
      continue;
    }
    const double move = *group.cur - *group.prev;
    // Falls compare by amount: 1000 to 800 (-200) beats 100 to 20 (-80), though the second lost a
    // larger part.
    if (move < 0 &&
        (!picked.fell_most || move < *picked.fell_most->cur - *picked.fell_most->prev)) {
      picked.fell_most = &group;
    }
    // Growth compares by rate: 100 to 150 (50 percent) beats 1000 to 1200 (20 percent). A previous
    // figure above zero keeps the division valid.
    if (*group.prev > 0 && move > 0 &&
        (!picked.grew_fastest || growth(group) > growth(*picked.grew_fastest))) {
      picked.grew_fastest = &group;
    }
  }
  return picked;
}

}  // namespace

void to_json(nlohmann::json& out, const BriefCard& card) {
  auto choices_json = [](const Choices& choices) {
    // With exceptions turned off, text that does not parse gives a discarded value instead of
    // throwing.
    return nlohmann::json::parse(choices.Json(), nullptr, false);
  };
  out = {{"kind", card.kind},
         {"title", card.title},
         {"value_text", card.value_text},
         {"delta_text", card.delta_text},
         {"delta_sign", card.delta_sign},
         {"period_text", card.period_text},
         {"dig_in", choices_json(card.dig_in)},
         {"dig_in_question", card.dig_in_question}};
  if (card.why) out["why"] = choices_json(*card.why);
  if (!card.why_question.empty()) out["why_question"] = card.why_question;
  out["detail"] = card.detail;
}

// Group averages of 10 and 20, for instance, do not add up to the overall average, so a share of
// the total would mean nothing.
bool IsAdditive(const answer::Measure& measure) {
  return measure.measure_id == 0 && measure.per.empty() && measure.over.empty() &&
         (measure.agg == "sum" || measure.agg == "count");
}

std::vector<BriefCard> BriefCards(const BriefFigures& given) {
  if (!given.base || !given.period || !given.total) return {};
  // Both the maker and the picked groups refer to this local copy, so it has to live until the
  // last card is made.
  const BriefFigures figures = given.no_compare ? WithoutPrevious(given) : given;
  const CardMaker maker(figures);
  std::vector<BriefCard> cards = {maker.Total()};
  if (figures.grouping.empty() || figures.groups.empty()) return cards;

  const Picked picked = PickGroups(figures);
  if (picked.fell_most) {
    cards.push_back(maker.Group("attention", "Needs attention", "fall", *picked.fell_most));
  } else if (!figures.no_compare) {
    cards.push_back(maker.NothingFell());
  }
  if (picked.grew_fastest) {
    cards.push_back(maker.Group("growing", "Fastest growing", "grow", *picked.grew_fastest));
  }
  // One group may appear twice, as the fastest growing and as the top performer; nothing here
  // removes the repeat.
  if (figures.additive && picked.top && *picked.top->cur > 0) {
    cards.push_back(maker.Top(*picked.top));
  }
  return cards;
}

}  // namespace ks::brief
