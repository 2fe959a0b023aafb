// A yes or no column named by what befell the row, read in the forms of its verb: "how many
// people survived" over Survived, "how many mothers smoked" and "smokers" over smoke, "how many
// patients died" over death. Said of the rows, the verb's past form, its plain form after "did"
// and the noun of its doer keep the rows whose flag is yes; "did not", "never" or "non-" before
// them, or the verb that says the opposite ("died" of Survived), keep those whose flag is no.
#include <re2/re2.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/reader_flags.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Nouns of an event, with the verb that says it befell the row ("death" of "died").
constexpr std::pair<std::string_view, std::string_view> kEventNouns[] = {
    {"death", "die"},         {"survival", "survive"}, {"arrival", "arrive"},
    {"departure", "depart"},  {"admission", "admit"},  {"marriage", "marry"},
    {"recovery", "recover"},  {"failure", "fail"},     {"approval", "approve"},
    {"acceptance", "accept"}, {"rejection", "reject"}};

// Verbs that say the other way round what the first says: a row that died did not survive.
constexpr std::pair<std::string_view, std::string_view> kOpposites[] = {
    {"survive", "die"},   {"live", "die"},     {"pass", "fail"},     {"win", "lose"},
    {"accept", "reject"}, {"admit", "reject"}, {"approve", "reject"}};

// Past forms that no ending makes.
constexpr std::pair<std::string_view, std::string_view> kIrregularPast[] = {
    {"win", "won"}, {"lose", "lost"}, {"leave", "left"}, {"quit", "quit"}, {"drink", "drank"}};

// How a word says a verb: its past form ("survived"), its plain form ("survive", only after
// "did"), or the noun of those who do it ("survivors", "smokers").
enum class Form { kPast, kPlain, kDoer };

struct Said {
  Form form = Form::kPast;
  // False when the word is a form of the verb opposite to the flag's.
  bool yes = true;
};

// The verbs a flag's one-word name may be a form of: the name itself, the plain form of a past
// form ("survive", "walk" or "admit" of survived, walked, admitted) and the verb of an event's
// noun ("die" of death). Stems too short to say anything are left out.
std::vector<std::string> VerbsOfName(std::string_view name) {
  constexpr size_t kShortest = 3;
  std::vector<std::string> verbs;
  for (const auto& [noun, verb] : kEventNouns) {
    if (name == noun) verbs.emplace_back(verb);
  }
  if (name.ends_with("ied")) {
    // "married" of marry, "died" of die.
    verbs.push_back(StrCat(name.substr(0, name.size() - 3), "y"));
    verbs.emplace_back(name.substr(0, name.size() - 1));
  } else if (name.ends_with("ed")) {
    verbs.emplace_back(name.substr(0, name.size() - 1));
    verbs.emplace_back(name.substr(0, name.size() - 2));
    if (name.size() > 4 && name[name.size() - 3] == name[name.size() - 4]) {
      verbs.emplace_back(name.substr(0, name.size() - 3));
    }
  } else {
    verbs.emplace_back(name);
  }
  std::erase_if(verbs, [&](const std::string& verb) { return verb.size() < kShortest; });
  return verbs;
}

// How `word` says `verb`, if it does.
std::optional<Form> FormOf(std::string_view verb, std::string_view word) {
  if (word == verb) return Form::kPlain;
  for (const auto& [plain, past] : kIrregularPast) {
    if (plain == verb && word == past) return Form::kPast;
  }
  const std::string stem(verb.ends_with('e') ? verb.substr(0, verb.size() - 1) : verb);
  const std::string doubled = StrCat(verb, verb.substr(verb.size() - 1));
  const bool consonant_y =
      verb.size() > 1 && verb.back() == 'y' &&
      std::string_view("aeiou").find(verb[verb.size() - 2]) == std::string_view::npos;
  const std::string past =
      consonant_y ? StrCat(verb.substr(0, verb.size() - 1), "ied") : StrCat(stem, "ed");
  if (word == past || word == StrCat(doubled, "ed")) return Form::kPast;
  // Doers only in the plural: "-er" alone is as often a comparative ("lower" of low).
  for (const std::string& doer : {StrCat(stem, "er"), StrCat(stem, "or"), StrCat(doubled, "er")}) {
    if (word == StrCat(doer, "s")) return Form::kDoer;
  }
  return std::nullopt;
}

// How `word` says the verb of a flag named `name`, or the opposite verb.
std::optional<Said> SaidOfFlag(std::string_view name, std::string_view word) {
  for (const std::string& verb : VerbsOfName(name)) {
    if (const std::optional<Form> form = FormOf(verb, word)) return Said{.form = *form};
    for (const auto& [one, other] : kOpposites) {
      if (verb != one && verb != other) continue;
      const std::string_view opposite = verb == one ? other : one;
      // A doer of the opposite ("dier") is no word, and "loser" may be anyone's.
      const std::optional<Form> form = FormOf(opposite, word);
      if (form && *form != Form::kDoer) return Said{.form = *form, .yes = false};
    }
  }
  return std::nullopt;
}

// True when the flag's name ending at `end` was said as the column itself: its different values
// counted ("how many different approved values") or a word for its cells after it.
bool SaidAsColumn(const Road& road, const VColumn& column, size_t end) {
  static const RE2 kCellWord(R"(^\s+(?:values?|column|field|entries|categories|options)\b)");
  const std::vector<Measure>& measures = road.out.choices.measures;
  const std::string_view after = std::string_view(road.lowered).substr(end);
  return (measures.size() == 1 && measures.front().column == column.name &&
          measures.front().agg == "count_distinct") ||
         RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kCellWord);
}

// True when the word at [start, end) is a verb's plain form by where it stands: right after
// "did", "do" or "does", negated or not ("did not survive"), or closing a question they open
// ("did more men or women survive"), though not after a word that makes it a noun ("did not
// have diabetes").
bool PlainVerbAt(const Road& road, size_t start, size_t end) {
  static const RE2 kRightAfterDo(R"(\b(?:did|do|does)(?:\s+not|\s+never|n['’]t)?\s+$)");
  static const RE2 kDo(R"(\b(?:did|do|does)\b)");
  static const RE2 kNounBefore(
      R"(\b(?:have|has|had|having|get|got|be|a|an|the|any|no|with|without|of|their|his|her)\s+$)");
  static const RE2 kClose(R"(^\s*[?.!]?\s*$)");
  const re2::StringPiece before(road.lowered.data(), start);
  const std::string_view after = std::string_view(road.lowered).substr(end);
  if (RE2::PartialMatch(before, kRightAfterDo)) return true;
  return RE2::PartialMatch(before, kDo) && !RE2::PartialMatch(before, kNounBefore) &&
         RE2::FullMatch(re2::StringPiece(after.data(), after.size()), kClose);
}

// True when the reading counts the rows: a doer's noun may have been taken as what they are.
bool CountsRows(const Road& road) {
  const std::vector<Measure>& measures = road.out.choices.measures;
  return measures.size() == 1 && measures.front().column == "*" && measures.front().agg == "count";
}

// The one visible yes or no column whose one-word name is `word`; null for none or several.
const VColumn* FlagOfWord(const VTable& table, std::string_view word) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    return !column.hidden && FlagWords(column) == word && YesNoCondition(column, true);
  });
}

// True when the flag's word was left unread, read as its column or added up as a figure.
bool FlagWordHere(const Road& road, const VColumn& flag, const re2::StringPiece& word) {
  const size_t start = road.OffsetOf(word);
  const std::vector<Measure>& measures = road.out.choices.measures;
  return FreeOrReadAsColumn(road, flag, start, start + word.size()) ||
         (measures.size() == 1 && measures.front().column == flag.name &&
          measures.front().agg == "sum");
}

// Reads the flag over the words [start, end) in place of what they were read as: a grouping by a
// figure named in them, or the flag's own sum, which counted the rows it marks.
void KeepFlagInPlaceOfReadings(Road& road, const VColumn& flag, const Filter& filter, size_t start,
                               size_t end, std::string_view says) {
  Choices& choices = road.out.choices;
  const auto named_here = [&](const std::string& name) {
    const auto at = road.out.group_at.find(name);
    return at != road.out.group_at.end() && at->second >= start && at->second < end;
  };
  std::erase_if(choices.groupings, [&](const Grouping& grouping) {
    return grouping.grain.empty() && named_here(grouping.column);
  });
  std::erase_if(road.out.group_at, [&](const auto& entry) { return named_here(entry.first); });
  if (choices.measures.size() == 1 && choices.measures.front().column == flag.name &&
      (choices.measures.front().agg == "sum" || choices.measures.front().agg == "count_distinct")) {
    choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
    std::erase_if(road.measure_at, [&](const auto& entry) { return entry.first == flag.name; });
  }
  KeepCondition(road, flag, filter, start, end, says);
}

// "had a low birth weight", "with a high blood pressure": a flag named by an adjective, said
// before the figure it qualifies, keeps the rows it marks; the figure says what the flag is of
// and is neither grouped by nor bounded. Words read as a value say more than that.
void ReadFlagBeforeFigure(Road& road, const VTable& table) {
  static const RE2 kHadA(
      R"(\b((?:has|have|had|having|with)\s+an?\s+)([a-z]+)\s+((?:[a-z]+\s+){0,2}[a-z]+)\s*(?:[?.!,;]|$|\b(?:and|or|who|that|in|on|at|during|from|since|by|are|were|is|was)\b))");
  static const RE2 kNegated(R"((?:\bnot|\bnever|n['’]t)\s+$)");
  re2::StringPiece rest(road.lowered), lead, flag_word, figure;
  while (RE2::FindAndConsume(&rest, kHadA, &lead, &flag_word, &figure)) {
    const VColumn* flag = FlagOfWord(table, std::string_view(flag_word.data(), flag_word.size()));
    const size_t start = road.OffsetOf(lead);
    const size_t figure_at = road.OffsetOf(figure);
    const size_t end = figure_at + figure.size();
    if (flag == nullptr || flag->kind != "number" ||
        RE2::PartialMatch(re2::StringPiece(road.lowered.data(), start), kNegated) ||
        !road.Free(start, road.OffsetOf(flag_word)) || !FlagWordHere(road, *flag, flag_word) ||
        WordKeptAsValue(road, std::string_view(figure.data(), figure.size()))) {
      continue;
    }
    // The figure's words are free, or read only as a column grouped by where they stand.
    bool grouped_here = false;
    for (const auto& [name, at] : road.out.group_at) grouped_here |= at >= figure_at && at < end;
    if (!road.Free(figure_at, end) && !grouped_here) continue;
    const std::optional<Filter> filter = YesNoCondition(*flag, true);
    if (!filter || FilteredOtherwise(road, *flag, *filter)) continue;
    KeepFlagInPlaceOfReadings(road, *flag, *filter, start, end, "is yes");
  }
}

// "smoked during pregnancy": a time said right after the flag's verb that names nothing of the
// table says when the flag was recorded, which the flag holds already.
void TakeTimeOfFlag(Road& road, const VTable& table, size_t verb_end) {
  static const RE2 kDuring(
      R"(^\s+(during\s+(?:the\s+|their\s+|her\s+|his\s+)?([a-z]+))\s*(?:[?.!,;]|$))");
  re2::StringPiece said, noun;
  const std::string_view after = std::string_view(road.lowered).substr(verb_end);
  if (!RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kDuring, &said, &noun)) {
    return;
  }
  const size_t start = road.OffsetOf(said);
  if (!road.Free(start, start + said.size()) ||
      ColumnNamed(table, std::string_view(noun.data(), noun.size())) != nullptr) {
    return;
  }
  road.Take(start, start + said.size());
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, said.size()), "” is when the flag was recorded"));
}

}  // namespace

void ReadFlagVerbs(Road& road, const VTable& table) {
  ReadFlagBeforeFigure(road, table);
  static const RE2 kWord(R"(\b([a-z]+)\b)");
  // "did not survive", "have never smoked", "didn't smoke", "are not smokers".
  static const RE2 kNegated(
      R"(((?:\b(?:did|do|does|have|has|had|was|were|are|is)\s+)?(?:\bnot|\bnever)\s+|\b[a-z]+n['’]t\s+(?:ever\s+)?)$)");
  static const RE2 kNon(R"((\bnon[- ]?)$)");
  // The visible yes/no columns of one-word names, found once rather than for every word.
  std::vector<std::pair<const VColumn*, std::string>> one_word_flags;
  for (const VColumn& candidate : table.Columns()) {
    if (candidate.hidden) continue;
    std::string name = FlagWords(candidate);
    if (name.find(' ') != std::string::npos || !YesNoCondition(candidate, true)) continue;
    one_word_flags.emplace_back(&candidate, std::move(name));
  }
  if (one_word_flags.empty()) return;
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const std::string_view said_word(word.data(), word.size());
    const VColumn* column = nullptr;
    Said said;
    int flags = 0;
    for (const auto& [candidate, name] : one_word_flags) {
      const std::optional<Said> form = SaidOfFlag(name, said_word);
      if (!form) continue;
      ++flags;
      column = candidate;
      said = *form;
    }
    // Two flags of the one verb ("smoke" and "smoked") leave it unsure which is meant.
    if (flags != 1) continue;
    const size_t start = road.OffsetOf(word);
    const size_t end = start + word.size();
    const re2::StringPiece before(road.lowered.data(), start);
    if (said.form == Form::kPlain && !PlainVerbAt(road, start, end)) continue;
    bool yes = said.yes;
    size_t from = start;
    re2::StringPiece negation;
    if (RE2::PartialMatch(before, kNegated, &negation) ||
        (said.form == Form::kDoer && RE2::PartialMatch(before, kNon, &negation))) {
      // A blank cell of a negated flag may be a no or not known.
      if (HasBlanks(table, *column)) continue;
      yes = !yes;
      from = road.OffsetOf(negation);
    }
    const bool here =
        FlagWordHere(road, *column, word) ||
        (said.form == Form::kDoer && CountsRows(road) && !WordKeptAsValue(road, said_word));
    if (!here || !road.Free(from, start) || SaidAsColumn(road, *column, end)) continue;
    const std::optional<Filter> filter = YesNoCondition(*column, yes);
    if (!filter || FilteredOtherwise(road, *column, *filter)) continue;
    KeepFlagInPlaceOfReadings(road, *column, *filter, from, end, yes ? "is yes" : "is no");
    if (said.form != Form::kDoer) TakeTimeOfFlag(road, table, end);
    // "which deck had the most survivors": the doers are the rows counted for each.
    static const RE2 kRanked(R"(\b(?:most|fewest|least|more|fewer)\s+$)");
    Choices& choices = road.out.choices;
    if (said.form == Form::kDoer && choices.measures.empty() &&
        RE2::PartialMatch(before, kRanked)) {
      choices.measures = {
          Measure{.name = StrCat("Number of ", road.question.substr(start, end - start)),
                  .column = "*",
                  .agg = "count",
                  .from = "user"}};
    }
  }
}

}  // namespace ks::answer::internal
