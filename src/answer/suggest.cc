#include "answer/suggest.h"

#include <absl/strings/str_format.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "answer/ascii.h"
#include "answer/figure_names.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

constexpr int kMainGroupingScore = 100;
constexpr int kGroupingScore = 90;
constexpr int kSampleScore = 40;
constexpr size_t kFewestSamples = 2;
constexpr size_t kMostSamples = 30;
constexpr int kIdPenalty = 60;
constexpr int kTopN = 10;
constexpr size_t kMostFollowUps = 4;

struct NameWord {
  std::string_view word;
  int score;
};
// Words in a column's name that make a good grouping; the first found counts.
constexpr std::array kNameWords = {
    NameWord{"region", 30},   NameWord{"segment", 29}, NameWord{"category", 28},
    NameWord{"branch", 27},   NameWord{"channel", 26}, NameWord{"product", 25},
    NameWord{"customer", 24}, NameWord{"city", 23},    NameWord{"state", 22},
    NameWord{"type", 21},     NameWord{"status", 20},  NameWord{"country", 19},
    NameWord{"currency", 18},
};

int Score(const VColumn& column) {
  int score = 0;
  if (column.role == "grouping") score += column.is_main ? kMainGroupingScore : kGroupingScore;
  const size_t samples = column.samples.size();
  if (samples >= kFewestSamples && samples <= kMostSamples) {
    score += kSampleScore - static_cast<int>(samples);
  }
  const std::string name = Lower(column.name);
  for (const NameWord& entry : kNameWords) {
    if (Contains(name, entry.word)) {
      score += entry.score;
      break;
    }
  }
  if (name.ends_with("_id") || name.ends_with("_code") || name.ends_with("_no") ||
      ContainsAny(name, {"gstin", "sku", "hsn"})) {
    score -= kIdPenalty;
  }
  return score;
}

std::string GrainWord(std::string_view grain) {
  return grain == "fy" ? "financial year" : std::string(grain);
}

bool HasGrain(const std::vector<Grouping>& groupings) {
  return std::any_of(groupings.begin(), groupings.end(),
                     [](const Grouping& grouping) { return !grouping.grain.empty(); });
}

bool HasFullPeriod(const Choices& choices) {
  return choices.period && !choices.period->start.empty() && !choices.period->end.empty();
}

Grouping UserGrouping(const VColumn& column) {
  return Grouping{.column = column.name, .grain = "", .from = "user"};
}

Top UserTop(bool asc) { return Top{.n = kTopN, .asc = asc, .from = "user"}; }

// The answered choices, cloned once with their notes emptied: every follow-up starts from a
// copy of them.
struct Answered {
  const Choices& choices;
  Choices base;
};

void SetOutput(Choices& choices, std::string output) {
  choices.output = std::move(output);
  choices.output_from = "user";
}

Suggestion DrillDown(const Answered& answered, const VColumn& next,
                     const std::vector<PivotRow>* rows) {
  const Choices& choices = answered.choices;
  Suggestion out{.label = "", .kind = "drill_down", .choices = answered.base};
  Choices& follow = out.choices;
  const std::string next_name = Lower(next.chat);
  const bool plain_first = !choices.groupings.empty() && choices.groupings.front().grain.empty();
  const PivotRow* first = rows != nullptr && !rows->empty() ? &rows->front() : nullptr;
  if (plain_first && first != nullptr && !first->keys.empty() && !first->keys.front().is_null() &&
      !first->labels.empty() && choices.output != "trend") {
    follow.filters.push_back(Filter{.column = choices.groupings.front().column,
                                    .op = "=",
                                    .values = {first->keys.front()},
                                    .from = "user",
                                    .rule_id = 0});
    follow.groupings = {UserGrouping(next)};
    out.label = absl::StrFormat("%s by %s", first->labels.front(), next_name);
  } else {
    follow.groupings = {UserGrouping(next)};
    out.label = absl::StrFormat("%s by %s", choices.measures.front().name, next_name);
    for (const Grouping& grouping : choices.groupings) {
      if (grouping.grain.empty()) continue;
      follow.groupings.push_back(grouping);
      follow.groupings.back().from = "user";
      StrAppend(&out.label, " by ", GrainWord(grouping.grain));
    }
  }
  follow.top.reset();
  follow.compare.reset();
  follow.share_of.clear();
  SetOutput(follow, HasGrain(follow.groupings) ? "trend" : "ranking");
  return out;
}

std::optional<Suggestion> LastYear(const Answered& answered, const Calendar& calendar) {
  const Choices& choices = answered.choices;
  if (!HasFullPeriod(choices) || choices.compare) return std::nullopt;
  std::optional<Period> year_before = calendar.YearBefore(*choices.period);
  if (!year_before) return std::nullopt;
  Suggestion out{
      .label = "Compare with " + year_before->label, .kind = "last_year", .choices = answered.base};
  Choices& follow = out.choices;
  year_before->from = "user";
  follow.compare = std::move(year_before);
  std::vector<Grouping> plain;
  for (const Grouping& grouping : follow.groupings) {
    if (!grouping.grain.empty()) continue;
    plain.push_back(grouping);
    plain.back().from = "user";
  }
  const bool grouped = !plain.empty();
  follow.groupings = std::move(plain);
  SetOutput(follow, grouped ? "change" : "comparison");
  follow.top.reset();
  follow.share_of.clear();
  return out;
}

Suggestion TopTen(const Answered& answered, const VColumn& dimension) {
  const Choices& choices = answered.choices;
  const bool was_top_ten = choices.top && choices.top->n == kTopN && !choices.top->asc &&
                           (choices.output == "ranking" || choices.output.empty());
  const std::string items = Plural(Lower(dimension.chat));
  Suggestion out{.label = (was_top_ten ? "Bottom 10 " : "Top 10 ") + items,
                 .kind = "top_n",
                 .choices = answered.base};
  Choices& follow = out.choices;
  follow.groupings = {UserGrouping(dimension)};
  SetOutput(follow, "ranking");
  follow.compare.reset();
  follow.share_of.clear();
  follow.top = UserTop(was_top_ten);
  return out;
}

std::optional<Suggestion> WhyChanged(const Answered& answered, const VColumn& dimension,
                                     const Calendar& calendar) {
  const Choices& choices = answered.choices;
  if (!HasFullPeriod(choices)) return std::nullopt;
  std::optional<Period> compare = choices.compare;
  if (!compare) {
    compare = calendar.Previous(*choices.period);
    if (!compare) return std::nullopt;
    compare->from = "user";
  }
  Suggestion out{
      .label = absl::StrFormat("Why did %s change?", LowerFirst(choices.measures.front().name)),
      .kind = "why_changed",
      .choices = answered.base};
  Choices& follow = out.choices;
  follow.compare = std::move(compare);
  follow.groupings = {UserGrouping(dimension)};
  SetOutput(follow, "change");
  follow.top.reset();
  follow.share_of.clear();
  return out;
}

}  // namespace

std::vector<const VColumn*> Dimensions(const VTable& table) {
  std::vector<std::pair<int, const VColumn*>> scored;
  for (const VColumn& column : table.Columns()) {
    if (column.personal || column.hidden || column.kind != "text" || column.role == "id" ||
        column.role == "measure") {
      continue;
    }
    const int score = Score(column);
    if (score > 0) scored.emplace_back(score, &column);
  }
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<const VColumn*> out;
  out.reserve(scored.size());
  for (const auto& [score, column] : scored) out.push_back(column);
  return out;
}

std::vector<Suggestion> AskNext(const Choices& choices, const Vocab& vocab,
                                const Calendar& calendar, const std::vector<PivotRow>* rows) {
  const VTable* table = vocab.Table(choices.table);
  if (table == nullptr || choices.measures.empty()) return {};

  std::set<std::string> used;
  for (const Grouping& grouping : choices.groupings) used.insert(Lower(grouping.column));
  for (const Filter& filter : choices.filters) used.insert(Lower(filter.column));
  const VColumn* next = nullptr;
  for (const VColumn* column : Dimensions(*table)) {
    if (!used.contains(Lower(column->name))) {
      next = column;
      break;
    }
  }

  std::vector<Suggestion> out;
  auto add = [&out](std::optional<Suggestion> suggestion) {
    if (suggestion && out.size() < kMostFollowUps) out.push_back(std::move(*suggestion));
  };
  Answered answered{.choices = choices, .base = choices.Clone()};
  answered.base.notes.clear();
  if (next != nullptr) add(DrillDown(answered, *next, rows));
  add(LastYear(answered, calendar));

  const VColumn* dimension = next;
  if (!choices.groupings.empty() && choices.groupings.front().grain.empty()) {
    dimension = table->Column(choices.groupings.front().column);
  }
  if (dimension != nullptr) {
    add(TopTen(answered, *dimension));
    add(WhyChanged(answered, *dimension, calendar));
  }
  return out;
}

}  // namespace ks::answer
