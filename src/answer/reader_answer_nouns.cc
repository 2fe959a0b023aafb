// The noun a question asks for, said right after its opening "which" or "what" ("what name is
// last on the list", "which historic site is listed last"): where it names no column it names
// the rows themselves, which are shown by the column that labels them. Read only where the
// noun is seen to fit that label, as a word of its name, a word for any row ("entry"), or any
// noun of a thing over a bare Name or Title column; a noun of an attribute ("which city") names
// no row, and a second column as fit to label the rows leaves the label unsure.
#include <re2/re2.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Nouns of what a row has or where and when it stands, never of the row itself.
bool AttributeNoun(std::string_view noun) {
  static const RE2 kAttribute(
      R"(^(?:years?|dates?|days?|months?|times?|seasons?|decades?|periods?|numbers?|amounts?|)"
      R"(totals?|places?|positions?|ranks?|rankings?|scores?|results?|types?|kinds?|sorts?|)"
      R"(categor(?:y|ies)|class(?:es)?|colou?rs?|cit(?:y|ies)|countr(?:y|ies)|nations?|states?|)"
      R"(count(?:y|ies)|towns?|locations?|venues?|regions?|areas?|languages?|genres?|parties|party|)"
      R"(teams?|clubs?|values?|lengths?|sizes?|prices?|costs?|levels?|status|roles?|formats?|)"
      R"(labels?|brands?|makes?|models?|opponents?|owners?|nationalit(?:y|ies)|age|ages|sex|)"
      R"(gender|points?|votes?|goals?|percent(?:age)?|share|rate|margin|record|difference)$)");
  return RE2::FullMatch(noun, kAttribute);
}

// Words that stand for any row of any table.
bool AnyRowNoun(std::string_view noun) {
  static const RE2 kAnyRow(R"(^(?:name|names|entry|entries|item|items|row|rows|record)$)");
  return RE2::FullMatch(noun, kAnyRow);
}

// True when a text column other than `label` tells the rows apart as well, by words people
// would call them by.
bool SecondLabel(const VTable& table, const VColumn& label) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return &column != &label && column.kind == "text" && !column.hidden && !column.personal &&
           OneRowPerValue(table, column) && column.role != "id" && !WrittenAsCodes(column);
  });
}

// True when `noun` (its last word `head`) fits the rows `label` labels.
bool FitsLabel(const VTable& table, const VColumn& label, std::string_view head) {
  const std::string label_words = Words(label.chat.empty() ? label.name : label.chat);
  const std::string singular = Singular(head);
  if (!WordIndex(label_words, head).empty() || !WordIndex(label_words, singular).empty()) {
    return true;
  }
  if (AttributeNoun(head)) return false;
  if (AnyRowNoun(head)) return !SecondLabel(table, label) || &label == NamingColumn(table);
  // A bare Name or Title names whatever things the rows are; a word made from a verb ("the
  // last sinking") names an event, which may be some of the rows only.
  return &label == NamingColumn(table) && !head.ends_with("ing");
}

}  // namespace

bool NounFitsRows(const VTable& table, std::string_view noun) {
  const VColumn* label = LabelColumn(table);
  return label != nullptr && !label->personal && !label->hidden && FitsLabel(table, *label, noun);
}

std::optional<AnswerNoun> RowsNamedByAnswerNoun(const Road& road, const VTable& table,
                                                size_t before) {
  // "which", one or two words of the noun, perhaps a verb of being and "the", then `before`.
  static const RE2 kOpening(R"(^\s*(?:which|what)\s+([a-z]+(?:\s+[a-z]+){0,3})\s*$)");
  static const RE2 kTrail(R"(^(.*?)(?:\s+(?:is|was|are|were))?(?:\s+the)?$)");
  re2::StringPiece words;
  if (!RE2::FullMatch(std::string_view(road.lowered).substr(0, before), kOpening, &words)) {
    return std::nullopt;
  }
  std::string noun;
  if (!RE2::FullMatch(words, kTrail, &noun) || noun.empty()) return std::nullopt;
  const size_t space = noun.find(' ');
  if (space != std::string::npos && noun.find(' ', space + 1) != std::string::npos) {
    return std::nullopt;
  }
  const std::string_view head = space == std::string::npos
                                    ? std::string_view(noun)
                                    : std::string_view(noun).substr(space + 1);
  const size_t start = road.OffsetOf(words);
  const size_t end = start + noun.size();
  const VColumn* label = LabelColumn(table);
  // A noun the vocabulary knows for the rows ("film" of a table of films) was taken as such.
  const bool known = std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                                 [&](const std::pair<size_t, size_t>& span) {
                                   return span.first == start && span.second == end;
                                 });
  if (head == "is" || head == "was" || head == "are" || head == "were" ||
      (!known && !road.Free(start, end)) || label == nullptr || label->personal || label->hidden ||
      (!known && !FitsLabel(table, *label, head))) {
    return std::nullopt;
  }
  return AnswerNoun{.start = start, .end = end, .label = label};
}

}  // namespace ks::answer::internal
