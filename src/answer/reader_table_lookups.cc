// The one row at an extreme of its own figure, asked by "who" or by a noun of the rows: "who had
// the most caps", "which batter has the most runs", "what player had the highest number of goals"
// over a table of one row per person, named by people's names only when asked by "who" or a
// noun of a person. Each row is one thing, so "the most" of a figure is its own largest cell, and
// the row is named by the one column that tells the rows apart. Any doubt
// (names shared by rows, codes, a total row, a figure that ranks the rows, a noun that may name a
// group of them) leaves the reading as it was. Also the verb said before a neighbouring row's
// words ("which opponent was played before X"), which says only how the rows came in order.
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/total_rows.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

bool LowRank(std::string_view rank) {
  return rank == "fewest" || rank == "least" || rank == "lowest" || rank == "smallest";
}

// True when each row holds a value of its own in `column`: sampled whole, or counted as many
// different values as rows (the names of people, whose cells are not sampled).
bool OneNamePerRow(const VTable& table, const VColumn& column) {
  if (column.kind != "text" || column.hidden || table.rows <= 1) return false;
  return OneRowPerValue(table, column) || (!column.looked_up && column.distinct == table.rows);
}

// True when the cells are written like codes ("E001", "B-12") or the column is a key: they tell
// the rows apart but are not what people call them.
bool HoldsCodes(const VColumn& column) {
  if (column.role == "id") return true;
  const auto code = [](const std::string& cell) {
    return std::any_of(cell.begin(), cell.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           std::none_of(cell.begin(), cell.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  };
  return !column.samples.empty() && std::all_of(column.samples.begin(), column.samples.end(), code);
}

// The column that names the rows: the name or title column, else the one column of people's
// names, else the one text column holding a value per row; null when none or several could.
const VColumn* RowNames(const VTable& table) {
  if (const VColumn* naming = NamingColumn(table)) {
    return OneNamePerRow(table, *naming) ? naming : nullptr;
  }
  const VColumn* person = nullptr;
  const VColumn* other = nullptr;
  int persons = 0;
  int others = 0;
  for (const VColumn& column : table.Columns()) {
    if (!OneNamePerRow(table, column) || HoldsCodes(column)) continue;
    if (column.personal || column.personal_opened) {
      person = &column;
      ++persons;
    } else {
      other = &column;
      ++others;
    }
  }
  if (persons == 1) return person;
  return persons == 0 && others == 1 ? other : nullptr;
}

// The one text column whose cells mostly differ row to row and are no codes ("4km W of Castaic,
// CA" of place, beside a key id): what a row is best shown by where no column names each row.
// Null when none or several are so.
// True when the column's name says it holds keys ("id", "order code").
bool NamedAsKey(const VColumn& column) {
  static const RE2 kKeyName(R"((?:^|\s)(?:id|ids|code|codes|key|uuid|guid|no|number)$)");
  return RE2::PartialMatch(Words(column.name), kKeyName);
}

const VColumn* NameLikeColumn(const VTable& table) {
  // Cells on nine rows in ten, two in three of them told apart: repeats of a few places do not
  // make the column a category, as a handful of values shared by many rows would.
  constexpr int64_t kFilledPerTen = 9;
  if (table.rows <= 1) return nullptr;
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.kind != "text" || column.hidden || column.personal || HoldsCodes(column) ||
        NamedAsKey(column) || column.distinct < 0 || column.filled <= 1) {
      return false;
    }
    return column.distinct * 3 >= column.filled * 2 &&
           column.filled * 10 >= table.rows * kFilledPerTen;
  });
}

// True when `noun` is a word of the table's name ("earthquake" of earthquakes), either one in
// the singular.
bool NounOfTable(const VTable& table, std::string_view noun) {
  const std::string singular = Singular(noun);
  return std::ranges::any_of(TableNameWords(table),
                             [&](const std::string& part) { return Singular(part) == singular; });
}

// True for a figure that places the rows rather than measures them ("rank", "position"): its
// highest is the row at the bottom, which "the highest" does not surely mean.
bool PlacesRows(const VColumn& figure) {
  static const RE2 kPlace(
      R"(^(?:rank|ranking|position|pos|place|placing|no|number|seed|grid|pick|year|season)$)");
  return RE2::FullMatch(Words(figure.name), kPlace);
}

// True when the noun after "which" or "what" may name the rows: a free noun the table says
// nowhere that names no group of rows ("batter", not "country"), unless the rows are an
// export's named places or bodies. A noun of the rows read as such
// is left to the readings of the table's own nouns.
bool NounMayNameRows(Road& road, const VTable& table, const VColumn& names, size_t start,
                     size_t end) {
  const std::string_view word = std::string_view(road.lowered).substr(start, end - start);
  const std::string singular = Singular(word);
  if (!road.Free(start, end) || IsStopWord(word) ||
      (NamesAGroupOfRows(singular) && !GroupNounNamesExportRows(table, names, singular)) ||
      !SaidNowhereInTable(table, word)) {
    return false;
  }
  road.Take(start, end);
  return true;
}

// True for a noun that names a person by what they do or are ("player", "batter", "character"):
// over rows named by people's names it asks for them as "who" does.
bool NamesAPerson(std::string_view noun) {
  static const RE2 kPerson(
      R"(^(?:athlete|player|driver|rider|competitor|contestant|swimmer|runner|cyclist|skater|)"
      R"(skier|jumper|boxer|wrestler|golfer|racer|entrant|participant|finisher|batter|batsman|)"
      R"(bowler|pitcher|scorer|person|actor|actress|singer|artist|author|writer|candidate|)"
      R"(nominee|coach|manager|politician|character)$)");
  return RE2::FullMatch(re2::StringPiece(noun.data(), noun.size()), kPerson);
}

// For "who": the one column named by a noun of a person ("Player", "Driver") that holds a name
// per row; null when none or several are.
const VColumn* PeopleColumn(const VTable& table) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    return OneNamePerRow(table, column) && !HoldsCodes(column) && NamesAPerson(Words(column.name));
  });
}

// True when the column holds people's names: personal, guessed to name people, or headed by a
// noun of a person ("Player", "Owner").
bool HoldsPeople(const VColumn& column) {
  return column.kind == "text" && !column.hidden &&
         (column.personal || column.personal_opened || column.semantic == "person" ||
          NamesAPerson(Words(column.name)));
}

bool AnyPeopleColumn(const VTable& table) {
  return std::any_of(table.Columns().begin(), table.Columns().end(),
                     [](const VColumn& column) { return HoldsPeople(column); });
}

// The one column of people's names; null when none or several are.
const VColumn* OnlyPeopleColumn(const VTable& table) {
  return OnlyColumnWhere(table, [](const VColumn& column) { return HoldsPeople(column); });
}

// The one figure read in [start, end), as a plain sum of a number column.
const VColumn* FigureReadIn(const Road& road, const VTable& table, size_t start, size_t end) {
  const Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || road.measure_at.size() != 1 ||
      choices.measures.front().agg != "sum") {
    return nullptr;
  }
  const size_t at = road.measure_at.front().second;
  if (at < start || at >= end) return nullptr;
  const VColumn* figure = table.Column(choices.measures.front().column);
  return figure != nullptr && figure->kind == "number" && !figure->hidden && figure->role != "id" &&
                 !PlacesRows(*figure)
             ? figure
             : nullptr;
}

// True when nothing of the reading but values left out of the rows ("other than Canada"), which
// a ranking keeps, stands against showing one row at the figure's extreme.
bool PlainBesidesLeftOut(const Road& road) {
  const std::vector<Filter>& filters = road.out.choices.filters;
  if (!std::all_of(filters.begin(), filters.end(), [](const Filter& filter) {
        return filter.from == "user" && filter.op == "!=";
      })) {
    return false;
  }
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  return choices.groupings.empty() && !choices.top && !choices.compare && !choices.period &&
         out.shortcut.empty() && !out.wants_share && !out.wants_change && !out.wants_trend &&
         choices.columns.empty() && choices.share_of.empty() && !choices.row_place;
}

void TakeIfFree(Road& road, size_t start, size_t end) {
  if (end > start && road.Free(start, end)) road.Take(start, end);
}

// True for a verb of an outcome ("defeated", "eliminated"): said of the rows it keeps only those
// that had it, which the neighbouring row need not be.
bool SaysAnOutcome(std::string_view verb) {
  static const RE2 kOutcome(
      R"(^(?:defeated|tied|eliminated|disqualified|retired|injured|relegated|promoted|)"
      R"(qualified|advanced|failed|crashed|resigned|died|killed|banned|suspended|replaced)$)");
  return RE2::FullMatch(re2::StringPiece(verb.data(), verb.size()), kOutcome);
}

}  // namespace

void ReadRowWithTheMost(Road& road, const VTable* table) {
  // A value may be left out before or after ("other than Canada, who ...", "... besides Cuba"):
  // its words are read as a condition of their own, or left over.
  static const RE2 kAsked(StrCat(
      R"(^\s*(?:(?:other\s+than|besides|aside\s+from|apart\s+from|except(?:\s+for)?)\s+[^,?]+,\s*)?)"
      R"((?:(who)|(?:which|what)\s+([a-z]{3,}))\s+)"
      R"((has|had|have|holds|held|got|won|scored|received|earned|recorded|collected|gained|)"
      R"(achieved|posted|made)\s+(?:the\s+)?)",
      OptionalPlaceOrdinal(),
      R"((most|highest|largest|biggest|greatest|fewest|lowest|smallest|least)\s+)"
      R"(((?:(?:number|amount|total)\s+of\s+)?)([a-z][a-z' ]*?))"
      R"((?:\s+(?:other\s+than|besides|aside\s+from|apart\s+from|except(?:\s+for)?)\s+[^?]+?)?)"
      R"(\s*[?.!]?\s*$)"));
  // "who weighs the most": the verb itself names the figure (Weight), read there as the measure.
  static const RE2 kVerbNamesFigure(
      R"(^\s*(?:(who)|(?:which|what)\s+([a-z]{3,}))\s+([a-z]{3,})\s+(?:the\s+)?)"
      R"((most|least)\s*[?.!]?\s*$)");
  re2::StringPiece who, noun, verb, rank, amount, figure_words;
  // A total row would top every ranking; it is left out later where its labels say it surely.
  if (table == nullptr || !PlainBesidesLeftOut(road) || !TotalRowsSurelyLeftOut(*table)) return;
  const bool verb_names_figure =
      !RE2::FullMatch(road.lowered, kAsked, &who, &noun, &verb, &rank, &amount, &figure_words);
  if (verb_names_figure &&
      !RE2::FullMatch(road.lowered, kVerbNamesFigure, &who, &noun, &verb, &rank)) {
    return;
  }
  if (verb_names_figure) figure_words = verb;
  const size_t rank_at = road.OffsetOf(rank);
  const size_t verb_at = road.OffsetOf(verb);
  const size_t figure_at = amount.empty() ? road.OffsetOf(figure_words) : road.OffsetOf(amount);
  const size_t figure_end = road.OffsetOf(figure_words) + figure_words.size();
  if (!road.Free(rank_at, rank_at + rank.size())) return;
  const VColumn* figure = FigureReadIn(road, *table, figure_at, figure_end);
  const VColumn* names = RowNames(*table);
  if (names == nullptr && !who.empty()) names = PeopleColumn(*table);
  // "Which earthquake had the largest magnitude" of a table of earthquakes: the rows' own noun
  // asks for a row, shown by the one column near enough to a name rather than by its key.
  const VColumn* name_like = nullptr;
  if ((names == nullptr || NamedAsKey(*names)) && who.empty() &&
      NounOfTable(*table, {noun.data(), noun.size()})) {
    name_like = NameLikeColumn(*table);
    if (name_like != nullptr) names = name_like;
  }
  if (figure == nullptr || names == nullptr) return;
  // "Who" asks for a person: beside a column of people's names, rows named by another column
  // (the company of a deal beside its owner) are not whom it asks for. The people's column
  // names the rows only where each person has one row; else a person's figure may be their
  // total or one row's, and the question is left unread.
  if (!who.empty() && !HoldsPeople(*names)) {
    if (const VColumn* people = OnlyPeopleColumn(*table)) {
      if (!OneNamePerRow(*table, *people)) return;
      names = people;
    } else if (AnyPeopleColumn(*table)) {
      return;
    }
  }
  const size_t asked_at = who.empty() ? road.OffsetOf(noun) : road.OffsetOf(who);
  // The names of people are ranked only for "who" or a noun of a person: another noun may name
  // things whose column was taken for people's names, which are shown to few.
  if (who.empty() && names != name_like &&
      ((names->personal && !NamesAPerson(std::string_view(noun.data(), noun.size()))) ||
       !NounMayNameRows(road, *table, *names, asked_at, asked_at + noun.size()))) {
    return;
  }
  if (!who.empty()) TakeIfFree(road, asked_at, asked_at + who.size());
  if (names == name_like) TakeIfFree(road, asked_at, asked_at + noun.size());
  TakeIfFree(road, verb_at, verb_at + verb.size());
  TakeIfFree(road, rank_at, rank_at + rank.size());
  if (!amount.empty()) {
    const size_t amount_at = road.OffsetOf(amount);
    TakeIfFree(road, amount_at, amount_at + amount.size());
  }
  RankRows(road, *figure, *names, LowRank(std::string_view(rank.data(), rank.size())), asked_at);
}

void TakeVerbBeforeNeighbour(Road& road) {
  const std::optional<RowPlace>& place = road.out.choices.row_place;
  if (!place || place->value.empty()) return;
  // "which opponent was played before X", "who was selected after X": a verb in the past right
  // before the neighbour's words says only how the rows came in their order.
  static const RE2 kVerbThenPlace(
      R"(\b([a-z]{3,}ed)\s+(?:(?:directly|immediately|right|just)\s+)?)"
      R"((?:after|before|following|preceding|previous\s+to|prior\s+to|above|below|behind)\s)");
  re2::StringPiece rest(road.lowered), verb;
  int found = 0;
  size_t verb_at = 0;
  size_t verb_end = 0;
  while (RE2::FindAndConsume(&rest, kVerbThenPlace, &verb)) {
    ++found;
    verb_at = road.OffsetOf(verb);
    verb_end = verb_at + verb.size();
  }
  const std::string_view said = std::string_view(road.lowered).substr(verb_at, verb_end - verb_at);
  if (found != 1 || !road.Free(verb_at, verb_end) || SaysAnOutcome(said)) return;
  road.Take(verb_at, verb_end);
}

}  // namespace ks::answer::internal
