// Orders and claims of one at the opening of a question: "name a player on the team", "tell me a
// product that ...", "name one of the coaches", "who was the only player to ...", "which nation
// was the only one to ..." ask which one, as "which player ..." does. They are written as that
// question over the same bytes, so that the rest of the question is read exactly as it would be
// after "which", and nothing a later step marks moves.
#include <re2/re2.h>

#include <string>
#include <string_view>

#include "answer/question_words.h"
#include "answer/reader_phrasing.h"
#include "answer/words.h"

namespace ks::answer::internal {
namespace {

// An order at the opening, after an optional "please" or a leading clause set off by a comma
// ("other than Vietnam, name a country ..."): the verb, the words that say how many are asked
// for, and the word after them.
const RE2& OrderPattern() {
  static const RE2 kPattern(
      R"(^(\s*(?:please\s+)?(?:[^,?]{1,60},\s*)?)(name|tell\s+me)\s+(?:(one\s+of\s+the|any\s+of\s+the|some\s+of\s+the|all\s+of\s+the|all\s+the|all|an|a|only\s+one|one|any|some|the)\s+)?([\pL\d][\pL\d'-]*))");
  return kPattern;
}

// "who|which|what is|was the only ..." at the opening, with "one" when no noun follows.
const RE2& OnlyAfterVerbPattern() {
  static const RE2 kPattern(
      R"(^(\s*(?:[^,?]{1,60},\s*)?)(which|what|who|whom)\s+(?:is|was|are|were)\s+the\s+only\s+(?:(one)\b\s*)?([\pL\d'-]*))");
  return kPattern;
}

// "which|what only X": an order with "the only" ("name the only racer ...") as written so far.
const RE2& OnlyAfterWhichPattern() {
  static const RE2 kPattern(R"(^\s*(?:[^,?]{1,60},\s*)?(?:which|what)\s+(only)\s+([\pL\d'-]*))");
  return kPattern;
}

// "which|what X is|was the only (one|X) ..." or "... is only one|to ...": the noun asked for,
// "the", then the word after "only".
const RE2& OnlyAfterNounPattern() {
  static const RE2 kPattern(
      R"(^(\s*(?:which|what)\s+([\pL\d'-]+(?:\s+[\pL\d'-]+){0,2}?))\s+(?:is|was|are|were)\s+(the\s+)?only\b\s*([\pL\d'-]*))");
  return kPattern;
}

size_t OffsetIn(std::string_view text, re2::StringPiece part) {
  return static_cast<size_t>(part.data() - text.data());
}

std::string_view View(re2::StringPiece piece) { return {piece.data(), piece.size()}; }

// Writes `words` over the bytes [start, end) of `text`, blanks after them.
// REQUIRES: words.size() <= end - start
void WriteOver(std::string& text, size_t start, size_t end, std::string_view words) {
  text.replace(start, words.size(), words);
  for (size_t at = start + words.size(); at < end; ++at) text[at] = ' ';
}

// True for the words after "name the" that ask for a figure, not for which thing.
bool NamesAFigure(std::string_view word) {
  return word == "number" || word == "total" || word == "amount" || word == "sum" ||
         word == "average" || word == "count" || word == "difference" || word == "percentage" ||
         word == "name" || word == "names";
}

// True for the words a question may open with once "tell me" is left out ("tell me how many").
bool OpensAQuestion(std::string_view word) {
  return word == "how" || word == "what" || word == "which" || word == "who" || word == "when" ||
         word == "where";
}

// Writes an opening order as the question it asks, in `text` (lowered in `lowered`); true when
// the order asks for any one of the rows ("name a player").
bool RewriteOrder(std::string& text, const std::string& lowered) {
  // Cheap test first: the pattern is large, and most questions say neither verb.
  if (lowered.find("name") == std::string::npos && lowered.find("tell") == std::string::npos) {
    return false;
  }
  re2::StringPiece lead, verb, many, next;
  if (!RE2::PartialMatch(lowered, OrderPattern(), &lead, &verb, &many, &next)) return false;
  const size_t start = OffsetIn(lowered, verb);
  const bool tell = View(verb) != "name";
  if (many.empty()) {
    // "tell me how many ..." asks what follows; "name X" without an article is left as it is.
    if (tell && OpensAQuestion(View(next))) WriteOver(text, start, OffsetIn(lowered, next), "");
    return false;
  }
  if (CountsMany(View(next))) return false;
  const size_t end = OffsetIn(lowered, many) + many.size();
  if (View(many) != "the") {
    WriteOver(text, start, end, "which");
  } else if (tell) {
    // "tell me the number of athletes" asks what the number is.
    WriteOver(text, start, end, "what is the");
  } else if (!NamesAFigure(View(next))) {
    WriteOver(text, start, end, "which");
  }
  const std::string_view any = View(many);
  return any == "a" || any == "an" || any == "one" || any == "any" || any == "only one" ||
         any == "one of the" || any == "any of the";
}

// Writes an opening claim of one as the which question it asks, in `text`; true when there was
// one.
bool RewriteClaim(std::string& text, const std::string& lowered) {
  // Cheap test first: every claim says "only", and the patterns are large.
  if (lowered.find("only") == std::string::npos) return false;
  re2::StringPiece lead, wh, one, next;
  if (RE2::PartialMatch(lowered, OnlyAfterWhichPattern(), &one, &next)) {
    if (CountsMany(View(next))) return false;
    WriteOver(text, OffsetIn(lowered, one), OffsetIn(lowered, next), "");
    return true;
  }
  if (RE2::PartialMatch(lowered, OnlyAfterVerbPattern(), &lead, &wh, &one, &next)) {
    if (CountsMany(View(next))) return false;
    const size_t start = OffsetIn(lowered, wh);
    const size_t end = one.empty() ? OffsetIn(lowered, next) : OffsetIn(lowered, one) + one.size();
    // "who is the only one listed" keeps its "who"; "who was the only player" asks which player.
    WriteOver(text, start, end, one.empty() ? "which" : View(wh));
    return true;
  }
  re2::StringPiece asked, noun, the;
  if (!RE2::PartialMatch(lowered, OnlyAfterNounPattern(), &asked, &noun, &the, &next)) {
    return false;
  }
  // "which show is only on Thursday" keeps its rows to a value; "is only to earn" claims one.
  if (CountsMany(View(next)) || (the.empty() && View(next) != "one" && View(next) != "to")) {
    return false;
  }
  const size_t start = OffsetIn(lowered, asked) + asked.size();
  // The noun said again after "only" ("which nation was the only nation to") or "one" goes too.
  const std::string_view nouns = View(noun);
  const size_t space = nouns.find_last_of(" \t");
  const std::string_view last_noun =
      space == std::string_view::npos ? nouns : nouns.substr(space + 1);
  const bool again = View(next) == "one" || View(next) == last_noun;
  const size_t end = again ? OffsetIn(lowered, next) + next.size() : OffsetIn(lowered, next);
  WriteOver(text, start, end, "");
  return true;
}

}  // namespace

bool CountsMany(std::string_view lower_word) {
  return IsNumber(lower_word) || !NumberWord(lower_word).empty() || lower_word == "ones";
}

AskedAs AsWhichQuestion(std::string_view question) {
  AskedAs asked{.text = std::string(question)};
  asked.any_one_asked = RewriteOrder(asked.text, LowerKeepOffsets(asked.text));
  asked.one_claimed = RewriteClaim(asked.text, LowerKeepOffsets(asked.text));
  return asked;
}

}  // namespace ks::answer::internal
