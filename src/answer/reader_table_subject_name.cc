// A name no cell or column holds, said where the subject of a sentence or an owner stands
// ("did jane doe win", "the bombers' record", "wins the dolphins had"), over a table whose rows
// are dated occasions of one subject, is taken as that subject. The rows are occasions where a
// column says their year, season or date or their opponent; a column of teams, clubs, nations,
// places or traded symbols would make the rows many subjects' and leaves the name unread. Every
// word left unread must be of the name, and none a verb's or an adverb's form; after "the" only
// a plural is a team's name, and in a question typed with capitals the name is capitalised too.
// The verb right after the name may be left unread with it ("did pearl django release", "the
// last competition that david competed in"), where the question said with the pronoun reads that
// verb. Years kept as text ("January 1999") make
// the rows occasions only of a name said after "did", a time bound never standing right after it.
// The engine asks the source whether any cell holds a word of it (Parsed::table_subject).
#include "answer/reader_table_subject_name.h"

#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/ascii.h"
#include "answer/words.h"
#include "answer/year_cells.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The most words one name of a subject is said in ("jane o'donoghue", "washington nationals").
constexpr size_t kMostNameWords = 3;
// The shortest word of a name ("us" is a pronoun or a country's code).
constexpr size_t kShortestNameWord = 3;
// The shortest verb in the past said after a name ("competed", "raced").
constexpr size_t kShortestPastVerb = 5;

struct Token {
  size_t start = 0;
  size_t end = 0;
  std::string text;
};

// The words of the lowered question with the apostrophes inside or after them ("o'donoghue",
// "nationals'"), as leftovers are written.
std::vector<Token> TokensOf(std::string_view lowered) {
  std::vector<Token> tokens;
  size_t at = 0;
  while (at < lowered.size()) {
    const auto byte = static_cast<unsigned char>(lowered[at]);
    if (!absl::ascii_isalnum(byte)) {
      ++at;
      continue;
    }
    const size_t start = at;
    while (at < lowered.size() &&
           (absl::ascii_isalnum(static_cast<unsigned char>(lowered[at])) || lowered[at] == '\'' ||
            lowered[at] == '-' || lowered[at] == '.')) {
      ++at;
    }
    size_t end = at;
    while (end > start && (lowered[end - 1] == '.' || lowered[end - 1] == '-')) --end;
    tokens.push_back({start, end, std::string(lowered.substr(start, end - start))});
  }
  return tokens;
}

// The name without its possessive ending, and whether it had one.
std::string_view WithoutPossessive(std::string_view word, bool& possessive) {
  possessive = false;
  if (word.ends_with("'s")) {
    possessive = true;
    return word.substr(0, word.size() - 2);
  }
  if (word.ends_with("s'")) {
    possessive = true;
    return word.substr(0, word.size() - 1);
  }
  return word;
}

// True when the word may be part of a name: letters, an apostrophe or a hyphen inside, neither
// a stop word nor a word of the reader's pronouns and determiners.
bool NameWord(std::string_view word) {
  static const RE2 kName(R"(^[a-z][a-z'\-]*[a-z]$)");
  static const RE2 kNot(
      R"(^(?:he|she|him|his|her|they|them|their|this|that|these|those|team|player|club|)"
      R"(person|season|game|games|match|matches|race|races|year|years|date|total|number)$)");
  // A verb's forms ("disqualified", "finishing") and adverbs are no name.
  static const RE2 kInflected(R"((?:ed|ing|ly)$)");
  return word.size() >= kShortestNameWord && RE2::FullMatch(word, kName) &&
         !RE2::FullMatch(word, kNot) && !RE2::PartialMatch(word, kInflected) && !IsStopWord(word);
}

// True when the words around the name place it as the subject or an owner: after "did",
// "that", "by", or "the" (itself after no form of "be" and no preposition: "was the site of"
// is a noun's place); after "was" or "is" only a name of several words ("was jane doe's best
// finish"). A word must follow that goes on with the sentence: a name before "of" or "in" is a
// noun's, a name last in the question is no subject.
bool SubjectPlaceAround(const std::vector<Token>& tokens, size_t first, size_t words) {
  static const RE2 kBefore(R"(^(?:did|does|do|has|have|had|that|by|for|against)$)");
  static const RE2 kBe(R"(^(?:was|is|were|are|be|been)$)");
  static const RE2 kNotAfter(
      R"(^(?:of|in|at|on|to|from|with|for|by|and|or|as|the|a|an|than|is|was|were|are|be)$)");
  static const RE2 kNotBeforeArticle(
      R"(^(?:was|is|were|are|be|been|of|in|at|on|to|from|with|for|by|as|than)$)");
  const size_t after = first + words;
  if (first == 0 || after >= tokens.size() || RE2::FullMatch(tokens[after].text, kNotAfter)) {
    return false;
  }
  const std::string& before = tokens[first - 1].text;
  if (before == "the") {
    // After "the" a team's plural ("the bombers"), never one thing's noun ("the index").
    const std::string& last = tokens[after - 1].text;
    const bool plural = last.ends_with("s'") ||
                        (last.ends_with('s') && !last.ends_with("ss") && !last.ends_with("'s"));
    return plural && first >= 2 && !RE2::FullMatch(tokens[first - 2].text, kNotBeforeArticle);
  }
  if (RE2::FullMatch(before, kBe)) return words > 1;
  // After "did" or "has" the name is followed by its verb: a bound in time right after it ("did
  // jane doe sign before 2005") leaves the verb inside the words taken for the name.
  static const RE2 kAuxiliary(R"(^(?:did|does|do|has|have|had)$)");
  static const RE2 kTimeAfter(
      R"(^(?:before|after|since|until|till|during|between|within|over|under|without|against)$)");
  if (RE2::FullMatch(before, kAuxiliary) && RE2::FullMatch(tokens[after].text, kTimeAfter)) {
    return false;
  }
  return RE2::FullMatch(before, kBefore);
}

// True when the word is a verb in the past of the plain "-ed" form ("competed", "finished").
bool PastVerb(std::string_view word) {
  static const RE2 kPast(R"(^[a-z]+[^e]ed$)");
  return word.size() >= kShortestPastVerb && RE2::FullMatch(word, kPast);
}

// True when a column makes the rows dated occasions of one subject: their year, season or date,
// or the opponent met; with `year_cells`, also years kept as text ("1995", "January 1999" of a
// Released column).
bool RowsAreOccasions(const VTable& table, bool year_cells) {
  static const RE2 kOccasion(R"(\b(?:year|years|season|seasons|date|dates|opponent|opponents)\b)");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return !column.hidden && (column.kind == "date" || RE2::PartialMatch(column.words, kOccasion) ||
                              (year_cells && HoldsYearCells(column)));
  });
}

// True when a column could hold the subjects themselves, so that a name missing from it is
// missing from the data: teams, clubs, nations, schools, places. Those the subject meets
// (an opponent, a partner, a co-star) are someone else.
bool ColumnOfSubjects(const VColumn& column) {
  static const RE2 kSubjects(
      R"(\b(?:team|teams|club|clubs|nation|nations|country|countries|npc|noc|school|schools|)"
      R"(university|college|institution|party|state|county|city|district|province|region|)"
      R"(company|airline|franchise|home|visitor|away|winner|winners|symbol|ticker|stock)\b)");
  static const RE2 kMet(R"(\b(?:opponent|opponents|opposition|partner|partnering|co|against)\b)");
  return !column.hidden && RE2::PartialMatch(column.words, kSubjects) &&
         !RE2::PartialMatch(column.words, kMet);
}

// True when a column's name or a sampled cell holds the word.
bool TableHoldsWord(const VTable& table, std::string_view word) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    if (Contains(StrCat(" ", column.words, " "), StrCat(" ", word, " "))) return true;
    return std::any_of(column.samples.begin(), column.samples.end(),
                       [&](const std::string& cell) { return Contains(Lower(cell), word); });
  });
}

// True when a letter after the question's first is a capital.
bool TypedWithCapitals(std::string_view question) {
  return std::any_of(question.begin() + (question.empty() ? 0 : 1), question.end(),
                     [](char c) { return absl::ascii_isupper(static_cast<unsigned char>(c)); });
}

}  // namespace

namespace {

// The question with the name said in `named` (the words left unread, in order) as a pronoun; where
// `verb` is not empty it must be the word right after the name, itself left unread.
std::optional<SubjectName> SubjectNameOf(const Vocab& vocab, std::string_view question,
                                         const std::vector<std::string>& named,
                                         std::string_view verb) {
  if (named.empty() || named.size() > kMostNameWords || vocab.Tables().size() != 1) {
    return std::nullopt;
  }
  const VTable& table = vocab.Tables().front();
  // Years kept as text date the rows only where the name is the subject of a verb "did" asks
  // for ("did pearl django release"): a list of things built in those years has no one subject.
  const bool occasions = RowsAreOccasions(table, false);
  if ((!occasions && !RowsAreOccasions(table, true)) ||
      std::any_of(table.Columns().begin(), table.Columns().end(), ColumnOfSubjects)) {
    return std::nullopt;
  }
  const std::string lowered = Lower(question);
  const std::vector<Token> tokens = TokensOf(lowered);
  const size_t words = named.size();
  for (size_t first = 0; first + words <= tokens.size(); ++first) {
    bool same = true;
    for (size_t index = 0; index < words && same; ++index) {
      same = tokens[first + index].text == Lower(named[index]);
    }
    if (!same) continue;
    if (!verb.empty() &&
        (first + words >= tokens.size() || tokens[first + words].text != Lower(verb))) {
      return std::nullopt;
    }
    // Only the last word may own what follows.
    bool possessive = false;
    for (size_t index = 0; index < words; ++index) {
      bool owns = false;
      const std::string_view word = WithoutPossessive(tokens[first + index].text, owns);
      if ((owns && index + 1 != words) || !NameWord(word) || TableHoldsWord(table, word)) {
        return std::nullopt;
      }
      possessive = owns;
    }
    if (!SubjectPlaceAround(tokens, first, words)) return std::nullopt;
    // A verb left unread after the name is the one "did" asks for ("did pearl django release"),
    // never a noun after "have" ("have rare sightings"), or over dated occasions one in the past
    // ("that david competed in").
    static const RE2 kDo(R"(^(?:did|does|do)$)");
    const bool subject_of_do = !possessive && RE2::FullMatch(tokens[first - 1].text, kDo);
    const bool past_verb = !possessive && occasions && !verb.empty() && PastVerb(Lower(verb));
    if ((!verb.empty() || !occasions) && !subject_of_do && !past_verb) return std::nullopt;
    // A question typed with capitals writes a name with them.
    if (TypedWithCapitals(question)) {
      for (size_t index = 0; index < words; ++index) {
        if (!absl::ascii_isupper(
                static_cast<unsigned char>(question[tokens[first + index].start]))) {
          return std::nullopt;
        }
      }
    }
    // "the bombers": the article goes with the name.
    const size_t start =
        tokens[first - 1].text == "the" ? tokens[first - 1].start : tokens[first].start;
    const size_t end = tokens[first + words - 1].end;
    return SubjectName{
        StrCat(question.substr(0, start), possessive ? "his" : "he", question.substr(end)),
        std::string(question.substr(tokens[first].start, end - tokens[first].start))};
  }
  return std::nullopt;
}

}  // namespace

std::optional<SubjectName> WithoutTableSubjectName(const Vocab& vocab, std::string_view question,
                                                   const Parsed& parsed) {
  if (parsed.complete || parsed.writes_data) return std::nullopt;
  return SubjectNameOf(vocab, question, parsed.leftover, "");
}

std::optional<SubjectName> WithoutTableSubjectNameBeforeVerb(const Vocab& vocab,
                                                             std::string_view question,
                                                             const Parsed& parsed) {
  if (parsed.complete || parsed.writes_data || parsed.leftover.size() < 2) return std::nullopt;
  const std::vector<std::string> named(parsed.leftover.begin(), parsed.leftover.end() - 1);
  return SubjectNameOf(vocab, question, named, parsed.leftover.back());
}

}  // namespace ks::answer::internal
