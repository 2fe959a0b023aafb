// The top one of the rows themselves, asked by the noun of what the rows are: "which pokemon
// has the highest base experience" over a table of pokemon ranks the rows by their own names,
// and "the lowest melting point of any element" is the smallest over every row. The noun is
// the table's own name, or a free noun where the table names its rows in a column called name
// or title and no column or cell says the noun.
#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "answer/table_terms.h"
#include "answer/total_rows.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// A label column tells the rows apart when at least this share of them hold a value of their
// own (one in two).
constexpr int64_t kRowsPerLabel = 2;

}  // namespace

// Nouns of what rows belong to or are sorted by, never the rows' own things: a table of players
// asked "which country" has the country in a column whose name may not say so.
bool NamesAGroupOfRows(std::string_view word) {
  static constexpr std::array<std::string_view, 36> kGroups = {
      "country",    "nation",   "state",     "city",     "town",   "region",
      "province",   "county",   "continent", "district", "area",   "place",
      "location",   "team",     "club",      "company",  "firm",   "group",
      "department", "category", "type",      "kind",     "class",  "year",
      "month",      "day",      "week",      "season",   "decade", "century",
      "league",     "division", "party",     "school",   "brand",  "manufacturer"};
  return std::find(kGroups.begin(), kGroups.end(), word) != kGroups.end();
}

namespace {

// The shortest word that says itself at the start of a longer one ("metal" of "metallic"); a
// shorter one says itself only whole or in the plural ("car" of "cars", never of "carb").
constexpr size_t kShortestStart = 4;

// True when the letters after a short word make another word of it, not its plural.
bool OtherWordAfter(std::string_view rest) {
  size_t letters = 0;
  while (letters < rest.size() && absl::ascii_isalnum(static_cast<unsigned char>(rest[letters]))) {
    ++letters;
  }
  const std::string_view tail = rest.substr(0, letters);
  return !tail.empty() && tail != "s" && tail != "es";
}

// True when a word of `text` begins with `word` ("alkali metal" beside "metal").
bool AnyWordBeginsWith(std::string_view text, std::string_view word) {
  const std::string lower = Lower(text);
  for (size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1)) {
    if (at != 0 && absl::ascii_isalnum(static_cast<unsigned char>(lower[at - 1]))) continue;
    if (word.size() >= kShortestStart ||
        !OtherWordAfter(std::string_view(lower).substr(at + word.size()))) {
      return true;
    }
  }
  return false;
}

}  // namespace

// True when no column's name and no sampled cell says the word, nor its singular: it then names
// nothing the table holds but may name what its rows are.
bool SaidNowhereInTable(const VTable& table, std::string_view word) {
  const std::string singular = Singular(word);
  for (const VColumn& column : table.Columns()) {
    if (column.hidden) continue;
    if (AnyWordBeginsWith(Words(column.name), singular) ||
        AnyWordBeginsWith(column.chat, singular)) {
      return false;
    }
    for (const std::string& sample : column.samples) {
      if (AnyWordBeginsWith(sample, singular)) return false;
    }
  }
  return true;
}

namespace {

// True when the noun is said only as the first word of longer column names ("game site" of a list
// of games told apart by date): those columns say what each row's game has, so the rows are
// games. No sampled cell may say it.
bool SaidOnlyAsOwnerOfColumns(const VTable& table, std::string_view word) {
  const std::string singular = Singular(word);
  bool said = false;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden) continue;
    for (const std::string& sample : column.samples) {
      if (AnyWordBeginsWith(sample, singular)) return false;
    }
    for (const std::string& name : {Words(column.name), Lower(column.chat)}) {
      if (!AnyWordBeginsWith(name, singular)) continue;
      if (!name.starts_with(StrCat(singular, " "))) return false;
      said = true;
    }
  }
  return said;
}

bool OfTableName(const VTable& table, std::string_view word) {
  const std::string singular = Singular(word);
  const std::vector<std::string> name = TableNameWords(table);
  return std::any_of(name.begin(), name.end(),
                     [&](const std::string& part) { return Singular(part) == singular; });
}

bool NounHitAt(const std::vector<Hit>& nouns, size_t start) {
  return std::any_of(nouns.begin(), nouns.end(), [&](const Hit& noun) { return noun.a == start; });
}

// A text column called identifier or label whose values tell the rows apart.
const VColumn* IdentifierColumn(const VTable& table) {
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "text" || column.hidden || column.personal) continue;
    const std::string words = Words(column.name);
    if (words != "identifier" && words != "label") continue;
    if (column.distinct > 0 && column.distinct * kRowsPerLabel < table.rows) return nullptr;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

// True when the lowered `lower` holds the lowered `piece` as whole words and more besides
// ("volta zip" holds "zip").
bool HoldsAsWords(std::string_view lower, std::string_view piece) {
  if (piece.empty() || lower.size() <= piece.size()) return false;
  for (size_t at = lower.find(piece); at != std::string::npos; at = lower.find(piece, at + 1)) {
    const size_t end = at + piece.size();
    const bool starts = at == 0 || lower[at - 1] == ' ';
    const bool ends = end == lower.size() || lower[end] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

// The fewest sampled cells that show one column's names inside another's.
constexpr size_t kFewestHeldSamples = 3;

// True when each sampled cell of `part` stands inside a sampled cell of `whole`, as the model
// of a car stands in its full name ("Zip" in "Volta Zip").
bool CellsHeldIn(const VColumn& part, const VColumn& whole) {
  if (part.samples.size() < kFewestHeldSamples) return false;
  std::vector<std::string> fulls;
  fulls.reserve(whole.samples.size());
  for (const std::string& full : whole.samples) fulls.push_back(Lower(full));
  return std::ranges::all_of(part.samples, [&](const std::string& cell) {
    const std::string piece = Lower(cell);
    return std::ranges::any_of(fulls,
                               [&](const std::string& full) { return HoldsAsWords(full, piece); });
  });
}

// Of two text columns that each name every row ("Make" = "Volta Zip" beside "Model" = "Zip"),
// the one whose cells hold the other's: the fuller name is the one a person is shown. Null when
// the table has no two such columns, or neither holds the other.
const VColumn* FullerOfTwoNamingColumns(const VTable& table) {
  std::vector<const VColumn*> naming;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.kind != "text" || column.personal || column.role == "id" ||
        !column.text_date.empty() || !EachOnItsOwnRow(table, column)) {
      continue;
    }
    naming.push_back(&column);
  }
  if (naming.size() != 2) return nullptr;
  const bool first_fuller = CellsHeldIn(*naming[1], *naming[0]);
  const bool second_fuller = CellsHeldIn(*naming[0], *naming[1]);
  if (first_fuller == second_fuller) return nullptr;
  return first_fuller ? naming[0] : naming[1];
}

}  // namespace

std::optional<std::pair<size_t, size_t>> NounAfterWhich(const Road& road) {
  static const RE2 kWhich(R"(^\s*(?:which|what)\s+(?:\d+\s+)?([a-z]{3,})\b)");
  re2::StringPiece noun;
  if (!RE2::PartialMatch(road.lowered, kWhich, &noun)) return std::nullopt;
  const size_t start = road.OffsetOf(noun);
  return std::pair{start, start + noun.size()};
}

const VColumn* GroupingAskedAfterWhich(const Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  const std::optional<std::pair<size_t, size_t>> noun = NounAfterWhich(road);
  if (!noun || choices.groupings.size() != 1 || !choices.groupings.front().grain.empty()) {
    return nullptr;
  }
  const auto grouped = road.out.group_at.find(choices.groupings.front().column);
  if (grouped == road.out.group_at.end() || grouped->second != noun->first) return nullptr;
  const VColumn* column = table.Column(choices.groupings.front().column);
  if (column == nullptr || column->kind != "text" || column->personal) return nullptr;
  return column;
}

const VColumn* ColumnOfRowNoun(const Road& road, const VTable& table,
                               const std::vector<Hit>& nouns) {
  const VColumn* found = nullptr;
  for (const Hit& noun : nouns) {
    if (noun.term->table != &table) continue;
    const std::string said = Singular(road.lowered.substr(noun.a, noun.b - noun.a));
    for (const VColumn& column : table.Columns()) {
      if (column.kind != "text" || column.hidden || column.personal) continue;
      if (Singular(Words(column.name)) != said && Singular(Lower(column.chat)) != said) continue;
      if (found != nullptr && found != &column) return nullptr;
      found = &column;
    }
  }
  return found;
}

bool TwoColumnsMayBeCounted(const Road& road, const VTable& table, std::string_view counted) {
  static const RE2 kCounted(
      R"(\b(?:different|distinct|unique)\s+([a-z]+(?:\s+[a-z]+)+)\s+(?:are|were|is|was)\b)");
  re2::StringPiece words;
  if (!RE2::PartialMatch(road.lowered, kCounted, &words)) return false;
  std::string initials;
  bool word_start = true;
  for (const char c : words) {
    if (word_start && c != ' ') initials.push_back(c);
    word_start = c == ' ';
  }
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return !column.hidden && column.name != counted && Words(column.name) == initials;
  });
}

namespace {

const VColumn* WorkOutRowLabelColumn(const VTable& table) {
  const std::vector<const VColumn*> names = NameColumns(table);
  if (names.size() == 1) return names.front();
  if (!names.empty()) return nullptr;
  if (const VColumn* naming = NamingColumn(table)) return naming;
  if (const VColumn* identifier = IdentifierColumn(table)) return identifier;
  return FullerOfTwoNamingColumns(table);
}

}  // namespace

const VColumn* RowLabelColumn(const VTable& table) {
  return KeptColumnAt(table, table.Terms().row_label_column.Get(
                                 [&] { return KeptIndexOf(table, WorkOutRowLabelColumn(table)); }));
}

const VColumn* RowsAskedAfterWhich(Road& road, const VTable& table, const std::vector<Hit>& nouns) {
  const std::optional<std::pair<size_t, size_t>> noun = NounAfterWhich(road);
  if (!noun) return nullptr;
  if (const VColumn* label = RowsNamedByNoun(road, table, nouns, noun->first, noun->second)) {
    return label;
  }
  // "which car" over a table named fleetcars: the table's own noun, where no column is headed as
  // the rows' names, names them by the first column, which alone names each row.
  const auto [start, end] = *noun;
  const std::string_view word = std::string_view(road.lowered).substr(start, end - start);
  // The noun may close a name run together ("car" of fleetcars).
  const std::string singular = Singular(word);
  const std::vector<std::string> name = TableNameWords(table);
  // A noun of what rows belong to or of a time ("day" of holidays) closes a name by chance.
  const bool closes_name =
      !NamesAGroupOfRows(singular) && std::ranges::any_of(name, [&](const std::string& part) {
        return Singular(part).ends_with(singular);
      });
  if (!NounHitAt(nouns, start) && !closes_name) return nullptr;
  // Of two columns that name each row, the one whose cells hold the other's.
  const VColumn* label = FirstColumnNamingEachRow(table);
  if (label == nullptr) label = FullerOfTwoNamingColumns(table);
  if (label == nullptr || !TotalRowsSurelyLeftOut(table)) return nullptr;
  if (road.Free(start, end)) road.Take(start, end);
  return label;
}

const VColumn* RowsNamedByNoun(Road& road, const VTable& table, const std::vector<Hit>& nouns,
                               size_t start, size_t end) {
  const std::string_view word = std::string_view(road.lowered).substr(start, end - start);
  // The names of people are shown to few: the rows are never ranked by them here.
  // "which city" over a table of cities with a column city: that column names them.
  if (NounHitAt(nouns, start)) {
    if (const VColumn* named = ColumnOfRowNoun(road, table, nouns)) return named;
  }
  const VColumn* label = RowLabelColumn(table);
  if (label == nullptr) label = ExportRowNames(table);
  const bool keyed = label == nullptr;
  if (keyed) label = RowKeyColumn(table, Singular(word));
  if (label == nullptr || label->personal) return nullptr;
  if (NounHitAt(nouns, start)) return label;
  if (OfTableName(table, word)) {
    if (road.Free(start, end)) road.Take(start, end);
    return label;
  }
  // A free noun names the rows only beside a column that names them ("name", "title"), and only
  // where it names nothing the table holds.
  const std::string singular = Singular(word);
  if (label == IdentifierColumn(table) || !road.Free(start, end) || IsStopWord(word) ||
      (NamesAGroupOfRows(singular) && !GroupNounNamesExportRows(table, *label, singular)) ||
      (!SaidNowhereInTable(table, word) && !(keyed && SaidOnlyAsOwnerOfColumns(table, word)))) {
    return nullptr;
  }
  road.Take(start, end);
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                  "” are the rows, named by ", label->name));
  return label;
}

void ReadLabelOfRows(Road& road, const VTable* table, const std::vector<Hit>& nouns) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table == nullptr || !choices.groupings.empty() || choices.measures.size() != 1 ||
      choices.measures.front().column == "*" || !out.wants_rank || choices.compare ||
      out.wants_share || out.wants_change || !out.shortcut.empty()) {
    return;
  }
  // "which pokemon has the highest base experience": the rank word stands right before the
  // one figure read, said once, or before "amount of" it.
  const std::string& column = choices.measures.front().column;
  std::vector<size_t> said_at;
  for (const Road::Figure& figure : road.figures) {
    if (figure.column == column) said_at.push_back(figure.start);
  }
  static const RE2 kRankBefore(
      R"(\b(?:the\s+)?(most|highest|largest|biggest|greatest|lowest|smallest|least|fewest)\s+)"
      R"((?:(?:amount|number)\s+of\s+)?$)");
  re2::StringPiece rank;
  if (said_at.size() != 1 ||
      !RE2::PartialMatch(re2::StringPiece(road.lowered.data(), said_at.front()), kRankBefore,
                         &rank)) {
    return;
  }
  const size_t rank_at = road.OffsetOf(rank);
  const VColumn* label = RowsAskedAfterWhich(road, *table, nouns);
  // "who had the most goals in 2008" ranks whoever the rows are among the rows picked, as
  // "which player" does; with no condition the row with the most is read elsewhere.
  if (label == nullptr && !choices.filters.empty()) {
    // Names of its own column said ("A or B") set those rows against each other, read elsewhere.
    const VColumn* who = ColumnOfWho(road, *table);
    const auto on_who = [&](const Filter& filter) { return EqualFold(filter.column, who->name); };
    if (who != nullptr && std::none_of(choices.filters.begin(), choices.filters.end(), on_who)) {
      label = who;
    }
  }
  if (label == nullptr || label->personal) return;
  // "which 3 pokemon give the most": the count said took the rank word's place.
  if (road.Free(rank_at, rank_at + rank.size())) road.Take(rank_at, rank_at + rank.size());
  GroupRowsBy(road, *label);
  // "what game had the highest attendance" asks for one row, as "which" does.
  if (!choices.top) choices.top = Top{.n = 1, .asc = out.rank_asc, .from = "user"};
  out.hints.push_back(StrCat("the rows are ranked by ", label->name));
}

namespace {

// True when a year or date column is named for `noun` alone ("forecast" of forecastYear,
// "order" of Order Date) and no other column holds the word: each row is one such thing, dated.
bool DatesEachRowAs(const VTable& table, std::string_view noun) {
  const VColumn* dated = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden) continue;
    const std::string words = Words(column.name);
    const bool named = words == StrCat(noun, " year") || words == StrCat(noun, " date");
    if (named && (YearNumber(column) || column.kind == "date")) {
      if (dated != nullptr) return false;
      dated = &column;
    } else if ((" " + words + " ").find(StrCat(" ", noun, " ")) != std::string::npos) {
      return false;
    }
  }
  return dated != nullptr;
}

}  // namespace

void ReadExtremeOfAnyRow(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.measures.size() != 1 || !choices.groupings.empty() ||
      choices.top ||
      (choices.measures.front().agg != "min" && choices.measures.front().agg != "max")) {
    return;
  }
  // "the lowest melting point of any element": one noun closing the question, which no column
  // nor cell says, names the rows the extreme is over.
  static const RE2 kAnyRow(
      R"(\b(?:of|by|for|among|from|on|in|across)\s+any\s+(?:(one|single)\s+)?([a-z]{3,})\s*[?.!]?\s*$)");
  re2::StringPiece one;
  re2::StringPiece noun;
  if (!RE2::PartialMatch(road.lowered, kAnyRow, &one, &noun)) return;
  const size_t start = road.OffsetOf(noun);
  const std::string_view word(noun.data(), noun.size());
  // "in any single period", the period read already or a word of no column: "single" only says
  // one row.
  if (!one.empty() && (!road.Free(start, start + word.size()) || IsStopWord(word))) {
    const size_t one_at = road.OffsetOf(one);
    if (road.Free(one_at, one_at + one.size())) road.Take(one_at, one_at + one.size());
    return;
  }
  if (!road.Free(start, start + word.size()) || IsStopWord(word) ||
      NamesAGroupOfRows(Singular(word)) ||
      (!OfTableName(*table, word) && !SaidNowhereInTable(*table, word) &&
       !DatesEachRowAs(*table, Singular(word)))) {
    return;
  }
  road.Take(start, start + word.size());
  road.out.hints.push_back(StrCat("“", road.question.substr(start, word.size()),
                                  "” is any of the rows of ", table->ref));
}

void TakeClosingCountVerbs(Road& road, const VTable* table) {
  const Choices& choices = road.out.choices;
  if (table == nullptr || choices.measures.size() != 1 || !choices.groupings.empty() ||
      choices.period || choices.output != "number" || !Contains(road.lowered, "how many")) {
    return;
  }
  const Measure& measure = choices.measures.front();
  const bool different = measure.agg == "count_distinct";
  if (!different && !(measure.agg == "count" && measure.column == "*")) return;
  // "how many different time zones are used": the different values of a column are what the
  // rows use or cover. "how many moves were introduced in generation 1", "how many singles were
  // released", "how many contests were held in 1984": the rows, or the things a column names in
  // them, came about as the condition says; every row of such a table is one that came about.
  // Deeds that some rows may lack ("played", "won") are left out. Only at the close of the
  // question or right before a condition read.
  static const RE2 kDifferentVerb(
      R"(\b(?:are|were|is|was)\s+(used|covered|represented|included|featured|present)\s*(?:[?.!]\s*)?$)");
  static const RE2 kRowsVerb(
      R"(\b(?:are|were|was|have\s+been)\s+(introduced|added|included|discovered|held|released|)"
      R"(issued|published|staged|hosted)(?:\s+(?:in|during)\s+(\S)|\s*[?.!]?\s*$))");
  re2::StringPiece verb, next;
  const bool found = (different && RE2::PartialMatch(road.lowered, kDifferentVerb, &verb)) ||
                     RE2::PartialMatch(road.lowered, kRowsVerb, &verb, &next);
  if (!found || (different && TwoColumnsMayBeCounted(road, *table, measure.column))) return;
  // An event is held again under the same name: the times held need not be its different names.
  static const RE2 kEventVerb(R"(held|staged|hosted)");
  if (different && RE2::FullMatch(verb, kEventVerb)) return;
  // A condition said after the verb ("in generation 1") must have been read.
  if (!next.empty() && road.Free(road.OffsetOf(next), road.OffsetOf(next) + 1)) return;
  road.TakeIfFree(verb);
}

void TakeVerbOfMostRows(Road& road, const VTable* table, const std::vector<Hit>& nouns) {
  const Choices& choices = road.out.choices;
  if (table == nullptr || choices.groupings.size() != 1 || !choices.top ||
      choices.measures.size() != 1 || choices.measures.front().column != "*" ||
      choices.measures.front().agg != "count") {
    return;
  }
  // "which generation introduced the most moves", "which currency is used by the most
  // countries": a verb of how the rows came to their group, right before the most of them,
  // which close the question.
  static const RE2 kVerb(
      R"(\b(?:(introduced|added|discovered)|(?:is|are|was|were)\s+(used|spoken|shared|adopted)\s+by)\s+(?:the\s+)?(?:most|fewest|least)\s+([a-z]+)\s*[?.!]?\s*$)");
  re2::StringPiece made, shared, noun;
  if (!RE2::PartialMatch(road.lowered, kVerb, &made, &shared, &noun)) return;
  const size_t noun_at = road.OffsetOf(noun);
  const bool rows_named = NounHitAt(nouns, noun_at) ||
                          OfTableName(*table, {noun.data(), noun.size()}) ||
                          std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                                      [&](const auto& span) { return span.first == noun_at; });
  const re2::StringPiece verb = made.empty() ? shared : made;
  const size_t at = road.OffsetOf(verb);
  if (rows_named && road.Free(at, at + verb.size())) road.Take(at, at + verb.size());
}

}  // namespace ks::answer::internal
