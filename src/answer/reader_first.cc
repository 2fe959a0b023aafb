// "Which was the first X", "who was the last champion before 2000": the values of the asked
// column ranked by the year (or the date) of their rows. Only a year or date column orders rows
// in time; without one the question is left as read (a question that names the file's own order,
// "listed first", is read by ReadRowOrder). "The first pick" is the row with the lowest number of
// a column numbering the rows one by one.
#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The free word that asks for the earliest or the latest, with its bytes.
struct Edge {
  bool earliest = false;
  size_t start = 0;
  size_t end = 0;
};

// True when the words just before an edge word place the asked row beside the edge.
bool NeighbourOfEdge(std::string_view before_edge) {
  static const RE2 kNeighbour(
      R"(\b(?:before|after|prior\s+to|next\s+to|second\s+to|one\s+from)\s+(?:the\s+(?:very\s+)?)?$)");
  return RE2::PartialMatch(re2::StringPiece(before_edge.data(), before_edge.size()), kNeighbour);
}

std::optional<Edge> EdgeWord(const Road& road) {
  static const RE2 kOpening(R"(^\s*(which|who|what)\b)");
  static const RE2 kEdge(R"(\b(first|earliest|last|latest)\b)");
  if (!RE2::PartialMatch(road.lowered, kOpening)) return std::nullopt;
  std::optional<Edge> found;
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kEdge, &word)) {
    const size_t start = road.OffsetOf(word);
    if (!road.Free(start, start + word.size())) continue;
    // "the one before the last", "next to last" ask for a neighbour of the edge, not the edge.
    if (NeighbourOfEdge(std::string_view(road.lowered).substr(0, start))) return std::nullopt;
    // Two edge words ("the first and the last") ask for more than one ranking.
    if (found) return std::nullopt;
    found = Edge{.earliest = word == "first" || word == "earliest",
                 .start = start,
                 .end = start + word.size()};
  }
  return found;
}

// True when the reading so far is the asked column alone, perhaps over some rows.
bool PlainAsk(const Road& road) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  return out.shortcut.empty() && choices.measures.empty() && choices.chart.empty() &&
         !choices.compare && !choices.top && !out.wants_rank && !out.wants_share &&
         !out.wants_change && !out.wants_trend && choices.share_of.empty();
}

// The bytes of "of any" (or "of all", "among any single") when the edge word is followed by the
// ordering column's own name and then by them ("the earliest addition date of any crawler
// pattern"): the question asks for the one date at its edge, not for the pattern that holds it.
std::optional<std::pair<size_t, size_t>> EdgeOfAll(const Road& road, const Edge& edge,
                                                   const VColumn& ordering) {
  static const RE2 kOfAll(
      R"(^\s*((?:of|by|for|among|from|across)\s+(?:any|all)\s+(?:the\s+)?(?:one\s+|single\s+)?)\w)");
  std::string_view rest = std::string_view(road.lowered).substr(edge.end);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  const std::string named =
      absl::AsciiStrToLower(ordering.chat.empty() ? ordering.name : ordering.chat);
  if (named.empty() || !rest.starts_with(named)) return std::nullopt;
  rest.remove_prefix(named.size());
  re2::StringPiece phrase;
  if (!RE2::PartialMatch(re2::StringPiece(rest.data(), rest.size()), kOfAll, &phrase)) {
    return std::nullopt;
  }
  const size_t start = road.OffsetOf(phrase);
  return std::make_pair(start, start + phrase.size());
}

// True when the question opens by asking for more than one ("who were the first winners").
bool AsksSeveral(const Road& road) {
  static const RE2 kSeveral(R"(^\s*(?:who|which|what)\s+(?:were|are|have)\b)");
  return RE2::PartialMatch(road.lowered, kSeveral);
}

// The one figure at the edge over all rows.
void TakeEdgeOfAll(Road& road, const VColumn& ordering, bool earliest) {
  Choices& choices = road.out.choices;
  choices.groupings.clear();
  choices.columns.clear();
  choices.measures = {Measure{.name = ordering.name,
                              .column = ordering.name,
                              .agg = earliest ? "min" : "max",
                              .from = "user"}};
  choices.output = "number";
  choices.output_from = "user";
  road.out.group_at.clear();
  road.out.wants_rank = false;
}

// The edge's ranking shows the row asked about in place of the columns read so far: the words
// that named them named the rows.
void ForgetColumnsAsked(Road& road) {
  road.out.choices.columns.clear();
  road.out.group_at.clear();
  road.identifiers_named.clear();
  road.noun_columns.clear();
}

}  // namespace

const VColumn* TimeColumn(const VTable& table) {
  const VColumn* year = nullptr;
  const VColumn* date = nullptr;
  bool several_years = false;
  bool several_dates = false;
  for (const VColumn& column : table.Columns()) {
    if (KeptYearNumber(table, column)) {
      several_years = several_years || year != nullptr;
      year = &column;
    } else if (column.kind == "date" && !column.hidden) {
      several_dates = several_dates || date != nullptr;
      date = &column;
    }
  }
  if (year != nullptr) return several_years ? nullptr : year;
  return several_dates ? nullptr : date;
}

void RankByTime(Road& road, const VColumn& asked, const VColumn& ordering, bool earliest) {
  Choices& choices = road.out.choices;
  choices.groupings = {Grouping{.column = asked.name, .from = "user"}};
  choices.measures = {Measure{.name = ordering.name,
                              .column = ordering.name,
                              .agg = earliest ? "min" : "max",
                              .from = "user"}};
  choices.top = Top{.n = 1, .asc = earliest, .from = "user"};
  choices.output = "ranking";
  choices.output_from = "user";
  road.out.wants_rank = true;
  road.out.rank_asc = earliest;
}

void ReadFirstOrLast(Road& road, const VTable* table) {
  if (table == nullptr || road.row_order_asked || road.out.choices.row_place || !PlainAsk(road)) {
    return;
  }
  const std::optional<Edge> edge = EdgeWord(road);
  if (!edge) return;
  // "The first year of each competition" wants one figure per group, not one winner.
  static const RE2 kEachGroup(R"(\b(?:each|every|per)\b)");
  if (RE2::PartialMatch(road.lowered, kEachGroup)) return;
  const VColumn* ordering = TimeColumn(*table);
  // A question asking for a plain list has already been read as one; rank only what is asked.
  // A list of one column over the rows the values pick ("which film did X direct first") ranks
  // that column.
  const std::vector<std::string>& listed = road.out.choices.columns;
  const bool plain_list = road.out.choices.output == "list" && !listed.empty();
  const VColumn* asked = !plain_list          ? AskedColumn(road, *table)
                         : listed.size() == 1 ? table->Column(listed.front())
                                              : nullptr;
  if (ordering == nullptr || asked == nullptr || asked == ordering || asked->kind != "text" ||
      asked->personal) {
    return;
  }
  road.Take(edge->start, edge->end);
  if (const auto of_all = EdgeOfAll(road, *edge, *ordering)) {
    road.Take(of_all->first, of_all->second);
    TakeEdgeOfAll(road, *ordering, edge->earliest);
    road.out.hints.push_back(
        StrCat("the ", edge->earliest ? "earliest " : "latest ", ordering->name, " over all rows"));
    return;
  }
  ForgetColumnsAsked(road);
  RankByTime(road, *asked, *ordering, edge->earliest);
  TakeCountOfEdgeRows(road, edge->end);
  // "Who was the first lead vocalist" asks for one: two sharing the earliest year leave it
  // unsaid which came first, so that answer is declined rather than shown as a tie.
  if (road.out.choices.top && road.out.choices.top->n == 1 && road.out.rows_claimed == 0 &&
      !AsksSeveral(road)) {
    road.out.rows_claimed = 1;
  }
  road.out.hints.push_back(StrCat(asked->name, " is ranked by the ",
                                  edge->earliest ? "earliest" : "latest", " ", ordering->name));
}

bool NumbersRowsOneByOne(const VTable& table, const VColumn& column) {
  return column.kind == "number" && !column.hidden && !column.personal &&
         (column.db_type.empty() ||
          absl::AsciiStrToLower(column.db_type).find("int") != std::string::npos) &&
         table.rows > 1 && column.distinct == table.rows;
}

namespace {

// The number column named by the words at `at`, when a term of the question named it there.
const VColumn* FigureNamedAt(const Road& road, const VTable& table, size_t at) {
  for (const Road::Figure& figure : road.figures) {
    if (figure.start == at) return table.Column(figure.column);
  }
  for (const auto& [column, start] : road.measure_at) {
    if (start == at) return table.Column(column);
  }
  return nullptr;
}

// The identifier column the reading took from the words at `at` ("pick" over picks numbered 1 to
// n in turn), when one was.
const VColumn* IdentifierNamedAt(const Road& road, size_t at) {
  for (const VColumn* column : road.identifiers_named) {
    for (const std::string& name : {column->chat, Words(column->name)}) {
      if (!name.empty() && SaidAt(road, at, name)) return column;
    }
  }
  return nullptr;
}

// True when the reading so far is the numbering column alone, summed or shown, perhaps over some
// rows: what a bare "the first pick" reads as before its edge word is.
bool OnlyTheNumbering(const Road& road, const VColumn& numbering) {
  const Choices& choices = road.out.choices;
  for (const Measure& measure : choices.measures) {
    if (measure.column != numbering.name ||
        (measure.agg != "sum" && measure.agg != "max" && measure.agg != "min")) {
      return false;
    }
  }
  return road.out.shortcut.empty() && choices.measures.size() <= 1 && choices.chart.empty() &&
         !choices.compare && !choices.top && !road.out.wants_share && !road.out.wants_change &&
         !road.out.wants_trend && choices.share_of.empty() && !choices.row_place &&
         choices.groupings.size() <= 1;
}

}  // namespace

void ReadEdgeOfNumbering(Road& road, const VTable* table) {
  if (table == nullptr || road.row_order_asked) return;
  static const RE2 kOpening(R"(^\s*(which|who|what)\b)");
  static const RE2 kEdge(R"(\b(first|last)\s+([a-z]\w*))");
  // A place or a rank is a standing the rows earned ("first place"), read with its own doubts.
  static const RE2 kStanding(R"(^(?:place|position|pos|rank|ranking|standing|seed)$)");
  re2::StringPiece opening;
  if (!RE2::PartialMatch(road.lowered, kOpening, &opening)) return;
  std::optional<Edge> edge;
  const VColumn* numbering = nullptr;
  re2::StringPiece rest(road.lowered), word, next;
  while (RE2::FindAndConsume(&rest, kEdge, &word, &next)) {
    const size_t start = road.OffsetOf(word);
    if (!road.Free(start, start + word.size())) continue;
    // "the first and last pick" asks for two rows.
    if (edge || RE2::FullMatch(next, kStanding)) return;
    edge = Edge{.earliest = word == "first", .start = start, .end = start + word.size()};
    numbering = FigureNamedAt(road, *table, road.OffsetOf(next));
    if (numbering == nullptr) numbering = IdentifierNamedAt(road, road.OffsetOf(next));
  }
  // A year is a time, whose first is its earliest value and no row's label.
  if (!edge || numbering == nullptr || !NumbersRowsOneByOne(*table, *numbering) ||
      YearNumber(*numbering) || !OnlyTheNumbering(road, *numbering) ||
      NeighbourOfEdge(std::string_view(road.lowered).substr(0, edge->start))) {
    return;
  }
  // "which team had the first pick" asks for the team; a bare "who was the first pick" for the
  // rows' label, though "what was the first pick" may ask for the number itself.
  // The numbering itself, named as an identifier ("pick" over picks 1 to n), asks for no other
  // column; it is given back where the edge is not read.
  const std::vector<const VColumn*> named_before = road.identifiers_named;
  std::erase(road.identifiers_named, numbering);
  const VColumn* asked = AskedColumn(road, *table);
  if (asked == nullptr && opening != "what" && road.out.choices.groupings.empty() &&
      road.identifiers_named.empty() && road.noun_columns.empty()) {
    asked = LabelColumn(*table);
    // A label written over several lines goes on to a note ("Chuck Bednarik\n(Lottery bonus
    // pick)"), which the answer would show as part of the name.
    const auto over_lines = [](const std::string& sample) {
      return sample.find_first_of("\r\n") != std::string::npos;
    };
    if (asked != nullptr && std::ranges::any_of(asked->samples, over_lines)) asked = nullptr;
  }
  if (asked == nullptr || asked == numbering || asked->kind != "text" || asked->personal) {
    road.identifiers_named = named_before;
    return;
  }
  road.Take(edge->start, edge->end);
  ForgetColumnsAsked(road);
  RankByTime(road, *asked, *numbering, edge->earliest);
  road.out.hints.push_back(StrCat(asked->name, " is the one with the ",
                                  edge->earliest ? "lowest " : "highest ", numbering->name));
}

}  // namespace ks::answer::internal
