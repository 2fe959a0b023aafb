// The rows' noun said where no table name gives it: "the average balance of married customers",
// "the median age of the customers", "which sector has the most stocks". A free plural in such
// a place names the things the rows stand for, unless the table itself says the word (a cell of
// "swimming" beside "swimmers"), when it names only some of the rows.
//
// A column of an attribute each thing has once ("voyage date", "voyage notes") confirms its
// noun as the rows' anywhere in the question, unless another column names the noun otherwise
// or dates another thing. A subject said before the rows' noun names every row when it is a
// word of the table's name or begins every value of a column ("Zephyr.js releases" over a
// product of "zephyrjs"); a value that begins other values of its column too ("aurora" beside
// "aurora_ii") may name them all or itself alone, and the reading declines.
#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {

namespace {

// The letters two words must share at their start to be taken for one stem ("swimmers" and
// "swimming", "rowers" and "rowing").
constexpr size_t kStemBytes = 4;
// The shortest word whose stem is compared at all ("win" of "wins").
constexpr size_t kShortestStem = 3;
// A value names a kind of the rows, not one of few things, when its column holds at most this
// share of different values among the rows (one in ten).
constexpr int64_t kRowsPerKind = 10;

// The stem of a plural that names people by what they do: "rowers" of rowing, "cyclists" of
// cycling, "swimmers" of swimming.
std::string_view StemOf(std::string_view plural) {
  std::string_view stem = plural.substr(0, plural.size() - 1);
  for (const std::string_view doer : {"er", "or", "ist"}) {
    if (stem.ends_with(doer) && stem.size() >= doer.size() + kShortestStem) {
      return stem.substr(0, stem.size() - doer.size());
    }
  }
  return stem;
}

// True when the stem is the plural's with the ending of a doer taken off ("row" of "rowers").
bool DoerStem(std::string_view stem, std::string_view plural) {
  return stem.size() + 1 < plural.size();
}

bool SameStem(std::string_view stem, std::string_view other) {
  const size_t bytes = std::min({kStemBytes, stem.size(), other.size()});
  return bytes >= kShortestStem && stem.substr(0, bytes) == other.substr(0, bytes);
}

// True when a word of `text` begins with the stem.
bool AnyWordOfStem(std::string_view text, std::string_view stem) {
  std::string part;
  for (size_t at = 0; at <= text.size(); ++at) {
    const unsigned char c = at < text.size() ? static_cast<unsigned char>(text[at]) : ' ';
    if (absl::ascii_isalnum(c)) {
      part.push_back(absl::ascii_tolower(c));
      continue;
    }
    if (SameStem(stem, part)) return true;
    part.clear();
  }
  return false;
}

// True when a word of a sampled text cell begins with the stem.
bool CellOfStem(const VTable& table, std::string_view stem) {
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.kind != "text" || column.personal) continue;
    for (const std::string& sample : column.samples) {
      if (AnyWordOfStem(sample, stem)) return true;
    }
  }
  return false;
}

// True when a word of `text` is the thing's singular or begins with the whole stem of the
// plural ("customer" of "customers", "swimming" of "swimmers"); a shorter shared start says
// nothing of a column's name ("state" beside "stations"), nor does a noun of three letters
// inside a longer word ("car" of "carb"), though a doer's does ("rowing" of "rowers").
bool AnyWordOfWholeStem(std::string_view text, std::string_view plural) {
  const std::string_view stem = StemOf(plural);
  const std::string singular = Singular(plural);
  for (const absl::string_view word :
       absl::StrSplit(absl::string_view(text.data(), text.size()), ' ', absl::SkipEmpty())) {
    const std::string lower = absl::AsciiStrToLower(word);
    if (lower == singular || lower == plural) return true;
    if (stem.size() >= kShortestStem && lower.starts_with(stem) &&
        (stem.size() > kShortestStem || DoerStem(stem, plural))) {
      return true;
    }
  }
  return false;
}

// True when the column names the thing itself, by name or number ("station", "station name",
// "station id"), on one row each: the rows are the things, and the column confirms the noun.
bool NamesEachThing(const VTable& table, const VColumn& column, std::string_view plural) {
  static const RE2 kByName(R"(^([a-z]+)(?: (?:name|id|code|number|no|title))?$)");
  std::string thing;
  if (!RE2::FullMatch(Words(column.name), kByName, &thing) || thing != Singular(plural)) {
    return false;
  }
  return OneRowPerValue(table, column) ||
         (column.distinct > 0 && table.rows > 0 && column.distinct >= table.rows);
}

// True when the word says when a row was kept or what befell it ("created", "start",
// "updated"), not what the row is.
bool WordOfTheRecord(std::string_view word) {
  static const absl::flat_hash_set<std::string_view> kOfTheRecord = {
      "start", "end",   "due",   "created", "updated", "modified",  "last",     "first",
      "birth", "entry", "added", "expiry",  "change",  "effective", "deadline", "report"};
  return kOfTheRecord.contains(word) || word.ends_with("ed") || word.ends_with("ing");
}

// True when the column is named as a thing's attribute that each such thing has once
// ("release date", "release notes", "hire date"): each row is one of the things.
bool AttributeOfEachThing(const VColumn& column, std::string_view plural) {
  static const RE2 kAttribute(R"(^([a-z]+) (?:date|time|notes|url|year|status|version)$)");
  std::string thing;
  return !column.hidden && RE2::FullMatch(Words(column.name), kAttribute, &thing) &&
         !WordOfTheRecord(thing) && thing == Singular(plural);
}

bool NamesStem(const VColumn& column, std::string_view plural) {
  return AnyWordOfWholeStem(Words(column.name), plural) || AnyWordOfWholeStem(column.chat, plural);
}

// True when a column's name says the stem ("customer tier" beside "customers"): the word may
// name whatever that column sorts or names, not the rows. A column naming each of the things
// on its own row, or an attribute each of them has once, says they are the rows.
bool ColumnNameOfStem(const VTable& table, std::string_view plural) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return !column.hidden && !NamesEachThing(table, column, plural) &&
           !AttributeOfEachThing(column, plural) && NamesStem(column, plural);
  });
}

// True when a date column is named for something other than the thing ("event date" beside
// "purchase date", "budget year" beside "forecast year"): each row may then stand for either. Words
// of when a row was kept say nothing of what it is.
bool OtherThingDated(const VTable& table, std::string_view plural) {
  static const RE2 kDated(R"(^([a-z]+) (?:date|time|year)$)");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    std::string thing;
    return !column.hidden && RE2::FullMatch(Words(column.name), kDated, &thing) &&
           thing != Singular(plural) && !WordOfTheRecord(thing);
  });
}

// True when a column names an attribute of the things the plural names, each row having its
// own, and no column names them otherwise (a "voyage type" of kinds, a "voyage" of names):
// the table's rows are those things even where its name calls them something else
// ("voyages" over vessels with voyage_date).
bool ColumnsConfirmRowNoun(const VTable& table, std::string_view plural) {
  const auto confirms = [&](const VColumn& column) { return AttributeOfEachThing(column, plural); };
  return std::any_of(table.Columns().begin(), table.Columns().end(), confirms) &&
         !ColumnNameOfStem(table, plural) && !OtherThingDated(table, plural);
}

// True when a word of a sampled text cell begins with the stem, the columns that confirm the
// rows' noun left out: their cells may say it of the row itself (".../voyage-notes/...").
bool CellOfStemBesideConfirming(const VTable& table, std::string_view plural) {
  const std::string_view stem = StemOf(plural);
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.kind != "text" || column.personal ||
        AttributeOfEachThing(column, plural)) {
      continue;
    }
    for (const std::string& sample : column.samples) {
      if (AnyWordOfStem(sample, stem)) return true;
    }
  }
  return false;
}

// True when the cell begins with the subject's letters at the end of one of its words:
// "zephyrjs" begins "zephyrjs", "aurora" begins "aurora-ii", never "auroral".
bool CellBeginsWith(std::string_view cell, std::string_view letters) {
  std::string joined;
  for (const std::string& word : LowerWordsOf(cell)) {
    joined += word;
    if (joined == letters) return true;
    if (joined.size() >= letters.size()) return false;
  }
  return false;
}

// True when every cell of the column was sampled and every row has one.
bool WhollySampledOnEveryRow(const VTable& table, const VColumn& column) {
  return !column.hidden && !column.personal && column.kind == "text" && column.distinct > 0 &&
         static_cast<size_t>(column.distinct) <= column.samples.size() && table.rows > 0 &&
         column.filled == table.rows;
}

// The column whose every value begins with the subject's letters ("zephyrjs" on every row), so
// that the subject names every row; null when none.
const VColumn* ColumnOfEveryRow(const VTable& table, std::string_view letters) {
  for (const VColumn& column : table.Columns()) {
    if (WhollySampledOnEveryRow(table, column) &&
        std::all_of(column.samples.begin(), column.samples.end(),
                    [&](const std::string& cell) { return CellBeginsWith(cell, letters); })) {
      return &column;
    }
  }
  return nullptr;
}

// True when another sampled value of the column begins with the value ("aurora_ii" beside
// "aurora"): a subject said so may name them all or that one alone.
bool BeginsOtherValues(const VColumn& column, std::string_view value) {
  std::string letters;
  for (const std::string& word : LowerWordsOf(value)) letters += word;
  return !letters.empty() &&
         std::any_of(column.samples.begin(), column.samples.end(), [&](const std::string& cell) {
           return Lower(cell) != Lower(value) && CellBeginsWith(cell, letters);
         });
}

bool IsPlural(std::string_view word) {
  return word.size() > 3 && word.ends_with('s') && !word.ends_with("ss");
}

// Words for what a figure counts within each row ("the most points"), never the rows themselves.
bool CountedWithinRows(std::string_view word) {
  static constexpr std::array<std::string_view, 16> kCounted = {
      "points", "goals",   "votes", "runs",    "wins",  "losses", "medals", "titles",
      "awards", "assists", "sales", "matches", "games", "hits",   "views",  "seats"};
  return std::find(kCounted.begin(), kCounted.end(), word) != kCounted.end();
}

// Words that name a table's rows whatever they hold: "how many items", "entries", "records",
// and the "events" or "observations" a log or a series of readings keeps one to a row.
bool AnyRowWord(std::string_view plural) {
  static constexpr std::array<std::string_view, 8> kAnyRow = {
      "rows", "records", "entries", "items", "lines", "times", "events", "observations"};
  return std::find(kAnyRow.begin(), kAnyRow.end(), plural) != kAnyRow.end();
}

// Nouns of a quantity people add up more often than they count rows for ("how many
// passengers", "the most votes"): a figure of the rows may hold it under another name.
bool QuantityNoun(std::string_view word) {
  static const absl::flat_hash_set<std::string_view> kQuantities = {
      "people",     "persons",    "residents", "inhabitants", "passengers",  "visitors",
      "tourists",   "employees",  "workers",   "staff",       "members",     "votes",
      "voters",     "cases",      "deaths",    "casualties",  "injuries",    "fatalities",
      "births",     "units",      "sales",     "points",      "goals",       "downloads",
      "views",      "clicks",     "likes",     "followers",   "subscribers", "users",
      "customers",  "students",   "pupils",    "patients",    "tons",        "tonnes",
      "dollars",    "euros",      "hours",     "minutes",     "seconds",     "miles",
      "kilometres", "kilometers", "crowds",    "spectators",  "fans",        "attendees",
      "copies",     "pieces",     "shares",    "barrels",     "litres",      "liters",
      "gallons",    "calories",   "bytes",     "hits",        "runs",        "wins",
      "losses",     "medals",     "seats",     "kills",       "stars"};
  return kQuantities.contains(word);
}

// True when the cell is one of the words, in the singular.
bool CellIsOneOf(std::string_view cell, const std::vector<std::string>& singulars) {
  const std::string one = Singular(Lower(cell));
  return std::find(singulars.begin(), singulars.end(), one) != singulars.end();
}

// True when a lower-case cell reads as a quality or a state ("living", "extinct", "historical",
// "constructed"), not as a noun for a kind of thing: kinds said so are states of the rows.
bool ReadsAsQuality(const std::string& cell) {
  static const RE2 kQuality(R"(^[a-z]{3,}(?:ing|ed|al|ct|ent|ant|ive|ous|ic|ible|able)$)");
  return RE2::FullMatch(cell, kQuality);
}

// True when most kinds read as qualities: a few nouns with such endings ("agent", "product")
// do not make the kinds states.
bool KindsAreQualities(const VColumn& column) {
  const auto qualities =
      std::count_if(column.samples.begin(), column.samples.end(),
                    [](const std::string& cell) { return ReadsAsQuality(cell); });
  return static_cast<size_t>(qualities) * 2 > column.samples.size();
}

// True when each of a few kinds is one word in lower case ("file", "directory"): the kinds
// are what the rows are, so a plural no cell says may be one of them. Names written with
// capitals ("Homicide", "Bikes") are kinds of something the rows have.
bool KindsAreNouns(const VColumn& column) {
  constexpr size_t kMostKinds = 8;
  return column.samples.size() <= kMostKinds &&
         std::all_of(column.samples.begin(), column.samples.end(),
                     [](const std::string& cell) {
                       return !cell.empty() && std::all_of(cell.begin(), cell.end(), [](char c) {
                         return c >= 'a' && c <= 'z';
                       });
                     }) &&
         !KindsAreQualities(column);
}

// True when a text column's name says its cells sort the rows into kinds ("type", "category")
// and one kind is what the table's name or the plural calls the rows ("file" beside directory
// in file_data): the rows are of several kinds, and a plural no cell says ("folders") may name
// another of them, not every row; so may a plural beside kinds that are nouns. A type of death
// beside victims names no kind of the rows.
bool RowsOfSeveralKinds(const VTable& table, std::string_view plural) {
  static const absl::flat_hash_set<std::string_view> kKindWords = {
      "type", "types", "kind", "kinds", "category", "categories", "class"};
  // The singulars are built only once a column of kinds is found: most tables have none.
  std::vector<std::string> singulars;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.kind != "text" || column.personal || column.samples.size() < 2) {
      continue;
    }
    const std::string name = Words(column.name);
    const size_t space = name.rfind(' ');
    if (!kKindWords.contains(space == std::string::npos ? name : name.substr(space + 1))) continue;
    if (singulars.empty()) {
      singulars.push_back(Singular(plural));
      for (const std::string& word : TableNameWords(table)) singulars.push_back(Singular(word));
    }
    if (std::any_of(column.samples.begin(), column.samples.end(),
                    [&](const std::string& cell) { return CellIsOneOf(cell, singulars); }) ||
        KindsAreNouns(column)) {
      return true;
    }
  }
  return false;
}

// True when the plural names only some of the rows: those of one sex, of one kind of a column, or
// of one of the several kinds the rows are of.
bool NamesRowsOfAKind(const VTable& table, std::string_view plural) {
  return SexWordOver(table, plural) || NamesAKindOfAColumn(table, plural) ||
         (!AnyRowWord(plural) && RowsOfSeveralKinds(table, plural));
}

// The plural of a singular noun: "entry" gives "entries", "station" gives "stations".
std::string PluralOf(std::string_view singular) {
  if (singular.size() > 2 && singular.ends_with('y') &&
      std::string_view("aeiou").find(singular[singular.size() - 2]) == std::string_view::npos) {
    return StrCat(singular.substr(0, singular.size() - 1), "ies");
  }
  if (singular.ends_with('s') || singular.ends_with('x') || singular.ends_with("ch") ||
      singular.ends_with("sh")) {
    return StrCat(singular, "es");
  }
  return StrCat(singular, "s");
}

// True when the plural is a word for any row, a word of the table's own name or a noun its
// columns confirm.
bool OwnRowNoun(const VTable& table, std::string_view plural) {
  if (AnyRowWord(plural) || ColumnsConfirmRowNoun(table, plural)) return true;
  const std::string singular = Singular(plural);
  const std::vector<std::string> name = TableNameWords(table);
  return std::any_of(name.begin(), name.end(),
                     [&](const std::string& word) { return Singular(word) == singular; });
}

// True when the table's name calls its rows by another plural ("shares" over prices).
bool TableNamesRowsOtherwise(const VTable& table, std::string_view plural) {
  const std::string singular = Singular(plural);
  const std::vector<std::string> name = TableNameWords(table);
  return std::any_of(name.begin(), name.end(), [&](const std::string& word) {
    return IsPlural(word) && !word.ends_with("us") && !word.ends_with("is") &&
           Singular(word) != singular;
  });
}

// True when the free word at [start, end), said as `word` in the plural, may name the rows of
// `table`.
bool RowWordAt(const Road& road, const VTable& table, size_t start, size_t end,
               std::string_view word) {
  // A word written with a capital inside the question is a name ("the population of Lagos"),
  // never what the rows are called.
  const bool name =
      start > 0 && absl::ascii_isupper(static_cast<unsigned char>(road.question[start]));
  if (name || !IsPlural(word) || IsStopWord(word) || !road.Free(start, end) ||
      CountedWithinRows(word)) {
    return false;
  }
  // A row of a table of counts stands for as many things as its count ("Teacher", 1900, 5200):
  // a plural other than the table's own noun may be one of its values ("teachers") or what the
  // count counts, never the rows themselves.
  if (CountColumn(table) != nullptr && !OwnRowNoun(table, word)) return false;
  // A noun its columns confirm may still name the rows of one sex or of one kind of a column;
  // kinds of rows in another column ("mobile", "desktop") are kinds of those things.
  if (ColumnsConfirmRowNoun(table, word)) {
    return !SexWordOver(table, word) && !NamesAKindOfAColumn(table, word) &&
           !CellOfStemBesideConfirming(table, word);
  }
  return !NamesRowsOfAKind(table, word) && !CellOfStem(table, StemOf(word)) &&
         !ColumnNameOfStem(table, word);
}

// True when the free plural at [start, end) may name the rows of `table`.
bool RowNounAt(const Road& road, const VTable& table, size_t start, size_t end) {
  return RowWordAt(road, table, start, end,
                   std::string_view(road.lowered).substr(start, end - start));
}

// True for a noun made from a verb ("departures", "shipments", "bookings", "arrivals"): it may
// name events the rows take part in (the shipments of order lines, the departures of flights
// over cars) as well as the rows themselves. Most nouns ending in "-als" are things ("animals",
// "hospitals", "terminals"): only the few made from a verb are events.
bool EventNoun(std::string_view plural) {
  static const RE2 kMadeFromVerb(R"(^[a-z]{3,}(?:ments|ures|ions|ings|ances|ences)$)");
  static const RE2 kEventsInAl(
      R"(^(?:arriv|rent|approv|referr|renew|withdraw|remov|propos|refus|dismiss|surviv|dispos|)"
      R"(deni|tri|buri|recit|revers|reviv|apprais|deferr|retriev|upheav|acquitt|perus|)"
      R"(portray|betray|festiv|fin|semifin|quarterfin)als$)");
  return RE2::FullMatch(plural, kMadeFromVerb) || RE2::FullMatch(plural, kEventsInAl);
}

}  // namespace

// True when a column holds a value of its own on every row (a key such as guid or node_id):
// each row is one thing, whatever other columns repeat.
bool OwnValueOnEveryRow(const VTable& table) {
  return table.rows > 0 &&
         std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
           return !column.hidden && column.distinct == table.rows && column.filled == table.rows;
         });
}

// True when the free plural at [start, end) names what each row of the only table is, though
// neither its name nor a column says so ("offers" over iaps.csv, "airports" over sheet1.csv):
// in a source of one table there is nothing else to count. Not a noun of a quantity a figure
// may hold or of events, nor one of a table whose rows repeat per thing with nothing of its own
// on each row.
bool PlainRowNounAt(const Road& road, const VTable& table, size_t start, size_t end) {
  const std::string_view plural = std::string_view(road.lowered).substr(start, end - start);
  // Rows that are each a day of a year, or a date of a series, count days, not what a figure of
  // each day counts.
  if (road.vocab.Tables().size() != 1 || QuantityNoun(plural) || EventNoun(plural) ||
      (RowsRepeatPerThing(table) && !OwnValueOnEveryRow(table)) ||
      (RowsArePeriods(table) && !PeriodNoun(plural)) ||
      (RowsAreDates(table) && !NamesDatedRows(plural))) {
    return false;
  }
  return RowNounAt(road, table, start, end) && IdColumnOfThing(table, plural) == nullptr;
}

namespace {

bool FigureRead(const Choices& choices) {
  return !choices.measures.empty() &&
         std::all_of(choices.measures.begin(), choices.measures.end(),
                     [](const Measure& measure) { return measure.column != "*"; });
}

// True when the value hit was read as a filter of its column that sorts the rows into kinds:
// counting the rows of one name ("how many Apple shares") would count something else.
bool KindFilter(const Road& road, const VTable& table, const Hit& hit, bool counting) {
  if (hit.term == nullptr || hit.term->col == nullptr || road.Free(hit.a, hit.b)) return false;
  const VColumn& column = *hit.term->col;
  const auto filters = [&](const Filter& filter) {
    return filter.column == column.name && filter.op == "=";
  };
  if (std::none_of(road.out.choices.filters.begin(), road.out.choices.filters.end(), filters)) {
    return false;
  }
  return !counting || (column.distinct > 0 && column.distinct * kRowsPerKind <= table.rows);
}

// The end of the free row phrase that starts with the plural at [start, end): the plural
// alone, or two joined by "and" for rows of two kinds ("stations and stops", "states and
// territories"), each naming the rows; nullopt when the first does not.
std::optional<size_t> RowPhraseEnd(const Road& road, const VTable& table, size_t start,
                                   size_t end) {
  if (!RowNounAt(road, table, start, end)) return std::nullopt;
  static const RE2 kAndNoun(R"(^\s+and\s+(?:the\s+)?([a-z]+)\b)");
  re2::StringPiece second;
  const re2::StringPiece rest(road.lowered.data() + end, road.lowered.size() - end);
  if (RE2::PartialMatch(rest, kAndNoun, &second)) {
    const size_t at = road.OffsetOf(second);
    if (RowNounAt(road, table, at, at + second.size())) return at + second.size();
  }
  return end;
}

// "what percentage of stations have a lounge": the rows named right after the share word.
void ReadNounsAfterShare(Road& road, const VTable& table) {
  if (!road.out.wants_share) return;
  static const RE2 kShareOf(
      R"((?:\b(?:percentage|percent|proportion|share|fraction)|%)\s+of\s+(?:(?:the|all)\s+)?(?:listed\s+)?([a-z]+)\b)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece word;
  while (RE2::FindAndConsume(&rest, kShareOf, &word)) {
    const size_t start = road.OffsetOf(word);
    if (const std::optional<size_t> end = RowPhraseEnd(road, table, start, start + word.size())) {
      TakeRowsNoun(road, table, start, *end);
    }
  }
}

// True when the word at `at` was read as the only grouping, by the column that names each row
// and that the rows' noun `rows` names too ("cities and towns" over city): said beside the
// rows' noun, it names them again. The grouping is dropped.
bool ReadAsColumnOfRows(Road& road, const VTable& table, std::string_view rows, size_t at) {
  Choices& choices = road.out.choices;
  if (choices.groupings.size() != 1) return false;
  const VColumn* column = table.Column(choices.groupings.front().column);
  const auto grouped = road.out.group_at.find(choices.groupings.front().column);
  if (column == nullptr || column->kind != "text" || grouped == road.out.group_at.end() ||
      grouped->second != at || column->words != Singular(rows) || column->distinct <= 0 ||
      column->distinct * 2 < table.rows) {
    return false;
  }
  road.out.group_at.erase(grouped);
  choices.groupings.clear();
  choices.output = "number";
  road.out.wants_rank = false;
  return true;
}

// "how many stations and stops": the second kind of the rows counted, after the first one
// read as the rows.
void ReadSecondCountedNoun(Road& road, const VTable& table) {
  if (!RowsCountedOnly(road.out.choices)) return;
  static const RE2 kCounted(
      R"(\b(?:how\s+many|number\s+of|count\s+of)\s+(?:the\s+)?([a-z]+)\s+and\s+(?:the\s+)?([a-z]+)\b)");
  re2::StringPiece first;
  re2::StringPiece second;
  if (!RE2::PartialMatch(road.lowered, kCounted, &first, &second)) return;
  const size_t first_at = road.OffsetOf(first);
  const size_t second_at = road.OffsetOf(second);
  // The first must have been read as the rows themselves, the second must name them too.
  if (road.Free(first_at, first_at + first.size()) || !IsPlural(first) ||
      NamesRowsOfAKind(table, first)) {
    return;
  }
  const bool second_free_rows = !ColumnNameOfStem(table, first) &&
                                RowNounAt(road, table, second_at, second_at + second.size());
  if (!second_free_rows &&
      !ReadAsColumnOfRows(road, table, std::string_view(first.data(), first.size()), second_at)) {
    return;
  }
  road.Take(first_at, second_at + second.size());
  road.row_nouns.emplace_back(first_at, second_at + second.size());
  road.out.hints.push_back(
      StrCat("“", road.question.substr(second_at, second.size()), "” are rows of ", table.ref));
}

// "the average weight per entry", "the total weight across all stations": the rows a figure
// is taken over, said as the table's own noun or a word for any row. "Per" says the rows only
// for an average or a middle value, a total per thing being a breakdown.
void ReadNounsAfterOver(Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  if (!FigureRead(choices) || !choices.groupings.empty()) return;
  static const RE2 kAcross(
      R"(\b(?:across|among|over)\s+(?:all\s+(?:the\s+|of\s+the\s+)?|the\s+)?(?:listed\s+)?([a-z]+))"
      R"((?:\s*[?.!]?\s*$|\s*,|\s+(?:that|which|with|where|whose)\b))");
  re2::StringPiece word;
  // A free plural there may name things the rows belong to ("across all shipments" of order
  // lines): only the table's own noun, or a plain noun of the only table, is sure to be its
  // rows. What follows it ("that have one") is left to the passes that read it.
  if (RE2::PartialMatch(road.lowered, kAcross, &word)) {
    const size_t start = road.OffsetOf(word);
    if (RowNounAt(road, table, start, start + word.size()) &&
        (OwnRowNoun(table, std::string_view(word.data(), word.size())) ||
         PlainRowNounAt(road, table, start, start + word.size()))) {
      TakeRowsNoun(road, table, start, start + word.size());
    }
  }
  const bool typical = std::all_of(
      choices.measures.begin(), choices.measures.end(),
      [](const Measure& measure) { return measure.agg == "avg" || measure.agg == "median"; });
  // "Each" is left alone: "the average weight of each station" may ask for every station's.
  static const RE2 kPer(R"(\bper\s+([a-z]+)\s*[?.!]?\s*$)");
  if (!typical || !RE2::PartialMatch(road.lowered, kPer, &word)) return;
  const size_t start = road.OffsetOf(word);
  const std::string plural = PluralOf(std::string_view(word.data(), word.size()));
  if (!road.Free(start, start + word.size()) || Singular(plural) != word ||
      !OwnRowNoun(table, plural) || NamesRowsOfAKind(table, plural) ||
      ColumnNameOfStem(table, plural)) {
    return;
  }
  TakeRowsNoun(road, table, start, start + word.size());
}

// The kept condition of the value hit on its own column; filters' end when there is none.
std::vector<Filter>::iterator KeptValueOf(Road& road, const Hit& hit) {
  std::vector<Filter>& filters = road.out.choices.filters;
  return std::find_if(filters.begin(), filters.end(), [&](const Filter& filter) {
    return filter.column == hit.term->col->name && filter.op == "=" && filter.values.size() == 1 &&
           filter.values.front().is_string();
  });
}

// True when the value kept begins every value of its column ("zephyrjs" on every row).
bool NamesEveryRowOfItsColumn(Road& road, const VTable& table, const Hit& hit) {
  const auto kept = KeptValueOf(road, hit);
  if (kept == road.out.choices.filters.end()) return false;
  std::string letters;
  for (const std::string& word : LowerWordsOf(kept->values.front().get<std::string>())) {
    letters += word;
  }
  return ColumnOfEveryRow(table, letters) == hit.term->col;
}

bool SubjectOfRowsUnsure(Road& road, const VTable& table, const Hit& hit);

// "married customers": the word right after a value read as a filter.
void ReadNounsAfterValues(Road& road, const VTable& table, const std::vector<Hit>& values) {
  static const RE2 kNextWord(R"(^\s+([a-z]+)\b)");
  // A share of the rows ("what percentage are living languages") counts them too.
  const bool counting = RowsCountedOnly(road.out.choices) ||
                        (road.out.wants_share && road.out.choices.measures.empty());
  if (!counting && !FigureRead(road.out.choices)) return;
  for (const Hit& hit : values) {
    if (!KindFilter(road, table, hit, counting)) continue;
    re2::StringPiece word;
    const re2::StringPiece rest(road.lowered.data() + hit.b, road.lowered.size() - hit.b);
    if (!RE2::PartialMatch(rest, kNextWord, &word)) continue;
    const size_t start = road.OffsetOf(word);
    const size_t end = start + word.size();
    // Said after one of several names, a plural the table's name does not give names what
    // those rows are about ("Apple shares" over prices), unless the value names every row.
    const std::string_view plural = std::string_view(road.lowered).substr(start, end - start);
    if (!RowWordAt(road, table, start, end, plural) ||
        (TableNamesRowsOtherwise(table, plural) && !NamesEveryRowOfItsColumn(road, table, hit) &&
         !ColumnsConfirmRowNoun(table, plural))) {
      continue;
    }
    if (SubjectOfRowsUnsure(road, table, hit)) return;
    TakeRowsNoun(road, table, start, end);
  }
}

// True when the value read right before the rows' noun may name all of them as well as those
// it keeps ("Aurora voyages" where vessel holds aurora and aurora_ii):
// the reading is marked unsure. A value every cell of its column begins with names every row:
// its condition is dropped.
bool SubjectOfRowsUnsure(Road& road, const VTable& table, const Hit& hit) {
  const VColumn& column = *hit.term->col;
  const auto kept = KeptValueOf(road, hit);
  if (kept == road.out.choices.filters.end()) return false;
  const std::string value = kept->values.front().get<std::string>();
  if (NamesEveryRowOfItsColumn(road, table, hit)) {
    road.out.choices.filters.erase(kept);
    road.out.hints.push_back(
        StrCat("“", TextOf(road, hit), "” begins every ", column.name, ", so it names every row"));
    return false;
  }
  if (!BeginsOtherValues(column, value)) return false;
  road.row_subject_unsure = true;
  return true;
}

// True when a figure the reading took ends right before `at`, white space between.
bool FigureEndsBefore(const Road& road, size_t at) {
  while (at > 0 && road.lowered[at - 1] == ' ') --at;
  return std::any_of(road.figures.begin(), road.figures.end(),
                     [&](const Road::Figure& figure) { return figure.end == at; });
}

// "the median age of the customers", "the average balance of customers in the United States":
// the rows whose figure it is, where the question ends or a value or period the reading took
// follows.
void ReadNounsAfterOf(Road& road, const VTable& table) {
  if (!FigureRead(road.out.choices)) return;
  static const RE2 kOfRows(
      R"(\b(of)\s+(?:(?:the|all)\s+)?(?:(?:the|listed)\s+)?([a-z]+)((?:\s+and\s+(?:the\s+)?[a-z]+)?)((?:\s+(?:combined|together))?)(\s*[?.!]?\s*$|\s+(?:in|from|for|during|on|at|with)\s+(?:the\s+)?))");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece of;
  re2::StringPiece word;
  re2::StringPiece second;
  re2::StringPiece joined;
  re2::StringPiece after;
  while (RE2::FindAndConsume(&rest, kOfRows, &of, &word, &second, &joined, &after)) {
    const size_t start = road.OffsetOf(word);
    // After a preposition, a word the reading took must follow: the value or period that scopes
    // the rows ("in the United States", "in 2015").
    const size_t next = road.OffsetOf(after) + after.size();
    const bool scoped =
        std::any_of(after.begin(), after.end(), [](char c) { return c >= 'a' && c <= 'z'; })
            ? next < road.lowered.size() && !road.Free(next, next + 1)
            : true;
    if (!scoped || !FigureEndsBefore(road, road.OffsetOf(of))) continue;
    // Two kinds joined by "and" are the rows only when both name them.
    const size_t phrase_end =
        second.empty() ? start + word.size() : road.OffsetOf(second) + second.size();
    const std::optional<size_t> end = RowPhraseEnd(road, table, start, start + word.size());
    if (!end || *end != phrase_end) continue;
    TakeRowsNoun(road, table, start, phrase_end);
    // "combined" says the figure is of them all, which the reading already takes.
    if (!joined.empty()) road.Take(joined);
  }
}

// Why the subject (a word or two as said) names every row of the table: a word of its name or
// label, or the start of every value of a column; empty when it does not.
std::string SubjectOfEveryRow(const VTable& table, std::string_view text) {
  std::string letters;
  for (const std::string& word : LowerWordsOf(text)) letters += word;
  if (letters.empty()) return "";
  const std::string singular = Singular(letters);
  std::vector<std::string> names = TableNameWords(table);
  for (std::string& word : LowerWordsOf(table.label)) names.push_back(std::move(word));
  for (const std::string& name : names) {
    if (name == letters || Singular(name) == singular) return "is a word of the table's name";
  }
  const VColumn* column = ColumnOfEveryRow(table, letters);
  return column == nullptr ? "" : StrCat("begins every ", column->name);
}

// "How many Zephyr.js releases came out", "the first Draco voyage", "vessel voyages": a free
// noun its columns confirm as the rows' noun, or one said right after a subject naming every
// row, names the rows wherever it stands.
class NamedRowsReader {
 public:
  NamedRowsReader(Road& road, const VTable& table, const std::vector<Hit>& values)
      : road_(road), table_(table), values_(values), runs_(WordRuns(road.lowered, false)) {}

  void Read() {
    for (size_t at = 0; at < runs_.size(); ++at) {
      if (road_.row_subject_unsure) return;
      ReadNounAt(at);
    }
  }

 private:
  std::string_view Word(size_t at) const {
    return std::string_view(road_.lowered).substr(runs_[at].start, runs_[at].end - runs_[at].start);
  }
  bool Free(size_t at) const { return road_.Free(runs_[at].start, runs_[at].end); }
  bool InRowNoun(size_t at) const {
    return std::any_of(road_.row_nouns.begin(), road_.row_nouns.end(), [&](const auto& span) {
      return span.first <= runs_[at].start && runs_[at].end <= span.second;
    });
  }
  // Only the bytes `between` stand between the token and the one before it.
  bool JoinedBefore(size_t at, std::string_view between) const {
    const std::string_view gap =
        std::string_view(road_.lowered)
            .substr(runs_[at - 1].end, runs_[at].start - runs_[at - 1].end);
    return between.find(gap) != std::string_view::npos;
  }

  bool NumberAt(size_t at) const {
    return at < runs_.size() && absl::ascii_isdigit(static_cast<unsigned char>(Word(at)[0]));
  }

  // The plural the word at `at` says the rows by, said so or in the singular where the columns
  // confirm it; empty when it says none. A number beside the singular makes it a column's
  // value ("the 1998 forecast" of forecast_year).
  std::string PluralAt(size_t at) const {
    const std::string_view word = Word(at);
    if (IsPlural(word)) return std::string(word);
    const std::string plural = PluralOf(word);
    if (word.size() < kShortestStem || Singular(plural) != word || IsStopWord(word) ||
        (at > 0 && NumberAt(at - 1)) || NumberAt(at + 1) ||
        !ColumnsConfirmRowNoun(table_, plural)) {
      return "";
    }
    return plural;
  }

  // The first token of the free subject naming every row right before `at` ("Zephyr.js"), or
  // `at` when there is none; `why` says why it names every row.
  size_t SubjectStart(size_t at, std::string& why) const {
    constexpr size_t kMostSubjectWords = 2;
    for (size_t words = kMostSubjectWords; words >= 1; --words) {
      if (at < words) continue;
      const size_t first = at - words;
      bool joined = JoinedBefore(at, " ");
      for (size_t part = first; part < at; ++part) {
        joined = joined && Free(part) && (part == first || JoinedBefore(part, ".-"));
      }
      if (!joined || (words == 1 && IsStopWord(Word(first)))) continue;
      const size_t start = runs_[first].start;
      why = SubjectOfEveryRow(
          table_, std::string_view(road_.lowered).substr(start, runs_[at - 1].end - start));
      if (!why.empty()) return first;
    }
    return at;
  }

  // The value hit ending right before the token at `at`, read as a kept value; null when none.
  const Hit* ValueBefore(size_t at) const {
    for (const Hit& hit : values_) {
      if (hit.term == nullptr || hit.term->col == nullptr || hit.b > runs_[at].start ||
          road_.Free(hit.a, hit.b)) {
        continue;
      }
      const std::string_view gap =
          std::string_view(road_.lowered).substr(hit.b, runs_[at].start - hit.b);
      if (!gap.empty() && gap.find_first_not_of(' ') == std::string_view::npos) return &hit;
    }
    return nullptr;
  }

  // "Zephyr.js runtimes" over runtimes: a subject naming every row before a noun already read
  // as the rows' is taken with it.
  void ReadSubjectBeforeRowNoun(size_t at) {
    std::string why;
    const size_t first = SubjectStart(at, why);
    if (first == at) return;
    const size_t start = runs_[first].start;
    road_.Take(start, runs_[at - 1].end);
    road_.row_nouns.emplace_back(start, runs_[at].end);
    road_.out.hints.push_back(StrCat("“", road_.question.substr(start, runs_[at - 1].end - start),
                                     "” ", why, ", so it names every row"));
  }

  void ReadNounAt(size_t at) {
    static const absl::flat_hash_set<std::string_view> kMost = {"most", "fewest", "least"};
    if (at > 0 && !Free(at) && InRowNoun(at) && Free(at - 1)) {
      ReadSubjectBeforeRowNoun(at);
      return;
    }
    // After "the most" the ranking reads the rows' noun itself.
    if (!Free(at) || (at > 0 && kMost.contains(Word(at - 1)))) return;
    const std::string plural = PluralAt(at);
    if (plural.empty()) return;
    std::string why;
    const size_t first = at > 0 && (Free(at - 1) || InRowNoun(at - 1)) ? SubjectStart(at, why) : at;
    if (!RowWordAt(road_, table_, runs_[at].start, runs_[at].end, plural)) return;
    const bool confirmed = ColumnsConfirmRowNoun(table_, plural);
    const size_t start = runs_[first].start;
    if (first < at) {
      road_.out.hints.push_back(StrCat("“", road_.question.substr(start, runs_[at - 1].end - start),
                                       "” ", why, ", so it names every row"));
    } else if (at > 0 && !Free(at - 1) && !InRowNoun(at - 1)) {
      // A value before the noun keeps the rows of that value, unless it may name them all.
      const Hit* value = ValueBefore(at);
      if (value == nullptr || !confirmed || SubjectOfRowsUnsure(road_, table_, *value)) return;
    } else if (!confirmed) {
      return;
    }
    road_.Take(start, runs_[at].end);
    road_.row_nouns.emplace_back(start, runs_[at].end);
    road_.out.hints.push_back(StrCat("“", road_.question.substr(start, runs_[at].end - start),
                                     "” are the rows of ", table_.ref));
  }

  Road& road_;
  const VTable& table_;
  const std::vector<Hit>& values_;
  const std::vector<WordRun> runs_;
};

// True when a column's name holds the word in the singular ("record" of record_type): the
// word may then name that column, not the rows.
bool AnyColumnNameHolds(const VTable& table, std::string_view singular) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    if (column.hidden) return false;
    for (const std::string& word : LowerWordsOf(Words(column.name))) {
      if (Singular(word) == singular) return true;
    }
    return false;
  });
}

// "Which region has the most entries in the electricity data", where the table's own noun was
// read as the rows counted: a plain word for the rows said beside it names them again. A number
// or an amount before it ("only one entry", "more than 5 rows") is a condition on the counts,
// which stays to be read.
void ReadPlainRowWordsCounted(Road& road, const VTable& table) {
  if (!RowsCountedOnly(road.out.choices)) return;
  // A noun read as the rows that names only some of them ("bot" beside a kind of BOT or AGENT)
  // leaves which rows the plain word means in doubt.
  for (const auto& [start, end] : road.row_nouns) {
    const std::vector<std::string> words =
        LowerWordsOf(std::string_view(road.lowered).substr(start, end - start));
    if (!words.empty() && NamesAPartOfTheRows(table, PluralOf(Singular(words.back())))) return;
  }
  static const RE2 kPlainRows(R"(\b(rows|entries|records)\b)");
  static const absl::flat_hash_set<std::string_view> kAmountWords = {
      "one", "only", "single", "multiple", "several", "many", "few", "two", "three", "than"};
  re2::StringPiece rest(road.lowered);
  re2::StringPiece word;
  while (RE2::FindAndConsume(&rest, kPlainRows, &word)) {
    const size_t start = road.OffsetOf(word);
    const size_t end = start + word.size();
    const std::string_view plural(word.data(), word.size());
    // Written with a capital it is part of a name ("Acme Records").
    if (!road.Free(start, end) ||
        absl::ascii_isupper(static_cast<unsigned char>(road.question[start])) ||
        AnyColumnNameHolds(table, Singular(plural))) {
      continue;
    }
    const std::vector<WordRun> before =
        WordRuns(std::string_view(road.lowered).substr(0, start), false);
    if (!before.empty()) {
      const WordRun& run = before.back();
      const std::string_view last =
          std::string_view(road.lowered).substr(run.start, run.end - run.start);
      // A value right before it keeps some rows ("Kerala entries"), which the readers of
      // values weigh.
      const bool value_before =
          !road.Free(run.start, run.end) &&
          std::none_of(road.row_nouns.begin(), road.row_nouns.end(), [&](const auto& span) {
            return span.first <= run.start && run.end <= span.second;
          });
      if (value_before || absl::ascii_isdigit(static_cast<unsigned char>(last.front())) ||
          kAmountWords.contains(last)) {
        continue;
      }
    }
    TakeRowsNoun(road, table, start, end);
  }
}

}  // namespace

bool RowsCountedOnly(const Choices& choices) {
  return choices.measures.size() == 1 && choices.measures.front().column == "*" &&
         choices.measures.front().agg == "count";
}

namespace {

// True when the column's name is the thing said with a number or an ordinal beside it ("Team 1",
// "2nd leg"), or ends in it after other words ("Home team").
bool NamedForThing(const VColumn& column, std::string_view singular) {
  static const RE2 kNumbering(R"(^(?:\d+(?:st|nd|rd|th)?|first|second|third|fourth|fifth)$)");
  const std::vector<std::string> words = LowerWordsOf(Words(column.name));
  if (words.size() < 2) return false;
  if (Singular(words.back()) == singular) return true;
  std::vector<std::string> rest;
  for (const std::string& word : words) {
    if (!RE2::FullMatch(word, kNumbering)) rest.push_back(word);
  }
  return rest.size() == 1 && Singular(rest.front()) == singular;
}

// True when two or more visible columns are named for the one thing ("1st leg" and "2nd leg" for
// "legs", "Team 1" and "Team 2" for "teams"): the plural counts those columns' things, each row
// having several, not the rows.
bool HeadOfSeveralColumnNames(const VTable& table, std::string_view plural) {
  const std::string singular = Singular(plural);
  const auto named = [&](const VColumn& column) {
    return !column.hidden && NamedForThing(column, singular);
  };
  return std::count_if(table.Columns().begin(), table.Columns().end(), named) >= 2;
}

}  // namespace

namespace {

// True when a sampled cell of one word, or its letters before the marks that close it, is the
// plural's start ("omni" of "omnivores", "auto" of auto(l4) for "automatics", "Lion" of
// "lions"): the cell, cut short or not, names a kind of the rows, never all of them. A cell of
// several words ("Volume 3" beside "volumes") may name a row by its noun, and says nothing so.
bool OneWordCellBeginsPlural(const VTable& table, std::string_view plural) {
  constexpr size_t kShortestWord = 4;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.kind != "text" || column.personal) continue;
    for (const std::string& sample : column.samples) {
      const std::string cell = Lower(TrimSpace(sample));
      if (cell.find_first_of(" \t") != std::string::npos) continue;
      size_t letters = 0;
      while (letters < cell.size() &&
             absl::ascii_isalpha(static_cast<unsigned char>(cell[letters]))) {
        ++letters;
      }
      if (letters >= kShortestWord && letters < plural.size() &&
          plural.starts_with(std::string_view(cell).substr(0, letters))) {
        return true;
      }
    }
  }
  return false;
}

// True when a word of a text column's name says what the doers do ("smokers" beside a column
// Smoke, "voters" beside Vote): its cells tell the doers apart from the other rows. A column
// named for the doers themselves ("player") names every row.
bool DoneInColumnName(const VTable& table, std::string_view stem, const std::string& singular) {
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.kind != "text" || column.personal) continue;
    for (const absl::string_view word : absl::StrSplit(Words(column.name), ' ')) {
      if (word != singular && std::string_view(word.data(), word.size()).starts_with(stem)) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

bool NamesAPartOfTheRows(const VTable& table, std::string_view plural) {
  if (NamesRowsOfAKind(table, plural) || OneWordCellBeginsPlural(table, plural)) return true;
  if (HeadOfSeveralColumnNames(table, plural)) return true;
  // Only a noun of one who does something is sure to name the doers of a cell ("swimmers" of
  // swimming); "athletes" beside athletics are all the rows.
  const std::string_view stem = StemOf(plural);
  return stem.size() + 1 < plural.size() &&
         (CellOfStem(table, stem) || DoneInColumnName(table, stem, Singular(plural)));
}

bool JoinedKindDropped(const Road& road) {
  const Choices& choices = road.out.choices;
  std::vector<std::string> kept;
  for (const std::vector<Filter>* filters : {&choices.filters, &choices.share_of}) {
    for (const Filter& filter : *filters) {
      if (filter.op != "=" || filter.values.size() != 1 || !filter.values.front().is_string()) {
        continue;
      }
      kept.push_back(Singular(Lower(filter.values.front().get<std::string>())));
    }
  }
  if (kept.empty()) return false;
  const auto is_kept = [&](re2::StringPiece word) {
    return std::find(kept.begin(), kept.end(),
                     Singular(std::string_view(word.data(), word.size()))) != kept.end();
  };
  static const RE2 kJoined(R"(\b([a-z]+)\s+(?:and|or)\s+(?:the\s+)?([a-z]+)\b)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece first;
  re2::StringPiece second;
  while (RE2::FindAndConsume(&rest, kJoined, &first, &second)) {
    if (IsPlural(first) && IsPlural(second) && is_kept(first) != is_kept(second)) return true;
  }
  return false;
}

bool NamesEveryRow(const VTable& table, std::string_view text) {
  return !SubjectOfEveryRow(table, text).empty();
}

bool SaysTheRowsNoun(const Road& road, const VTable& table, std::string_view word) {
  const std::string singular = Singular(word);
  const bool said =
      std::any_of(road.row_nouns.begin(), road.row_nouns.end(), [&](const auto& span) {
        const std::vector<std::string> words = LowerWordsOf(
            std::string_view(road.lowered).substr(span.first, span.second - span.first));
        return !words.empty() && Singular(words.back()) == singular;
      });
  return said || ColumnsConfirmRowNoun(table, PluralOf(singular));
}

void ReadFreeRowNouns(Road& road, const VTable* table, const std::vector<Hit>& values) {
  if (table == nullptr) return;
  ReadNounsAfterValues(road, *table, values);
  ReadNounsAfterOf(road, *table);
  ReadNounsAfterShare(road, *table);
  ReadSecondCountedNoun(road, *table);
  ReadNounsAfterOver(road, *table);
  NamedRowsReader(road, *table, values).Read();
  ReadPlainRowWordsCounted(road, *table);
  ReadCountedThings(road, *table);
}

std::optional<std::pair<size_t, size_t>> FreeRowNounAfterMost(const Road& road,
                                                              const VTable& table) {
  // The rows may be scoped after them ("the most entries in the directory"): whatever follows
  // must still be read by the passes that read it.
  static const RE2 kNoun(R"(\b(?:the\s+)?(?:most|fewest|least)\s+([a-z]+)\b(.*)$)");
  static const RE2 kScopedAfter(R"(^(?:\s*[?.!]?\s*|\s+(?:in|on|from|of)\s+the\s+.*)$)");
  const Choices& choices = road.out.choices;
  if (choices.groupings.size() != 1) return std::nullopt;
  // Values of one row each (or nearly) would rank rows all counted once.
  const VColumn* grouped = table.Column(choices.groupings.front().column);
  if (grouped == nullptr || OneRowPerValue(table, *grouped) ||
      (grouped->distinct > 0 && grouped->distinct * 2 > table.rows)) {
    return std::nullopt;
  }
  re2::StringPiece noun;
  re2::StringPiece after;
  if (!RE2::PartialMatch(road.lowered, kNoun, &noun, &after)) return std::nullopt;
  // "Rows", "entries" and "records" name nothing else, whatever scopes them ("the most entries
  // for BMW"); "items" or "lines" may be things the rows hold.
  static const RE2 kPlainRows(R"(rows|entries|records)");
  static const RE2 kShownAfter(ClosingShownPattern());
  if (!RE2::FullMatch(noun, kPlainRows) && !RE2::FullMatch(after, kScopedAfter) &&
      !RE2::FullMatch(after, kShownAfter)) {
    return std::nullopt;
  }
  const size_t start = road.OffsetOf(noun);
  if (!RowNounAt(road, table, start, start + noun.size())) return std::nullopt;
  // Said after "the most", a plural may name a figure as well as the rows ("the most crowds"):
  // only a word of the table's own name, a word for any row or a plain noun of the only table
  // that no figure may hold is sure to be its rows.
  if (!OwnRowNoun(table, std::string_view(road.lowered).substr(start, noun.size())) &&
      !PlainRowNounAt(road, table, start, start + noun.size())) {
    return std::nullopt;
  }
  return std::pair{start, start + noun.size()};
}

bool ColumnSaysStemOf(const VTable& table, std::string_view plural) {
  return ColumnNameOfStem(table, plural);
}

}  // namespace ks::answer::internal
