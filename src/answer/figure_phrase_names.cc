#include "answer/figure_phrase_names.h"

#include <absl/strings/ascii.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>

#include "answer/ascii.h"
#include "answer/table_terms.h"
#include "answer/unit_words.h"
#include "answer/words.h"

namespace ks::answer {
namespace {

using std::string_view_literals::operator""sv;

// The words after which a figure is named.
constexpr std::string_view kAggregationWords[] = {
    "average", "avg",      "mean",    "median",  "total",   "highest",  "lowest",
    "largest", "smallest", "biggest", "maximum", "minimum", "cheapest", "greatest",
};

// Stop words that may stand inside a figure's phrase: the reader passes over them anyway.
constexpr std::string_view kPhraseStopWords[] = {"overall", "value", "values"};

// What a figure is counted per: "per million tokens", "per 100K". "Per capita" and "per hour"
// ask for a figure divided by another, not for a unit.
constexpr std::string_view kPerAmounts[] = {"million", "thousand", "billion", "hundred",
                                            "100k",    "10k",      "1k",      "1m",
                                            "100",     "1000",     "10000",   "100000"};

// The things a "per <amount>" may count ("per million tokens", "per 100K people").
constexpr std::string_view kCountedThings[] = {"tokens",    "people",      "persons",
                                               "residents", "inhabitants", "population",
                                               "words",     "characters",  "units"};

// The units a figure is given "in" ("the median context window, in tokens").
constexpr std::string_view kInUnits[] = {
    "tokens", "dollars", "usd",   "euros", "eur",     "cents",   "seconds", "minutes", "hours",
    "bytes",  "kb",      "mb",    "gb",    "km",      "miles",   "meters",  "metres",  "kg",
    "grams",  "percent", "years", "days",  "degrees", "celsius", "pixels"};

// The money a price may be said in before it ("the average gold cost" of a game's items).
constexpr std::string_view kMoneyWords[] = {"dollar", "euro", "gold", "coin", "credit"};

// Words a figure is asked for by in place of a word of its name.
struct Synonym {
  std::string_view said;
  std::string_view named;
};
constexpr Synonym kSynonyms[] = {{"price", "cost"}, {"cost", "price"}};

// Words of a name that make the column a rate, so that "rate" asks for it.
constexpr std::string_view kRateWords[] = {"percent", "pct", "percentage", "rate", "ratio"};

// Words of a name that make the column a price, so that "hourly" may ask for it.
constexpr std::string_view kPriceWords[] = {"price", "cost", "fee", "charge",
                                            "rate",  "pay",  "wage"};

// Endings a word takes and still says the same thing ("vaccinated", "vaccination").
constexpr std::string_view kSameEndings[] = {"", "e", "ed", "ing", "ion", "ation", "ment"};

// Words a phrase cannot be longer than: a figure is named in a few.
constexpr size_t kLongestPhrase = 7;

template <size_t kSize>
bool In(const std::string_view (&words)[kSize], std::string_view word) {
  return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

bool WordByte(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte >= 0x80;
}

// One word of the question: letters and digits, with "-" or "'" between them ("on-demand").
struct Token {
  size_t a = 0;
  size_t b = 0;
  std::string_view text;
  bool after_mark = false;   // something else than blanks stands before it
  bool after_comma = false;  // that something is a comma alone
};

std::vector<Token> Tokens(std::string_view lowered) {
  std::vector<Token> tokens;
  size_t gap_start = 0;
  for (size_t at = 0; at < lowered.size();) {
    if (!WordByte(static_cast<unsigned char>(lowered[at]))) {
      ++at;
      continue;
    }
    const size_t start = at;
    while (at < lowered.size()) {
      const auto byte = static_cast<unsigned char>(lowered[at]);
      const bool joiner = (byte == '-' || byte == '\'') && at + 1 < lowered.size() &&
                          WordByte(static_cast<unsigned char>(lowered[at + 1]));
      if (!WordByte(byte) && !joiner) break;
      ++at;
    }
    const std::string_view gap = lowered.substr(gap_start, start - gap_start);
    const size_t marks = std::count_if(gap.begin(), gap.end(), [](char c) { return c != ' '; });
    tokens.push_back({.a = start,
                      .b = at,
                      .text = lowered.substr(start, at - start),
                      .after_mark = marks > 0,
                      .after_comma = marks == 1 && gap.find(',') != std::string_view::npos});
    gap_start = at;
  }
  return tokens;
}

// The word without a plural ending ("cases" -> "case", "counties" -> "county").
std::string_view Singular(std::string_view word, std::string& kept) {
  if (word.size() > 4 && word.ends_with("ies")) {
    kept = std::string(word.substr(0, word.size() - 3)) + "y";
    return kept;
  }
  if (word.size() > 3 && word.ends_with('s') && !word.ends_with("ss") && !word.ends_with("us")) {
    return word.substr(0, word.size() - 1);
  }
  return word;
}

// True when the two words say the same thing in other forms ("movement" and "move").
bool SameStem(std::string_view x, std::string_view y) {
  // The singular keeps the first letter: words that differ there share no stem. Most pairs end
  // here, before any singular is made.
  if (x.empty() || y.empty() || x.front() != y.front()) return false;
  std::string x_kept;
  std::string y_kept;
  x = Singular(x, x_kept);
  y = Singular(y, y_kept);
  if (x == y) return true;
  // A short stem takes an ending on one side only ("move", "movement"): "state" and "station"
  // share four letters and nothing else.
  constexpr size_t kShortestStem = 4;
  constexpr size_t kShortestSharedStem = 6;
  size_t common = 0;
  while (common < x.size() && common < y.size() && x[common] == y[common]) ++common;
  const std::string_view x_end = x.substr(common);
  const std::string_view y_end = y.substr(common);
  if (common < kShortestStem || !In(kSameEndings, x_end) || !In(kSameEndings, y_end)) return false;
  return x_end.empty() || y_end.empty() || common >= kShortestSharedStem;
}

// The non-empty parts of `text` between any of the `breaks`.
std::vector<std::string> SplitAt(std::string_view text, std::string_view breaks) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t stop = std::min(text.find_first_of(breaks, start), text.size());
    if (stop > start) parts.emplace_back(text.substr(start, stop - start));
    start = stop + 1;
  }
  return parts;
}

std::vector<std::string> SplitWords(std::string_view words) { return SplitAt(words, " -_."); }

bool HoldsStem(const std::vector<std::string>& words, std::string_view word) {
  return std::any_of(words.begin(), words.end(),
                     [&](const std::string& own) { return SameStem(own, word); });
}

// The span of a phrase: its word tokens, then the unit tokens it ends with.
struct Phrase {
  size_t first = 0;  // token index
  size_t words_end = 0;
  size_t end = 0;  // past the unit tokens
};

// What the table says that a phrase is weighed against, worked out once per question.
struct TableWords {
  struct Figure {
    const VColumn* column = nullptr;
    std::vector<std::string> words;
  };
  std::vector<Figure> figures;                   // the visible number columns
  std::vector<std::vector<std::string>> names;   // the words of every visible column
  std::unordered_set<std::string> whole_names;   // the names of the columns of no figure
  std::unordered_set<std::string> value_words;   // the question's words short text cells hold
  std::unordered_set<std::string> whole_values;  // the question's words that are whole cells
  std::vector<std::string> table_words;          // the words of the table's name and label
  bool has_time = false;                         // a date or time column
};

// A cell of more words than this is prose, not a category.
constexpr size_t kLongestCategory = 3;

// Calls `visit` with each word of a cell split as column names are, and with whether the cell
// is that one word; does nothing for a cell of prose. Allocates nothing: it runs for every cell.
template <class Visit>
void CategoryWords(std::string_view cell, const Visit& visit) {
  const auto breaks = [](char c) {
    return c == ' ' || c == '-' || c == '_' || c == '.' || c == '\t';
  };
  size_t count = 0;
  bool in_word = false;
  for (const char c : cell) {
    if (breaks(c)) {
      in_word = false;
    } else if (!in_word) {
      in_word = true;
      if (++count > kLongestCategory) return;
    }
  }
  size_t start = 0;
  for (size_t at = 0; at <= cell.size(); ++at) {
    if (at < cell.size() && !breaks(cell[at])) continue;
    if (at > start) visit(cell.substr(start, at - start), count == 1);
    start = at + 1;
  }
}

// The table's words a phrase is weighed against. Of the short text cells only the phrases'
// own words are kept: every cell's words made into sets on every question cost more than the
// reading itself.
TableWords WordsOf(const VTable& table, const std::vector<Token>& tokens,
                   const std::vector<Phrase>& phrases) {
  TableWords out;
  // The phrases' words, and the parts of their hyphened ones ("on-demand"), as asked about.
  std::vector<std::string> asked;
  std::vector<bool> first_letters(256, false);
  for (const Phrase& phrase : phrases) {
    for (size_t at = phrase.first; at < phrase.end; ++at) {
      const std::string_view text = tokens[at].text;
      asked.emplace_back(text);
      if (text.find_first_of("-'") != std::string_view::npos) {
        for (std::string& part : SplitAt(text, "-'")) asked.push_back(std::move(part));
      }
    }
  }
  for (const std::string& word : asked) {
    if (!word.empty()) first_letters[static_cast<unsigned char>(word.front())] = true;
  }
  const auto note_word = [&](std::string_view word, bool whole) {
    if (!first_letters[static_cast<unsigned char>(
            absl::ascii_tolower(static_cast<unsigned char>(word.front())))]) {
      return;
    }
    for (const std::string& one : asked) {
      if (!EqualFold(word, one)) continue;
      out.value_words.insert(one);
      if (whole) out.whole_values.insert(one);
    }
  };
  for (const VColumn& column : table.Columns()) {
    if (column.hidden) continue;
    std::vector<std::string> words = SplitWords(column.words);
    if (column.kind != "number"sv) {
      out.whole_names.insert(column.words);
      out.whole_names.insert(NormalPhrase(column.chat));
    }
    if (column.kind == "date"sv || column.role == "date"sv || HoldsStem(words, "time") ||
        HoldsStem(words, "hour")) {
      out.has_time = true;
    }
    if (column.kind == "number"sv && column.role != "id"sv && !column.personal) {
      out.figures.push_back({&column, words});
    }
    out.names.push_back(std::move(words));
    if (column.kind != "text"sv || column.personal) continue;
    for (const std::string& sample : column.samples) CategoryWords(sample, note_word);
  }
  for (std::string_view name : {std::string_view(table.name), std::string_view(table.label)}) {
    for (std::string& word : SplitWords(NormalPhrase(Words(name)))) {
      out.table_words.push_back(std::move(word));
    }
  }
  return out;
}

// How many visible columns hold `word` in their names.
size_t ColumnsHolding(const TableWords& table, std::string_view word) {
  return std::count_if(
      table.names.begin(), table.names.end(),
      [&](const std::vector<std::string>& words) { return HoldsStem(words, word); });
}

// A word said before a figure that the reading may pass over: a qualifier many columns share
// ("base" of base_health, base_mana...), or a compound of words the table says nothing of
// ("on-demand"). A plain word the table does not know ("national") may choose rows the reading
// cannot see, and a word one other column holds, a cell's word or a number is that column's or
// that cell's.
bool NamesNothing(const TableWords& table, std::string_view token) {
  constexpr size_t kFamily = 2;
  const std::vector<std::string> parts = SplitAt(token, "-'");
  if (parts.size() == 1) {
    return !table.value_words.contains(parts.front()) &&
           ColumnsHolding(table, parts.front()) >= kFamily;
  }
  bool any = false;
  for (const std::string& part : parts) {
    if (IsStopWord(part)) continue;
    if (IsNumber(part) || table.value_words.contains(part) || ColumnsHolding(table, part) != 0) {
      return false;
    }
    any = true;
  }
  return any;
}

// A word of money the table does not otherwise know, said before a price ("the gold cost").
bool IsMoneyWord(const TableWords& table, std::string_view word) {
  return In(kMoneyWords, word) && !table.value_words.contains(std::string(word)) &&
         ColumnsHolding(table, word) == 0;
}

// The tokens of "per <amount> [<things>]" from `at` (the "per"); `at` when there are none.
size_t PerUnitEnd(const std::vector<Token>& tokens, size_t at) {
  if (at + 1 >= tokens.size() || tokens[at + 1].after_mark ||
      !In(kPerAmounts, tokens[at + 1].text)) {
    return at;
  }
  if (at + 2 < tokens.size() && !tokens[at + 2].after_mark &&
      In(kCountedThings, tokens[at + 2].text)) {
    return at + 3;
  }
  return at + 2;
}

// The phrase after the aggregation word at `at`, up to a word that starts a condition or a
// grouping, a mark or another aggregation word; a "per" or "in" of a unit closes it.
Phrase PhraseAfter(const std::vector<Token>& tokens, size_t at) {
  Phrase phrase{.first = at + 1, .words_end = at + 1, .end = at + 1};
  for (size_t next = at + 1; next < tokens.size() && next - at <= kLongestPhrase; ++next) {
    const Token& token = tokens[next];
    const bool unit_after_in = token.text == "in"sv && next + 1 < tokens.size() &&
                               !tokens[next + 1].after_mark && In(kInUnits, tokens[next + 1].text);
    if (token.after_mark && !(token.after_comma && unit_after_in)) break;
    if (unit_after_in) {
      phrase.end = next + 2;
      return phrase;
    }
    if (token.text == "per"sv) {
      phrase.end = PerUnitEnd(tokens, next);
      return phrase;
    }
    if (IsStopWord(token.text) && !In(kPhraseStopWords, token.text)) break;
    phrase.words_end = next + 1;
    phrase.end = next + 1;
  }
  return phrase;
}

// How well one figure fits the words of a phrase.
struct Fit {
  bool fits = false;
  int named = 0;  // words said in the figure's own name
};

// The words of the name that make the figure a rate ("percent", the "100k" of "per 100K"), so
// that "rate" asks for it; none when it is no rate.
std::vector<size_t> RateWords(const std::vector<std::string>& words) {
  std::vector<size_t> rate;
  for (size_t at = 0; at < words.size(); ++at) {
    if (In(kRateWords, words[at])) rate.push_back(at);
    // "Cases per 100K": a figure counted per so many is a rate.
    if (words[at] == "per"sv && at + 1 < words.size() && In(kPerAmounts, words[at + 1])) {
      rate.push_back(at + 1);
    }
  }
  return rate;
}

bool IsPriceFigure(const std::vector<std::string>& words) {
  return std::any_of(words.begin(), words.end(),
                     [](const std::string& word) { return In(kPriceWords, word); });
}

// The word of the name that `said` stands for ("cost" for "price"); npos when none.
size_t SynonymIn(const std::vector<std::string>& words, std::string_view said) {
  for (const Synonym& synonym : kSynonyms) {
    if (!SameStem(synonym.said, said)) continue;
    for (size_t at = 0; at < words.size(); ++at) {
      if (SameStem(words[at], synonym.named)) return at;
    }
  }
  return std::string_view::npos;
}

// Marks the words of the name that are `said`; false when none is.
bool MarkSaid(const std::vector<std::string>& words, std::string_view said,
              std::vector<char>& covered) {
  bool any = false;
  for (size_t at = 0; at < words.size(); ++at) {
    if (SameStem(words[at], said)) covered[at] = any = true;
  }
  return any;
}

// Whether a word of a unit belongs to this figure or to no column: a unit another column is
// named by ("tokens" beside token_limit) is that column's.
bool UnitIsFree(const TableWords& table, const std::vector<std::string>& words,
                std::string_view unit) {
  return HoldsStem(words, unit) || IsNumber(unit) || ColumnsHolding(table, unit) == 0;
}

// Whether the phrase says the figure's name whole but for one word, and more of it than not
// ("context window" of context_window_token_limit): a word or two of a long name is another
// thing ("loss" of equity_earnings_loss_unconsolidated_subsidiary).
bool SaysMostOf(const std::vector<std::string>& words, const std::vector<char>& covered) {
  size_t said = 0;
  size_t unsaid = 0;
  for (size_t at = 0; at < words.size(); ++at) {
    if (IsStopWord(words[at])) continue;
    ++(covered[at] ? said : unsaid);
  }
  return unsaid <= 1 && said > unsaid;
}

// True when the figure's name carries a unit and `unit` is another ("in kg" of a mass in g):
// the file does not hold the figure so.
bool SaysOtherUnit(const std::vector<std::string>& words, std::string_view unit) {
  const std::string_view said = UnitSaid(unit);
  if (said.empty()) return false;
  std::string name;
  for (const std::string& word : words) name += name.empty() ? word : " " + word;
  const std::vector<std::string_view> units = NameUnits(name);
  return !units.empty() && std::find(units.begin(), units.end(), said) == units.end();
}

Fit FitOf(const TableWords& table, const TableWords::Figure& figure,
          const std::vector<Token>& tokens, const Phrase& phrase) {
  Fit fit;
  std::vector<char> covered(figure.words.size(), 0);
  bool said_one_letter = false;
  for (size_t at = phrase.first; at < phrase.words_end; ++at) {
    const std::string_view word = tokens[at].text;
    const bool one_letter_before = said_one_letter;
    said_one_letter = false;
    if (MarkSaid(figure.words, word, covered)) {
      ++fit.named;
      said_one_letter = word.size() == 1;
      continue;
    }
    if (const size_t named = SynonymIn(figure.words, word); named != std::string_view::npos) {
      covered[named] = true;
      continue;
    }
    const std::vector<size_t> rate =
        word == "rate"sv ? RateWords(figure.words) : std::vector<size_t>();
    if (!rate.empty()) {
      for (size_t named : rate) covered[named] = true;
      continue;
    }
    if ((word == "value"sv || word == "values"sv) && one_letter_before) continue;
    if (word == "overall"sv) continue;
    // "the hourly price" of a table with no time in it is the price by the hour.
    const bool price = IsPriceFigure(figure.words);
    if (word == "hourly"sv && price && !table.has_time) continue;
    if (HoldsStem(table.table_words, word) && ColumnsHolding(table, word) == 0) continue;
    if (fit.named == 0 && (NamesNothing(table, word) || (price && IsMoneyWord(table, word)))) {
      continue;
    }
    return Fit{};
  }
  // "Per million tokens" is the unit of a price or a rate the file already gives so; of another
  // figure ("cases per 100K" over a count) it asks for a division the file does not hold.
  const bool given_per = IsPriceFigure(figure.words) || !RateWords(figure.words).empty();
  for (size_t at = phrase.words_end; at < phrase.end; ++at) {
    const std::string_view word = tokens[at].text;
    if (word == "per"sv || word == "in"sv) continue;
    if (tokens[at - 1].text == "in"sv && SaysOtherUnit(figure.words, word)) return Fit{};
    if (!UnitIsFree(table, figure.words, word)) return Fit{};
    if (MarkSaid(figure.words, word, covered)) {
      ++fit.named;
    } else if (tokens[phrase.words_end].text == "per"sv && !given_per) {
      return Fit{};
    }
  }
  fit.fits = fit.named > 0 && SaysMostOf(figure.words, covered);
  return fit;
}

// A leading word that is a cell or the whole name of a column of no figure keeps its own
// reading ("county" of County); a figure's name before another fits neither.
bool HasOwnReading(const TableWords& table, std::string_view word) {
  const std::string key(word);
  return table.whole_values.contains(key) || table.whole_names.contains(key);
}

// The one figure the phrase names; null when none or several fit.
const VColumn* FigureNamed(const TableWords& table, const std::vector<Token>& tokens,
                           const Phrase& phrase) {
  const VColumn* best = nullptr;
  int best_named = 0;
  bool tied = false;
  size_t fitting = 0;
  for (const TableWords::Figure& figure : table.figures) {
    const Fit fit = FitOf(table, figure, tokens, phrase);
    if (!fit.fits) continue;
    ++fitting;
    if (fit.named > best_named) {
      best = figure.column;
      best_named = fit.named;
      tied = false;
    } else if (fit.named == best_named) {
      tied = true;
    }
  }
  // A phrase two figures fit is asked of neither, even when one fits better.
  if (tied || fitting != 1) return nullptr;
  return best;
}

}  // namespace

std::vector<std::vector<std::string>> FigureWordsOf(const VTable& table) {
  std::vector<std::vector<std::string>> figures;
  for (const VColumn& column : table.Columns()) {
    if (!column.hidden && column.kind == "number"sv && column.role != "id"sv && !column.personal) {
      figures.push_back(SplitWords(column.words));
    }
  }
  return figures;
}

struct FigurePhrases::Read {
  std::vector<Token> tokens;
  std::vector<Phrase> phrases;
  // Of each phrase, the indices of its word tokens that may name a figure: neither a number nor
  // a stop word ("3" of price_3, "of"). Asked once per question, not once per table.
  std::vector<std::vector<size_t>> naming;
};

FigurePhrases::FigurePhrases(std::string_view lowered) : lowered_(lowered) {
  std::vector<Token> tokens = Tokens(lowered);
  // One word alone is a name the column's own terms read, or too little to go by.
  std::vector<Phrase> phrases;
  for (size_t at = 0; at < tokens.size(); ++at) {
    if (!In(kAggregationWords, tokens[at].text)) continue;
    const Phrase phrase = PhraseAfter(tokens, at);
    if (phrase.first < phrase.words_end && phrase.end - phrase.first >= 2) {
      phrases.push_back(phrase);
    }
  }
  if (phrases.empty()) return;
  std::vector<std::vector<size_t>> naming;
  naming.reserve(phrases.size());
  for (const Phrase& phrase : phrases) {
    std::vector<size_t>& words = naming.emplace_back();
    for (size_t at = phrase.first; at < phrase.words_end; ++at) {
      if (!IsNumber(tokens[at].text) && !IsStopWord(tokens[at].text)) words.push_back(at);
    }
  }
  read_ =
      std::make_unique<const Read>(Read{std::move(tokens), std::move(phrases), std::move(naming)});
}

FigurePhrases::~FigurePhrases() = default;

std::vector<FigurePhraseName> FigurePhrases::NamesIn(const VTable& table) const {
  std::vector<FigurePhraseName> names;
  if (read_ == nullptr) return names;
  const std::vector<Token>& tokens = read_->tokens;
  const std::string_view lowered = lowered_;
  // A figure fits only a phrase that says a word of its name: the table's cells are looked
  // through only for a phrase that does, which most phrases over most tables do not.
  const std::vector<std::vector<std::string>>& figure_names = table.Terms().figure_words;
  const auto says_a_figure = [&](size_t index) {
    for (const size_t at : read_->naming[index]) {
      for (const std::vector<std::string>& name : figure_names) {
        if (HoldsStem(name, tokens[at].text)) return true;
      }
    }
    return false;
  };
  std::vector<Phrase> phrases;
  for (size_t index = 0; index < read_->phrases.size(); ++index) {
    if (says_a_figure(index)) phrases.push_back(read_->phrases[index]);
  }
  if (phrases.empty()) return names;
  const TableWords words = WordsOf(table, tokens, phrases);
  for (Phrase phrase : phrases) {
    while (phrase.first < phrase.words_end && HasOwnReading(words, tokens[phrase.first].text)) {
      ++phrase.first;
    }
    if (phrase.first == phrase.words_end || phrase.end - phrase.first < 2) continue;
    const VColumn* column = FigureNamed(words, tokens, phrase);
    if (column == nullptr) continue;
    std::string said(
        lowered.substr(tokens[phrase.first].a, tokens[phrase.end - 1].b - tokens[phrase.first].a));
    if (said == column->words || said == NormalPhrase(column->chat)) continue;
    names.push_back({column, std::move(said)});
  }
  return names;
}

std::vector<FigurePhraseName> FigurePhraseNames(const VTable& table, std::string_view lowered) {
  return FigurePhrases(lowered).NamesIn(table);
}

}  // namespace ks::answer
