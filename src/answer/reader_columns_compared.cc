// Two cells of one row set against each other: "tasks whose actual hours were more than the est.
// hours", "orders shipped after the due date", "games with more home goals than away goals". Both
// columns are named, or the second alone where it is a bound set for a figure the table holds
// once: "projects over budget" (Actual above Budget), "items below their reorder level" (Stock
// below Reorder Level), "tasks that took longer than estimated" (Actual Hours above Est. Hours),
// "invoices paid late" (Paid Date after Due Date). Only numbers with numbers and dates with
// dates; a comparison word of the wrong kind ("after" of two amounts), a figure of a bound that
// more than one column may be, or a gap asked ("how far over budget") is left unread.
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// A word of the question and the bytes of `lowered` it stands on.
struct WordSaid {
  std::string word;
  size_t a = 0;
  size_t b = 0;
};

std::vector<WordSaid> WordsSaid(const Road& road) {
  static const RE2 kWord(R"(([a-z0-9]+))");
  std::vector<WordSaid> said;
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    said.push_back({std::string(word.data(), word.size()), road.OffsetOf(word),
                    road.OffsetOf(word) + word.size()});
  }
  return said;
}

// One form of each word a bound or a stock is named by, so that "estimated hours" names Est.
// Hours and "budgeted" names Budget; any other word in the singular.
std::string CanonWord(std::string_view word) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kForms = {{
      {"est", "estimate"},
      {"estimated", "estimate"},
      {"estimates", "estimate"},
      {"budgeted", "budget"},
      {"budgets", "budget"},
      {"planned", "plan"},
      {"plans", "plan"},
      {"forecasted", "forecast"},
      {"forecasts", "forecast"},
      {"targeted", "target"},
      {"targets", "target"},
      {"projected", "projection"},
      {"qty", "quantity"},
      {"quantities", "quantity"},
      {"limits", "limit"},
      {"expected", "expected"},
  }};
  for (const auto& [form, canon] : kForms) {
    if (word == form) return std::string(canon);
  }
  return Singular(word);
}

// Words that make a column a bound set for another figure of the row.
bool PlanWord(std::string_view canon) {
  static constexpr std::array<std::string_view, 12> kPlan = {
      "budget",   "plan",       "estimate", "target",   "goal",      "quota",
      "forecast", "projection", "expected", "allotted", "allowance", "limit"};
  return std::find(kPlan.begin(), kPlan.end(), canon) != kPlan.end();
}
bool StockBoundWord(std::string_view canon) {
  static constexpr std::array<std::string_view, 5> kStock = {"reorder", "minimum", "min", "par",
                                                             "safety"};
  return std::find(kStock.begin(), kStock.end(), canon) != kStock.end();
}
bool DueWord(std::string_view canon) {
  static constexpr std::array<std::string_view, 4> kDue = {"due", "deadline", "promised",
                                                           "scheduled"};
  return std::find(kDue.begin(), kDue.end(), canon) != kDue.end();
}

struct NamedColumn {
  const VColumn* column = nullptr;
  std::vector<std::string> words;  // canon words of its name
};

bool HasWord(const NamedColumn& named, std::initializer_list<std::string_view> words) {
  return std::any_of(named.words.begin(), named.words.end(), [&](const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
  });
}

// The visible number and date columns of the table with the canon words of their names.
std::vector<NamedColumn> ComparableColumns(const VTable& table) {
  std::vector<NamedColumn> named;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.personal || (column.kind != "number" && column.kind != "date")) {
      continue;
    }
    NamedColumn entry{.column = &column};
    for (const absl::string_view word :
         absl::StrSplit(Words(column.name), ' ', absl::SkipEmpty())) {
      entry.words.push_back(CanonWord(std::string_view(word.data(), word.size())));
    }
    // A few small whole numbers, one a row, may be guessed to be keys ("Away Goals" of 1, 0,
    // 3, 2): only a name of a key keeps the column from being compared.
    if (column.role == "id" && HasWord(entry, {"id", "key", "code", "no", "number", "num"})) {
      continue;
    }
    if (!entry.words.empty()) named.push_back(std::move(entry));
  }
  return named;
}

bool IsBound(const NamedColumn& named) {
  return std::any_of(named.words.begin(), named.words.end(), [&](const std::string& word) {
    return PlanWord(word) || StockBoundWord(word) ||
           (named.column->kind == "date" && DueWord(word));
  });
}

// The figure `bound` is set for: the one other column of its kind the table holds for it, the
// actual figure beside a plan ("Actual Hours" beside "Est. Hours", "Actual Spend" beside
// "Budget"), the stock beside a reorder level, the day it was done beside a due date. Null when
// none or more than one is.
const VColumn* FigureOfBound(const std::vector<NamedColumn>& columns, const NamedColumn& bound) {
  std::vector<std::string> rest;
  for (const std::string& word : bound.words) {
    if (!PlanWord(word) && !StockBoundWord(word) && !DueWord(word)) rest.push_back(word);
  }
  const bool stock = HasWord(bound, {"reorder", "minimum", "min", "par", "safety"});
  const VColumn* found = nullptr;
  for (const NamedColumn& other : columns) {
    if (other.column == bound.column || other.column->kind != bound.column->kind ||
        IsBound(other)) {
      continue;
    }
    bool fits = false;
    if (bound.column->kind == "date") {
      fits = HasWord(other, {"paid", "payment", "shipped", "ship", "shipping", "delivered",
                             "delivery", "completed", "completion", "closed", "finished",
                             "submitted", "returned", "resolved", "received", "actual"});
    } else if (stock) {
      fits = HasWord(other, {"stock", "quantity", "hand", "inventory", "available"});
    } else {
      std::vector<std::string> other_rest;
      for (const std::string& word : other.words) {
        if (word != "actual" && word != "spent" && word != "spend") other_rest.push_back(word);
      }
      const bool actual = other_rest.size() < other.words.size();
      fits = (actual && (rest.empty() || other_rest == rest || other_rest.empty())) ||
             (!rest.empty() && other.words == rest);
    }
    if (!fits) continue;
    if (found != nullptr) return nullptr;
    found = other.column;
  }
  return found;
}

// The column whose name the question's words spell from `at` on, the longest one; nullptr when
// none does. `length` is how many words it takes.
const NamedColumn* ColumnAt(const std::vector<NamedColumn>& columns,
                            const std::vector<std::string>& canon, size_t at, size_t& length) {
  const NamedColumn* found = nullptr;
  length = 0;
  for (const NamedColumn& named : columns) {
    const size_t size = named.words.size();
    if (size <= length || at + size > canon.size()) continue;
    if (std::equal(named.words.begin(), named.words.end(), canon.begin() + at)) {
      found = &named;
      length = size;
    }
  }
  return found;
}

// The date column a past participle names by its first word ("shipped" for Ship Date, "paid"
// for Paid Date); null when none or several do.
const NamedColumn* DateOfVerb(const std::vector<NamedColumn>& columns, std::string_view verb) {
  if (!verb.ends_with("ed") && verb != "paid" && verb != "sent") return nullptr;
  std::string stem(verb);
  if (stem.ends_with("pped")) {
    stem.resize(stem.size() - 3);
  } else if (stem.ends_with("ed")) {
    stem.resize(stem.size() - 2);
  }
  const NamedColumn* found = nullptr;
  for (const NamedColumn& named : columns) {
    if (named.column->kind != "date") continue;
    const std::string& first = named.words.front();
    if (first != verb && first != stem && first != StrCat(stem, "e") &&
        first != StrCat(stem, "y") && first != StrCat(stem, "ment")) {
      continue;
    }
    if (found != nullptr) return nullptr;
    found = &named;
  }
  return found;
}

// A comparison said in words: the words, its operator, and whether it speaks of dates or of
// amounts.
struct Comparison {
  std::array<std::string_view, 3> words;
  std::string_view op;
  bool of_dates;
};

constexpr std::array<Comparison, 27> kComparisons = {{
    {{"more", "than"}, ">", false},
    {{"greater", "than"}, ">", false},
    {{"higher", "than"}, ">", false},
    {{"larger", "than"}, ">", false},
    {{"bigger", "than"}, ">", false},
    {{"longer", "than"}, ">", false},
    {{"in", "excess", "of"}, ">", false},
    {{"over"}, ">", false},
    {{"above"}, ">", false},
    {{"exceed"}, ">", false},
    {{"exceeds"}, ">", false},
    {{"exceeded"}, ">", false},
    {{"less", "than"}, "<", false},
    {{"fewer", "than"}, "<", false},
    {{"lower", "than"}, "<", false},
    {{"smaller", "than"}, "<", false},
    {{"shorter", "than"}, "<", false},
    {{"under"}, "<", false},
    {{"below"}, "<", false},
    {{"within"}, "<=", false},
    {{"at", "least"}, ">=", false},
    {{"at", "most"}, "<=", false},
    {{"after"}, ">", true},
    {{"later", "than"}, ">", true},
    {{"past"}, ">", true},
    {{"before"}, "<", true},
    {{"earlier", "than"}, "<", true},
}};

// The comparison said from word `at` on; `length` is how many words it takes.
const Comparison* ComparisonAt(const std::vector<WordSaid>& said, size_t at, size_t& length) {
  for (const Comparison& comparison : kComparisons) {
    size_t size = 0;
    while (size < comparison.words.size() && !comparison.words[size].empty()) ++size;
    if (at + size > said.size()) continue;
    bool same = true;
    for (size_t index = 0; index < size && same; ++index) {
      same = said[at + index].word == comparison.words[index];
    }
    if (same) {
      length = size;
      return &comparison;
    }
  }
  return nullptr;
}

bool AnyOf(std::string_view word, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// The comparison whose first word is said at `at` with a figure before its "than" ("more home
// goals than away goals"); null when another word is said there.
const Comparison* SplitComparisonAt(const std::vector<WordSaid>& said, size_t at) {
  if (at + 1 >= said.size() || said[at + 1].word == "than" ||
      !AnyOf(said[at].word, {"more", "fewer", "less"})) {
    return nullptr;
  }
  for (const Comparison& comparison : kComparisons) {
    if (comparison.words[0] == said[at].word && comparison.words[1] == "than") return &comparison;
  }
  return nullptr;
}

// Words that may stand between a figure and how it compares ("actual hours were more than",
// "stock has fallen below", "spend that went over").
bool LinkingWord(std::string_view word) {
  return AnyOf(
      word,
      {"is",     "are",    "was",   "were",    "be",       "been",   "being",   "has",   "have",
       "had",    "that",   "which", "went",    "gone",     "go",     "goes",    "came",  "come",
       "comes",  "ran",    "run",   "runs",    "still",    "got",    "get",     "gets",  "fell",
       "fallen", "fall",   "falls", "dropped", "drop",     "drops",  "rose",    "risen", "rise",
       "rises",  "stayed", "stay",  "stays",   "remained", "remain", "remains", "ended", "end",
       "ends",   "took",   "take",  "takes",   "cost",     "costs"});
}

bool Determiner(std::string_view word) {
  return AnyOf(word, {"the", "their", "its", "his", "her", "our", "a", "an", "own"});
}

// A gap or a ranking asked of how far the cells are apart ("how far over budget", "the most
// over budget"): no condition answers it.
bool GapWord(std::string_view word) {
  return AnyOf(word, {"most", "least", "much", "far", "furthest", "farthest", "biggest", "largest",
                      "smallest", "many"});
}

// What was read: the figure kept, the bound it is set against, and the words said.
struct ColumnsCompared {
  const VColumn* figure = nullptr;
  const VColumn* bound = nullptr;
  std::string_view op;
  size_t start = 0;
  size_t end = 0;
  // The bytes of the columns' names as said, which their terms may have taken.
  std::vector<ByteSpan> names;
  // A gap of the two was asked ("the most over budget", "how far over budget"), which no
  // condition answers.
  bool gap_asked = false;
  // The figure set against the bound is not named ("over budget", "paid late").
  bool figure_unsaid = false;
};

// The comparison of two columns said in the question; nullopt when none is, or when the words
// leave it unsure.
std::optional<ColumnsCompared> FindColumnsCompared(const Road& road, const VTable& table) {
  const std::vector<WordSaid> said = WordsSaid(road);
  const std::vector<NamedColumn> columns = ComparableColumns(table);
  if (columns.size() < 2) return std::nullopt;
  std::vector<std::string> canon;
  for (const WordSaid& word : said) canon.push_back(CanonWord(word.word));
  for (size_t at = 0; at < said.size(); ++at) {
    // "more home goals than away goals": the figure between the two words of the comparison.
    const NamedColumn* figure = nullptr;
    size_t figure_at = 0;
    size_t figure_length = 0;
    size_t compare_length = 0;
    size_t bound_at = 0;
    const Comparison* comparison = nullptr;
    if (const Comparison* split = SplitComparisonAt(said, at); split != nullptr) {
      size_t length = 0;
      const NamedColumn* inner = ColumnAt(columns, canon, at + 1, length);
      if (inner != nullptr && at + 1 + length < said.size() &&
          said[at + 1 + length].word == "than" && road.Free(said[at].a, said[at].b) &&
          road.Free(said[at + 1 + length].a, said[at + 1 + length].b)) {
        comparison = split;
        figure = inner;
        figure_at = at + 1;
        figure_length = length;
        compare_length = 1;
        bound_at = at + 2 + length;
      }
    }
    if (comparison == nullptr) {
      comparison = ComparisonAt(said, at, compare_length);
      if (comparison == nullptr || !road.Free(said[at].a, said[at + compare_length - 1].b)) {
        continue;
      }
      bound_at = at + compare_length;
    }
    const bool gap_asked = at > 0 && GapWord(said[at - 1].word);
    while (bound_at < said.size() && Determiner(said[bound_at].word)) ++bound_at;
    if (bound_at >= said.size()) continue;
    size_t bound_length = 0;
    const NamedColumn* bound = ColumnAt(columns, canon, bound_at, bound_length);
    // "longer than estimated", "more than budgeted": the bound said by its own word alone.
    if (bound == nullptr && PlanWord(canon[bound_at])) {
      for (const NamedColumn& named : columns) {
        if (!IsBound(named) || !HasWord(named, {canon[bound_at]})) continue;
        if (bound != nullptr) return std::nullopt;
        bound = &named;
      }
      bound_length = 1;
    }
    if (bound == nullptr) continue;
    const ByteSpan bound_said{said[bound_at].a, said[bound_at + bound_length - 1].b};
    size_t start_at = at;
    // The figure said before the comparison, past its linking words.
    size_t before = at;
    while (before > 0 && LinkingWord(said[before - 1].word) && at - before < 3) --before;
    if (figure == nullptr) {
      for (size_t from = before; from-- > 0 && before - from <= 4;) {
        size_t length = 0;
        const NamedColumn* named = ColumnAt(columns, canon, from, length);
        if (named != nullptr && from + length == before) {
          figure = named;
          figure_at = from;
          figure_length = length;
          break;
        }
      }
      if (figure == nullptr && before > 0) {
        figure = DateOfVerb(columns, said[before - 1].word);
        if (figure != nullptr) {
          figure_at = before - 1;
          figure_length = 1;
        }
      }
      if (figure != nullptr) start_at = figure_at;
    }
    if (figure == nullptr && IsBound(*bound)) {
      const VColumn* of_bound = FigureOfBound(columns, *bound);
      if (of_bound == nullptr || comparison->of_dates != (of_bound->kind == "date")) {
        return std::nullopt;
      }
      return ColumnsCompared{.figure = of_bound,
                             .bound = bound->column,
                             .op = comparison->op,
                             .start = said[before].a,
                             .end = said[bound_at + bound_length - 1].b,
                             .names = {bound_said},
                             .gap_asked = gap_asked,
                             .figure_unsaid = true};
    }
    if (figure == nullptr || figure->column == bound->column ||
        figure->column->kind != bound->column->kind ||
        comparison->of_dates != (bound->column->kind == "date")) {
      return std::nullopt;
    }
    return ColumnsCompared{
        .figure = figure->column,
        .bound = bound->column,
        .op = comparison->op,
        .start = said[start_at].a,
        .end = said[bound_at + bound_length - 1].b,
        .names = {bound_said, {said[figure_at].a, said[figure_at + figure_length - 1].b}},
        .gap_asked = gap_asked};
  }
  // "paid late", "delivered late": the day done after the one due.
  for (size_t at = 1; at < said.size(); ++at) {
    if (said[at].word != "late" || !road.Free(said[at].a, said[at].b)) continue;
    if (GapWord(said[at - 1].word)) return std::nullopt;
    const NamedColumn* figure = DateOfVerb(columns, said[at - 1].word);
    const NamedColumn* due = nullptr;
    for (const NamedColumn& named : columns) {
      if (named.column->kind != "date" || !IsBound(named)) continue;
      if (due != nullptr) return std::nullopt;
      due = &named;
    }
    if (due == nullptr) return std::nullopt;
    const VColumn* done = figure != nullptr ? figure->column : FigureOfBound(columns, *due);
    if (done == nullptr || done == due->column) return std::nullopt;
    return ColumnsCompared{
        .figure = done,
        .bound = due->column,
        .op = ">",
        .start = said[figure != nullptr ? at - 1 : at].a,
        .end = said[at].b,
        .names = {{said[at - 1].a, figure != nullptr ? said[at - 1].b : said[at - 1].a}},
        .figure_unsaid = true};
  }
  return std::nullopt;
}

// True when the hit stands within the name of one of the two columns as said ("home" of Home
// Team inside "home goals").
bool WithinNames(const ColumnsCompared& found, const Hit& hit) {
  return std::any_of(found.names.begin(), found.names.end(), [&](const ByteSpan& name) {
    return hit.a >= name.start && hit.b <= name.end;
  });
}

// True when each byte of [start, end) is free or a term among `hits` within the columns' names.
bool FreeButColumns(const Road& road, const std::vector<Hit>& hits, const ColumnsCompared& found) {
  for (size_t at = found.start; at < found.end; ++at) {
    if (!road.taken[at]) continue;
    const bool of_names = std::any_of(hits.begin(), hits.end(), [&](const Hit& hit) {
      return hit.a <= at && at < hit.b && WithinNames(found, hit);
    });
    if (!of_names) return false;
  }
  return true;
}

}  // namespace

void ReadColumnsCompared(Road& road, const VTable* table, std::vector<Hit>& measures,
                         std::vector<Hit>& columns) {
  if (table == nullptr) return;
  const std::optional<ColumnsCompared> found = FindColumnsCompared(road, *table);
  if (!found) return;
  // Rows counted, listed or taken as a share; a yes or no of one row of two figures named ("did
  // they score more goals than they conceded in 1999") is another reading's, and one of a bound
  // ("was Apollo over budget") is read by none.
  static const RE2 kRowsAsked(
      R"(^\s*(?:(?:in|on|for)\s+)?(?:how\s+many|which|what|list|show|name|count|find|give)\b)");
  const bool rows_asked = RE2::PartialMatch(road.lowered, kRowsAsked);
  // "how many more bronze than gold" is a gap of two figures named, which another reading takes.
  if (found->figure_unsaid && (found->gap_asked || !rows_asked)) {
    road.columns_compared_unsure = true;
    return;
  }
  if (found->gap_asked || !rows_asked) return;

  std::vector<Hit> hits = measures;
  hits.insert(hits.end(), columns.begin(), columns.end());
  if (!FreeButColumns(road, hits, *found)) return;
  const auto within = [&](const Hit& hit) { return WithinNames(*found, hit); };
  std::erase_if(measures, within);
  std::erase_if(columns, within);
  road.Take(found->start, found->end);
  road.out.choices.filters.push_back(Filter{.column = found->figure->name,
                                            .op = std::string(found->op),
                                            .values = {ColumnReference(found->bound->name)},
                                            .from = "user"});
  road.out.hints.push_back(
      StrCat("“", road.question.substr(found->start, found->end - found->start),
             "” keeps the rows whose ", found->figure->name, " ",
             OperatorLabel(found->op).value_or(found->op), " their own ", found->bound->name));
}

}  // namespace ks::answer::internal
