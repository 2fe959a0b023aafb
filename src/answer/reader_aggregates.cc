// How the question reader learns what to add up: the aggregation words before a measure
// ("average", "max", "number of distinct"), the nouns that stand for a table's rows
// ("orders", "tickets") and the words that ask for a count ("how many").
#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/irregular_plurals.h"
#include "answer/quantity_names.h"
#include "answer/reader_participle_nouns.h"
#include "answer/reader_road.h"
#include "answer/reader_superlative_popular.h"
#include "answer/table_terms.h"
#include "answer/unit_names.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// An aggregation word that ends the text before a measure, with an optional "of" or "of the",
// and "number of" before a figure that counts ("average number of cylinders"). An extreme said
// with "single" ("the highest single price", "the single lowest Y") is that of the rows.
const RE2& AggregationPattern() {
  static const RE2 kPattern(
      R"((?:^|[^\w])((average|avg|mean|median|minimum|min|maximum|max|(?:smallest|lowest)\s+single|(?:largest|biggest|highest)\s+single|single\s+(?:smallest|lowest|largest|biggest|highest))(?:\s+of)?(?:\s+the)?(?:\s+number\s+of)?)\s+$)");
  return kPattern;
}

// A superlative that ends the text before a measure ("highest price").
const RE2& ExtremeWordPattern() {
  static const RE2 kPattern(
      R"((?:^|[^\w])((highest|largest|biggest|greatest|maximum|lowest|smallest|minimum))\s+$)");
  return kPattern;
}

// The count words that end the text before a column, with an optional "distinct" word.
const RE2& CountBeforePattern() {
  static const RE2 kPattern(
      R"((?:^|[^\w])((?:how\s+many|(?:number|count|no\.?|amount)\s+of|count)\s+(?:the\s+)?(?:(distinct|unique|different)\s+)?)$)");
  return kPattern;
}

// Words that name the money a table is about without naming one of its columns.
const RE2& MeasureWordPattern() {
  static const RE2 kPattern(
      R"(\b(revenues?|sales|turnover|takings|income|earnings|proceeds|amounts?|spend|spending|money|billings?|gmv|value|worth)\b)");
  return kPattern;
}

const RE2& CountWordsPattern() {
  static const RE2 kPattern(R"(\b(how\s+many|number\s+of|count\s+of|no\.\s+of|count|counts)\b)");
  return kPattern;
}

// "amount of" before the plural noun of things counted ("the total amount of tournaments").
const RE2& AmountOfPattern() {
  static const RE2 kPattern(R"(\bamount\s+of\s+(?:the\s+)?([a-z]+)\b)");
  return kPattern;
}

std::string_view View(re2::StringPiece piece) { return {piece.data(), piece.size()}; }

// True for a word written in the plural ("tournaments", "people").
bool PluralWord(std::string_view word) {
  return (word.size() > 3 && word.ends_with('s') && !word.ends_with("ss")) || word == "people" ||
         word == "men" || word == "women" || word == "children";
}

// True when "amount of" stands before the plural noun of things to count ("the total amount of
// games"), not before money ("the amount of revenues"). The noun may be taken: it may name the
// table's rows ("games" over season_games).
bool AmountOfThings(const Road& road) {
  re2::StringPiece rest(road.lowered);
  re2::StringPiece noun;
  while (RE2::FindAndConsume(&rest, AmountOfPattern(), &noun)) {
    const std::string_view word = View(noun);
    if (PluralWord(word) && !IsStopWord(word) && !RE2::FullMatch(noun, MeasureWordPattern())) {
      return true;
    }
  }
  return false;
}

// Matches `re` against the lowered question up to `at`; `groups` gets the submatches.
bool MatchBefore(const Road& road, size_t at, const RE2& re,
                 std::vector<re2::StringPiece>& groups) {
  groups.assign(static_cast<size_t>(re.NumberOfCapturingGroups()) + 1, {});
  const re2::StringPiece before(road.lowered.data(), at);
  return re.Match(before, 0, before.size(), RE2::UNANCHORED, groups.data(),
                  static_cast<int>(groups.size()));
}

// As MatchBefore, and takes the words of group 1 where none of them is read yet; false, with
// nothing taken, where the pattern does not match there or its words are read.
bool TakeMatchBefore(Road& road, size_t at, const RE2& re, std::vector<re2::StringPiece>& groups) {
  if (!MatchBefore(road, at, re, groups) || !road.Free(groups[1])) return false;
  road.Take(groups[1]);
  return true;
}

}  // namespace

bool EachFreeWordBetween(const Road& road, size_t start, size_t end,
                         const std::function<bool(size_t, size_t, std::string_view)>& keep) {
  size_t at = start;
  while (at < end) {
    if (road.lowered[at] == ' ' || !road.Free(at, at + 1)) {
      ++at;
      continue;
    }
    size_t word_end = at;
    while (word_end < end && road.lowered[word_end] != ' ') ++word_end;
    if (!keep(at, word_end, std::string_view(road.lowered).substr(at, word_end - at))) {
      return false;
    }
    at = word_end;
  }
  return true;
}

std::string AggregationOf(std::string_view word) {
  // "the single highest" says the extreme of the rows, as "the highest single" does.
  if (word.starts_with("single")) {
    word.remove_prefix(word.find_first_not_of(" \t", std::string_view("single").size()));
  }
  if (word.starts_with("av") || word.starts_with("mean")) return "avg";
  if (word.starts_with("median")) return "median";
  if (word.starts_with("min") || word.starts_with("smallest") || word.starts_with("lowest")) {
    return "min";
  }
  return "max";
}

std::string Singular(std::string_view phrase) {
  // Every plural ending below ends in "s": most words are passed over by that alone.
  if (!phrase.ends_with('s')) return std::string(phrase);
  std::string out(phrase);
  const auto ends = [&](std::string_view ending) { return out.ends_with(ending); };
  if (ends("ies") && out.size() > 4) {
    out.replace(out.size() - 3, 3, "y");
  } else if (ends("sses") || ends("xes") || ends("ches") || ends("shes") || ends("zes")) {
    out.resize(out.size() - 2);
  } else if (ends("s") && !ends("ss") && !ends("us") && !ends("is") && out.size() > 3) {
    out.pop_back();
  }
  return out;
}

void AddNoun(const VTable& table, std::string_view name, std::vector<Term>& terms) {
  const std::string words = NormalPhrase(name);
  if (words.size() < 3) return;
  if (words.find(' ') == std::string::npos && IsStopWord(words)) return;
  const std::string singular = Singular(words);
  const auto add = [&](const std::string& phrase) {
    for (const Term& term : terms) {
      if (term.table == &table && term.words == phrase) return;
    }
    terms.push_back(Term{.words = phrase, .kind = std::string(kRowNoun), .table = &table});
  };
  add(singular);
  // A few plurals in "ies" drop only the "s" ("movies", "cookies"); "movie" then names them too.
  if (words.ends_with("ies")) add(words.substr(0, words.size() - 1));
  // Most plurals in "oes" drop the whole "es" ("heroes", "potatoes"): "hero" names them too.
  constexpr size_t kShortestOesStem = 3;
  if (words.ends_with("oes") && words.size() >= kShortestOesStem + 2) {
    add(words.substr(0, words.size() - 2));
  }
  // The plural search of a phrase finds its "s" and "es" forms only.
  if (words != singular && words != singular + "s" && words != singular + "es") add(words);
  // "person" names the rows of people, "bacterium" those of bacteria.
  if (std::string other = LastWordInOtherNumber(words); !other.empty() && other.size() >= 3) {
    add(other);
  }
}

const VColumn* MainMoney(const VTable& table) {
  const VColumn* only = nullptr;
  const VColumn* main = nullptr;
  int measures = 0;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "number" || column.role != "measure" || column.hidden) continue;
    if (column.is_main && main == nullptr) main = &column;
    only = &column;
    ++measures;
  }
  const VColumn* figure = main != nullptr ? main : measures == 1 ? only : nullptr;
  if (figure == nullptr || figure->ColumnFormat().format != "money") return nullptr;
  return figure;
}

// The one text column that names each row ("Name", "Title"); null when there is none or two.
const VColumn* DisplayNameColumn(const VTable& table) {
  static const RE2 kDisplayName(
      R"(^(?:(?:display|localized|localised|common|official|english) ?name|dname)$)");
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.kind != "text" || column.hidden || column.personal ||
        !RE2::FullMatch(Words(column.name), kDisplayName)) {
      return false;
    }
    return true;
  });
}

const VColumn* NamingColumn(const VTable& table) {
  const VColumn* naming = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "text" || column.hidden) continue;
    const std::string words = Words(column.name);
    if (words != "name" && words != "title") continue;
    if (naming != nullptr) return nullptr;
    naming = &column;
  }
  // A name beside the name the rows are shown by ("npc_dota_hero_tiny" beside "Tiny") is the
  // rows' key: the shown one names them.
  if (naming != nullptr) {
    if (const VColumn* shown = DisplayNameColumn(table)) return shown;
  }
  return naming;
}

const VColumn* OnlyFigureNamed(const VTable& table, const RE2& words) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.kind != "number" || column.hidden || !RE2::FullMatch(Words(column.name), words)) {
      return false;
    }
    return true;
  });
}

namespace {

// True when a number column of the table is named by `word` alone ("hurricanes"), or by its
// plural where the column measures something ("heights" of a column height). A column that
// numbers what the rows are ("seasons" of a column Season, a year, a count in turn) leaves
// the plural to name the rows; one of codes that many rows share ("groups" of a column group
// holding 1, 2 and 3) names those groups, not the rows.
bool NamesAFigure(const VTable& table, std::string_view word) {
  static const absl::flat_hash_set<std::string_view> kSequenceNames = {
      "season", "year",    "round",  "week",  "day",     "month", "game",
      "match",  "episode", "race",   "stage", "edition", "issue", "volume",
      "heat",   "leg",     "lap",    "event", "pick",    "rank",  "position",
      "place",  "seed",    "number", "order", "step",    "trial", "run"};
  const std::string singular = Singular(word);
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    if (column.kind != "number") return false;
    const std::string words = Words(column.name);
    if (words == word) return true;
    if (Singular(words) != singular || kSequenceNames.contains(singular) || YearNumber(column)) {
      return false;
    }
    const bool shared_codes = column.role == "id" && column.distinct > 0 && column.filled > 0 &&
                              column.distinct < column.filled;
    return shared_codes || (column.role != "id" && !NumbersInTurn(column));
  });
}

// True when a figure of the table that adds up, one said as a price or a rate, or one of money
// has the table's name in the singular ("prices" with a column price, "salaries" with a column
// salary): the word names the figure. A number column so named that is no such figure may
// count the rows' things (a season number beside seasons); a sum of money does only when the
// question counts ("how many payments" of payments counts them, "average payment" does not).
bool NamesAFigureOfItsName(const RowNounTableTerms& kept, std::string_view name, bool counts) {
  const std::string singular = Singular(name);
  return kept.figure_names.contains(singular) || (!counts && kept.money_names.contains(singular));
}

// What RowNounTerms checks a table's nouns against, from the table alone.
RowNounTableTerms WorkOutRowNounTableTerms(const VTable& table) {
  RowNounTableTerms kept;
  kept.words = Words(table.name);
  // The last word of a longer name is its head noun: "sessions" for web_sessions. Not when a
  // figure of the table has that name ("hurricanes" for states_hurricanes and its column
  // hurricanes): the word then names the figure.
  // What a preposition puts after it ("unemployment across industries") is no head noun; nor is
  // the participle closing a table named for its figure ("killed" of drivers_killed).
  const std::vector<std::string>& said = table.Terms().name_words;
  const size_t last = kept.words.rfind(' ');
  if (last != std::string::npos && !said.empty() && said.back() == kept.words.substr(last + 1) &&
      !NamesAFigure(table, std::string_view(kept.words).substr(last + 1)) &&
      !NamedForParticipleFigure(table)) {
    kept.head = kept.words.substr(last + 1);
  }
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "number") continue;
    if (column.role == "measure" || GenericFigureHead(column)) {
      kept.figure_names.insert(Singular(column.words));
    } else if (column.ColumnFormat().format == "money") {
      kept.money_names.insert(Singular(column.words));
    }
  }
  return kept;
}

}  // namespace

bool GenericFigureHead(const VColumn& column) {
  static const absl::flat_hash_set<std::string_view> kHeads = {"price",  "cost", "rate",   "value",
                                                               "amount", "fee",  "charge", "score"};
  return kHeads.contains(column.words);
}

std::vector<Term> RowNounTerms(const Vocab& vocab, const QuestionText& in_question) {
  std::vector<Term> terms;
  const bool counts =
      in_question.Holds("how many") || in_question.Holds("number of") || in_question.Holds("count");
  for (const VTable& table : vocab.Tables()) {
    const RowNounTableTerms& kept =
        table.Terms().row_noun_terms.Get([&] { return WorkOutRowNounTableTerms(table); });
    const size_t first_of_table = terms.size();
    if (in_question.MayHoldWordsOf(table.name)) AddNoun(table, kept.words, terms);
    if (!kept.head.empty() && in_question.MayHold(kept.head)) AddNoun(table, kept.head, terms);
    if (!table.label.empty() && in_question.MayHold(table.label)) {
      AddNoun(table, table.label, terms);
    }
    AddNameNouns(table, in_question, terms);
    AddNounBeforeFileWords(vocab, table, in_question, terms);
    AddIdentifiedThingNouns(table, in_question, terms);
    AddLineNouns(table, in_question, terms);
    AddSynonymRowNouns(table, in_question, terms);
    // Nor does any noun name the rows that is the name of a figure said as a price or a rate
    // ("prices" with a column price).
    terms.erase(
        std::remove_if(
            terms.begin() + static_cast<std::ptrdiff_t>(first_of_table), terms.end(),
            [&](const Term& term) { return NamesAFigureOfItsName(kept, term.words, counts); }),
        terms.end());
  }
  for (Term& term : GameRowsTerms(vocab, in_question)) terms.push_back(std::move(term));
  return terms;
}

std::string TakeAggregationBefore(Road& road, size_t at) {
  std::vector<re2::StringPiece> groups;
  if (!TakeMatchBefore(road, at, AggregationPattern(), groups)) return "";
  return AggregationOf(View(groups[2]));
}

bool TakeTotalBefore(Road& road, size_t at) {
  static const RE2 kTotal(R"((?:^|[^\w])(total|sum\s+of(?:\s+the)?|combined)\s+$)");
  std::vector<re2::StringPiece> groups;
  return TakeMatchBefore(road, at, kTotal, groups);
}

std::string TakeExtremeBefore(Road& road, size_t at) {
  std::vector<re2::StringPiece> groups;
  if (!TakeMatchBefore(road, at, ExtremeWordPattern(), groups)) return "";
  return AggregationOf(View(groups[2]));
}

bool ExtremeWordBefore(const Road& road, size_t at) {
  std::vector<re2::StringPiece> groups;
  return MatchBefore(road, at, ExtremeWordPattern(), groups);
}

std::optional<CountWords> CountWordsBefore(const Road& road, size_t at) {
  std::vector<re2::StringPiece> groups;
  if (!MatchBefore(road, at, CountBeforePattern(), groups)) return std::nullopt;
  CountWords words{.start = road.OffsetOf(groups[1])};
  words.end = words.start + groups[1].size();
  words.distinct = !groups[2].empty();
  if (!road.Free(words.start, words.end)) return std::nullopt;
  return words;
}

namespace {

// True when "number" at `start` ends the name of a column said right before it ("the SIREN
// number of Strasbourg", "the jersey number of X"): the column's value is asked for, not a count.
// Words that ask for a figure of the count ("the total number of") never name the column so.
bool NumberEndsColumnName(const Road& road, size_t start) {
  static const RE2 kWordBefore(R"(([a-z0-9]+) $)");
  re2::StringPiece word;
  const re2::StringPiece before(road.lowered.data(), start);
  if (!RE2::PartialMatch(before, kWordBefore, &word)) return false;
  const size_t at = road.OffsetOf(word);
  if (road.Free(at, at + word.size())) return false;
  static const RE2 kOfCount(
      R"(total|overall|combined|average|mean|median|maximum|minimum|max|min|highest|lowest|greatest|largest|smallest|least|most|same|different|distinct|unique|entire|whole|exact|the|a|an)");
  if (RE2::FullMatch(word, kOfCount)) return false;
  const std::string said(word.data(), word.size());
  return std::any_of(
      road.vocab.Tables().begin(), road.vocab.Tables().end(), [&](const VTable& table) {
        return std::any_of(
            table.Columns().begin(), table.Columns().end(),
            [&](const VColumn& column) { return !column.hidden && column.words == said; });
      });
}

}  // namespace

bool AsksForCount(const Road& road) {
  re2::StringPiece rest(road.lowered);
  re2::StringPiece match;
  while (RE2::FindAndConsume(&rest, CountWordsPattern(), &match)) {
    const size_t start = road.OffsetOf(match);
    if (!road.Free(start, start + match.size())) continue;
    if (match.starts_with("number") && NumberEndsColumnName(road, start)) continue;
    return true;
  }
  return AmountOfThings(road);
}

namespace {

// True when the figure column `name` is a flow that a thing's rows share out: money taken or
// paid ("revenue"), or a count of things, its name ending in a plural once units are left off
// ("orders", "Goals"). Not a property each row has whole ("horsepower", "weight_in_lbs",
// "price").
bool CountsThings(const VTable& table, const std::string& name) {
  const VColumn* column = table.Column(name);
  if (column == nullptr) return false;
  const std::string words = Words(column->name);
  const std::string without_unit = WordsWithoutUnit(words);
  const std::string& bare = without_unit.empty() ? words : without_unit;
  const std::string last = bare.substr(bare.rfind(' ') + 1);
  static const RE2 kProperty(R"(\b(?:price|prices|rate|rates|cost|fee|fare|value)\b)");
  if (RE2::PartialMatch(bare, kProperty)) return false;
  // "quantity", "units", "orders": the units a row sold or ordered.
  if (CountsUnits(words)) return true;
  return column->ColumnFormat().format == "money" || (last.size() > 3 && Singular(last) != last);
}

// The rows asked for by their noun are ranked by the column of their names, `label`. A name
// that stands on many rows (a pizza ordered day after day) adds its rows up; so does a figure
// that counts things ("orders", "goals"), which a name's rows share out. Any other figure is
// each row's own. Where names repeat with no time to tell the rows apart ("which isotope has
// the largest mass" over isotopes named by their element), no label shows the one row: the
// reading is left in doubt rather than adding up the name's rows.
void RankRowsOnTheirOwnFigure(Road& road, const VTable& table, const VColumn& label) {
  const bool names_repeat = label.distinct > 0 && table.rows > 2 * label.distinct;
  for (Measure& measure : road.out.choices.measures) {
    if (measure.measure_id != 0 || measure.agg != "sum" || CountsThings(table, measure.column)) {
      continue;
    }
    if (!names_repeat) {
      measure.agg = road.out.rank_asc ? "min" : "max";
    } else if (!KeptOverTime(table)) {
      road.rows_unlabelled = true;
    }
  }
}

}  // namespace

// A row noun that is also the name of a column of its table ("campaigns" for the table campaigns
// and its column campaign) names that column when a measure is ranked or grouped by it: "top 3
// campaigns by clicks", "which campaign has the most clicks", "spend by campaign". Without a
// measure it stays the rows to count ("campaigns by channel").
void ReadNounsAsColumns(Road& road, const std::vector<Hit>& nouns, const std::vector<Hit>& hits) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  for (const Hit& noun : nouns) {
    if (NumberedWord(road, noun.a, noun.b)) continue;
    const std::string prefix = PrefixBefore(road, noun.a);
    // After "by" the noun groups even when the rows are what is counted ("number of days by
    // weather" over the table seattle_weather and its column weather).
    const bool after_by = prefix.ends_with("by") && AsksForCount(road);
    // "the most common weather" over the table weather asks for one of its column's cells.
    static const RE2 kCommon(R"(\b(?:most|least)\s+(?:common|frequent)$)");
    const bool after_common = RE2::PartialMatch(prefix, kCommon);
    // A row of a table of counts is a tally, never one of the things ranked: "which job had the
    // most men" over jobs and its column job ranks the jobs by their counts.
    const bool ranked_tallies = out.wants_rank && CountColumn(*noun.term->table) != nullptr;
    if (choices.measures.empty() && !after_by && !after_common && !ranked_tallies) continue;
    // "average spend per campaign" averages over the rows; it groups nothing.
    const bool averaged_per =
        prefix.ends_with("per") &&
        std::any_of(choices.measures.begin(), choices.measures.end(),
                    [](const Measure& measure) { return measure.agg == "avg"; });
    const bool grouped =
        !averaged_per && (prefix.ends_with("by") || prefix.ends_with("per") ||
                          prefix.ends_with("each") || out.wants_rank || after_common);
    if (!grouped) continue;
    const VColumn* column = nullptr;
    std::string from;
    for (const Hit& hit : hits) {
      const VColumn* named = hit.term->col;
      if (hit.term->table == noun.term->table && hit.term->kind == "column" && named != nullptr &&
          named->kind == "text" && hit.a == noun.a && hit.b == noun.b) {
        column = named;
        from = hit.term->from;
        break;
      }
    }
    // "which car has the highest horsepower": the rows are named by the table's name column.
    // Two rows may share a name (two models sold as one), so the rows are ranked one by one on
    // their own figure, never on a name's total.
    // So are "the top 5 cars by horsepower" and "which 3 cars".
    static const RE2 kRankedRows(
        R"((?:^|\s)(?:which|what|top|bottom)(?:\s+(?:\d{1,3}|two|three|four|five|ten|twenty))?$)");
    if (column == nullptr && out.wants_rank && RE2::PartialMatch(prefix, kRankedRows)) {
      column = NamingColumn(*noun.term->table);
      from = "default";
      if (column != nullptr) RankRowsOnTheirOwnFigure(road, *noun.term->table, *column);
    }
    // A column called the rows' noun only by another word for the same thing ("country" for a
    // nationality over a table of countries) gives way to the column of their names.
    if (const VColumn* naming = NamingColumn(*noun.term->table);
        column != nullptr && naming != nullptr && naming != column &&
        Singular(Words(column->name)) != Singular(LowerKeepOffsets(TextOf(road, noun)))) {
      column = naming;
      from = "default";
    }
    if (column == nullptr) continue;
    choices.groupings.push_back(Grouping{.column = column->name, .from = from});
    out.group_at.try_emplace(column->name, noun.a);
    out.hints.push_back(StrCat("“", TextOf(road, noun), "” is named by the column ", column->name,
                               " of ", noun.term->table->ref));
  }
}

namespace {

// True when the money asked for runs the other way from the main money column: money coming in
// ("revenue", "what X made", "earned money") over a column of money going out ("Production
// Budget", "cost"), or spending over a column of takings.
const RE2& GoingOutName() {
  static const RE2 kGoingOut(
      R"(\b(?:budgets?|costs?|expenses?|expenditure|spend|spent|spending|price|fees?|paid|payments?|salary|salaries|wages?)\b)");
  return kGoingOut;
}

const RE2& CameInName() {
  static const RE2 kCameIn(
      R"(\b(?:gross|revenues?|sales|income|earnings|takings|turnover|proceeds|receipts)\b)");
  return kCameIn;
}

bool MoneyTheOtherWay(const Road& road, std::string_view word, const VColumn& main) {
  static const RE2 kComingIn(
      R"(^(?:revenues?|sales|turnover|takings|income|earnings|proceeds|gmv)$)");
  static const RE2 kEarningVerb(
      R"(\b(?:made|make|makes|making|earned|earn|earns|earning|grossed|gross|brought\s+in|took\s+in|takes\s+in)\b)");
  const std::string name = Words(main.name);
  const bool coming_in =
      RE2::FullMatch(word, kComingIn) || ((word == "money" || word.starts_with("amount")) &&
                                          RE2::PartialMatch(road.lowered, kEarningVerb));
  if (coming_in) return RE2::PartialMatch(name, GoingOutName());
  const bool going_out = word == "spend" || word == "spending";
  return going_out && RE2::PartialMatch(name, CameInName());
}

}  // namespace

bool MoneyCameIn(const VColumn& column) {
  const std::string name = Words(column.name);
  return RE2::PartialMatch(name, CameInName()) && !RE2::PartialMatch(name, GoingOutName());
}

bool MoneyOfNoDirection(const VColumn& column) {
  const std::string name = Words(column.name);
  return !RE2::PartialMatch(name, GoingOutName()) && !RE2::PartialMatch(name, CameInName());
}

namespace {

// "total revenue" where the table's money column is called total: the money word said right
// after the term that named its figure names that figure again.
void TakeMeasureWordAfterItsFigure(Road& road, const VTable& table) {
  const std::vector<Measure>& measures = road.out.choices.measures;
  const VColumn* main = MainMoney(table);
  if (main == nullptr || measures.size() != 1 || measures.front().column != main->name) return;
  re2::StringPiece rest(road.lowered);
  re2::StringPiece word;
  while (RE2::FindAndConsume(&rest, MeasureWordPattern(), &word)) {
    const size_t start = road.OffsetOf(word);
    const size_t end = start + word.size();
    if (!road.Free(start, end)) continue;
    const bool after_figure =
        std::any_of(road.figures.begin(), road.figures.end(), [&](const Road::Figure& figure) {
          return figure.column == main->name && figure.end <= start &&
                 road.lowered.find_first_not_of(' ', figure.end) == start;
        });
    if (!after_figure) continue;
    road.Take(start, end);
    road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                    "” is the main figure of ", table.ref, ", ", main->name));
    return;
  }
}

}  // namespace

namespace {

// The row noun said right before `at` with only blanks between ("order" in "order value").
const Hit* RowNounRightBefore(const Road& road, const std::vector<Hit>& nouns, size_t at) {
  for (const Hit& noun : nouns) {
    if (noun.b <= at && road.lowered.find_first_not_of(' ', noun.b) == at) return &noun;
  }
  return nullptr;
}

// The bytes of the word right before `at`, with only blanks between; nullopt at the start.
std::optional<std::pair<size_t, size_t>> WordRightBefore(const Road& road, size_t at) {
  const size_t end = road.lowered.find_last_not_of(' ', at == 0 ? 0 : at - 1);
  if (at == 0 || end == std::string::npos || end + 1 == at) return std::nullopt;
  size_t start = end + 1;
  while (start > 0 && absl::ascii_isalpha(static_cast<unsigned char>(road.lowered[start - 1]))) {
    --start;
  }
  if (start == end + 1) return std::nullopt;
  return std::pair(start, end + 1);
}

// True when more than one visible figure of the table is named for money taken in ("US Gross",
// "Worldwide Gross", "US DVD Sales").
bool MoneyCameInSeveralWays(const VTable& table) {
  return std::count_if(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
           return column.kind == "number" && !column.hidden && column.role != "id" &&
                  MoneyCameIn(column);
         }) > 1;
}

// The column that numbers the things the rows' noun names ("order_id" for "order"), when it
// repeats over the rows; null when each row is one such thing or no column numbers them.
const VColumn* KeyOfRowNoun(const VTable& table, std::string_view noun) {
  static const RE2 kKey(R"(^([a-z]+) (?:id|no|number|num|key|code)$)");
  const std::string singular = Singular(Lower(noun));
  for (const VColumn& column : table.Columns()) {
    std::string thing;
    if (column.hidden || !RE2::FullMatch(Words(column.name), kKey, &thing) ||
        Singular(thing) != singular) {
      continue;
    }
    return column.distinct > 0 && column.distinct < table.rows ? &column : nullptr;
  }
  return nullptr;
}

}  // namespace

void ReadMeasureWords(Road& road, const VTable* table, const std::vector<Hit>& nouns) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table == nullptr || out.wants_list) return;
  if (!choices.measures.empty()) {
    TakeMeasureWordAfterItsFigure(road, *table);
    return;
  }
  const auto is_noun = [&](size_t start, size_t end) {
    return std::any_of(nouns.begin(), nouns.end(),
                       [&](const Hit& noun) { return noun.a == start && noun.b == end; });
  };
  re2::StringPiece rest(road.lowered);
  re2::StringPiece word;
  while (RE2::FindAndConsume(&rest, MeasureWordPattern(), &word)) {
    size_t start = road.OffsetOf(word);
    const size_t end = start + word.size();
    if (!road.Free(start, end) && !is_noun(start, end)) continue;
    // "the amount of ..." says what is measured in the words after it.
    if (View(word).starts_with("amount") &&
        RE2::PartialMatch(re2::StringPiece(road.lowered).substr(end), R"(^\s+of\b)")) {
      continue;
    }
    // "how many sales" counts them; "the amount of sales" adds them up.
    const std::optional<CountWords> count = CountWordsBefore(road, start);
    const bool amount_of = count && road.lowered.compare(count->start, 6, "amount") == 0;
    if ((count && !amount_of) || AsksForCount(road)) return;
    const std::string_view said = road.question.substr(start, end - start);
    const VColumn* called = FigureCalled(*table, View(word));
    const VColumn* main = called != nullptr ? called : MainMoney(*table);
    size_t qualifier_end = 0;
    if (called == nullptr && main != nullptr && (!main->from_dict || main->guessed) &&
        MoneyCameInSeveralWays(*table)) {
      called = MoneyNamedAfter(road, *table, end, qualifier_end);
      if (called != nullptr) main = called;
    }
    if (called == nullptr && main != nullptr && (!main->from_dict || main->guessed) &&
        MoneyCameInSeveralWays(*table)) {
      // "which movie made the most money" beside a US gross, a worldwide gross and DVD sales:
      // the guessed main figure is only one of the takings the word may mean.
      road.measure_word_unread = true;
      out.hints.push_back(StrCat("“", said, "” may be any of the money ", table->ref,
                                 " takes in; say which column to add up"));
      return;
    }
    if (called == nullptr && main != nullptr && MoneyTheOtherWay(road, View(word), *main)) {
      road.measure_word_unread = true;
      out.hints.push_back(
          StrCat("“", said, "” is not what ", main->name, " measures; say which column to add up"));
      return;
    }
    if (main == nullptr) {
      road.measure_word_unread = true;
      out.hints.push_back(
          StrCat("“", said, "” names no column of ", table->ref, "; say which column to add up"));
      return;
    }
    // "the total sales" over Sales 2019 and Sales 2020: the word names neither year alone.
    if (called == nullptr && OneYearOfAFigure(*table, *main)) {
      road.measure_word_unread = true;
      out.hints.push_back(
          StrCat("“", said, "” is kept for each year apart in ", table->ref, "; say which year"));
      return;
    }
    if (called != nullptr) start = TakeOwnerOfGenericFigure(road, *table, *called, start);
    // "the average order value": the money of each of the rows' things, averaged over them.
    const Hit* owner = called == nullptr ? RowNounRightBefore(road, nouns, start) : nullptr;
    // Over order lines the orders are told apart by their number: each order's total first.
    const VColumn* key = nullptr;
    if (owner != nullptr) {
      key = KeyOfRowNoun(*table, TextOf(road, *owner));
      start = owner->a;
    } else if (called == nullptr) {
      const std::optional<std::pair<size_t, size_t>> word = WordRightBefore(road, start);
      if (word)
        key = KeyOfRowNoun(*table, road.lowered.substr(word->first, word->second - word->first));
      if (key != nullptr) {
        start = word->first;
        // The word named the key column, read as its grouping: it says whose money it is.
        const auto grouped = out.group_at.find(key->name);
        if (grouped != out.group_at.end() && grouped->second == word->first) {
          out.group_at.erase(grouped);
          std::erase_if(choices.groupings,
                        [&](const Grouping& grouping) { return grouping.column == key->name; });
          if (choices.groupings.empty() && choices.output == "ranking") choices.output = "number";
        }
      }
    }
    std::string agg = TakeAggregationBefore(road, start);
    road.Take(start, end);
    if (qualifier_end != 0) road.Take(end, qualifier_end);
    Measure measure{.column = main->name,
                    .agg = agg.empty() ? "sum" : agg,
                    .from = called != nullptr ? "user" : "default"};
    if (key != nullptr && agg == "avg") {
      measure.agg = "sum";
      measure.per = key->name;
    }
    choices.measures.push_back(std::move(measure));
    if (called != nullptr) {
      road.figures.push_back({.start = start, .end = end, .column = main->name});
      road.measure_at.emplace_back(main->name, start);
    }
    out.hints.push_back(called != nullptr ? StrCat("“", said, "” is the column ", main->name)
                                          : StrCat("“", said, "” is the main figure of ",
                                                   table->ref, ", ", main->name));
    return;
  }
}

namespace {

// True when the question opens by asking for a thing rather than a figure ("which river ...",
// "who won ...", "what is the mouth of ...", "on what date was ...").
bool AsksForAThing(const Road& road) {
  static const RE2 kOpening(
      R"(^\s*(?:on\s+(?:what|which)|what|which|who|whom|whose|where|when|name)\b)");
  return RE2::PartialMatch(road.lowered, kOpening);
}

// True when the question calls what it counts rows, or records or entries right after the noun
// ("how many rows are in weather", "how many weather records"): the rows themselves are
// counted, never the noun's different names.
bool RowsSaidAsRows(const Road& road, const Hit& noun) {
  static const RE2 kRows(R"(\brows\b)");
  static const RE2 kRowsAfter(R"(^[\s-]+(?:records?|entries|entry)\b)");
  return RE2::PartialMatch(road.lowered, kRows) ||
         RE2::PartialMatch(std::string_view(road.lowered).substr(noun.b), kRowsAfter);
}

// The text column a row noun also names ("river" for the rows of rivers and their River).
const VColumn* NounColumn(const Hit& noun, const std::vector<Hit>& hits) {
  for (const Hit& hit : hits) {
    const VColumn* column = hit.term->col;
    if (hit.term->table == noun.term->table && hit.term->kind == "column" && column != nullptr &&
        column->kind == "text" && hit.a == noun.a && hit.b == noun.b) {
      return column;
    }
  }
  return nullptr;
}

}  // namespace

// True when the table's rows are the column's things period by period, as a panel: with a date
// or year column of P different values, the column's N values fill N x P rows, or nearly (62
// countries over 10 years in 620 rows). Names that only repeat now and then (roles played again
// in other years, towns called alike) leave most of such a grid empty and are counted row by row.
bool RepeatsPeriodByPeriod(const VTable& table, const VColumn& column) {
  if (column.distinct < 2 || table.rows <= 0 || column.distinct * 2 > table.rows) return false;
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& other) {
    if (other.hidden || (other.kind != "date" && !YearNumber(other)) || other.distinct < 2) {
      return false;
    }
    const double grid = static_cast<double>(column.distinct) * static_cast<double>(other.distinct);
    const double rows = static_cast<double>(table.rows);
    return grid >= rows && grid <= rows * 1.25;
  });
}

// True when some of a visible text column's values stand on several rows.
bool NamesRepeat(const VTable& table, const VColumn& column) {
  if (column.hidden || column.kind != "text" || column.distinct < 1) return false;
  const int64_t named_rows = column.filled >= 0 ? column.filled : table.rows;
  return column.distinct < named_rows;
}

// True when the table holds a date or a year: its rows may be events of one thing over time.
bool KeptOverTime(const VTable& table) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
    return !column.hidden && (column.kind == "date" || YearNumber(column));
  });
}

// True when each row of the table is one period: a year number beside a column of the periods
// within a year (days, weeks, months or quarters), the two together naming every row once, and
// no column naming things of its own. Counting such rows counts periods: a plural that is no
// period ("how many accidents in 1962" over a day's count of them) asks for a figure instead.
bool RowsArePeriods(const VTable& table) {
  if (table.rows <= 0) return false;
  const auto year = std::find_if(table.Columns().begin(), table.Columns().end(),
                                 [](const VColumn& column) { return YearNumber(column); });
  if (year == table.Columns().end() || year->distinct < 1) return false;
  static const RE2 kWithinYear(
      R"((?i)^(?:day|days|doy|day_of_year|week|wk|month|mon|quarter|qtr)$)");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    if (column.hidden || &column == &*year || column.distinct < 2 ||
        !RE2::FullMatch(column.name, kWithinYear)) {
      return false;
    }
    return column.distinct * year->distinct == table.rows;
  });
}

// True when `said` names periods, or the rows as such.
bool PeriodNoun(std::string_view said) {
  static const RE2 kPeriods(
      R"((?:day|week|month|quarter|year|period|observation|row|record|entr(?:y|ie))s?)");
  return RE2::FullMatch(said, kPeriods);
}

bool GroupSaidByWord(const Road& road, size_t at) {
  const std::string prefix = PrefixBefore(road, at);
  return prefix.ends_with("by") || prefix.ends_with("per") || prefix.ends_with("each");
}

bool GroupedByWord(const Road& road) {
  return std::any_of(road.out.group_at.begin(), road.out.group_at.end(),
                     [&](const auto& entry) { return GroupSaidByWord(road, entry.second); });
}

namespace {

// "show me cars from japan", "find all flights from LAX": an order to show, right before the
// rows' noun, with no count, ranking, share or breakdown asked, asks for the rows themselves.
bool OrderToShowRows(const Road& road, const std::vector<Hit>& nouns) {
  static const RE2 kOrder(
      R"(^\s*(?:please\s+)?(?:show|display|find|give|get|fetch|pull\s+up)(?:\s+(?:me|us))?)"
      R"((?:\s+(?:all\s+(?:of\s+)?the|all|the|every))?\s+$)");
  const Choices& choices = road.out.choices;
  if (nouns.empty() || road.out.wants_rank || road.out.wants_share || !choices.groupings.empty() ||
      choices.top || GroupedByWord(road) || AsksForCount(road)) {
    return false;
  }
  return RE2::FullMatch(re2::StringPiece(road.lowered.data(), nouns.front().a), kOrder);
}

}  // namespace

// A question whose only measure is the table's rows ("tickets by priority", "how many orders
// last month", "how many are open") counts them. A real measure always wins over a row noun.
// A question asking for a thing ("which river flows into the Black Sea") counts nothing unless
// it says so: its row noun may name the column it asks for.
void ReadRowCount(Road& road, const VTable* table, const std::vector<Hit>& nouns,
                  const std::vector<Hit>& hits) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table == nullptr || !choices.measures.empty() || road.measure_word_unread) return;
  if (!out.wants_list && (OrderToShowRows(road, nouns) || BareRowsListed(road, nouns))) {
    out.wants_list = true;
  }
  if (choices.output == "list" || out.wants_list) {
    // "list the cars from Japan": the rows are shown by the column that names them.
    const VColumn* naming = nouns.empty() ? nullptr : NamingColumn(*table);
    if (naming != nullptr && choices.columns.empty() && choices.groupings.empty()) {
      choices.columns.push_back(naming->name);
      out.hints.push_back(
          StrCat("“", TextOf(road, nouns.front()), "” are listed by ", naming->name));
    }
    return;
  }
  if (nouns.empty() && !AsksForCount(road)) return;
  // Over a table of counts a noun read as the column ranked ("which job had the most men") says
  // nothing of rows to count: the figure is read from the words after it.
  const bool nouns_ranked =
      !nouns.empty() && CountColumn(*table) != nullptr &&
      std::all_of(nouns.begin(), nouns.end(), [&](const Hit& noun) {
        return std::any_of(out.group_at.begin(), out.group_at.end(),
                           [&](const auto& grouped) { return grouped.second == noun.a; });
      });
  if (nouns_ranked && !AsksForCount(road)) return;
  if (AsksForAThing(road) && !AsksForCount(road) && !out.wants_rank && !GroupedByWord(road)) {
    for (const Hit& noun : nouns) {
      if (const VColumn* column = NounColumn(noun, hits)) road.noun_columns.push_back(column);
    }
    return;
  }
  // "states with pay above 35" asks for the states, not how many.
  if (!out.wants_rank && !out.wants_share && choices.groupings.empty() && !GroupedByWord(road) &&
      RowsDescribedNotCounted(road, nouns)) {
    return;
  }
  // "orders by month" counts orders; a singular name said alone ("cpi in 2015", "the gdp of
  // Norway") names no rows to count.
  if (!AsksForCount(road) && !out.wants_rank && !out.wants_share && choices.groupings.empty() &&
      !GroupedByWord(road) && std::none_of(nouns.begin(), nouns.end(), [&](const Hit& noun) {
        const std::string_view said = TextOf(road, noun);
        return !said.empty() && (said.back() == 's' || said.back() == 'S');
      })) {
    return;
  }
  // "the five lightest cars" asks for the cars at the end of a ranking, not how many there are.
  if (!AsksForCount(road) && !out.wants_rank && choices.groupings.empty() &&
      NamedSuperlativeFree(road, *table)) {
    return;
  }
  // "how many different jobs" over the table jobs and its column job counts the jobs named;
  // so does "how many countries" over countries.csv when its rows are countries by year.
  static const RE2 kDifferent(R"((?:^|[^\w])(different|distinct|unique)\s+$)");
  // The text column the one counted noun names, whose names repeat now and then down rows kept
  // over time (a city visited in two years): the rows counted stand only where those kept hold
  // each name once. A list with no time may hold two things of one name, counted row by row.
  const VColumn* repeated_names = nullptr;
  for (const Hit& noun : nouns) {
    const VColumn* column = NounColumn(noun, hits);
    if (column == nullptr || column->personal || !AsksForCount(road)) continue;
    std::vector<re2::StringPiece> groups;
    if (MatchBefore(road, noun.a, kDifferent, groups)) {
      const size_t start = road.OffsetOf(groups[1]);
      if (!road.Free(start, start + groups[1].size())) continue;
      road.Take(start, start + groups[1].size());
    } else if (out.wants_rank || !choices.groupings.empty() ||
               !RepeatsPeriodByPeriod(*table, *column)) {
      if (nouns.size() == 1 && NamesRepeat(*table, *column) && KeptOverTime(*table) &&
          !RowsSaidAsRows(road, noun)) {
        repeated_names = column;
      }
      continue;
    }
    choices.measures.push_back(
        Measure{.column = column->name, .agg = "count_distinct", .from = "user"});
    out.hints.push_back(StrCat("the different values of ", column->name, " are counted"));
    return;
  }
  // "how many pizzas" over a table of daily orders whose names all say "pizza" counts the
  // pizzas named, however many rows each has.
  if (nouns.size() == 1 && AsksForCount(road) && !out.wants_rank && !out.wants_share &&
      choices.groupings.empty()) {
    if (const VColumn* things = ThingsNamedInCells(*table, TextOf(road, nouns.front()))) {
      std::vector<re2::StringPiece> groups;
      if (MatchBefore(road, nouns.front().a, kDifferent, groups)) {
        road.TakeIfFree(groups[1]);
      } else {
        road.names_counted_for_rows = true;
      }
      choices.measures.push_back(
          Measure{.column = things->name, .agg = "count_distinct", .from = "user"});
      out.hints.push_back(StrCat("“", TextOf(road, nouns.front()), "” are the different values of ",
                                 things->name, ", counted"));
      return;
    }
  }
  // "how many species" over species by county, each species on thousands of rows beside its
  // species code: the species are the codes.
  if (nouns.size() == 1 && AsksForCount(road) && !out.wants_rank && !out.wants_share &&
      choices.groupings.empty()) {
    if (const VColumn* things = ColumnOfRepeatedThing(*table, Lower(TextOf(road, nouns.front())))) {
      choices.measures.push_back(
          Measure{.column = things->name, .agg = "count_distinct", .from = "user"});
      out.hints.push_back(StrCat("“", TextOf(road, nouns.front()), "” are the different values of ",
                                 things->name, ", counted"));
      return;
    }
  }
  if (nouns.size() == 1 && RowsArePeriods(*table) && !PeriodNoun(TextOf(road, nouns.front()))) {
    return;
  }
  choices.measures.push_back(Measure{.column = "*", .agg = "count", .from = "user"});
  if (repeated_names != nullptr) out.rows_named_by = repeated_names->name;
  out.hints.push_back(nouns.empty() ? StrCat("the rows of ", table->ref, " are counted")
                                    : StrCat("“", TextOf(road, nouns.front()), "” are the rows of ",
                                             table->ref, ", counted"));
}

namespace {

// True when the words just before `at` ask for the most or the fewest ("the most players").
bool MostOrFewestBefore(const Road& road, size_t at) {
  const std::string prefix = PrefixBefore(road, at);
  return prefix.ends_with("most") || prefix.ends_with("fewest") || prefix.ends_with("least");
}

}  // namespace

std::optional<std::pair<size_t, size_t>> OccursWord(const Road& road) {
  static const RE2 kOccurs(
      R"(\b(listed|appears?|appeared|occurs?|occurred|featured|mentioned|represented|)"
      R"((?:shows?|showed|turns?|turned|comes?|came)\s+up)\s+(?:the\s+)?(?:most|fewest|least)\b)");
  // "the least represented" says the same with the rank word first.
  static const RE2 kRankFirst(
      R"(\b(?:most|fewest|least)\s+(listed|featured|mentioned|represented)\b)");
  static const RE2 kCommon(R"(\b(?:most|least)\s+(common|frequent)\b)");
  // "which species was hit most often": a verb in the passive said of each row, however often.
  static const RE2 kPassive(StrCat(R"(\b(?:is|was|are|were|been|gets?|got)\s+()",
                                   RowEventParticiple(), R"()\s+(?:the\s+)?(?:most|least)\s+)",
                                   R"((?:often|frequently|times)\b)"));
  re2::StringPiece word;
  if (!RE2::PartialMatch(road.lowered, kOccurs, &word) &&
      !RE2::PartialMatch(road.lowered, kRankFirst, &word) &&
      !RE2::PartialMatch(road.lowered, kCommon, &word) &&
      !(RE2::PartialMatch(road.lowered, kPassive, &word) &&
        !OutcomeParticiple(std::string_view(word.data(), word.size())))) {
    return std::nullopt;
  }
  const size_t start = road.OffsetOf(word);
  if (!road.Free(start, start + word.size())) return std::nullopt;
  return std::pair{start, start + word.size()};
}

namespace {

// The free plural noun right after "the most|fewest|least" ("which year had the most
// ceremonies") in a table without a figure of its own, whose rows can only be the things the
// noun names; nullopt otherwise.
std::optional<std::pair<size_t, size_t>> RowsNamedAfterMost(const Road& road, const VTable& table) {
  const auto figure = [](const VColumn& column) {
    return column.kind == "number" && !column.hidden && column.role != "id" && !YearNumber(column);
  };
  if (std::any_of(table.Columns().begin(), table.Columns().end(), figure)) return std::nullopt;
  static const RE2 kNoun(R"(\b(?:the\s+)?(?:most|fewest|least)\s+([a-z]+)\s*[?.!]?\s*$)");
  static const RE2 kNounShown(
      StrCat(R"(\b(?:the\s+)?(?:most|fewest|least)\s+([a-z]+))", ClosingShownPattern(), "$"));
  re2::StringPiece noun;
  if (!RE2::PartialMatch(road.lowered, kNoun, &noun) &&
      !RE2::PartialMatch(road.lowered, kNounShown, &noun)) {
    return std::nullopt;
  }
  const std::string_view word(noun.data(), noun.size());
  const size_t start = road.OffsetOf(noun);
  const bool plural = word.size() > 3 && word.ends_with('s') && !word.ends_with("ss");
  if (!plural || IsStopWord(word) || !road.Free(start, start + word.size())) return std::nullopt;
  return std::pair{start, start + word.size()};
}

// True when the column named at `at` is written in the plural ("the most players"): things
// counted, not one figure written as text ("the most length").
bool NamedInThePlural(const Road& road, const VColumn& column, size_t at) {
  const std::string words = column.chat.empty() ? Words(column.name) : column.chat;
  const size_t word_count = static_cast<size_t>(std::count(words.begin(), words.end(), ' ')) + 1;
  const std::string_view text = std::string_view(road.lowered).substr(at);
  size_t end = 0;
  for (size_t word = 0; word < word_count && end < text.size(); ++word) {
    while (end < text.size() && text[end] == ' ') ++end;
    while (end < text.size() && text[end] != ' ' && text[end] != '?' && text[end] != ',') ++end;
  }
  const std::string_view last = text.substr(0, end);
  return last.ends_with('s') && !last.ends_with("ss");
}

}  // namespace

bool FiguresWritten(const VColumn& column) {
  const auto digit_first = [](const std::string& cell) {
    return !cell.empty() && cell.front() >= '0' && cell.front() <= '9';
  };
  const auto figures = std::count_if(column.samples.begin(), column.samples.end(), digit_first);
  return static_cast<size_t>(figures) * 2 > column.samples.size();
}

namespace {

// True when every letter between `start` and `end` is read already (a column's words, the rows'
// noun), so the span says nothing more.
bool ReadAlready(const Road& road, size_t start, size_t end) {
  for (size_t at = start; at < end && at < road.lowered.size(); ++at) {
    const char c = road.lowered[at];
    if (c != ' ' && c != ',' && !road.taken[at]) return false;
  }
  return true;
}

// True when "most common" or "least frequent" is said of the grouped column: right before it,
// or with only words already read between ("the most common item type" where "item" names the
// rows), or after it behind "is" ("which element is the most common", "which type is most
// common among the items").
bool CommonSaidOf(const Road& road, const std::string& column) {
  static const RE2 kCommon(R"(\b((?:most|least)\s+(?:common|frequent))\b)");
  static const RE2 kVerbBefore(R"((?:^|\s)((?:is|are|was|were)\s+(?:the\s+)?)$)");
  const auto at = road.out.group_at.find(column);
  re2::StringPiece common;
  if (at == road.out.group_at.end() || !RE2::PartialMatch(road.lowered, kCommon, &common)) {
    return false;
  }
  const size_t common_start = road.OffsetOf(common);
  const size_t common_end = common_start + common.size();
  if (common_end <= at->second) return ReadAlready(road, common_end, at->second);
  const std::string_view before =
      std::string_view(road.lowered).substr(at->second, common_start - at->second);
  re2::StringPiece verb;
  if (!RE2::PartialMatch(before, kVerbBefore, &verb)) return false;
  const size_t verb_start = at->second + static_cast<size_t>(verb.data() - before.data());
  if (ReadAlready(road, at->second, verb_start)) return true;
  // "which type of car is most common": the rows' noun after "of", already read, says whose.
  size_t named_end = at->second;
  while (named_end < verb_start && road.taken[named_end]) ++named_end;
  static const RE2 kOfRows(R"(^\s+of\s+(?:the\s+)?)");
  re2::StringPiece rest(road.lowered.data() + named_end, verb_start - named_end);
  if (named_end == at->second || !RE2::Consume(&rest, kOfRows)) return false;
  const size_t rows_start = road.OffsetOf(rest);
  return rows_start < verb_start && road.taken[rows_start] &&
         ReadAlready(road, rows_start, verb_start);
}

bool PlainTextGrouping(const VTable& table, const Grouping& grouping) {
  const VColumn* column = table.Column(grouping.column);
  return grouping.grain.empty() && column != nullptr && column->kind == "text" && !column->personal;
}

// A year kept as a number groups rows as a text column does ("which year had the most
// ceremonies"): its values are never added up.
bool YearGrouping(const VTable& table, const Grouping& grouping) {
  const VColumn* column = table.Column(grouping.column);
  return grouping.grain.empty() && column != nullptr && YearNumber(*column);
}

// A category of a cross table of counts, measured or not ("which height is the most common"
// over height, finger and count), is ranked by the things at each of its values as a text
// column is.
bool TallyGrouping(const VTable& table, const Grouping& grouping) {
  const VColumn* count = TallyCount(table);
  return grouping.grain.empty() && count != nullptr && !EqualFold(grouping.column, count->name);
}

// A number column said to be "most common" or "least frequent" ("which direction category is
// most common" over 225, 240, ...) asks for the value on the most rows, as of a text column;
// an identifier's values stand on one row each and are never ranked so.
bool CommonNumberGrouping(const Road& road, const VTable& table, const Grouping& grouping) {
  const VColumn* column = table.Column(grouping.column);
  return grouping.grain.empty() && column != nullptr && column->kind == "number" &&
         column->role != "id" && !column->personal && CommonSaidOf(road, grouping.column);
}

}  // namespace

std::optional<CountWords> TotalBefore(const Road& road, const VColumn& column, size_t at) {
  static const RE2 kTotal(R"((?:^|[^\w])(total)\s+$)");
  std::vector<re2::StringPiece> groups;
  if (!MatchBefore(road, at, kTotal, groups) || !NamedInThePlural(road, column, at)) {
    return std::nullopt;
  }
  CountWords words{.start = road.OffsetOf(groups[1])};
  words.end = words.start + groups[1].size();
  if (!road.Free(words.start, words.end)) return std::nullopt;
  return words;
}

void ReadCountPerGroup(Road& road, const VTable* table) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  // "the most common nationality" asks for the one nationality, as "which" does.
  if (choices.output == "ranking" && out.wants_rank && choices.groupings.size() == 1 &&
      CommonSaidOf(road, choices.groupings.front().column)) {
    if (!choices.top) choices.top = Top{.n = 1, .asc = out.rank_asc, .from = "user"};
    // The rows are counted already where the column's name is also the rows' noun ("the most
    // common weather" over the table weather); "common" has then said all it says.
    const bool rows_counted = RowsCountedOnly(choices);
    if (const auto common = OccursWord(road); common && rows_counted) {
      road.Take(common->first, common->second);
    }
  }
  if (table == nullptr || !choices.measures.empty() || choices.output != "ranking" ||
      !choices.top || choices.top->n != 1 || !out.shortcut.empty() || out.wants_share ||
      out.wants_change || choices.groupings.empty() || choices.groupings.size() > 2) {
    return;
  }
  for (const Grouping& grouping : choices.groupings) {
    const bool ranked_year =
        &grouping == &choices.groupings.front() && YearGrouping(*table, grouping);
    if (!PlainTextGrouping(*table, grouping) && !ranked_year && !TallyGrouping(*table, grouping) &&
        !(choices.groupings.size() == 1 && CommonNumberGrouping(road, *table, grouping))) {
      return;
    }
  }
  const Grouping ranked = choices.groupings.front();
  if (choices.groupings.size() == 2) {
    // "which nationality has the most players": the different players of each nationality.
    const std::string counted = choices.groupings.back().column;
    const auto ranked_at = out.group_at.find(ranked.column);
    const auto counted_at = out.group_at.find(counted);
    if (ranked_at == out.group_at.end() || counted_at == out.group_at.end() ||
        counted_at->second < ranked_at->second || !MostOrFewestBefore(road, counted_at->second)) {
      return;
    }
    const VColumn* column = table->Column(counted);
    if (column == nullptr || FiguresWritten(*column) ||
        !NamedInThePlural(road, *column, counted_at->second)) {
      return;
    }
    choices.groupings.pop_back();
    out.group_at.erase(counted);
    choices.measures.push_back(Measure{.column = counted, .agg = "count_distinct", .from = "user"});
    out.hints.push_back(
        StrCat("the different ", counted, " of each ", ranked.column, " are counted"));
    return;
  }
  // "which label is listed the most": the rows of each label; "which year had the most
  // ceremonies" over a table with no figures: its rows are the things named.
  std::optional<std::pair<size_t, size_t>> occurs = OccursWord(road);
  if (const VColumn* grouped = table->Column(ranked.column); !occurs && grouped != nullptr) {
    occurs = PopularAsOften(road, *table, *grouped);
  }
  if (!occurs) occurs = RowsNamedAfterMost(road, *table);
  if (!occurs) occurs = FreeRowNounAfterMost(road, *table);
  // "which state has the most?": with nothing said after it, the most of the rows.
  static const RE2 kBareMost(R"(\b(?:has|have|had)\s+the\s+(?:most|fewest|least)\s*[?.!]?\s*$)");
  if (!occurs && RE2::PartialMatch(road.lowered, kBareMost)) occurs = std::pair<size_t, size_t>{};
  if (!occurs) return;
  road.Take(occurs->first, occurs->second);
  choices.measures.push_back(Measure{.column = "*", .agg = "count", .from = "user"});
  out.hints.push_back(StrCat("the rows of each ", ranked.column, " are counted"));
}

bool IsAggregationWord(std::string_view lower_word) {
  return lower_word == "average" || lower_word == "avg" || lower_word == "mean" ||
         lower_word == "median";
}

}  // namespace ks::answer::internal
