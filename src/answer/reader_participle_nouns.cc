// A figure named by a noun and what happened to it ("drivers killed") is as often said with the
// two apart ("how many drivers were killed"): the reading takes the participle for the figure,
// and the noun before it says nothing more. A count named by its plural alone ("users") may be
// said with the state each counted one is in ("users connected"), which then adds nothing.
#include "answer/reader_participle_nouns.h"

#include <absl/strings/str_join.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/table_terms.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The shortest regular participle taken as one: "used" and "bed" are too short to tell.
constexpr size_t kMinRegularParticiple = 5;

// The measured figure's column a figure term names, when the term is a number column's.
const VColumn* MeasuredFigure(const Road& road, const VTable& table, const Road::Figure& figure) {
  const std::vector<Measure>& measures = road.out.choices.measures;
  const bool measured = std::any_of(measures.begin(), measures.end(), [&](const Measure& measure) {
    return measure.column == figure.column;
  });
  if (!measured || figure.end > road.lowered.size() || figure.start >= figure.end) return nullptr;
  const VColumn* column = table.Column(figure.column);
  if (column == nullptr || column->kind != "number" || column->hidden) return nullptr;
  return column;
}

// True when `said` is `noun` in either number ("driver" of "drivers").
bool SameNoun(std::string_view said, std::string_view noun) {
  return said == noun || Singular(said) == Singular(noun);
}

// True when a column other than `figure` has a name holding `stem`, or a sampled text cell
// holds `word`: the participle may then name that column or those rows.
bool NamedElsewhere(const VTable& table, const VColumn& figure, std::string_view stem,
                    std::string_view word) {
  for (const VColumn& column : table.Columns()) {
    if (&column == &figure || column.hidden) continue;
    if (column.words.find(stem) != std::string::npos) return true;
    if (column.kind != "text" || column.personal) continue;
    for (const std::string& sample : column.samples) {
      if (Lower(sample).find(word) != std::string::npos) return true;
    }
  }
  return false;
}

}  // namespace

bool PastParticiple(std::string_view word) {
  static constexpr std::string_view kIrregular[] = {
      "sold",  "won",    "lost",   "paid",   "spent",   "made",   "built",   "held",   "taken",
      "given", "seen",   "driven", "flown",  "grown",   "born",   "caught",  "bought", "sent",
      "kept",  "shot",   "hurt",   "stolen", "written", "ridden", "thrown",  "shown",  "known",
      "eaten", "beaten", "broken", "chosen", "done",    "found",  "brought", "taught", "fed"};
  if (std::find(std::begin(kIrregular), std::end(kIrregular), word) != std::end(kIrregular)) {
    return true;
  }
  return word.size() >= kMinRegularParticiple && word.ends_with("ed") && !word.ends_with("eed");
}

bool NamedForParticipleFigure(const VTable& table) {
  const std::vector<std::string>& words = table.Terms().name_words;
  if (words.size() < 2 || !PastParticiple(words.back())) return false;
  const std::string name_words = absl::StrJoin(words, " ");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return column.kind == "number" && !column.hidden && column.words == name_words;
  });
}

namespace {

// "<noun> were <participle>", the noun right before the verb of being ...
const RE2& NounBeforeBeing() {
  static const RE2 kNounBeforeBeing(
      R"(\b([a-z]+)\s+(?:were|was|are|is|have\s+been|has\s+been|had\s+been|got|get|being)\s+$)");
  return kNounBeforeBeing;
}

// ... or the noun "how many" asks for, with the participle somewhere after it.
const RE2& HowManyNoun() {
  static const RE2 kHowManyNoun(R"(\bhow\s+many\s+([a-z]+)\b)");
  return kHowManyNoun;
}

// The free noun of a figure "<noun> <participle>" said apart before the participle standing at
// `participle_at`; an empty span when none.
ByteSpan NounSaidApart(const Road& road, std::string_view noun, size_t participle_at) {
  const re2::StringPiece before(road.lowered.data(), participle_at);
  re2::StringPiece word;
  if (!RE2::PartialMatch(before, NounBeforeBeing(), &word) &&
      !RE2::PartialMatch(before, HowManyNoun(), &word)) {
    return {};
  }
  const ByteSpan span = road.SpanOf(word);
  // "How many times" asks for occasions, which the readings of counts weigh on their own.
  if (noun == "times" || !SameNoun(std::string_view(word.data(), word.size()), noun) ||
      !road.Free(span.start, span.end)) {
    return {};
  }
  return span;
}

// The figure "<noun> <participle>" with both words unread, where the reading has no figure or
// counts rows only: "how many drivers were killed" over monthly rows of drivers_killed, whose
// table's name took neither word.
void ReadParticipleFigureSaidApart(Road& road, const VTable& table) {
  static const RE2 kWord(R"(\b([a-z]+)\b)");
  Choices& choices = road.out.choices;
  const bool rows_counted = RowsCountedOnly(choices);
  if ((!choices.measures.empty() && !rows_counted) || choices.having || choices.compare) return;
  const VColumn* found = nullptr;
  ByteSpan noun_span, participle_span;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "number" || column.hidden || column.role == "id") continue;
    const size_t space = column.words.find(' ');
    if (space == std::string::npos || column.words.find(' ', space + 1) != std::string::npos) {
      continue;
    }
    const std::string_view participle = std::string_view(column.words).substr(space + 1);
    if (!PastParticiple(participle) || road.lowered.find(participle) == std::string::npos) {
      continue;
    }
    re2::StringPiece rest(road.lowered), word;
    while (RE2::FindAndConsume(&rest, kWord, &word)) {
      const ByteSpan at = road.SpanOf(word);
      if (std::string_view(word.data(), word.size()) != participle ||
          !road.Free(at.start, at.end)) {
        continue;
      }
      const ByteSpan noun =
          NounSaidApart(road, std::string_view(column.words).substr(0, space), at.start);
      if (noun.end == 0) continue;
      // Two figures so said leave the question open.
      if (found != nullptr && found != &column) return;
      found = &column;
      noun_span = noun;
      participle_span = at;
      break;
    }
  }
  if (found == nullptr) return;
  road.Take(noun_span.start, noun_span.end);
  road.Take(participle_span.start, participle_span.end);
  choices.measures = {Measure{.column = found->name, .agg = "sum", .from = "user"}};
  if (rows_counted) std::erase(road.out.hints, StrCat("the rows of ", table.ref, " are counted"));
  if (choices.groupings.empty()) choices.output = "number";
  road.out.hints.push_back(StrCat(
      "“", road.question.substr(noun_span.start, noun_span.end - noun_span.start), " … ",
      road.question.substr(participle_span.start, participle_span.end - participle_span.start),
      "” is the figure ", found->name));
}

}  // namespace

void TakeNounOfParticipleFigure(Road& road, const VTable* table) {
  if (table == nullptr) return;
  if (road.lowered.find(" were ") == std::string::npos &&
      road.lowered.find(" was ") == std::string::npos &&
      road.lowered.find("how many") == std::string::npos) {
    return;
  }
  ReadParticipleFigureSaidApart(road, *table);
  if (road.out.choices.measures.empty()) return;
  for (const Road::Figure& figure : road.figures) {
    const VColumn* column = MeasuredFigure(road, *table, figure);
    if (column == nullptr) continue;
    const size_t space = column->words.find(' ');
    if (space == std::string::npos || column->words.find(' ', space + 1) != std::string::npos) {
      continue;
    }
    const std::string_view noun = std::string_view(column->words).substr(0, space);
    const std::string_view participle = std::string_view(column->words).substr(space + 1);
    const std::string_view said =
        std::string_view(road.lowered).substr(figure.start, figure.end - figure.start);
    if (said != participle || !PastParticiple(participle)) continue;
    const ByteSpan span = NounSaidApart(road, noun, figure.start);
    if (span.end == 0) continue;
    road.Take(span.start, span.end);
    road.out.hints.push_back(StrCat("“", road.question.substr(span.start, span.end - span.start),
                                    " … ", road.question.substr(figure.start, said.size()),
                                    "” is the figure ", column->name));
  }
}

void TakeStateParticipleAfterFigure(Road& road, const VTable* table) {
  // The state is what the counted ones are while counted, never an event some of them met
  // ("orders returned" are some of the orders).
  static const RE2 kState(
      R"(^\s+(?:(?:who|that)\s+)?(?:(?:were|was|are|is)\s+)?(?:currently\s+)?(connected|enrolled|subscribed)\b)");
  if (table == nullptr || road.out.choices.measures.empty() ||
      (road.lowered.find("connected") == std::string::npos &&
       road.lowered.find("enrolled") == std::string::npos &&
       road.lowered.find("subscribed") == std::string::npos)) {
    return;
  }
  for (const Road::Figure& figure : road.figures) {
    const VColumn* column = MeasuredFigure(road, *table, figure);
    if (column == nullptr) continue;
    const std::string_view said =
        std::string_view(road.lowered).substr(figure.start, figure.end - figure.start);
    // The figure is named by its own plural name, not read from another word.
    if (!said.ends_with('s') || Singular(said) == said || !SameNoun(said, column->words)) continue;
    re2::StringPiece state;
    const re2::StringPiece after(road.lowered.data() + figure.end,
                                 road.lowered.size() - figure.end);
    if (!RE2::PartialMatch(after, kState, &state)) continue;
    const std::string_view word(state.data(), state.size());
    const std::string_view stem = word.substr(0, word.size() - 2);
    if (NamedElsewhere(*table, *column, stem, word)) continue;
    road.TakeIfFree(state);
  }
}

}  // namespace ks::answer::internal
