#include "answer/words.h"

#include <absl/container/flat_hash_set.h>
#include <absl/container/inlined_vector.h>
#include <absl/strings/ascii.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "answer/accents.h"
#include "answer/ascii.h"
#include "answer/everyday_column_names.h"
#include "answer/field_tail_names.h"
#include "answer/figure_phrase_names.h"
#include "answer/filter_values.h"
#include "answer/head_word_names.h"
#include "answer/heading_asides.h"
#include "answer/irregular_plurals.h"
#include "answer/place_names.h"
#include "answer/short_names.h"
#include "answer/table_terms.h"
#include "answer/text_duration_forms.h"
#include "answer/trade_names.h"
#include "answer/unit_names.h"
#include "answer/word_form_names.h"
#include "answer/written_form_names.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer {
namespace {

// The kind and role tests run on every column of every question: a view compares sizes first.
using std::string_view_literals::operator""sv;

constexpr std::string_view kStopWords[] = {
    "a",          "an",       "the",     "of",        "in",        "on",        "for",
    "to",         "by",       "per",     "each",      "every",     "and",       "or",
    "with",       "what",     "which",   "who",       "whom",      "whose",     "how",
    "many",       "much",     "is",      "are",       "was",       "were",      "be",
    "been",       "being",    "do",      "does",      "did",       "show",      "me",
    "tell",       "give",     "list",    "please",    "our",       "we",        "us",
    "my",         "i",        "you",     "your",      "it",        "its",       "this",
    "that",       "these",    "those",   "there",     "their",     "them",      "they",
    "all",        "any",      "some",    "from",      "at",        "as",        "into",
    "during",     "between",  "than",    "then",      "so",        "total",     "totals",
    "number",     "numbers",  "value",   "values",    "amount",    "amounts",   "count",
    "counts",     "sum",      "average", "avg",       "overall",   "get",       "gets",
    "find",       "see",      "let",     "can",       "could",     "would",     "should",
    "will",       "want",     "need",    "know",      "about",     "have",      "has",
    "had",        "having",   "just",    "only",      "also",      "ever",      "over",
    "under",      "across",   "same",    "one",       "ones",      "cent",      "percentage",
    "share",      "most",     "top",     "highest",   "lowest",    "largest",   "smallest",
    "biggest",    "best",     "worst",   "more",      "less",      "up",        "down",
    "chart",      "graph",    "table",   "breakdown", "split",     "wise",      "rupees",
    "inr",        "rs",       "usd",     "dollars",   "figure",    "figures",   "data",
    "report",     "trend",    "monthly", "weekly",    "yearly",    "quarterly", "daily",
    "time",       "period",   "periods", "vs",        "versus",    "compare",   "compared",
    "comparison", "against",  "change",  "changed",   "growth",    "grow",      "grew",
    "rise",       "fell",     "rose",    "drop",      "declined",  "decline",   "increase",
    "decrease",   "doing",    "done",    "made",      "make",      "makes",     "last",
    "previous",   "current",  "year",    "years",     "month",     "months",    "quarter",
    "quarters",   "week",     "weeks",   "day",       "days",      "fy",        "financial",
    "fiscal",     "calendar", "far",     "date",      "dates",     "till",      "until",
    "since",      "before",   "after",   "through",   "including", "include",   "excluding",
    "exclude",    "except",   "without", "not",       "counting",  "other",     "all-time",
    "whole",      "entire",   "full",    "greatest",  "least",     "fewest",    "file",
    "dataset",
};

const absl::flat_hash_set<std::string_view>& StopWords() {
  static const absl::flat_hash_set<std::string_view> kSet(std::begin(kStopWords),
                                                          std::end(kStopWords));
  return kSet;
}

bool WordByte(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '_' ||
         byte >= 0x80;
}

bool Space(unsigned char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f' ||
         byte == '\v';
}

// Appends the code point as UTF-8.
void AppendUtf8(std::string& out, UChar32 c) {
  char buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  UBool error = false;
  U8_APPEND(buffer, length, U8_MAX_LENGTH, c, error);
  if (!error) out.append(buffer, static_cast<size_t>(length));
}

// The normal form of a text with characters outside ASCII: Latin accents folded too, so that a
// word matches whether it is written with them or without.
void NormalUnicodeInto(std::string_view text, std::string& out, bool fold_accents = true) {
  out.clear();
  bool pending_blank = false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t at = 0; at < length;) {
    const int32_t start = at;
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    if (c >= 0 && u_isUWhiteSpace(c)) {
      pending_blank = !out.empty();
      continue;
    }
    if (pending_blank) out.push_back(' ');
    pending_blank = false;
    if (c < 0) {
      out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(at - start)));
      continue;
    }
    const auto lower = static_cast<char32_t>(u_tolower(c));
    if (fold_accents && CombiningAccent(lower)) continue;
    std::string_view plain;
    if (fold_accents) plain = FoldedLetter(lower);
    if (fold_accents && plain.empty()) plain = StraightQuote(lower);
    if (!plain.empty()) {
      out.append(plain);
    } else {
      AppendUtf8(out, static_cast<UChar32>(lower));
    }
  }
}

// The normal form into `out`, reusing its storage. Every term of a vocabulary passes here for
// every question, so plain ASCII takes a single pass without allocating. True when the text is
// plain ASCII.
bool NormalInto(std::string_view text, std::string& out) {
  out.resize(text.size());
  char* write = out.data();
  size_t length = 0;
  bool pending_blank = false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      NormalUnicodeInto(text, out);
      return false;
    }
    if (byte <= ' ' && Space(byte)) {
      pending_blank = length != 0;
      continue;
    }
    if (pending_blank) write[length++] = ' ';
    pending_blank = false;
    write[length++] = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte);
  }
  out.resize(length);
  return true;
}

// The words people count a sex or gender column's cells by: "how many women" over a Sex column
// holding "F" or "Female". Only over a column so named, where "M" and "F" mean nothing else.
constexpr std::array<std::array<std::string_view, 6>, 2> kSexForms = {{
    {"female", "females", "woman", "women", "f", "ladies"},
    {"male", "males", "man", "men", "m", ""},
}};

// Where terms go: the caller's visitor, after the caller's cheap test of the normal form.
class TermSink {
 public:
  TermSink(const std::function<void(Term&)>& visit, const QuestionText* only_in)
      : visit_(visit), only_in_(only_in) {}

  // The phrase's normal form when the caller wants it, else null. Valid until the next call.
  const std::string* Normal(std::string_view phrase) {
    if (only_in_ != nullptr && (!only_in_->MayHold(phrase) || !only_in_->MayHoldEnd(phrase) ||
                                !only_in_->MayHoldEveryPairOf(phrase))) {
      return nullptr;
    }
    NormalInto(phrase, words_);
    if (only_in_ != nullptr && !only_in_->Holds(words_)) return nullptr;
    return &words_;
  }

  // Normal(cell) of a cell whose normal form `normal` was kept; `ascii` when the cell is plain
  // ASCII. Then every test of Normal is one of the pairs of that form, which Holds makes.
  const std::string* NormalOfCell(const std::string& cell, const std::string& normal, bool ascii) {
    if (!ascii) return Normal(cell);
    if (only_in_ != nullptr && !only_in_->Holds(normal)) return nullptr;
    return &normal;
  }

  void Emit(Term& term) { visit_(term); }
  bool ForQuestion() const { return only_in_ != nullptr; }

  bool MayHoldWordsOf(std::string_view name) const {
    return only_in_ == nullptr || only_in_->MayHoldWordsOf(name);
  }
  bool MayHold(std::string_view phrase) const {
    return only_in_ == nullptr || only_in_->MayHold(phrase);
  }
  bool MayHoldPair(int32_t pair) const {
    return only_in_ == nullptr || only_in_->MayHoldPair(pair);
  }
  // Whether the question holds an adjective of a place, or a word for one sex: asked once per
  // question and kept, as the visitors of every sample ask it again and again.
  bool HoldsPlaceAdjective() { return HoldsAnyOf(KnownDemonyms(), place_adjectives_); }
  // Whether the question holds a word that every trade name, or every event date name, holds:
  // asked once per question, so that those names are worked out only where one may stand.
  bool HoldsTradeWord() { return HoldsAnyOf(kTradeNameWords, trade_words_); }
  bool HoldsDateWord() {
    return HoldsAnyOf(std::array<std::string_view, 1>{kDateEventNameWord}, date_words_);
  }
  bool HoldsSexWord() {
    if (!sex_words_) {
      sex_words_ = std::any_of(kSexForms.begin(), kSexForms.end(), [&](const auto& family) {
        // One letter is a cell, never a word a question counts by.
        return std::any_of(family.begin(), family.end(), [&](std::string_view form) {
          return form.size() > 1 && Normal(form) != nullptr;
        });
      });
    }
    return *sex_words_;
  }
  // The question's word written with punctuation inside whose letters alone are `letters`;
  // empty when none is, or when no question is given.
  std::string_view PunctuatedWordOf(std::string_view letters) const {
    return only_in_ == nullptr ? std::string_view() : only_in_->PunctuatedWordOf(letters);
  }
  bool HoldsPunctuatedWord() const {
    return only_in_ != nullptr && only_in_->HoldsPunctuatedWord();
  }
  // Whether the lowered question holds a hyphen: asked of every column, looked for once.
  bool HoldsHyphen() {
    if (!hyphen_) hyphen_ = Question().find('-') != std::string_view::npos;
    return *hyphen_;
  }
  bool HoldsPunctuatedWordOfSize(size_t letters) const {
    return only_in_ != nullptr && only_in_->HoldsPunctuatedWordOfSize(letters);
  }
  // The lowered question; empty when no question is given.
  std::string_view Question() const {
    return only_in_ == nullptr ? std::string_view() : only_in_->Lowered();
  }
  // The question's phrases after aggregation words (FigurePhrases): read once, and weighed
  // against every table.
  const FigurePhrases& Phrases() {
    if (!phrases_) phrases_.emplace(Question());
    return *phrases_;
  }
  // A word of the question that begins with `prefix` and is `more` bytes longer; empty when
  // none is, or when no question is given.
  std::string_view WordExtending(std::string_view prefix, size_t more) const {
    return only_in_ == nullptr ? std::string_view() : only_in_->WordExtending(prefix, more);
  }

 private:
  template <class Words>
  bool HoldsAnyOf(const Words& words, std::optional<bool>& kept) {
    if (!kept) {
      kept = std::any_of(words.begin(), words.end(),
                         [&](std::string_view word) { return Normal(word) != nullptr; });
    }
    return *kept;
  }

  const std::function<void(Term&)>& visit_;
  const QuestionText* only_in_;
  std::string words_;
  std::optional<bool> place_adjectives_;
  std::optional<bool> sex_words_;
  std::optional<bool> trade_words_;
  std::optional<bool> date_words_;
  std::optional<FigurePhrases> phrases_;
  std::optional<bool> hyphen_;
};

// True when a column of times kept as text is called "Time", or one of seconds kept as text
// beside marks of no time ("12.74" beside "DNF"): there the word names the column, where
// elsewhere it is a period's ("over time"). A column of numbers alone called "Time" may count
// steps (a chick weighed at time 0, 2, ... 21), and cells that keep a second figure in brackets
// after the time ("12.21 (+0.7)", the wind) hold more than a time: the word alone names neither.
bool TimeNamesTimes(const VColumn& column, std::string_view words) {
  if (words != "time") return false;
  if (IsDurationUnit(column.text_number.value_or(""))) return true;
  return column.kind == "number" && column.text_number && column.text_number->empty() &&
         !column.text_number_bracketed && !column.text_number_noted;
}

// Hands one name term of a column on unless it is empty or a lone stop word.
void VisitName(const VTable& table, const VColumn& column, std::string_view name, TermSink& sink) {
  const std::string* words = sink.Normal(name);
  if (words == nullptr || words->empty()) return;
  if (!column.from_dict && words->find(' ') == std::string::npos && IsStopWord(*words) &&
      !TimeNamesTimes(column, *words)) {
    return;
  }
  Term term{.words = *words,
            .kind = column.role == "measure"sv ? "measure" : "column",
            .table = &table,
            .col = &column,
            .from = column.from_dict ? "dictionary" : "user"};
  sink.Emit(term);
}

// Hands on `words` as a term naming the cell `sample` of `column`.
void EmitValue(const VTable& table, const VColumn& column, const std::string& sample,
               const std::string& words, TermSink& sink) {
  Term term{.words = words,
            .kind = "value",
            .table = &table,
            .col = &column,
            .value = sample,
            .from = "user"};
  sink.Emit(term);
}

// The word forms of a game's or a contest's outcome: a cell holding one of a family ("Won",
// "Loss") is asked about with the others ("how many did they win", "how many games were lost").
constexpr std::array<std::array<std::string_view, 4>, 3> kOutcomeForms = {{
    {"win", "won", "wins", ""},
    {"loss", "lost", "lose", "losses"},
    {"draw", "drew", "drawn", "draws"},
}};

// The cell as an outcome word would be compared: trimmed and lower-cased.
std::string OutcomeWord(std::string_view sample) {
  const size_t start = sample.find_first_not_of(" \t");
  if (start == std::string_view::npos) return "";
  const size_t end = sample.find_last_not_of(" \t");
  return AsciiLower(sample.substr(start, end - start + 1));
}

// The family of `families` that `sample` is one of, compared trimmed and lower-cased; null when
// it is none. The forms are short words: a longer cell is none, cheaply.
template <size_t kFamilies, size_t kForms>
const std::array<std::string_view, kForms>* FamilyOf(
    const std::array<std::array<std::string_view, kForms>, kFamilies>& families,
    std::string_view sample) {
  constexpr size_t kLongestCell = 10;
  if (sample.size() > kLongestCell) return nullptr;
  const std::string lower = OutcomeWord(sample);
  if (lower.empty()) return nullptr;
  for (const auto& family : families) {
    if (std::find(family.begin(), family.end(), lower) != family.end()) return &family;
  }
  return nullptr;
}

// Hands on the other forms of a cell's family as terms for that cell, unless the column holds
// two cells of the family ("Win" and "Won", "F" and "Female"), which would leave a form naming
// either. A form of one letter is a cell only, never a word a question counts by.
template <size_t kFamilies, size_t kForms>
void VisitOtherForms(const VTable& table, const VColumn& column, const std::string& sample,
                     const std::array<std::array<std::string_view, kForms>, kFamilies>& families,
                     TermSink& sink) {
  const auto* family = FamilyOf(families, sample);
  if (family == nullptr) return;
  const size_t cells =
      std::count_if(column.samples.begin(), column.samples.end(),
                    [&](const std::string& other) { return FamilyOf(families, other) == family; });
  if (cells != 1) return;
  const std::string said = OutcomeWord(sample);
  for (std::string_view form : *family) {
    if (form.size() < 2 || form == said) continue;
    const std::string* words = sink.Normal(form);
    if (words == nullptr) continue;
    EmitValue(table, column, sample, *words, sink);
  }
}

// Hands on a cell that ends in an abbreviation's full stop ("Warner Bros.", "Acme Co.") said
// without it ("for warner bros"), unless the column holds that cell without the stop too.
void VisitWithoutClosingStop(const VTable& table, const VColumn& column, const std::string& sample,
                             TermSink& sink) {
  const std::string_view cell = TrimSpace(sample);
  if (cell.size() < 3 || cell.back() != '.' ||
      !absl::ascii_isalpha(static_cast<unsigned char>(cell[cell.size() - 2]))) {
    return;
  }
  const std::string_view bare = cell.substr(0, cell.size() - 1);
  const bool held = std::any_of(column.samples.begin(), column.samples.end(),
                                [&](const std::string& other) { return EqualFold(other, bare); });
  if (held) return;
  const std::string* words = sink.Normal(bare);
  if (words != nullptr && words->size() > 2 && !IsStopWord(*words)) {
    EmitValue(table, column, sample, *words, sink);
  }
}

// Hands on the adjective of a place cell as a term for it ("Japanese cars" over Origin = Japan),
// unless the column holds the adjective itself as a cell (a language column with "English").
void VisitDemonyms(const VTable& table, const VColumn& column, const std::string& sample,
                   TermSink& sink) {
  if (!sink.HoldsPlaceAdjective()) return;
  for (const std::string_view demonym : DemonymsOf(TrimSpace(sample))) {
    const bool held =
        std::any_of(column.samples.begin(), column.samples.end(),
                    [&](const std::string& other) { return EqualFold(other, demonym); });
    if (held) continue;
    const std::string* words = sink.Normal(demonym);
    if (words != nullptr) EmitValue(table, column, sample, *words, sink);
  }
}

bool NamesSex(const VColumn& column) {
  const std::string words = Words(column.name);
  return words == "sex" || words == "gender" || words.ends_with(" sex") ||
         words.ends_with(" gender") || words.starts_with("sex ") || words.starts_with("gender ");
}

// The other words for a sex column's cell ("women" for "F"), over a column so named only.
void VisitSexForms(const VTable& table, const VColumn& column, const std::string& sample,
                   TermSink& sink) {
  if (!sink.HoldsSexWord() || FamilyOf(kSexForms, sample) == nullptr || !NamesSex(column)) return;
  VisitOtherForms(table, column, sample, kSexForms, sink);
}

// The forms of a column's name, kept by its table: every question visits every column.
const NameForms& FormsOf(const VTable& table, const VColumn& column) {
  return KeptNameForms(table, column);
}

// Everyday words for one thing, any of which may name a column called by another ("which
// country" over a Nation column).
constexpr std::string_view kSameThing[][3] = {{"country", "nation", "nationality"},
                                              {"film", "movie", ""},
                                              {"team", "club", ""},
                                              {"city", "municipality", "town"}};

// True when a column of the table is called `word`.
bool ColumnCalled(const VTable& table, std::string_view word) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return EqualFold(column.name, word) || EqualFold(column.chat, word);
  });
}

// The other everyday words for a text column called by one of them, unless another column of
// the table is called by that word.
std::vector<std::string_view> SameThingNames(const VTable& table, const VColumn& column) {
  std::vector<std::string_view> names;
  // Cheap test first: every word of the groups is 4 to 12 bytes long.
  constexpr size_t kShortestWord = 4;
  constexpr size_t kLongestWord = 12;
  if (column.kind != "text"sv || column.name.size() < kShortestWord ||
      column.name.size() > kLongestWord) {
    return names;
  }
  for (const auto& group : kSameThing) {
    const auto called = [&](std::string_view word) {
      return column.name.size() == word.size() && EqualFold(column.name, word);
    };
    if (std::none_of(std::begin(group), std::end(group), called)) continue;
    for (const std::string_view other : group) {
      if (!other.empty() && !called(other) && !ColumnCalled(table, other)) names.push_back(other);
    }
  }
  return names;
}

void VisitSameThing(const VTable& table, const VColumn& column, const ColumnNameTerms& terms,
                    TermSink& sink) {
  for (const std::string_view name : terms.same_thing) {
    VisitName(table, column, name, sink);
  }
}

// A figure named with its unit ("viewers m") also answers to the name without it, unless
// another column of the table answers to that name too ("distance km" beside "distance mi").
// Empty when it does not.
std::string WithoutUnitName(const VTable& table, const VColumn& column) {
  if (column.kind != "number"sv) return "";
  const std::string& bare = FormsOf(table, column).without_unit;
  if (bare.empty()) return "";
  for (const VColumn& other : table.Columns()) {
    if (&other == &column) continue;
    const std::string& other_words = FormsOf(table, other).words;
    if (EqualFold(other_words, bare) || EqualFold(other.chat, bare) ||
        other_words.starts_with(bare + " ")) {
      return "";
    }
  }
  return bare;
}

// A figure named "<thing> value", as nested records flatten it beside the text of its unit
// ("carbonIntensity.value" and "carbonIntensity.unit"), also answers to "<thing>", unless another
// figure of the table answers to that name too.
// Empty when it does not; `as_words` is its name as words.
std::string WithoutValueWordName(const VTable& table, const VColumn& column,
                                 std::string_view as_words) {
  constexpr std::string_view kValue = " value";
  constexpr size_t kShortestThing = 3;
  if (column.kind != "number"sv || !as_words.ends_with(kValue) ||
      as_words.size() < kValue.size() + kShortestThing) {
    return "";
  }
  const std::string bare(as_words.substr(0, as_words.size() - kValue.size()));
  for (const VColumn& other : table.Columns()) {
    if (&other == &column || other.kind != "number"sv) continue;
    const std::string& other_words = FormsOf(table, other).words;
    if (EqualFold(other_words, bare) || EqualFold(other.chat, bare) ||
        other_words.starts_with(bare + " ")) {
      return "";
    }
  }
  return bare;
}

// True when the question says `thing` only in the plural ("how many deals" of Deal Value): the
// plural names the things counted, not the figure each of them has. After "value of" and a few
// words ("the value of all deals", "the value of closed won deals") it still names that figure.
bool SaidOnlyInPlural(std::string_view question, std::string_view thing) {
  static const RE2 kValueOf(R"(\bvalues? of (?:[a-z]+ ){0,3}$)");
  const auto letter = [](char c) { return absl::ascii_isalpha(static_cast<unsigned char>(c)); };
  bool plural = false;
  for (size_t at = question.find(thing); at != std::string_view::npos;
       at = question.find(thing, at + 1)) {
    if (at > 0 && letter(question[at - 1])) continue;
    const std::string_view rest = question.substr(at + thing.size());
    if (rest.empty() || !letter(rest.front())) return false;
    const size_t ending = rest.starts_with("es") ? 2 : rest.starts_with("s") ? 1 : 0;
    if (ending == 0 || (rest.size() > ending && letter(rest[ending]))) continue;
    const std::string_view before = question.substr(0, at);
    if (RE2::PartialMatch(re2::StringPiece(before.data(), before.size()), kValueOf)) return false;
    plural = true;
  }
  return plural;
}

// A figure kept as the day's highest and lowest of one thing in two columns ("temp_max" and
// "temp_min") is said as its high and its low ("the high temperature", "low temp"). Only beside
// its other half: "high" alone before a thing names a kind of it ("high speed", "low income").
void AddDailyHighOrLowName(const VTable& table, size_t index, const std::vector<NameForms>& forms,
                           std::vector<std::string>& names) {
  const VColumn& column = table.Columns()[index];
  if (column.kind != "number"sv || column.hidden) return;
  for (const bool high : {true, false}) {
    const std::string thing = ThingAtExtreme(forms[index].words, high);
    if (thing.empty()) continue;
    size_t halves = 0;
    for (size_t other = 0; other < forms.size(); ++other) {
      const VColumn& beside = table.Columns()[other];
      if (other == index || beside.kind != "number"sv || beside.hidden) continue;
      if (ThingAtExtreme(forms[other].words, !high) == thing) ++halves;
    }
    if (halves != 1) return;
    const std::string_view word = high ? "high" : "low";
    names.push_back(ks::StrCat(word, " ", thing));
    // The thing as the column writes it ("temp"), when that is a short form.
    for (const absl::string_view piece :
         absl::StrSplit(ToAbsl(forms[index].words), ' ', absl::SkipEmpty())) {
      const std::string_view part = ToStd(piece);
      if (part != "max" && part != "min" && part != "maximum" && part != "minimum" &&
          part != thing) {
        names.push_back(ks::StrCat(word, " ", part));
      }
    }
    return;
  }
}

// A name written with short forms or with its qualifier last ("temp_max") also answers to the
// spoken names ("maximum temperature"), unless another column of the table answers to one too.
std::vector<std::string> SpelledOutColumnNames(const VTable& table, size_t index,
                                               const std::vector<NameForms>& forms) {
  std::vector<std::string> names;
  const VColumn& column = table.Columns()[index];
  if (column.kind != "number"sv && column.kind != "text"sv) return names;
  for (const std::string& name : forms[index].spelled_out) {
    bool shared = false;
    for (size_t other = 0; other < forms.size() && !shared; ++other) {
      shared = other != index && (EqualFold(forms[other].words, name) ||
                                  EqualFold(table.Columns()[other].chat, name));
    }
    if (!shared) names.push_back(name);
  }
  AddDailyHighOrLowName(table, index, forms, names);
  return names;
}

void VisitSpelledOut(const VTable& table, const VColumn& column, const ColumnNameTerms& terms,
                     TermSink& sink) {
  for (const std::string& name : terms.spelled_out) {
    VisitName(table, column, name, sink);
  }
}

// A figure named by several words also answers to their initials ("mpg" for Miles_per_Gallon),
// unless another column's name has the same initials or holds them as a word. Empty when it
// does not.
std::string InitialsNamingAlone(const VTable& table, const VColumn& column) {
  if (column.kind != "number"sv || column.role == "id"sv || column.personal) return "";
  // Cheap test first: a name of three words has two breaks between them.
  int breaks = 0;
  for (size_t at = 1; at < column.name.size(); ++at) {
    const char c = column.name[at];
    if (c == '_' || c == ' ' || c == '-' || (c >= 'A' && c <= 'Z' && column.name[at - 1] >= 'a')) {
      ++breaks;
    }
  }
  if (breaks < 2) return "";
  std::string initials = NameInitials(FormsOf(table, column).words);
  if (initials.empty()) return "";
  const bool shared =
      std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& other) {
        if (&other == &column) return false;
        const std::string& words = FormsOf(table, other).words;
        return NameInitials(words) == initials ||
               (" " + words + " ").find(" " + initials + " ") != std::string::npos;
      });
  return shared ? "" : initials;
}

void VisitInitials(const VTable& table, const VColumn& column, const std::string& initials,
                   TermSink& sink) {
  if (!initials.empty() && sink.Normal(initials) != nullptr) {
    VisitName(table, column, initials, sink);
  }
}

// A figure also answers to its head words and its business terms said short or in full.
// `words_held` tells whether the question holds `forms.words`, when known.
void VisitHeadWords(const VTable& table, const VColumn& column, const NameForms& forms,
                    std::string_view as_words, std::optional<bool> words_held, TermSink& sink) {
  // Cheap tests first: an event is said before a figure the question names.
  if (!forms.may_have_head_words &&
      (column.kind != "number"sv || as_words.empty() ||
       !(words_held ? *words_held : sink.Normal(as_words) != nullptr))) {
    return;
  }
  VisitHeadWordNamesSaid(
      *HeadWordNames(column.name), sink.ForQuestion(),
      [&](std::string_view words) { return sink.Normal(words) != nullptr; },
      [&](const HeadWordName& name) {
        if (HeadWordNameIsOwn(table, column, name)) VisitName(table, column, name.words, sink);
      });
}

// A distance or a weight also answers to the units it is said in ("total miles flown"), when it
// is the table's one figure said in them and no column is called by the unit.
std::vector<std::string_view> SpokenUnitNames(const VTable& table, size_t index,
                                              const std::vector<NameForms>& forms) {
  std::vector<std::string_view> names;
  const VColumn& column = table.Columns()[index];
  if (column.kind != "number"sv || column.role == "id"sv || column.personal) return names;
  if (!ContainsAny(Lower(column.name), {"dist", "length", "weight", "mass"})) return names;
  const std::span<const std::string_view> units = SpokenUnits(forms[index].words);
  for (std::string_view unit : units) {
    bool shared = false;
    for (size_t at = 0; at < forms.size() && !shared; ++at) {
      if (at == index) continue;
      const VColumn& other = table.Columns()[at];
      const std::string& words = forms[at].words;
      shared = EqualFold(words, unit) || EqualFold(other.chat, unit) ||
               (other.kind == "number"sv && !SpokenUnits(words).empty() &&
                SpokenUnits(words).data() == units.data());
    }
    if (!shared) names.push_back(unit);
  }
  return names;
}

void VisitSpokenUnits(const VTable& table, const VColumn& column, const ColumnNameTerms& terms,
                      TermSink& sink) {
  for (const std::string_view unit : terms.spoken_units) {
    VisitName(table, column, unit, sink);
  }
}

// A name of several words also answers to them joined by a hyphen where the question joins
// them so ("last-updated date" for lastUpdatedDate, "step-free access" for step_free_access).
void VisitHyphenated(const VTable& table, const VColumn& column, std::string_view words,
                     TermSink& sink) {
  if (!sink.HoldsHyphen() || words.find(' ') == std::string_view::npos) return;
  const std::string_view question = sink.Question();
  // Whether the question holds `before`, a hyphen and `after`, with no string built for them:
  // every column with two words passes here on a question with a hyphen.
  const auto holds_hyphened = [&](std::string_view before, std::string_view after) {
    for (size_t at = question.find(before); at != std::string_view::npos;
         at = question.find(before, at + 1)) {
      const std::string_view rest = question.substr(at + before.size());
      if (rest.starts_with('-') && rest.substr(1).starts_with(after)) return true;
    }
    return false;
  };
  std::string joined;  // the words with each pair the question hyphens joined; empty if none
  for (size_t space = words.find(' '); space != std::string_view::npos;
       space = words.find(' ', space + 1)) {
    const size_t left = words.rfind(' ', space - 1);
    const size_t from = left == std::string_view::npos || space == 0 ? 0 : left + 1;
    const size_t right = std::min(words.find(' ', space + 1), words.size());
    if (!holds_hyphened(words.substr(from, space - from),
                        words.substr(space + 1, right - space - 1))) {
      continue;
    }
    if (joined.empty()) joined = words;
    joined[space] = '-';
  }
  if (!joined.empty()) VisitName(table, column, joined, sink);
}

// True when `longer` is `part` with an ending of its own word rather than the rest of a
// word cut short: "windiest" and "winding" say something of the wind, not its full name.
bool InflectionOf(std::string_view part, std::string_view longer) {
  static constexpr std::string_view kEndings[] = {"iest", "ier",  "est", "ers", "ing",
                                                  "ings", "ness", "ful", "ily"};
  const std::string_view ending = longer.substr(part.size());
  return std::find(std::begin(kEndings), std::end(kEndings), ending) != std::end(kEndings);
}

// The part `part` of a column's words is shared when another column's words hold a word that
// begins with it: written out, it would name that column as well.
bool PartSharedWithOtherColumn(const VTable& table, const VColumn& column, std::string_view part) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& other) {
    if (&other == &column) return false;
    const std::string_view words = FormsOf(table, other).words;
    for (size_t at = words.find(part); at != std::string_view::npos;
         at = words.find(part, at + 1)) {
      if (at == 0 || words[at - 1] == ' ') return true;
    }
    return false;
  });
}

// A name cut short in the file ("life_expect", "pop") also answers to the words the question
// writes out in full ("life expectancy", "population"), unless another column's name begins
// so too. The whole name must stand in the question, so "lifetime" never stands for "life".
// The words of `as_words`, a column's name as words, as VisitWrittenOut looks at them.
CutWords CutWordsOf(const VTable& table, const VColumn& column, std::string_view as_words) {
  CutWords words;
  if ((column.kind != "number"sv && column.kind != "text"sv) || column.personal) return words;
  constexpr size_t kShortest = 4;
  for (size_t start = 0; start < as_words.size();) {
    const size_t space = std::min(as_words.find(' ', start), as_words.size());
    if (space > start) words.parts.push_back(as_words.substr(start, space - start));
    start = space + 1;
  }
  for (size_t at = 0; at < words.parts.size(); ++at) {
    const std::string_view part = words.parts[at];
    // "pop" is pop music as often as it is population: only a figure's "pop" is population.
    const bool population = part == "pop" && column.kind == "number"sv;
    // Whether another column shares the part depends on the table alone: asked here once.
    if ((part.size() >= kShortest || population) &&
        !PartSharedWithOtherColumn(table, column, part)) {
      words.cut.push_back(at);
    }
  }
  if (words.cut.empty()) words.parts.clear();
  return words;
}

// The words cut short that `words` keeps are written out in full where the question holds a
// longer word that begins with one; a part another column shares was left out of them.
void VisitWrittenOut(const VTable& table, const VColumn& column, const CutWords& words,
                     TermSink& sink) {
  constexpr size_t kCutAtLeast = 3;
  const std::vector<std::string_view>& parts = words.parts;
  for (const size_t at : words.cut) {
    const std::string_view part = parts[at];
    const bool population = part == "pop" && column.kind == "number"sv;
    // A question that holds the part holds its first two bytes.
    if (!sink.MayHold(part)) continue;
    const std::string_view longer = sink.WordExtending(part, kCutAtLeast);
    if (longer.empty() || (population && longer != "population") || InflectionOf(part, longer)) {
      continue;
    }
    std::string written;
    for (size_t word = 0; word < parts.size(); ++word) {
      if (word > 0) written += ' ';
      written += word == at ? longer : parts[word];
    }
    VisitName(table, column, written, sink);
  }
}

// True when a column of the table but `index` holds `head` as a word of its name, or is called
// by it.
bool OtherColumnHoldsWord(const VTable& table, size_t index, const std::vector<NameForms>& forms,
                          std::string_view head) {
  const std::string word = StrCat(" ", head, " ");
  for (size_t other = 0; other < forms.size(); ++other) {
    if (other == index) continue;
    if (StrCat(" ", forms[other].words, " ").find(word) != std::string::npos ||
        EqualFold(table.Columns()[other].chat, head)) {
      return true;
    }
  }
  return false;
}

// A text column named by two words or more ("Major Genre", "Creative Type") also answers to its
// last word, unless another column's name holds that word too ("MPAA Rating" beside "IMDB
// Rating"). Empty when it does not.
std::string HeadNounName(const VTable& table, size_t index, const std::vector<NameForms>& forms) {
  const VColumn& column = table.Columns()[index];
  if (column.kind != "text"sv || column.personal) return "";
  if (column.name.find_last_of(" _-") == std::string::npos) return "";
  const std::string& words = forms[index].words;
  const size_t space = words.rfind(' ');
  if (space == std::string::npos) return "";
  const std::string_view head = std::string_view(words).substr(space + 1);
  // A name, code or date at the end says what kind of cell it is, not what it is about.
  static const absl::flat_hash_set<std::string_view> kKindWords = {
      "name", "names", "code", "codes", "date", "time", "number"};
  if (head.size() < 4 || IsStopWord(head) || kKindWords.contains(head) ||
      OtherColumnHoldsWord(table, index, forms, head)) {
    return "";
  }
  return std::string(head);
}

// A figure named with a qualifier before what it measures ("net_generation", "gross_revenue")
// also answers to what it measures ("generation"), unless another column's name holds that word
// too. Qualifiers that choose a figure of their own ("average", "max") are not among them.
// Empty when it does not.
std::string QualifiedFigureName(const VTable& table, size_t index,
                                const std::vector<NameForms>& forms) {
  const VColumn& column = table.Columns()[index];
  // A personal figure ("Annual Salary") is named as any other: its name shows none of its cells.
  if (column.kind != "number"sv || column.role == "id"sv) return "";
  if (column.name.find_last_of(" _-") == std::string::npos) return "";
  static const absl::flat_hash_set<std::string_view> kQualifiers = {
      "net", "gross", "total", "annual", "estimated", "adjusted", "reported", "actual"};
  // A unit after the name ("net generation thousand mwh") is no part of what it measures.
  const std::string& words =
      forms[index].without_unit.empty() ? forms[index].words : forms[index].without_unit;
  const std::vector<std::string> parts = absl::StrSplit(words, ' ');
  if (parts.size() < 2) return "";
  for (size_t at = 0; at + 1 < parts.size(); ++at) {
    if (!kQualifiers.contains(parts[at])) return "";
  }
  const std::string& head = parts.back();
  if (head.size() < 4 || IsStopWord(head) || OtherColumnHoldsWord(table, index, forms, head)) {
    return "";
  }
  return head;
}

// The head noun and the measured thing are asked only where the name's last part may stand in
// the question.
void VisitLastPartNames(const VTable& table, const VColumn& column, const ColumnNameTerms& terms,
                        TermSink& sink) {
  if (!terms.head_noun.empty() &&
      sink.MayHold(std::string_view(column.name).substr(terms.last_part_at))) {
    VisitName(table, column, terms.head_noun, sink);
  }
  // The measured thing may stand before a unit the name ends in.
  if (!terms.qualified_head.empty() && sink.MayHold(terms.qualified_head)) {
    VisitName(table, column, terms.qualified_head, sink);
  }
}

// The adjectives said of a day for the weather cells that name it: "rainy days" are the days
// whose weather is "rain".
constexpr std::pair<std::string_view, std::string_view> kWeatherAdjectives[] = {
    {"rain", "rainy"},      {"snow", "snowy"},   {"sun", "sunny"},    {"fog", "foggy"},
    {"wind", "windy"},      {"cloud", "cloudy"}, {"storm", "stormy"}, {"mist", "misty"},
    {"ice", "icy"},         {"haze", "hazy"},    {"frost", "frosty"}, {"drizzle", "drizzly"},
    {"thunder", "thundery"}};

// True when the cell is one of the weather nouns above.
bool WeatherWord(const std::string& sample) {
  if (sample.size() > 7) return false;
  const std::string lower = AsciiLower(sample);
  return std::any_of(std::begin(kWeatherAdjectives), std::end(kWeatherAdjectives),
                     [&](const auto& pair) { return lower == pair.first; });
}

void VisitWeatherAdjective(const VTable& table, const VColumn& column, const std::string& sample,
                           TermSink& sink) {
  if (sample.size() > 7) return;
  const std::string lower = AsciiLower(sample);
  for (const auto& [noun, adjective] : kWeatherAdjectives) {
    if (lower != noun) continue;
    if (const std::string* words = sink.Normal(adjective)) {
      EmitValue(table, column, sample, *words, sink);
    }
    return;
  }
}

// A region named by a point of the compass ("south", "Midwest") is said as its adjective too:
// "southern states" are the rows whose region is "south".
void VisitCompassAdjective(const VTable& table, const VColumn& column, const std::string& sample,
                           TermSink& sink) {
  static constexpr std::string_view kPoints[] = {"north",     "south",     "east",
                                                 "west",      "northeast", "northwest",
                                                 "southeast", "southwest", "midwest"};
  constexpr size_t kLongestPoint = 9;
  if (sample.size() > kLongestPoint) return;
  const std::string lower = AsciiLower(sample);
  if (std::find(std::begin(kPoints), std::end(kPoints), lower) == std::end(kPoints)) return;
  if (const std::string* words = sink.Normal(lower + "ern")) {
    EmitValue(table, column, sample, *words, sink);
  }
}

// A cell whose last word is written in the plural ("Fossil Fuels") is asked about in the
// singular too ("fossil fuel generation"), unless another cell of the column is written so.
// Called for the cells that do not stand in the question as written.
void VisitSingularValue(const VTable& table, const VColumn& column, const std::string& sample,
                        TermSink& sink) {
  // Cheap tests first: this runs for most cells on every question.
  if (sample.size() < 5 || (sample.back() != 's' && sample.back() != 'S') ||
      !sink.MayHold(sample)) {
    return;
  }
  const std::string words = NormalPhrase(sample);
  const size_t space = words.rfind(' ');
  const std::string_view last =
      std::string_view(words).substr(space == std::string::npos ? 0 : space + 1);
  if (last.size() < 5 || last.ends_with("ss") || last.ends_with("us") || last.ends_with("is")) {
    return;
  }
  const std::string singular = last.ends_with("ies") ? words.substr(0, words.size() - 3) + "y"
                                                     : words.substr(0, words.size() - 1);
  const std::string_view singular_last =
      std::string_view(singular).substr(space == std::string::npos ? 0 : space + 1);
  if (IsStopWord(singular_last) || IsNumber(singular)) return;
  const bool written = std::any_of(
      column.samples.begin(), column.samples.end(),
      [&](const std::string& other) { return EqualFold(NormalPhrase(other), singular); });
  const std::string* normal = written ? nullptr : sink.Normal(singular);
  if (normal != nullptr) EmitValue(table, column, sample, *normal, sink);
}

// A person's name written surname first ("BARR, BOB", "Lee, Ann J.") is said given name first
// ("bob barr", "ann j. lee", "ann lee"), in a column of names only: elsewhere a comma parts a
// place from its region ("Paris, Texas") or a title from its subtitle.
bool MayBeSurnameFirst(const VColumn& column, const std::string& sample) {
  const size_t comma = sample.find(',');
  if (comma == std::string::npos || sample.find(',', comma + 1) != std::string::npos) return false;
  static const RE2 kNameColumn(R"((?:^|\s)(?:name|names|candidate|person|people|author|player)$)");
  return column.personal || RE2::PartialMatch(Words(column.name), kNameColumn);
}

void VisitNameGivenFirst(const VTable& table, const VColumn& column, const std::string& sample,
                         TermSink& sink) {
  constexpr size_t kMostNameWords = 3;
  if (!MayBeSurnameFirst(column, sample)) return;
  const size_t comma = sample.find(',');
  static const RE2 kPart(R"(^\s*([A-Za-z][A-Za-z.'-]*(?:\s+[A-Za-z][A-Za-z.'-]*){0,2})\s*$)");
  std::string surname, given;
  if (!RE2::FullMatch(sample.substr(0, comma), kPart, &surname) ||
      !RE2::FullMatch(sample.substr(comma + 1), kPart, &given)) {
    return;
  }
  std::vector<std::string> forms = {StrCat(given, " ", surname)};
  // Initials after the given name are often left out ("ann lee" of "Lee, Ann J.").
  std::vector<std::string> given_words = absl::StrSplit(given, ' ', absl::SkipEmpty());
  while (given_words.size() > 1 && given_words.back().size() <= 2) given_words.pop_back();
  if (given_words.size() <= kMostNameWords) {
    forms.push_back(StrCat(absl::StrJoin(given_words, " "), " ", surname));
  }
  for (size_t at = 0; at < forms.size(); ++at) {
    if (at > 0 && forms[at] == forms[0]) continue;
    const std::string* words = sink.Normal(forms[at]);
    if (words != nullptr) EmitValue(table, column, sample, *words, sink);
  }
}

// True for a cell of digits kept as text that a look-up found in its column, written as codes of
// digits are (five digits or more, or a leading zero: "60601", "02139"): the question said it,
// and it is that code, not a figure. A sampled cell of digits alone may be any number said.
bool LookedUpDigitCode(const VColumn& column, std::string_view sample) {
  constexpr size_t kCodeDigits = 5;
  if (!column.looked_up || column.kind != "text"sv || sample.size() < 2) return false;
  if (!std::all_of(sample.begin(), sample.end(),
                   [](char c) { return absl::ascii_isdigit(static_cast<unsigned char>(c)); })) {
    return false;
  }
  return sample.size() >= kCodeDigits || sample.front() == '0';
}

// A product named with its size last ("Hawaiian Pizza Large", "Latte Extra Large") is said with
// the size first ("a large hawaiian pizza").
const RE2& SizeLast() {
  static const RE2 kSizeLast(
      R"((?i)^(\S.*?\S)\s+((?:extra\s+|x-)?(?:small|large)|medium|regular|mini|jumbo)$)");
  return kSizeLast;
}

// The thing and its size of a product named with its size last; false when it is not one.
bool SizedLast(const std::string& sample, std::string& thing, std::string& size) {
  // The longest product name read so; longer cells are text.
  constexpr size_t kLongestSizedName = 60;
  static constexpr std::string_view kSizes[] = {"small", "large", "medium",  "regular",
                                                "mini",  "jumbo", "x-small", "x-large"};
  const size_t space = sample.rfind(' ');
  if (sample.size() > kLongestSizedName || space == std::string::npos || space == 0) return false;
  const std::string last = AsciiLower(std::string_view(sample).substr(space + 1));
  if (std::find(std::begin(kSizes), std::end(kSizes), last) == std::end(kSizes)) return false;
  return RE2::FullMatch(sample, SizeLast(), &thing, &size);
}

bool MayBeSizedLast(const std::string& sample) {
  std::string thing, size;
  return SizedLast(sample, thing, size);
}

void VisitSizeFirst(const VTable& table, const VColumn& column, const std::string& sample,
                    TermSink& sink) {
  std::string thing, size;
  if (!SizedLast(sample, thing, size)) return;
  const std::string* words = sink.Normal(StrCat(size, " ", thing));
  if (words != nullptr) EmitValue(table, column, sample, *words, sink);
}

// Whether the column's cells may be slugs: its most frequent one is. Every column passes here
// on each question, so the column is asked once, by its first sample, and cheaply.
bool MayHoldSlugs(const VColumn& column) {
  if (column.samples.empty()) return false;
  const std::string& first = column.samples.front();
  const bool joined = first.find('_') != std::string::npos || first.find('-') != std::string::npos;
  return joined && !SlugWords(first).empty();
}

// A cell written as a slug ("large_airport") is said in its words ("large airports").
void VisitSlugWords(const VTable& table, const VColumn& column, const std::string& sample,
                    TermSink& sink) {
  const std::string spoken = SlugWords(sample);
  if (spoken.empty()) return;
  const std::string* words = sink.Normal(spoken);
  // A slug of words joined by underscores loses the hyphen of a compound its words may be said
  // with ("sub_saharan_africa" said "sub-saharan africa"): each joint is tried as one.
  std::string hyphened;
  for (size_t at = spoken.find(' '); words == nullptr && at != std::string::npos;
       at = spoken.find(' ', at + 1)) {
    if (sample.find('_') == std::string::npos) break;
    hyphened = spoken;
    hyphened[at] = '-';
    words = sink.Normal(hyphened);
  }
  // A slug of three words or more drops the "and" between two of its names
  // ("europe_central_asia" said "europe and central asia").
  std::string joined;
  const bool three = std::count(spoken.begin(), spoken.end(), ' ') >= 2;
  for (size_t at = spoken.find(' '); words == nullptr && three && at != std::string::npos;
       at = spoken.find(' ', at + 1)) {
    joined = StrCat(spoken.substr(0, at), " and", spoken.substr(at));
    words = sink.Normal(joined);
  }
  if (words != nullptr) EmitValue(table, column, sample, *words, sink);
}

// The names a column is given in everyday words (see EverydayColumnNames).
// `said` tells whether the question holds a phrase; null when no question is given. `kept` are
// the column's parts its table keeps for `words`, null when it keeps none for them.
void VisitEverydayNames(const VTable& table, const VColumn& column, std::string_view words,
                        const EverydayNameParts* kept, std::optional<bool> words_held,
                        const std::function<bool(std::string_view)>* said, TermSink& sink) {
  const auto visit = [&](std::string_view name) { VisitName(table, column, name, sink); };
  if (kept != nullptr) {
    VisitEverydayNamesOf(table, column, *kept, words, words_held, said, visit);
  } else {
    VisitEverydayColumnNames(table, column, words, said, visit);
  }
}

// The letters and digits of a cell, lower-cased, when it holds nothing else ("nodejs" of
// "NodeJS"); empty otherwise.
std::string PlainLetters(std::string_view cell) {
  std::string letters;
  for (const char c : cell) {
    if (!absl::ascii_isalnum(static_cast<unsigned char>(c))) return {};
    letters.push_back(absl::ascii_tolower(static_cast<unsigned char>(c)));
  }
  return letters;
}

// The letters and digits of a cell, lower-cased, without the punctuation between them.
std::string LettersOf(std::string_view cell) {
  std::string letters;
  for (const char c : cell) {
    if (absl::ascii_isalnum(static_cast<unsigned char>(c))) {
      letters.push_back(absl::ascii_tolower(static_cast<unsigned char>(c)));
    }
  }
  return letters;
}

// A cell written without the punctuation the question puts in it ("nodejs" said "Node.js"):
// named by the question's word when their letters are the same and no other cell of the column,
// every one of which is sampled, has those letters.
void VisitPunctuatedForm(const VTable& table, const VColumn& column, const std::string& sample,
                         TermSink& sink) {
  // Most questions and most cells: no cost per cell.
  if (!sink.HoldsPunctuatedWord() || !sink.HoldsPunctuatedWordOfSize(sample.size())) return;
  const std::string letters = PlainLetters(sample);
  // A code of digits alone is no name: "20200105" is not the date 2020-01-05.
  const bool named = std::any_of(letters.begin(), letters.end(), [](char c) {
    return absl::ascii_isalpha(static_cast<unsigned char>(c));
  });
  if (letters.size() <= 2 || !named ||
      column.distinct > static_cast<int64_t>(column.samples.size())) {
    return;
  }
  const std::string_view said = sink.PunctuatedWordOf(letters);
  if (said.empty()) return;
  const auto same_letters =
      std::count_if(column.samples.begin(), column.samples.end(),
                    [&](const std::string& other) { return LettersOf(other) == letters; });
  if (same_letters == 1) EmitValue(table, column, sample, std::string(said), sink);
}

// True when `word` (lowered) ends a cell of a text column of `table` other than `column`, as
// written or but for the punctuation the question puts in it ("safari" of "Safari", "node.js"
// of "nodejs").
bool EndsCellOfOtherColumn(const VTable& table, const VColumn& column, std::string_view word) {
  const std::string letters = LettersOf(word);
  if (letters.empty()) return false;
  for (const VColumn& other : table.Columns()) {
    if (&other == &column || other.kind != "text"sv || other.hidden) continue;
    for (const std::string& sample : other.samples) {
      const std::string normal = NormalPhrase(sample);
      const std::string_view last = std::string_view(normal).substr(normal.rfind(' ') + 1);
      if (last == word || (normal.find(' ') == std::string::npos && LettersOf(last) == letters)) {
        return true;
      }
    }
  }
  return false;
}

// True when `number` is a cell of no text column of `table` but `column`.
bool OnlyColumnHolding(const VTable& table, const VColumn& column, std::string_view number) {
  return std::none_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& other) {
    return &other != &column && other.kind == "text"sv && !other.hidden &&
           std::any_of(other.samples.begin(), other.samples.end(),
                       [&](const std::string& sample) { return NormalPhrase(sample) == number; });
  });
}

// A number said right after a cell of a name ("Safari 17", "Firefox 100"): the version of that
// name, a cell of the one text column that holds the number whole, never a figure of its own.
void VisitNumberAfterName(const VTable& table, const VColumn& column, const std::string& sample,
                          const std::string& number, TermSink& sink) {
  const std::string_view question = sink.Question();
  const bool digits = std::all_of(number.begin(), number.end(), [](char c) {
    return absl::ascii_isdigit(static_cast<unsigned char>(c));
  });
  if (question.empty() || !digits) return;
  for (const auto& [at, end] : WordIndex(question, number)) {
    if (end != at + number.size() || at < 2 || question[at - 1] != ' ') continue;
    const size_t start = question.find_last_of(" \t", at - 2);
    const std::string_view before =
        question.substr(start == std::string_view::npos ? 0 : start + 1,
                        at - 1 - (start == std::string_view::npos ? 0 : start + 1));
    // A comma or a stop between them parts the number from the name ("Safari, 17 of them").
    if (before.empty() || !absl::ascii_isalnum(static_cast<unsigned char>(before.back()))) continue;
    if (EndsCellOfOtherColumn(table, column, before) && OnlyColumnHolding(table, column, number)) {
      EmitValue(table, column, sample, number, sink);
      return;
    }
  }
}

// A cell of one or two letters said right after its column's name ("the letter z", "group b"):
// too short to stand alone as a value, it is one when the name says what it is. `name` keeps the
// column's lower-case name once a short cell needed it (empty when it cannot name a cell so):
// most columns hold no such cell, and are spared the work.
bool MayBeShortValue(const std::string& sample) {
  constexpr size_t kLongestShortCell = 2;
  return !sample.empty() && sample.size() <= kLongestShortCell &&
         std::all_of(sample.begin(), sample.end(),
                     [](char c) { return absl::ascii_isalpha(static_cast<unsigned char>(c)); });
}

void VisitShortValueAfterName(const VTable& table, const VColumn& column,
                              std::optional<std::string>& name, const std::string& sample,
                              TermSink& sink) {
  if (!MayBeShortValue(sample) || sink.Question().empty()) return;
  if (!name) {
    name = AsciiLower(column.words);
    if (IsStopWord(*name)) name->clear();
  }
  if (name->empty()) return;
  const std::string cell = AsciiLower(sample);
  // A cell that is also a word of English ("state in texas" beside a state IN) goes on with the
  // sentence here; where it closes the question the code readings take it.
  if (IsStopWord(cell)) return;
  const std::string said = StrCat(*name, " ", cell);
  for (const auto& [at, end] : WordIndex(sink.Question(), said)) {
    if (end != at + said.size()) continue;
    EmitValue(table, column, sample, said, sink);
    return;
  }
}

// Of each cell of the column, whether it has no other form than as written: no outcome or sex
// word, no place with an adjective, no weather, no slug. Such a cell is named only where the
// question may hold it as written, or in its singular, or without its punctuation: kept is the
// first pair of its bytes (QuestionText::FirstPairOf), or kOtherForms for the other cells.
constexpr int32_t kOtherForms = -3;

std::vector<int32_t> PlainSamplePairs(const VColumn& column) {
  const bool slugs = MayHoldSlugs(column);
  const bool sex = NamesSex(column);
  std::vector<int32_t> plain;
  plain.reserve(column.samples.size());
  for (const std::string& sample : column.samples) {
    const bool other_forms = FamilyOf(kOutcomeForms, sample) != nullptr ||
                             (sex && FamilyOf(kSexForms, sample) != nullptr) ||
                             !DemonymsOf(TrimSpace(sample)).empty() || WeatherWord(sample) ||
                             (slugs && !SlugWords(sample).empty());
    plain.push_back(other_forms ? kOtherForms : QuestionText::FirstPairOf(sample));
  }
  return plain;
}

TableVisitTerms WorkOutVisitTerms(const VTable& table) {
  TableVisitTerms terms;
  terms.columns.reserve(table.Columns().size());
  for (const VColumn& column : table.Columns()) {
    ColumnVisitTerms& kept = terms.columns.emplace_back();
    const NameForms& forms = KeptNameForms(table, column);
    kept.text_kind = column.kind == "text"sv;
    kept.id_role = column.role == "id"sv;
    kept.named_by_twin = LeavesNameToWordTwin(table, column);
    kept.words_are_chat = EqualFold(forms.words, column.chat);
    kept.without_unit = WithoutUnitName(table, column);
    kept.without_value_word = WithoutValueWordName(table, column, forms.words);
    kept.cut_words = CutWordsOf(table, column, forms.words);
    kept.short_cells = std::any_of(column.samples.begin(), column.samples.end(), MayBeShortValue);
    kept.may_have_word_forms = column.kind == "number"sv && !column.personal;
    kept.written_forms = WrittenFormNames(table, column);
    kept.may_hold_slugs = MayHoldSlugs(column);
    kept.initials = InitialsNamingAlone(table, column);
    kept.sized_cells = std::any_of(column.samples.begin(), column.samples.end(), MayBeSizedLast);
    kept.surname_first_cells =
        std::any_of(column.samples.begin(), column.samples.end(),
                    [&](const std::string& sample) { return MayBeSurnameFirst(column, sample); });
    kept.normal_cells.reserve(column.samples.size());
    kept.ascii_cells.reserve(column.samples.size());
    for (const std::string& sample : column.samples) {
      std::string normal;
      kept.ascii_cells.push_back(NormalInto(sample, normal));
      kept.normal_cells.push_back(std::move(normal));
    }
    kept.samples = column.samples.size();
  }
  terms.tails = FieldTailNames(table, "");
  return terms;
}

const TableVisitTerms& KeptVisitTerms(const VTable& table) {
  return table.Terms().visit_terms.Get([&] { return WorkOutVisitTerms(table); });
}

void VisitColumns(const VTable& table, TermSink& sink) {
  // Worked out once per table: the phrase is weighed against all its figures.
  const std::vector<FigurePhraseName> phrase_names = sink.Phrases().NamesIn(table);
  const TableTerms& table_terms = table.Terms();
  const TableVisitTerms& visit_terms = KeptVisitTerms(table);
  const std::string_view question = sink.Question();
  const std::function<bool(std::string_view)> said = [&](std::string_view phrase) {
    return sink.Normal(phrase) != nullptr;
  };
  for (size_t index = 0; index < table.Columns().size(); ++index) {
    const VColumn& column = table.Columns()[index];
    if (column.hidden) continue;
    const ColumnNameTerms& name_terms = table_terms.name_terms[index];
    const ColumnVisitTerms& kept = visit_terms.columns[index];
    for (const FigurePhraseName& name : phrase_names) {
      if (name.column == &column) VisitName(table, column, name.words, sink);
    }
    // A tail names its column only where the question holds it.
    for (const FieldTailName& name : visit_terms.tails) {
      if (name.column != &column) continue;
      if (question.empty() || question.find(name.words) != std::string_view::npos) {
        VisitName(table, column, name.words, sink);
      }
    }
    const bool named_by_twin = kept.named_by_twin;
    // Whether the question holds the name as words, when known: it is mostly the chat name but
    // for case, whose normal form is then the same.
    std::optional<bool> words_held;
    if (!named_by_twin) {
      const bool chat_held = sink.Normal(column.chat) != nullptr;
      if (kept.words_are_chat) words_held = chat_held;
      if (chat_held) VisitName(table, column, column.chat, sink);
    }
    const NameForms& forms = table_terms.name_forms[index];
    const std::string_view as_words =
        sink.MayHoldWordsOf(column.name) ? std::string_view(forms.words) : std::string_view();
    // As words, the name is its chat name but for case (kept), or is empty.
    const bool same_as_chat = as_words.empty() ? column.chat.empty() : kept.words_are_chat;
    if (!named_by_twin && !same_as_chat) {
      VisitName(table, column, as_words, sink);
    }
    if (!name_terms.aside_free.empty()) VisitName(table, column, name_terms.aside_free, sink);
    if (!name_terms.other_number.empty()) {
      VisitName(table, column, name_terms.other_number, sink);
    }
    VisitSameThing(table, column, name_terms, sink);
    if (!as_words.empty() && !kept.without_unit.empty()) {
      VisitName(table, column, kept.without_unit, sink);
    }
    if (!as_words.empty() && !kept.without_value_word.empty() &&
        !SaidOnlyInPlural(question, kept.without_value_word)) {
      VisitName(table, column, kept.without_value_word, sink);
    }
    VisitSpelledOut(table, column, name_terms, sink);
    VisitInitials(table, column, kept.initials, sink);
    VisitHeadWords(table, column, forms, as_words, words_held, sink);
    VisitSpokenUnits(table, column, name_terms, sink);
    if (sink.HoldsTradeWord()) {
      for (std::string_view name : TradeNames(table, column)) VisitName(table, column, name, sink);
    }
    if (sink.HoldsDateWord()) {
      for (const std::string& name : DateEventNames(table, column)) {
        VisitName(table, column, name, sink);
      }
    }
    VisitLastPartNames(table, column, name_terms, sink);
    // The table keeps the parts for the column's own words (EverydayColumnNames).
    VisitEverydayNames(table, column, forms.words,
                       column.words == forms.words ? &table_terms.everyday[index] : nullptr,
                       words_held, sink.ForQuestion() ? &said : nullptr, sink);
    for (const std::string& name : kept.written_forms) {
      VisitName(table, column, name, sink);
    }
    if (!as_words.empty() && !kept.cut_words.cut.empty()) {
      VisitWrittenOut(table, column, kept.cut_words, sink);
    }
    if (!as_words.empty() && kept.may_have_word_forms && sink.ForQuestion()) {
      for (const std::string& name : WordFormNames(table, column, as_words, sink.Question())) {
        VisitName(table, column, name, sink);
      }
    }
    VisitHyphenated(table, column, forms.words, sink);
    constexpr std::string_view kNameEnding = " name";
    if (kept.text_kind && as_words.ends_with(kNameEnding)) {
      VisitName(table, column, std::string_view(as_words).substr(0, as_words.size() - 5), sink);
    }
    if (kept.id_role) {
      // An identifier also stands for what it identifies: "stores" for store_no.
      const std::string_view id_words = forms.words;
      for (std::string_view ending : {" id", " no", " nos", " number", " num", " code", " key"}) {
        if (!id_words.ends_with(ending)) continue;
        VisitName(table, column,
                  std::string_view(id_words).substr(0, id_words.size() - ending.size()), sink);
        break;
      }
    }
    for (const std::string& synonym : column.synonyms) VisitName(table, column, synonym, sink);
    if (!kept.text_kind || (column.personal && !column.looked_up)) continue;
    // Kept for the cells as they were when the terms were worked out.
    const std::vector<int32_t>& pairs = name_terms.plain_sample_pairs;
    const bool pairs_kept = pairs.size() == column.samples.size();
    const bool cells_kept = kept.samples == column.samples.size();
    const bool slugs = cells_kept ? kept.may_hold_slugs : MayHoldSlugs(column);
    const bool sized = !cells_kept || kept.sized_cells;
    const bool surname_first = !cells_kept || kept.surname_first_cells;
    const bool short_cells = !cells_kept || kept.short_cells;
    const bool punctuated = sink.HoldsPunctuatedWord();
    std::optional<std::string> short_value_name;
    // Where no cell needs a look before its pair is tested, the cells whose pair the question
    // cannot hold are passed over in one tight run: most cells of most columns are.
    const bool pass_over_plain = pairs_kept && !short_cells && !punctuated && sink.ForQuestion();
    const size_t cells = column.samples.size();
    for (size_t at = 0; at < cells; ++at) {
      if (pass_over_plain) {
        while (at < cells && pairs[at] != kOtherForms && !sink.MayHoldPair(pairs[at])) ++at;
        if (at == cells) break;
      }
      const std::string& sample = column.samples[at];
      // Most cells have no other form: only a question that may hold them as written looks on.
      const int32_t pair = pairs_kept ? pairs[at] : kOtherForms;
      if (short_cells) VisitShortValueAfterName(table, column, short_value_name, sample, sink);
      if (pair != kOtherForms && !punctuated && !sink.MayHoldPair(pair)) continue;
      // A cell with a pair kept is plain (PlainSamplePairs): no outcome, sex, place or weather
      // word, so those forms are looked for only in the others.
      if (pair == kOtherForms) {
        VisitOtherForms(table, column, sample, kOutcomeForms, sink);
        VisitSexForms(table, column, sample, sink);
        VisitDemonyms(table, column, sample, sink);
        VisitWeatherAdjective(table, column, sample, sink);
      }
      VisitCompassAdjective(table, column, sample, sink);
      const std::string* words =
          cells_kept ? sink.NormalOfCell(sample, kept.normal_cells[at], kept.ascii_cells[at] != 0)
                     : sink.Normal(sample);
      if (words == nullptr) {
        if (punctuated) VisitPunctuatedForm(table, column, sample, sink);
        VisitWithoutClosingStop(table, column, sample, sink);
        VisitSingularValue(table, column, sample, sink);
        if (surname_first) VisitNameGivenFirst(table, column, sample, sink);
        if (sized) VisitSizeFirst(table, column, sample, sink);
        if (slugs) VisitSlugWords(table, column, sample, sink);
        continue;
      }
      if (IsNumber(*words)) VisitNumberAfterName(table, column, sample, *words, sink);
      if (words->size() <= 2 || IsStopWord(*words)) continue;
      if (IsNumber(*words) && !LookedUpDigitCode(column, sample)) continue;
      EmitValue(table, column, sample, *words, sink);
    }
  }
}

const VTable* MeasureTable(const Vocab& vocab, const StoreMeasure& measure) {
  if (const VTable* table = vocab.Table(measure.table_ref)) return table;
  if (vocab.Tables().size() == 1) return &vocab.Tables().front();
  return nullptr;
}

}  // namespace

QuestionText::QuestionText(std::string_view lowered)
    : lowered_(lowered), pairs_(256 * 256 / kPairBits) {
  for (size_t at = 1; at < lowered.size(); ++at) {
    const size_t pair = PairAt(static_cast<unsigned char>(lowered[at - 1]),
                               static_cast<unsigned char>(lowered[at]));
    pairs_[pair / kPairBits] |= uint64_t{1} << (pair % kPairBits);
  }
  // Words joined inside by . - _ / + ("node.js", "e-mail"): a cell may leave the punctuation out.
  constexpr std::string_view kJoining = ".-_/+";
  for (size_t at = 0; at < lowered.size();) {
    if (!PlainAsciiWordByte(static_cast<unsigned char>(lowered[at]))) {
      // A run right after a letter outside ASCII is the end of a word, not one of its own.
      const bool inside_word = static_cast<unsigned char>(lowered[at]) >= 0x80;
      ++at;
      while (inside_word && at < lowered.size() &&
             PlainAsciiWordByte(static_cast<unsigned char>(lowered[at]))) {
        ++at;
      }
      continue;
    }
    size_t end = at;
    bool joined = false;
    std::string letters;
    while (end < lowered.size()) {
      const auto byte = static_cast<unsigned char>(lowered[end]);
      if (PlainAsciiWordByte(byte)) {
        letters.push_back(static_cast<char>(byte));
      } else if (kJoining.find(static_cast<char>(byte)) != std::string_view::npos &&
                 end + 1 < lowered.size() &&
                 PlainAsciiWordByte(static_cast<unsigned char>(lowered[end + 1]))) {
        joined = true;
      } else {
        break;
      }
      ++end;
    }
    // Digits alone ("3.5", "2024-25") are figures and spans, never a name written without them.
    const bool named = std::any_of(letters.begin(), letters.end(), [](char c) {
      return absl::ascii_isalpha(static_cast<unsigned char>(c));
    });
    if (joined && named) {
      punctuated_.push_back({std::move(letters), lowered.substr(at, end - at)});
    }
    at = end;
  }
}

int32_t QuestionText::FirstPairAfterBlanks(std::string_view phrase) {
  size_t at = 0;
  while (at < phrase.size() && Blank(phrase[at])) ++at;
  if (at == phrase.size()) return kNoPair;
  const auto first = static_cast<unsigned char>(phrase[at]);
  if (first >= 0x80) return kAnyPair;  // the normal form of other characters is left to Holds
  size_t next = at + 1;
  while (next < phrase.size() && Blank(phrase[next])) ++next;
  if (next == phrase.size()) return kNoPair;  // one byte never stands as a word
  const auto second =
      next > at + 1 ? static_cast<unsigned char>(' ') : static_cast<unsigned char>(phrase[next]);
  if (second >= 0x80) return kAnyPair;
  return static_cast<int32_t>(PairAt(LowerAscii(first), LowerAscii(second)));
}

bool QuestionText::MayHoldEveryPairOf(std::string_view phrase) const {
  // The bytes of the normal form as NormalInto writes them: lowered, blanks within run
  // together into one, none at either end.
  unsigned char last = 0;
  bool started = false;
  bool pending_blank = false;
  for (const char c : phrase) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) return true;
    if (Blank(c)) {
      pending_blank = started;
      continue;
    }
    const unsigned char lowered = LowerAscii(byte);
    if (pending_blank) {
      if (!Pair(last, ' ')) return false;
      last = ' ';
    }
    if (started && !Pair(last, lowered)) return false;
    pending_blank = false;
    started = true;
    last = lowered;
  }
  return true;
}

bool QuestionText::HoldsPunctuatedWordOfSize(size_t letters) const {
  return std::any_of(punctuated_.begin(), punctuated_.end(), [&](const Punctuated& punctuated) {
    return punctuated.letters.size() == letters;
  });
}

std::string_view QuestionText::PunctuatedWordOf(std::string_view letters) const {
  for (const Punctuated& punctuated : punctuated_) {
    if (punctuated.letters == letters) return punctuated.word;
  }
  return {};
}

bool QuestionText::MayHoldWordsOf(std::string_view name) const {
  // The words begin with the name's first letter or digit, followed by its next one or by a
  // blank where the name's words split.
  size_t at = 0;
  while (at < name.size() && absl::ascii_isascii(name[at]) && !absl::ascii_isalnum(name[at])) ++at;
  if (at + 1 >= name.size()) return false;
  const auto first = static_cast<unsigned char>(absl::ascii_tolower(name[at]));
  const auto second = static_cast<unsigned char>(absl::ascii_tolower(name[at + 1]));
  if (first >= 0x80 || second >= 0x80) return true;
  return Pair(first, second) || Pair(first, ' ');
}

std::string_view QuestionText::WordExtending(std::string_view prefix, size_t more) const {
  if (prefix.empty()) return {};
  for (size_t at = lowered_.find(prefix); at != std::string_view::npos;
       at = lowered_.find(prefix, at + 1)) {
    if (at > 0 && WordByte(static_cast<unsigned char>(lowered_[at - 1]))) continue;
    size_t end = at + prefix.size();
    while (end < lowered_.size() && WordByte(static_cast<unsigned char>(lowered_[end]))) ++end;
    if (end - at >= prefix.size() + more) return lowered_.substr(at, end - at);
  }
  return {};
}

std::string NormalPhrase(std::string_view text) {
  std::string out;
  NormalInto(text, out);
  return out;
}

std::string NormalPhraseKeepingAccents(std::string_view text) {
  std::string out;
  if (!MayHoldAccents(text)) {
    NormalInto(text, out);
  } else {
    NormalUnicodeInto(text, out, /*fold_accents=*/false);
  }
  return out;
}

std::string LowerKeepOffsets(std::string_view text) {
  std::string out(text);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t at = 0; at < length;) {
    const int32_t start = at;
    if (bytes[at] < 0x80) {
      if (bytes[at] >= 'A' && bytes[at] <= 'Z') out[static_cast<size_t>(at)] += 32;
      ++at;
      continue;
    }
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    if (c < 0) continue;  // invalid bytes stay as they are
    const UChar32 lower = u_tolower(c);
    if (lower == c || U8_LENGTH(lower) != at - start) continue;
    int32_t write = start;
    [[maybe_unused]] UBool error = false;
    U8_APPEND(reinterpret_cast<uint8_t*>(out.data()), write, length, lower, error);
  }
  return out;
}

std::vector<std::pair<size_t, size_t>> WordIndex(std::string_view text, std::string_view phrase) {
  std::vector<std::pair<size_t, size_t>> places;
  if (phrase.size() < 2) return places;
  const auto word_at = [&](size_t at) {
    return at < text.size() && WordByte(static_cast<unsigned char>(text[at]));
  };
  for (size_t start = text.find(phrase); start != std::string_view::npos;
       start = text.find(phrase, start + 1)) {
    const size_t e = start + phrase.size();
    size_t end = e;
    if (e < text.size() && text[e] == 's' && !word_at(e + 1)) {
      end = e + 1;
    } else if (e + 1 < text.size() && text[e] == 'e' && text[e + 1] == 's' && !word_at(e + 2)) {
      end = e + 2;
    }
    if (start > 0 && WordByte(static_cast<unsigned char>(text[start - 1]))) continue;
    if (word_at(end)) continue;
    places.emplace_back(start, end);
  }
  return places;
}

std::vector<std::string> SplitWords(std::string_view text, const Marks& taken) {
  std::vector<std::string> words;
  std::string word;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t at = 0; at < length;) {
    const int32_t start = at;
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    const bool free = !taken[static_cast<size_t>(start)];
    if (free && c >= 0 && (c == '\'' || u_isalpha(c) || u_isdigit(c))) {
      word.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(at - start)));
      continue;
    }
    if (!word.empty()) words.push_back(std::move(word));
    word.clear();
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

bool IsNumber(std::string_view text) {
  const auto trimmed = [](char c) { return c == ',' || c == '.' || c == '%'; };
  while (!text.empty() && trimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && trimmed(text.back())) text.remove_suffix(1);
  if (text.empty() || Space(static_cast<unsigned char>(text.front()))) return false;
  const std::string copy(text);
  char* end = nullptr;
  std::strtod(copy.c_str(), &end);
  return end == copy.c_str() + copy.size();
}

bool IsStopWord(std::string_view word) { return StopWords().contains(word); }

void VisitTerms(const Vocab& vocab, const std::vector<const VTable*>& views,
                const std::function<void(Term&)>& visit, const QuestionText* only_in) {
  TermSink sink(visit, only_in);
  for (const StoreMeasure& measure : vocab.measures) {
    const VTable* table = MeasureTable(vocab, measure);
    if (table == nullptr) continue;
    const auto visit_name = [&](std::string_view name) {
      const std::string* words = sink.Normal(name);
      if (words == nullptr) return;
      Term term{.words = *words,
                .kind = "measure",
                .table = table,
                .meas_id = measure.id,
                .from = "dictionary"};
      sink.Emit(term);
    };
    visit_name(measure.name);
    for (const std::string& synonym : measure.synonyms) visit_name(synonym);
  }

  for (const Rule& rule : vocab.rules) {
    const RuleMachine& machine = rule.machine;
    if (machine.kind != "word"sv || machine.word.empty()) continue;
    const VTable* named = machine.table.empty() ? nullptr : vocab.Table(machine.table);
    if (!machine.measure.empty()) {
      const StoreMeasure* measure = vocab.MeasureNamed(machine.measure);
      const std::string* words = sink.Normal(machine.word);
      if (measure == nullptr || named == nullptr || words == nullptr) continue;
      Term term{.words = *words,
                .kind = "measure",
                .table = named,
                .meas_id = measure->id,
                .from = "rule"};
      sink.Emit(term);
      continue;
    }
    for (const VTable& table : vocab.Tables()) {
      if (!machine.table.empty() && named != &table) continue;
      const VColumn* column = machine.column.empty() ? nullptr : table.Column(machine.column);
      if (column == nullptr) continue;
      const std::string* words = sink.Normal(machine.word);
      if (words == nullptr) continue;
      Term term{
          .words = *words,
          .kind = column->kind == "number" && column->role != "grouping" ? "measure" : "column",
          .table = &table,
          .col = column,
          .from = "rule"};
      sink.Emit(term);
    }
  }

  for (const VTable* view : views) {
    const auto visit_name = [&](std::string_view name) {
      const std::string* words = sink.Normal(name);
      if (words == nullptr || words->empty()) return;
      Term term{.words = *words, .kind = "view", .table = view, .from = "user"};
      sink.Emit(term);
    };
    visit_name(view->label);
    for (const std::string& synonym : view->synonyms) visit_name(synonym);
  }

  for (const VTable& table : vocab.Tables()) VisitColumns(table, sink);
  for (const VTable* view : views) VisitColumns(*view, sink);
}

std::vector<Term> TermsWith(const Vocab& vocab, const std::vector<const VTable*>& views) {
  std::vector<Term> terms;
  VisitTerms(vocab, views, [&](Term& term) { terms.push_back(std::move(term)); });
  return terms;
}

std::vector<const VTable*> NamedViews(const Vocab& vocab, std::string_view lowered) {
  std::vector<const VTable*> named;
  for (const VTable& view : vocab.Views()) {
    bool found = !WordIndex(lowered, NormalPhrase(view.label)).empty();
    for (size_t at = 0; !found && at < view.synonyms.size(); ++at) {
      found = !WordIndex(lowered, NormalPhrase(view.synonyms[at])).empty();
    }
    if (found) named.push_back(&view);
  }
  return named;
}

ColumnRef FindColumn(const Vocab& vocab, std::string_view name) {
  while (!name.empty() && Space(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
  while (!name.empty() && Space(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) {
    if (const VTable* table = vocab.Table(name.substr(0, dot))) {
      if (const VColumn* column = table->Column(name.substr(dot + 1))) return {table, column};
    }
  }
  ColumnRef best;
  const std::string typed_words = Words(name);
  for (const VTable& table : vocab.Tables()) {
    const VColumn* column = table.Column(name);
    if (column != nullptr && !column->hidden) {
      if (best.table == nullptr || best.table->Columns().size() < table.Columns().size()) {
        best = {&table, column};
      }
      continue;
    }
    if (best.table != nullptr) continue;
    for (const VColumn& candidate : table.Columns()) {
      if (!candidate.hidden && EqualFold(Words(candidate.name), typed_words)) {
        best = {&table, &candidate};
        break;
      }
    }
  }
  return best;
}

namespace {

// The column's words with the last in its irregular other number ("how many genera" over Genus),
// unless another column's words are those; empty when there is none.
std::string OtherNumberName(size_t index, const std::vector<NameForms>& forms) {
  std::string other = LastWordInOtherNumber(forms[index].words);
  if (other.empty()) return other;
  for (size_t beside = 0; beside < forms.size(); ++beside) {
    if (beside != index && forms[beside].words == other) return "";
  }
  return other;
}

}  // namespace

ColumnNameTerms WorkOutColumnNameTerms(const VTable& table, size_t index,
                                       const std::vector<NameForms>& forms) {
  const VColumn& column = table.Columns()[index];
  ColumnNameTerms terms;
  terms.same_thing = SameThingNames(table, column);
  terms.spelled_out = SpelledOutColumnNames(table, index, forms);
  terms.spoken_units = SpokenUnitNames(table, index, forms);
  const size_t cut = column.name.find_last_of(" _-");
  terms.last_part_at = cut == std::string::npos ? column.name.size() : cut + 1;
  terms.head_noun = HeadNounName(table, index, forms);
  terms.qualified_head = QualifiedFigureName(table, index, forms);
  terms.aside_free = AsideFreeName(table, index);
  terms.other_number = OtherNumberName(index, forms);
  terms.plain_sample_pairs = PlainSamplePairs(column);
  return terms;
}

bool SexWordOver(const VTable& table, std::string_view lower_word) {
  return FamilyOf(kSexForms, lower_word) != nullptr && lower_word.size() > 1 &&
         std::any_of(table.Columns().begin(), table.Columns().end(),
                     [](const VColumn& column) { return !column.hidden && NamesSex(column); });
}

}  // namespace ks::answer
