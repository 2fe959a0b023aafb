// File: answer/table_terms.h
//
// The terms of a table that depend on the table alone (its name, columns and samples), never
// on the question: worked out once per table of a vocabulary, on the first reading that asks
// for them, instead of for every column of every question. VTable::Terms() keeps them; a
// vocabulary copied and changed for one reading works out its own.
//
// Example:
//   const TableTerms& terms = table.Terms();
//   for (const std::vector<std::string>& words : terms.figure_words) ...
#pragma once

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "answer/abbreviated_names.h"
#include "answer/column_pairs.h"
#include "answer/everyday_column_names.h"
#include "answer/field_tail_names.h"
#include "answer/initial_names.h"
#include "answer/match_tables.h"
#include "answer/name_parts.h"
#include "answer/numbered_things.h"
#include "answer/reader_slips.h"
#include "answer/vocab.h"
#include "base/place_names.h"

namespace ks::answer {

// What a column's name says whatever the question: every question visits every column, and
// over a large vocabulary working out the words of each name again took most of a reading's
// time.
struct NameForms {
  std::string words;                     // the name as words
  std::vector<std::string> spelled_out;  // those words with their short forms written out
  std::string without_unit;              // those words without a unit at their end, if any
  std::vector<std::string> parts;        // the words split where letters meet digits (NamePartsOf)
  std::vector<std::string> parts_without_unit;  // the same of `without_unit`
  bool may_have_head_words = false;
  std::string run_together;  // two words run together (internal::RunTogetherName), if it has two
};

NameForms NameFormsOf(std::string_view name);

// The parts of a name's words, split at blanks and where letters meet digits ("pop 2015" of
// pop2015 is "pop" and "2015").
std::vector<std::string> NamePartsOf(std::string_view words);

// The names a column answers to beside its own that depend on its table alone, each already
// known to name it alone there; a question need only say one.
struct ColumnNameTerms {
  std::vector<std::string_view> same_thing;    // everyday words for what it is ("nation")
  std::vector<std::string> spelled_out;        // its words with short forms written out
  std::vector<std::string_view> spoken_units;  // the units a distance or weight is said in
  // Where the name's last part (after `last_part_at`) may stand in the question: the last word
  // of a text column's name, and what a qualified figure measures ("generation").
  size_t last_part_at = 0;
  std::string head_noun;
  std::string qualified_head;
  // The head of its heading before an aside in brackets, when that names it alone
  // (AsideFreeName).
  std::string aside_free;
  // Its words with the last in the other number where that is irregular ("genera" of genus,
  // "bacterium" of bacteria), unless another column is called so.
  std::string other_number;
  // Of each sampled cell: what a question must hold for it to be named (see PlainSamplePairs).
  std::vector<int32_t> plain_sample_pairs;
};

// Works out the names above for column `index` of `table`, whose names' forms are `forms`.
ColumnNameTerms WorkOutColumnNameTerms(const VTable& table, size_t index,
                                       const std::vector<NameForms>& forms);

// The words a table's short sampled cells and its columns' names hold, in the singular.
struct KnownTableWords {
  absl::flat_hash_set<std::string> cell_words;
  absl::flat_hash_set<std::string> column_words;
};

// A column of one-letter codes, each sampled, whose name spells two codes at least by its words'
// initials ("how many candidates are incumbents" over Incumbent_Challenger_Status of I, C, O).
struct SpelledCodeColumn {
  size_t column = 0;  // its index among the table's columns
  // Each word of the name that stands for a code, with that code.
  absl::flat_hash_map<std::string, std::string> code_of_word;
  std::vector<std::string> words;  // all the words of the name
};

// A text column whose sampled cells surely label rows that stand for all the others
// (SureTotalRowLabels) beside two other cells at least, and whose cells hold no label of totals
// that is less sure.
struct RowsOfAllLabels {
  size_t column = 0;                // its index among the table's columns
  std::vector<std::string> labels;  // those cells, in the samples' order
};

// A cell written with decorations ("Gold*", "at Auburn", "Decision (unanimous)") and the two
// bare forms it is known by: `bare` without every decoration, `same` without only those that
// leave the thing it names as it is (marks, footnotes, home-or-away words, a count in
// parentheses). Both in the normal form of phrases.
struct DecoratedCell {
  const VColumn* column = nullptr;
  const std::string* cell = nullptr;
  std::string bare;
  std::string same;
  // The words of a note in parentheses that tells the cell apart ("unanimous" of "Decision
  // (unanimous)"), said with the bare form ("unanimous decision"); empty when none.
  std::string note;
};

// A text column of few cells, each sampled, that a question may say in full: short codes ("FT",
// "Cont", "trt2") or names of several words ("Urban Female") (reader_cells_in_full.cc).
struct CellInFull {
  size_t sample = 0;  // its index among the column's samples
  // A code's letters, lower-cased, the digits after them, and whether its letters are capitals.
  std::string letters;
  std::string digits;
  bool capitals = false;
  // A name of several words: its words, lower-cased, and whether each is said in other forms
  // than its plural (a sex, a place's people).
  std::vector<std::string> words;
  std::vector<char> other_forms;
};

struct CellsInFullColumn {
  size_t column = 0;   // its index among the table's columns
  bool codes = false;  // every cell is a short code
  std::vector<CellInFull> cells;
};

namespace internal {
KnownTableWords WorkOutKnownWords(const VTable& table);
// The spelled columns of the table, in column order (reader_status_initials.cc).
std::vector<SpelledCodeColumn> WorkOutSpelledCodeColumns(const VTable& table);
}  // namespace internal

// A term worked out on the first reading that asks for it rather than with the rest: most
// readings of most tables never need it. Asking from several threads at once is safe; the
// first works it out, the others wait for it. A moved one starts empty and works it out again.
template <class T>
class LaterTerm {
 public:
  LaterTerm() = default;
  LaterTerm(LaterTerm&&) noexcept {}
  LaterTerm& operator=(LaterTerm&&) = delete;

  template <class Work>
  const T& Get(Work work) const {
    std::call_once(once_, [&] { value_ = work(); });
    return value_;
  }

 private:
  mutable std::once_flag once_;
  mutable T value_{};
};

// What the term finders run beside the column visit look for in a table, worked out from the
// table alone: a question then walks only the few columns that may be named so, instead of
// testing every column of every table again.
//
// A part list a column is said by (its name's parts, or those before a unit at its end), by the
// byte its first part begins with.
struct ShortPartList {
  uint32_t column = 0;
  bool without_unit = false;
  // Of each part, what it is the short form of (SpelledOutWord); empty where it is none.
  std::vector<std::string_view> spelled;
};
struct ShortPartStarts {
  // The lists of the columns that may be said by their parts, ordered by their first byte, in
  // column order within it; those beginning with byte b are [from[b], from[b + 1]).
  std::vector<ShortPartList> lists;
  std::vector<uint32_t> from;
};
// A column whose name may be said apart or run together (reader_run_together.cc).
struct RunTogetherColumn {
  uint32_t column = 0;
  bool apart = false;   // a name of one word that may be said as two
  bool joined = false;  // a name of two words that may be said as one
};
// The words of each sampled cell of a table's visible text columns, folded alike, with the cells
// each word stands in (reader_cell_parts.cc).
struct CellPartIndex {
  struct Cell {
    uint32_t column = 0;  // its column's index among the table's columns
    uint32_t sample = 0;  // its index among that column's samples
    std::vector<std::string> words;
    // Of each word: whether "&" or "+" joins it to the word before.
    std::vector<char> joined_before;
    // Of each word: whether it stands in brackets ("D2" of "Karlstads BIK (D2)").
    std::vector<char> bracketed;
    // Every word of it but a stop word begins with a capital or a digit, as names do.
    bool name_like = false;
  };
  std::vector<Cell> cells;
  // Of each word, the cells (indexes into `cells`) that hold it, each once, in order.
  absl::flat_hash_map<std::string, std::vector<uint32_t>> cells_of_word;
  // Every value of every one of those columns is sampled.
  bool all_sampled = true;
};
// A word inside a column's long name that no other column's name holds.
struct InnerNameWord {
  uint32_t column = 0;
  std::string word;
};
// The phrases of the table's name and a column's own words that name the column.
struct NamedBeforePhrases {
  uint32_t column = 0;
  std::vector<std::string> phrases;
};
// The columns a tersely written name may say (reader_abbreviated_names.cc), in column order.
struct AbbreviatedColumns {
  std::vector<uint32_t> columns;
  // Of each of those columns: the singular of what a figure named "n" and a plural counts, or
  // empty.
  std::vector<std::string> counted;
  // The words of the table's name (TableTerms::name_words) in the singular, in their order.
  std::vector<std::string> name_singulars;
};
// The nouns a table's own name gives its rows, each with whether a column or cell says it
// instead (reader_row_nouns.cc).
struct NameNoun {
  std::string phrase;
  bool free = false;  // long enough, no stop word, and said by no column nor cell
};
struct NameNounTerms {
  NameNoun whole;             // the name's words, where it has two or more
  bool last_said = false;     // a column or cell says the last word
  NameNoun last;              // the last word
  std::string last_singular;  // it in the singular
  // Each cut of the last word run together ("bird strike" of birdstrikes) whose head
  // ("strike") no column nor cell says: the cut and the head.
  struct Cut {
    std::string head;
    NameNoun parts;
    NameNoun head_noun;  // `phrase` empty where the head is too short to name the rows alone
  };
  std::vector<Cut> cuts;
  // In a log named for what it records of a thing ("birdstrike damage log" beside a column
  // Damage), the thing logged: each row is one of them. `phrase` empty in other names.
  NameNoun logged;
  std::vector<Cut> logged_cuts;
};
// A column's name as the words of a question are held against it in another order or form
// (reader_column_words.cc).
struct ColumnWordName {
  uint32_t column = 0;
  std::vector<std::string> words;   // the name's words, split at blanks
  bool may_be_initials = false;     // the name may be the initials of words said
  std::vector<std::string> parts;   // the words split where letters meet digits too
  std::vector<std::string> sorted;  // the parts in order, to compare in any order
  std::string joined;               // the parts run together
  bool digit = false;               // the name holds a digit
  bool code = false;                // a part is "code"
};
// What the nouns of a table's rows are checked against.
struct RowNounTableTerms {
  std::string words;  // the table's name as words
  std::string head;   // its last word, where that may name the rows; empty otherwise
  // The singular names of the number columns a noun of the rows may be instead: figures that
  // add up or are said as a price or a rate, and figures of money.
  absl::flat_hash_set<std::string> figure_names;
  absl::flat_hash_set<std::string> money_names;
};

// What a question's visit of a column's terms needs of the table alone (words.cc): worked out
// once per table, as every question visits every column.
// The words of a column's name as words, and which of them may have been cut short ("expect" of
// life_expect); none when the column is no figure nor text.
struct CutWords {
  std::vector<std::string_view> parts;  // into the words the table keeps (NameForms::words)
  std::vector<size_t> cut;              // the parts that may be cut short, in order
};

struct ColumnVisitTerms {
  // Its kind and role as every question's visit asks them, kept instead of compared as text.
  bool text_kind = false;
  bool id_role = false;
  bool named_by_twin = false;              // LeavesNameToWordTwin
  bool words_are_chat = false;             // its name as words is its chat name but for case
  std::string without_unit;                // the name without its unit that names it alone
  std::string without_value_word;          // the name without "value" that names it alone
  CutWords cut_words;                      // its words a question may write out in full
  bool may_have_word_forms = false;        // a word of its name may be said in another form
  std::vector<std::string> written_forms;  // WrittenFormNames
  bool may_hold_slugs = false;             // its cells may be slugs (MayHoldSlugs)
  // The initials it answers to where the question says them, else empty.
  std::string initials;
  // Whether any cell may be a product named with its size last, or a person's name written
  // surname first: only then are those forms of its cells looked for. Kept for `samples` cells.
  bool sized_cells = false;
  bool surname_first_cells = false;
  bool short_cells = false;  // a cell of one or two letters, said after the column's name
  // Of each cell: its normal form, and whether the cell is plain ASCII.
  std::vector<std::string> normal_cells;
  std::vector<char> ascii_cells;
  size_t samples = 0;
};

struct TableVisitTerms {
  std::vector<ColumnVisitTerms> columns;  // in column order
  std::vector<FieldTailName> tails;       // FieldTailNames whatever the question
};

// The indices among a table's columns of its one year number and its one column of quarters
// (Q1 to Q4, or 1 to 4); -1 for each when the table lacks either (reader_quarters.cc).
struct YearAndQuarterColumns {
  int year = -1;
  int quarter = -1;
};

// The indices among a table's columns of its one year number and its one column of months
// (names, short names or numbers 1 to 12); -1 for each when the table lacks either
// (reader_year_month_periods.cc).
struct YearAndMonthColumns {
  int year = -1;
  int month = -1;
};

struct TableTerms {
  // Of each column, in column order: the parts of its everyday names that need no question.
  std::vector<EverydayNameParts> everyday;
  // The words of each figure a phrase after an aggregation word may name (FigurePhraseNames),
  // in column order.
  std::vector<std::vector<std::string>> figure_words;
  // Of each column, in column order: the forms of its name.
  std::vector<NameForms> name_forms;
  // Of each column, in column order: the names above.
  std::vector<ColumnNameTerms> name_terms;
  // Of each column, in column order: whether it is a year number (YearNumber).
  std::vector<char> year_numbers;
  // The words its cells and its columns' names hold (KnownTableWords).
  KnownTableWords known_words;
  // The words of the table's name that may name its rows (internal::TableNameWords).
  std::vector<std::string> name_words;
  // The parts of its columns' names that name them alone (NameParts).
  NameParts name_parts;
  // The index of the text column whose samples label a total row (TotalRowColumn), or -1.
  int total_row_column = -1;
  // The words a slip may have been typed for (internal::SlipWords).
  internal::SlipWords slip_words;
  // The columns of one-letter codes whose names spell them (KeptSpelledCodes).
  LaterTerm<std::vector<SpelledCodeColumn>> spelled_codes;
  // Of each column, in column order: the words a word form of another column's name is checked
  // against (KeptFormWords).
  LaterTerm<std::vector<std::vector<std::string>>> form_words;
  // Whether a column may hold languages (KeptMayHoldLanguages).
  LaterTerm<bool> may_hold_languages;
  // What the reading steps look for over the table whatever the question asks: each step used
  // to look through every column again on every question. A column is kept as its index among
  // the table's columns, -1 for none (KeptColumnAt).
  LaterTerm<int> winner_column;                  // WinnerColumn
  LaterTerm<int> win_count_column;               // WinCountColumn
  LaterTerm<int> row_label_column;               // RowLabelColumn
  LaterTerm<std::vector<size_t>> name_columns;   // NameColumns
  LaterTerm<std::vector<size_t>> thing_columns;  // ThingColumns before the table is found dated
  // Of each column, in column order: the kind of place it holds (reader_places.cc).
  LaterTerm<std::vector<std::optional<PlaceKind>>> place_kinds;
  // The columns of rows that stand for all the others, with their labels (reader_rows_of_all.cc).
  LaterTerm<std::vector<RowsOfAllLabels>> rows_of_all;
  // The plurals that name the rows by a column identifying one thing a row ("assets" of an
  // "Asset Tag" on every row of its own; AddIdentifiedThingNouns).
  LaterTerm<std::vector<std::string>> identified_thing_plurals;
  // The decorated cells whose bare forms may stand for them (reader_decorated.cc).
  LaterTerm<std::vector<DecoratedCell>> decorated_cells;
  // The words of `slip_words` by their forms with a letter left out (internal::SlipNeighbours).
  LaterTerm<internal::SlipNeighbours> slip_neighbours;
  // Of each column, in column order: how its name may be said in full (AbbreviatedName).
  std::vector<AbbreviatedName> abbreviated;
  // What the term finders beside the column visit look for, worked out on first use by the
  // finder that needs it (reader_short_parts.cc, reader_run_together.cc,
  // reader_inner_words.cc, reader_compound_heads.cc, reader_kinds.cc, reader_aggregates.cc).
  LaterTerm<ShortPartStarts> short_part_starts;
  LaterTerm<std::vector<RunTogetherColumn>> run_together_columns;
  LaterTerm<std::vector<InnerNameWord>> inner_name_words;
  LaterTerm<CellPartIndex> cell_parts;
  LaterTerm<std::vector<uint32_t>> compound_heads;  // columns of time named by a stop word
  LaterTerm<std::vector<NamedBeforePhrases>> named_before;
  LaterTerm<RowNounTableTerms> row_noun_terms;
  LaterTerm<AbbreviatedColumns> abbreviated_columns;
  LaterTerm<NameNounTerms> name_nouns;
  LaterTerm<std::vector<ColumnWordName>> column_word_names;
  // The columns whose cells a question may say in full (internal::KeptCellsInFullColumns).
  LaterTerm<std::vector<CellsInFullColumn>> cells_in_full;
  // What each question's visit of the columns' terms needs of the table alone
  // (KeptVisitTerms, words.cc).
  LaterTerm<TableVisitTerms> visit_terms;
  // Its year and quarter columns (KeptYearAndQuarterColumns).
  LaterTerm<YearAndQuarterColumns> year_and_quarter;
  // Its columns named by initials alone (InitialNameColumnsOf).
  LaterTerm<InitialNameColumns> initial_names;
  // Its columns that number its things (NumberedColumnsOf).
  LaterTerm<std::vector<NumberedColumn>> numbered_things;
  // Its year and month columns (KeptYearAndMonthColumns).
  LaterTerm<YearAndMonthColumns> year_and_month;
  // Its column counting what each row of a cross table stands for (TallyCount), -1 for none.
  LaterTerm<int> tally_count;
  // Its home and away sides when it is a table of matches (MatchSidesOf).
  LaterTerm<std::optional<MatchSides>> match_sides;
  // The years of its one season when every row is dated within one (reader_season.cc).
  LaterTerm<std::optional<std::set<int>>> one_season_years;
  // Its one pair of journey sides (reader_journey_counts.cc).
  LaterTerm<std::optional<ColumnPair>> journey_pair;
};

// Works the terms out; TableTermsSlot calls it once per table.
TableTerms WorkOutTableTerms(const VTable& table);

// The forms of the name of `column`, one of the columns of `table`.
const NameForms& KeptNameForms(const VTable& table, const VColumn& column);

// The column kept at `index` by a slot above: null for -1.
const VColumn* KeptColumnAt(const VTable& table, int index);

// The index `column` is kept as: -1 for null.
// REQUIRES: `column` is null or one of the columns of `table`.
int KeptIndexOf(const VTable& table, const VColumn* column);

// YearNumber(column), kept by the table when the column is one of its own.
bool KeptYearNumber(const VTable& table, const VColumn& column);

// The table's columns of one-letter codes whose names spell them, in column order.
const std::vector<SpelledCodeColumn>& KeptSpelledCodes(const VTable& table);

// WorkOutFormWords(table), kept by the table.
const std::vector<std::vector<std::string>>& KeptFormWords(const VTable& table);

// True when a column's name says it may hold languages ("language", "tongue"), whose names are
// the adjectives of countries too.
bool KeptMayHoldLanguages(const VTable& table);

// The table's year number and column of quarters, kept by the table; both -1 unless it has one
// of each.
YearAndQuarterColumns KeptYearAndQuarterColumns(const VTable& table);

// The table's year number and column of months, kept by the table; both -1 unless it has one of
// each.
YearAndMonthColumns KeptYearAndMonthColumns(const VTable& table);

}  // namespace ks::answer
