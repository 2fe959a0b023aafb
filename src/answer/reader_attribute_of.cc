// One thing's attribute asked by the verb of what the attribute names: "who operates GPTBot"
// over a column Operator asks for the operator of the row named, "when was the domaincrawler
// pattern added" over addition_date for that row's date of addition. The column is the one the
// verb's doer noun ("operator", "owner", "publisher") or, for a date, its deed noun ("addition",
// "creation") or participle ("date added") names; the rows are picked by the names the question
// goes on to say, as any look-up's are.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The shortest verb stem read: shorter ones ("is", "do") are no verbs of a deed.
constexpr size_t kShortestStem = 3;

bool Visible(const VColumn& column) { return !column.hidden && !column.personal; }

bool EndsInE(std::string_view stem) { return stem.ends_with('e'); }

std::string WithoutE(std::string_view stem) {
  return std::string(EndsInE(stem) ? stem.substr(0, stem.size() - 1) : stem);
}

// The stems a verb of the third person may have: "operates" operate, "publishes" publish.
std::vector<std::string> StemsOfPresent(std::string_view verb) {
  std::vector<std::string> stems;
  if (verb.ends_with("es")) stems.emplace_back(verb.substr(0, verb.size() - 2));
  if (verb.ends_with('s') && !verb.ends_with("ss"))
    stems.emplace_back(verb.substr(0, verb.size() - 1));
  std::erase_if(stems, [](const std::string& stem) { return stem.size() < kShortestStem; });
  return stems;
}

// The stems of a past participle: "added" add, "created" create, "stopped" stop.
std::vector<std::string> StemsOfParticiple(std::string_view verb) {
  std::vector<std::string> stems;
  if (!verb.ends_with("ed")) return stems;
  const std::string_view bare = verb.substr(0, verb.size() - 2);
  stems.emplace_back(bare);
  stems.push_back(StrCat(bare, "e"));
  if (bare.size() >= 2 && bare.back() == bare[bare.size() - 2]) {
    stems.emplace_back(bare.substr(0, bare.size() - 1));
  }
  std::erase_if(stems, [](const std::string& stem) { return stem.size() < kShortestStem; });
  return stems;
}

// The nouns of the one who does what the stem says: "operator", "owner", "manager".
std::vector<std::string> DoerNouns(std::string_view stem) {
  return {StrCat(WithoutE(stem), "or"), StrCat(stem, EndsInE(stem) ? "r" : "er"),
          StrCat(stem, "or")};
}

// The nouns of the deed itself: "addition", "creation", "registration", "arrival".
std::vector<std::string> DeedNouns(std::string_view stem) {
  const std::string bare = WithoutE(stem);
  return {StrCat(stem, "ition"), StrCat(bare, "ion"), StrCat(bare, "ation"), StrCat(bare, "al"),
          StrCat(stem, "ment")};
}

bool HoldsWord(std::string_view words, std::string_view word) {
  return StrCat(" ", words, " ").find(StrCat(" ", word, " ")) != std::string::npos;
}

// The one visible text column named by a doer noun, alone or before "name"; null when none or
// several are.
const VColumn* DoerColumn(const VTable& table, const std::vector<std::string>& stems) {
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (!Visible(column) || column.kind != "text") continue;
    const std::string& words = column.words;
    bool named = false;
    for (const std::string& stem : stems) {
      for (const std::string& noun : DoerNouns(stem)) {
        named = named || words == noun || words == StrCat(noun, " name");
      }
    }
    if (!named) continue;
    if (found != nullptr && found != &column) return nullptr;
    found = &column;
  }
  return found;
}

// The one visible date column whose name holds the participle, its verb or a deed noun of it
// ("date added", "cancel date", "addition date"); null when none or several do.
const VColumn* DeedDateColumn(const VTable& table, std::string_view participle,
                              const std::vector<std::string>& stems) {
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (!Visible(column) || column.kind != "date") continue;
    const std::string& words = column.words;
    bool named = HoldsWord(words, participle);
    for (const std::string& stem : stems) {
      named = named || HoldsWord(words, stem);
      for (const std::string& noun : DeedNouns(stem)) named = named || HoldsWord(words, noun);
    }
    if (!named) continue;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

// Asks for `column` of the rows the question names, the verb's words taken.
void AskFor(Road& road, const VColumn& column, size_t start, size_t end) {
  road.Take(start, end);
  // "the domaincrawler pattern": the column said beside its value picks the rows, asks nothing.
  std::erase_if(road.noun_columns, [&](const VColumn* noun) {
    const std::vector<Filter>& filters = road.out.choices.filters;
    return std::any_of(filters.begin(), filters.end(),
                       [&](const Filter& filter) { return filter.column == noun->name; });
  });
  if (std::find(road.noun_columns.begin(), road.noun_columns.end(), &column) ==
      road.noun_columns.end()) {
    road.noun_columns.push_back(&column);
  }
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, end - start), "” asks for ", column.name));
}

// True when nothing of the reading asks more than cells of rows.
bool PlainReading(const Road& road) {
  const Choices& choices = road.out.choices;
  return choices.measures.empty() && !choices.top && !choices.compare && !choices.period &&
         road.out.shortcut.empty() && !road.out.wants_share && !road.out.wants_change &&
         !road.out.wants_rank;
}

// "who operates GPTBot": the doer column of the verb.
void ReadWhoDoes(Road& road, const VTable& table) {
  static const RE2 kWho(R"(^\s*(who\s+([a-z]+))\s+\S)");
  re2::StringPiece said, verb;
  if (!RE2::PartialMatch(road.lowered, kWho, &said, &verb)) return;
  const size_t start = road.OffsetOf(said);
  if (!road.Free(start, start + said.size())) return;
  const VColumn* column =
      DoerColumn(table, StemsOfPresent(std::string_view(verb.data(), verb.size())));
  if (column != nullptr) AskFor(road, *column, start, start + said.size());
}

// The date column "on what date" read as the table's date by its bare name ("date" over a
// column Date); null when the word was read otherwise or not at all.
const VColumn* BareDateColumnIn(const Road& road, const VTable& table, size_t start, size_t end) {
  static const RE2 kDate(R"((\bdate)\b)");
  re2::StringPiece said;
  const re2::StringPiece opening(road.lowered.data() + start, end - start);
  if (!RE2::PartialMatch(opening, kDate, &said)) return nullptr;
  const size_t at = road.OffsetOf(said);
  const VColumn* column = table.Column(road.out.choices.date_column);
  if (column == nullptr || road.Free(at, at + said.size()) ||
      !DayWordOfDate(road, *column, at, at + said.size()) || !road.Free(start, at) ||
      !road.Free(at + said.size(), end)) {
    return nullptr;
  }
  return column;
}

// True when the opening's words are unread, or read only as the bare date column: the verb's own
// date column ("end date" for "did it end") says which date is asked.
bool OpeningFree(const Road& road, const VTable& table, size_t start, size_t end) {
  return road.Free(start, end) || BareDateColumnIn(road, table, start, end) != nullptr;
}

// Drops the bare date column reading of the opening's "date", with its hint.
void GiveUpBareDateColumn(Road& road, const VTable& table, size_t start, size_t end) {
  if (road.Free(start, end)) return;
  const VColumn* column = BareDateColumnIn(road, table, start, end);
  if (column == nullptr) return;
  Choices& choices = road.out.choices;
  choices.date_column.clear();
  choices.date_column_from.clear();
  const std::string suffix = StrCat("” is the column ", column->name, " of ", table.ref);
  std::erase_if(road.out.hints, [&](const std::string& hint) { return hint.ends_with(suffix); });
}

// "when was the domaincrawler pattern added", "on what date was the X policy created": the date
// column of the deed.
void ReadWhenDone(Road& road, const VTable& table) {
  static const RE2 kWhen(
      R"(^\s*((?:when|(?:on\s+)?(?:what|which)\s+date)\s+(?:was|were|is|are))\s.*?\b([a-z]+ed)\s*\?*\s*$)");
  re2::StringPiece opening, participle;
  if (!RE2::PartialMatch(road.lowered, kWhen, &opening, &participle)) return;
  const size_t start = road.OffsetOf(opening);
  const size_t verb_at = road.OffsetOf(participle);
  if (!OpeningFree(road, table, start, start + opening.size()) ||
      !road.Free(verb_at, verb_at + participle.size())) {
    return;
  }
  const VColumn* column =
      DateOfParticiple(table, std::string_view(participle.data(), participle.size()));
  if (column == nullptr) return;
  GiveUpBareDateColumn(road, table, start, start + opening.size());
  AskFor(road, *column, start, start + opening.size());
  road.Take(verb_at, verb_at + participle.size());
}

// "when did the Season of Rhythm start", "on what date did it end": the date the verb of a
// beginning or an ending names.
void ReadWhenStartedOrEnded(Road& road, const VTable& table) {
  static const RE2 kWhen(
      R"(^\s*((?:when|(?:on\s+)?(?:what|which)\s+date)\s+(?:did|does|do|will))\s.*?\b([a-z]+)\s*[?.!]*\s*$)");
  re2::StringPiece opening, verb;
  if (!RE2::PartialMatch(road.lowered, kWhen, &opening, &verb)) return;
  const size_t start = road.OffsetOf(opening);
  const size_t verb_at = road.OffsetOf(verb);
  if (!OpeningFree(road, table, start, start + opening.size()) ||
      !road.Free(verb_at, verb_at + verb.size())) {
    return;
  }
  const VColumn* column = DateOfStartOrEnd(table, std::string_view(verb.data(), verb.size()));
  if (column == nullptr) return;
  GiveUpBareDateColumn(road, table, start, start + opening.size());
  AskFor(road, *column, start, start + opening.size());
  road.Take(verb_at, verb_at + verb.size());
}

// True when the reading picks rows by one exact value of a column other than `label`.
bool PicksByValue(const Road& road, const VColumn& label) {
  const std::vector<Filter>& filters = road.out.choices.filters;
  return !filters.empty() && std::all_of(filters.begin(), filters.end(), [&](const Filter& filter) {
    return filter.from == "user" && filter.op == "=" && filter.values.size() == 1 &&
           filter.column != label.name;
  });
}

// "which bank has the slug FCMB": the rows named by the value said, shown by their label.
void ReadWhichHas(Road& road, const VTable& table, const std::vector<Hit>& nouns) {
  static const RE2 kWhich(R"(^\s*which\s+\S+\s+(has|have|had|is|was|uses)\s)");
  re2::StringPiece verb;
  if (!road.out.choices.groupings.empty() || !road.noun_columns.empty() ||
      !RE2::PartialMatch(road.lowered, kWhich, &verb)) {
    return;
  }
  const size_t verb_at = road.OffsetOf(verb);
  const VColumn* label = RowLabelColumn(table);
  if (label == nullptr || !road.Free(verb_at, verb_at + verb.size()) ||
      !PicksByValue(road, *label)) {
    return;
  }
  label = RowsAskedAfterWhich(road, table, nouns);
  if (label == nullptr) return;
  AskFor(road, *label, verb_at, verb_at + verb.size());
}

}  // namespace

const VColumn* DateOfParticiple(const VTable& table, std::string_view verb) {
  const std::vector<std::string> stems = StemsOfParticiple(verb);
  return stems.empty() ? nullptr : DeedDateColumn(table, verb, stems);
}

void ReadAttributeByVerb(Road& road, const VTable* table, const std::vector<Hit>& nouns) {
  if (table == nullptr || !PlainReading(road)) return;
  ReadWhoDoes(road, *table);
  ReadWhenDone(road, *table);
  ReadWhenStartedOrEnded(road, *table);
  ReadWhichHas(road, *table, nouns);
}

}  // namespace ks::answer::internal
