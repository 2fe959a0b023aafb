// Groups kept by how many rows or different things they have: "which routes have fewer than 60
// trips", "how many states have only one entry", "which state codes have fewer than 5 ZIP
// codes". The number is a condition on each group's count, never on a column of the rows: a
// number column named as the thing counted ("heroes with more than four legs") is a condition
// on each row, which other steps read.
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/number_words.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

std::optional<double> CountSaid(std::string_view said) {
  constexpr int kLastCountWord = 12;
  if (const std::optional<int> n = CardinalWordValue(said); n && *n <= kLastCountWord) {
    return static_cast<double>(*n);
  }
  if (said.empty() || said.size() > 9 ||
      !std::all_of(said.begin(), said.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return static_cast<double>(std::stoll(std::string(said)));
}

// The comparison that words such as "fewer than" and "at least" say; "" when none.
std::string OperatorSaid(std::string_view words) {
  if (words.starts_with("fewer") || words.starts_with("less") || words == "under") return "<";
  if (words.starts_with("more") || words == "over") return ">";
  if (words == "at least" || words.starts_with("no fewer") || words.starts_with("no less")) {
    return ">=";
  }
  if (words == "at most" || words.starts_with("no more")) return "<=";
  if (words == "exactly" || words == "only" || words == "just") return "=";
  return "";
}

// The words that call a table's rows whatever the table holds.
bool PlainRowWord(std::string_view words) {
  for (std::string_view word : {"row", "rows", "entry", "entries", "record", "records", "line",
                                "lines", "item", "items", "listing", "listings"}) {
    if (words == word) return true;
  }
  return false;
}

// The one grouping read from words inside `span`; null when none or several.
const Grouping* GroupingIn(const Road& road, ByteSpan span) {
  const Grouping* found = nullptr;
  for (const Grouping& grouping : road.out.choices.groupings) {
    const auto at = road.out.group_at.find(grouping.column);
    if (at == road.out.group_at.end() || !span.Holds(at->second)) continue;
    if (found != nullptr) return nullptr;
    found = &grouping;
  }
  return found;
}

// What each group counts when `counted` says it: the different values of a column read there,
// or the rows when it names them; nullopt when it says something else, a number column above
// all, which is a condition on each row.
// True when every sampled cell of the text column is a kind of medal ("Gold", "Silver",
// "Bronze"): each row is one medal won.
bool MedalOfEachRow(const VColumn& column) {
  return column.kind == "text" && !column.samples.empty() &&
         std::all_of(column.samples.begin(), column.samples.end(), [](const std::string& cell) {
           const std::string kind = Lower(cell);
           return kind == "gold" || kind == "silver" || kind == "bronze";
         });
}

std::optional<Measure> CountedBy(const Road& road, const VTable& table, ByteSpan counted,
                                 const Grouping& group) {
  for (const Road::Figure& figure : road.figures) {
    if (counted.Meets(figure.start, figure.end)) return std::nullopt;
  }
  if (const Grouping* column = GroupingIn(road, counted)) {
    const VColumn* found = table.Column(column->column);
    // Figures kept as text ("264.3" over several lines) are as much a figure as a number column.
    if (column->column == group.column || found == nullptr || found->kind == "number" ||
        FiguresWritten(*found) || !column->grain.empty()) {
      return std::nullopt;
    }
    // "nations with only one medal" over a column of the medal each row won counts the rows:
    // two golds are two medals, not one kind of medal. Rows with no medal would count too.
    if (MedalOfEachRow(*found)) {
      if (found->filled != table.rows) return std::nullopt;
      return Measure{.column = "*", .agg = "count", .from = "user"};
    }
    return Measure{.column = found->name, .agg = "count_distinct", .from = "user"};
  }
  const std::string_view words =
      std::string_view(road.lowered).substr(counted.start, counted.end - counted.start);
  const bool rows =
      PlainRowWord(words) ||
      std::any_of(road.row_nouns.begin(), road.row_nouns.end(), [&](const auto& noun) {
        return noun.first == counted.start && noun.second == counted.end;
      });
  if (!rows) return std::nullopt;
  return Measure{.column = "*", .agg = "count", .from = "user"};
}

// Whether `words` name `column`, in either number, an "id", "code" or "name" after its noun
// left unsaid ("routes" of route_id).
bool WordsNameColumn(std::string_view words, const VColumn& column) {
  const std::string singular = Singular(words);
  std::string name = Words(column.name);
  for (std::string_view tail : {" id", " code", " name"}) {
    if (name.ends_with(tail) && name.size() > tail.size()) {
      name.resize(name.size() - tail.size());
      break;
    }
  }
  return name == words || name == singular || Words(column.name) == singular;
}

// The grouping of "how many <groups>", which the reading took as a count of the different
// values of the column the words name; nullopt when it did not.
std::optional<Grouping> CountedGroups(const Road& road, const VTable& table, ByteSpan group,
                                      ByteSpan counted) {
  const Choices& choices = road.out.choices;
  const bool grouped_outside =
      std::any_of(choices.groupings.begin(), choices.groupings.end(), [&](const Grouping& g) {
        const auto at = road.out.group_at.find(g.column);
        return at == road.out.group_at.end() || !counted.Holds(at->second);
      });
  if (grouped_outside || choices.measures.size() != 1 ||
      choices.measures.front().agg != "count_distinct") {
    return std::nullopt;
  }
  const VColumn* column = table.Column(choices.measures.front().column);
  const std::string_view words =
      std::string_view(road.lowered).substr(group.start, group.end - group.start);
  if (column == nullptr || column->kind == "number" || !WordsNameColumn(words, *column)) {
    return std::nullopt;
  }
  return Grouping{.column = column->name, .from = "user"};
}

// True for a condition on a number column that holds the groups' threshold as said ("fewer
// than 60" read on the table's one figure while the rows are what is counted).
bool ThresholdAsRowCondition(const VTable& table, const Filter& filter, const std::string& op,
                             double value) {
  const VColumn* column = table.Column(filter.column);
  return column != nullptr && column->kind == "number" && filter.op == op &&
         filter.values.size() == 1 && filter.values.front().is_number() &&
         filter.values.front().get<double>() == value;
}

// True when nothing else was read that a condition on the groups' counts would leave aside.
// Conditions on the rows stay beside "at least one": a group has one of the rows kept exactly
// when it is among the groups of those rows ("cities with at least one UK code").
bool NothingElseRead(const Choices& choices, ByteSpan group, ByteSpan counted, const Road& road,
                     bool at_least_one) {
  if ((!choices.filters.empty() && !at_least_one) || choices.period || choices.compare ||
      !choices.share_of.empty() || !choices.columns.empty() || choices.row_place) {
    return false;
  }
  for (const Grouping& grouping : choices.groupings) {
    const auto at = road.out.group_at.find(grouping.column);
    if (at == road.out.group_at.end()) return false;
    if (!group.Holds(at->second) && !counted.Holds(at->second)) return false;
  }
  return std::all_of(choices.measures.begin(), choices.measures.end(), [](const Measure& m) {
    return m.agg == "count" || m.agg == "count_distinct";
  });
}

// True when no group can hold as many rows as the condition on its count asks: the largest
// group has at most the filled rows less the other groups, one each. "Models with at least 3
// versions" over a table that names most models once counts nothing there, and the question
// then asks about lists within the cells, which the rows do not count.
bool NoGroupCanPass(const VColumn& groups, const std::string& op, double value) {
  if (groups.distinct <= 0 || groups.filled < groups.distinct) return false;
  const auto largest = static_cast<double>(groups.filled - groups.distinct + 1);
  if (op == ">=" || op == "=") return value > largest;
  if (op == ">") return value >= largest;
  return false;
}

// True when every row holds a group of its own: each group's count is one, so "how many
// nations have only one medal" over a medal table asks of a figure within each row, not of how
// many rows a group has.
bool OneRowEach(const VTable& table, const VColumn& groups) {
  return table.rows > 1 && groups.distinct == table.rows && groups.filled == table.rows;
}

}  // namespace

void ReadGroupCounts(Road& road, const VTable* table) {
  static const RE2 kGroupCount(
      R"(^\s*(which|what|list|how\s+many)\s+([a-z0-9][a-z0-9 ]*?)\s+)"
      R"((?:have|has|had|hold|holds|contain|contains|include|includes|got|count)\s+)"
      R"((?:(fewer\s+than|less\s+than|more\s+than|over|under|at\s+least|at\s+most|no\s+more\s+than|no\s+fewer\s+than|no\s+less\s+than|exactly|only|just)\s+([0-9]+|[a-z]+)|((?:only\s+|just\s+)?a\s+single|only\s+one|just\s+one|exactly\s+one))\s+)"
      R"(([a-z0-9][a-z0-9 ]*?)(?:\s+(?:listed|recorded|registered))?(?:\s+(?:in|on)\s+(?:the|this)\s+(?:[a-z]+\s+)?(?:list|file|table|data|dataset))?\s*[?.!]*\s*$)");
  re2::StringPiece asked, group_words, comparison, number, single, counted_words;
  if (table == nullptr || !RE2::FullMatch(road.lowered, kGroupCount, &asked, &group_words,
                                          &comparison, &number, &single, &counted_words)) {
    return;
  }
  // "how many distinct cities have ...": the groups are different by being groups.
  static const RE2 kDistinct(R"(^((?:distinct|different|unique)\s+)\S)");
  re2::StringPiece distinct;
  if (RE2::PartialMatch(group_words, kDistinct, &distinct)) {
    group_words.remove_prefix(distinct.size());
  }
  const ByteSpan group = road.SpanOf(group_words);
  const ByteSpan counted = road.SpanOf(counted_words);
  const std::string_view group_said(group_words.data(), group_words.size());
  // "states or territories", "cities and towns": which column holds the groups is not sure;
  // "share of routes", "of the states": the groups are not what is asked for.
  const std::string padded = StrCat(" ", group_said, " ");
  if (Contains(padded, " or ") || Contains(padded, " and ") || Contains(padded, " of ")) return;
  std::string op = "=";
  double value = 1;
  if (single.data() == nullptr) {
    op = OperatorSaid(NormalPhrase({comparison.data(), comparison.size()}));
    const std::optional<double> said = CountSaid({number.data(), number.size()});
    if (op.empty() || !said) return;
    value = *said;
  }
  Choices& choices = road.out.choices;
  const bool how_many = asked.starts_with("how");
  std::optional<Grouping> grouping;
  if (const Grouping* read = GroupingIn(road, group)) {
    grouping = *read;
  } else if (how_many) {
    grouping = CountedGroups(road, *table, group, counted);
  }
  if (!grouping || !grouping->grain.empty()) return;
  const VColumn* groups = table->Column(grouping->column);
  if (groups != nullptr && OneRowEach(*table, *groups)) return;
  std::optional<Measure> figure = CountedBy(road, *table, counted, *grouping);
  if (!figure) return;
  if (groups != nullptr && NoGroupCanPass(*groups, op, value)) return;
  // The threshold read as a condition on each row's figure: what is counted says otherwise.
  std::vector<Filter> filters = choices.filters;
  std::erase_if(choices.filters, [&](const Filter& filter) {
    return ThresholdAsRowCondition(*table, filter, op, value);
  });
  if (!NothingElseRead(choices, group, counted, road, op == ">=" && value == 1)) {
    choices.filters = std::move(filters);
    return;
  }
  const Grouping kept = *grouping;
  road.Take(0, road.lowered.size());
  choices.having =
      Having{.column = kept.column, .figure = *figure, .op = op, .value = value, .from = "user"};
  choices.top.reset();
  choices.sort.reset();
  choices.output_from = "user";
  if (how_many) {
    // "how many states have ...": the groups kept are counted.
    choices.groupings.clear();
    choices.measures = {Measure{.column = kept.column, .agg = "count_distinct", .from = "user"}};
    choices.output = "number";
  } else {
    choices.groupings = {kept};
    choices.measures = {*figure};
    choices.output = "ranking";
  }
  road.out.hints.push_back(StrCat("“",
                                  road.question.substr(counted.start, counted.end - counted.start),
                                  "” are counted for each ", kept.column, ", and only the ",
                                  kept.column, " values whose count passes are kept"));
}

}  // namespace ks::answer::internal
