// An extreme of one figure said around the figure rather than before it: "what was the highest
// the north gauge got", "how low did the glacier go", "the otter's highest temperature", and "in
// which year was the glacier at its lowest". Where the figure is not named, the thing said is what
// every row is about and the table has one figure only.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_either_counts.h"
#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

bool LowExtremeWord(std::string_view word) {
  return word == "lowest" || word == "smallest" || word == "minimum" || word == "low";
}

// The table's one figure, which a question that names none may stand for; null when the table
// has several, or when its figure may count places or chart peaks, on which the higher stands at
// the smaller number.
const VColumn* ImpliedFigure(const VTable& table, const VColumn* beside) {
  static const RE2 kPeakWords(R"(\b(?:peak|peaks|chart|charts|charted|top)\b)");
  const VColumn* figure = OnlyMeasuredFigure(table, beside);
  if (figure == nullptr || CountsPlaces(*figure) ||
      RE2::PartialMatch(Words(figure->name), kPeakWords)) {
    return nullptr;
  }
  return figure;
}

// True when `word` is a word of the table's name written in the singular ("the glacier" of
// glacier_depths): the rows are all of that one thing. A plural name ("harbour buoys") says each
// row is one of many, so "the buoy" would name one of them.
bool NamesOneSubject(const VTable& table, std::string_view word) {
  const std::vector<std::string>& name_words = TableNameWords(table);
  return WordNamesTableSubject(table, word) &&
         std::any_of(name_words.begin(), name_words.end(), [&](const std::string& name_word) {
           return name_word == word && Singular(name_word) == name_word;
         });
}

// The one figure a subject said where the figure is (`start` to `end`) stands for: the measure
// named there, or the table's one figure where the words name what every row is about. Takes
// the subject's words in the second case. Null when neither.
const VColumn* FigureOfSubject(Road& road, const VTable& table, size_t start, size_t end) {
  Choices& choices = road.out.choices;
  if (choices.measures.size() == 1) {
    const Measure& measure = choices.measures.front();
    const VColumn* column = table.Column(measure.column);
    const bool named_here =
        road.measure_at.size() == 1 && road.measure_at.front().second == start &&
        std::any_of(road.figures.begin(), road.figures.end(), [&](const Road::Figure& figure) {
          return figure.start == start && figure.end == end && figure.column == measure.column;
        });
    // Only the word a column gets by default may give way to the extreme.
    if (!named_here || column == nullptr || column->kind != "number" ||
        (measure.agg != "sum" && measure.agg != "avg") || !measure.per.empty() ||
        !measure.over.empty() || !measure.less.empty() || !measure.pair.empty()) {
      return nullptr;
    }
    return column;
  }
  if (!choices.measures.empty() || !road.Free(start, end)) return nullptr;
  const std::string_view word = std::string_view(road.lowered).substr(start, end - start);
  if (word.find(' ') != std::string_view::npos || !NamesOneSubject(table, word)) return nullptr;
  const VColumn* figure = ImpliedFigure(table, nullptr);
  if (figure == nullptr) return nullptr;
  road.Take(start, end);
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start), "” names what ",
                                  table.label.empty() ? table.name : table.label, " is about"));
  return figure;
}

void SetExtreme(Road& road, const VColumn& figure, bool low, size_t start, size_t end) {
  Choices& choices = road.out.choices;
  if (choices.measures.empty()) {
    choices.measures.push_back(Measure{.column = figure.name, .from = "user"});
  }
  choices.measures.front().agg = low ? "min" : "max";
  choices.output = "number";
  choices.output_from = "user";
  // The extreme word asks for one figure, not for things ranked by it.
  road.out.wants_rank = false;
  road.Take(start, end);
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start), "” asks for the ",
                                  low ? "smallest" : "largest", " single ", figure.name));
}

// "what was the otter's highest temperature": the owner of the figure is what the table is
// about, so it narrows no row.
bool ReadExtremeOfOwner(Road& road, const VTable& table) {
  if (road.out.choices.measures.size() != 1 || road.measure_at.size() != 1) return false;
  static const RE2 kOwner(
      R"(^\s*what(?:'s|\s+is|\s+was|\s+were|\s+are)\s+(?:the\s+)?([a-z]+)(?:'s|’s)\s+)"
      R"((highest|lowest|largest|smallest|biggest|greatest|maximum|minimum)\s+$)");
  const size_t measure_at = road.measure_at.front().second;
  re2::StringPiece owner, word;
  if (!RE2::FullMatch(re2::StringPiece(road.lowered.data(), measure_at), kOwner, &owner, &word)) {
    return false;
  }
  const ByteSpan owner_span = road.SpanOf(owner);
  const ByteSpan word_span = road.SpanOf(word);
  const Measure& measure = road.out.choices.measures.front();
  const VColumn* column = table.Column(measure.column);
  if (column == nullptr || column->kind != "number" || !measure.per.empty() ||
      !measure.over.empty() || !road.Free(owner_span.start, owner_span.end) ||
      !road.Free(word_span.start, word_span.end) ||
      !NamesOneSubject(table, std::string_view(owner.data(), owner.size()))) {
    return false;
  }
  road.Take(owner_span.start, owner_span.end);
  road.out.hints.push_back(StrCat("“", road.question.substr(owner_span.start, owner.size()),
                                  "” names what ", table.label.empty() ? table.name : table.label,
                                  " is about"));
  SetExtreme(road, *column, LowExtremeWord(std::string_view(word.data(), word.size())),
             word_span.start, word_span.end);
  return true;
}

// "when was the glacier at its lowest": the figure at its extreme is the table's one figure,
// left for ReadWhenAtExtreme to rank by the table's time.
void ReadWhenSubjectAtExtreme(Road& road, const VTable& table) {
  static const RE2 kWhenAt(
      R"(^\s*when\s+(?:(?:was|were|is)\s+the\s+([a-z]+)\s+at|did\s+the\s+([a-z]+)\s+(?:reach|hit))\s+)"
      R"((?:its|their)\s+(lowest|highest|peak|maximum|minimum)\s*[?.!]*\s*$)");
  re2::StringPiece subject, subject_of_verb, word;
  if (!RE2::FullMatch(road.lowered, kWhenAt, &subject, &subject_of_verb, &word)) return;
  if (subject.empty()) subject = subject_of_verb;
  const ByteSpan subject_span = road.SpanOf(subject);
  const ByteSpan word_span = road.SpanOf(word);
  const VColumn* time = TimeColumn(table);
  if (time == nullptr || !road.Free(subject_span.start, subject_span.end) ||
      !road.Free(word_span.start, word_span.end) ||
      !NamesOneSubject(table, std::string_view(subject.data(), subject.size()))) {
    return;
  }
  const VColumn* figure = ImpliedFigure(table, time);
  if (figure == nullptr) return;
  road.Take(subject_span.start, subject_span.end);
  road.out.hints.push_back(StrCat("“", road.question.substr(subject_span.start, subject.size()),
                                  "” names what ", table.label.empty() ? table.name : table.label,
                                  " is about"));
  SetExtreme(road, *figure, LowExtremeWord(std::string_view(word.data(), word.size())),
             word_span.start, word_span.end);
}

}  // namespace

void ReadExtremeSaidAroundFigure(Road& road, const VTable* table) {
  Parsed& out = road.out;
  const Choices& choices = out.choices;
  if (table == nullptr || choices.top || !choices.groupings.empty() || choices.compare ||
      !out.shortcut.empty() || out.wants_share || out.wants_change || choices.measures.size() > 1 ||
      (!choices.output.empty() && choices.output != "number")) {
    return;
  }
  const size_t first = road.lowered.find_first_not_of(' ');
  if (first == std::string::npos || (road.lowered.compare(first, 4, "what") != 0 &&
                                     road.lowered.compare(first, 4, "how ") != 0)) {
    return;
  }
  if (ReadExtremeOfOwner(road, *table)) return;
  // The figure's subject between the extreme word and a verb of reaching: "the highest the north
  // got", "the lowest that the glacier reached", "how high did the north go".
  static const RE2 kReached(
      R"(^\s*(?:(?:what(?:'s|\s+is|\s+was|\s+were|\s+are)\s+the\s+)"
      R"((highest|lowest|largest|smallest|biggest|greatest|maximum|minimum)\s+(?:that\s+)?the\s+))"
      R"(|(how\s+(?:high|low))\s+(did|does|has|had)\s+(?:the\s+)?))"
      R"(([a-z][a-z0-9 ]*?)\s+(?:ever\s+)?)"
      R"((got|get|gotten|reached|reach|went|go|gone|hit|rose|rise|risen|climbed|climb|fell|fall|)"
      R"(fallen|dropped|drop|sank|sink|sunk|dipped|dip)\b)");
  re2::StringPiece word, how, did, subject, verb;
  if (!RE2::PartialMatch(road.lowered, kReached, &word, &how, &did, &subject, &verb)) return;
  // "how high did" asks with the verb's bare form, "the highest the north" with a past.
  const std::string_view verb_said(verb.data(), verb.size());
  const bool bare_verb = verb_said == "get" || verb_said == "reach" || verb_said == "go" ||
                         verb_said == "rise" || verb_said == "climb" || verb_said == "fall" ||
                         verb_said == "drop" || verb_said == "sink" || verb_said == "dip";
  if (!how.empty() && (did == "did" || did == "does") != bare_verb) return;
  const re2::StringPiece extreme = how.empty() ? word : how;
  const ByteSpan extreme_span = road.SpanOf(extreme);
  const ByteSpan subject_span = road.SpanOf(subject);
  const ByteSpan verb_span = road.SpanOf(verb);
  if (!road.Free(extreme_span.start, extreme_span.end) ||
      !road.Free(verb_span.start, verb_span.end)) {
    return;
  }
  const VColumn* figure = FigureOfSubject(road, *table, subject_span.start, subject_span.end);
  if (figure == nullptr) return;
  const bool low = how.empty() ? LowExtremeWord(std::string_view(word.data(), word.size()))
                               : how.ends_with("low");
  SetExtreme(road, *figure, low, extreme_span.start, extreme_span.end);
  road.Take(verb_span.start, verb_span.end);
  if (!did.empty()) road.TakeIfFree(did);
}

void ReadOneFigureAtItsExtreme(Road& road, const VTable* table) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table != nullptr && !choices.top && choices.groupings.empty() && choices.measures.empty() &&
      out.shortcut.empty() && !choices.compare && !choices.period) {
    ReadWhenSubjectAtExtreme(road, *table);
    return;
  }
  if (table == nullptr || !choices.top || choices.top->n != 1 || !choices.measures.empty() ||
      choices.groupings.size() != 1 || choices.output != "ranking" || choices.compare ||
      out.wants_share || out.wants_change) {
    return;
  }
  if (road.lowered.find(" at its ") == std::string::npos &&
      road.lowered.find(" at their ") == std::string::npos) {
    return;
  }
  static const RE2 kAtIts(R"(\bat\s+(?:its|their)\s+(lowest|highest|peak|maximum|minimum)\b)");
  re2::StringPiece word;
  if (!RE2::PartialMatch(road.lowered, kAtIts, &word)) return;
  // The word must say the ranking's way: it is what the ranking was read from.
  const ByteSpan word_span = road.SpanOf(word);
  if (LowExtremeWord(std::string_view(word.data(), word.size())) != choices.top->asc) return;
  // A group of several rows has no one figure to rank by ("the month the gauge was at its
  // lowest" over daily closes): its least day and its least average are both read.
  const VColumn* grouped = table->Column(choices.groupings.front().column);
  if (grouped == nullptr || !choices.groupings.front().grain.empty() ||
      !OneRowPerOption(*table, *grouped)) {
    return;
  }
  const VColumn* figure = ImpliedFigure(*table, grouped);
  if (figure == nullptr) return;
  choices.measures.push_back(Measure{.column = figure->name, .agg = "sum", .from = "user"});
  road.TakeIfFree(word);
  out.hints.push_back(StrCat("“", road.question.substr(word_span.start, word.size()), "” ranks by ",
                             figure->name, ", the table's one figure"));
}

}  // namespace ks::answer::internal
