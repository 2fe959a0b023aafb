// File: answer/reader_row_verbs.h
//
// Verbs that only say how the rows came about or what they belong to: "stocks listed on the
// NYSE", "cards that belong to set A1", "which ticker reported the highest net income", "which
// set contributes the most cards", "patches came out in 2018", "which year saw the most patch
// releases". Each is let go only where the reading around it already holds what it says, and
// never where it may name a column the reading does not use. Internal to the answer area.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "answer/vocab.h"
#include "answer/words.h"

namespace ks::answer::internal {

// True when a date or number column the reading does not use has a name word beginning as the
// verb does (its first four letters: "shipped" over ship_date while the period is on order_date):
// the verb may say which column is meant.
bool VerbMayNameOtherColumn(const Road& road, const VTable& table, std::string_view verb);

// Takes the verbs of listing, trading, belonging, appearing, releasing and holding said before a
// text value the rows are kept to, before the most of a figure ranked or before the most of the
// rows counted per group (reader_row_verbs.cc).
void ReadRowVerbs(Road& road, const VTable& table);

// Takes the verbs of coming out, beginning and starting said before a period read on the date
// they name, a verb of releasing closing a question about that date, "saw" after the period
// ranked, and "releases" after the rows' noun of a table of dated events (reader_period_verbs.cc).
void ReadPeriodVerbs(Road& road, const VTable& table);

// "which set contributes the most cards", "which operator runs the most bots": takes the verb
// between one grouping and the most of the rows counted for each, where every word after it was
// read (reader_row_verbs.cc). Run again once the words keeping the rows are all read.
void TakeHoldingVerbBeforeMostRows(Road& road, const VTable& table);

// "which provider has the most models listed": takes the participle closing the question right
// after the things counted for each of one grouping, every word of them read, where it only says
// that they are in the table (reader_row_verbs.cc).
void TakeParticipleAfterMostCounted(Road& road, const VTable& table);

// Takes the verbs of using, falling in, being classed as or offered through said between the
// rows and the value term (in `values`, the accepted value hits) of the one text column the
// reading keeps them to, and the verbs of holding before the most of the rows
// (reader_linking_verbs.cc).
void ReadLinkingVerbs(Road& road, const VTable* table, const std::vector<Hit>& values);

// True for a byte of a word: an ASCII letter or digit, an apostrophe, or part of a longer UTF-8
// letter (reader_linking_verbs.cc).
bool VerbWordByte(unsigned char byte);

// The bytes of the word before `at`, past the `skipped` words (forms of "be", "do" ...) and past
// a negation ("not", "never", "...n't", and "no" when `no_negates`), which sets `negated`; nullopt
// at the opening (reader_linking_verbs.cc).
std::optional<ByteSpan> WordBeforeSkipping(const Road& road, size_t at,
                                           std::span<const std::string_view> skipped,
                                           bool no_negates, bool& negated);

}  // namespace ks::answer::internal
