// Records named by the thing they are about: "how many REP candidate records are there" counts
// the rows, each one record of a candidate, not the different candidates. A column's noun said
// right before "records", "entries" or "rows" only says what the rows hold.
#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "answer/vocab.h"
#include "base/strings.h"

namespace ks::answer::internal {

void ReadNounBeforeRecords(Road& road, const VTable* table) {
  static const RE2 kCount(
      R"(^\s*(?:how\s+many|(?:the\s+)?number\s+of|(?:the\s+)?count\s+of)\s+(?:.*\s)?([a-z]+)\s+(records|entries|rows)\b)");
  static const RE2 kDifferent(R"(\b(?:different|distinct|unique|separate)\b)");
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.measures.size() != 1 || !choices.groupings.empty() ||
      choices.measures.front().agg != "count_distinct") {
    return;
  }
  re2::StringPiece noun, rows;
  if (!RE2::PartialMatch(road.lowered, kCount, &noun, &rows) ||
      RE2::PartialMatch(road.lowered, kDifferent)) {
    return;
  }
  const VColumn* counted = table->Column(choices.measures.front().column);
  const ByteSpan noun_at = road.SpanOf(noun);
  const ByteSpan rows_at = road.SpanOf(rows);
  const std::string_view said(noun.data(), noun.size());
  // Written with a capital the row word is part of a name ("Acme Records").
  if (counted == nullptr || road.Free(noun_at.start, noun_at.end) ||
      !road.Free(rows_at.start, rows_at.end) ||
      absl::ascii_isupper(static_cast<unsigned char>(road.question[rows_at.start])) ||
      Singular(said) != said) {
    return;
  }
  // The noun must be a word of the counted column's name: what the rows are about.
  const std::vector<std::string> column_words = LowerWordsOf(counted->words);
  if (std::find(column_words.begin(), column_words.end(), said) == column_words.end()) return;
  choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
  road.Take(rows_at.start, rows_at.end);
  road.out.hints.push_back(StrCat("“",
                                  road.question.substr(noun_at.start, rows_at.end - noun_at.start),
                                  "” are rows of ", table->ref, ", counted"));
}

}  // namespace ks::answer::internal
