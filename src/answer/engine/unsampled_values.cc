#include "answer/engine/unsampled_values.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "access/visibility.h"
#include "answer/accents.h"
#include "answer/ascii.h"
#include "answer/column_pairs.h"
#include "answer/engine/names_said_short.h"
#include "answer/engine/names_typed_with_slips.h"
#include "answer/engine/options_offered.h"
#include "answer/engine/result_count.h"
#include "answer/filter_values.h"
#include "answer/footnote_marks.h"
#include "answer/olympic_codes.h"
#include "answer/place_adjectives.h"
#include "answer/place_names.h"
#include "answer/quoted_titles.h"
#include "answer/table_terms.h"
#include "answer/words.h"
#include "base/errors.h"
#include "base/strings.h"
#include "errcodes/error.h"

namespace ks::answer {
namespace {

constexpr size_t kMaxPhraseWords = 4;
// The longest title asked whole ("Mike Epps: Under Rated & Never Faded").
constexpr size_t kMaxTitleWords = 10;
// A value term needs more than two bytes (the reader's own limit).
constexpr size_t kShortestPhrase = 3;
// The longest word read as a code.
constexpr size_t kLongestCode = 12;

// Punctuation that may open or close a phrase without being part of it.
constexpr std::string_view kOpening = "\"'([{<";
constexpr std::string_view kClosing = "\"')]}>,;:?!.";
constexpr std::string_view kTypographic[] = {"\u201c", "\u201d", "\u2018",
                                             "\u2019", "\u00ab", "\u00bb"};

// True when the closing bracket at the end of `text` closes one opened inside it: the call of
// a name written as code ("AbortSignal.timeout()", "f(x)") keeps it.
bool ClosesInnerBracket(std::string_view text) {
  if (text.size() < 2) return false;
  const char closing = text.back();
  const char opening = closing == ')' ? '(' : closing == ']' ? '[' : '\0';
  return opening != '\0' && text.find(opening, 1) != std::string_view::npos &&
         text.front() != opening;
}

std::string_view TrimPunctuation(std::string_view text) {
  bool trimmed = true;
  while (trimmed && !text.empty()) {
    trimmed = false;
    if (kOpening.find(text.front()) != std::string_view::npos ||
        kClosing.find(text.front()) != std::string_view::npos) {
      text.remove_prefix(1);
      trimmed = true;
    }
    if (!text.empty() && kClosing.find(text.back()) != std::string_view::npos &&
        !ClosesInnerBracket(text)) {
      text.remove_suffix(1);
      trimmed = true;
    }
    for (std::string_view mark : kTypographic) {
      if (text.starts_with(mark)) text.remove_prefix(mark.size()), trimmed = true;
      if (text.ends_with(mark)) text.remove_suffix(mark.size()), trimmed = true;
    }
  }
  return text;
}

// One word of the question as written, with what stands around it.
struct Word {
  std::string_view written;
  std::string core;       // lower-cased, punctuation around it trimmed, accents folded
  std::string typed;      // the same with its accents kept: what a phrase asks
  bool opens = false;     // punctuation before it: no phrase reaches back across it
  bool closes = false;    // punctuation after it other than a full stop: none reaches past it
  bool leftover = false;  // a word the reading left over that could name a value
  bool code = false;      // written as a code ("SFO", "10001"): a phrase however short
  // A full stop after it that ends an abbreviation ("S.A.", "Str.?"), not the sentence: a cell
  // may end in it.
  bool abbreviated = false;
};

// True for a word written as a code: capitals, or digits, or both ("SFO", "UA100", "10001"),
// with at least two capitals, or five digits or a leading zero for digits alone ("02139"); a
// shorter number is a count, a figure or a year.
bool CodeWord(std::string_view word) {
  if (word.size() > kLongestCode) return false;
  size_t capitals = 0;
  size_t digits = 0;
  for (const char c : word) {
    if (absl::ascii_isupper(static_cast<unsigned char>(c))) {
      ++capitals;
    } else if (absl::ascii_isdigit(static_cast<unsigned char>(c))) {
      ++digits;
    } else if (c != '-') {
      return false;
    }
  }
  constexpr size_t kCodeDigits = 5;
  const bool digit_code = digits >= kCodeDigits || (digits >= 2 && word.front() == '0');
  return capitals >= 2 || (capitals == 0 && digit_code) || (capitals == 1 && digits >= 1);
}

// The punctuation inside a word that the reader splits it at but a cell may hold ("n2-standard-8",
// "v20.0.0", "de:11000:9001", "AbortSignal.timeout()").
constexpr std::string_view kInnerPunctuation = ".-_/:+()";

// The parts of a word written with inner punctuation; empty for a word without any.
std::vector<absl::string_view> PartsOf(std::string_view word) {
  if (word.find_first_of(kInnerPunctuation) == std::string_view::npos) return {};
  return absl::StrSplit(ToAbsl(word), absl::ByAnyChar(ToAbsl(kInnerPunctuation)),
                        absl::SkipEmpty());
}

// True when a part of the word written with inner punctuation ("US-TX", "de:11000:9001") is one
// of `valued`.
bool PartIn(std::string_view word, const absl::flat_hash_set<std::string>& valued) {
  const std::vector<absl::string_view> parts = PartsOf(word);
  return std::any_of(parts.begin(), parts.end(),
                     [&](absl::string_view part) { return valued.contains(part); });
}

// True when every part of the word written with inner punctuation is one of `left`: a version
// ("20.0.0") whose numbers alone the reading left over is one value, not three figures.
bool AllPartsIn(std::string_view word, const absl::flat_hash_set<std::string>& left) {
  const std::vector<absl::string_view> parts = PartsOf(word);
  return !parts.empty() && std::all_of(parts.begin(), parts.end(),
                                       [&](absl::string_view part) { return left.contains(part); });
}

// True for a word written as code of letters and digits mixed ("n2", "e2", "S3") or in
// CamelCase ("AmazonS3FullAccess", "AbortSignal.timeout()"): a name as the data writes it, asked
// however short.
bool MixedCodeWord(std::string_view word) {
  if (word.size() < 2) return false;
  bool letters = false;
  bool digits = false;
  bool camel = false;
  for (size_t at = 0; at < word.size(); ++at) {
    const auto c = static_cast<unsigned char>(word[at]);
    letters = letters || absl::ascii_isalpha(c);
    digits = digits || absl::ascii_isdigit(c);
    camel = camel || (at > 0 && absl::ascii_isupper(c) &&
                      absl::ascii_islower(static_cast<unsigned char>(word[at - 1])));
  }
  // "2nd", "10th" are ordinals, not codes.
  const bool ordinal = absl::ascii_isdigit(static_cast<unsigned char>(word.front())) &&
                       (word.ends_with("st") || word.ends_with("nd") || word.ends_with("rd") ||
                        word.ends_with("th"));
  return !ordinal && ((letters && digits) || camel);
}

// The same version with its leading "v" taken off or put on ("v20.0.0" and "20.0.0"): a column
// of tags writes the one, a column of versions the other. Empty for a word that is no version.
std::string OtherVersionForm(std::string_view word) {
  const auto digit = [](char c) { return absl::ascii_isdigit(static_cast<unsigned char>(c)); };
  const auto dotted = [&](std::string_view digits) {
    return digits.size() >= 3 && digit(digits.front()) && digit(digits.back()) &&
           digits.find('.') != std::string_view::npos &&
           std::all_of(digits.begin(), digits.end(), [&](char c) { return digit(c) || c == '.'; });
  };
  if (word.size() >= 2 && (word.front() == 'v' || word.front() == 'V') && digit(word[1])) {
    return dotted(word.substr(1)) ? std::string(word.substr(1)) : std::string();
  }
  // A figure with one point ("3.5") is no version.
  return dotted(word) && !IsNumber(word) ? absl::StrCat("v", ToAbsl(word)) : std::string();
}

// True for a word after which a code is said ("code 341", "the slug FCMB", "id 7").
bool NamesACode(std::string_view word) {
  return word == "code" || word == "id" || word == "slug" || word == "symbol" || word == "ticker" ||
         word == "number";
}

std::vector<Word> WordsOf(std::string_view question, const std::vector<std::string>& leftover) {
  absl::flat_hash_set<std::string> valued;
  absl::flat_hash_set<std::string> any_left;  // numbers too: a code may be one after its noun
  for (const std::string& word : leftover) {
    if (!IsNumber(word) || CodeWord(TrimPunctuation(word))) valued.insert(NormalPhrase(word));
    any_left.insert(NormalPhrase(word));
  }
  std::vector<Word> words;
  for (absl::string_view piece :
       absl::StrSplit(ToAbsl(question), absl::ByAnyChar(" \t\r\n"), absl::SkipEmpty())) {
    const std::string_view written = ToStd(piece);
    const std::string_view core = TrimPunctuation(written);
    if (core.empty()) continue;
    Word& word = words.emplace_back();
    word.written = written;
    word.core = NormalPhrase(core);
    word.typed = NormalPhraseKeepingAccents(core);
    word.opens = core.data() != written.data();
    const std::string_view after = written.substr(core.data() + core.size() - written.data());
    word.closes = !after.empty() && after != ".";
    // A capital alone before its full stop is the initial of a name ("Cesar A. Aguilar").
    const bool initial =
        core.size() == 1 && absl::ascii_isupper(static_cast<unsigned char>(core[0]));
    word.abbreviated = after.starts_with('.') &&
                       (after.size() > 1 || core.find('.') != std::string_view::npos || initial);
    // The reader splits a word at its hyphens ("US-TX"): a part left over leaves the word.
    word.leftover =
        valued.contains(word.core) || PartIn(word.core, valued) || AllPartsIn(word.core, any_left);
    word.code = word.leftover && (CodeWord(core) || MixedCodeWord(core));
    // "zip code 880", "the stop with id de:11000:9001": said as a code by the noun before it.
    if (words.size() >= 2 && NamesACode(words[words.size() - 2].core) &&
        !words[words.size() - 2].closes &&
        (any_left.contains(word.core) || PartIn(word.core, any_left))) {
      word.leftover = true;
      word.code = true;
    }
  }
  // A full stop before a word in lower case ("did Warner Bros. release") ends no sentence: it
  // ends an abbreviation, which a cell may keep.
  for (size_t index = 0; index + 1 < words.size(); ++index) {
    Word& word = words[index];
    const char next = words[index + 1].written.front();
    if (word.written.ends_with('.') && !word.closes && absl::ascii_islower(next)) {
      word.abbreviated = true;
    }
  }
  return words;
}

// The run of words [first, last] as one phrase, punctuation around it trimmed, accents as typed.
std::string PhraseOf(const std::vector<Word>& words, size_t first, size_t last) {
  if (first == last) return words[first].typed;
  const char* start = words[first].written.data();
  const char* end = words[last].written.data() + words[last].written.size();
  return NormalPhraseKeepingAccents(
      TrimPunctuation(std::string_view(start, static_cast<size_t>(end - start))));
}

// What one column holds of one phrase.
struct PhraseFound {
  int64_t rows = 0;    // rows whose trimmed, lower-cased cell is the phrase
  int64_t within = 0;  // rows whose cell holds the phrase anywhere, those rows included
  int64_t listed = 0;  // rows whose cell lists it beside other names ("A & B", "A, B")
  std::optional<std::string> cell;  // the one cell it names; none when none or several differ
};

// The rows of a look-up query, at most `max_rows`; nullopt when the source refused it or ran
// out of time, which leaves the question as it was read.
std::optional<plugin::Result> LookUp(const Context& ctx, const plugin::Source& source,
                                     const std::string& sql, int max_rows) {
  try {
    return source.Query(ctx.WithTimeout(kLookUpTimeout), sql, {.max_rows = max_rows});
  } catch (const Error&) {  // the source's coded refusal
    ctx.Check();
    return std::nullopt;
  } catch (const KindError&) {  // the driver's failure
    ctx.Check();
    return std::nullopt;
  }
}

// The one row of `figures` figures that `sql` gives; nullopt when the query failed, ran out of
// time or gave another shape.
std::optional<plugin::Row> FiguresOf(const Context& ctx, const plugin::Source& source,
                                     const std::string& sql, size_t figures) {
  std::optional<plugin::Result> result = LookUp(ctx, source, sql, 1);
  if (!result || result->rows.size() != 1 || result->rows.front().size() != figures) {
    return std::nullopt;
  }
  return std::move(result->rows.front());
}

// True when a word of one may be a plural: it ends in "s" but not in "ss", "us" or "is", whose
// "s" is its own ("glass", "bus", "status", "analysis"), and is long enough that taking the "s"
// off leaves a word ("news" does not give "new").
bool PluralWord(std::string_view word) {
  constexpr size_t kShortestPlural = 6;
  return word.size() >= kShortestPlural && word.ends_with('s') && !word.ends_with("ss") &&
         !word.ends_with("us") && !word.ends_with("is");
}

// The singulars a phrase may be the plural of ("data analysts", "master balls", "teachers"):
// without a last "s", and without a last "es". A word alone only when it reads as a plural.
std::vector<std::string_view> SingularsOfPhrase(std::string_view phrase) {
  std::vector<std::string_view> singulars;
  if (phrase.find(' ') == std::string_view::npos && !PluralWord(phrase)) return singulars;
  for (std::string_view ending : {"s", "es"}) {
    if (phrase.size() > ending.size() + 2 && phrase.ends_with(ending)) {
      singulars.push_back(phrase.substr(0, phrase.size() - ending.size()));
    }
  }
  return singulars;
}

// True when the cell is the phrase as the look-up asks it: the same but for case, accents, the
// blanks around it, the quotes around a title ("\"Belle\"" for "belle") and footnote marks or a
// footnote number at its end ("Zürich" for "zurich", "Rosenborg*" for "rosenborg", "Oriol
// Servià1" for "oriol servia"), its slug said in words
// ("master-ball" as "master ball"), or its plural. A source that ignores blanks at the end may
// match another spelling, which the question did not write.
bool CellIsPhrase(std::string_view cell, std::string_view typed_phrase) {
  const std::string phrase = NormalPhrase(typed_phrase);
  const std::string_view bare = WithoutFootnoteMarks(cell);
  if (bare.size() != cell.size() && CellIsPhrase(bare, typed_phrase)) return true;
  const std::string_view unnumbered = WithoutFootnoteNumber(cell);
  if (unnumbered.size() != cell.size() && CellIsPhrase(unnumbered, typed_phrase)) return true;
  const std::string_view unquoted = WithoutTitleQuotes(cell);
  if (unquoted.size() != cell.size() && CellIsPhrase(unquoted, typed_phrase)) return true;
  const std::string lower = NormalPhrase(cell);
  std::string spaced = lower;
  std::replace_if(
      spaced.begin(), spaced.end(), [](char c) { return c == '_' || c == '-'; }, ' ');
  const std::vector<std::string_view> singulars = SingularsOfPhrase(phrase);
  const auto said = [&](std::string_view form) {
    return form == phrase || std::find(singulars.begin(), singulars.end(), form) != singulars.end();
  };
  return said(lower) || (spaced != lower && said(spaced));
}

// What `column` holds of each phrase, in phrase order; nullopt when the query failed or ran out
// of time.
std::optional<std::vector<PhraseFound>> LookUp(const Context& ctx, const plugin::Source& source,
                                               const SqlDialect& dialect, const VTable& table,
                                               const VColumn& column,
                                               const std::vector<std::string>& phrases) {
  constexpr size_t kFiguresPerPhrase = 5;
  const std::optional<plugin::Row> figures =
      FiguresOf(ctx, source, LookUpValuesSql(dialect, table, column.name, phrases),
                kFiguresPerPhrase * phrases.size());
  if (!figures) return std::nullopt;
  const plugin::Row& row = *figures;
  std::vector<PhraseFound> found(phrases.size());
  for (size_t index = 0; index < phrases.size(); ++index) {
    const size_t at = index * kFiguresPerPhrase;
    found[index].rows = CountOf(row[at]);
    found[index].within = CountOf(row[at + 1]);
    const nlohmann::json& lowest = row[at + 2];
    if (lowest.is_string() && lowest == row[at + 3] &&
        CellIsPhrase(lowest.get<std::string>(), phrases[index])) {
      found[index].cell = lowest.get<std::string>();
    }
    found[index].listed = CountOf(row[at + 4]);
  }
  return found;
}

// The table the reading chose, else the source's only table; null when neither, or when it is
// a saved view, whose cells come from a query of its own.
const VTable* TableRead(const Vocab& vocab, const Choices& choices) {
  const VTable* table = nullptr;
  if (!choices.table.empty()) {
    table = vocab.Table(choices.table);
  } else if (vocab.Tables().size() == 1) {
    table = &vocab.Tables().front();
  }
  return table != nullptr && table->view_sql.empty() && table->kind != "saved_view" ? table
                                                                                    : nullptr;
}

// True when the column's samples are some of its values only (the commonest of more than a
// sample keeps): a value said may be one of the others.
bool PartlySampled(const VColumn& column) {
  return !column.samples.empty() && column.distinct > static_cast<int64_t>(column.samples.size());
}

// True when each phrase is a sample of the column already: a look-up would find nothing new.
bool SamplesHoldEvery(const VColumn& column, const std::vector<std::string>& phrases) {
  return std::all_of(phrases.begin(), phrases.end(), [&](const std::string& phrase) {
    return std::any_of(
        column.samples.begin(), column.samples.end(),
        [&](const std::string& sample) { return NormalPhrase(sample) == NormalPhrase(phrase); });
  });
}

// The text columns of the table whose cells a phrase may name unseen: the personal ones, when
// the asker may see them, those with too many values to sample, and those sampled in part whose
// samples do not hold every phrase.
std::vector<const VColumn*> ColumnsToLookUp(const VTable& table, bool sees_personal,
                                            const std::vector<std::string>& phrases) {
  std::vector<const VColumn*> columns;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "text" || column.hidden) continue;
    const bool unseen =
        column.samples.empty() || (PartlySampled(column) && !SamplesHoldEvery(column, phrases));
    if (column.personal ? sees_personal : unseen) columns.push_back(&column);
  }
  return columns;
}

// True when the phrase names one whole cell of the column, written the same way on each row
// that holds it, and no cell lists it beside other names. A longer cell that holds it ("datsun
// 510 (sw)", "Raise the Titanic") names another thing: the whole cell is the one said.
bool WholeCell(const PhraseFound& here) {
  // A slug said in words ("master ball") stands within no cell as it is said.
  return here.rows > 0 && here.cell && here.listed == 0 &&
         (here.within >= here.rows || !SlugWords(*here.cell).empty());
}

// What was asked of the columns and what they hold.
struct LookedUp {
  const VTable& table;
  const std::vector<const VColumn*>& columns;
  const std::vector<std::vector<PhraseFound>>& found;
  std::string_view question;  // as typed
  // Per phrase: the columns holding it as a whole cell hold it on the same rows, so the first
  // of them names those rows for all (a name its translations repeat).
  const std::vector<bool>* same_rows = nullptr;
  // The asker may see personal values: the reading may show a personal column of the rows the
  // cells found name ("the phone of Germany" where Phone and Name are taken for a person's).
  bool sees_personal = false;
  // The phrases asked, and the columns the reading without the cells found shows or groups by.
  const std::vector<std::string>* phrases = nullptr;
  const std::vector<std::string>* shown = nullptr;
};

// The first column asked that holds the phrase as a cell; found.size() when none does.
size_t FirstHoldingColumn(const std::vector<std::vector<PhraseFound>>& found, size_t phrase) {
  size_t first = 0;
  while (first < found.size() && found[first][phrase].rows <= 0) ++first;
  return first;
}

// True when `code` is stored as codes are: capitals, with digits or not ("ORD", "A27").
bool StoredAsCode(const std::string& code) {
  const bool capitals = code.size() >= 2 && std::all_of(code.begin(), code.end(), [](char c) {
                          return absl::ascii_isupper(static_cast<unsigned char>(c)) ||
                                 absl::ascii_isdigit(static_cast<unsigned char>(c));
                        });
  return capitals && std::any_of(code.begin(), code.end(), [](char c) {
           return absl::ascii_isupper(static_cast<unsigned char>(c));
         });
}

std::string WordBefore(std::string_view question, std::string_view phrase);

// True when the question calls the phrase a code ("the airport with code ord") and `here` stores
// it as one ("ORD") where `other` stores the same letters otherwise ("Ord", a town).
bool CalledACode(const LookedUp& asked, const PhraseFound& here, const PhraseFound& other,
                 size_t phrase) {
  if (!here.cell || !other.cell || other.listed != 0 || *other.cell == *here.cell) return false;
  if (asked.phrases == nullptr || !StoredAsCode(*here.cell)) return false;
  const std::string before = WordBefore(asked.question, (*asked.phrases)[phrase]);
  return before == "code" || before == "codes";
}

// True when the question types the cell `here` as the code it is, in capitals as the column
// stores it ("ORD"), and `other` stores the same letters otherwise ("Ord", a town): people type
// a code as it is written, so the other cell is not the one meant.
bool TypedAsItsCode(const LookedUp& asked, const PhraseFound& here, const PhraseFound& other) {
  if (!here.cell || !other.cell || other.listed != 0 || *other.cell == *here.cell) return false;
  const std::string& code = *here.cell;
  if (!StoredAsCode(code)) return false;
  const auto word_char = [](char c) { return absl::ascii_isalnum(static_cast<unsigned char>(c)); };
  for (size_t at = asked.question.find(code); at != std::string_view::npos;
       at = asked.question.find(code, at + 1)) {
    const size_t end = at + code.size();
    if ((at == 0 || !word_char(asked.question[at - 1])) &&
        (end == asked.question.size() || !word_char(asked.question[end]))) {
      return true;
    }
  }
  return false;
}

// The word said right before the phrase ("stop" of "stop A27"), lower-cased, punctuation
// trimmed; empty when nothing is said before it or it is not said as a run of whole words.
std::string WordBefore(std::string_view question, std::string_view phrase) {
  const std::vector<Word> words = WordsOf(question, {});
  for (size_t first = 1; first < words.size(); ++first) {
    // A word that closes a phrase ("Zoro, OP01-001") is no noun of the value after it.
    if (words[first].opens || words[first - 1].closes) continue;
    for (size_t last = first; last < words.size() && last - first < kMaxTitleWords; ++last) {
      if (PhraseOf(words, first, last) == phrase) return words[first - 1].core;
    }
  }
  return "";
}

// True when `word`, or its singular, is a word of the column's name or chat name ("stop" of
// stop_id, "cards" of card_number).
bool WordOfColumn(const VColumn& column, std::string_view word) {
  if (word.size() < kShortestPhrase || IsStopWord(word)) return false;
  const std::string_view singular =
      word.size() > kShortestPhrase && word.ends_with('s') ? word.substr(0, word.size() - 1) : word;
  for (const std::string* name : {&column.words, &column.chat}) {
    const std::string phrase = NormalPhrase(*name);
    for (absl::string_view part : absl::StrSplit(ToAbsl(phrase), ' ', absl::SkipEmpty())) {
      if (ToStd(part) == word || ToStd(part) == singular) return true;
    }
  }
  return false;
}

// True when the question makes the phrase a cell of `column` rather than of `other`, both of
// which hold it: it says a word of `column`'s name right before it and none of `other`'s ("stop
// A27" of stop_id beside a parent_station A27), or the reading without the cells found asks to
// show `other` ("the ticker symbol of Tether": no symbol is asked of a symbol). Only of a cell
// on one row: the figure of a code that several rows repeat ("card OP01-001" of a card and its
// reprints) would add up the rows of one thing.
bool SaidAsCellOf(const LookedUp& asked, size_t column, size_t other, size_t phrase) {
  if (asked.found[column][phrase].rows != 1) return false;
  const VColumn& here = *asked.columns[column];
  const VColumn& there = *asked.columns[other];
  if (asked.shown != nullptr) {
    const auto shown = [&](const VColumn& candidate) {
      return std::find(asked.shown->begin(), asked.shown->end(), candidate.name) !=
             asked.shown->end();
    };
    if (shown(there) && !shown(here)) return true;
  }
  if (asked.phrases == nullptr) return false;
  const std::string before = WordBefore(asked.question, (*asked.phrases)[phrase]);
  return !before.empty() && WordOfColumn(here, before) && !WordOfColumn(there, before);
}

// True when the question offers the phrase as one option beside another ("Avatar or Titanic")
// that is a whole cell of `column` and stands nowhere in `other`: the options of one choice are
// things of one kind, so the phrase, a cell of both columns, is meant as one of `column`'s.
bool OfferedBesideCellOf(const LookedUp& asked, size_t column, size_t other, size_t phrase) {
  if (asked.phrases == nullptr) return false;
  const std::vector<std::vector<PhraseFound>>& found = asked.found;
  for (size_t beside = 0; beside < found[column].size(); ++beside) {
    const PhraseFound& there = found[other][beside];
    if (beside == phrase || !WholeCell(found[column][beside]) || there.rows + there.listed > 0) {
      continue;
    }
    if (OfferedTogether(asked.question, (*asked.phrases)[phrase], (*asked.phrases)[beside])) {
      return true;
    }
  }
  return false;
}

// How many times more rows must hold a phrase as a whole cell of one column than hold it in
// another for the phrase to name the first.
constexpr int64_t kOutweighs = 20;

// True when the phrase names one cell of the column and is no whole cell of another column
// asked, nor listed in one beside other names; but for the column's partner of a pair ("origin"
// and "destination"), where it may be a whole cell too: the reading then says which side the
// question means. Within a longer cell of another column it names something else ("Houston"
// within "West Houston" of the airports' names, beside the city Houston); and where it stands
// kOutweighs times as often here as there, it names this column.
bool Settles(const LookedUp& asked, size_t column, size_t phrase) {
  const std::vector<std::vector<PhraseFound>>& found = asked.found;
  if (!WholeCell(found[column][phrase])) return false;
  const bool same_rows = asked.same_rows != nullptr && (*asked.same_rows)[phrase];
  if (same_rows && FirstHoldingColumn(asked.found, phrase) != column) return false;
  const std::optional<ColumnPair> pair = PairOf(asked.table, *asked.columns[column]);
  for (size_t other = 0; other < found.size(); ++other) {
    const int64_t holding = found[other][phrase].rows + found[other][phrase].listed;
    const bool same_row = same_rows && found[other][phrase].listed == 0;
    // A name that is a whole cell here far more often than it stands in the other column names
    // this one: "Belfast", the city of 262 rows, beside a branch "BELFAST, VICTORIA STREET".
    const bool outweighed = holding * kOutweighs <= found[column][phrase].rows;
    if (other == column || holding == 0 || same_row || outweighed ||
        TypedAsItsCode(asked, found[column][phrase], found[other][phrase]) ||
        CalledACode(asked, found[column][phrase], found[other][phrase], phrase) ||
        SaidAsCellOf(asked, column, other, phrase) ||
        OfferedBesideCellOf(asked, column, other, phrase)) {
      continue;
    }
    const std::vector<const VColumn*>& columns = asked.columns;
    const bool partner = pair && (pair->first == columns[other] || pair->second == columns[other]);
    if (!partner || !WholeCell(found[other][phrase])) return false;
  }
  return true;
}

// To one who may see personal values, every personal column of the table read may be shown,
// the looked-up one too: the name of the row beside a named one ("who finished right after
// ...") is a value of the results such a one sees unmasked anyway.
void OpenPersonalColumns(VTable& table, bool sees_personal) {
  for (VColumn& column : table.MutableColumns()) {
    column.personal = column.personal && !sees_personal;
  }
}

// What a look-up added to one column for one reading.
struct Added {
  std::vector<std::string> cells;
  bool one_row_each = true;     // each cell found stands on one row
  bool beside_samples = false;  // the column keeps samples of its own beside them
};

// A copy of the vocabulary with the cells found, and what was added, by column name.
struct Named {
  Vocab vocab;
  absl::flat_hash_map<std::string, Added> added;
};

// The table of `copy` that is `table`; null when it has none.
VTable* OwnTable(Vocab& copy, const VTable& table) {
  auto own = std::find_if(copy.MutableTables().begin(), copy.MutableTables().end(),
                          [&](const VTable& candidate) { return candidate.ref == table.ref; });
  return own == copy.MutableTables().end() ? nullptr : &*own;
}

// Marks `column` of the copy looked up with the cells `added` to it. A column sampled in part
// keeps its samples, whose rows are not known: its values are then not taken for one row each.
void AddCells(VColumn& column, const Added& added) {
  if (!added.beside_samples) column.samples.clear();
  column.samples.insert(column.samples.end(), added.cells.begin(), added.cells.end());
  column.looked_up = !added.cells.empty();
  column.one_row_each = column.looked_up && added.one_row_each && !added.beside_samples;
}

// True when one of the column's samples is `cell`, but for case.
bool SampleOf(const VColumn& column, std::string_view cell) {
  return std::any_of(column.samples.begin(), column.samples.end(),
                     [&](const std::string& sample) { return EqualFold(sample, cell); });
}

// A copy of `vocab` whose looked-up columns of `table` hold, as looked-up samples, the cells
// the phrases settle, beside the samples a column sampled in part keeps; nullopt when they
// settle none.
std::optional<Named> WithFoundCells(const Vocab& vocab, const LookedUp& asked) {
  const VTable& table = asked.table;
  const std::vector<const VColumn*>& columns = asked.columns;
  const std::vector<std::vector<PhraseFound>>& found = asked.found;
  Named named{.vocab = vocab};
  VTable* own = OwnTable(named.vocab, table);
  if (own == nullptr) return std::nullopt;
  for (VColumn& column : own->MutableColumns()) {
    const auto place = std::find(columns.begin(), columns.end(), table.Column(column.name));
    if (place == columns.end()) continue;
    const auto index = static_cast<size_t>(place - columns.begin());
    Added added{.beside_samples = PartlySampled(**place)};
    for (size_t phrase = 0; phrase < found[index].size(); ++phrase) {
      const std::string& cell = found[index][phrase].cell.value_or("");
      if (!Settles(asked, index, phrase) || SampleOf(**place, cell) ||
          std::find(added.cells.begin(), added.cells.end(), cell) != added.cells.end()) {
        continue;
      }
      added.cells.push_back(cell);
      added.one_row_each = added.one_row_each && found[index][phrase].rows == 1;
    }
    AddCells(column, added);
    if (column.looked_up) named.added.emplace(column.name, std::move(added));
  }
  if (named.added.empty()) return std::nullopt;
  OpenPersonalColumns(*own, asked.sees_personal);
  return named;
}

// The cells found of the column `filter` is on, when the filter is the look-up's: on a column
// that had no samples, or naming a cell found beside a column's own samples; else null.
const Added* AddedFor(const absl::flat_hash_map<std::string, Added>& added, const Filter& filter) {
  const auto it = added.find(filter.column);
  if (it == added.end()) return nullptr;
  const Added& cells = it->second;
  const bool names_found =
      std::any_of(filter.values.begin(), filter.values.end(), [&](const nlohmann::json& value) {
        return value.is_string() &&
               std::any_of(cells.cells.begin(), cells.cells.end(), [&](const std::string& cell) {
                 return EqualFold(cell, value.get<std::string>());
               });
      });
  return !cells.beside_samples || names_found ? &cells : nullptr;
}

// True when the filter sets a figure against the row of a cell found ("faster than Arkady
// Vyatchanin"): the named row's own figure is looked up before anything runs, and a name on
// rows that differ in it is declined there.
bool SetAgainstRowFound(const absl::flat_hash_map<std::string, Added>& added,
                        const Filter& filter) {
  if (filter.values.size() != 1) return false;
  const std::optional<NamedRow> row = AsRowReference(filter.values.front());
  if (!row || !row->value.is_string()) return false;
  const Filter on_row{.column = row->column, .op = "=", .values = {row->value}};
  return AddedFor(added, on_row) != nullptr;
}

// True when the reading counts the different values of `column`.
bool CountsDistinctOf(const Choices& choices, std::string_view column) {
  return std::any_of(choices.measures.begin(), choices.measures.end(), [&](const Measure& measure) {
    return measure.agg == "count_distinct" && measure.column == column;
  });
}

// True when the question says that what it names is added up into one figure ("the added total
// of A and B", "A and B combined").
bool SaysAddedUp(std::string_view question) {
  static const RE2 kAdded(
      R"((?i)\b(?:combined|altogether|all\s+together|added\s+(?:total|up|together))\b)");
  return RE2::PartialMatch(re2::StringPiece(question.data(), question.size()), kAdded);
}

// True when the reading takes the cells found, and only the sure ways: the rows of one name,
// kept to or left out under any figure (a count, a total, the lowest, a share, a list of the
// rows), the row at a place beside a named one, the rows whose figure beats a named row's, or
// two named rows set against each other, each grouped apart. Two names kept together would add up
// or list the figures of two people as one
// ("A and B were elected in what year" is no sum of two years), unless the reading asks for the
// one cell they share (`one_value_asked`), which is shown only when they hold one, or the
// question says their figures are added up into one (`added_up`) and the reading is one total.
bool NamesRowsSurely(const Choices& choices, const absl::flat_hash_map<std::string, Added>& added,
                     bool one_value_asked, bool added_up) {
  bool used = choices.row_place && added.contains(choices.row_place->column);
  const bool counts_distinct =
      std::any_of(choices.measures.begin(), choices.measures.end(),
                  [](const Measure& measure) { return measure.agg == "count_distinct"; });
  for (const std::vector<Filter>* filters : {&choices.filters, &choices.share_of}) {
    for (const Filter& filter : *filters) {
      if (SetAgainstRowFound(added, filter)) {
        used = true;
        continue;
      }
      const Added* cells = AddedFor(added, filter);
      if (cells == nullptr) continue;
      used = true;
      const bool one = (filter.op == "=" || filter.op == "!=") && filter.values.size() == 1;
      // The different values of a column over one named row, or of the named column over its
      // own rows, are one: never the answer.
      if (filter.op == "=" &&
          ((cells->one_row_each && counts_distinct) || CountsDistinctOf(choices, filter.column))) {
        return false;
      }
      const bool grouped_apart =
          std::any_of(choices.groupings.begin(), choices.groupings.end(),
                      [&](const Grouping& grouping) { return grouping.column == filter.column; });
      const bool two = filter.op == "in" && filter.values.size() == 2 && grouped_apart;
      const bool shared = filter.op == "in" && one_value_asked && choices.output == "list" &&
                          choices.measures.empty();
      // "the added total of Andrew and Atchison": one figure over the rows named.
      const bool summed = added_up && filter.op == "in" && filter.values.size() >= 2 &&
                          choices.groupings.empty() && !choices.measures.empty() &&
                          std::all_of(choices.measures.begin(), choices.measures.end(),
                                      [](const Measure& measure) { return measure.agg == "sum"; });
      if (!one && !two && !shared && !summed) return false;
    }
  }
  return used;
}

// A phrase as the look-up compares cells with it. Where the dialect folds accents and the phrase
// is typed with accents that fold to plain letters, the phrase and the cells are compared
// folded: "amazônia" finds "Amazônia" and "Amazonia". A phrase typed in plain letters is compared
// folded too, but only where no cell is written as typed (WholeCellFigures): "hakkinen" finds
// "Häkkinen", and "sete" the "Sete" beside a "Sète". A phrase with other letters is compared as
// the source keeps them (folded, the cells of other scripts would lose marks of their own, and
// strip_accents leaves "ß"). Where the dialect folds accents it also compares the whole cell
// without the footnote marks at its end ("Rosenborg*", "Smith†", "Team[a]").
struct Compared {
  std::string phrase;
  bool folded = false;  // the cells are compared folded too
};

// True when the phrase is plain letters that a dialect folding accents may also find folded.
bool PlainOnFoldingDialect(const SqlDialect& dialect, std::string_view phrase) {
  return dialect.FoldsAccents() && !MayHoldAccents(phrase);
}

Compared ComparedOf(const SqlDialect& dialect, std::string_view phrase) {
  if (PlainOnFoldingDialect(dialect, phrase)) return {std::string(phrase), true};
  if (!dialect.FoldsAccents() || !FoldsByMarksOnly(phrase)) return {std::string(phrase), false};
  std::string folded = FoldedLower(std::string(phrase));
  if (MayHoldAccents(folded)) return {std::string(phrase), false};
  return {std::move(folded), true};
}

// The forms of a column's cells a phrase is compared with, each an SQL expression: written out
// for a query over the table itself, or the names the look-up query's inner select gives them,
// so that the source works each out once a row rather than once a phrase.
struct CellForms {
  std::string name;  // the column as stored
  // Trimmed and lower-cased, and where the dialect folds accents without the footnote marks at
  // its end and the quotes around a title; and that with its accents folded, where the dialect
  // folds them.
  std::string whole;
  std::string whole_folded;
  // Those with the underscores and hyphens of a slug written as blanks.
  std::string spaced;
  std::string spaced_folded;
  // Lower-cased; and that with its accents folded, where the dialect folds them.
  std::string lower;
  std::string lower_folded;
};

std::string SpacedSql(const std::string& whole) {
  return absl::StrCat("REPLACE(REPLACE(", whole, ", '_', ' '), '-', ' ')");
}

CellForms InlineForms(const SqlDialect& dialect, std::string_view column) {
  const std::string name = dialect.Ident(column);
  std::string whole = TrimmedLowerSql(dialect, column);
  std::string lower = absl::StrCat("LOWER(", name, ")");
  if (!dialect.FoldsAccents()) {
    return {name, whole, whole, SpacedSql(whole), SpacedSql(whole), lower, lower};
  }
  whole =
      absl::StrCat("regexp_replace(", whole, ", ", dialect.Str(FootnoteMarksPattern()), ", '')");
  whole = absl::StrCat("regexp_replace(", whole, ", ", dialect.Str(FootnoteNumberPattern()), ", ",
                       dialect.Str(FootnoteNumberRewrite()), ")");
  whole = absl::StrCat("regexp_replace(", whole, ", ", dialect.Str(TitleQuotesPattern()), ", ",
                       dialect.Str(TitleQuotesRewrite()), ")");
  std::string whole_folded = dialect.WithoutAccents(whole);
  std::string lower_folded = dialect.WithoutAccents(lower);
  return {name,
          whole,
          whole_folded,
          SpacedSql(whole),
          SpacedSql(whole_folded),
          std::move(lower),
          std::move(lower_folded)};
}

// The names the look-up query's inner select gives the forms of the cells of `column`: short,
// as each stands many times in a query whose length is bounded, and never the column's own.
CellForms NamedForms(const SqlDialect& dialect, std::string_view column) {
  constexpr std::string_view kNames[] = {"w", "wf", "s", "sf", "l", "lf"};
  std::string tail = "_";
  while (std::any_of(std::begin(kNames), std::end(kNames), [&](std::string_view form) {
    return EqualFold(column, std::string(form) + tail);
  })) {
    tail += "_";
  }
  const auto named = [&](std::string_view form) { return dialect.Ident(std::string(form) + tail); };
  return {dialect.Ident(column), named("w"), named("wf"), named("s"),
          named("sf"),           named("l"), named("lf")};
}

// The inner select of the look-up query: the column and its forms, NamedForms, over `from`.
std::string FormsSelect(const SqlDialect& dialect, std::string_view column, std::string_view from) {
  const CellForms inline_forms = InlineForms(dialect, column);
  const CellForms named = NamedForms(dialect, column);
  std::string select = absl::StrCat("(SELECT ", inline_forms.name);
  for (const auto& [form, alias] : {std::pair{&inline_forms.whole, &named.whole},
                                    {&inline_forms.whole_folded, &named.whole_folded},
                                    {&inline_forms.spaced, &named.spaced},
                                    {&inline_forms.spaced_folded, &named.spaced_folded},
                                    {&inline_forms.lower, &named.lower},
                                    {&inline_forms.lower_folded, &named.lower_folded}}) {
    absl::StrAppend(&select, ", ", *form, " AS ", *alias);
  }
  absl::StrAppend(&select, " FROM ", std::string(from), ") AS cells");
  return select;
}

// The cell as compared with a phrase: whole when `whole`, else lower-cased only; folded when the
// phrase is.
const std::string& CellSql(const CellForms& cells, const Compared& compared, bool whole = true) {
  if (whole) return compared.folded ? cells.whole_folded : cells.whole;
  return compared.folded ? cells.lower_folded : cells.lower;
}

// The condition that the whole cell is the phrase.
std::string CellIsSql(const SqlDialect& dialect, const CellForms& cells, std::string_view phrase) {
  const Compared compared = ComparedOf(dialect, phrase);
  return absl::StrCat(CellSql(cells, compared), " = ", dialect.Str(compared.phrase));
}

// The condition that the cell holds the phrase anywhere.
std::string CellHoldsSql(const SqlDialect& dialect, const CellForms& cells,
                         std::string_view phrase) {
  const Compared compared = ComparedOf(dialect, phrase);
  return dialect.HoldsText(CellSql(cells, compared, /*whole=*/false), compared.phrase);
}

// The condition that the cell is the phrase: as written; the plural of the cell ("data
// analysts" of "Data Analyst", "teachers" of "Teacher"); and, for a cell written as a slug
// ("master-ball", "large_airport"), its words said with blanks, the last one also in the plural
// ("master balls"), as a sampled slug is read.
std::string IsPhraseSql(const SqlDialect& dialect, const CellForms& cells,
                        const Compared& compared) {
  const std::string_view phrase = compared.phrase;
  const std::string& trimmed = CellSql(cells, compared);
  const std::string as_written = absl::StrCat(trimmed, " = ", dialect.Str(phrase));
  if (phrase.find(' ') == std::string_view::npos) {
    const std::vector<std::string_view> singulars = SingularsOfPhrase(phrase);
    if (singulars.empty()) return as_written;
    std::vector<std::string> quoted;
    for (std::string_view singular : singulars) quoted.push_back(dialect.Str(singular));
    return absl::StrCat(trimmed, " IN (", absl::StrJoin(quoted, ", "), ") OR ", as_written);
  }
  const std::string& spaced = compared.folded ? cells.spaced_folded : cells.spaced;
  std::vector<std::string> singulars;
  for (std::string_view singular : SingularsOfPhrase(phrase)) {
    singulars.push_back(dialect.Str(singular));
  }
  std::vector<std::string> said = {dialect.Str(phrase)};
  said.insert(said.end(), singulars.begin(), singulars.end());
  const std::string plural =
      singulars.empty() ? ""
                        : absl::StrCat(trimmed, " IN (", absl::StrJoin(singulars, ", "), ") OR ");
  return absl::StrCat(plural, "(", spaced, " <> ", trimmed, " AND ", spaced, " IN (",
                      absl::StrJoin(said, ", "), ")) OR ", as_written);
}

// The figures of the rows whose whole cell is the phrase: their count, and the lowest and
// highest such cell as stored. A phrase typed in plain letters on a dialect that folds accents
// is first compared with the cells as they are written, and with the cells folded only where
// none is written so.
struct WholeCellFigures {
  std::string rows;
  std::string lowest;
  std::string highest;
};

WholeCellFigures WholeCellFiguresOf(const SqlDialect& dialect, const CellForms& cells,
                                    std::string_view phrase) {
  const std::string& name = cells.name;
  const auto figures_of = [&](const std::string& is) {
    return WholeCellFigures{absl::StrCat("COUNT(CASE WHEN ", is, " THEN 1 END)"),
                            absl::StrCat("MIN(CASE WHEN ", is, " THEN ", name, " END)"),
                            absl::StrCat("MAX(CASE WHEN ", is, " THEN ", name, " END)")};
  };
  const Compared compared = ComparedOf(dialect, phrase);
  const WholeCellFigures folded = figures_of(IsPhraseSql(dialect, cells, compared));
  if (!PlainOnFoldingDialect(dialect, phrase)) return folded;
  Compared as_written = compared;
  as_written.folded = false;
  const WholeCellFigures written = figures_of(IsPhraseSql(dialect, cells, as_written));
  return {absl::StrCat("COALESCE(NULLIF(", written.rows, ", 0), ", folded.rows, ")"),
          absl::StrCat("COALESCE(", written.lowest, ", ", folded.lowest, ")"),
          absl::StrCat("COALESCE(", written.highest, ", ", folded.highest, ")")};
}

// The condition that a cell holds the phrase anywhere, or its singular where it may be a plural:
// every cell IsPhraseSql finds is among them.
std::string HoldsPhraseSql(const SqlDialect& dialect, const CellForms& cells,
                           std::string_view phrase) {
  std::vector<std::string> conditions = {CellHoldsSql(dialect, cells, phrase)};
  for (std::string_view singular : SingularsOfPhrase(phrase)) {
    conditions.push_back(CellHoldsSql(dialect, cells, singular));
  }
  return conditions.size() == 1 ? conditions[0]
                                : absl::StrCat("(", absl::StrJoin(conditions, " OR "), ")");
}

// The condition that a cell lists the phrase beside other names: joined to one by "&", "and",
// a comma or a semicolon, on either side.
std::string ListedSql(const SqlDialect& dialect, const CellForms& cells, std::string_view phrase) {
  // A list of names is short; a longer cell is a sentence ("won for the USA, and ..."), whose
  // mention of a name lists nothing.
  constexpr int kLongestList = 120;
  const std::string length =
      absl::StrCat(dialect.engine() == SqlEngine::kMsSql ? "LEN(" : "LENGTH(", cells.name,
                   ") <= ", kLongestList);
  std::vector<std::string> listed;
  for (std::string_view joiner : {" & ", " and ", ", ", "; "}) {
    for (std::string text :
         {std::string(phrase) + std::string(joiner), std::string(joiner) + std::string(phrase)}) {
      listed.push_back(CellHoldsSql(dialect, cells, text));
    }
  }
  return absl::StrCat("(", length, " AND (", absl::StrJoin(listed, " OR "), "))");
}

// True when the word ends in a colon and nothing else ("Epps:"): a title's parts go on past it.
bool EndsInColon(const Word& word) {
  return word.closes && word.written.ends_with(':') && !word.written.ends_with("::") &&
         word.core.size() + 1 == word.written.size();
}

// A title runs on across a colon and an ampersand and past the few words of a name: from a
// word the reading left over that opens with a capital, to each word after it up to the next
// stop. Only the runs no shorter phrase asked already, so that they come after those.
template <class Add>
void AddTitles(const std::vector<Word>& words, const Add& add) {
  for (size_t first = 0; first < words.size(); ++first) {
    if (!words[first].leftover || words[first].opens ||
        !absl::ascii_isupper(static_cast<unsigned char>(words[first].written.front()))) {
      continue;
    }
    bool crossed = false;
    for (size_t last = first + 1; last < words.size() && last - first < kMaxTitleWords; ++last) {
      const Word& before = words[last - 1];
      if (words[last].opens || (before.closes && !EndsInColon(before))) break;
      crossed = crossed || EndsInColon(before);
      if (crossed || last - first >= kMaxPhraseWords) add(PhraseOf(words, first, last));
    }
  }
}

// The form of a word with its punctuation left out ("nodejs" of "Node.js").
std::string WithoutPunctuation(std::string_view word) {
  std::string letters;
  for (const char c : NormalPhrase(word)) {
    if (kInnerPunctuation.find(c) == std::string_view::npos) letters.push_back(c);
  }
  return letters;
}

// Marks a number the reading left over said right after a value it read ("Safari 17", "Firefox
// 100", "Node.js 20 line") as a code of its own: a version of that name, which a text column of
// versions may hold as a whole cell.
void MarkNumbersAfterValues(const std::vector<std::string>& read_values,
                            const std::vector<std::string>& leftover, std::vector<Word>& words) {
  if (read_values.empty()) return;
  absl::flat_hash_set<std::string> ends;  // the last word of each value read
  for (const std::string& value : read_values) {
    const std::string normal = NormalPhrase(value);
    ends.insert(WithoutPunctuation(normal.substr(normal.rfind(' ') + 1)));
  }
  absl::flat_hash_set<std::string> numbers;
  for (const std::string& word : leftover) {
    if (IsNumber(word)) numbers.insert(NormalPhrase(word));
  }
  for (size_t at = 1; at < words.size(); ++at) {
    const Word& before = words[at - 1];
    Word& word = words[at];
    if (before.closes || word.opens || !numbers.contains(word.core) ||
        !std::all_of(word.core.begin(), word.core.end(),
                     [](char c) { return absl::ascii_isdigit(static_cast<unsigned char>(c)); }) ||
        !ends.contains(WithoutPunctuation(before.core))) {
      continue;
    }
    word.leftover = true;
    word.code = true;
  }
}

// True when the word at `at` is a region's code said after a comma, as a place is written with
// its state or country ("Chicago, IL", "Boston, MA"): two or three capitals, left over, after a
// word that a comma alone closes.
bool RegionCodeAfterComma(const std::vector<Word>& words, size_t at) {
  const Word& before = words[at - 1];
  const std::string_view code = TrimPunctuation(words[at].written);
  const bool capitals =
      (code.size() == 2 || code.size() == 3) && std::all_of(code.begin(), code.end(), [](char c) {
        return absl::ascii_isupper(static_cast<unsigned char>(c));
      });
  return capitals && words[at].leftover && !words[at].opens && before.written.ends_with(',') &&
         !before.written.ends_with(",,");
}

}  // namespace

std::vector<std::string> CandidatePhrases(std::string_view question,
                                          const std::vector<std::string>& leftover,
                                          const std::vector<std::string>& read_values) {
  std::vector<Word> words = WordsOf(question, leftover);
  MarkNumbersAfterValues(read_values, leftover, words);
  std::vector<std::string> phrases;
  absl::flat_hash_set<std::string> seen;
  const auto add = [&](std::string phrase, bool code = false) {
    const bool word_like =
        phrase.size() >= kShortestPhrase && !IsNumber(phrase) && !IsStopWord(phrase);
    if (phrases.size() >= kMaxLookUpPhrases || !(code || word_like) ||
        !seen.insert(phrase).second) {
      return;
    }
    phrases.push_back(std::move(phrase));
  };
  for (size_t first = 0; first < words.size(); ++first) {
    if (words[first].code) add(words[first].typed, true);
    bool holds_leftover = false;
    for (size_t last = first; last < words.size() && last - first < kMaxPhraseWords; ++last) {
      const bool region_after = last > first && RegionCodeAfterComma(words, last);
      if (last > first && (words[last].opens || words[last - 1].closes) && !region_after) break;
      holds_leftover = holds_leftover || words[last].leftover;
      if (region_after) {
        // The code ends the place's name: the run goes no further.
        if (holds_leftover) add(PhraseOf(words, first, last));
        break;
      }
      if (!holds_leftover) continue;
      std::string phrase = PhraseOf(words, first, last);
      if (words[last].abbreviated) add(absl::StrCat(phrase, "."));
      if (last == first) add(OtherVersionForm(phrase));
      for (std::string_view possessive : {"'s", "\u2019s"}) {
        if (phrase.ends_with(possessive)) add(phrase.substr(0, phrase.size() - possessive.size()));
      }
      add(std::move(phrase));
    }
  }
  AddTitles(words, add);
  return phrases;
}

std::string TrimmedLowerSql(const SqlDialect& dialect, std::string_view column) {
  const std::string name = dialect.Ident(column);
  return dialect.engine() == SqlEngine::kMsSql ? absl::StrCat("LOWER(LTRIM(RTRIM(", name, ")))")
                                               : absl::StrCat("LOWER(TRIM(", name, "))");
}

std::string LookUpValuesSql(const SqlDialect& dialect, const VTable& table, std::string_view column,
                            const std::vector<std::string>& phrases) {
  // Where the dialect folds accents, each cell is compared in several forms: an inner select
  // works them out once a row.
  const bool inner = dialect.FoldsAccents();
  const CellForms cells = inner ? NamedForms(dialect, column) : InlineForms(dialect, column);
  std::vector<std::string> figures;
  for (size_t index = 0; index < phrases.size(); ++index) {
    const WholeCellFigures whole = WholeCellFiguresOf(dialect, cells, phrases[index]);
    const std::string within = HoldsPhraseSql(dialect, cells, phrases[index]);
    figures.push_back(absl::StrCat(whole.rows, " AS r", index));
    figures.push_back(absl::StrCat("COUNT(CASE WHEN ", within, " THEN 1 END) AS w", index));
    figures.push_back(absl::StrCat(whole.lowest, " AS l", index));
    figures.push_back(absl::StrCat(whole.highest, " AS h", index));
    figures.push_back(absl::StrCat("COUNT(CASE WHEN ", ListedSql(dialect, cells, phrases[index]),
                                   " THEN 1 END) AS j", index));
  }
  const std::string from = dialect.TableName(table.schema, table.name);
  return absl::StrCat("SELECT ", absl::StrJoin(figures, ",\n  "), "\nFROM ",
                      inner ? FormsSelect(dialect, column, from) : from);
}

namespace {

// The columns swept in one query.
constexpr size_t kColumnsPerSweep = 32;

// The columns of a wide table that hold one of the phrases anywhere in a cell, in a few
// queries; a column that holds none holds nothing a look-up would find. Nullopt when a query
// failed, or more columns hold a phrase than are asked one by one.
std::optional<std::vector<const VColumn*>> ColumnsHoldingAny(
    const Context& ctx, const plugin::Source& source, const SqlDialect& dialect,
    const VTable& table, const std::vector<const VColumn*>& columns,
    const std::vector<std::string>& phrases) {
  std::vector<const VColumn*> holding;
  for (size_t first = 0; first < columns.size(); first += kColumnsPerSweep) {
    const size_t end = std::min(columns.size(), first + kColumnsPerSweep);
    std::vector<std::string> figures;
    for (size_t at = first; at < end; ++at) {
      std::vector<std::string> within;
      for (const std::string& phrase : phrases) {
        within.push_back(CellHoldsSql(dialect, InlineForms(dialect, columns[at]->name), phrase));
      }
      figures.push_back(absl::StrCat("COUNT(CASE WHEN ", absl::StrJoin(within, " OR "),
                                     " THEN 1 END) AS c", at - first));
    }
    const std::optional<plugin::Row> row =
        FiguresOf(ctx, source,
                  absl::StrCat("SELECT ", absl::StrJoin(figures, ",\n  "), "\nFROM ",
                               dialect.TableName(table.schema, table.name)),
                  end - first);
    if (!row) return std::nullopt;
    for (size_t at = first; at < end; ++at) {
      if (CountOf((*row)[at - first]) > 0) holding.push_back(columns[at]);
    }
  }
  if (holding.size() > kMaxHoldingColumns) return std::nullopt;
  return holding;
}

// Per phrase, true when two or more columns (none of a pair) hold it as a cell and on the same
// rows: the rows where any of them holds it are as many as where each does. One query for all
// such phrases; all false when it fails.
std::vector<bool> HeldOnSameRows(const Context& ctx, const plugin::Source& source,
                                 const SqlDialect& dialect, const VTable& table,
                                 const std::vector<const VColumn*>& columns,
                                 const std::vector<std::string>& phrases,
                                 const std::vector<std::vector<PhraseFound>>& found) {
  std::vector<bool> same(phrases.size(), false);
  std::vector<size_t> asked;
  std::vector<std::string> figures;
  for (size_t phrase = 0; phrase < phrases.size(); ++phrase) {
    std::vector<std::string> conditions;
    bool equal = true;
    bool paired = false;
    for (size_t column = 0; column < columns.size(); ++column) {
      const PhraseFound& here = found[column][phrase];
      if (here.rows <= 0) continue;
      equal = equal && here.rows == found[FirstHoldingColumn(found, phrase)][phrase].rows;
      paired = paired || PairOf(table, *columns[column]).has_value();
      conditions.push_back(
          CellIsSql(dialect, InlineForms(dialect, columns[column]->name), phrases[phrase]));
    }
    if (conditions.size() < 2 || !equal || paired) continue;
    asked.push_back(phrase);
    figures.push_back(absl::StrCat("COUNT(CASE WHEN ", absl::StrJoin(conditions, " OR "),
                                   " THEN 1 END) AS s", asked.size() - 1));
  }
  if (asked.empty()) return same;
  const std::optional<plugin::Row> row =
      FiguresOf(ctx, source,
                absl::StrCat("SELECT ", absl::StrJoin(figures, ",\n  "), "\nFROM ",
                             dialect.TableName(table.schema, table.name)),
                asked.size());
  if (!row) return same;
  for (size_t at = 0; at < asked.size(); ++at) {
    const size_t phrase = asked[at];
    same[phrase] = CountOf((*row)[at]) == found[FirstHoldingColumn(found, phrase)][phrase].rows;
  }
  return same;
}

// True for a phrase of digits alone: a number is asked as a cell only when said after a code's
// noun or a value read.
bool DigitsOnly(std::string_view phrase) {
  return !phrase.empty() && std::all_of(phrase.begin(), phrase.end(), [](char c) {
    return absl::ascii_isdigit(static_cast<unsigned char>(c));
  });
}

// The reading's conditions that keep to one cell of a text column of `table` ("browser =
// safari").
std::vector<Filter> ValueConditions(const VTable& table, const Choices& choices) {
  std::vector<Filter> kept;
  for (const Filter& filter : choices.filters) {
    const VColumn* column = table.Column(filter.column);
    if (column != nullptr && column->kind == "text" && filter.op == "=" &&
        filter.values.size() == 1 && filter.values.front().is_string()) {
      kept.push_back(filter);
    }
  }
  return kept;
}

// A number said after a value read ("Safari 17") is a cell of the column that holds it on the
// rows of that value: another holds it of other names (17, the engine version of another
// browser), and one that holds it on none of them names no row the question keeps. Of such a
// number, the columns that hold it on none of those rows are taken as holding nothing, unless
// two others do. One query; `found` stays as it was when it fails.
void KeepNumbersToReadRows(const Context& ctx, const plugin::Source& source,
                           const SqlDialect& dialect, const VTable& table,
                           const std::vector<const VColumn*>& columns,
                           const std::vector<std::string>& phrases, const Choices& choices,
                           std::vector<std::vector<PhraseFound>>& found) {
  const std::vector<Filter> read = ValueConditions(table, choices);
  if (read.empty()) return;
  const std::string on_read_rows = absl::StrJoin(dialect.Conditions(read, nullptr), " AND ");
  std::vector<std::pair<size_t, size_t>> asked;  // phrase, column
  std::vector<std::string> figures;
  for (size_t phrase = 0; phrase < phrases.size(); ++phrase) {
    if (!DigitsOnly(phrases[phrase])) continue;
    std::vector<size_t> holding;
    for (size_t column = 0; column < columns.size(); ++column) {
      if (found[column][phrase].rows > 0) holding.push_back(column);
    }
    if (holding.empty()) continue;
    for (const size_t column : holding) {
      figures.push_back(absl::StrCat(
          "COUNT(CASE WHEN ",
          CellIsSql(dialect, InlineForms(dialect, columns[column]->name), phrases[phrase]), " AND ",
          on_read_rows, " THEN 1 END) AS k", asked.size()));
      asked.emplace_back(phrase, column);
    }
  }
  if (asked.empty()) return;
  const std::optional<plugin::Row> row =
      FiguresOf(ctx, source,
                absl::StrCat("SELECT ", absl::StrJoin(figures, ",\n  "), "\nFROM ",
                             dialect.TableName(table.schema, table.name)),
                asked.size());
  if (!row) return;
  for (size_t first = 0; first < asked.size();) {
    const size_t phrase = asked[first].first;
    size_t end = first;
    size_t there = 0;
    while (end < asked.size() && asked[end].first == phrase) {
      if (CountOf((*row)[end]) > 0) ++there;
      ++end;
    }
    for (size_t at = first; at < end && there <= 1; ++at) {
      if (CountOf((*row)[at]) == 0) found[asked[at].second][phrase] = PhraseFound{};
    }
    first = end;
  }
}

// A name said without the generic words of its cell ("Charles de Gaulle airport"): the phrase
// said, the column and the one cell whose one row holds it.
struct ShortName {
  const VColumn* column = nullptr;
  std::string said;
  std::string cell;
};

// The one cell named by a phrase said without its generic words, where no phrase is a whole
// cell: the phrase stands within one row of one column alone, listed beside no other name, and
// the words of that row's cell left out are generic. One more query asks those cells; nullopt
// when it fails or two cells could be meant.
std::optional<ShortName> NameSaidShort(const Context& ctx, const plugin::Source& source,
                                       const SqlDialect& dialect, const LookedUp& asked,
                                       const std::vector<std::string>& phrases) {
  const std::vector<std::vector<PhraseFound>>& found = asked.found;
  std::vector<std::pair<size_t, size_t>> candidates;  // column, phrase
  std::vector<std::string> figures;
  for (size_t phrase = 0; phrase < phrases.size(); ++phrase) {
    size_t holding = 0;
    size_t column = 0;
    for (size_t at = 0; at < found.size(); ++at) {
      if (found[at][phrase].rows > 0) return std::nullopt;  // a whole cell: not said short
      if (found[at][phrase].within > 0) ++holding, column = at;
    }
    if (holding != 1 || found[column][phrase].within != 1 || found[column][phrase].listed != 0) {
      continue;
    }
    const std::string& name = asked.columns[column]->name;
    figures.push_back(absl::StrCat(
        "MIN(CASE WHEN ", CellHoldsSql(dialect, InlineForms(dialect, name), phrases[phrase]),
        " THEN ", dialect.Ident(name), " END) AS n", candidates.size()));
    candidates.emplace_back(column, phrase);
  }
  if (candidates.empty()) return std::nullopt;
  const std::optional<plugin::Row> row =
      FiguresOf(ctx, source,
                absl::StrCat("SELECT ", absl::StrJoin(figures, ",\n  "), "\nFROM ",
                             dialect.TableName(asked.table.schema, asked.table.name)),
                candidates.size());
  if (!row) return std::nullopt;
  std::optional<ShortName> named;
  for (size_t at = 0; at < candidates.size(); ++at) {
    const auto [column, phrase] = candidates[at];
    const nlohmann::json& cell = (*row)[at];
    if (!cell.is_string() || !(SaidWithoutGenericWords(cell.get<std::string>(), phrases[phrase]) ||
                               (asked.columns[column]->personal &&
                                SaidByFamilyName(cell.get<std::string>(), phrases[phrase])))) {
      continue;
    }
    if (named && (named->column != asked.columns[column] || named->cell != cell)) {
      return std::nullopt;
    }
    if (!named) named = ShortName{asked.columns[column], phrases[phrase], cell};
  }
  return named;
}

// The most different cells of one column weighed against a name typed with a slip: a column
// holding more is not weighed, as a near cell left unread could make the one read look alone.
constexpr size_t kMostSlipCells = 2000;

// True when a word of `said` that `cell` lacks is a phrase asked that some cell holds: that
// word may be typed right and name something else.
bool SlipWordHeld(const LookedUp& asked, const std::vector<std::string>& phrases,
                  std::string_view said, std::string_view cell) {
  const std::string lower_cell = Lower(cell);
  const std::vector<absl::string_view> cell_words =
      absl::StrSplit(lower_cell, ' ', absl::SkipEmpty());
  for (const absl::string_view word : absl::StrSplit(ToAbsl(said), ' ', absl::SkipEmpty())) {
    if (std::find(cell_words.begin(), cell_words.end(), word) != cell_words.end()) continue;
    const auto phrase = std::find(phrases.begin(), phrases.end(), ToStd(word));
    if (phrase == phrases.end()) continue;
    const size_t at = static_cast<size_t>(phrase - phrases.begin());
    for (const std::vector<PhraseFound>& column : asked.found) {
      if (column[at].within > 0) return true;
    }
  }
  return false;
}

// The one cell a phrase no cell holds names when typed with one slip (TypedWithSlip), where no
// phrase is a whole cell: every cell of the columns asked is read, one query a column, and the
// phrase is taken only where one cell of one column is that near it. Of several phrases near the
// same cell, the longest is the one said. nullopt when a query fails, a column holds too many
// cells to read, or two cells could be meant.
std::optional<ShortName> NameTypedWithSlip(const Context& ctx, const plugin::Source& source,
                                           const SqlDialect& dialect, const LookedUp& asked,
                                           const std::vector<std::string>& phrases) {
  const std::vector<std::vector<PhraseFound>>& found = asked.found;
  std::vector<size_t> typed;  // the phrases no cell holds
  for (size_t phrase = 0; phrase < phrases.size(); ++phrase) {
    const bool held = std::any_of(found.begin(), found.end(), [&](const auto& column) {
      return column[phrase].rows > 0 || column[phrase].within > 0;
    });
    if (!held) typed.push_back(phrase);
  }
  if (typed.empty()) return std::nullopt;
  std::optional<ShortName> named;
  for (const VColumn* column : asked.columns) {
    const std::string name = dialect.Ident(column->name);
    const std::optional<plugin::Result> cells =
        LookUp(ctx, source,
               absl::StrCat("SELECT DISTINCT ", name, " FROM ",
                            dialect.TableName(asked.table.schema, asked.table.name), " WHERE ",
                            name, " IS NOT NULL"),
               static_cast<int>(kMostSlipCells));
    if (!cells || cells->truncated || cells->rows.size() >= kMostSlipCells) return std::nullopt;
    for (const plugin::Row& row : cells->rows) {
      if (row.size() != 1 || !row.front().is_string()) continue;
      const std::string cell = row.front().get<std::string>();
      for (const size_t phrase : typed) {
        const std::string& said = phrases[phrase];
        if (!TypedWithSlip(cell, said) || SlipWordHeld(asked, phrases, said, cell)) continue;
        if (named && (named->column != column || named->cell != cell)) return std::nullopt;
        if (!named || said.size() > named->said.size()) named = ShortName{column, said, cell};
      }
    }
  }
  return named;
}

// A copy of `vocab` whose column of the short name holds the phrase said as its one cell.
std::optional<Named> WithShortName(const Vocab& vocab, const LookedUp& asked,
                                   const ShortName& name) {
  Named named{.vocab = vocab};
  VTable* own = OwnTable(named.vocab, asked.table);
  if (own == nullptr) return std::nullopt;
  for (VColumn& column : own->MutableColumns()) {
    const VColumn* original = asked.table.Column(column.name);
    if (std::find(asked.columns.begin(), asked.columns.end(), original) == asked.columns.end()) {
      continue;
    }
    // The phrase as said is what the reading reads; SetShortNameCell then writes the cell.
    Added added{.beside_samples = PartlySampled(*original)};
    if (original == name.column) added.cells.push_back(name.said);
    AddCells(column, added);
    if (original == name.column) {
      added.cells = {name.cell};
      named.added.emplace(column.name, std::move(added));
    }
  }
  OpenPersonalColumns(*own, asked.sees_personal);
  return named;
}

// The reading's conditions on the phrase said short, set to the cell it names: those on its
// column, those set against its row's figure ("faster than kosgei"), and the row beside which
// another is asked.
void SetShortNameCell(Choices& choices, const ShortName& name) {
  const std::string& column = name.column->name;
  for (std::vector<Filter>* filters : {&choices.filters, &choices.share_of}) {
    for (Filter& filter : *filters) {
      for (nlohmann::json& value : filter.values) {
        if (filter.column == column && value.is_string() && value.get<std::string>() == name.said) {
          value = name.cell;
          continue;
        }
        const std::optional<NamedRow> row = AsRowReference(value);
        if (row && row->column == column && row->value.is_string() &&
            row->value.get<std::string>() == name.said) {
          value = RowReference(column, name.cell);
        }
      }
    }
  }
  if (choices.row_place && choices.row_place->column == column &&
      choices.row_place->value == name.said) {
    choices.row_place->value = name.cell;
  }
}

// True when the cell is written as a JSON list or object ("[\"Carry\", \"Support\"]",
// "{\"name\": \"Fire\"}"): the names it holds are its elements, none of them the whole cell.
bool ListLikeCell(std::string_view cell) {
  const std::string_view trimmed = ToStd(absl::StripAsciiWhitespace(ToAbsl(cell)));
  return trimmed.size() >= 2 && ((trimmed.front() == '[' && trimmed.back() == ']') ||
                                 (trimmed.front() == '{' && trimmed.back() == '}'));
}

// The text columns of the table whose cells may be lists of names: those whose samples are all
// lists, the unsampled ones asked that hold one of `phrases` somewhere, and, with parts of words
// to ask, any `unsampled` one. Empty when more than kMaxHoldingColumns could: one query asks
// them all.
std::vector<const VColumn*> ListColumns(const LookedUp& asked, const std::vector<size_t>& phrases,
                                        const std::vector<const VColumn*>& unsampled,
                                        bool any_unsampled) {
  std::vector<const VColumn*> lists;
  for (const VColumn& column : asked.table.Columns()) {
    if (column.kind != "text" || column.hidden || column.personal) continue;
    const bool listed_samples =
        !column.samples.empty() &&
        std::all_of(column.samples.begin(), column.samples.end(),
                    [](const std::string& sample) { return ListLikeCell(sample); });
    const auto place = std::find(asked.columns.begin(), asked.columns.end(), &column);
    const bool holding =
        place != asked.columns.end() &&
        std::any_of(phrases.begin(), phrases.end(), [&](size_t phrase) {
          return asked.found[static_cast<size_t>(place - asked.columns.begin())][phrase].within > 0;
        });
    const bool unknown =
        any_unsampled && std::find(unsampled.begin(), unsampled.end(), &column) != unsampled.end();
    if (listed_samples || (column.samples.empty() && (holding || unknown))) {
      lists.push_back(&column);
    }
  }
  if (lists.size() > kMaxHoldingColumns) lists.clear();
  return lists;
}

// The parts of a word the reader splits at a hyphen ("Fire-type") that it left over, not asked
// already: a name joined to a kind, which a column's lists may hold as an element.
std::vector<std::string> LeftoverParts(const std::vector<std::string>& leftover,
                                       std::string_view question,
                                       const std::vector<std::string>& phrases) {
  absl::flat_hash_set<std::string> left;
  for (const std::string& word : leftover) left.insert(NormalPhraseKeepingAccents(word));
  std::vector<std::string> parts;
  for (absl::string_view piece :
       absl::StrSplit(ToAbsl(question), absl::ByAnyChar(" \t\r\n"), absl::SkipEmpty())) {
    const std::string word = NormalPhraseKeepingAccents(TrimPunctuation(ToStd(piece)));
    if (word.find('-') == std::string::npos) continue;
    for (absl::string_view part : absl::StrSplit(word, '-', absl::SkipEmpty())) {
      std::string said(part);
      if (left.contains(said) && said.size() >= kShortestPhrase && !IsNumber(said) &&
          !IsStopWord(said) && std::find(phrases.begin(), phrases.end(), said) == phrases.end() &&
          std::find(parts.begin(), parts.end(), said) == parts.end()) {
        parts.push_back(std::move(said));
      }
    }
  }
  return parts;
}

// A name the question says that stands in one column only as an element of its lists: the
// column, and the phrase as said.
struct ListElement {
  const VColumn* column = nullptr;
  std::string said;
};

// The condition that a list cell holds the phrase as a whole element, quoted.
std::string HoldsElementSql(const SqlDialect& dialect, std::string_view column,
                            std::string_view phrase) {
  return dialect.HoldsText(absl::StrCat("LOWER(", dialect.Ident(column), ")"),
                           absl::StrCat("\"", ToAbsl(NormalPhrase(phrase)), "\""));
}

// True when no sample of the table is the phrase.
bool SampledNowhere(const VTable& table, std::string_view said) {
  return std::none_of(table.Columns().begin(), table.Columns().end(),
                      [&](const VColumn& column) { return SampleOf(column, said); });
}

// The phrases asked that no column holds as a whole cell or lists beside other names, and no
// sample is.
std::vector<size_t> PhrasesNoCellIs(const LookedUp& asked,
                                    const std::vector<std::string>& phrases) {
  std::vector<size_t> unnamed;
  for (size_t phrase = 0; phrase < phrases.size(); ++phrase) {
    const bool cell = std::any_of(asked.found.begin(), asked.found.end(),
                                  [&](const std::vector<PhraseFound>& column) {
                                    return column[phrase].rows > 0 || column[phrase].listed > 0;
                                  });
    if (!cell && SampledNowhere(asked.table, phrases[phrase])) unnamed.push_back(phrase);
  }
  return unnamed;
}

// The one name that stands as a quoted element of the cells of one column whose every filled
// cell is a list ("Support" of roles ["Carry", "Support"]), among the phrases asked that no cell
// is and the `parts` of hyphenated words left over that no cell of the `unsampled` columns is
// either. One query; nullopt when it fails, none holds one, or two names or two columns could
// be meant.
std::optional<ListElement> ElementOfLists(const Context& ctx, const plugin::Source& source,
                                          const SqlDialect& dialect, const LookedUp& asked,
                                          const std::vector<std::string>& phrases,
                                          const std::vector<std::string>& parts,
                                          const std::vector<const VColumn*>& unsampled) {
  std::vector<std::string> names;
  for (const size_t phrase : PhrasesNoCellIs(asked, phrases)) names.push_back(phrases[phrase]);
  std::vector<std::string> unasked;  // the parts, whose cells the look-up did not ask
  for (const std::string& part : parts) {
    if (SampledNowhere(asked.table, part)) unasked.push_back(part);
  }
  if (names.empty() && unasked.empty()) return std::nullopt;
  const std::vector<const VColumn*> lists =
      ListColumns(asked, PhrasesNoCellIs(asked, phrases), unsampled, !unasked.empty());
  if (lists.empty()) return std::nullopt;
  names.insert(names.end(), unasked.begin(), unasked.end());
  std::vector<std::string> figures;
  for (const VColumn* column : lists) {
    const std::string name = dialect.Ident(column->name);
    const std::string trimmed = dialect.engine() == SqlEngine::kMsSql
                                    ? absl::StrCat("LTRIM(RTRIM(", name, "))")
                                    : absl::StrCat("TRIM(", name, ")");
    figures.push_back(absl::StrCat("COUNT(CASE WHEN ", trimmed, " <> '' THEN 1 END)"));
    figures.push_back(absl::StrCat("COUNT(CASE WHEN ", trimmed, " LIKE '[%]' OR ", trimmed,
                                   " LIKE '{%}' THEN 1 END)"));
    for (const std::string& said : names) {
      figures.push_back(absl::StrCat("COUNT(CASE WHEN ",
                                     HoldsElementSql(dialect, column->name, said), " THEN 1 END)"));
    }
  }
  for (const std::string& part : unasked) {
    std::vector<std::string> cells;
    for (const VColumn* column : unsampled) {
      cells.push_back(CellIsSql(dialect, InlineForms(dialect, column->name), part));
    }
    figures.push_back(cells.empty() ? "0"
                                    : absl::StrCat("COUNT(CASE WHEN ", absl::StrJoin(cells, " OR "),
                                                   " THEN 1 END)"));
  }
  for (size_t at = 0; at < figures.size(); ++at) absl::StrAppend(&figures[at], " AS f", at);
  const std::optional<plugin::Row> row =
      FiguresOf(ctx, source,
                absl::StrCat("SELECT ", absl::StrJoin(figures, ",\n  "), "\nFROM ",
                             dialect.TableName(asked.table.schema, asked.table.name)),
                figures.size());
  if (!row) return std::nullopt;
  const size_t per_column = 2 + names.size();
  const size_t parts_at = lists.size() * per_column;
  const size_t first_part = names.size() - unasked.size();
  std::optional<ListElement> element;
  for (size_t column = 0; column < lists.size(); ++column) {
    const size_t at = column * per_column;
    const int64_t filled = CountOf((*row)[at]);
    if (filled == 0 || CountOf((*row)[at + 1]) != filled) continue;
    for (size_t name = 0; name < names.size(); ++name) {
      const bool part_is_cell =
          name >= first_part && CountOf((*row)[parts_at + name - first_part]) > 0;
      if (CountOf((*row)[at + 2 + name]) == 0 || part_is_cell) continue;
      if (element) return std::nullopt;
      element = ListElement{lists[column], names[name]};
    }
  }
  return element;
}

// A copy of `vocab` whose list column holds the element said as a cell of its own, beside its
// samples, so that the reading reads it as a value of that column.
std::optional<Named> WithListElement(const Vocab& vocab, const VTable& table,
                                     const ListElement& element) {
  Named named{.vocab = vocab};
  VTable* own = OwnTable(named.vocab, table);
  if (own == nullptr) return std::nullopt;
  for (VColumn& column : own->MutableColumns()) {
    if (column.name != element.column->name) continue;
    Added added{.cells = {element.said}, .one_row_each = false, .beside_samples = true};
    AddCells(column, added);
    named.added.emplace(column.name, std::move(added));
    return named;
  }
  return std::nullopt;
}

// The reading's conditions on the element said, set to keep the rows whose lists hold it;
// false when the reading keeps the element otherwise than as the one value of a condition.
bool SetListElement(Choices& choices, const ListElement& element) {
  bool set = false;
  for (std::vector<Filter>* filters : {&choices.filters, &choices.share_of}) {
    for (Filter& filter : *filters) {
      if (filter.column != element.column->name) continue;
      if (filter.op != "=" || filter.values.size() != 1 || !filter.values.front().is_string() ||
          !EqualFold(filter.values.front().get<std::string>(), element.said)) {
        return false;
      }
      filter.op = "contains";
      filter.values = {absl::StrCat("\"", ToAbsl(NormalPhrase(element.said)), "\"")};
      set = true;
    }
  }
  return set;
}

// "the German cities" over a column of countries too many to sample: the country's name is
// looked up too, and the reading again reads the adjective as the cell found.
void AddCountriesOfAdjectives(const VTable& table, const std::vector<std::string>& leftover,
                              std::vector<std::string>& phrases) {
  const auto add = [&](std::string_view said) {
    for (std::string& country : CountryNamesOfAdjective(table, said)) {
      if (phrases.size() < kMaxLookUpPhrases &&
          std::find(phrases.begin(), phrases.end(), country) == phrases.end()) {
        phrases.push_back(std::move(country));
      }
    }
  };
  for (size_t at = 0; at < leftover.size(); ++at) {
    add(leftover[at]);
    // An adjective of two words ("South African") is left over word by word.
    if (at + 1 < leftover.size()) add(absl::StrCat(leftover[at], " ", leftover[at + 1]));
  }
}

// A place said by its name where a column may hold its code ("Japan" over a column of JP, DE,
// ...): the name as said, and one of its codes as a phrase asked.
struct PlaceCode {
  std::string said;
  std::string code;  // lower-cased, as the look-up asks it
};

// Adds the codes of a country said as `said` (its name, or its adjective): its ISO codes, and
// the sports code of its nation where that differs ("ger" beside "deu"), which results files
// write instead. The look-up finds which of them a column holds.
void AddCountryCodes(std::string_view said, const std::vector<std::string>& iso_codes,
                     std::vector<PlaceCode>& codes) {
  for (const std::string& code : iso_codes) {
    codes.push_back(PlaceCode{std::string(said), absl::AsciiStrToLower(code)});
    const std::string_view sport = OlympicCodeOfIso3(code);
    if (!sport.empty() && sport != code) {
      codes.push_back(PlaceCode{std::string(said), absl::AsciiStrToLower(std::string(sport))});
    }
  }
}

// The codes of the countries and states the phrases name ("jp" of "japan"): a column of codes
// too many to sample holds "JP" where the question says "Japan".
std::vector<PlaceCode> CodesOfPlaceNames(const std::vector<std::string>& phrases) {
  std::vector<PlaceCode> codes;
  for (const std::string& name : phrases) {
    AddCountryCodes(name, PlaceCodesOf(PlaceKind::kCountry, name), codes);
    for (const std::string& code : PlaceCodesOf(PlaceKind::kUsState, name)) {
      codes.push_back(PlaceCode{name, absl::AsciiStrToLower(code)});
    }
  }
  return codes;
}

// "australian athletes" over a column of nationalities too many to sample (AUS, GBR, ...): the
// codes of the one country a word left over is the adjective of, said as the adjective itself,
// which is then asked too. Not where a column may hold languages, which the same adjectives name.
void AddCodesOfAdjectives(const VTable& table, const std::vector<std::string>& leftover,
                          std::vector<std::string>& phrases, std::vector<PlaceCode>& codes) {
  if (KeptMayHoldLanguages(table)) return;
  for (const std::string& word : leftover) {
    std::vector<std::string> iso_codes;
    for (const std::string& country : CountryNamesOfAnyAdjective(word)) {
      for (const std::string& code : PlaceCodesOf(PlaceKind::kCountry, country)) {
        if (std::find(iso_codes.begin(), iso_codes.end(), code) == iso_codes.end()) {
          iso_codes.push_back(code);
        }
      }
    }
    if (iso_codes.empty()) continue;
    const std::string said = absl::AsciiStrToLower(word);
    if (std::find(phrases.begin(), phrases.end(), said) == phrases.end()) {
      if (phrases.size() >= kMaxLookUpPhrases) return;
      phrases.push_back(said);
    }
    AddCountryCodes(said, iso_codes, codes);
  }
}

// Asks the codes beside the phrases, as far as the phrases asked may go.
void AddCodes(const std::vector<PlaceCode>& codes, std::vector<std::string>& phrases) {
  for (const PlaceCode& code : codes) {
    if (phrases.size() >= kMaxLookUpPhrases) return;
    if (std::find(phrases.begin(), phrases.end(), code.code) == phrases.end()) {
      phrases.push_back(code.code);
    }
  }
}

// The index of `phrase` among `phrases`; phrases.size() when it is none of them.
size_t IndexOf(const std::vector<std::string>& phrases, std::string_view phrase) {
  return static_cast<size_t>(std::find(phrases.begin(), phrases.end(), phrase) - phrases.begin());
}

// A place's name said, the column whose code for it the look-up found, and that cell.
struct NamedByCode {
  std::string said;
  std::string column;
  std::string cell;
};

// The place names said whose one code settles as a cell of one column, where the name itself is
// no cell of any column asked: the reading reads the name as that code.
std::vector<NamedByCode> PlacesNamedByCodes(const LookedUp& asked,
                                            const std::vector<std::string>& phrases,
                                            const std::vector<PlaceCode>& codes) {
  std::vector<NamedByCode> named;
  absl::flat_hash_set<std::string> unsure;
  for (const PlaceCode& code : codes) {
    const size_t name_at = IndexOf(phrases, code.said);
    const size_t code_at = IndexOf(phrases, code.code);
    if (name_at == phrases.size() || code_at == phrases.size()) continue;
    if (std::any_of(asked.found.begin(), asked.found.end(),
                    [&](const std::vector<PhraseFound>& column) {
                      return column[name_at].rows > 0 || column[name_at].listed > 0;
                    })) {
      continue;
    }
    for (size_t column = 0; column < asked.columns.size(); ++column) {
      if (!Settles(asked, column, code_at)) continue;
      const auto same = std::find_if(named.begin(), named.end(), [&](const NamedByCode& other) {
        return other.said == code.said;
      });
      if (same != named.end()) {
        unsure.insert(code.said);  // two codes of one name ("Georgia": GE and GA)
        continue;
      }
      named.push_back(
          NamedByCode{code.said, asked.columns[column]->name, *asked.found[column][code_at].cell});
    }
  }
  std::erase_if(named, [&](const NamedByCode& one) { return unsure.contains(one.said); });
  return named;
}

// The copy's columns that hold a code found also hold the place's name as said, so that the
// reading reads the name as a value of that column.
void AddPlaceNamesSaid(Named& named, const VTable& table, const std::vector<NamedByCode>& places) {
  VTable* own = OwnTable(named.vocab, table);
  if (own == nullptr) return;
  for (const NamedByCode& place : places) {
    for (VColumn& column : own->MutableColumns()) {
      if (column.name == place.column) column.samples.push_back(place.said);
    }
  }
}

// The reading's conditions on a place's name, set to its code; a condition said twice, by the
// name and by the code ("Japan (JP)"), is kept once.
void SetPlaceCodes(Choices& choices, const std::vector<NamedByCode>& places) {
  for (std::vector<Filter>* filters : {&choices.filters, &choices.share_of}) {
    for (Filter& filter : *filters) {
      for (const NamedByCode& place : places) {
        if (filter.column != place.column) continue;
        for (nlohmann::json& value : filter.values) {
          if (value.is_string() && EqualFold(value.get<std::string>(), place.said)) {
            value = place.cell;
          }
        }
      }
    }
    std::vector<Filter> kept;
    for (Filter& filter : *filters) {
      const bool repeated = std::any_of(kept.begin(), kept.end(), [&](const Filter& other) {
        return other.column == filter.column && other.op == filter.op &&
               other.values == filter.values;
      });
      if (!repeated) kept.push_back(std::move(filter));
    }
    *filters = std::move(kept);
  }
}

// True when some phrase is a whole cell of a column asked.
bool AnyWholeCell(const std::vector<std::vector<PhraseFound>>& found) {
  return std::any_of(found.begin(), found.end(), [](const std::vector<PhraseFound>& column) {
    return std::any_of(column.begin(), column.end(),
                       [](const PhraseFound& phrase) { return phrase.rows > 0; });
  });
}

// True when a name the reading passed over is said in a list of names, right beside "and",
// "or", "&" or a comma ("Tesla and Lucid cars"): one of the things asked, not the collection's
// own name ("the Harbour Marathon runners").
bool PassedNameListed(std::string_view question, const std::vector<std::string>& passed) {
  if (passed.empty()) return false;
  absl::flat_hash_set<std::string> names;
  for (const std::string& name : passed) names.insert(NormalPhrase(name));
  const std::vector<absl::string_view> words =
      absl::StrSplit(ToAbsl(question), absl::ByAnyChar(" \t\r\n"), absl::SkipEmpty());
  const auto joiner = [&](size_t at) {
    const std::string word = NormalPhrase(TrimPunctuation(ToStd(words[at])));
    return word == "and" || word == "or" || word == "&" || word == "nor";
  };
  for (size_t at = 0; at < words.size(); ++at) {
    const std::string_view written = ToStd(words[at]);
    if (!names.contains(NormalPhrase(TrimPunctuation(written)))) continue;
    const bool before = at > 0 && (joiner(at - 1) || ToStd(words[at - 1]).ends_with(','));
    const bool after = written.ends_with(',') || (at + 1 < words.size() && joiner(at + 1));
    if (before || after) return true;
  }
  return false;
}

// The cells the reading's conditions name.
std::vector<std::string> ValuesRead(const Choices& choices) {
  std::vector<std::string> values;
  for (const Filter& filter : choices.filters) {
    for (const nlohmann::json& value : filter.values) {
      if (value.is_string()) values.push_back(value.get<std::string>());
    }
  }
  return values;
}

// The columns the reading shows or groups by.
std::vector<std::string> ColumnsShown(const Choices& choices) {
  std::vector<std::string> shown = choices.columns;
  for (const Grouping& grouping : choices.groupings) shown.push_back(grouping.column);
  return shown;
}

// True when the reading shows or groups by `column`.
bool GroupsOrShows(const Choices& choices, std::string_view column) {
  const std::vector<std::string> shown = ColumnsShown(choices);
  return std::find(shown.begin(), shown.end(), column) != shown.end();
}

// True when the phrase is said right before a word for the file or list itself ("the bangumi
// list", "the Acme dataset"): the collection's own name.
bool NamesTheFile(std::string_view question, std::string_view phrase) {
  const std::vector<Word> words = WordsOf(question, {});
  for (size_t first = 0; first < words.size(); ++first) {
    for (size_t last = first; last + 1 < words.size() && last - first < kMaxTitleWords; ++last) {
      if (PhraseOf(words, first, last) != phrase) continue;
      const std::string& next = words[last + 1].core;
      for (std::string_view file : {"list", "table", "file", "data", "dataset", "database",
                                    "catalog", "catalogue", "index", "register", "records"}) {
        if (next == file) return true;
      }
    }
  }
  return false;
}

// The reading left unsure because a name it passed over is a cell: the name may be a condition.
Parsed UnsureOfPassedNames(const Parsed& parsed) {
  Parsed unsure = parsed;
  unsure.complete = false;
  unsure.leftover = parsed.passed_names;
  return unsure;
}

// The reading with the unsampled values the question names, as ReadUnsampledValues; where
// `slip` is given, it is set to the one cell a phrase held nowhere names typed with a slip.
std::optional<Parsed> ReadNamedValues(const Context& ctx, const plugin::Source& source,
                                      const Vocab& vocab, const store::User* user,
                                      std::string_view question, const Calendar& calendar,
                                      const Parsed& parsed, std::optional<ShortName>* slip) {
  // A complete reading that passed over a name of the collection is asked about that name only.
  const bool names_passed = parsed.complete && !parsed.passed_names.empty();
  if (parsed.complete && !names_passed) return std::nullopt;
  const VTable* table = TableRead(vocab, parsed.choices);
  if (table == nullptr) return std::nullopt;
  // Someone whose role masks personal columns would learn from the answer which names stand
  // in them: no look-up of those for them.
  const bool sees_personal = access::SeesPersonal(user);
  // Beside the words left over, the names an incomplete reading passed over are asked too: a
  // cell one of them names may be kept together with the cells found ("Tesla and Rivian cars").
  std::vector<std::string> asked_words = parsed.passed_names;
  if (!names_passed) {
    asked_words.insert(asked_words.end(), parsed.leftover.begin(), parsed.leftover.end());
  }
  std::vector<std::string> phrases =
      CandidatePhrases(question, asked_words, ValuesRead(parsed.choices));
  // The codes of the places the question names itself, not of those its adjectives name.
  std::vector<PlaceCode> place_codes =
      names_passed ? std::vector<PlaceCode>() : CodesOfPlaceNames(phrases);
  if (!names_passed) {
    AddCountriesOfAdjectives(*table, parsed.leftover, phrases);
    AddCodesOfAdjectives(*table, parsed.leftover, phrases, place_codes);
  }
  if (phrases.empty()) return std::nullopt;
  std::vector<const VColumn*> columns = ColumnsToLookUp(*table, sees_personal, phrases);
  // They are asked of the columns the names are: a column whose samples hold every name said
  // holds no code of one.
  AddCodes(place_codes, phrases);
  const bool wide = columns.size() > kMaxLookUpColumns;
  // The sweep of a wide table reads every cell of its columns once: only within a budget, and
  // only where the rows are known.
  if (columns.empty() ||
      (wide && (table->rows <= 0 ||
                table->rows > kMaxLookUpCells / static_cast<int64_t>(columns.size())))) {
    return std::nullopt;
  }
  std::optional<SqlDialect> dialect;
  try {
    dialect =
        SqlDialect::For(vocab.dialect.engine, vocab.dialect.quote_left, vocab.dialect.quote_right);
  } catch (const InvalidArgument&) {
    return std::nullopt;  // an engine no SQL is written for has no look-up either
  }
  // Every column a part of a hyphenated word may be a whole cell of ("Fire" of "Fire-type").
  const std::vector<const VColumn*> unsampled = columns;
  const std::vector<std::string> parts =
      names_passed ? std::vector<std::string>() : LeftoverParts(parsed.leftover, question, phrases);
  if (wide) {
    std::optional<std::vector<const VColumn*>> holding =
        ColumnsHoldingAny(ctx, source, *dialect, *table, columns, phrases);
    if (!holding || (holding->empty() && parts.empty())) return std::nullopt;
    columns = *std::move(holding);
  }
  std::vector<std::vector<PhraseFound>> found;
  for (const VColumn* column : columns) {
    std::optional<std::vector<PhraseFound>> held =
        LookUp(ctx, source, *dialect, *table, *column, phrases);
    if (!held) return std::nullopt;
    found.push_back(*std::move(held));
  }
  // A name passed over that no cell is may still be an element of a column's lists.
  const bool passed_are_cells = !names_passed || AnyWholeCell(found);
  if (!names_passed) {
    KeepNumbersToReadRows(ctx, source, *dialect, *table, columns, phrases, parsed.choices, found);
  }
  const std::vector<bool> same_rows =
      HeldOnSameRows(ctx, source, *dialect, *table, columns, phrases, found);
  const std::vector<std::string> shown = ColumnsShown(parsed.choices);
  LookedUp asked{.table = *table,
                 .columns = columns,
                 .found = found,
                 .question = question,
                 .same_rows = &same_rows,
                 .sees_personal = sees_personal,
                 .phrases = &phrases,
                 .shown = &shown};
  std::optional<Named> named = passed_are_cells ? WithFoundCells(vocab, asked) : std::nullopt;
  const std::vector<NamedByCode> places =
      named ? PlacesNamedByCodes(asked, phrases, place_codes) : std::vector<NamedByCode>();
  if (named) AddPlaceNamesSaid(*named, *table, places);
  std::optional<ShortName> short_name;
  if (!named && passed_are_cells) {
    short_name = NameSaidShort(ctx, source, *dialect, asked, phrases);
    if (short_name) named = WithShortName(vocab, asked, *short_name);
  }
  // Where this reading fails, a name no cell holds may be one typed with a slip: the caller
  // reads the question again with the cell in its place.
  const auto weigh_slips = [&] {
    if (slip != nullptr && !names_passed) {
      *slip = NameTypedWithSlip(ctx, source, *dialect, asked, phrases);
    }
  };
  std::optional<ListElement> element;
  if (!named && !passed_are_cells) {
    element = ElementOfLists(ctx, source, *dialect, asked, phrases, {}, unsampled);
    // The name of the file itself ("the bangumi list") is no element asked for.
    if (!element || NamesTheFile(question, element->said)) {
      weigh_slips();
      return std::nullopt;
    }
    named = WithListElement(vocab, *table, *element);
  } else if (!named && !names_passed) {
    element = ElementOfLists(ctx, source, *dialect, asked, phrases, parts, unsampled);
    if (element) named = WithListElement(vocab, *table, *element);
  }
  if (!named) {
    weigh_slips();
    return names_passed ? std::optional(UnsureOfPassedNames(parsed)) : std::nullopt;
  }
  Parsed reread = Parse(named->vocab, question, calendar);
  if (short_name) SetShortNameCell(reread.choices, *short_name);
  SetPlaceCodes(reread.choices, places);
  // The cells found are of the table asked: a reading of another table does not name them.
  const VTable* read = named->vocab.Table(reread.choices.table);
  // A name still passed over in a list beside the cells found is one the data lacks ("Tesla and
  // Lucid cars"): the figure of the cells found alone would not be the one asked.
  if (!reread.complete || PassedNameListed(question, reread.passed_names) || read == nullptr ||
      read->ref != table->ref ||
      !NamesRowsSurely(reread.choices, named->added, reread.one_value_asked,
                       SaysAddedUp(question))) {
    weigh_slips();
    return names_passed ? std::optional(UnsureOfPassedNames(parsed)) : std::nullopt;
  }
  // A list is no value to group by or show: the rows are kept to those whose lists hold it.
  if (element && (GroupsOrShows(reread.choices, element->column->name) ||
                  !SetListElement(reread.choices, *element))) {
    return std::nullopt;
  }
  return reread;
}

// The question with `said` (lower-cased, its words one blank apart) put right to `cell` where
// its words stand, as whole words, once; nullopt when they do not.
std::optional<std::string> WithCellSaid(std::string_view question, std::string_view said,
                                        std::string_view cell) {
  const std::string lower = Lower(question);
  const size_t at = lower.find(said);
  if (at == std::string::npos || lower.find(said, at + 1) != std::string::npos) {
    return std::nullopt;
  }
  const auto word_char = [&](size_t index) {
    return absl::ascii_isalnum(static_cast<unsigned char>(lower[index]));
  };
  const size_t end = at + said.size();
  if ((at > 0 && word_char(at - 1)) || (end < lower.size() && word_char(end))) return std::nullopt;
  return absl::StrCat(ToAbsl(question.substr(0, at)), ToAbsl(cell), ToAbsl(question.substr(end)));
}

}  // namespace

std::optional<Parsed> ReadUnsampledValues(const Context& ctx, const plugin::Source& source,
                                          const Vocab& vocab, const store::User* user,
                                          std::string_view question, const Calendar& calendar,
                                          const Parsed& parsed) {
  std::optional<ShortName> slip;
  std::optional<Parsed> read =
      ReadNamedValues(ctx, source, vocab, user, question, calendar, parsed, &slip);
  if (read || !slip) return read;
  // A name typed with a slip is read as the one cell near it, and the card says so.
  const std::optional<std::string> mended = WithCellSaid(question, slip->said, slip->cell);
  if (!mended) return std::nullopt;
  const Parsed reparsed = Parse(vocab, *mended, calendar);
  std::optional<Parsed> reread =
      reparsed.complete && reparsed.passed_names.empty()
          ? std::optional(reparsed)
          : ReadNamedValues(ctx, source, vocab, user, *mended, calendar, reparsed, nullptr);
  if (!reread) return std::nullopt;
  reread->choices.notes.push_back(absl::StrCat("“", slip->said, "” read as ", slip->cell));
  return reread;
}

}  // namespace ks::answer
