// File: brief/candidates.cc
#include "brief/candidates.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_cat.h>

#include <optional>
#include <utility>

#include "answer/assembly/semantics.h"
#include "answer/figure_names.h"
#include "base/ascii.h"
#include "brief/card_text.h"

namespace ks::brief {
namespace {

using answer::Choices;
using answer::Period;
using answer::VColumn;

// Add works out every score here from the kind's base score, the caller's bonus and these steps.
// The main table's "trend" with a money and a date column gets 96 + 5 = 101, and the same card
// from another table gets 101 - 15 = 86. A counted profile loses 25 and never gets the 5, so its
// "trend" on the main table stands at 71.
constexpr int kNotMainTable = 15;
constexpr int kCountedFigure = 25;
constexpr int kMoneyAndDate = 5;
constexpr int kTopFew = 5;
constexpr int kTopTen = 10;
// BestMonth ranks months highest first, so the limit has to cover the whole period for the worst
// month to appear at the end of the list.
constexpr int kMonthsRanked = 24;

// The columns of the profile's dims with that semantic, in order.
std::vector<const VColumn*> WithSemantic(const TableProfile& profile, std::string_view semantic) {
  std::vector<const VColumn*> out;
  for (const VColumn* column : profile.dims) {
    if (column->semantic == semantic) out.push_back(column);
  }
  return out;
}

// Null when no column has the semantic. Callers take that as a sign to drop the card or to try
// another column.
const VColumn* FirstWith(const TableProfile& profile, std::string_view semantic) {
  for (const VColumn* column : profile.dims) {
    if (column->semantic == semantic) return column;
  }
  return nullptr;
}

// The grouping most cards use: the dictionary's main grouping, else the first that is no status
// and has values, else the first.
const VColumn* MainGrouping(const TableProfile& profile) {
  for (const VColumn* column : profile.dims) {
    if (column->role == "grouping" && column->is_main) return column;
  }
  for (const VColumn* column : profile.dims) {
    if (column->semantic != "status" && ValueCount(*column) > 0) return column;
  }
  // The last resort may be a status column or one without values. Null comes back only for a
  // profile without any dims.
  return profile.dims.empty() ? nullptr : profile.dims.front();
}

// A sample value that names a settled bill ("Paid", "Closed", "Cancelled"), not one still open.
bool Settled(std::string_view value) {
  const std::string text = AsciiLower(value);
  // "Unpaid" and "Partially paid" both contain "paid", so they are ruled out here and then fail
  // the words below too. "cancel" covers both "Cancelled" and "Canceled".
  if (absl::StrContains(text, "paid") && !absl::StrContains(text, "unpaid") &&
      !absl::StrContains(text, "partial")) {
    return true;
  }
  return absl::StrContains(text, "settled") || absl::StrContains(text, "closed") ||
         absl::StrContains(text, "cancel");
}

bool ShareFits(const Choices& choices) {
  // Only the first measure is looked at. A ratio (per or over set) is refused because the groups'
  // ratios do not add up to the ratio of the whole. A nonzero measure_id is refused whatever its
  // agg says.
  if (choices.measures.empty()) return false;
  const answer::Measure& first = choices.measures.front();
  if (first.measure_id != 0 || !first.per.empty() || !first.over.empty()) return false;
  return first.agg == "sum" || first.agg == "count" || first.agg == "count_distinct";
}

bool KeptWhenCounted(std::string_view kind, const answer::Measure& measure) {
  // A count can be drawn month by month, but the other counted figures get no trend. "mix" passes
  // here and must still pass ShareFits in Add.
  if (kind == "trend") return measure.agg == "count";
  return kind == "winning" || kind == "mix" || kind == "lookup";
}

// Makes the candidates of one profile, kind by kind in generation order; the periods, names and
// base choices every kind shares are worked out once. One use per profile.
class Maker {
 public:
  // Keeps references to env and profile, so both must outlive the Maker. It reads env.vocab and
  // profile.t without a check; Candidates turns nulls away first.
  Maker(const CardEnv& env, const TableProfile& profile) : env_(env), p_(profile) {
    quarter_ = PeriodFor(env, profile, "last quarter");
    fy_ = PeriodFor(env, profile, "this FY so far");
    trend_ = TrendPeriod(env, profile);
    compared_ = ComparePeriods(env, profile);
    months_ = MonthsOf(profile);
    if (p_.qty != nullptr) {
      // The measure is built only to get its name. Without a quantity column the name stays empty,
      // which tells Add to leave "qty" unset.
      qty_name_ = answer::DefaultMeasureName(Sum(*p_.qty, ""), *p_.t);
    }
    if (p_.order != nullptr) {
      orders_word_ = PluralWords(LowerName(answer::TrimIdWord(p_.order->chat)));
    }
    g_ = MainGrouping(profile);
    // Every kind starts from a copy of this and replaces what it needs. What the profile settles
    // for the table and date column is marked "default", while groupings, tops and filters set by
    // a kind are marked "user". Without a date column both date fields stay empty.
    base_ = Choices{.v = 1,
                    .source_id = env.vocab->source_id,
                    .table = p_.t->ref,
                    .table_from = "default",
                    .measures = {p_.measure}};
    if (p_.date != nullptr) {
      base_.date_column = p_.date->name;
      base_.date_column_from = "default";
    }
  }

  // Each step adds at most one candidate or returns leaving nothing behind. The result is in this
  // order, not in order of score.
  std::vector<Candidate> Make() {
    Winning();
    Trend();
    Lookup();
    Changed();
    Slipping();
    Compare();
    StatusShare();
    Overdue();
    Ranking("geo", Geo());
    Ranking("top_customers", TopCustomer());
    BestSellers("best_sellers", false);
    BestSellers("slow_movers", true);
    Ranking("by_person", FirstWith(p_, "person"));
    Versus();
    Aov();
    AvgPrice();
    Mix();
    BestMonth();
    Units();
    Orders();
    // out_ is a member, so without the move it would be copied. It is left unusable for a second
    // call.
    return std::move(out_);
  }

 private:
  static answer::Measure Sum(const VColumn& column, std::string from) {
    return {.column = column.name, .agg = "sum", .from = std::move(from)};
  }
  static answer::Grouping By(const VColumn& column, std::string grain = "") {
    return {.column = column.name, .grain = std::move(grain), .from = "user"};
  }
  static answer::Top TopOf(int n, bool asc = false) { return {.n = n, .asc = asc, .from = "user"}; }

  Choices Base(std::string output, const std::optional<Period>& period) const {
    Choices choices = base_;
    choices.output = std::move(output);
    choices.period = period;
    return choices;
  }

  // With asc the lowest values come first, which is how slow movers share this code with best
  // sellers.
  Choices Ranked(const VColumn& column, int top, bool asc = false) const {
    Choices choices = Base("ranking", quarter_);
    choices.groupings = {By(column)};
    choices.top = TopOf(top, asc);
    return choices;
  }

  // The one way into out_. It completes the placeholder values, scores the card, drops or rewrites
  // it for counted profiles, drops shares that do not fit, and then fills the texts. The caller's
  // own "period", "qty" and "orders" are kept, but "measure", "compare" and the group words are
  // overwritten. A null group leaves the candidate's group key empty.
  void Add(std::string_view kind, Choices choices, CardParams params = {},
           const VColumn* group = nullptr, int bonus = 0) {
    const CardKind* row = FindCardKind(kind);
    // Stands in for an unknown kind, with empty texts and a base score of 0. It lives until the
    // function ends, so row may point to it.
    const CardKind empty{kind, "", "", 0, ""};
    if (row == nullptr) row = &empty;
    params["measure"] = p_.mname;
    if (!params.contains("period")) params["period"] = ShortPeriod(choices.period);
    if (choices.compare) params["compare"] = ShortPeriod(choices.compare);
    if (group != nullptr) {
      params["group"] = GroupWord(*group);
      params["groups"] = GroupsWord(*group);
    }
    // try_emplace keeps a value the caller gave: StatusShare passes "orders" with a capital first
    // letter, and BestSellers passes the measure's name when there is no quantity column.
    if (!qty_name_.empty()) params.try_emplace("qty", qty_name_);
    if (!orders_word_.empty()) params.try_emplace("orders", orders_word_);

    int score = row->base_score + bonus;
    if (!p_.main) score -= kNotMainTable;
    if (p_.counted) {
      score -= kCountedFigure;
    } else if (p_.money != nullptr && p_.date != nullptr) {
      score += kMoneyAndDate;
    }
    std::string_view subtitle = row->subtitle;
    if (p_.counted) {
      if (!KeptWhenCounted(kind, p_.measure)) return;
      if (kind != "trend") {
        // A count or an average over all the data reads better than one of a quarter.
        choices.period.reset();
        choices.date_column.clear();
        choices.date_column_from.clear();
        params["period"] = "";
      }
      // "Total" or "Share of" would read wrongly before a count or an average. With the period
      // emptied above, "{measure}, {period}" fills to "Number of orders, " and FillCard trims it
      // to "Number of orders".
      if (kind == "lookup") subtitle = "{measure}, {period}";
      if (kind == "mix") subtitle = "{measure} by {group}";
    }
    // Tests the measures the card ended up with, not the profile's. StatusShare may have swapped
    // in a distinct count of orders, which passes even when the main measure would not.
    if (choices.output == "share" && !ShareFits(choices)) return;
    // The usual template ends in "by {group}", which would leave a dangling "by" without a group.
    if (kind == "overdue" && group == nullptr) subtitle = "{measure} past its {due}";

    Candidate candidate;
    HomeCard& card = candidate.card;
    card.kind = std::string(kind);
    card.icon = std::string(row->icon);
    // Both texts must be filled before params is moved into the card below.
    card.title = FillCard(row->title, params);
    card.subtitle = FillCard(subtitle, params);
    card.params = std::move(params);
    card.choices = std::move(choices);
    card.source_id = env_.vocab->source_id;
    card.source_name = env_.vocab->source_name;
    card.table = p_.t->ref;
    card.score = score;
    if (group != nullptr) {
      card.group = group->name;
      // Lower case makes "Orders|Region" and "orders|region" one key when cards sharing a column
      // are counted.
      candidate.group = absl::AsciiStrToLower(absl::StrCat(p_.t->ref, "|", group->name));
    }
    out_.push_back(std::move(candidate));
  }

  void Winning() {
    if (g_ == nullptr) return;
    // The column the dictionary marks as main lifts the card from 100 to 104; a grouping
    // MainGrouping had to fall back on gets no bonus.
    const int bonus = g_->role == "grouping" && g_->is_main ? 4 : 0;
    Add("winning", Ranked(*g_, kTopFew), {}, g_, bonus);
  }

  void Trend() {
    // One month makes no trend. A month count of 0 does not stop the card.
    if (p_.date == nullptr || (months_ != 0 && months_ < 2)) return;
    Choices choices = Base("trend", trend_);
    choices.groupings = {By(*p_.date, "month")};
    Add("trend", std::move(choices));
  }

  // Has no condition and is kept for counted profiles too, so a profile that reaches Make gives at
  // least this one candidate.
  void Lookup() { Add("lookup", Base("number", fy_)); }

  void Changed() {
    if (p_.date == nullptr || !compared_.current || g_ == nullptr) return;
    Choices choices = Base("change", compared_.current);
    choices.compare = compared_.previous;
    choices.groupings = {By(*g_)};
    Add("changed", std::move(choices), {}, g_);
  }

  void Slipping() {
    if (p_.date == nullptr || !compared_.year_current) return;
    // Customers are preferred, then products, then the main grouping. This card compares the year
    // periods, where Changed and Compare use the current and previous ones.
    const VColumn* column = FirstWith(p_, "customer");
    if (column == nullptr) column = FirstWith(p_, "product");
    if (column == nullptr) column = g_;
    if (column == nullptr) return;
    Choices choices = Base("change", compared_.year_current);
    choices.compare = compared_.year_previous;
    choices.groupings = {By(*column)};
    choices.top = TopOf(kTopFew, true);
    Add("slipping", std::move(choices), {}, column);
  }

  void Compare() {
    if (p_.date == nullptr || !compared_.current) return;
    Choices choices = Base("comparison", compared_.current);
    choices.compare = compared_.previous;
    Add("compare", std::move(choices));
  }

  void StatusShare() {
    if (p_.status == nullptr) return;
    const std::string bad = answer::BadStatusValue(*p_.status);
    // Without a value that counts as bad there is nothing to put in the title's "{value}".
    if (bad.empty()) return;
    Choices choices = Base("share", quarter_);
    // Counting distinct orders keeps an order spread over several rows from counting more than
    // once. Without an order column the main measure stays and its name fills "{orders}".
    if (p_.order != nullptr) {
      choices.measures = {{.column = p_.order->name, .agg = "count_distinct", .from = "user"}};
    }
    choices.groupings = {By(*p_.status)};
    CardParams params{
        {"value", absl::AsciiStrToLower(bad)},
        {"orders", answer::UpperFirst(p_.order != nullptr ? orders_word_ : p_.mname)}};
    Add("status_share", std::move(choices), std::move(params), p_.status);
  }

  void Overdue();
  void Versus();
  void Mix();

  const VColumn* Geo() const {
    const std::vector<const VColumn*> places = WithSemantic(p_, "geography");
    if (places.empty()) return nullptr;
    const VColumn* best = BestOf(places);
    // The winning card already ranks by the main grouping. When the best place is that column
    // there is no geo card, even if other places exist.
    return best == g_ ? nullptr : best;
  }

  const VColumn* TopCustomer() const {
    const VColumn* customer = FirstWith(p_, "customer");
    // Left out for the same reason as in Geo: the winning card would already rank by this column.
    return customer == g_ ? nullptr : customer;
  }

  void Ranking(std::string_view kind, const VColumn* column) {
    if (column == nullptr) return;
    Add(kind, Ranked(*column, kTopTen), {}, column);
  }

  void BestSellers(std::string_view kind, bool asc) {
    const std::vector<const VColumn*> products = WithSemantic(p_, "product");
    if (products.empty()) return;
    const VColumn* best = BestProduct(products);
    Choices choices = Ranked(*best, kTopTen, asc);
    if (p_.qty != nullptr) choices.measures = {Sum(*p_.qty, "user")};
    // Add fills "qty" only when a quantity column exists, so the measure's name is given here for
    // products ranked by the main measure.
    CardParams params{{"qty", p_.qty != nullptr ? qty_name_ : p_.mname}};
    Add(kind, std::move(choices), std::move(params), best);
  }

  void Aov() {
    if (p_.money == nullptr || p_.order == nullptr || p_.measure.measure_id != 0) return;
    Choices choices = Base("number", quarter_);
    answer::Measure& measure = choices.measures.front();
    // The name and definition belong to the undivided measure, so they are cleared before it
    // becomes an amount per order. front() is valid because base_ holds exactly one measure.
    measure.name.clear();
    measure.definition.clear();
    measure.per = p_.order->name;
    Add("aov", std::move(choices), {{"orders", orders_word_}});
  }

  void AvgPrice() {
    if (p_.money == nullptr || p_.qty == nullptr || p_.measure.measure_id != 0) return;
    Choices choices = Base("number", quarter_);
    choices.measures = {
        {.column = p_.money->name, .agg = "sum", .over = p_.qty->name, .from = "user"}};
    Add("avg_price", std::move(choices));
  }

  void BestMonth() {
    // Two months would only be each other's best and worst, so three are needed; as in Trend, a
    // count of 0 passes.
    if (p_.date == nullptr || (months_ != 0 && months_ < 3)) return;
    Choices choices = Base("ranking", trend_);
    choices.groupings = {By(*p_.date, "month")};
    choices.top = TopOf(kMonthsRanked);
    Add("best_month", std::move(choices));
  }

  void Units() {
    if (p_.qty == nullptr) return;
    Choices choices = Base("number", fy_);
    choices.measures = {Sum(*p_.qty, "user")};
    Add("units", std::move(choices));
  }

  void Orders() {
    if (p_.order == nullptr) return;
    Choices choices = Base("number", fy_);
    // A distinct count, so that an order with several rows counts once.
    choices.measures = {{.column = p_.order->name, .agg = "count_distinct", .from = "user"}};
    Add("orders", std::move(choices));
  }

  const CardEnv& env_;
  const TableProfile& p_;
  std::optional<Period> quarter_, fy_, trend_;
  ComparedPeriods compared_;
  int months_ = 0;
  std::string qty_name_, orders_word_;
  // Points to one of the profile's columns, or null when it has no dims.
  const VColumn* g_ = nullptr;
  Choices base_;
  std::vector<Candidate> out_;
};

void Maker::Overdue() {
  if (p_.due == nullptr || p_.money == nullptr) return;
  absl::CivilDay as_of = env_.calendar.Today();
  // The data cannot show payments made after its last day. With data up to 31 March and today 10
  // May, only bills due before 31 March count; if the data runs past today, today is used.
  if (p_.latest && *p_.latest < as_of) as_of = *p_.latest;
  Choices choices = base_;
  choices.measures = {Sum(*p_.money, "user")};
  // Overdue bills count whatever their age, so no period is set and the date column is dropped.
  choices.date_column.clear();
  choices.date_column_from.clear();
  choices.filters = {{.column = p_.due->name,
                      .op = "<",
                      .values = {nlohmann::json(answer::FormatDay(as_of))},
                      .from = "user"}};
  // An empty paid date is the first choice for telling open bills. Failing that, the status values
  // that look settled are excluded, and with neither column the due date alone decides.
  if (p_.paid != nullptr) {
    choices.filters.push_back({.column = p_.paid->name, .op = "is_null", .from = "user"});
  } else if (p_.status != nullptr) {
    answer::Filter settled{.column = p_.status->name, .op = "not_in", .from = "user"};
    for (const std::string& value : p_.status->samples) {
      if (Settled(value)) settled.values.emplace_back(value);
    }
    // An empty list would exclude nothing, so no filter is added.
    if (!settled.values.empty()) choices.filters.push_back(std::move(settled));
  }
  const VColumn* group = FirstWith(p_, "customer");
  if (group == nullptr) group = g_;
  if (group != nullptr) {
    choices.groupings = {By(*group)};
    choices.top = TopOf(kTopTen);
    choices.output = "ranking";
  } else {
    choices.output = "number";
  }
  CardParams params{{"period", ""}, {"due", LowerName(p_.due->chat)}};
  Add("overdue", std::move(choices), std::move(params), group);
}

void Maker::Versus() {
  for (const VColumn* column : p_.dims) {
    const std::string& semantic = column->semantic;
    // These four semantics are served by cards of their own.
    if (semantic == "status" || semantic == "geography" || semantic == "customer" ||
        semantic == "product") {
      continue;
    }
    // Needs exactly two sample values, since both go into the title, as in "Online vs Retail". A
    // catch-all value or a currency makes no sensible contest.
    if (column->samples.size() != 2 || OtherBucket(column->samples[0]) ||
        OtherBucket(column->samples[1]) || IsCurrencyCol(*column)) {
      continue;
    }
    Choices choices = Base("share", quarter_);
    choices.groupings = {By(*column)};
    CardParams params{{"a", column->samples[0]}, {"b", column->samples[1]}};
    Add("versus", std::move(choices), std::move(params), column, semantic == "channel" ? 4 : 0);
    // The first column that fits ends the search, even if Add then drops the card.
    return;
  }
}

void Maker::Mix() {
  constexpr int64_t kFewestParts = 3;
  constexpr int64_t kMostParts = 12;
  std::vector<const VColumn*> order;
  for (const VColumn* column : p_.dims) {
    if (column != g_) order.push_back(column);
  }
  // The main grouping comes last because the winning card already uses it, so another column gives
  // more variety.
  if (g_ != nullptr) order.push_back(g_);
  for (const VColumn* column : order) {
    const std::string& semantic = column->semantic;
    const int64_t count = ValueCount(*column);
    // Both limits are included: 3 and 12 values pass, 2 and 13 do not. A category column scores 76
    // + 3 = 79.
    if (IsCurrencyCol(*column) || semantic == "status" || semantic == "customer" ||
        semantic == "product" || semantic == "person" || count < kFewestParts ||
        count > kMostParts) {
      continue;
    }
    Choices choices = Base("share", quarter_);
    choices.groupings = {By(*column)};
    Add("mix", std::move(choices), {}, column, semantic == "category" ? 3 : 0);
    return;
  }
}

}  // namespace

std::vector<Candidate> Candidates(const CardEnv& env, const TableProfile& profile) {
  // Maker reads both pointers unchecked, so nulls must stop here. A measure with neither an agg
  // nor an id counts as no measure.
  if (profile.t == nullptr || env.vocab == nullptr ||
      (profile.measure.agg.empty() && profile.measure.measure_id == 0)) {
    return {};
  }
  return Maker(env, profile).Make();
}

}  // namespace ks::brief
