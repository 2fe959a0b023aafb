// File: answer/engine/unsampled_values.h
//
// The values of unsampled columns that one question names. Personal columns (names of people,
// riders, players) are never sampled, a text column with too many values to sample
// (countries, airports, products) has none either, and one sampled in part (the commonest makes
// of many) lacks the rest, so the reader cannot know that "esther ndiema" is a cell of Name,
// "Brazil" one of country or "Tesla" one of make. When a reading is left incomplete with words
// that could name a value, the engine asks the source, with one bounded query per such text
// column of the table read (on a wide table, of those a sweep of every such column finds
// holding a phrase; a column whose samples hold every phrase is not asked), which of the
// question's short phrases stand in that column as whole cells, and reads the question once
// more with the cells found as if they were that column's samples, beside the samples it has.
//
// What is found serves that one reading only: it is never kept in the source's vocabulary,
// never sent to a model, and a reading that is still incomplete is dropped, so the hints of a
// declined question never show it. Nobody whose role masks personal columns gets a look-up of
// them.
//
// Stateless; safe on any thread.
//
// Example:
//   std::optional<Parsed> named =
//       ReadUnsampledValues(ctx, *opened.source, vocab, user, question, calendar, parsed);
//   if (named) RunChoices(named->choices);
#pragma once

#include <absl/time/time.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/calendar.h"
#include "answer/reader.h"
#include "answer/sql_dialect.h"
#include "answer/vocab.h"
#include "base/context.h"
#include "plugin/plugin.h"
#include "store/users.h"

namespace ks::answer {

// The most phrases one question asks a source about, and the most unsampled text columns of
// one table asked about one by one. A wider table is first swept, in a few queries, for the
// columns that hold a phrase anywhere, and only those are asked; it gets no look-up when it
// holds more cells than kMaxLookUpCells, or more columns hold a phrase than
// kMaxHoldingColumns: a name missed in a column not asked could make a name found elsewhere
// look unambiguous.
inline constexpr size_t kMaxLookUpPhrases = 40;
inline constexpr size_t kMaxLookUpColumns = 6;
inline constexpr size_t kMaxHoldingColumns = 48;
inline constexpr int64_t kMaxLookUpCells = 5'000'000;
// The longest one look-up query may run.
inline constexpr absl::Duration kLookUpTimeout = absl::Seconds(3);

// The phrases of `question` that may be a cell of an unsampled column: runs of 1 to 4
// consecutive words, lower-cased, with the punctuation around the run trimmed (a possessive
// "'s" at its end gives the run without it too), that hold one of the `leftover` words other
// than a number; a left-over word written as a code ("SFO", "UA100", "10001"), or said after a
// code's noun ("zip code 880", "id de:11000:9001"), is a phrase of its own however short. A run
// ending in an abbreviation ("Banco da Serra S.A.?") is asked with its full stop too. A run never
// reaches across a comma, a question mark or other punctuation that ends a phrase, but for a
// place written with its state or country code after a comma ("Chicago, IL"). In question
// order, without repeats, at most kMaxLookUpPhrases. A word written with inner punctuation
// (. - _ / : + ( ), "n2-standard-8", "20.0.0", "AbortSignal.timeout()") is asked whole when a part
// of it is left over, or all its parts are, numbers too; a version is also asked with its leading
// "v" taken off or put on ("v20.0.0", "20.0.0"); a left-over word of letters and digits mixed or
// in CamelCase ("n2", "AmazonS3FullAccess") is a phrase however short; and a left-over whole
// number said right after a word that ends one of the `read_values` (the cells the reading read:
// "Safari 17") is asked as a cell of its own.
std::vector<std::string> CandidatePhrases(std::string_view question,
                                          const std::vector<std::string>& leftover,
                                          const std::vector<std::string>& read_values = {});

// The cell of `column`, trimmed and lower-cased, as an SQL expression of the dialect: the
// plainest whole-cell form a phrase is compared with, and the cheapest to work out on every row.
std::string TrimmedLowerSql(const SqlDialect& dialect, std::string_view column);

// The one query that asks what `column` of `table` holds of `phrases`: one row with five
// figures per phrase, in phrase order: the rows whose trimmed, lower-cased cell is the phrase
// (a cell written as a slug, "master-ball", also as its words, the last one also in the plural;
// on a dialect that folds accents, the cell without the footnote marks at its end, "Smith†", or
// the footnote number glued to its last word, "Servià1", and
// a phrase typed with accents and the cells folded, or one typed plain and the cells folded
// where no cell is written as typed), the rows whose cell is it or holds it anywhere, the lowest
// and highest such cell as stored (the same when it is written one way), and the rows whose cell
// lists it beside other names ("A & B"). No cell the question does not name comes back. Every
// phrase is written only as the dialect's string literal.
// REQUIRES: !phrases.empty().
std::string LookUpValuesSql(const SqlDialect& dialect, const VTable& table, std::string_view column,
                            const std::vector<std::string>& phrases);

// The reading of `question` with the unsampled values it names, when `parsed` (its reading
// without them) is incomplete and left over words that could name a value (the names it passed
// over are asked too); complete, or nullopt. The reading must keep to the rows of the cells
// found the sure ways: one name under any figure (a count, a count of another column's values, a
// total, an average, a median, the lowest or highest, a share, a list of the rows), the row
// beside a named one, or two names set against each other; never two names kept together, nor
// beside a name it still passes over. Personal columns are asked only for someone who may see
// personal values, and only for such a one may the reading show them, of a row found or beside it
// ("the phone of Germany"). A phrase counts only when it names one cell of one column, written one
// way and as the phrase but for case, accents, footnote marks, the quotes around a title
// ("\"Belle\"" for "belle", shown as written) and slug form, is no whole cell of
// another column asked on other rows (a country's name that its translations repeat on its own row
// is the first such column's) and no cell lists it beside other names ("Ajeesh" beside "Andrea
// Jeremiah & Ajeesh" may mean either), but for a whole cell of the other column of a pair (an
// origin and a destination), whose side the reading then settles. A longer cell that holds it
// names something else ("datsun 510 (sw)" beside "datsun 510"); but where no phrase is a whole
// cell, a name said without the generic words of the one cell that holds it ("Charles de Gaulle
// airport"), or a person's family name alone closing the one cell of names that holds it
// ("guillory" of Elbert Guillory), names that cell, in the conditions, the rows set against it
// and the row beside it alike. A phrase that is a whole cell of one row of one column and a cell
// of another names the first where the question says a word of its name right before it ("stop
// A27" beside a parent station A27) or asks to show the other ("the symbol of Tether" beside
// the symbol TETHER), and a whole cell of two columns names the one of them that holds, alone,
// the other option the question offers beside it ("Avatar or Titanic", a studio also being
// called Avatar). A country or US state said by its name is also asked by its codes, and
// read as the one code a column holds ("Japan" over JP). A name no cell is that stands, quoted,
// in the lists of one column whose every cell is a JSON list or object ("Support" in ["Carry",
// "Support"], "Fire" of "Fire-type moves") keeps the rows whose lists hold it, and is neither
// grouped by nor shown. Where the reading still fails, a phrase no cell holds that is one cell of
// the columns asked typed with one slip ("bushey health" of Bushey Heath, TypedWithSlip), and
// near no other, is read as that cell, and the reading notes "“bushey health” read as Bushey
// Heath". A failed or timed-out look-up counts as nothing found.
// A complete reading is asked about only when it passed over names of the collection
// (Parsed::passed_names): where one of them is a whole cell, the result is its reading with that
// cell, else the reading made incomplete with those names left over; nullopt when none is. A
// name passed over that only a column's lists hold is read as their element, unless said before
// a word for the file itself ("the bangumi list").
std::optional<Parsed> ReadUnsampledValues(const Context& ctx, const plugin::Source& source,
                                          const Vocab& vocab, const store::User* user,
                                          std::string_view question, const Calendar& calendar,
                                          const Parsed& parsed);

}  // namespace ks::answer
