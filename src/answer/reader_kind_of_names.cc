// "How many distinct station names are there?": a plain noun said between "distinct" and the
// column of the rows' names says what the rows are, the stations whose names are counted. Only
// a word typed in lower case, which names no column nor cell (or is the table's noun for its
// rows): a capitalised one may be a value that no sample holds ("distinct Berlin station names").
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {

void ReadKindBeforeNames(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.groupings.size() != 1 || choices.measures.size() != 1 ||
      choices.measures.front().column != "*" || choices.measures.front().agg != "count" ||
      choices.top || choices.sort || !choices.filters.empty() || choices.period) {
    return;
  }
  const VColumn* naming = NamingColumn(*table);
  if (naming == nullptr || choices.groupings.front().column != naming->name) return;
  static const RE2 kKindOfNames(
      R"(\s*(?i:how\s+many\s+(different|distinct|unique))\s+([a-z]+)\s+(?i:names|titles)(?i:\s+are\s+there|\s+do\s+we\s+have)?\s*[?.!]?\s*)");
  re2::StringPiece distinct;
  re2::StringPiece kind;
  // Matched on the question as typed, so that a capitalised word is never taken for a kind.
  if (!RE2::FullMatch(road.question, kKindOfNames, &distinct, &kind)) return;
  const std::string_view word(kind.data(), kind.size());
  const auto typed_at = [&](re2::StringPiece part) {
    return static_cast<size_t>(part.data() - road.question.data());
  };
  const size_t distinct_at = typed_at(distinct);
  const size_t kind_at = typed_at(kind);
  // The table's own noun for its rows ("car names" over cars) says the same, already read.
  const std::pair<size_t, size_t> kind_span{kind_at, kind_at + kind.size()};
  const bool row_noun =
      std::find(road.row_nouns.begin(), road.row_nouns.end(), kind_span) != road.row_nouns.end();
  if (IsStopWord(word) || !road.Free(distinct_at, distinct_at + distinct.size()) ||
      (!row_noun && !road.Free(kind_at, kind_at + kind.size()))) {
    return;
  }
  road.Take(distinct_at, distinct_at + distinct.size());
  road.Take(kind_at, kind_at + kind.size());
  road.out.group_at.erase(naming->name);
  choices.groupings.clear();
  choices.measures = {Measure{.column = naming->name, .agg = "count_distinct", .from = "user"}};
  choices.output = "number";
  choices.output_from = "user";
  road.out.wants_rank = false;
  road.out.hints.push_back(StrCat("“", road.question.substr(kind_at, kind.size()),
                                  "” says what the rows are; the different ", naming->name,
                                  " are counted"));
}

}  // namespace ks::answer::internal
