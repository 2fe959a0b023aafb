// "How long was the shortest event", "how long is the fastest lap": the length asked of the row
// at the extreme of a span of time is that extreme itself, one figure, not the row that holds it.
// Read only where the superlative was read as the least or most of a column of spans of time, or
// said of a kind of recording over a table whose one such column is the recordings' length.
#include <re2/re2.h>

#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "answer/text_duration_forms.h"
#include "base/strings.h"

namespace ks::answer::internal {

const VColumn* OneColumnOfTimes(const VTable& table) {
  return OnlyColumnWhere(table, [](const VColumn& column) {
    return !column.hidden && column.kind == "number" &&
           IsDurationUnit(column.text_number.value_or(""));
  });
}

namespace {

// "How long is the longest song" over a track list that names no row a song: the kind of
// recording said after the superlative names the rows, and the table's one column of spans of
// time is the length asked. False, with nothing taken, when anything else was read or said.
bool ReadExtremeOfRecordings(Road& road, const VTable& table) {
  static const RE2 kRecordings(
      R"(^\s*(how\s+long)\s+(?:was|is)\s+the\s+(shortest|longest)\s+)"
      R"((song|track|single|film|movie|episode|video|recording)\s*[?.!]?\s*$)");
  const Choices& choices = road.out.choices;
  re2::StringPiece how_long, word, kind;
  if (!RE2::FullMatch(road.lowered, kRecordings, &how_long, &word, &kind) ||
      !choices.measures.empty() || !choices.groupings.empty() || !choices.filters.empty() ||
      !choices.columns.empty() || choices.top || choices.period || !road.noun_columns.empty() ||
      !road.identifiers_named.empty()) {
    return false;
  }
  const VColumn* span = OnlyColumnWhere(
      table, [](const VColumn& column) { return !column.hidden && SpanOfTimeColumn(column); });
  const ByteSpan how_at = road.SpanOf(how_long);
  const ByteSpan word_at = road.SpanOf(word);
  const ByteSpan kind_at = road.SpanOf(kind);
  if (span == nullptr || !road.Free(how_at.start, how_at.end) ||
      !road.Free(word_at.start, word_at.end) || !road.Free(kind_at.start, kind_at.end)) {
    return false;
  }
  road.Take(how_at.start, kind_at.end);
  const bool least = word == "shortest";
  road.out.choices.measures = {
      Measure{.column = span->name, .agg = least ? "min" : "max", .from = "user"}};
  road.out.choices.output = "number";
  road.out.choices.output_from = "user";
  road.out.hints.push_back(StrCat("“",
                                  road.question.substr(how_at.start, kind_at.end - how_at.start),
                                  "” asks for the ", least ? "least " : "most ", span->name));
  return true;
}

}  // namespace

void ReadHowLongOfExtreme(Road& road, const VTable* table) {
  if (table != nullptr && ReadExtremeOfRecordings(road, *table)) return;
  static const RE2 kHowLong(
      R"(^\s*(how\s+long)\s+(?:was|is|were|are)\s+the\s+(shortest|longest|fastest|quickest|slowest)\b)");
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.measures.size() != 1 || choices.compare ||
      choices.groupings.size() > 1) {
    return;
  }
  re2::StringPiece how_long, word;
  if (!RE2::PartialMatch(road.lowered, kHowLong, &how_long, &word)) return;
  const size_t how_at = road.OffsetOf(how_long);
  const size_t word_at = road.OffsetOf(word);
  const Measure& measure = choices.measures.front();
  const VColumn* span = table->Column(measure.column);
  const bool least = word == "shortest" || word == "fastest" || word == "quickest";
  // The superlative must have been read, and as the end of the span it says.
  if (span == nullptr || !SpanOfTimeColumn(*span) || measure.agg != (least ? "min" : "max") ||
      road.Free(word_at, word_at + word.size()) || !road.Free(how_at, how_at + how_long.size())) {
    return;
  }
  choices.groupings.clear();
  choices.top.reset();
  choices.output = "number";
  road.Take(how_at, how_at + how_long.size());
  road.out.hints.push_back(StrCat("“", road.question.substr(how_at, how_long.size()), " … ",
                                  std::string_view(word.data(), word.size()), "” asks for the ",
                                  least ? "least " : "most ", span->name, " itself"));
}

}  // namespace ks::answer::internal
