// File: answer/reader_road.h
//
// The working state of one reading, shared by the two halves of Parse (reader.cc reads the
// signals, reader_choices.cc the terms and the choices, with reader_aggregates.cc for what is
// added up or counted). Internal to the answer area.
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/calendar.h"
#include "answer/reader.h"
#include "answer/vocab.h"
#include "answer/words.h"

namespace re2 {
class RE2;
}  // namespace re2

namespace ks::answer::internal {

// Bytes [start, end) of the lowered question.
struct ByteSpan {
  size_t start = 0;
  size_t end = 0;

  bool Holds(size_t at) const { return at >= start && at < end; }
  bool Meets(size_t a, size_t b) const { return a < end && b > start; }
};

struct Road {
  Road(const Vocab& vocab_in, std::string_view question_in, const Calendar& calendar_in,
       Parsed& out_in)
      : vocab(vocab_in),
        question(question_in),
        calendar(calendar_in),
        out(out_in),
        lowered(LowerKeepOffsets(question_in)),
        taken(question_in.size(), 0) {}

  const Vocab& vocab;
  std::string_view question;
  const Calendar& calendar;
  Parsed& out;
  std::string lowered;
  Marks taken;
  // The columns of the @-mentions that named one, in mention order.
  std::vector<ColumnRef> mentioned;
  // The time grain read from the wording; empty when none.
  std::string grain;
  // The grain's word when it stands alone as an adjective ("monthly", "annual"), which a
  // column may also hold as a value; empty otherwise.
  std::string grain_word;
  // The bytes of the grain's words; a longer name may still hold them ("monthly recurring
  // revenue", "daily active users").
  size_t grain_at = 0;
  size_t grain_end = 0;
  // The change intent rests only on change words ("growth", "drop"), which may be part of a
  // name or a value the terms explain.
  bool change_from_words_only = false;
  // A word names money ("revenue", "takings") but the table has no main figure to read it as.
  bool measure_word_unread = false;
  // A period was read but the table has no date (nor year number) to apply it to.
  bool period_unplaced = false;
  // The grain "quarter" was read as the table's column of quarters (ReadQuarterGrain).
  bool quarters_grouped = false;
  // The grain "month" was read as the table's column of months beside its year (ReadMonthGrain).
  bool months_grouped = false;
  // A column already counted or added up was named again without "by" ("how many publications
  // are print publications"): the second mention says something the reading did not take.
  bool column_named_twice = false;
  // Where the column measured already was named again, when it was.
  size_t column_named_twice_at = 0;
  // The question asks for the file's own row order ("listed first", "the last team in the
  // table") in a way ReadRowOrder could not read: no reading answers it.
  bool row_order_asked = false;
  // Two named rows were set against each other on a figure (ReadWhichOfTwo, ReadGapOfTwo,
  // ReadYesOrNoOfTwo): what the figure counts may then be said beside it.
  bool two_rows_read = false;
  // A place was asked for ("the top finisher from Japan") in a way the table cannot answer surely.
  bool place_unsure = false;
  // A value stands in two columns and nothing said which one it is.
  bool value_of_two_columns = false;
  // Two columns of a row were set against each other in a way no reading answers surely: how
  // far apart they stand ("which project was the most over budget"), or whether one row's
  // figure passes a bound ("was Apollo over budget") (ReadColumnsCompared).
  bool columns_compared_unsure = false;
  // Each such value: where it was said and the columns holding it, with the cell each stores.
  struct UnplacedValue {
    size_t a = 0;
    size_t b = 0;
    std::vector<std::pair<const VColumn*, std::string>> holders;
  };
  std::vector<UnplacedValue> unplaced_values;
  // A value said right before the rows' noun may name all of them as well as those it keeps
  // ("Aurora voyages" beside aurora and aurora_ii).
  bool row_subject_unsure = false;
  // A total of a daily figure was asked ("the sum of the daily prices") that the days' own
  // figures may not add up to: no reading answers it surely.
  bool daily_total_unsure = false;
  // The opening said that one row alone meets the condition ("who was the only player to").
  bool one_claimed = false;
  // The opening order asked for any one of the rows ("name a film with no role").
  bool any_one_asked = false;
  // The grain was asked for as a choice among its periods ("which quarter", "what month").
  bool grain_asked = false;
  // The rows were set against one named row's figure (ReadThanNamedRow): count words there may
  // be part of the figure's name ("the same number of caps as").
  bool set_against_named_row = false;
  // "how many decimals does the dinar have": the cell shown is the count asked.
  bool cell_asked = false;
  // "which is the first date on the chart": the earliest or latest time is itself the thing
  // asked, though one figure answers it (ReadEdgeTimeOnList).
  bool edge_time_asked = false;
  // The figure asked of the row a superlative picks ("how many carats is the most expensive
  // diamond"): its values are grouped only to show the top row's (ReadFigureOfExtremeRow).
  std::string figure_of_extreme_row;
  // A column was counted by a word that names one of its values (CountsAQualifierOfItsColumn).
  bool value_counted_as_column = false;
  // Things other than the ones a table of counts counts were counted ("how many airports" over
  // origin, destination, count): counting its rows would count pairs, not them.
  bool counted_beside_counts = false;
  // The noun counted may be what a number column counts row by row though that column cannot be
  // added up surely ("grandmasters" beside #GM): counting the rows would count something else.
  bool count_column_unsure = false;
  // A share's whole was said to keep the rows holding a figure this reading cannot name, or its
  // part to be what things kept by a condition hold in a way it cannot read surely.
  bool share_whole_unsure = false;
  // Number columns named only as the head noun of the figure before them ("price" in "the spot
  // price" beside a column spot).
  std::vector<const VColumn*> figure_heads;
  // Number columns headed by an aggregation word that was read as that word of another figure
  // ("total" in "Russia's total gold" beside a Total column).
  std::vector<const VColumn*> names_read_as_aggregation;
  // Figures whose own term said an extreme with no aggregation word before it ("the maximum
  // temperature" for temp_max), with that extreme ("max" or "min").
  std::vector<std::pair<std::string, std::string>> extremes_in_terms;
  // A figure no one adds up (a temperature of a table of ThingColumns) was left summed over
  // more than one day, with no word saying how its days are taken.
  bool summed_levels = false;
  // Things asked by their noun were ranked by a code of theirs beside columns of their names
  // ("which species" over species_code and common_name): which name was meant is not known.
  bool ranked_by_code = false;
  // A ranking was also grouped by a column said after "across" ("which age group had the
  // highest average rate across states"): that column is averaged over, not ranked, so the
  // reading is unsure.
  bool ranked_across = false;
  // A yes or no column's noun was said of the rows in a way that cannot be read surely ("how
  // many cities" over a table of cities with a city flag, "are not cities").
  bool flag_noun_unsure = false;
  // The rows were asked for by their noun and ranked on a figure of their own, but their label
  // stands on many rows with no time to tell them apart ("which isotope" over isotopes named by
  // their element): no label shows the one row.
  bool rows_unlabelled = false;
  // A column's noun right after a value of another column may end a longer value of its own
  // ("New York City" beside state and city).
  bool value_ends_unsure = false;
  // A column of times read where a bound on it is a bare number ("under 2": seconds or
  // minutes?) or where "time" is said of occasions ("how many times") (reader_times.cc).
  bool times_unsure = false;
  // The bounds read on a column of times from a number with its unit ("over 2 hours" is over
  // 7200 seconds), by column and seconds: these are no bare numbers.
  std::vector<std::pair<std::string, double>> time_bounds_in_units;
  // The bytes of percent signs and words read as part of a bound on a column's cells ("above 80
  // percent" over percents kept as 0 to 100): these ask for no share.
  std::vector<std::pair<size_t, size_t>> percent_bounds;
  // An ordinal said right before a superlative ("the second highest") was taken before the
  // ranking was read, and no ranking took that place yet: the reading then answers nothing
  // (reader_ranked_place.cc). 0 when none was said.
  int64_t ranked_place_unread = 0;
  // The values of one figure were ranked by themselves because that figure was asked ("the
  // second highest number of goals"), not a thing that has it.
  bool figure_values_ranked = false;
  // "Consecutive" (or "in a row") was taken before the count was read, and no run of rows
  // replaced that count yet: the reading then answers nothing (reader_consecutive.cc).
  bool run_unread = false;
  // A period was asked as a place in a longer one ("which month of the year", "the day of the
  // month"): its like periods of every year are meant together, which no grain groups.
  bool grain_within_period = false;
  // A superlative was said of the rows' own noun ("the film with the most votes"): the groups
  // are taken by the one row at its extreme, which is no total (reader_superlative_of_row.cc).
  bool superlative_of_row = false;
  // The text columns that row nouns name in a question asking for a thing, which counts no
  // rows ("which river ...").
  std::vector<const VColumn*> noun_columns;
  // The time or length column "how long" asked for (ReadHowLong); null when none.
  const VColumn* how_long_asked = nullptr;
  // The identifier columns named without "by" that no step grouped or counted.
  std::vector<const VColumn*> identifiers_named;
  // The bytes of the terms that name the table's rows ("cars" over a table of cars).
  std::vector<std::pair<size_t, size_t>> row_nouns;
  // The bytes of the values read beside their column ("the Growth plan"), in reading order.
  std::vector<std::pair<size_t, size_t>> values_beside;
  // The bytes of the verbs that say where a figure stood or how it came, not that it changed:
  // "rose" leading to a condition ("the price rose above 30"), "fell" of an amount ("how much
  // rain fell").
  std::vector<std::pair<size_t, size_t>> condition_verbs;
  // The bytes of the verbs read as naming the date a period is placed on ("ordered on 1 May"
  // over order_date): such a verb may still say what the rows count ("how many were ordered").
  std::vector<std::pair<size_t, size_t>> date_verbs;
  // The rows' noun was counted as the different names its rows repeat ("how many pizzas" over
  // daily orders) with no "different" said: a verb of ordering may still add up the units.
  bool names_counted_for_rows = false;
  // Values read from words that are not the cell itself ("california" for CA of a state code
  // column): the column, the cell and the bytes of the words.
  struct ValueSaid {
    std::string column;
    std::string value;
    size_t start = 0;
    size_t end = 0;
  };
  std::vector<ValueSaid> values_said;
  // The column of month numbers whose two months were said "M1 or M2" ("in May or in August"),
  // which may be offered as the answer as two years are; empty when none.
  std::string months_offered;
  // The year column whose two years were said with one month "M Y1 or M Y2" ("in July 1973 or
  // July 1978"), offered as the answer as two bare years are; empty when none.
  std::string years_of_month_offered;
  // The bytes of the words that name one thing by its number ("pokemon 25" over pokemon_id).
  std::vector<std::pair<size_t, size_t>> numbered_words;
  // For each measure read from a column term, where that term begins.
  std::vector<std::pair<std::string, size_t>> measure_at;
  // Each term naming a number column, conditions included ("gold" in "more than 3 gold medals").
  struct Figure {
    size_t start = 0;
    size_t end = 0;
    std::string column;
  };
  std::vector<Figure> figures;
  // Columns of labels read as conditions where each label stands on many rows ("pair 5" of a
  // pair on two rows): a figure asked of them with no word of combining is of one row.
  std::vector<std::string> labels_on_many_rows;
  // The bytes of bounds read on places ("better than 10th"), whose "than" compares no values.
  std::vector<std::pair<size_t, size_t>> place_bounds;

  bool Free(size_t start, size_t end) const {
    end = std::min(end, taken.size());
    for (size_t at = start; at < end; ++at) {
      if (taken[at]) return false;
    }
    return true;
  }
  // Free, or taken only by the grain's words which the span holds and reaches beyond.
  bool FreeAroundGrain(size_t start, size_t end) const {
    if (grain.empty() || start > grain_at || end < grain_end ||
        end - start <= grain_end - grain_at) {
      return Free(start, end);
    }
    return Free(start, grain_at) && Free(grain_end, end);
  }
  // Where a piece of `lowered` (a match of a pattern over it) begins.
  template <class Piece>
  size_t OffsetOf(const Piece& part) const {
    return static_cast<size_t>(part.data() - lowered.data());
  }
  // The bytes a piece of `lowered` stands on.
  template <class Piece>
  ByteSpan SpanOf(const Piece& part) const {
    return {OffsetOf(part), OffsetOf(part) + part.size()};
  }
  void Take(size_t start, size_t end) {
    end = std::min(end, taken.size());
    for (size_t at = start; at < end; ++at) taken[at] = 1;
  }
  // Gives back bytes a reading took and then let go of, for another reading to take.
  void Give(size_t start, size_t end) {
    end = std::min(end, taken.size());
    for (size_t at = start; at < end; ++at) taken[at] = 0;
  }
  // Takes a piece of `lowered` (a match of a pattern over it), read or not.
  template <class Piece>
  void Take(const Piece& part) {
    Take(OffsetOf(part), OffsetOf(part) + part.size());
  }
  // True when none of a piece of `lowered` (a match of a pattern over it) is read yet.
  template <class Piece>
  bool Free(const Piece& part) const {
    return Free(OffsetOf(part), OffsetOf(part) + part.size());
  }
  // Takes a piece of `lowered` (a match of a pattern over it) when none of it is read yet: a
  // word that only says what another reading already holds.
  template <class Piece>
  void TakeIfFree(const Piece& part) {
    if (Free(part)) Take(part);
  }
};

// The question's text of a hit, as typed.
inline std::string_view TextOf(const Road& road, const Hit& hit) {
  return road.question.substr(hit.a, hit.b - hit.a);
}

// The up to 12 bytes of the question just before `at`, white space trimmed, lower-cased: where
// "by" and "per" are looked for.
std::string PrefixBefore(const Road& road, size_t at);

// The words of one of two opposite ways a question may ask ("higher" against "lower", "earlier"
// against "later"): `second` tells which pattern they match, `spans` where they stand; nullopt
// when neither or both are said. With `free_only`, words already read are passed over.
struct OneWaySaid {
  bool second = false;
  std::vector<std::pair<size_t, size_t>> spans;
};
std::optional<OneWaySaid> WaySaid(const Road& road, const re2::RE2& first, const re2::RE2& second,
                                  bool free_only);

// True when the column hit is a plural noun after "of", "among" or "across" that names the
// rows one asked figure is taken over ("the average rate of Florida counties"), not groups.
bool NamesRowsOfFigure(const Road& road, const Hit& hit);
// True when the column hit is a plural noun after a value of another column or after "for",
// "of", "from", "to", "on" or "among" ("sales of furniture products"): the kind of the rows one
// figure is taken over, not groups.
bool NamesKindOfRows(const Road& road, const Hit& hit, const std::vector<Hit>& values);
// True when the column hit is a singular noun typed with a capital right after a value of
// another column in a question asking for one figure ("customers in New York City" over state
// and city): the two may be one longer value of the noun's column, which the reading cannot tell.
bool NamesPartOfLongerValue(const Road& road, const Hit& hit, const std::vector<Hit>& values);
// True when a question asking for one figure ("what is the lowest unit price in the product
// catalogue") is read grouped by a text column said with no "by", "per", "each" or "every"
// before it: a ranking of the groups would answer another question.
bool OneFigureAskedByGroups(const Road& road, const VTable* table);

// A row noun that is also a column of its table names that column when a measure is ranked or
// grouped by it; `hits` are all the hits found.
void ReadNounsAsColumns(Road& road, const std::vector<Hit>& nouns, const std::vector<Hit>& hits);

// Reads a word that names money without naming a column ("total revenue", "turnover by
// region") as the table's main figure; with none, leaves the reading incomplete with a hint
// rather than counting rows.
void ReadMeasureWords(Road& road, const VTable* table, const std::vector<Hit>& nouns);
// Reads "what level was ...", "what was the value of ..." with no figure named as the mean of the
// only figure of a table that holds one (reader_only_figure_asked.cc).
void ReadOnlyFigureAsked(Road& road, const VTable* table);
// Reads "totals" said with no figure ("monthly totals for 2023") as the total of the table's
// main money figure, else of its one figure (reader_bare_totals.cc).
void ReadBareTotals(Road& road, const VTable* table);
// Reads "how much is a <thing named by a value>" as the mean of the table's one price column.
void ReadPriceOfOne(Road& road, const VTable* table);
// Takes "people" in "how many people were <figure>" where the figure, added up, counts them.
void TakePeopleOfFigure(Road& road, const VTable* table);
// Takes "people" in "was felt by the most people" where the ranking is read on the figure named
// by the verb, which counts them (reader_most_people_of_figure.cc).
void TakePeopleOfMostFigure(Road& road, const VTable* table);
// Reads "how many people live in <place>" over a table of places with one population column
// as that column added up over the rows kept, not the rows counted (reader_people_living.cc).
void ReadPeopleLivingIn(Road& road, const VTable* table);

// Counts the rows of the chosen table when the question's only measure is its rows; `hits`
// are all the hits found.
void ReadRowCount(Road& road, const VTable* table, const std::vector<Hit>& nouns,
                  const std::vector<Hit>& hits);

// Reads "which X has the most Y" over text columns, with no figure named, as the different Y
// counted for each X, and "which X is listed|appears the most" as the rows of each X counted;
// the ranking to the top one is already read.
void ReadCountPerGroup(Road& road, const VTable* table);

// The one visible text column of `table`, which tells its rows' things apart; null when there
// are none or several.
const VColumn* EntityColumn(const VTable& table);
// Reads "which <rows' noun>" before a ranked figure as a grouping by EntityColumn.
void ReadEntityOfRows(Road& road, const VTable* table, const std::vector<Hit>& nouns);
// "how many REP candidate records": a column's noun right before "records", "entries" or
// "rows" says what the rows are about, so the rows are counted, not its different values.
void ReadNounBeforeRecords(Road& road, const VTable* table);
// "the distance of the flight from HNL to SFO": one row's figure asked by the rows' noun in the
// singular is listed, answered only when the rows picked hold one value, never added up.
void ReadFigureOfTheRow(Road& road, const VTable* table);
// The column that names each row to a person: NameColumns' one, else one text column called
// identifier or label that tells the rows apart, else of two text columns that each name every
// row the one whose cells hold the other's ("Volta Zip" beside "Zip"); null otherwise.
const VColumn* RowLabelColumn(const VTable& table);
// The one text column whose name is a noun of the rows said in the question ("city" over a
// table of cities with a column city); null when none or several.
const VColumn* ColumnOfRowNoun(const Road& road, const VTable& table,
                               const std::vector<Hit>& nouns);
// The label of the rows where the noun after the opening "which" names them (a row noun, a word
// of the table's name, or a free noun the table says nowhere beside a name column), taking a
// free noun; null otherwise.
const VColumn* RowsAskedAfterWhich(Road& road, const VTable& table, const std::vector<Hit>& nouns);
// The noun right after the opening "which" (or "which 3"), where it is one word: its bytes.
std::optional<std::pair<size_t, size_t>> NounAfterWhich(const Road& road);
// The text column of the one grouping, where it was read from the noun right after the opening
// "which" or "what" ("which carrier" of a column carrier); null otherwise, or where it is
// personal.
const VColumn* GroupingAskedAfterWhich(const Road& road, const VTable& table);
// The same for the noun at [start, end) wherever it stands ("top 3 mountains by height"). Where
// no column is headed as the rows' names, an export's row names (ExportRowNames) that
// alone name each row are taken, unless a total row is among them.
const VColumn* RowsNamedByNoun(Road& road, const VTable& table, const std::vector<Hit>& nouns,
                               size_t start, size_t end);
// The first text or date column with a value of its own on every row where it holds dates, which
// tells the rows apart where none is headed as their name ("which game" over a list of games);
// null where that column is other text, where a column numbering the rows (headed "#", "No." or
// `noun`, in the singular) comes first, or a total row is among the rows (reader_row_keys.cc).
const VColumn* RowKeyColumn(const VTable& table, std::string_view noun);
// True for a date column, text written as dates, or text headed "date" that has a few other
// cells ("Bye" in a week of no game) among its dates (reader_game_rows.cc).
bool HoldsGameDates(const VColumn& column);
// Groups the choices by `label` to show each row by it, a date by its day as "which day" asks;
// a date holding times of day leaves the rows unlabelled, as its day shows no one row.
void GroupRowsBy(Road& road, const VColumn& label);
// True for a date column whose cells hold a time of day besides the day: text written with an
// hour, or a timestamp with a sample away from midnight (reader_row_keys.cc).
bool HoldsTimesOfDay(const VColumn& date);
// Reads "top 3 <rows' noun> by <figure>" as the figure of each row, named by the column
// RowsNamedByNoun gives (reader_top_named_rows.cc).
void ReadTopRowsOfTheirNoun(Road& road, const VTable* table, const std::vector<Hit>& nouns);
// An export's row names, kept as a column headed blank ("column_1"), "X", "Unnamed: 0" or
// "rownames", where that column alone names each row and no total row is among them; null
// otherwise (reader_export_row_names.cc).
const VColumn* ExportRowNames(const VTable& table);
// True when a noun of places or bodies ("province", "company") names the rows by `names`: an
// export's row names beside no other text column, which could hold what the rows belong to
// (reader_export_row_names.cc).
bool GroupNounNamesExportRows(const VTable& table, const VColumn& names, std::string_view singular);
// True for a noun of what rows belong to or are sorted by ("country", "team"), never the rows'
// own things; and true when no column's name nor sampled cell says `word`, nor its singular
// (reader_top_rows.cc).
bool NamesAGroupOfRows(std::string_view word);
bool SaidNowhereInTable(const VTable& table, std::string_view word);
// "who had the most caps", "which batter has the most runs", "who weighs the most" (a verb read
// as the figure): the one row at the extreme of its own figure over a table of one row per thing,
// named by the column naming them, or for "who" the one column named for people ("Player")
// (reader_table_lookups.cc).
void ReadRowWithTheMost(Road& road, const VTable* table);
// Takes the verb in the past right before the words asking for a neighbouring row ("which
// opponent was played before X").
void TakeVerbBeforeNeighbour(Road& road);
// Takes the one verb of meeting a side ("faced", "play", "met") where the reading shows a column
// of the other side of each game at a place among the rows ("who was the last opponent faced"):
// the row is a game against the side shown (reader_meeting_verbs.cc).
void TakeVerbOfMeetingAtPlace(Road& road, const VTable* table);
// Takes the words before a neighbouring row's place that only say how the rows follow each other
// ("was in office before X", "the next person to finish the race after X"), when the row shown
// is of X's own column (reader_neighbour_phrases.cc).
void TakeWordsOfSuccession(Road& road);
// Takes the opening "where" of a question about the row beside a named one when the column
// shown records places (reader_where_beside.cc).
void TakeWhereOfPlaceShown(Road& road, const VTable* table);
// True for a noun of an occasion that rows of a schedule or a series stand for: "race", "game",
// "match", "tournament" (reader_where_beside.cc).
bool NamesOccasion(std::string_view word);
// Reads "which <rows' noun> has the highest <figure>" as a grouping by RowLabelColumn.
void ReadLabelOfRows(Road& road, const VTable* table, const std::vector<Hit>& nouns);
// Takes "of any <noun of the rows>" after the extreme of one figure over every row.
void ReadExtremeOfAnyRow(Road& road, const VTable* table);
// Moves the start of each figure read to a free word of its column's name said just before it
// ("trailing dividend yield" of dividend_yield_trailing_12_months), taking that word.
void JoinNameWordBeforeFigure(Road& road, const VTable* table);
// True when the words counted ("how many different time zones") have initials that name a
// column other than `counted` ("tz" beside timezone): which of the two is meant is not sure.
bool TwoColumnsMayBeCounted(const Road& road, const VTable& table, std::string_view counted);
// Takes a closing verb that adds nothing to a count ("how many different time zones are used").
void TakeClosingCountVerbs(Road& road, const VTable* table);
// Takes a verb of how rows came to their group before "the most <rows>" ("introduced").
void TakeVerbOfMostRows(Road& road, const VTable* table, const std::vector<Hit>& nouns);
// Takes a verb of sending or supplying right after the group's word before "the most" of what a
// count per group counts ("which country fielded the most riders") (reader_sending_verbs.cc).
void TakeSendingVerbOfMostRows(Road& road, const VTable* table);
// Reads "what percentage of the <rows> are <condition>" as the share of the rows counted.
void ReadShareOfRows(Road& road, const VTable* table, const std::vector<Hit>& nouns);
// Writes `question` with "per cent" as "percent" into `joined`; false when it says no "per cent".
bool JoinPerCent(std::string_view question, std::string& joined);
// Takes the share words and "came from" of a share read already.
void TakeWordsOfShareRead(Road& road);
// Reads "what is the default rate" as the share of the rows whose yes-or-no column holds yes.
void ReadRateOfFlag(Road& road, const VTable* table);
// Reads "the average sales per order" and "revenue per customer on average" as the figure
// divided by the number of different things; "orders per year" as the orders of each year.
void ReadAveragePerThing(Road& road, const VTable* table);
void ReadCountNounPerPeriod(Road& road, const VTable* table);
// Reads "what percentage of <figure> came from <value>" as the value's share of the figure's sum.
void ReadShareOfFigure(Road& road, const VTable* table, const std::vector<Hit>& accepted);
// Takes a verb by which the rows' things came about before "the most <rows>" in a ranking of
// row counts ("which distributor released the most movies").
void ReadMakingVerb(Road& road, const std::vector<Hit>& nouns);
// "how many <period unit>s": the different days, weeks, months or years of the table's date;
// where they cannot be counted, an unread word rather than another figure.
void ReadPeriodsCounted(Road& road, const VTable* table);
// A count of periods over rows kept by year and month without a date: the different years, or
// an unread word where one column cannot count the periods.
void ReadPeriodsOverPeriodRows(Road& road, const VTable* table);
// True when each row of `table` is one period of `unit` ("month", "quarter", "year", ...) kept
// without a date: a year a row, or each year of a year column holding each value of a column
// of the unit once. Counts and averages "per month" over such rows are over the rows.
bool RowsAreOnePeriodEach(const VTable& table, std::string_view unit);
// "On how many days did revenue go over 50000" over several rows a day: the periods counted are
// those whose rows' figures add up past the number (reader_period_totals.cc).
void ReadPeriodTotalsCounted(Road& road, const VTable* table);
// "Did renewables generate more than 10000" over net_generation: a verb of the figure's own
// noun right before its bound is taken (reader_period_totals.cc).
void TakeVerbOfBoundFigure(Road& road, const VTable* table);
// "Began their reign after 1700" over start and end years: a year said after a verb of beginning
// or ending bounds the column of that edge (reader_period_totals.cc).
void ReadYearOfSpanEdge(Road& road, const VTable* table);
// "How many days had no precipitation": the periods counted whose figure is 0
// (reader_period_totals.cc).
void ReadNoneOnPeriods(Road& road, const VTable* table);
// "How many cars are from 1975": a year closing the question after "from" is that whole year
// (reader_period_totals.cc).
void ReadYearSaidAfterFrom(Road& road, const VTable* table);
// "how many different <column> <words that say nothing more>" as the different values counted.
void ReadDistinctCount(Road& road, const VTable* table, const std::vector<Hit>& hits);

// The kind of the reader's own terms for a table's rows ("orders" for the table orders).
inline constexpr std::string_view kRowNoun = "rows";

// Reads two whole years set against each other on a changing figure ("how did sales change
// from 2019 to 2021", "revenue in 2021 vs 2019") as the later year compared with the earlier.
void ReadYearsCompared(Road& road);

// Reads two periods offered as the answer ("was the average rate higher in 2007 or in 2017",
// "were there more orders in 2019 or 2021") as the one figure of each set against the other's,
// the period above (below for "lower", "fewer") named. Only for a figure that is each period's
// own (rows counted, an average, a total that builds up) and one way asked; "than" asks a yes
// or no, which is left as read.
void ReadWhichOfTwoPeriods(Road& road, const VTable* table);
// Over a table kept by a year number without a date, reads two years said "Y1 or Y2" as a
// filter keeping both ("cars in 2019 or 2020"), whether read as two periods or as a year
// filter with the second year left after "or" (reader_years_compared.cc).
void ReadYearsOrOnYearColumn(Road& road, const VTable* table);
// Reads two years of a year number offered as the answer ("were there more cars in 2015 or in
// 2019") as that figure of each year set against the other's, the year above (below for
// "fewer") named; under the same certainty as ReadWhichOfTwoPeriods (reader_years_compared.cc).
void ReadWhichOfTwoYears(Road& road, const VTable* table);

// The value hit that begins at `at`, read as a value its column keeps; null when none.
const Hit* KeptValueAt(const Road& road, const std::vector<Hit>& values, size_t at);

// Takes the noun right after a kept value of a column named for an attribute of that noun
// ("large animals" over animal_size): the value says it already (reader_value_nouns.cc).
void PassOverNounOfValue(Road& road, const VTable* table, const std::vector<Hit>& values);
// Takes "event" or "record" right before a kept value of a column that holds a different value on
// every row ("magnitude of event us1000cdkc"): the word says only that the value names a row
// (reader_row_word_before_id.cc).
void PassOverRowWordBeforeId(Road& road, const VTable* table, const std::vector<Hit>& values);
// True when `value`, lower-cased, stands in the lowered question at `at` as whole words
// (reader_row_order.cc).
bool SaidAt(const Road& road, size_t at, std::string_view value);

// The table's main money figure: its main measure, else its only measure, when that holds
// money; null otherwise (a population or a head count is no revenue).
const VColumn* MainMoney(const VTable& table);
// True when a money column's name says neither that the money came in (sales, takings) nor
// that it went out (cost, salary): "total", "amount", "value".
bool MoneyOfNoDirection(const VColumn& column);
// True when a money column's name says that the money came in: sales, revenue, takings.
bool MoneyCameIn(const VColumn& column);
// The one figure of money taken in that the word right after `at` names alone ("worldwide" of
// Worldwide Gross beside US Gross), setting `word_end` to that word's end; null when the word
// names no column, another kind of column, or several (money_named_after.cc).
const VColumn* MoneyNamedAfter(const Road& road, const VTable& table, size_t at, size_t& word_end);
// Of several `figures` the verb at [verb_start, verb_end) names ("grossed" of US Gross and
// Worldwide Gross), the one the word right after the verb and a ranking word names alone
// ("made more worldwide", "grossed the most in the US": a place only after a verb of grossing),
// setting `said` to that word's bytes; null when none or several are (verb_figure_qualifier.cc).
const VColumn* FigureQualifiedAfter(const Road& road, const std::vector<const VColumn*>& figures,
                                    size_t verb_start, size_t verb_end,
                                    std::pair<size_t, size_t>& said);

// True when the column's name is a word that ends the names of other figures too ("the spot
// price", "the unit cost").
bool GenericFigureHead(const VColumn& column);
// True for a column that holds a rate or a price per thing ("unit_price", "tax rate",
// "discount pct", a column of exchange rates headed "JPY"): adding such figures up means nothing,
// so a figure of it said with no aggregation is their average.
bool HoldsRates(const VTable* table, const VColumn& column);

// One term of kind kRowNoun for each table whose name or label (singular, or as written when
// its plural is irregular) may stand in the question.
std::vector<Term> RowNounTerms(const Vocab& vocab, const QuestionText& in_question);

// Words after a number that make it a part of a figure, a range or a bound ("12.5", "week 3 to
// 5", "pick 10 or later", "10%"), so that it is no one value.
const re2::RE2& NotOneValueAfter();

// True when "only" was passed over in a reading that answers with many rows ("what nation is
// only to earn gold" read as a ranking of every nation): the question claims one, which the
// reading does not check. "Only" before a number a condition holds ("had only 6 points") says
// "just" and claims nothing.
bool OnlyPassedOver(const Road& road);

// Lets go of the verb of how a figure read as a measure came about, said right after it ("miles
// driven", "units sold"), from a short list of verbs that name no other figure.
void TakeParticiplesAfterFigures(Road& road);

// Takes the word of `after_figure`'s first group where it matches right after a figure the
// reading measures.
void TakeAfterMeasuredFigures(Road& road, const re2::RE2& after_figure);

// Lets go of the verbs of how the rows came about ("orders placed in 2013", "which city received
// the most orders") where the reading around them is whole (reader_event_verbs.cc).
void ReadEventWords(Road& road, const VTable* table);
// Takes the verb of how the rows came about said right before "the most" (or "fewest") that
// closes at `counted_at`, where the things counted per group begin: "which city received the
// most orders" (reader_event_verbs.cc).
void TakeEventVerbBeforeMost(Road& road, const VTable& table, size_t counted_at);

// Lets go of a noun that names the kind of the column before it ("freight charge").
void ReadKindNouns(Road& road, const VTable* table);

// "Profit margin by category", "the best margin": the total profit over the total sales of a
// table with one figure of each.
void ReadProfitMargin(Road& road, const VTable* table);
// Reads verbs that name a figure by what was done to its things: "weigh" before a condition on
// the one weight, "ordered" or "sold" of the one count of units (reader_quantity_verbs.cc).
void ReadQuantityVerbs(Road& road, const VTable* table);
// Reads "the median metro population" over one row per metro as the median over the rows, not
// grouped by metro (reader_owner_before_figure.cc).
void ReadOwnerBeforeFigure(Road& road, const VTable* table);

// Reads words that restate the answer's form ("the biggest single sale", "in percent").
void ReadRestatedForms(Road& road, const VTable* table);

// Reads empty cells said in words ("not shipped yet", "have no fax number") as IS NULL.
void ReadEmptyCells(Road& road, const VTable* table);
// Takes an area's unit said after the number of a bound on a figure whose heading gives that
// unit first ("at least 93 sq km" over "Land area km² (sq mi)") (reader_area_units.cc).
void TakeAreaUnitsOfBounds(Road& road, const VTable* table);
// Reads two cells of a row set against each other ("actual hours above the est. hours", "over
// budget", "below their reorder level", "paid late") as a condition of one column on the other,
// taking the terms of the two columns out of `measures` and `columns`.
void ReadColumnsCompared(Road& road, const VTable* table, std::vector<Hit>& measures,
                         std::vector<Hit>& columns);
// Reads "how many penguins have a body mass listed" as the rows whose figure is filled in.
void ReadFigureHad(Road& road, const VTable* table);
// Takes a unit the measured figure's name carries said after it ("the average length in mm").
void ReadUnitPhrases(Road& road, const VTable* table);
// Reads "do not have featured guests", "have no lower zip code" at the close of a count as the
// rows whose cell of the column named is empty, and "have featured guests" as those filled in.
void ReadCellsHeldOrLacking(Road& road, const VTable* table);
// Places a value of several columns in the one a count of the rows is grouped by ("how many
// times did Yvan Muller have pole position"): the rows holding it there are counted.
void PlaceValueInCountedColumn(Road& road);
// Words that leave the blank cells out ("not counting blanks", "(ignoring blanks)", "not
// counting groups with no kind given"), as a pattern without groups.
std::string_view BlankWordsPattern();
// The words said after "no" in blank words ("kind" of "with no kind given"); empty when none.
std::string BlankWordsColumn(std::string_view blank);
// True when `said` ("ussd code", "kinds") is the column's name or its name for people.
bool NamesColumn(std::string_view said, const VColumn& column);
// The one visible column `said` names (NamesColumn); null when none or several do.
const VColumn* ColumnNamed(const VTable& table, std::string_view said);
// True when the empty cells of a number column of counts are where a row has none: the column
// has some, and its least figure is above 0, so that no row writes none as 0 (results that
// leave the points of the riders who scored none blank).
bool EmptyForNone(const VTable& table, const VColumn& column);
// True when some cells of the column are empty and a 0 stands beside them, or its least figure
// is not known: an empty cell may mean none or not known, so "none" of it is not sure.
bool EmptyCellMayBeUnknown(const VTable& table, const VColumn& column);
// Reads blank words said after a figure or a count ("the median unsaturation of the groups that
// have an unsaturation value", "which operator runs the most bots, ignoring entries with no
// operator"): left out already, or kept out by an IS NOT NULL condition.
void ReadBlanksLeftOut(Road& road, const VTable* table);

// Takes a word of a value's column name said right before the value ("gram positive").
// True when `keep` holds for every free word in the bytes [start, end) of the question, called
// with each word's place and its lowered text; words already read and blanks are passed over.
bool EachFreeWordBetween(const Road& road, size_t start, size_t end,
                         const std::function<bool(size_t, size_t, std::string_view)>& keep);
// Ranks the values of `names` by `agg` of `figure` over their rows, the largest (or, `low`, the
// smallest) on top, the top one asked for; `at` is where the names were asked for.
void RankByFigure(Road& road, const VColumn& figure, std::string_view agg, const VColumn& names,
                  bool low, size_t at);
// Ranks the rows by `figure`, one each, labelled by `names`, the largest (or, `low`, the
// smallest) on top; `at` is where the rows were asked for.
void RankRows(Road& road, const VColumn& figure, const VColumn& names, bool low, size_t at);
void ReadColumnWordBeforeValue(Road& road, const VTable* table);
// "under the credit column", "in the result field": takes the word after the name of a column
// that a value keeps, read already, which only says it is a column.
void TakeColumnWordAfterName(Road& road, const VTable* table);
// "the placebo group", "the control arm": "group", "arm" or "cohort" right after a value read of a
// column of few values says only that the value is a group of the rows, and is taken with it.
void TakeGroupWordAfterValue(Road& road, const VTable* table);
// "how many soldiers died of disease": the people and the verb of harm said right before the
// count column read as the one figure added up only say what it counts, and are taken
// (reader_cause_columns.cc).
void TakeHarmVerbBeforeCause(Road& road, const VTable* table);
// "have Springfield as their city", "Ann Vale is a sailor for ...": a column named right after
// one of its values with "as their" or "is a" between says only which column the value is in; its
// term is dropped from `columns` and the words between are taken.
void DropColumnRestatingValue(Road& road, std::vector<Hit>& columns,
                              const std::vector<Hit>& values);

// True when the column's cells are whole numbers from 0 or 1 up, each number in between held (at
// least three of them): it numbers things in turn ("tree", "period", "subject") rather than
// measures them.
bool NumbersInTurn(const VColumn& column);
// The table's one visible figure that measures something: a number column, `besides` aside, that
// is no identifier, no year and no numbering of the rows in turn; null when none or several are
// (reader_only_figure.cc).
const VColumn* OnlyMeasuredFigure(const VTable& table, const VColumn* besides);
// True for a whole number that may be a year (1000 to 2999): over a table with a date or years it
// may name a period, not a figure (reader_conditions.cc).
bool MayBeYear(double value);
// True when the words right after a compared number ending at `end` leave it a bound of the figure
// itself: the end of the question, or a word that says nothing of its own or that another reading
// took. "above 100 points" and "over 5 years" name what the number counts (reader_conditions.cc).
bool NumberEndsCondition(const Road& road, size_t end);
// True unless the figure's known least or most leaves `value` outside them.
bool WithinKnownSpread(const VColumn& figure, double value);
// True when a column of the table holds years (YearNumber).
bool HasYearNumber(const VTable& table);
// Takes a noun of measuring ("measurements", "readings") said right before the bound at `at`
// on the table's one figure, with "were" or "that are" between, unless a column is named so.
void TakeMeasuringNounBefore(Road& road, const VTable& table, size_t at);
// Takes a noun of measuring said right after a figure's name ("speed measurement"): it says only
// that figure's values, unless a column of the table is named so.
void TakeMeasuringNounsOfFigures(Road& road, const VTable* table);
// Reads "between 700 and 900" said with no column as a range on the table's one figure, both
// ends inside its known spread; never one of years over a table of years or dates.
void ReadRangeOnOnlyFigure(Road& road, const VTable* table);
// Reads a noun of measuring said with no figure named ("the highest average measurement") as
// the table's one figure; never where the question counts.
void ReadMeasuringNounAsOnlyFigure(Road& road, const VTable* table);

// Passes over the table's own name said in words apart ("the S&P 500" over sp500).
void PassOverTableNameSaid(Road& road, const VTable* table);

// "the monkeypox cases" where every value of a wholly sampled column says monkeypox: a free word
// right before a word the reading took, said by every row, narrows nothing and is passed over.
void PassOverWordOfEveryRow(Road& road, const VTable* table);
// "the lake level" over lake-huron.csv, "the beaver's temperature": a word of the table's name
// after "the", "this" or "that", or said as an owner, names what every row is about where no
// column or cell says it (NameWordSaysOnlyTable), and is passed over.
void PassOverTableNameNoun(Road& road, const VTable* table);
// True when a word of the table's name is no word of another column's name nor of a sampled
// cell, and no text column holds unsampled cells that might say it: said before a figure
// ("the bitcoin price" of bitcoinPrice.csv) it names what every row is about, not a condition.
bool NameWordSaysOnlyTable(const VTable& table, std::string_view word);
// True when `word`, said as an owner or after "the", names what every row is about: a word of
// the table's name (either number) that NameWordSaysOnlyTable.
bool WordNamesTableSubject(const VTable& table, std::string_view word);

// The words after "how many different X" that say only that the X are in the table ("appear in
// the ZIP code list", "do the trips run on"), perhaps with its blanks left out ("not counting
// blanks"), as a pattern without groups; PresenceTailSure tells whether a tail so matched, a
// piece of `road.lowered`, adds nothing to a count of the different values of `counted`.
std::string_view PresenceTailPattern();
// A past participle, as a pattern without groups, that a question puts in the passive to say a
// row's event happened to the thing ranked ("which species was hit most often", "which route
// was flown most frequently"): every row is one such event. Outcomes ("won", "beaten") are
// none of them (OutcomeParticiple): a table of games holds losses beside wins.
std::string_view RowEventParticiple();
bool OutcomeParticiple(std::string_view word);
bool PresenceTailSure(const Road& road, const VTable& table, const VColumn& counted,
                      std::string_view tail);
// Passes over verbs and phrases that say only that the rows are in the table ("are scheduled in
// the trips file", "according to the list", "does the file record") beside words already read.
void PassOverPresenceWords(Road& road, const VTable* table);
// Reads "where population is given", "that have an abundance recorded" and "are priced" as the
// column's cells filled in, dropping the measure or grouping read from its name there; `values`
// are the value hits, none of which may be read from the name.
void ReadGivenColumns(Road& road, const VTable* table, const std::vector<Hit>& values);
// Takes "marked as" or "flagged as" before a value kept from `values` (the value hits), and a
// gloss in brackets between that value and its column's name.
void ReadMarkedValues(Road& road, const VTable* table, const std::vector<Hit>& values);
// Passes over a word for rows ("entry", "records") after "with" and a value kept from `values`
// ("the first year with a volcanic activity entry").
void PassOverRowWordsOfValues(Road& road, const VTable* table, const std::vector<Hit>& values);
// Passes over "across the whole history", "in the price history", "on record" and the list
// named by the rows' noun ("in the voyage log").
void PassOverFillerWords(Road& road, const VTable* table);
// Passes over "column" or "field" said right after the name of a column the reading uses ("the
// sum of the amount column").
void PassOverColumnWord(Road& road, const VTable* table);

// A run of word bytes in a text, as its byte offsets.
struct WordRun {
  size_t start = 0;
  size_t end = 0;
};
// The runs of ASCII letters and digits in `text`; with `other_bytes`, the bytes of letters past
// ASCII ("é" of "Pokémon") are word bytes too.
std::vector<WordRun> WordRuns(std::string_view text, bool other_bytes);
// The words of a text, lower-cased, its signs left out: "Zephyr.js" gives "zephyr", "js".
std::vector<std::string> LowerWordsOf(std::string_view text);

// Passes over words that name only the collection the rows belong to: the whole table said as a
// list or file ("in the bank marketing file") and capitalised words before a plural row noun
// ("One Piece cards"), unless a sampled cell or a column's name says them; records them in
// Parsed::passed_names (reader_collection_names.cc).
void PassOverCollectionNames(Road& road, const VTable* table);
// Passes over the noun the rows are called by when said right before the table itself ("how
// many web anime are in the list"), where nothing in the table says it; records it in
// Parsed::passed_names (reader_table_subject.cc).
void PassOverTableSubject(Road& road, const VTable* table);
// Leaves out of `nouns` (the row nouns read) a noun that names a text column too, said against
// a value of it that the reading set as a condition ("the weather snow", "snow weather"): the
// word is then the column, not the rows (reader_column_word_against_value.cc). `values` are the
// value hits, `hits` every hit of the question.
void DropRowNounsSetAgainstValues(Road& road, const VTable* table, const std::vector<Hit>& values,
                                  const std::vector<Hit>& hits, std::vector<Hit>& nouns);
// Takes a word of another form of a word of the table's name ("unemployed" over a table named
// for unemployment) beside one figure or count over the rows, where no cell or column says it
// (reader_table_name_forms.cc).
void TakeFormsOfTableName(Road& road, const VTable* table);
// Drops the groupings by columns joined before a word for the rows ("make/model/year entries",
// "per name-and-sex entry"): they say what each row is (reader_table_subject.cc).
void ReadRowsNamedByColumns(Road& road, const VTable* table);
// Leaves free the capitalised values said inside what may name such a collection ("Pokémon" of
// "the Pokémon TCG Pocket cards" over a type of "pokemon"), so that PassOverCollectionNames
// decides on them: passed over with their name, or left over.
void KeepCollectionNamesFree(const Road& road, const VTable* table, std::vector<Hit>& accepted);

// True when the reading ranks the groups of a column that holds one row per value by their
// rows counted ("which symbol has the most stocks"): every group counts one, and the top one is
// any of them.
bool RanksRowsOfOneEach(const Road& road, const VTable* table);

// Leaves out of a figure the rows that stand for all the others ("All natural disasters",
// "Total") unless the question names their column's cells.
void LeaveOutRowsOfAll(Road& road, const VTable* table);
// Reads "total" over a table whose row for all the others is "Total", asked of the whole table
// ("what were total Q1 sales"), as that row: the file's own total.
void ReadTotalOfRowOfAll(Road& road, const VTable* table);

// Terms for the one text column that says what kind of thing each row is: "type of disaster"
// over a table of disasters whose only text column is Entity, and "industry" over
// unemployment_across_industries whose only text column is series.
std::vector<Term> KindOfRowsTerms(const Vocab& vocab, const QuestionText& in_question);

// Terms for a figure, by its name or an everyday one, said after words of its table's name that
// no column or cell says: "unemployment rate" over the column rate of
// unemployment_across_industries, "the Apple closing price" over close of appleStock.csv.
std::vector<Term> TableNamedFigureTerms(const Vocab& vocab, const QuestionText& in_question);

// Terms of kind kRowNoun for "game", "match" and "fixture" (and their plurals) over a table
// whose rows have a home and an away side, or a date and an opponent (reader_game_rows.cc).
std::vector<Term> GameRowsTerms(const Vocab& vocab, const QuestionText& in_question);
// True when the word is a noun of games that names the rows only by what the columns hold, not by
// the table's name: a word before it ("home games") may then keep some of the games.
bool GamesNounOfColumns(const VTable& table, std::string_view word);

// The singular of a plural English noun phrase ("order items" -> "order item"); the phrase
// itself when its last word does not look plural.
std::string Singular(std::string_view phrase);
// The aggregation a word of one says: "avg" for average or mean, "median", "min" for minimum,
// smallest or lowest, "max" for any other ("highest", "maximum").
std::string AggregationOf(std::string_view word);
// `phrase` in the singular with its blanks dropped, so that "bird strikes" meets "birdstrikes".
std::string Joined(std::string_view phrase);
// Adds a kRowNoun term of `table` for the phrase `name`, in the singular and as written.
void AddNoun(const VTable& table, std::string_view name, std::vector<Term>& terms);
// Adds the row nouns a table's own name gives beside its whole name and last word: a loaded
// file's name without its "ds_<n>_" prefix and trailing numbers ("bird strikes" and "strikes"
// for bird_strikes_2019), a name run together split where the question writes its parts apart
// ("bird strikes", and "strikes" alone, for birdstrikes), and in a table that holds counts its
// other plural words ("flights" for flights_airport). Never a phrase a column or a value holds.
void AddNameNouns(const VTable& table, const QuestionText& in_question, std::vector<Term>& terms);
// Adds a row noun for the word of the table's name before the words about the file that end it
// ("cards" of cards.extra, "stock" of stock-data) where no column, value or other table's name
// says it: a file is most often named for what its rows are.
void AddNounBeforeFileWords(const Vocab& vocab, const VTable& table,
                            const QuestionText& in_question, std::vector<Term>& terms);
// Adds a row noun for the thing a column of one identifier per row names ("assets" of Asset Tag,
// "deals" of Deal ID), said in the plural, where no column or value says that noun.
void AddIdentifiedThingNouns(const VTable& table, const QuestionText& in_question,
                             std::vector<Term>& terms);
// Adds "order lines", "lines" and "line items" for a table of an order's details or items
// (reader_line_nouns.cc).
void AddLineNouns(const VTable& table, const QuestionText& in_question, std::vector<Term>& terms);
// True when `phrase` may name the rows: long enough, no stop word, and said by no column or
// cell of the table.
bool FreeRowNoun(const VTable& table, std::string_view phrase);
// Adds "films" for a table of movies and "movies" for one of films: everyday words naming the
// same things as the table's name (reader_row_noun_synonyms.cc).
void AddSynonymRowNouns(const VTable& table, const QuestionText& in_question,
                        std::vector<Term>& terms);
// The words of a table's name as people say it: parted as the file's name as uploaded parts
// them ("bitcoin price" of bitcoinPrice.csv), without the prefix of a loaded file's table
// ("ds 1") and without numbers at either end (a year, a version, a size such as "2k").
const std::vector<std::string>& TableNameWords(const VTable& table);
// The same worked out afresh; TableNameWords gives the table's kept ones (TableTerms).
std::vector<std::string> WorkOutTableNameWords(const VTable& table);
// The table's one whole-number column named as a count ("count", "n", "freq"): each row then
// stands for that many things; null when there is none or several.
const VColumn* CountColumn(const VTable& table);
// True for a number column of a type that holds whole numbers; an unknown type is not held
// against it (reader_counted_column.cc).
bool WholeNumberColumn(const VColumn& column);
// True when the column's name says only that it counts ("count", "n", "freq")
// (reader_counted_column.cc).
bool NamedAsCount(const VColumn& column);
// One term of kind "column" for each word between the first and the last of a text column's
// long name ("airline" of Aircraft Airline Operator) that the question holds and no other column
// of its table names; kind words ("name", "amount", "type") aside.
std::vector<Term> InnerWordTerms(const Vocab& vocab, const QuestionText& in_question);
// Terms for the part of a column's name people say for it ("education" of Education Level), and
// for the event of a date column said before a grain ("order" in "by order month")
// (reader_name_parts.cc).
std::vector<Term> NamePartTerms(const Road& road, const QuestionText& in_question);
// Terms for a text column named by a verb, said in its irregular past form right before one of
// its cells ("fed soybean" for feed) (reader_verb_forms.cc).
std::vector<Term> VerbFormTerms(const Road& road);
// Reads the grain of "by order month", "which ship year": a date column's event word between
// the grouping word and the grain, when no grain was read.
void ReadGrainOfNamedEvent(Road& road);
// Reads the things a table of counts counts ("how many flights from ABE", "which destination
// has the most flights" over origin, destination, count) as the sum of its count column, when
// the noun counted is surely what the column counts: a plural word of the table's name for a
// column named only as a count, or the column's own noun ("number of flights", "flights").
// Another noun counted in a table with a count column is marked unsure (counted_beside_counts).
void ReadCountedColumn(Road& road, const VTable* table, const std::vector<Hit>& nouns);
// True when `table` holds counts (CountColumn) and the plural is neither a word of its name, nor
// the rows said as rows, nor spans of time or "times": a row is a tally, so the plural ("welders")
// may be one of its values or what the count counts, never the rows themselves.
bool PluralBesideCounts(const VTable& table, std::string_view plural);

// The free words that say rows stand for the thing ranked ("which label is listed the most",
// "the most common nationality", "which type shows up the least"); nullopt when none
// (reader_aggregates.cc).
std::optional<std::pair<size_t, size_t>> OccursWord(const Road& road);
// Reads a ranking of groups that names no figure ("the biggest job", "top 3 jobs") over a table
// of tallies (CountColumn) as each group's counts added up; with no count said, the one group
// named in the singular (reader_ranked_by_counts.cc).
void ReadGroupsRankedByCounts(Road& road, const VTable* table);
// Reads "the average employment in construction" over a table named for employment: an average
// said before a word of the table's name read already, then "in", "of" or "for" and the one
// column added up, named for a thing (no figure word: NameHoldsAFigureWord), as that column's
// average, whatever the table's other columns are (reader_ranked_by_counts.cc).
void ReadAverageOverRowsNoun(Road& road, const VTable* table);
// True when a word of a column's name names a figure or a unit ("close", "price", "kg"), so the
// column is no thing figures are kept for (reader_entity_columns.cc).
bool NameHoldsAFigureWord(const VColumn& column);
// True when a number column listed right after a figure measured ("gold, silver and bronze")
// was read as a grouping: the list names figures to take together, which no grouping gives
// (reader_ranked_by_counts.cc).
bool FiguresListedAsGroups(const Road& road, const VTable* table);

// Reads a count of the rows, or "total <things>", over a table whose one figure counts what each
// row stands for ("count", "n") as that column added up; after ReadCountedColumn, for the nouns
// it leaves.
void ReadCountColumn(Road& road, const VTable* table);

// Reads "who was the oldest|youngest X", "the oldest tower", "the newest film" as the row with
// the largest age (or the earliest year or date of birth, or for things the earliest year or
// date of making, or the table's one year or date column where the rows were named by the
// table's noun), shown by the column that names the rows (a name or title, or a first and a
// last name; for "who", else the column of whoever takes part), ties kept. Left as read where no
// such column is sure.
void ReadOldest(Road& road, const VTable* table, const std::vector<Hit>& nouns);
// "Which season has the latest start date", "what is the most recent patch": the rows' name
// ranked by the named date (or the table's one date), rows at the same date kept as a tie.
void ReadRowAtEdgeDate(Road& road, const VTable* table, const std::vector<Hit>& nouns);

// The columns that name the table's rows: one called name or title (or "<x> name"), else a first
// and a last name shown side by side; empty when none is sure.
std::vector<const VColumn*> NameColumns(const VTable& table);
// The one text column called name or title, shown or not, or beside a personal one the one
// display name the rows are shown by; null when there is none or two.
const VColumn* NamingColumn(const VTable& table);
// The one visible text column headed as the name a row is shown by ("display name", "dname",
// "localized_name"); null when there is none or two.
const VColumn* DisplayNameColumn(const VTable& table);
// The one visible number column whose name, as words, `words` matches whole; null when there is
// none or several.
const VColumn* OnlyFigureNamed(const VTable& table, const re2::RE2& words);
// A whole number as an integer, so that a condition's value reads as it was said.
nlohmann::json JsonNumber(double value);

// The aggregation ("avg", "min" or "max") that the words just before `at` ask for ("average",
// "max of the", "smallest single"), taking their bytes; empty when none stands there free.
std::string TakeAggregationBefore(Road& road, size_t at);
// Takes "total", "sum of" or "combined" said right before `at`; false when none is.
bool TakeTotalBefore(Road& road, size_t at);

// "min" or "max" when a superlative stands free just before `at` ("highest", "lowest"), taking
// its bytes; empty when none.
std::string TakeExtremeBefore(Road& road, size_t at);
// True when a word asking for the largest or the smallest stands just before `at`.
bool ExtremeWordBefore(const Road& road, size_t at);

// Count words just before a column ("how many", "number of distinct").
struct CountWords {
  size_t start = 0;
  size_t end = 0;
  bool distinct = false;  // "distinct", "unique" or "different" was said
};
std::optional<CountWords> CountWordsBefore(const Road& road, size_t at);

// "total" just before a text column named in the plural ("the total albums"), which asks for a
// count of its different values; nullopt when it is not there free.
std::optional<CountWords> TotalBefore(const Road& road, const VColumn& column, size_t at);

// "how many decimals does <something> have" over a column of figures that is neither a measure
// nor an identifier: the something's cell, read with the count words taken; false otherwise.
bool ReadCellAsked(Road& road, const Hit& hit, const std::optional<CountWords>& count);

// True when a thing's cell was asked (ReadCellAsked, "how tall is ...") but the reading shows
// no cell, or picks no rows.
bool CellAskedUnshown(const Road& road);

// Takes the verb that closes a look-up ("what currency does India use").
void TakeVerbOfLookUp(Road& road);

// True when a free word of the question asks for a count ("how many", "number of", "count",
// "the amount of games").
bool AsksForCount(const Road& road);

// True when a plural row noun is followed by what the rows have ("states with pay above 35",
// "customers who ordered twice") and no word asks how many: the rows are asked for, not counted.
bool RowsDescribedNotCounted(const Road& road, const std::vector<Hit>& nouns);

// True when the question is a bare noun phrase of the rows and a condition ("cars from Japan",
// "airports in Palau"): no verb, no word before the noun but an article, nothing ranked,
// grouped or counted. Such a phrase asks for the rows listed.
bool BareRowsListed(const Road& road, const std::vector<Hit>& nouns);

// Guards against a confident card for another thing than asked (reader_wrong_card_guards.cc).
// True when a column of kinds ("species_group") is counted with its kind word never said
// ("how many species"): the kinds would be counted, not the things.
bool CountsKindsForThings(const Road& road, const VTable& table);
// True when a figure is added up though only its participle was said of the rows ("delayed
// flights from ORD") and no word asks for a total.
bool SumsParticipleOfRows(const Road& road, const VTable& table);
// True when groups on several rows each are ranked by the sum of a level (a population, a rate,
// a magnitude) whose superlative was said right before it ("which country has the highest
// population" over countries by year): a total over rows of a level answers nothing asked.
bool RanksRepeatedGroupsBySumOfALevel(const Road& road, const VTable& table);
// True when groups on several rows each are ranked by their largest or smallest single figure
// where "the most" or "the fewest" was said right before it ("which home team scored the most
// home goals" over matches): the amount over all of a group's rows may be meant as well.
bool RanksRepeatedGroupsByOneRowForMost(const Road& road, const VTable& table);
// The position after each place the question names the figure that groups on several rows each
// (two at least per group) are ranked by, by their largest or smallest single figure, where no
// superlative of the row itself was read; empty otherwise (reader_wrong_card_guards.cc).
std::vector<size_t> RepeatedGroupsRankedByOneRowAt(const Road& road, const VTable& table);
// True when the question asks a yes or no of one thing set against another ("did A write more
// titles than B") and the reading ranks the rows, whose card would name a row instead.
bool RanksForAYesOrNo(const Road& road);
// True when "at most" or "at least" is said with no number after it ("what can the time be at
// most"): the bound asks for an edge of the figure, not for a condition (reader_bound_unsaid.cc).
bool BoundWithNoFigure(const Road& road);
// True when a figure each row holds as one of a few values is added up over rows named by their
// own plural noun where only "how many" asked for it ("cars from japan have how many
// cylinders"): each row's figure was asked, not their total (reader_summed_attributes.cc).
bool SumsAnAttributeOfEachRow(const Road& road, const VTable& table);
// True when a figure is grouped by its own values and measured over them ("which deal has the
// highest deal value" grouping deal_value): each group ranks by itself (reader_self_ranked.cc).
bool RanksAFigureByItself(const Choices& choices);
// True when "shortest" was read as the smallest of a figure some of whose values are below zero
// ("the shortest delay" over early departures): the smallest is then no shortest
// (reader_signed_lengths.cc).
bool ShortestOfASignedFigure(const Road& road, const VTable& table);

// True for a word that asks for an average; left free, it says the reading missed what to
// average.
bool IsAggregationWord(std::string_view lower_word);

// True when the grain or the words ask for a development over time.
bool AsksForTrend(const Road& road);

// True for one word that asks about a change ("growth", "drop", "vs").
bool IsChangeWord(std::string_view lower_word);
// True when a word of the question asks for a change ("grow", "increase").
bool SaysChange(const Road& road);

// True when a change word of the question stands outside every given span ("growth in Growth
// plan" holds one; "mrr in the Growth plan" none).
bool ChangeWordOutside(const Road& road, const std::vector<std::pair<size_t, size_t>>& spans);

// Reads a question about one row ("what is the capital of Norway", "who won in 2004") as a
// list of one column over the rows exact values pick. Only when each value stands in one
// column alone, and the rows are picked by a column with one row per value or by a year, or
// the asked column holds one row per value itself ("which river ..."): anything less certain
// is left as it was read, which declines it.
void ReadLookup(Road& road, const VTable* table);

// True when the noun at [start, end) is free, or read only as the rows' noun or (when `column`
// is not null) as a name of `column`: a word a step may still read as naming a column.
bool NounFreeForColumn(const Road& road, const std::vector<Hit>& accepted, size_t start, size_t end,
                       const VColumn* column);

// Reads a year said before the noun of a year column ("in the 1998 budget" over budget_year) as
// a condition on that column, when one column alone is named "<noun> year", the table has no
// date and no period was read.
void ReadYearBeforeYearNoun(Road& road, const VTable* table, const std::vector<Hit>& accepted);

// Reads "<noun> code" as the one visible column whose name ends in those words
// ("species code" for gap_species_code), where the noun is free or the rows' noun alone; it is
// then the column asked. `accepted` are the hits the reading took.
void ReadCodeOfNoun(Road& road, const VTable* table, const std::vector<Hit>& accepted);

// True, and the reading marked to answer only one value, when `asked` is a visible text column
// asked of rows picked by text values that each stand in one column alone, and perhaps exact
// figures beside them, none of them on `asked`: ReadLookup then lists its different values over
// those rows, however many they are.
bool OneValueOfRows(Road& road, const VTable& table, const VColumn& asked);

// The one visible column a plural noun names by its name's words, or by them without an
// identifier ending ("counties" for county_id, "budget years" for budget_year); null when none
// or several do.
const VColumn* ColumnOfPluralNoun(const VTable& table, std::string_view phrase);

// The one column the question asks to see; null when there is not exactly one. A grouping by a
// column, an identifier named, and a row noun that names a column each ask for one.
const VColumn* AskedColumn(const Road& road, const VTable& table);

// Reads "which|who|what was the first|last|earliest|latest X" as the values of the asked column
// ranked by the table's one whole-number year column (or, with none, its one date column),
// earliest or latest on top with every value tied for it. Without exactly one such column it is
// left as read: the order of a file's rows says nothing about time.
void ReadFirstOrLast(Road& road, const VTable* table);
// Takes a verb of coming about said beside the edge word ("the last released album", "the first
// bridge built") once the reading takes the earliest or latest of the table's one time column.
void TakeComingAboutAtEdge(Road& road, const VTable* table);
// Reads "who was the first pick", "which team had the last pick of round 5" as the row with the
// lowest (or highest) number of the whole-number column named right after the edge word, when
// that column holds one row per value; a column repeating its numbers ("the first round") keeps
// them as values.
void ReadEdgeOfNumbering(Road& road, const VTable* table);
// Reads "who was the first commissioner", "who is the last chairman", with a noun the table says
// nowhere, as the one name of a list of people at the start (or the end) of their order: the
// rows numbered one by one from 1, or the table's one time column (reader_first_of_people.cc).
void ReadFirstOfPeopleListed(Road& road, const VTable* table);

// Reads "when was the last X", "what was the first year X ...", "when was X first elected" as
// the earliest or latest value of the table's time column (TimeColumn) over the rows picked;
// "first" beside a word of places ("finished first") is left alone.
void ReadEdgeOfTime(Road& road, const VTable* table);
// Reads "what is the next date after 6 June 2009", "after 2009, what was the next year" as the
// earliest value of the table's time column past the bound the question sets on it (the latest
// before it for "previous"), when that year or date itself is asked; "the next champion after
// 2009" as the champion on that year, where each year stands on one row (reader_next_in_time.cc).
void ReadNextInTime(Road& road, const VTable* table);
// Reads "X was on April 28. What was the next circuit?" as the asked column of the row right
// after (or before) the one a value of the statement names, in the file's order, and "X placed
// 2nd. Who finished next?" as the stated value's own column of that row
// (reader_next_of_stated_row.cc).
void ReadNextOfStatedRow(Road& road, const VTable* table);
// Reads "what was the first|last <date column>" ("the first order date") as the earliest or
// latest value of that column over the rows picked, and takes the word after the edge word that
// names the date read ("order" in "when was the last order" over order_date).
void ReadEdgeOfNamedDate(Road& road, const VTable* table);
// Reads "when was the price lowest", "when did sales peak" as the year or day of the table's
// time column whose figure is the extreme one, top 1.
void ReadWhenAtExtreme(Road& road, const VTable* table);
// True when the word "date" or "day" at [start, end) is free, or was read as the name of `date`
// itself: "on which date" then asks for a day of that column.
bool DayWordOfDate(const Road& road, const VColumn& date, size_t start, size_t end);

// Reads "when did Anne end", "when was Harvard founded" over a number column named for when
// something began or ended, with the rows kept to a named value, as that column's first (for a
// beginning) or last (for an end) value.
void ReadWhenOfNamedRows(Road& road, const VTable* table);

// "when was X first elected", "in what year did X gain city status": the figure read is a column
// of years (or dates) the question names, so "when" asks for its cell; the figure is handed to
// the look-up as the column asked. The opening's grain of the table's own year is let go.
void LetWhenAskForTimeNamed(Road& road, const VTable* table);

// Takes the opening "when" (or "what year") of a look-up that shows a column of years or dates;
// "first" or "last" of such a column under "when" is its earliest or latest, unless the list
// itself is said.
void TakeWhenOfTimeShown(Road& road, const VTable* table);

// True when a question opening with "when" would be answered by cells of a column that says no
// time (a name, a count): such a reading answers another question.
bool WhenShownByNoTime(const Road& road, const VTable* table);

// True when two values of one column read as one condition stand apart in the question, other
// words than "and", "or" or commas between them ("how many deaths were shootings"): the reading
// is then unsure.
bool ValuesOfOneColumnApart(const Road& road);

// Reads "the total X of all Y" as one total over every Y, not one per Y.
void ReadTotalOfAll(Road& road);
// Marks unsure a ranking by one column "across" another that reads both as groupings
// (reader_average_across.cc).
void ReadAverageAcrossRanked(Road& road);
// Reads "combined" before a sum, a leading "on average" and "among" before a value or the rows'
// noun, which say how the figure is taken over the rows (reader_aggregate_words.cc).
void ReadAggregateWords(Road& road, const VTable* table, const std::vector<Hit>& accepted);
// Takes the words of a figure's name that the file's own name gives it, an average word among
// them ("yearly average temperature"); then, late, reads an aggregation said apart from its
// figure across words read already ("the average share price") and "on average" after a
// ranking by an extreme (reader_aggregations_apart.cc).
void ReadAverageOfTheFileName(Road& road, const VTable* table);
void ReadAggregationsApart(Road& road, const VTable* table);
// Reads "the average number of games played" as the average of the one figure named after the
// noun of what it counts (reader_average_number_of.cc).
void ReadAverageNumberOfThings(Road& road, const VTable* table);
// Takes "named" or "called" (and "exactly") before a value of the column that names the rows
// ("items named Blessing") (reader_naming_verbs.cc).
void ReadNamedValues(Road& road, const VTable* table);
// Ranks the rows' names by the largest (or smallest) of a figure whose totals mean nothing, not
// by its total ("which hero has the highest move speed") (reader_ranked_attributes.cc).
void ReadRankedAttributes(Road& road, const VTable* table);
// Turns a ranking by a place counted from the top, read as its largest number for "highest" (or
// its smallest for "lowest"), to stand the smaller number higher: "who has the highest world rank"
// names the one ranked 3rd before the one ranked 40th (reader_highest_place.cc).
void StandPlacesHighestAtSmallest(Road& road, const VTable* table);
// Reads the noun that names a figure with its column ("deaths from disease", "the gas price") as
// part of the figure's name, its bytes taken and the figure said to begin at the noun.
void ReadFigureHeads(Road& road, const VTable* table);
// Reads "the highest X", X a thing two columns hold the largest and the smallest of ("temp_max",
// "temp_min"), as the largest of the one that holds the largest.
void ReadExtremeOfTwoNames(Road& road, const VTable* table);
// Reads "the largest X of any Y" as one figure over every Y, left for ReadExtremeFigure to
// read as the largest, not as a ranking of the Y.
void ReadExtremeOfAny(Road& road);
// Reads "the lowest X among all Y" (also "across|of|for all|every Y") as one figure over every
// row when each row has its own Y or X never adds up (reader_extreme_among_all.cc).
void ReadExtremeAmongAll(Road& road, const VTable* table);
// Takes a bare extreme in brackets right after the word read as the extreme when it agrees with
// it ("the westernmost (lowest) longitude") (reader_bracketed_extreme.cc).
void TakeExtremeRestatedInBrackets(Road& road);
// Takes "takes|took the longest|shortest (time) (to <verb>)" after an extreme of a duration was
// read ("which move takes the longest to perform") (reader_takes_longest.cc).
void TakeTimeTakenWords(Road& road, const VTable* table);
// True when `column` holds a span of time: its name says so or its last word is a unit of time.
bool DurationColumn(const VColumn& column);
// True for a column of spans of time: times kept as text, a duration by DurationColumn, or a
// time headed by its unit ("Time (s)") (reader_time_extremes.cc).
bool SpanOfTimeColumn(const VColumn& column);
// "Which event took the longest to finish": with no figure read, the rows ranked by the table's
// one column of spans of time (reader_time_extremes.cc).
void ReadTimeTakenExtreme(Road& road, const VTable* table);
// "Who had the slowest time": the extreme of the column of times read, the rows named by their
// label (reader_time_extremes.cc).
void NameWhoAtTimeExtreme(Road& road, const VTable* table);
// "The best time", "the fastest runner": over a column of times kept as text, the least time
// ("worst", "slowest": the most) (reader_times.cc).
void ReadRankedTimes(Road& road, const VTable* table);
// True for a column named for times of seconds kept as text with a bracket of one number after
// each ("12.21 (+0.7)"), which only the speed words rank as times (reader_times.cc).
bool BracketedSecondsColumn(const VColumn& column);
// "How long was the shortest event": the extreme of the span of time read is asked itself, one
// figure, not the row at it (reader_how_long_extreme.cc).
void ReadHowLongOfExtreme(Road& road, const VTable* table);
// "What is the longest track" read as grouped by a column that only numbers the rows (or an
// identifier): the rows are labelled by the column that names them instead, where one does;
// RanksRowsByTheirNumbers tells the reading left so (reader_numbered_rows_extreme.cc).
void NameNumberedRowsAtExtreme(Road& road, const VTable* table);
bool RanksRowsByTheirNumbers(const Road& road, const VTable* table);
// True when `word` says a kind of figure ("longest", "heaviest") and `column` only numbers the
// rows in turn: "the longest track" is never the track of the largest number.
bool ExtentOfRowNumbers(std::string_view word, const VColumn& column);
// The table's one visible column of times kept as text ("1:22", "2:03:11"); null when none or
// several (reader_how_long_extreme.cc).
const VColumn* OneColumnOfTimes(const VTable& table);
// "A time under 2:00", "took longer than 1:54": a bound written as a time, in seconds, on the
// column of times; marks the reading unsure where the column is read beside a bare number or
// "time" said of occasions (reader_times.cc).
void ReadTimeBounds(Road& road, const VTable* table);
// A ranking by a code beside one column of its names shows the names too
// (reader_grouped_code_name.cc).
void NameGroupedCodeByItsName(Road& road, const VTable* table);
// "Which state has the most customers": the plural after "most" counts the different values of a
// text column, or of the id column of the things it names, per group (reader_things_counted.cc).
void ReadMostOfThings(Road& road, const VTable* table, const std::vector<Hit>& accepted);
// "How many different people won a prize": the different values of the one column naming
// the rows' people (reader_different_people.cc).
void ReadDifferentPeople(Road& road, const VTable* table);
// "Top 3 cities by number of SWIFT codes": the same count of a text column said after "by"
// (reader_things_counted.cc).
void ReadRankedByNumberOfThings(Road& road, const VTable* table, const std::vector<Hit>& accepted);
// "Compare revenue in Canada and Australia": values of one column set against each other with no
// second period are grouped side by side (reader_values_compared.cc).
void ReadValuesCompared(Road& road, const VTable* table);
// "What percentage of customers are in the Consumer segment": the share of the different values
// a plural names, kept by the one condition said (reader_things_counted.cc).
void ReadShareOfThings(Road& road, const VTable* table, const std::vector<Hit>& accepted);
// "What share of the countries with a figure have ...": the whole keeps the rows whose part's
// figure is not empty (reader_share_whole.cc).
void KeepShareToRowsWithFigure(Road& road, const VTable* table);
// "What percentage of the population lives in countries with an income above 20000": the part
// of a figure's total that the things kept hold, not each thing's share (reader_share_whole.cc).
void ReadShareOfFigureByThings(Road& road, const VTable* table, const std::vector<Hit>& accepted);
// "Which had more public holidays, China or Japan": a direction word right before a value that
// keeps one kind of rows, with no figure named, counts those rows (reader_more_of_a_value.cc).
void ReadMoreOfAValue(Road& road, const VTable* table, const std::vector<Hit>& values);
// True when the question calls the measure's figure a rate, a price or a level right after
// naming it ("the AUS rate in 2001"): each row's figure then stands alone, and a period's
// figure is their average (reader_level_words.cc).
bool CalledALevel(const Road& road, const Measure& measure);
// True for a sum read where no total was said, of a figure that stands alone on each row (its
// name says so, or CalledALevel): its figure over many rows is their average.
bool AveragedWhenBare(const Road& road, const VTable& table, const Measure& measure);
// "Which state has the most ZIP codes": the column before the counted noun is counted per group.
void ReadColumnCountedUnderMost(Road& road, const std::vector<Hit>& accepted,
                                const std::vector<Hit>& nouns);
// Reads "how many Y had no X", X a figure, as the Y whose X is 0 counted.
void ReadNoneOf(Road& road, const VTable* table);

// Reads a superlative that names its figure by what it measures ("which year was the warmest",
// "the tallest building") as a ranking by the table's one such figure, top 1; the rows are
// ranked by their names where `nouns` name them and no column follows ("the heaviest car").
void ReadNamedSuperlative(Road& road, const VTable* table, const std::vector<Hit>& nouns);
// True when a free superlative of the question names one figure of `table` by what it measures
// ("the lightest", "the five longest"): rows said with it are ranked by that figure, not counted.
bool NamedSuperlativeFree(const Road& road, const VTable& table);
// True when the extreme asked cannot be read surely: two figures each at an extreme ("on which
// date was JPY highest and CHF lowest"), or the highest or lowest of a figure never added up
// asked by weekday with no word saying how the days are taken ("what day of the week was JPY
// highest": the weekday of the highest day, or the weekday highest on average?), or one figure
// asked at its extreme ("what is the least number of X that each Y has") read as a ranking of all.
bool ExtremeAskedUnclearly(const Road& road, const VTable* table);

// Reads the verb of what a figure counts ("which source generated the most" over
// net_generation) as that figure, when the reading names none and one figure shares its stem.
void ReadMeasureVerb(Road& road, const VTable* table);
// Takes a verb of how an order came about where its words are read already: "paid with" before
// a value of how it was paid, "placed" before a noun of the table's rows; reads "how much was
// paid" as the table's one money measure added up; and takes an aggregation said before the
// noun of the rows that stands before the figure ("average order price").
void ReadOrderVerbs(Road& road, const VTable* table);

// Reads "medals" said without gold, silver or bronze over a medal table as its Total column
// ("how many medals did Japan win", "which nation won the most medals").
void ReadMedalTotal(Road& road, const VTable* table);
// The Total column of a medal table, one with number columns Gold, Silver and Bronze beside
// it; null for any other table.
const VColumn* MedalTableTotal(const VTable& table);
// True when the question says a kind of medal ("gold", "silver", "bronze").
bool SaysMedalKind(const Road& road);
// Takes the free getting verbs ("won", "earned", "took home") anywhere in the question.
void TakeGettingVerbs(Road& road);
// Reads a number of medals said of the rows counted over a medal table ("how many nations won
// only one medal", "more than 2 medals", "no medals") as a condition on its Total column, and
// none of a kind ("did not win a gold medal") as its column at 0: a row of a medal table is a
// nation, never one medal (reader_medal_bounds.cc).
void ReadMedalCountBound(Road& road, const VTable* table);
// The same number of medals said of the rows asked for ("which country won only one medal"):
// the condition on Total, with the column naming each row listed.
void ReadRowsOfMedalBound(Road& road, const VTable* table);

// Reads a counted noun that names no column as the sum of the row's number columns that are its
// kinds ("how many medals did Norway win" over Gold, Silver and Bronze with no Total; "goals"
// over Home goals and Away goals).
void ReadPartsAddedUp(Road& road, const VTable* table);
// Reads "who reigned the longest", "which governor had the shortest term" over a table of each
// row's first and last year or date as a ranking of the rows by the last less the first.
void ReadLongestHeld(Road& road, const VTable* table);
// Reads number columns listed one after another and said to be joined ("gold, silver and bronze
// combined", "wins plus draws") as one figure of each row that adds them up.
void ReadListedPartsAddedUp(Road& road, const VTable* table);
// Reads "total" said right before another number column of a table with a Total column as
// that figure added up ("Russia's total gold"), where the reading took Total grouped by it
// (reader_total_forms.cc).
void ReadTotalOfNamedFigure(Road& road, const VTable* table);
// Drops the row of totals read from the word "total" where the reading counts or keeps other
// rows too ("how many total closings were there in 2007"): the word was said of the rows.
void ReadTotalWordBesideTotalRow(Road& road, const VTable* table);
// Takes the words that only restate a total read already ("the added total", "A and B
// combined", "altogether") where the reading is one sum with no groups.
void TakeWordsOfAddingUp(Road& road);
// Reads "total", "average" or "mean" as the one number column headed by that word ("who had the
// lowest average" over a column Average) when the question names no other figure and counts
// nothing.
void ReadAggregateNamedFigure(Road& road, const VTable* table);

// The column that orders the table's rows in time: its one whole-number year column, else its
// one date column; null when it has neither or several of the kind it would use.
const VColumn* TimeColumn(const VTable& table);

// True when a number column of the table is named for an age, which "older" may ask about.
bool HasAgeFigure(const VTable& table);

// Ranks the values of `asked` by the earliest (or the latest) `ordering` of their rows, the top
// one first: the reading's groupings, measures, top and output are replaced.
void RankByTime(Road& road, const VColumn& asked, const VColumn& ordering, bool earliest);

// True for a visible whole-number column holding one row per value, which numbers the rows one by
// one ("Pick", "Entry", "Episode"): its lowest number is the first of them and its highest the
// last.
bool NumbersRowsOneByOne(const VTable& table, const VColumn& column);

// Reads "what was the last price of AAPL" (an edge word right before a figure read alone) as the
// figure's value at the latest (or earliest) time of the table's TimeColumn, ties kept.
void ReadFigureAtEdgeTime(Road& road, const VTable* table);

// Reads "which is older|came first, A or B" as the two rows A and B pick ranked by the table's
// TimeColumn, the earlier (or the later) on top, under the same certainty as ReadWhichOfTwo.
// A table with an age figure is left as read: "older" may ask about it.
void ReadWhichOfTwoInTime(Road& road, const VTable* table);

// Reads a question about the file's own row order ("which team is listed first", "the last
// name on the list", "the top of the table", "who finished right after X") as the one row at
// that place, over the tables of loaded files, which keep the file's order. Elsewhere, or when
// the row or what to show of it is not sure, marks the question as unanswerable with a hint.
void ReadRowOrder(Road& road, const VTable* table);
// Reads "what was the first film with a cameo role" (the noun after the edge word naming the rows,
// a condition picking some) as the label of the first or last row picked: by the table's one time
// column, else its one column of places, else the file's order when `keeps_file_order`.
void ReadFirstOfPickedKind(Road& road, const VTable& table, bool keeps_file_order);
// Reads "who was the last driver to (actually) finish the race" as the label of the last row,
// in the file's order, whose time column holds a time or a gap rather than a reason it stopped;
// true when read (reader_last_finisher.cc).
bool ReadLastToFinish(Road& road, const VTable& table, bool keeps_file_order);
// Notes the table's one time column in Parsed::edge_row_time when the reading asks for the
// file's first or last row (reader_first_row_in_time.cc).
void NoteTimeOfEdgeRow(Road& road, const VTable* table);
// Reads "which performer was last in the series", "what driver is first on the points list" as
// the asked column ranked by the figure that places the edge word (reader_first_by_figure.cc).
void ReadEdgeByFigure(Road& road, const VTable* table);
// Reads "what was the status of the last ship" (a column asked of the row at an edge, the noun
// after the edge word naming the rows) as that column of the first or last row, among the rows a
// condition said after the noun picks ("from Bob"): by the table's one time column, else its one
// column of places, else the file's order when `keeps_file_order` (reader_cell_of_edge_row.cc).
void ReadCellOfEdgeRow(Road& road, const VTable& table, bool keeps_file_order);
// Reads "what was the serial number of the last locomotive to enter service", "what has been the
// last jurisdiction to be established" as the column asked (else the rows' own) ranked by the
// date or year column the verb phrase names, the earliest or latest on top.
void ReadFirstToComeAbout(Road& road, const VTable& table);
// Reads "which album came out first", "which was completed last", "which ship was first
// launched", "what was the last ship completed", "which ship was the first to be launched" as
// the rows' label (or the column their noun names) ranked by the time column the verb names,
// else by a bare year or date column where the verb is one of coming out ("released").
void ReadCameAboutAtEdge(Road& road, const VTable& table);
// Reads "the first year on the table", "the last date listed" (the place words at [start, end)
// naming a column of times) as the earliest or latest of that column over all rows; false, the
// reading untouched, where the words name no time column or the reading holds more than it.
bool ReadEdgeTimeOnList(Road& road, const VTable& table, size_t start, size_t end);
// True when a count of rows is said with the edge word ending at `edge_end`: right after it
// ("the last two employees") or after the opening "which" ("which three films came first").
bool CountSaidAtEdge(const Road& road, size_t edge_end);
// Shows that many rows of the ranking read at the edge, taking the count (reader_edge_count.cc).
void TakeCountOfEdgeRows(Road& road, size_t edge_end);
// Takes a closing "of the season" after the edge row was read, over a table telling no seasons
// apart: "the last game of the season" (reader_first_season.cc).
void TakeSeasonOfEdgeRow(Road& road, const VTable* table);
// Takes the noun right after the edge word once it was read as the earliest or latest value of
// the table's time column, where the noun is an occasion the table never says: "the date of the
// last fight" over one fighter's record (reader_first_time_noun.cc).
void TakeRowsNounAtTimeEdge(Road& road, const VTable* table);
// Takes a closing verb of taking part after the edge of the table's one time column once the
// subject's words were read as the one the table is about: "the first competition this
// competitor competed in" (reader_first_taking_part.cc).
void TakeVerbOfTakingPartAtEdge(Road& road, const VTable* table);
// True when "last" said after "the" or a possessive ("the last price", "their last coach") was
// read by no step: passed over as a word of periods, it would leave the edge unsaid
// (reader_first_unread.cc).
bool LastWordUnread(const Road& road);
// Takes "the name of" or "the title of" said right before the one text column the reading
// shows of one row ("the name of the driver in the last position") (reader_name_of_shown.cc).
void TakeNameOfShownCell(Road& road, const VTable* table);
// "What was his first TV series": the first (or last) in time of the rows a value said right
// after the edge word keeps, named by the rows' label (reader_first_of_value.cc).
void ReadFirstOfValueKind(Road& road, const VTable* table);
// Lets go of the period "the last year" said right after "what was" over a table kept by year
// ("what was the last year X won"): the latest year of the rows picked is asked, read later as
// the edge of the time column; false, changing nothing, for any other question
// (reader_last_year_asked.cc).
bool LetGoOfLastYearAsked(Road& road);
// True when the one measure is the rows counted and no count is asked ("how many", "number",
// "are there"): the rows' noun alone was read as a count of them (reader_comparatives.cc).
bool RowsNounCountedOnly(const Road& road);
// Drops the count of the rows' noun and the hint that said so.
void DropCountOfRowsNoun(Road& road, const VTable& table);
// The noun said between an opening "which" or "what" (a verb of being and "the" aside) and
// `before`, when it names no column but the rows themselves, with the column that labels them:
// "what name is last on the list", "which historic site is listed last" (reader_answer_nouns.cc).
struct AnswerNoun {
  size_t start = 0;
  size_t end = 0;
  const VColumn* label = nullptr;
};
std::optional<AnswerNoun> RowsNamedByAnswerNoun(const Road& road, const VTable& table,
                                                size_t before);
// True when the one word `noun` fits the rows the table's label column labels, as
// RowsNamedByAnswerNoun tells: "submarine" over a bare Name, "site" over a Site name.
bool NounFitsRows(const VTable& table, std::string_view noun);
// Reads "which <rows> has the next most <figure> after X" (the filter at `named_at` naming X,
// `place` and the bytes of the words that ask for the place) as the top of the rows ranked below
// X's figure (reader_next_in_ranking.cc); false, changing nothing, when the reading ranks no figure
// of the rows X names one of.
bool ReadNextInRanking(Road& road, const VTable& table, std::string_view place, size_t words_start,
                       size_t words_end, size_t named_at);
// True when `column` keeps a running win-loss record ("2-1"), whose cell on a row is the
// standing once that row's game was played (reader_standing_after.cc).
bool KeepsRunningRecord(const VColumn& column);
// Reads "how many goals were there after the 04/05 season" (the filter at `named_at` naming the
// row, `place` and the bytes of its words) as the figure added up over the rows on that side of
// it in the file's order (reader_figure_beside.cc); false, changing nothing, when it is no such
// sum or the row is not surely one.
bool ReadFigureBeside(Road& road, const VTable& table, std::string_view place, size_t words_start,
                      size_t words_end, size_t named_at);

// "Which was founded first, A or B": a verb that named the table's one time column as the figure
// of two named rows is let go of, for the two to be ranked in time (reader_came_about.cc).
void LetGoOfTimeAsFigure(Road& road, const VTable* table);
// Takes the words that only say the two things ranked in time came about ("came out", "was
// released") and the noun of their kind after "which".
void TakeWordsOfComingAbout(Road& road, const VTable* table);
// The column that labels the rows: the one called name or title, else the first visible text
// column, when each of its values stands on one row; null otherwise.
const VColumn* LabelColumn(const VTable& table);
// A cell of a one-row-per-value column (or of one whose every cell was sampled) that the one to
// three words ending the question at `at` begin or end ("florea" of "Razvan Florea"), with the
// bytes of those words; nullopt when the words stand in no cell or in more than one, in any text
// column.
struct CellNamed {
  std::string column;
  std::string cell;
  size_t start = 0;
  size_t end = 0;
};
// The cell that the words from `at` to the end of the question, or to `until`, name by a part of
// it ("florea" of "Răzvan Florea"): one cell, on one row or among cells all seen.
std::optional<CellNamed> CellNamedByPart(const Road& road, const VTable& table, size_t at,
                                         size_t until = std::string::npos);
// The cell a code written in digits names when it is all the question says from `at` on ("what
// train is above 56324"): one text column's cell on one row (reader_neighbour_code.cc).
std::optional<CellNamed> CellNamedByCode(const Road& road, const VTable& table, size_t at);
// The cell of a schedule's opponent met away or on neutral ground ("at Oklahoma State") whose
// words, after its mark, are all the question says from `at` on, some of them left unread; one
// text column's cell on one row (reader_opponent_cells.cc).
std::optional<CellNamed> OpponentCellSaidAt(const Road& road, const VTable& table, size_t at);
// The column asked of the row at a place said in [start, end) ("what is the price of the first
// product on the list"), where the words placed name the rows or their label; null otherwise.
const VColumn* ColumnOfPlacedRow(const Road& road, const VTable& table, size_t start, size_t end);

// The number of the table's text columns, personal ones aside (but for the cells looked up for
// the question), that hold `value` as a whole cell among their samples.
int ColumnsHolding(const VTable& table, const std::string& value);

// Reads "which|who ... A or B" with a direction word ("more", "fewer") over one number column
// as a ranking of the two rows A and B pick, top one first. Only when A and B are whole cells
// of one column that holds one row per value, and of no other column: each figure is then the
// cell of one row. Values of many rows each are set against each other on their rows counted
// ("which origin has more cars"), on a figure that builds up over rows (revenue, units) or on
// an average or a median the question names; anything less certain is left as read. A or B
// may be said as a term the reading took for the value ("california" for CA) in `accepted`.
void ReadWhichOfTwo(Road& road, const VTable* table, const std::vector<Hit>& accepted);
// True when the question offers two named values to choose between ("who served more years, A or
// B") but the reading ranks both with no top: its list would answer "how did they compare".
bool RanksBothOfTwoOffered(const Road& road);
// The condition on two values offered to choose between ("who was Louisville's coach, A or B"),
// when no direction word ("more", "fewer") sets them against each other; null otherwise.
const Filter* OfferedChoiceOfTwo(const Road& road);
// Reads two values of one column offered beside another condition as the one of them that the
// condition keeps, shown by that column and answered only where the rows hold one value
// (reader_option_held.cc).
void ReadOptionHeldByRows(Road& road, const VTable* table);

// Reads "the difference in Y between A and B" and "how many more|fewer Y did A have than (or
// compared to) B" as
// the gap between the figures of the two rows A and B pick (output "difference"), under the same
// certainty as ReadWhichOfTwo; anything less certain is left as it was read.
void ReadGapOfTwo(Road& road, const VTable* table, const std::vector<Hit>& accepted);

// How a gap between two figures was asked for.
enum class GapAsked { kNone, kDifference, kMore, kFewer };
// "difference|gap|margin ... between A and B", "the difference ... from A to B", "A vs B: what
// is the difference" and "how many points separated A and B" ask for the gap either way;
// "how many|much more|fewer ... than",
// "by how many points was A higher than B" and "by how much did A exceed B" for the first
// named less the second (or the other way round for "fewer"). "Compared to|with" sets the
// second against the first as "than" does.
GapAsked AsksForGap(const Road& road);
// Takes the free words that only say a gap is asked for, so that they are not left over.
void TakeGapWords(Road& road);
// Takes the aggregate the second side of a gap says again without its figure ("the average
// price in 2019 and the average in 2020"), when it is the aggregate the gap holds.
void TakeAggregateSaidAgain(Road& road);
// Reads "how much higher is female than male at age 100" and "how many more bronze than gold
// did A win" as the gap between two number columns of the one row the question picks (or of
// figures that build up over the rows it keeps), first named less the second; and "did they
// have more wins than losses in 1999", "was the home attendance higher than the away attendance
// in 2001" as a yes or no on the same two figures (output "yes_no"), the first named above the
// second (below for "fewer", "lower"); and "the difference between the highest and lowest
// wind" as the largest figure of the rows kept less the smallest.
void ReadGapOfTwoColumns(Road& road, const VTable* table, const std::vector<Hit>& accepted);
// True when a yes or no on two number columns ("did they have more wins than losses") was left
// read as one figure ranked by the other: the rows it would set against each other were not one
// row, nor figures that build up over the rows kept, and the ranking answers nothing asked.
bool FigureRankedByFigureAgainst(const Road& road, const VTable* table,
                                 const std::vector<Hit>& accepted);
// Reads "how much more revenue was there in 2022 than in 2021" as the gap between one figure's
// two periods, the first named less the other; only for a figure each period holds of its own.
void ReadGapOfTwoPeriods(Road& road, const VTable* table);
// Reads "the difference in saves between 2003 and 2004" over a table kept by a year number with
// no date as the gap between the two years' figures, the first named less the other; only for
// a figure each year holds of its own (reader_year_rows_gap.cc).
void ReadGapOfTwoYearRows(Road& road, const VTable* table);
// Keeps the two whole years of such a gap on the year column, before they are taken for periods
// the table cannot place (reader_year_rows_gap.cc).
void ReadTwoYearsOfGap(Road& road, const VTable* table);
// True when two conditions keep two different values of one column at once, which no row holds
// (reader_kept_apart.cc).
bool TwoValuesKeptAtOnce(const Road& road);
// True when a condition said with "not" keeps rows under a count of the different values of
// another column that stands on several rows: it counts the values with any other row, not
// those never so (reader_negated_counts.cc).
bool NegatedOverRepeatedValues(const Road& road, const VTable* table);
// Leaves the total rows of `table` out of a reading that keeps rows by "not" (a value said not
// to be, or a blank), which a total row would meet; false where those rows cannot surely be
// left out, and the reading is then no complete one (reader_negated_total_rows.cc).
bool LeaveOutTotalRowsOfNegation(Road& road, const VTable* table);
// Counts the rows a yes or no column marks yes where its different values were to be counted
// ("how many tsunamis" over a column tsunami of 0 and 1); false where that count cannot stand
// for them, and the reading is then no complete one (reader_flag_counts.cc).
bool CountFlaggedRowsForFlagValues(Road& road, const VTable* table);
// Counts the things a count of the different values of "<thing> name" was to count by the
// column that numbers them ("<thing> no"), where it numbers more of them
// (reader_counted_by_number.cc).
void CountThingsByTheirNumbers(Road& road, const VTable* table);
// True when rows kept to the labels of total rows are counted ("how many eligible voters" over
// a row "Eligible voters"): the count is of those rows, not of what they hold
// (reader_total_row_counts.cc).
bool CountsTotalRowsPicked(const Road& road, const VTable* table);
// Ranks a column of places ("Rank", "Pos.") best first where "best" or "worst" is said: the
// best place is the smallest figure (reader_best_place.cc).
void RankPlacesBestFirst(Road& road, const VTable* table);
// "Which location had more rain": a comparative set against nothing asks for the one group
// ahead, top 1 of the ranking (reader_comparative_top.cc).
void TopOneOfComparative(Road& road);

// Reads "did A have more Y than B" and "is A's Y lower than B's" as a yes or no on the figures
// of the two rows A and B pick (output "yes_no"), under the same certainty as ReadWhichOfTwo.
void ReadYesOrNoOfTwo(Road& road, const VTable* table, const std::vector<Hit>& accepted);

// True when each value of the text column stands on one row only: its samples hold all its
// different values (they are cut short for columns with many) and there are as many as rows.
bool OneRowPerValue(const VTable& table, const VColumn& column);
// True when each value of the text column stands on one row of its own, every row holding one:
// as OneRowPerValue, or by its counts of different and filled cells where it is not wholly
// sampled (reader_lookup.cc).
bool EachOnItsOwnRow(const VTable& table, const VColumn& column);
// The two rows' column: the question's one condition of its own keeps two cells of a text column
// that each stand on one row (EachOnItsOwnRow); null otherwise (reader_years_apart.cc).
const Filter* TwoRowsNamed(const Choices& choices, const VTable& table);
// True for a text column whose every sampled cell is written as a code: a digit and no
// lower-case letter ("2-01", "B12") (reader_row_order.cc).
bool WrittenAsCodes(const VColumn& column);

// Reads a comparison with a number said next to a number column ("attendance of more than
// 90,000", "at least one point") as a filter on that column, and drops its hit from
// `column_hits` so that it is not also read as the measure.
void ReadNumberConditions(Road& road, std::vector<Hit>& column_hits);
// Reads a number said after a column that sets up the rows, one of few values each standing on
// many rows ("the average length at a dose of 2", "at level 3"), as the rows of that value;
// taking the column's hits it reads.
void ReadSettingNumbers(Road& road, const VTable* table, std::vector<Hit>& column_hits);
// Reads a whole number said right after the one-word name of a column that numbers its rows in
// turn, from 0 or 1 with no gaps ("tree 3", "day 50"), as the rows of that number, taking the
// hits it reads from `hits` (reader_numbered_labels.cc).
void ReadNumberedLabels(Road& road, const VTable* table, std::vector<Hit>& hits);
// Reads an ordinal word before such a column's name ("the fourth round") as its number, where
// each number stands on several rows (reader_first_ordinal_label.cc).
void ReadOrdinalLabels(Road& road, const VTable* table, std::vector<Hit>& hits);
// Reads "day 21", "week 3" over a table with no dates as the one whole-number column named for
// that unit, else named "time" and counting from 0 or 1; and "at 1004 days" as the one such
// column named for the unit, for age or for time that holds the number (reader_numbered_times.cc).
void ReadNumberedTimes(Road& road, const VTable* table);
// True when the question says how the rows' figures are taken together ("the average", "how
// many", "the largest") (reader_numbered_labels.cc).
bool SaysHowRowsCombine(const Road& road);
// Where labels standing on many rows were read and the question combines none, the figure
// asked is of one row: the engine answers only when each label read keeps one row.
void SettleRowsOfNumberedLabels(Road& road);
// Drops the hits of a column that are only a scale word said after a number ("1000 million" of
// revenue_millions): the word scales the number; the column is named elsewhere or not at all.
void DropScaleWordsOfNumbers(const Road& road, std::vector<Hit>& hits);
// Reads a comparison with a number that no column is named beside ("in how many months was IBM
// above 100") as a filter on the table's one figure, where it has only one. Never a bound that
// says what it counts ("over 5 years"), a year over a dated table, or one of two such bounds.
void ReadConditionOnOnlyFigure(Road& road, const VTable* table);
// Reads a comparison said between a verb and a noun that together name a number column
// ("played more than 2000 minutes" over "Minutes Played", "attended by at least 70,000 people"
// over "Attendance") as a filter on it, where only one column is so named.
void ReadConditionOnVerbFigure(Road& road, const VTable* table);
// Reads "more than 1,000 people per square km" as a bound on the table's one density column,
// and drops the hits said in it (the noun of people, the column's own name before it).
void ReadDensityBound(Road& road, const VTable* table, std::vector<Hit>& measures,
                      std::vector<Hit>& columns);
// Reads "taller than 700 feet", "older than 30", "cheaper than $10" as a bound on the one number
// column that measures what the comparative names, in the unit said where one is (or, where the
// column says none, in any unit of the figure's kind).
void ReadComparativeBound(Road& road, const VTable* table);
// Reads "a frontal lobe bigger than 20 mm", "a height taller than 80" as a bound on the number
// column read right before the comparative, and drops that column's reading as a figure asked
// for. A unit said with the number must be the column's own where its name or cells give one.
void ReadNamedFigureComparative(Road& road, const VTable* table, std::vector<Hit>& measures,
                                std::vector<Hit>& columns);
// Reads "over 80 feet tall", "more than 20 mm", "20 mm or more" as a bound on the figure the
// plain adjective names in that unit, or with no adjective on the one figure whose own unit it is.
void ReadBoundInUnit(Road& road, const VTable* table, std::vector<Hit>& measures,
                     std::vector<Hit>& columns, std::vector<Hit>& values);
// The operator a comparison said before a number stands for ("at least" >=, "under" <).
std::string OperatorOf(std::string_view words);
// The number said (digits, a number word, a scale word after it); nullopt when it is none.
std::optional<double> NumberOf(std::string_view text);
// The whole numbers "one" to "twenty" said as words, an alternation for a pattern; NumberOf
// reads each ("tier three", "round twenty").
inline constexpr std::string_view kNumberWordsToTwenty =
    "one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|fifteen|"
    "sixteen|seventeen|eighteen|nineteen|twenty";
// Takes the words from `start` to `end` (and a negation before them, which turns the bound
// round) as the bound `op` `value` on `figure`.
void TakeBound(Road& road, const VColumn& figure, std::string op, double value, size_t start,
               size_t end);
// Reads "more than 10 grams of sugar" as a bound on the one number column the noun after "of"
// names, itself or in the plural ("sugars"), where that column's name carries no unit.
// Takes the hits of that noun it reads.
void ReadAmountOfNounBound(Road& road, const VTable* table, std::vector<Hit>& measures,
                           std::vector<Hit>& columns);
// Reads "a higher capacity than 7000" as a bound on the number column named whole between the
// comparative and "than", and drops its hits as a measure or a column. Never on a place.
void ReadComparativeAroundFigure(Road& road, const VTable* table, std::vector<Hit>& measures,
                                 std::vector<Hit>& columns);

// Takes the plural noun right after the count words of a row count ("how many athletes",
// "number of times"): it names the rows counted. Leaves it when the filters pick a single row,
// whose count would always be one.
void ReadCountNoun(Road& road, const VTable* table);
// Takes a noun said with words before it as the rows counted ("how many flight recorder
// manufacturers"), keeping the words no column or cell says in Parsed::passed_names
// (reader_counted_row_phrases.cc).
void ReadCountedRowPhrase(Road& road, const VTable* table);
// True when the table's name says the plural only of what its rows are about ("trains" of
// train_lines), its own plural noun being another.
bool NameSaysWhatRowsHave(const VTable& table, std::string_view plural);
// True for a word before a noun that may keep only some of the things: a state, a size or a
// rank ("new", "large", "senior") or a quality ("active", "rural"), never what kind of thing a
// whole list holds.
bool KeepsSomeRows(std::string_view word);

// Asks for the earliest or latest value of `date` over the rows, as one figure.
void AskForEdgeDate(Road& road, const VColumn& date, bool earliest);

// Takes a past tense verb said just before a period ("released in 2001", "founded before
// 1900") when the period was read on the table's only date or year column and the verb can
// name nothing else: the column's name holds the verb, or says only "year" or "date" while no
// other column's name holds it.
void ReadEventVerbs(Road& road, const VTable* table);

// The year-number column that the word right before a said year names ("founded in 1900",
// "built before 1950" over a Founded or Year built column); null when none does.
const VColumn* YearNamedBeforePeriod(const Road& road, const VTable& table);

// The table's one whole-number column of seasons ("Season", "MLB season"), which a year said in
// the question names; null when none or several.
const VColumn* SeasonNumber(const VTable& table);

// The table's one text column that holds years in most of its cells ("17 Jul 2003", "Published
// (2011)", "1931") or is named as a date too varied to sample, personal ones aside; null when
// none or several.
const VColumn* YearsAsText(const VTable& table);

// True when `column` is a year-number column that the word right before a said year names.
bool NamesYearOfPeriod(const Road& road, const VColumn& column);

// A column other than `chosen` that holds years and that the word right before a said year
// names ("joined MAC after 2000" over Joined MAC cells "1965", "1946*"); null when none. The
// year then belongs to that column, whatever the table's year column is.
const VColumn* OtherYearsNamedBeforePeriod(const Road& road, const VTable& table,
                                           const VColumn& chosen);

// True when the words from offset `at` of the question end right before a said year, at most one
// preposition between ("published in 2008", "release date in 1998").
bool SaidRightBeforePeriod(const Road& road, size_t at);

// Takes the words right before a said year that name `column` and are still free.
void TakeWordsNamingYear(Road& road, const VColumn& column);

// True when a grouping was asked for with "by", "per" or "each" ("orders by region").
bool GroupedByWord(const Road& road);
// True when the grouping word at offset `at` follows "by", "per" or "each".
bool GroupSaidByWord(const Road& road, size_t at);

// True when the reading's answer would say nothing or answer another question: a column
// counted or grouped while kept to one value, groups of the single row one value names,
// groups or a count mixed with a total for "how many", the different texts of figures
// written as text counted for a total, or one total of values set against each other. Such a
// reading is not answered on its own.
bool DoubtfulReading(const Road& road, const VTable* table);
// True when the question asks for the rows sharing a cell with a named one ("the same X as Y")
// but the reading did not set the rows against that row.
bool SameAsLeftUnread(const Road& road);
// True when the question says "same ... as": it sets rows against a named one.
bool SaysSameAs(const Road& road);
// True when a "than" that sets rows against something (not "other than") is left free: the
// comparison went unread (reader_than_unread.cc).
bool ThanLeftUnread(const Road& road);
// Takes the words of "the same X as Y" that a reading set against the named row holds already:
// a verb of having right before "the same", the words of the figure's name between "same" and
// "as", and a noun for any row asked for ("which entry").
void TakeWordsOfSameAs(Road& road, const VTable* table);

// True when a value of an opponent column stands before `at` as the subject of the outcome
// ("did Iowa win", "Iowa lost"): no preposition just before it makes it the other side.
bool OpponentSaidFirst(const Road& road, const VTable& table, size_t at);

// The one figure of what each row is paid (a salary, pay, wage, income or earnings column);
// null when none or several are: which of two pays is meant is not sure.
const VColumn* PayFigure(const VTable& table);

// True when "what" stands right before a column the reading groups by ("what type has the most
// devices"), or the question opens with "the" and that column's noun in the singular ("the
// country to win the most medals is?"): it asks which value of that column, as "which" does.
bool WhatNamesGrouping(const Road& road);

// Reads "what is|was the highest|lowest X" over one number column, with nothing grouped, as the
// largest or smallest single value of X: the question asks for the figure itself. A bare
// "highest amount" stays as read, since it may ask for the rows that hold it.
void ReadExtremeFigure(Road& road, const VTable* table);
// "what was the highest the north got", "how low did the glacier go", "what was the otter's highest
// temperature": the extreme of the figure named between the extreme word and a verb of reaching,
// or after an owner that names what the table is about; a subject naming the table stands for
// its one figure (OnlyMeasuredFigure). Read before ReadExtremeFigure.
void ReadExtremeSaidAroundFigure(Road& road, const VTable* table);
// "in which year was the glacier at its lowest": a ranking of one row per group, read from "at its
// lowest" with no figure named, ranks by the table's one figure beside the grouped column; "when
// was the glacier at its lowest" asks for that figure's extreme, for ReadWhenAtExtreme to place.
void ReadOneFigureAtItsExtreme(Road& road, const VTable* table);
// Reads "average daily X" as one figure: the total of X divided by the number of different days
// of the table's date, where that date holds days; left as read otherwise.
void ReadDailyAverage(Road& road, const VTable* table);
// Reads "the sum of the daily X" as one total of X over the rows, where the date holds days and
// each day's X is its one row's or X adds up; left as read otherwise.
// Reads "the average daily price" and "the median daily price", X averaged over each day, as
// that aggregation of X over the rows where the table keeps a row a day; left as read otherwise.
void ReadDailyFigureOfRows(Road& road, const VTable* table);
void ReadDailyTotal(Road& road, const VTable* table);
// "how many daily prices are recorded" over a table of one row a day: takes the count words
// and "daily", which then asks for no grouping by day, and keeps the rows where the figure
// `hit` names is filled; false, taking nothing, otherwise.
bool TakeCountOfDailyFigures(Road& road, const Hit& hit);
// Reads "the average number of X per year" and "how many X a year on average", where the
// table's years are a number column and X adds up, as one figure: the total of X divided by the
// number of different years.
void ReadYearlyAverage(Road& road, const VTable* table);
// Reads "how many terms did presidents serve" over a number column term_served as that figure
// added up, or averaged when "on average" is said.
void ReadCountOfVerbFigure(Road& road, const VTable* table);
// Reads "aged 90", "aged 65 or older", "aged 18 to 24", "aged under 5" as a condition on the
// table's one age column.
void ReadAged(Road& road, const VTable* table);
// Takes "aged" right before a value read on a column named for ages ("women aged 65+" over an
// age group column holding "65+").
void TakeAgedBeforeAgeGroup(Road& road, const VTable* table, const std::vector<Hit>& values);

// Conditions said in words: a verb of change over a span, a loss or profit had, a bound on a
// price (reader_word_conditions.cc).
void ReadWordConditions(Road& road, const VTable* table);
// "5-star weapons", "4-door cars": a number joined to a word is a value of the number column the
// word names, or of the table's one small grade (reader_hyphen_counts.cc).
void ReadHyphenCounts(Road& road, const VTable* table, std::vector<Hit>& measures,
                      std::vector<Hit>& columns);
// "out of stock", "had a discount": bounds at zero on the stock or the discount
// (reader_trade_words.cc); and "fiscal year 2013" read on a year-of-results column.
void ReadTradeConditions(Road& road, const VTable* table, std::vector<Hit>& measures,
                         std::vector<Hit>& columns);
void ReadFiscalYearColumn(Road& road, const VTable* table);
// "who has the biggest loan", "which TV show has the most seasons": the one row at the extreme
// of its own figure, named by the name column (reader_who_has.cc).
void ReadWhoHasTheMost(Road& road, const VTable* table);
// Reads "who earns the most" as the top row by the table's one figure of pay, named as above.
void ReadWhoEarnsTheMost(Road& road, const VTable* table);
// "who worked the most overtime", "who has the highest salary": "who" asks for the table's one
// column headed as a person, ranked by the figure named, totalled over a person's rows where
// they have many (reader_who_people.cc).
void ReadWhoOfPeople(Road& road, const VTable* table);
void ReadWhichValueHasTheMost(Road& road, const VTable* table);
// Groups the rows asked by their noun ("which employee") by the name column where the noun hit
// only the rows' key, an ID (reader_people_lists.cc).
void ShowRowsByTheirName(Road& road, const VTable* table);
// Lists the rows a condition keeps by their key ("which invoices were paid late" by Invoice ID)
// where the noun asked is the key's and no column names the rows (reader_people_lists.cc).
void ShowRowsByTheirKey(Road& road, const VTable* table);
// "which year had the most public holidays": groups ranked by their rows of the value said
// (reader_most_of_a_value.cc).
void ReadMostOfAValue(Road& road, const VTable* table, const std::vector<Hit>& values);
// "an owner as contact", "a contact title of owner": the words of a value's own column beside it
// say which column it is of, and group nothing (reader_value_of_column.cc).
void ReadValueNamingItsColumn(Road& road, const VTable* table);

// Takes a verb that says only how the rows came about ("were contacted in May") over a table of
// contacts.
void ReadHowRowsCame(Road& road, const VTable* table);
// Where the rows' noun said in the singular right before `at` begins ("flight" in "the longest
// flight distance" over flights_2k), when the reading took it as the rows' noun; `at` otherwise.
size_t StartOfRowNounBefore(const Road& road, const VTable& table, size_t at);
// Reads "in a single <row, rows' noun or period>" after the largest or smallest figure as that
// figure of one row; for a period ("in a single month") over the table's one date, the reading
// then holds only where each such period has one row, which Parsed::one_row_per asks to check.
void ReadOneRowEach(Road& road, const VTable* table);
// Reads a superlative said of the rows' own noun ("which place had the most significant quake",
// "the film with the most imdb votes") over groups ranked by a total as each group's largest or
// smallest figure: the one row at its extreme names the group (reader_superlative_of_row.cc).
void ReadSuperlativeOfRowNoun(Road& road, const VTable* table);
// True when "which month" ranks the months of a log of dates spanning several years, not one row
// a month, by a figure added up ("which month had the most bird strikes"): the month of the year
// and one month of one year are both meant as often (reader_superlative_doubts.cc).
bool MonthOfManyYearsRanked(const Road& road, const VTable& table);
// True when groups on several rows each are ranked by their largest single figure where "the
// most" was said right before it ("which home team had the most home score"), and no word said
// one row: the total over a group's rows is as likely meant.
bool MostOfARowFigureOverRepeatedGroups(const Road& road, const VTable& table);
// True when groups are ranked by their rows counted where a size was said of one row ("which
// place had the biggest quake"): a figure of that row was asked, not how many rows there are.
bool SizeOfOneRowCounted(const Road& road, const VTable& table);
// Lets go of "single" said of one row over groups ranked by one figure ("the longest delay on a
// single flight"), turning a total into that row's extreme where the noun is the rows' own
// (reader_single_row_ranked.cc).
void ReadSingleRowOfRanking(Road& road, const VTable* table);
// Reads "which <place> had the most|fewest departures|arrivals" over a table with the two sides
// of a journey as the rows (or its count column) added up by the side they leave from or go to,
// ranked to the top one.
void ReadJourneysCounted(Road& road, const VTable* table);
// The side of a journey a free "departures" (true: they leave from it) or "arrivals" (false)
// names; nullopt when neither or both are said.
std::optional<bool> JourneysNounLeaves(const Road& road);
// Reads "which had more departures, SEA or PDX" with no figure read yet, the two options kept on
// the side the noun names, as the journeys counted (or the count column added up), for the two
// to be set against each other on that count.
void ReadJourneysOfTwoOptions(Road& road, const VTable* table);
// Takes a place noun said right after the name of a side of a journey the reading uses ("which
// origin airport", "destination cities"): the side's cells are those places.
void PassOverPlaceOfJourneySide(Road& road, const VTable* table);

// Takes the plural noun right after a number column that names what the column counts ("gold
// medals", "attendance figures") when it names nothing else, and then a verb of winning or
// getting that no cell holds ("how many medals did Japan win"). A negated verb ("did not win")
// is a condition the reading lacks and stays. A getting verb right beside a figure that is added
// up, ranked or compared is taken too, unless the reading is about the opponents of a table of
// games, whose figures are not theirs.
void ReadCountedUnits(Road& road, const VTable* table);

// Takes "and territories" ("and UTs", "and county-equivalents") after a place noun that was
// read: the same list of places (reader_place_pairs.cc).
void TakeTerritoriesBesidePlaces(Road& road);
// Reads "which seasons started in 2019" as a list of the rows, named by their naming column,
// when nothing of a figure was read (reader_which_rows.cc).
void ReadWhichRowsAsList(Road& road, const VTable* table, const std::vector<Hit>& nouns);
// Reads "which rivers are not navigable", "name a ship that ..." as a list of the rows the
// conditions keep, named by the column RowsNamedByNoun gives for a noun no column is called; a
// singular noun claims one row (reader_type_noun_lists.cc).
void ReadWhichThingsAsList(Road& road, const VTable* table, const std::vector<Hit>& nouns);
// True when a column's name says the stem of the plural ("directed by" of "directors",
// "customer tier" of "customers"), unless the column names each of the things or an attribute
// each has once: the word may name what that column holds, not the rows
// (reader_free_row_nouns.cc).
bool ColumnSaysStemOf(const VTable& table, std::string_view plural);
// Counts a key column, one value a row, named beside a condition for a share or two values set
// against each other, rather than grouping by it (reader_key_counts.cc).
void CountKeyColumnNamed(Road& road, const VTable* table);
// True when the text column holds a different value on every row of its table
// (reader_key_counts.cc).
bool HoldsOneValueARow(const VTable& table, const VColumn& column);
// Reads an average or median "per" or "across" a key column, one value a row, as over the rows
// (reader_key_counts.cc).
void AverageOverKeyRows(Road& road, const VTable* table);
// Reads an aggregation or a superlative of temperatures before the one city's column of a file
// of temperatures ("the average temperature in New York", "on which date was Austin hottest")
// (reader_figure_of_place.cc).
void ReadFigureOfPlace(Road& road, const VTable* table);
// Reads "how many distinct station names are there" as the different names of the rows, the
// lower-case word before them saying what the rows are (reader_kind_of_names.cc).
void ReadKindBeforeNames(Road& road, const VTable* table);

// Takes a verb of a result said before an exact figure the rows are kept to ("won only 1
// bronze medal") and the one thing a single figure counts.
void ReadResultVerbsBeforeExactFigures(Road& road);
// Takes the passive verb after the things a counted table's rows are ("how many silver medals
// were won" over Medal kept to Silver).
void ReadPassiveVerbOfThingsCounted(Road& road, const VTable* table);
// Reads "who won|scored the most <figure>" as the figure ranked over the column that says who.
void ReadWhoWonTheMost(Road& road, const VTable* table);
// Takes "games" after a verb that named a column counting games by outcome ("won the most games"
// over Won).
void ReadGamesOfOutcomeColumn(Road& road, const VTable* table);
// Takes a verb of finishing right before a place the rows are kept to ("placed 18th").
void ReadPlaceVerbBeforePlace(Road& road, const VTable* table);

// True for a column that names who a game was played against ("Opponent", "Against", "Opposing
// team").
bool OpponentColumn(const VColumn& column);

// Reads words after "from", "in" or "at" that no step read and that stand inside the sampled
// cells of one text column only ("players from Fresno" over "Fresno State University") as a
// filter keeping the rows whose cell holds them.
void ReadWordsWithinCells(Road& road, const VTable* table);
// Keeps the rows whose cell of `column` holds the words at [start, end) of the question, and
// takes them.
void KeepRowsHolding(Road& road, const VColumn& column, size_t start, size_t end);
// The one column of `table` that `passes`; null when none or several do.
template <class Test>
const VColumn* OnlyColumnWhere(const VTable& table, Test passes) {
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (!passes(column)) continue;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

// The one visible text column, personal ones aside, some of whose sampled cells hold the
// lower-case `words` as whole words without being them; null when none or several do, or when a
// column's name holds them (reader_within.cc).
const VColumn* OnlyColumnHolding(const VTable& table, std::string_view words);
// "have dollar in their name": the rows whose cell of the named text column holds the word.
void ReadWordInNamedColumn(Road& road, const VTable* table);
// "postal codes starting with 75", "names that contain "BANK"", "with 'Sign Language' in their
// name": the rows whose cell of the named text column opens with or holds the text.
void ReadTextPatterns(Road& road, const VTable* table);
// "how many monarchs were named George": the rows whose name (wholly sampled) holds the words
// said after "named" or "called" as whole words.
void ReadNamedWithinNames(Road& road, const VTable* table);
// "which routes have fewer than 60 trips", "how many states have only one entry": the groups of
// a column kept by how many rows or different values they have.
void ReadGroupCounts(Road& road, const VTable* table);
// "how many countries are in the population density list", "have a life expectancy figure",
// "how many distinct communes (by commune code)": words around a count that name the file, a
// figure filled in or the column counted, not a group or a total beside the count.
void ReadCountWords(Road& road, const VTable* table);
// The one date a verb of beginning or ending names ("started" the start date, or the plain date
// beside an end date; "ended" the end date); null for another verb, or when none or several
// dates are so named (reader_period_verbs.cc).
const VColumn* DateOfStartOrEnd(const VTable& table, std::string_view verb);
// The one date the verb closing the question names ("when was the last policy updated":
// last_updated_date), the verb free or read as that date; null when there is no such verb or it
// names none or several dates (reader_period_verbs.cc).
const VColumn* DateOfClosingVerb(const Road& road, const VTable& table);
// The one visible date whose name holds the past participle `verb` or a noun of its deed
// ("created" created_date, "added" addition_date); null when none or several
// (reader_attribute_of.cc).
const VColumn* DateOfParticiple(const VTable& table, std::string_view verb);
// True when most sampled cells begin with a digit ("382 km", "12th"): figures written as text.
bool FiguresWritten(const VColumn& column);
// Lets go of the column whose cells a condition searches as a column to show or group by: it
// named the cells searched ("have the word Medical in their name").
void DropColumnSearched(Choices& choices, const std::string& column);
// "cards that include Red among their colors": the rows whose cell of the named column, written
// as a list ('["Red", "Green"]'), lists the item.
void ReadItemOfListedCells(Road& road, const VTable* table);
// The one visible column whose name is `noun` in either number
// ("permission" of permissions); null when none or several.
const VColumn* ColumnNamedEitherNumber(const VTable& table, std::string_view noun);
// "what is the most common number of cylinders": the rows of each value of that column, ranked.
void ReadMostCommonCount(Road& road, const VTable* table);

// Reads a phrase that is the bare form of decorated cells of one column ("vietnam" over "Vietnam
// (VIE)", "auburn" over "at Auburn" and "Auburn") as those cells, and widens a filter on a plain
// cell to the cells that write the same thing with marks. A bare form of two columns, or of
// cells that tell things apart ("Private (Methodist)"), is left unread.
void ReadDecoratedValues(Road& road, const VTable* table);

// The normal form of a cell without its decorations: home-or-away words before it, notes in
// parentheses or brackets and marks after it ("at Auburn*" is "auburn").
std::string BareCell(std::string_view cell);

// Reads "how many wins", "how many games did they lose", "how many draws" over the table's one
// column of game results written as text ("W 45–7", "Lost", "D") as the rows whose result
// begins with the outcome's letter, and widens a filter on one plain outcome cell ("Win") the
// same way. Left unread where a column counts the outcome itself ("Wins"), where the cells are
// not nearly all results, or where an opponent is the one said to win.
void ReadResultWords(Road& road, const VTable* table);
// Reads "won", "lost" and "runner-up" in a count over the table's one column naming a final's
// winner and runner-up as the rows of that side (reader_outcomes.cc).
void ReadFinalsOutcomes(Road& road, const VTable* table);
// Reads a count of finishing places ("finished 2nd", "in the top 5", "outside the top ten")
// over the table's one column of ordinal places, "won" there as first place where no column
// marks results; takes the subject pronoun of one person's record and the nouns and verbs of
// a table of games ("games were played"); marks "wins" that no column marks as not understood.
void ReadOutcomesCounted(Road& road, const VTable* table);
// Reads "did not finish" at the close of a count or a list of the rows as the rows whose cell of
// the table's one column of such marks ("DNF", "Ret") says so (reader_not_finished.cc).
void ReadNotFinished(Road& road, const VTable* table);
// Takes "but" right before "not" ("in London but not in Sales") where a negated condition was
// read: it only joins the conditions (reader_but_not.cc).
void TakeButBeforeNegation(Road& road);

// Takes verbs that add nothing to the reading around them: "come from" right before a value the
// rows are kept to, and "represented" after the different values counted ("how many nations are
// represented").
void ReadPlainVerbs(Road& road, const VTable* table);
// Takes "he", "she", "his", "her" and "this player", "the band" (a noun of one person or group
// that names no column or cell) where no column could name the person meant: they stand for
// the one subject the table is the record of; and "on the album", "in this race", "of the
// season" where no column or cell names albums, races or seasons (reader_subject_pronouns.cc).
void TakeWordsOfTableSubject(Road& road, const VTable* table);
// Takes "listed" where it only says the rows are in the table: "how many times is X listed as
// the Y", with Y naming X's column (which is then not grouped by), and "listed" ending a
// question that works out a figure ("how many seats are listed in the table"). Beside a word of
// place ("listed first", "listed after X") it is left as read.
void ReadListedAsSaid(Road& road, const VTable* table);

// Reads a condition set against one named row's figure ("how many canals are longer than the
// Monkland Canal", "which team has the same number of seasons as the Rovers") as a filter on the
// figure whose value is a RowReference to the row, the count or list of the rows that pass asked
// for, and "the same" leaving the named row out. Only when the row's value is written right after
// "than" or "as" and ends the question, and one figure column is sure; else left as read. A
// table's total rows are left out (TotalRowsLeftOut); it is left as read where their labels are
// not all known or the named row is one of them.
void ReadThanNamedRow(Road& road, const VTable* table);

// The calendar year a period covers whole (1 January to 1 January); nullopt for any other.
std::optional<int> CalendarYearOf(const Period& period);

// Terms naming the column of a wide table kept for the question's one whole year by its stem
// ("population" for POP_2015 in "the population in 2015"), over tables with no date or year.
std::vector<Term> PeriodColumnTerms(const Road& road, const QuestionText& in_question);
// True when a column name (as lower-case words) says the period its figures are kept for: a
// year ("pop 2015", "2015") or a month ("jan").
bool NamesAPeriod(std::string_view words);
// True when `column` keeps its figure for one year ("sales 2019") and another number column of
// the table keeps the same figure for another ("sales 2020"): the figure's word alone names
// neither.
bool OneYearOfAFigure(const VTable& table, const VColumn& column);
// The number columns of a table kept a row per date or year whose every number column names a
// thing of one kind ("new york", "austin"; reader_entity_columns.cc), three at least; empty for
// any other table.
std::vector<const VColumn*> ThingColumns(const Vocab& vocab, const VTable& table);
// Reads an aggregation said before the table's words and a thing's column ("the median
// temperature in Austin"), and a ranking of periods by a temperature word ("which month was
// warmest in Austin"), over a table of ThingColumns.
void ReadFigureOfThing(Road& road, const VTable* table);
// Terms for a column named by words run together ("budgetyear") where the question writes them
// apart ("budget year"), unless another column is called so.
std::vector<Term> RunTogetherTerms(const Vocab& vocab, const QuestionText& in_question);
// A name of two words (as Words gives them) run together, as a question may type them
// ("zipcode" of "zip code"); empty unless both are words of letters, the first of two letters or
// more ("no show") and the second of three. Kept with a column's other name forms.
std::string RunTogetherName(std::string_view words);
// Terms for a column said by its name's words in another order or cut, or its name with "code"
// after it where the name is a code ("postal code" for codePostal, "the RIL100 code").
std::vector<Term> ColumnWordTerms(const Road& road);
// Terms for a column whose name is made of short parts, said in full words in the order of the
// name ("life expectancy" for life_exp, "hours worked per week" for hrs_wk, "precipitation" for
// precip_mm), unless another column of its table is named as well by the same words.
std::vector<Term> ShortPartTerms(const Road& road);
// Terms for a column named in brackets after the plain words that describe it, the words and
// the bracket one name ("life expectancy (health)") (reader_described_names.cc).
std::vector<Term> DescribedNameTerms(const Road& road);
// A term for a column whose name is one letter, with the places where that letter stands alone
// in the question ("Y" in "mean Y of series I"); no other term places a word of one letter
// (reader_letter_columns.cc).
struct LetterTerm {
  Term term;
  std::vector<std::pair<size_t, size_t>> spans;
};
std::vector<LetterTerm> LetterColumnTerms(const Road& road);
// Terms for a column whose name is written tersely ("Exer", "wt", "HS Grad", "agegp", "ncases"),
// said in full words ("exercise", "weight", "high school graduation", "age group", "cases")
// where no other reading takes those words (`taken`, one flag per byte of the lowered
// question) and no other column of its table is said by them (reader_abbreviated_names.cc).
std::vector<Term> AbbreviatedNameTerms(const Road& road, const Marks& taken);
// Where `column` of `table`, a figure (no year, identifier or number in turn) whose name is
// not the words said for it (from `start` to `end`, within a noun of the rows said at `at`),
// is named from, when a superlative or an aggregate stands before, perhaps with other words of
// the table's name between ("the largest distance", "the longest stopping distance" for dist):
// there the words say the figure asked, not the rows the noun says; the start of the name's
// words before `at`, or `at`. Nullopt otherwise (reader_figure_over_row_noun.cc).
std::optional<size_t> FigureStartAfterExtreme(const Road& road, const VTable& table,
                                              const VColumn& column, size_t start, size_t end,
                                              size_t at);

// A figure measured before and after something, kept as "pre" and "post" columns (Prewt,
// post_score), said "the weight before the study", "the pre-treatment score"
// (reader_before_after.cc).
std::vector<Term> BeforeAfterTerms(const Road& road);

// True when each row of the table is one period within a year (a year number beside its days,
// weeks, months or quarters, together naming every row once); `said` names periods or the rows
// as such (PeriodNoun). Counting such rows counts periods, never other things
// (reader_aggregates.cc).
// True when the table holds a date or a year: its rows may be events of one thing over time
// (reader_aggregates.cc).
bool KeptOverTime(const VTable& table);
// True when some of a visible text column's values stand on several rows (reader_aggregates.cc).
bool NamesRepeat(const VTable& table, const VColumn& column);
// True when the table's rows are the column's things period by period, as a panel (62
// countries over 10 years in 620 rows), rather than names repeated now and then
// (reader_aggregates.cc).
bool RepeatsPeriodByPeriod(const VTable& table, const VColumn& column);
bool RowsArePeriods(const VTable& table);
bool PeriodNoun(std::string_view said);
// True when each row of the table is one date of its own, beside figures and at most a few kinds
// of text: a series of days, months or hours (reader_dated_rows.cc). Counted, such rows are
// periods, and `said` names them only as periods, readings or the rows (NamesDatedRows).
bool RowsAreDates(const VTable& table);
bool NamesDatedRows(std::string_view said);

// True when `number` is a year and the table keeps its rows by date, year or season: a figure
// set against it then names the row of that year, not a bound (reader_conditions.cc).
bool YearOfRowsSaid(const VTable& table, std::string_view number);
// Value terms for a country's names, codes and adjectives said of a column that holds that
// country on every row ("UK SWIFT codes" where Country is United Kingdom throughout)
// (reader_place_of_all_rows.cc).
std::vector<Term> PlaceOfAllRowsTerms(const Road& road);
// Takes a word restated by a column's name in brackets after it ("which state (province)").
void ReadColumnInBrackets(Road& road, const VTable* table);
// Reads "which date had the most ..." as the days of the table's date ranked.
void ReadDateAsked(Road& road, const VTable* table);
// Terms for a compound of two column words whose head is a common word no term stands for
// ("model year" names Year, not Model).
std::vector<Term> CompoundHeadTerms(const Road& road);
// Terms for the singular said after "one" or "1" of a number column named by its plural ("at
// least one point" over Points) (reader_count_of_one.cc).
std::vector<Term> CountOfOneTerms(const Road& road);
// Terms for the one column of a table that counts wins, said as "win", "wins", "won" or
// "victories" whatever form heads it ("the least wins" over Won, W or Won (PG))
// (reader_win_terms.cc).
std::vector<Term> WinCountTerms(const Road& road);
// Asks for the column a verb's doer or deed noun names ("who operates X" for Operator, "when
// was X added" for addition_date) of the rows the question names.
// So too "which bank has the slug FCMB": the label of the rows the value picks.
void ReadAttributeByVerb(Road& road, const VTable* table, const std::vector<Hit>& nouns);
// Spends the period on the columns kept for its year that the reading uses, as their hint says.
void ReadPeriodInColumns(Road& road, const VTable* table);
// With no figure read, a whole year said over a wide table that keeps its one figure in columns
// named by the year alone ("2016", "FY2016") asks that year's column
// (reader_year_column_figure.cc).
void ReadPeriodAsYearColumn(Road& road, const VTable* table);
// The column named by the year alone ("2016", "FY2016") that the question's one whole year asks
// over a wide table with no date, as ReadPeriodAsYearColumn reads it; null when there is none.
const VColumn* YearColumnOfPeriod(const Road& road, const VTable& table);
// Over such a table, the one bound said with the year ("more than $1,000,000 in FY2014") is on
// that year's column (reader_year_column_bound.cc).
void ReadBoundOnYearColumn(Road& road, const VTable* table);

// The second half of the road: terms, the table, the choices, leftovers and completeness.
void ReadTerms(Road& road);

// Adds "column = value" (or "!=" when negated), joining a second value of the same column into
// one "in" (or "not_in") condition.
void AddValueFilter(Choices& choices, const std::string& column, bool negated,
                    const std::string& value);

// True when the value at [start, end) is negated by the words around it ("not in", "... are
// excluded"); negation words after it are taken.
bool ReadNegation(Road& road, size_t start, size_t end);
// True when `hit` goes on a list of values of its column whose last one said before it is in
// `negated`, joined to it by a comma, "or", "and" or "nor" only ("not Belgium, Germany or the
// Netherlands") (reader_negated_lists.cc).
bool NegatedAsListGoesOn(const Road& road, const std::vector<Hit>& negated, const Hit& hit);
// Reads "which players' span has not ended" over a column of spans of years ("1997–2006",
// "2009–") as the rows whose span has no end yet, listed by the column named before it or
// counted (reader_open_spans.cc).
void ReadOpenSpans(Road& road, const VTable* table);
// True when the question leaves the value at [start, end) out of the rows it asks about:
// "besides X", "aside from X" (the word is taken) or "X and what other ...".
bool LeftOutOfTheOthers(Road& road, size_t start, size_t end);
// True when "outside (the)" stands right before the value at `start`; the word is taken.
bool NegatedAsOutside(Road& road, size_t start);
// True when the column hit is said as the plural of a word that only qualifies the column's
// name ("challengers" of incumbent_challenger_status): it names a value, not the column.
bool CountsAQualifierOfItsColumn(const Road& road, const Hit& hit);
// Takes the words before a value hit written as a code that only say what it is: "code" right
// before it ("with code ORD"), and the name of the thing before the code in brackets ("Apple's
// (AAPL) revenue").
void TakeCodeWordBefore(Road& road, const Hit& hit);
// The visible number column called `word` itself, in the singular or as said ("value" for a
// column value): a measure word names it before any money; null when none is.
const VColumn* FigureCalled(const VTable& table, std::string_view word);
// Takes the free word right before `at` that says what `figure`, a number column named only
// "value", "amount" or "figure", is of, when another column's name is that word and a kind of
// cell ("forecast value" beside forecast_year); returns where it begins, or `at` when none does.
size_t TakeOwnerOfGenericFigure(Road& road, const VTable& table, const VColumn& figure, size_t at);
// Asks for no share when every share word is part of an accepted percentage column's name
// ("discount percent" over discount_pct) or said right after one named as percentages ("habitat
// share" over habitat_pct), which then takes it.
void DropShareInsideName(Road& road, const std::vector<Hit>& accepted);
// Takes a generic noun said right after an accepted column term ("wind speed", "metro area"),
// when no column of the table holds it.
void ReadHeadNouns(Road& road, const VTable* table, const std::vector<Hit>& accepted);
// Takes what everyday speech adds to a column's name: "trading" days, an age "group".
void ReadEverydayHeads(Road& road, const VTable* table, const std::vector<Hit>& accepted);
// Terms for a column of `found` (the terms standing in the question) said with a general noun
// after its name that says what kind of thing it holds ("the approval rating", "the hair
// colour", "the manure class"), where the table gives the noun no sense of its own
// (reader_kind_after_column.cc).
std::vector<Term> KindAfterColumnTerms(const Road& road, const std::vector<Term>& found);
// True when the measure's figure, of `column`, was called a rating, a score or a level that its
// name does not hold ("the approval rating in 1968"): each row's figure then stands alone, never
// added up.
bool CalledALevelByItsNoun(const Road& road, const VColumn& column, const Measure& measure);
// True when the plural names a kind a column sorts the rows into ("incumbents" of
// incumbent_challenger_status), not the rows themselves.
bool NamesAKindOfAColumn(const VTable& table, std::string_view plural);
// True when a plural names a kind or sex of the rows of `table`, or the doers of what a cell says
// ("swimmers" beside cells of swimming): it names some rows, not all.
bool NamesAPartOfTheRows(const VTable& table, std::string_view plural);
// True when the table's own name calls its rows by a plural noun and `plural` is none of its
// words ("chevrolets" over cars): the word may name some of those rows by what their cells say
// (reader_cell_word_nouns.cc).
bool NamedOtherwiseByItsFile(const VTable& table, std::string_view plural);

// The one column named "<thing> id", "<thing> number", "<thing> no" or "<thing> code" for the
// things `plural` names ("Order ID" for "orders"); null when there is none, more than one, or a
// personal one.
const VColumn* IdColumnOfThing(const VTable& table, std::string_view plural);

// True for the words that name the rows themselves ("rows", "records", "entries", "lines"), which
// stay counted one by one.
bool RowWord(std::string_view noun);

// True when a figure a term of `accepted` names (a number column, no identifier or year) stands
// nowhere in the reading: the answer would be of other rows or another figure than asked.
bool FigureNamedUnused(const Road& road, const std::vector<Hit>& accepted);
// True when the reading counts the different cells of a text column named in the plural whose
// cells are not known to be words ("Airports" holding "157 (2013)", or not sampled): such cells
// say how many things a row has, so counting them answers another question.
bool CountsCellsOfAPluralColumn(const Road& road, const VTable* table);
// True when the rows plainly repeat per thing (two text columns crossed, a name column with few
// names): a free plural counted may not be the rows.
bool RowsRepeatPerThing(const VTable& table);
// The one text column named for the things `plural` counts ("gap_species_code" for "species")
// whose values each stand on several rows: the things are its values, not the rows. Null when
// none or several are.
const VColumn* ColumnOfRepeatedThing(const VTable& table, std::string_view plural);
// The one text column named for doers ("Entrant", "Builder") whose cells repeat down the rows
// and call two or more of themselves by the plural or its singular ("teams" beside entrants
// "Team Lotus" and "UDT Racing Team"): the things counted are its different cells, not the
// rows. Null when none or several are (reader_value_word_nouns.cc).
const VColumn* DoersCalledBy(const VTable& table, std::string_view plural);
// True when every sample of `column` is a weekday ("Mon", "Saturday" or one letter, "M") and the
// weekdays repeat down the rows, with no other label of the rows repeating beside them: a
// weekday names which day of its week a row is, not the day.
bool RepeatsWeekdays(const VTable& table, const VColumn& column);
// Takes a free plural that names the rows right after a value read as a filter ("married
// customers"), after the "of" of a figure ("the median age of the customers"), after a share
// word ("what percentage of stations"), after "across" a figure or "per" an average ("the
// average weight per entry"), and a second kind joined to the rows counted ("how many stations
// and stops").
void ReadFreeRowNouns(Road& road, const VTable* table, const std::vector<Hit>& values);
// True when a column holds a value of its own on every row (a key): each row is one thing.
bool OwnValueOnEveryRow(const VTable& table);
// True when the free plural at [start, end) may name what each row of the only table of the
// source is though no name says it: no noun of a quantity, a cell's or a column's word.
bool PlainRowNounAt(const Road& road, const VTable& table, size_t start, size_t end);
// Reads things counted by a noun the only table's name never says (reader_counted_things.cc).
void ReadCountedThings(Road& road, const VTable& table);
// True when the words, a subject said before the rows' noun ("Zephyr.js", "vessel"), name every
// row: a word of the table's name or label, or the start of every value of a column.
bool NamesEveryRow(const VTable& table, std::string_view text);
// True when the word, in the singular or the plural, is the rows' noun: one the question read
// as such, or one the table's columns confirm ("voyage" beside voyage_date).
bool SaysTheRowsNoun(const Road& road, const VTable& table, std::string_view word);
// True when the reading counts the rows and nothing else.
bool RowsCountedOnly(const Choices& choices);
// True, with a hint, when the rows counted are those of a name that another sampled cell of its
// column pairs with a second name by "and" or "&" ("Américo Rocca and Gran Cochisse"): the rows
// of the name alone may not be all the asker means (reader_names_in_pairs.cc).
bool CountsNameApartFromItsPairs(Road& road, const VTable* table);
// True, with a hint, when a period is said after a word that sets it aside ("other than in
// 1999", "not in the 1990s") and no condition of the reading leaves anything out
// (reader_negated_periods.cc).
bool PeriodSaidNegated(Road& road);

// True when two kinds of the rows were said joined ("stations and stops", "bots or agents")
// and only one of them was read as a condition: the reading keeps one kind of two.
bool JoinedKindDropped(const Road& road);
// The free plural after "the most|fewest|least" ending a question grouped by one column of
// values shared by many rows, where it may name the rows ("which sector has the most stocks").
std::optional<std::pair<size_t, size_t>> FreeRowNounAfterMost(const Road& road,
                                                              const VTable& table);
// True when the plural is a noun of people ("customers", "employees") and the rows of `table`
// are people: it has personal details (an age, a gender, a job title ...), no column that shares
// one id among rows, and no name that calls its people otherwise.
bool PeopleRows(const VTable& table, std::string_view plural);
// The nouns the question holds that name the rows of `table` by what they are: people
// (PeopleRows), and the titles of a table named for movies, shows or books.
std::vector<std::string> SubjectRowNouns(const VTable& table, const QuestionText& in_question);
// Terms of kind "column" for the noun of a column named "<noun> id" ("employee" of EmployeeId)
// that no other column of its table names and that is not the table's own noun, and "company"
// for a ticker column where the question tells companies apart and no column names them.
std::vector<Term> IdNounTerms(const Vocab& vocab, const QuestionText& in_question);
// The one visible column named "<noun> id" (or "<noun> <ending>" of `endings`) or, with
// `table_noun`, "id" alone; null when none or several are.
const VColumn* IdColumnOf(const VTable& table, std::string_view noun, bool table_noun,
                          std::initializer_list<std::string_view> endings = {"id"});
// The noun of a table named with one word, in the singular ("order" of Order); empty otherwise.
std::string TableNoun(const VTable& table);
// Reads "order 10250" over a table named for the noun with a whole-number Id of one row each as
// the row of that Id.
void ReadNumberedRow(Road& road, const VTable* table);
// Reads "when was order 10250 placed" over the row ReadNumberedRow kept as a list of its date:
// the date column named by the verb, else by the noun ("order date"), else the only one.
void ReadWhenOfNumberedRow(Road& road, const VTable* table);
// Takes a verb that only says how the rows came about ("took", "received", "placed", "recorded",
// "saw") before the "most" or "fewest" of a ranking that counts the rows of each group: "which
// employee took the most orders", "which network recorded the most events". Verbs of an outcome
// ("won", "scored") are no such verbs. Where the ranking is by a figure, takes a verb of needing or
// using ("needs", "uses") before its most: "which bacteria needs the most penicillin".
void TakeVerbBeforeMostRows(Road& road);

// Reads a value said another way than its column holds it: a short code written in capitals
// ("in TX"), a country's or a US state's full name over a column of its codes, or its code over
// a column of names. A form two columns could mean is left unread.
void ReadPlaceValues(Road& road, const VTable* table);

// True, with a hint, when "the us" stands unread: after "the" it is the country, never the
// pronoun, so a reading that passed it over would drop a condition.
bool CountryLeftUnread(Road& road);

// Reads a country's, continent's or currency's name over a column of its standard codes
// ("in Japan" over JP, "in Africa" over AF, "the euro" over EUR), sampled or not.
void ReadPlaceCodes(Road& road, const VTable* table);
// Reads a country said by its adjective before the rows' noun ("the German cities") over the one
// column of country names, where the country is none of its samples (reader_place_adjectives.cc).
void ReadPlaceAdjectives(Road& road, const VTable* table);
// Reads a place said after "from" over a column of nationalities kept as adjectives ("from
// France" over French) as that cell (reader_place_of_nationals.cc).
void ReadPlaceOfNationals(Road& road, const VTable* table);
// Reads a verb whose doer a column of roles holds ("did he produce" over a Credit of "Producer")
// as the rows of that cell, in a count (reader_agent_verbs.cc).
void ReadAgentVerbs(Road& road, const VTable* table);
// Where the noun after a place adjective read as a value begins ("cities" of "German cities" at
// the adjective's `at`); `at` itself when no such adjective stands there.
size_t PastPlaceAdjective(const Road& road, size_t at);
// Whether most of the column's samples are continent codes (AF, EU, NA, ...), which are no
// countries' codes though some are spelled alike.
bool HoldsContinentCodes(const VColumn& column);

// Reads "in <month>" over a table whose only dates are days and months without a year
// ("October 3") as a condition on the month those texts name.
void ReadMonthOfYearlessDays(Road& road, const VTable* table);
// Reads a day said with its month ("on October 3", "3 Oct") over such a table as a condition
// keeping the texts that write that day.
void ReadDayOfYearlessDays(Road& road, const VTable* table);
// Reads a month said without its year ("in July", "during May") over a table with one date as
// a condition on the month of that date, in every year the data spans.
void ReadMonthOfEveryYear(Road& road, const VTable* table);
// Reads months said over a table without a date that numbers its months (Month of 1 to 12):
// "in July" keeps month 7, "in May or August" months 5 and 8, and "on June 15" month 6 and,
// on its column of days of the month, day 15.
void ReadMonthNumbers(Road& road, const VTable* table);
// Reads a period of one day or one month of a year ("on July 4, 2000", "in March 2001") over a
// table without a date that keeps its year, month and day of the month as numbers, as a
// condition on each of those parts.
void ReadPeriodOnDateParts(Road& road, const VTable* table);
// Reads a quarter of a year ("the second quarter of 1972", "Q3 1971") over a table without a
// date that keeps its year and quarter in columns of their own as a condition on each, and an
// ordinal quarter said with no year ("the first quarter") as one on the quarter alone.
void ReadQuarterParts(Road& road, const VTable* table);
// Reads the grain "quarter" ("which quarter of 1972 had ...") over a table without a date that
// keeps its year and quarter in columns of their own as a grouping by the quarter column.
void ReadQuarterGrain(Road& road, const VTable* table);
// Once the year is read: the quarters of every year added together are no quarter's figure, so
// a total by quarter with no one year kept is left unplaced.
void SettleQuarterGrain(Road& road, const VTable* table);
// Reads a period of whole months of one year ("in March 1975", "between March and June 1975")
// and two months of the same name set against each other ("in July 1973 or July 1978") over a
// table without a date that keeps its year and its months (names, short names or numbers) in
// columns of their own, as conditions on each.
void ReadYearMonthPeriod(Road& road, const VTable* table);
// Reads the grain "month" ("which month of 1976 had ...", "by month") over such a table as a
// grouping by its month column.
void ReadMonthGrain(Road& road, const VTable* table);
// Once the year is read: the months of every year added together are no month's figure, so a
// total by month with no one year kept is left unplaced.
void SettleMonthGrain(Road& road, const VTable* table);
// Reads a breakdown by that month column, or the column of quarters, ranked by nothing ("deaths
// by month in 1976") as the months or quarters in calendar order.
void ReadMonthsAsSeries(Road& road, const VTable* table);
// Reads the grain "per day" of an average over a table whose rows are days kept in parts (year,
// month, day of the month) as each row, grouping nothing.
void ReadDayGrainOfDayRows(Road& road, const VTable* table);
// Reads days of the week said as the days every week holds ("on Saturdays", "every Monday",
// "at weekends") over a table with one date as a condition on the weekday of that date.
void ReadWeekdaysOfEveryWeek(Road& road, const VTable* table);
// Reads a sign said of a figure through a verb of being ("were negative", "was a loss", "are
// above zero") as a bound at zero on the one figure named, else the table's only figure, and
// drops the hits naming that figure from `measures` and `columns`.
void ReadSignOfFigure(Road& road, const VTable* table, std::vector<Hit>& measures,
                      std::vector<Hit>& columns);
// Widens the hit of "total" over a column called Total by the noun said right after it, where the
// noun says what the total counts ("a total attendance above 8000", "more than 5 total medals"):
// a bound beside the two is then read on the Total (reader_total_nouns.cc).
void WidenTotalsOverWhatTheyCount(Road& road, const VTable* table, std::vector<Hit>& measures,
                                  std::vector<Hit>& columns);
// Reads "north|south|east|west of (latitude|longitude) N" as a bound on the table's one latitude
// or longitude, and drops the hits of the words it holds from `measures` and `columns`.
void ReadCompassBound(Road& road, const VTable* table, std::vector<Hit>& measures,
                      std::vector<Hit>& columns);
// Reads "furthest north", "northernmost" and "the most westerly" (top N where said) as a ranking
// by the table's one latitude or longitude, of the rows named by their noun or of the column
// grouped; "which state capital" over state capitals ranks the capitals, not the states.
void ReadCompassExtreme(Road& road, const VTable* table, const std::vector<Hit>& nouns);
// The table's one latitude, or with `east_west` its one longitude; null when it has none or two.
const VColumn* CompassAxisColumn(const VTable& table, bool east_west);
// The one compass extreme a question says ("furthest north", "southernmost", "the most
// westerly"), free of other readings' words; nullopt where none is, or a second direction follows
// ("furthest north and west" asks for two extremes) (reader_compass.cc).
struct CompassWord {
  size_t start = 0;
  size_t end = 0;
  std::string_view direction;  // north, south, east or west, in the question's bytes
};
std::optional<CompassWord> OneCompassWord(const Road& road);
// Reads a compass extreme after "when" or "on which date", with no rows named to rank ("when was
// the whimbrel furthest west"), as the extreme of the latitude or longitude, for
// ReadWhenAtExtreme to place (reader_compass_dates.cc).
void ReadCompassAtTime(Road& road, const VTable* table);
// The one visible text column left when the words of the table's name before its head noun
// name the others ("state" of us_state_capitals with state and city): it holds the things the
// head noun names. Null when no such word names a column or more than one column is left.
const VColumn* EntityOfTableName(const VTable& table);
// True when the grouped column was said as the word of the table's name right before one of the
// rows' nouns ("which state capital" over us_state_capitals): it says whose the rows are, and
// the rows themselves are asked for.
bool GroupedAsOwnerOfRows(const Road& road, const VTable& table, const std::string& column);
// Groups by EntityOfTableName in place of a column said as the owner of the rows after "which"
// or "what" ("which state capital has the lowest latitude" ranks the capitals).
void RegroupOwnerOfRows(Road& road, const VTable* table);
// Drops groupings on columns the conditions hold to named values when "number of times" counts
// rows ("the number of times the depot was Leeds").
void CountTimesOverHeldColumns(Road& road);
// Takes "times" after "how many" left over by a plain count of the rows kept.
void TakeTimesOfRowCount(Road& road, const VTable* table);
// True when the reading still groups by a column said as the owner of the rows after "which" or
// "what": the rows were asked for, and no column names them.
bool GroupedByOwnerOfRows(const Road& road, const VTable* table);
// True when a filter keeps a value said in the plural as what is counted ("how many deaths" for
// a type "Death") while a dated column's name says every row is one ("death_date").
bool FilterOnNounOfEveryRow(const Road& road, const VTable* table);
// True when a figure said right after a superlative ("with the most protein") was read as a
// grouping while another figure is ranked: the superlative picks a row, not the ranking.
bool RanksFigureBesideGroupedExtreme(const Road& road, const VTable* table);
// True when a figure's singular name is said in the plural after "how many" ("how many
// heights") and the figure was added up or averaged rather than its values counted.
bool FigureCountedByPlural(const Road& road, const VTable* table);
// Reads the adjective a flag column's name gives ("highlighted" for highlight, "flagged" for
// flag) as the rows whose flag is set: true, a non-zero number, or a yes cell; said of the rows
// or right before one of `nouns`, the rows' noun ("how many flagged orders").
void ReadFlagAdjective(Road& road, const VTable* table, const std::vector<Hit>& nouns);

// A yes or no column named by a noun had ("have a housing loan", "without a loan", "in default"),
// or said in the plural as what the rows are ("how many of them are cities", "how many
// territories" over a flag territory).
void ReadFlagNoun(Road& road, const VTable* table);

// Reads a code or number said right after an identifier or code column ("zip code 10001",
// "store 7", "order no. 10248") as that column's value, and drops its hit from `column_hits`.
// Never for a figure; a text column takes a sample, or a code shaped like all its samples.
void ReadCodesAfterColumns(Road& road, std::vector<Hit>& column_hits);
// True when the question between `start` and `end` holds only the noun of a code ("IATA code
// NRT", "order no. 7"): a column so joined to its own value names it.
bool CodeNounBetween(const Road& road, size_t start, size_t end);
// Reads "pokemon 25" as pokemon_id = 25 where one whole-number column is called "<word> id",
// and drops the hits inside the words from `column_hits`.
void ReadIdNumbers(Road& road, const VTable* table, std::vector<Hit>& column_hits);
// True for a text written as a whole number without leading zeros ("25", never "025").
bool PlainWholeNumber(std::string_view text);
// True for a number column whose name says its numbers stand for kinds ("dir_cat", "type"):
// they are counted or grouped by, never added up.
bool NumbersNameKinds(const VColumn& column);
// True for a text column named as a year ("yearDiscovered") whose sampled cells are plain years
// or words without digits, or that is too varied to sample.
bool NamedTextYears(const VColumn& column);
// A decade or a century as a filter on a column of years kept as text whose cells are plain
// years or words ("starts with 18" for the 1800s): `year` when it is one (then it must be text),
// else the table's one such column, which `year` is then set to; nullopt for another period.
std::optional<Filter> YearSpanWithinText(const Period& period, const VTable& table,
                                         const VColumn*& year);
// Whole years bounded on either side or both ("before 1970", "since 2003", "in the 1990s") as
// a filter on the year in each cell of a column of years kept as text (reader_year_bounds.cc):
// `year` when it is one, else the table's one such column, which `year` is then set to.
// nullopt for another period or column; where the bound falls inside a cell's span it also
// leaves the period unplaced, with a hint.
std::optional<Filter> YearBoundWithinText(Road& road, const Period& period, const VTable& table,
                                          const VColumn*& year);
// True when a value is followed by its column through "at", "in" or "as" ("gases at standard
// state"), said by its whole name: the column only says what the value is.
bool ValueSaidAtColumn(const Road& road, size_t value_end, const Hit& column_hit);
// True when the bytes lie within words ReadIdNumbers read.
bool NumberedWord(const Road& road, size_t start, size_t end);

// Reads a value that stands in two columns as the one the words around it say ("from X", "to
// Y", "X to Y" over a journey's pair of columns, or the side a count leaves open), and drops its
// hit from `values`; with nothing to say which, marks the reading unsure with a hint. `hits` are
// all the hits found.
void ReadValuesOfTwoColumns(Road& road, const VTable* table, std::vector<Hit>& values,
                            const std::vector<Hit>& hits);
// The one of `holding` that every other value of the list `hit` is said in ("Peravia, Hato Mayor
// and Bahoruco") stands in, with at least one of them in no other column; null when the value is
// in no list or its list does not say (reader_list_mates.cc).
const VColumn* ColumnOfListMates(const Road& road, const VTable& table,
                                 const std::vector<const VColumn*>& holding, const Hit& hit,
                                 const std::vector<Hit>& values, const std::vector<Hit>& hits);

// Reads everyday words that ask for a column without naming it ("what did X cost" for the
// price, "where is X" for the place, "when was X born" for the birth date, "who directed X" for
// the director) as the column asked, when one column of the table alone is named so.
void ReadAskedInWords(Road& road, const VTable* table);

// Reads "how long did it take X to finish" and "how long did X take" as the table's one time
// column asked ("Time", "Duration", "Time/Retired"), and "how long is X" as its one length
// column, when nothing else is asked.
void ReadHowLong(Road& road, const VTable* table);
// The one visible column of the table, text or number, whose name matches `names`; null when
// none or several do (reader_how_long.cc).
const VColumn* OneColumnNamed(const VTable& table, const re2::RE2& names);
// True when the reading chose nothing but its measures, groupings and conditions: no column
// shown, order, top, period, comparison, row place, group test, share, chart or shortcut, and
// asked for no share, change, trend or list (reader_years_held.cc).
bool OnlyConditionsChosen(const Road& road);
// True when the question's own conditions name one row by a whole cell of a column that holds
// one row per value, and every other condition of its own keeps one value of a column
// (reader_years_held.cc).
bool OwnConditionsNameOneRow(const Choices& choices, const VTable& table);

// "How long did X serve", "how many years was X with the club": the last year less the first of
// the one row named, over a table keeping both years in two columns (reader_years_held.cc).
void ReadYearsHeld(Road& road, const VTable* table);
// "How long did X live": the age the one row named reached, as its cell beside a column of deaths
// says it, else its year of death less its year of birth (reader_years_held.cc).
void ReadYearsLived(Road& road, const VTable* table);
// "How many days did X serve" counting the rows of things named, each one row: left unread
// (reader_span_days.cc).
void LeaveDaysOfThingsUnread(Road& road, const VTable* table);
// "Who served the most years as head coach" over rows of one year each: the holder with the most
// rows first (reader_span_ranked.cc).
void ReadMostYearsHeld(Road& road, const VTable* table);
// "How many years was the team part of X" over rows of one year each: the words of belonging
// say no more than the rows kept (reader_span_ranked.cc).
void TakeBelongingOfYearsCounted(Road& road, const VTable* table);
// "What was the difference in score against X", "what was the biggest margin", "how many goals
// were scored in total": a figure of the two numbers of a column of scores ("3–1")
// (reader_two_numbers.cc).
void ReadScoreFigures(Road& road, const VTable* table);
// "In what stadium did A defeat B 8-0", "how many games had a margin greater than 5": a score
// said keeps the cells of those two numbers; a figure of the scores set against a number keeps
// the rows it passes (reader_score_cells.cc).
void ReadScoreConditions(Road& road, const VTable* table);

// "How long after A opened did B open": the years between two named rows' years of the table's
// one year column (reader_years_apart.cc).
void ReadYearsApart(Road& road, const VTable* table);
// "How long was A used before B was introduced": the years from the first named row's year to
// the second's (reader_years_apart.cc).
void ReadYearsLastedBefore(Road& road, const VTable* table);
// "How much older is A than B": the years between two named rows' years (reader_years_apart.cc).
void ReadYearsOlder(Road& road, const VTable* table);
// "The difference in years between A and B", "how many years apart were A and B": the years
// between two named rows' years, either way (reader_years_apart.cc).
void ReadYearsBetweenNamed(Road& road, const VTable* table);

// "How many years does the table span": the latest year less the earliest of the table's one
// year column (reader_years_spanned.cc).
void ReadYearsSpanned(Road& road, const VTable* table);
// Asks the latest year of `year` less the earliest, over the rows kept, and says "the <asked> the
// latest <year> less the earliest" ("span asked is", "years asked are").
void AskLatestLessEarliest(Road& road, const VColumn& year, std::string_view asked);

// "How many consecutive years did X play for Y", "how many games in a row": the words of a run
// are taken before the count is read, then the count becomes the longest run of rows it keeps,
// one apart in the column numbering the rows by year or in sequence (reader_consecutive.cc).
void TakeRunWords(Road& road);
// Takes "run", "running" or "playing" before "time" read as a column of times called "Time"
// (reader_times.cc).
void TakeRunningOfTimes(Road& road, const std::vector<Hit>& accepted);
// Lets go of the term a run's unit other than years would read as ("seasons" as Season).
void DropRunUnit(const Road& road, std::vector<Hit>& accepted);
// Takes a run's wins that no reader of game results read as the rows won.
void TakeRunUnitLeft(Road& road);
void ReadLongestRun(Road& road, const VTable* table);
// Where a value read as the rows' condition begins when it stands right before `at` ("the
// highest drought deaths"); `at` itself when none does (extreme_past_value.cc).
size_t StartOfValueBefore(const Road& road, size_t at);

// "Which region had the second highest revenue": the ordinal before a superlative is taken before
// the ranking is read, then the ranking's top one becomes the groups at that place
// (reader_ranked_place.cc).
void TakeRankedPlace(Road& road);
// An ordinal of a place below the top with the space or hyphen after it, as an optional part of
// a pattern: a reader that matches a superlative in its wording lets one stand before it ("who
// has the second highest"), as TakeRankedPlace took it already.
const std::string& OptionalPlaceOrdinal();
void ReadRankedPlace(Road& road);
// "What was the second highest number of goals": the largest single figure, with a place below
// it said, is that figure's values ranked, each value once (reader_ranked_figure.cc). Runs just
// before ReadRankedPlace, which sets the place.
void ReadRankedSingleFigure(Road& road, const VTable* table);

// "How many songs are under three minutes long": a bound in seconds, minutes or hours with no
// column named is on the table's one column of times kept as text (reader_duration_bounds.cc).
void ReadBoundOfOneDuration(Road& road, const VTable* table);

// Lets go of "drafted", "taken", "picked" over a table of draft picks, where every row is a
// player drafted (reader_draft_verbs.cc).
void ReadDraftVerbs(Road& road, const VTable* table);

// The filter that leaves out the rows of totals a table holds among its rows: "who is next below
// Brazil" over a medal table closing with "Total" asks of the nations, and the row after the last
// nation is none. A filter with no column when the table holds no such row; nullopt when its
// labels are not all known, or when `named` is one of them (reader_totals_left_out.cc).
std::optional<Filter> TotalRowsLeftOut(const VTable& table, std::string_view named);

// The filter that leaves a table's total rows out of the places of its rows in the file ("the
// last nation on the list" over a medal table closing with "Total" is the row above it): one with
// no column when the table holds no total row. Nullopt when the rows are not in the file's order
// or a total row's label does not say surely that it is one (reader_row_order.cc).
std::optional<Filter> FileOrderWithoutTotals(const Road& road, const VTable& table);

// Adds `left_out` (from TotalRowsLeftOut) to the reading, saying so, when it has a column and no
// not_in filter on that column stands already.
void LeaveOutTotalRows(Road& road, const Filter& left_out);

// The one text column whose cells all hold the singular of the plural `noun` as a word and
// repeat over the rows ("Pepperoni Pizza Small" for "pizzas" over a table of daily orders): what
// "how many pizzas" counts the different cells of; null when none or several do
// (reader_everyday_counts.cc).
const VColumn* ThingsNamedInCells(const VTable& table, std::string_view noun);
// "The wheat price in 1700" over a year column reaching back before the years read as periods:
// the year said after "in" or "during" keeps that year's rows; true when one was read
// (reader_everyday_counts.cc).
bool ReadEarlyYears(Road& road, const VTable* table);
// "Between 1600 and 1700", "before 1650" over the same year column: the span keeps the rows of
// its years; true when one was read (reader_early_year_spans.cc).
bool ReadEarlyYearSpans(Road& road, const VTable* table);
// True when the two periods set against each other ("on 3 May" and "on 4 June") each hold one
// row at most: they are days, and the table keeps one row per date (reader_everyday_counts.cc).
bool PeriodsHoldOneRowEach(const Road& road, const VTable& table);
// True when a share of the rows is counted over a table that keeps a share of its own ("pct")
// left unread, and the rows were not named as the table's own things: the rows are groups whose
// shares the table already holds, so their count is no share of the things asked.
bool SharesCountedBesideShareColumn(const Road& road, const VTable* table);

// Reads a share word said right beside a figure whose column holds percentages already
// ("the lowest percentage of catholics" over Catholic) as that figure itself, not as a part of
// its total (reader_percent_figure.cc).
void ReadFigureHeldAsPercent(Road& road, const VTable* table);

// Reads the one share word of a question ("the highest percentage") as the table's one number
// column headed by nothing but such a word ("Percentage", "%"), made a measure term among
// `accepted` and `measures` and kept in `made`; "the percentage of votes" reads so only where
// that column stands right after Votes (reader_percent_column.cc).
void ReadPercentColumnNamed(Road& road, const VTable* table, std::vector<Hit>& accepted,
                            std::vector<Hit>& measures, std::deque<Term>& made);

// Reads a noun said in the singular right after a bound of one ("more than 1 county") as the one
// number column whose name ends in its plural (Number of counties), in place of another column
// the singular names, among `accepted` and `columns`; the terms made are kept in `made`
// (reader_singular_after_one.cc).
void ReadSingularCountedAfterOne(Road& road, const VTable* table, std::vector<Hit>& accepted,
                                 std::vector<Hit>& columns, std::deque<Term>& made);

// The first visible column where it is text with a value of its own on every row and no other
// text column is so ("model" of fleetcars, "city" of a table of cities): what a free noun of the
// rows ("which car") names them by; null otherwise (reader_row_nouns.cc).
const VColumn* FirstColumnNamingEachRow(const VTable& table);

// Asks for no share when every share word of the question is a percent read as part of a bound
// on a column's cells ("how many states have an urban population above 80 percent")
// (reader_percent_bounds.cc).
void DropShareOfPercentBounds(Road& road);

// Lets go of a grouping by a column a filter keeps to one value: one group says nothing beside
// the groups asked, nor beside a count of the rows (reader_kept_groupings.cc).
void DropGroupingsKeptToOneValue(Road& road, const VTable* table);
// The column asked of the row a place on the list said in [start, end) picks, where the words
// placed are the name of another column the reading took ("the capacity of the first venue on
// this chart"): that column only says which row; one not filled on every row is kept filled.
// Null where the question reads otherwise (reader_listed_edge.cc).
const VColumn* ColumnAskedOfListedRow(Road& road, const VTable& table, size_t start, size_t end);
// Takes "column" said right after the name of the one column shown at a place among the rows
// ("what year is listed first under the first elected column"), and an opening "what year" over
// a column of years: both only name that column.
void TakeWordsNamingShown(Road& road, const VTable& table);
// The first and last edges of each row's time, in two columns of one kind ("Began" and "Ended",
// "Took office" and "Left office", "Start date" and "End date", "Born" and "Died").
struct TimeEdges {
  const VColumn* first = nullptr;
  const VColumn* last = nullptr;
};
// The table's one first and one last edge, each a year or a date on every row; nullopt when
// either is missing or repeated, or another column holds a length of time already
// (reader_parts_added.cc).
std::optional<TimeEdges> TimeEdgesOf(const VTable& table);

// False when the noun after an opening "which" or "what" names a column other than `label`
// ("which house reigned the longest" over rows labelled by monarch): it asks for that column's
// groups, not the rows (reader_time_lengths.cc).
bool WhichNounFitsRows(const VTable& table, const VColumn& label, const Road& road);

// Reads the length of each row's time, its last edge less its first (TimeEdgesOf) or the span
// of its one cell of two years, where the question asks it of the rows as a whole, of two named
// rows or of one: "on average, how many years did a reign last", "what is the average duration
// of a project", "did A or B reign for longer", "which project took the longest", "how many
// days did Beta take", "how many years did the Tudors reign in total"; and "how many years are
// there between the first and last season" over a table kept by year (reader_time_lengths.cc).
void ReadTimeLengths(Road& road, const VTable* table);

// Takes [start, end) as the words naming the rows, and says so in the hints
// (reader_counted_things.cc).
void TakeRowsNoun(Road& road, const VTable& table, size_t start, size_t end);
// True when "how many widgets were sold" sums the units of a table whose name, columns and cells
// never say the plural: the units added up would be of every row, not of those things
// (reader_counted_things.cc).
bool SoldThingsNotHeld(const Road& road, const VTable& table, std::string_view plural);
// Over a table named for deaths, one person a row: reads the nouns of the dead ("the victims")
// as the rows, and takes the verb of dying said of them ("people who died", "those killed");
// not where a column counts or marks them (reader_people_befallen.cc).
void ReadPeopleAnEventBefell(Road& road, const VTable* table);
// The one whole-number column of a cross table of counts: named as a count or by a plural noun,
// beside at least two categories, none of them a span of time, whose different values make one
// row per combination; null when the table is none (reader_tally.cc).
const VColumn* TallyCount(const VTable& table);
// Over such a table, turns a count of the rows into the counts added up, and an average of a
// category into one that counts each row as many times as its count; false when the reading
// counts a category's values, totals a category or takes its median, or an extreme among rows
// that may stand for nothing, which are no figures of the things counted (reader_tally.cc).
bool WeighRowsOfTally(Road& road, const VTable* table);
// The pattern, from the space before it to the end of the question, of a participle of showing
// that closes it ("listed", "shown on the chart", "recorded here"): it says only that the rows
// are in the table (reader_shown_rows.cc).
const std::string& ClosingShownPattern();
// Takes a participle of showing ("listed", "shown", "mentioned", "recorded", "included",
// "given") said right after words the reading took and closing the question or followed by a
// condition ("the coldest temperature ever recorded in Seattle"): it says only that the rows are
// in the table. Left as read beside a word of place or order, after a negation, before "as",
// "under", "by" or "to", and where a column's name holds the word (reader_shown_rows.cc).
void ReadShownRows(Road& road, const VTable* table);

// Reads "how many <rows> <verb> the most|fewest <figure>" as the rows counted whose figure is
// its column's largest (or smallest) value, where the load measured it as a whole number and no
// total row stands among the rows (reader_most_phrases.cc).
void ReadCountAtExtreme(Road& road, const VTable* table);
// Takes the people said before an attendance read as the figure ("the most people in
// attendance", "the fewest fans attending"): the attendance already counts them
// (reader_most_phrases.cc).
void TakePeopleOfAttendance(Road& road, const VTable* table);

// Reads a participle said of the rows ("ships that were scrapped") that opens the cells of one
// text column sampled in full ("Scrapped in 1972") as keeping the rows whose cell opens with it
// (reader_fate_participles.cc).
void ReadFateParticiples(Road& road, const VTable* table);
// Takes "this season", "during the season" over a table that keeps no season of its own: the
// season said is the one the whole table is of (reader_season.cc).
void PassOverSeasonOfTable(Road& road, const VTable* table);
// Takes words said of a value the reading keeps that only say the rows are where it is: "part"
// of "has been a part of the X division", "used" of "times X was used" over rows counted
// (reader_kept_value_words.cc).
void TakeWordsOfKeptValue(Road& road, const VTable* table);
// The text column whose values the reading's conditions keep, when the table holds each of its
// values once in each value of `time` (a date, or a year number): one time kept then leaves
// every value one row of it, or the same rows; null otherwise (reader_time_crossed.cc).
const VColumn* ValuesCrossingTime(const Choices& choices, const VTable& table, const VColumn& time);
// True when the reading keeps one period of a date (or two set against each other), or one year
// of a year number, and values of a column crossed with it (ValuesCrossingTime): a level is
// each value's own there.
bool LevelOfTimeKept(const Road& road, const VTable& table);
// The date column the reading's one period is kept on; null without a period or with one not
// placed on a date (reader_time_crossed.cc).
const VColumn* DateOfPeriodKept(const Road& road, const VTable& table);
// "How much did X grow from A to B": true when a fall is asked ("how much did X drop"), false
// for a rise or a change; nullopt when no change is asked as an amount between two ends.
std::optional<bool> ChangeAmountAsked(const Road& road);
// Takes the words of such a change: its verb, the words of its two ends, and the gap's words.
void TakeChangeWords(Road& road);

// Takes a verb of dying ("the people who died") over a table whose every row holds the one date
// of death: it says only what each row is, unless a period is read on another date
// (reader_deed_dates.cc).
void TakeVerbOfEveryRowsDeath(Road& road, const VTable* table);

// Reads "on average, how many goals did the away team score" over a side's pair of columns
// (away_team, away_score) as that side's average score, rather than the side's teams counted;
// left as read where no average is said: a score stands for its match alone
// (reader_side_scores.cc).
void ReadScoreOfSide(Road& road, const VTable* table);
// Reads what a team did on one side of a table of matches (reader_match_tables.cc).
void ReadMatchTable(Road& road, const VTable* table);
// Reads "gross in the US" as the figure named "US gross" (reader_gross_in_place.cc).
void ReadGrossInPlace(Road& road, const VTable* table);
// "Grossed over $100 million", "earned more than $500 million worldwide": the bound said after a
// verb of takings is on the one figure of takings, or on the one the place after it names
// (reader_takings_bounds.cc).
void ReadTakingsBound(Road& road, const VTable* table);
// "Total budget of films" over one row per film: the total of the rows, not a ranking of each film
// by its own (reader_total_over_listed_rows.cc).
void ReadTotalOverListedRows(Road& road, const VTable* table);

// True when the table may hold one season's rows only: no column or cell tells seasons or years
// apart, and its dates, all sampled, lie less than a year apart within two years in a row
// (reader_season.cc).
bool TableKeepsOneSeason(const VTable& table);
// "Who scored the most points in the swimsuit competition": the verb of scoring, its unit and
// the noun of the contest's part said of the one figure read, whose column they name
// (reader_scored.cc).
void TakeScoringVerbOfFigure(Road& road, const VTable* table);

// Reads "list islands", "which regions are there" as the different values of the one text
// column grouped with no figure, when the question opens with an order to list or asks which
// of them there are (reader_column_values_listed.cc).
void ReadColumnValuesAsList(Road& road, const VTable* table);

// The number of rows a superlative at `superlative_at` asks for ("the five heaviest", "which 3
// stations are the busiest"), its bytes taken; 0 when none is said (reader_superlatives.cc).
int TakeCountBeforeSuperlative(Road& road, size_t superlative_at);
// Reads the grain "month" grouping a date as the months of the year (January to December, each
// of every year alike) where the question places the month within the year ("which month of the
// year"), asks it as a habit ("in which month do ..."), or asks which month over dates of one
// year (reader_month_of_year.cc).
void ReadMonthOfYearGrain(Road& road, const VTable* table);
// Reads "Q1" said without its year over a table whose dates all fall in one year as that quarter
// of that year, a period found among the others (reader_quarters_of_one_year.cc).
void ReadQuartersOfDatesOfOneYear(Road& road, const VTable* table);
// Reads "busiest origin", "the 3 quietest stations" as the one text column grouped ranked by its
// count of rows, over a table that keeps no figure of traffic (reader_busiest.cc).
void ReadBusiestAsMostRows(Road& road, const VTable* table);

// Reads "how many flights were delayed", "% of flights delayed" as the rows whose figure named
// by the participle's stem (delay) is above 0, for a count or a share of the rows
// (reader_figure_above_zero.cc).
void ReadParticipleAsFigureAboveZero(Road& road, const VTable* table);
// Reads "how many months did nonfarm fall" over a figure kept beside its change as the rows
// whose change is below 0, or above 0 for "rise" (reader_change_sign.cc).
void ReadChangeSignVerb(Road& road, const VTable* table);
// Ranks periods by the change column of the figure said after "the biggest drop in"
// (reader_biggest_change.cc).
void ReadBiggestChangeOfFigure(Road& road, const VTable* table);

}  // namespace ks::answer::internal
