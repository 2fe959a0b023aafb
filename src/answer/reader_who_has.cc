// The one row at an extreme of a figure, named by the table's name column: "who has the biggest
// loan" over a table of people with a Name and a Loan Amount, "which TV show has the most
// seasons" over titles of two types, one of them "TV Show". Each row is one thing, so its figure
// is its own largest or smallest, never a total over the rows that share a name. "Who earns the
// most" asks the same of the table's one figure of pay. The names may be personal: the answer's
// rows are masked for whoever may not see them, as every result is.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

bool LowRank(std::string_view rank) {
  return rank == "smallest" || rank == "lowest" || rank == "fewest" || rank == "least";
}

// True when nothing of the reading stands against a ranking of single rows.
bool PlainReading(const Road& road) {
  const Choices& choices = road.out.choices;
  return choices.groupings.empty() && !choices.top && !choices.compare && !choices.period &&
         road.out.shortcut.empty() && !road.out.wants_share && !road.out.wants_change &&
         choices.columns.empty();
}

// The one figure said by `word` alone at the front of its name ("loan" of "Loan Amount"), or by
// its whole name; null when none or several are.
const VColumn* FigureSaidBy(const VTable& table, std::string_view word) {
  static const RE2 kPlural(R"(^(.+?)s$)");
  std::string singular;
  if (!RE2::FullMatch(re2::StringPiece(word.data(), word.size()), kPlural, &singular)) {
    singular = std::string(word);
  }
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "number" || column.hidden || column.role == "id") continue;
    const std::string words = Words(column.name);
    bool said = false;
    for (const std::string_view form : {std::string_view(word), std::string_view(singular)}) {
      said = said || words == form || words == StrCat("number of ", form) ||
             words == StrCat(form, " amount") || words == StrCat(form, " count");
    }
    if (!said) continue;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

// The figure the words at [start, end) name: the one measure read there, or the one figure
// said by a free word alone; null otherwise. Takes the free word.
const VColumn* FigureAt(Road& road, const VTable& table, size_t start, size_t end) {
  const Choices& choices = road.out.choices;
  if (choices.measures.size() == 1 && road.measure_at.size() == 1 &&
      road.measure_at.front().second >= start && road.measure_at.front().second < end &&
      choices.measures.front().agg == "sum") {
    return table.Column(choices.measures.front().column);
  }
  if (!choices.measures.empty() || !road.Free(start, end)) return nullptr;
  const VColumn* figure =
      FigureSaidBy(table, std::string_view(road.lowered).substr(start, end - start));
  if (figure != nullptr) road.Take(start, end);
  return figure;
}

}  // namespace

const VColumn* PayFigure(const VTable& table) {
  static const RE2 kPay(R"(.*\b(?:salary|salaries|pay|wage|wages|income|earnings)\b.*)");
  return OnlyFigureNamed(table, kPay);
}

void RankByFigure(Road& road, const VColumn& figure, std::string_view agg, const VColumn& names,
                  bool low, size_t at) {
  Choices& choices = road.out.choices;
  choices.measures = {Measure{.column = figure.name, .agg = std::string(agg), .from = "user"}};
  choices.groupings = {Grouping{.column = names.name, .from = "user"}};
  road.out.group_at.try_emplace(names.name, at);
  choices.output = "ranking";
  choices.output_from = "user";
  choices.top = Top{.n = 1, .asc = low, .from = "user"};
  road.out.wants_rank = true;
  road.out.rank_asc = low;
}

void RankRows(Road& road, const VColumn& figure, const VColumn& names, bool low, size_t at) {
  RankByFigure(road, figure, low ? "min" : "max", names, low, at);
  road.out.hints.push_back(
      StrCat("the rows are ranked by their own ", figure.name, ", named by ", names.name));
}

void ReadWhoHasTheMost(Road& road, const VTable* table) {
  static const RE2 kWho(StrCat(
      R"(^\s*(who)\s+(?:has|had|have|holds|held|owns|owes|got)\s+the\s+)", OptionalPlaceOrdinal(),
      R"((biggest|largest|highest|greatest|smallest|lowest)\s+([a-z][a-z ]*?)\s*[?.!]?\s*$)"));
  re2::StringPiece who, rank, figure_words;
  if (table == nullptr || !PlainReading(road) ||
      !RE2::FullMatch(road.lowered, kWho, &who, &rank, &figure_words)) {
    return;
  }
  const VColumn* names = NamingColumn(*table);
  const size_t rank_at = road.OffsetOf(rank);
  if (names == nullptr || !road.Free(road.OffsetOf(who), road.OffsetOf(who) + 3) ||
      !road.Free(rank_at, rank_at + rank.size())) {
    return;
  }
  const size_t start = road.OffsetOf(figure_words);
  const VColumn* figure = FigureAt(road, *table, start, start + figure_words.size());
  if (figure == nullptr) return;
  road.Take(who);
  road.Take(rank_at, rank_at + rank.size());
  RankRows(road, *figure, *names, LowRank(std::string_view(rank.data(), rank.size())),
           road.OffsetOf(who));
}

void ReadWhoEarnsTheMost(Road& road, const VTable* table) {
  static const RE2 kWhoEarns(
      StrCat(R"(^\s*(who)\s+(earns|earned|makes|made|(?:is|was|gets|got)\s+paid)\s+(?:the\s+)?)",
             OptionalPlaceOrdinal(), R"((most|least|highest|lowest)\s*[?.!]?\s*$)"));
  re2::StringPiece who, verb, rank;
  if (table == nullptr || !PlainReading(road) || !road.out.choices.measures.empty() ||
      !RE2::FullMatch(road.lowered, kWhoEarns, &who, &verb, &rank)) {
    return;
  }
  const size_t who_at = road.OffsetOf(who);
  const size_t verb_at = road.OffsetOf(verb);
  const size_t rank_at = road.OffsetOf(rank);
  const VColumn* names = NamingColumn(*table);
  const VColumn* pay = PayFigure(*table);
  if (names == nullptr || pay == nullptr || !road.Free(who_at, who_at + who.size()) ||
      !road.Free(verb_at, verb_at + verb.size()) || !road.Free(rank_at, rank_at + rank.size())) {
    return;
  }
  road.Take(who_at, who_at + who.size());
  road.Take(verb_at, verb_at + verb.size());
  road.Take(rank_at, rank_at + rank.size());
  road.out.hints.push_back(StrCat("what a row earns is its ", pay->name));
  RankRows(road, *pay, *names, LowRank(std::string_view(rank.data(), rank.size())), who_at);
}

void ReadWhichValueHasTheMost(Road& road, const VTable* table) {
  static const RE2 kWhich(StrCat(
      R"(^\s*which\s+(.+?)\s+(?:has|had|have)\s+the\s+)", OptionalPlaceOrdinal(),
      R"((most|highest|largest|biggest|greatest|fewest|lowest|smallest|least)\s+([a-z][a-z ]*?)\s*[?.!]?\s*$)"));
  re2::StringPiece said, rank, figure_words;
  Choices& choices = road.out.choices;
  if (table == nullptr || !PlainReading(road) || choices.filters.size() != 1 ||
      !RE2::FullMatch(road.lowered, kWhich, &said, &rank, &figure_words)) {
    return;
  }
  // The rows' noun is a value of a kind column ("TV show" of type): it picks the rows ranked.
  const Filter& filter = choices.filters.front();
  const VColumn* kind = table->Column(filter.column);
  if (kind == nullptr || kind->kind != "text" || filter.op != "=" || filter.values.size() != 1 ||
      !filter.values.front().is_string() ||
      !EqualFold(filter.values.front().get<std::string>(),
                 std::string_view(said.data(), said.size()))) {
    return;
  }
  const VColumn* names = NamingColumn(*table);
  const size_t rank_at = road.OffsetOf(rank);
  if (names == nullptr || names->personal || names == kind ||
      !road.Free(rank_at, rank_at + rank.size())) {
    return;
  }
  const size_t start = road.OffsetOf(figure_words);
  const VColumn* figure = FigureAt(road, *table, start, start + figure_words.size());
  if (figure == nullptr) return;
  road.Take(rank_at, rank_at + rank.size());
  RankRows(road, *figure, *names, LowRank(std::string_view(rank.data(), rank.size())),
           road.OffsetOf(said));
}

}  // namespace ks::answer::internal
