// A verb of an event said right before a value of the column that records the event: "which
// horse placed 5th" keeps Finished to 5th, "which single was released in 2005" keeps Released to
// 2005, "which tournaments were held in Rome" keeps Venue to Rome. Where the reading already keeps
// such a column to the value said, the verb says nothing more and is let go. Only where the
// reading counts nothing: what a count of such rows counts (the times held, or the different
// names) is left to the readings of counts.
#include <re2/re2.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/question_words.h"
#include "answer/reader_column_event_verbs.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

bool CountsSomething(const Choices& choices) {
  return std::any_of(choices.measures.begin(), choices.measures.end(), [](const Measure& measure) {
    return measure.agg == "count" || measure.agg == "count_distinct";
  });
}

// True when the word said at `at` was read as a value the reading keeps a column the verb's event
// names to, with "=" or "in": a word of a text value, or a number the word opens with ("5th" of
// 5). The value picks the column where the event may name several (Finished beside Post).
bool KeptValueAt(const Road& road, const VTable& table, std::string_view form, size_t at) {
  size_t end = at;
  while (end < road.lowered.size() &&
         !std::isspace(static_cast<unsigned char>(road.lowered[end])) && road.lowered[end] != ',' &&
         road.lowered[end] != '?') {
    ++end;
  }
  if (end == at || road.Free(at, end)) return false;
  const std::string_view word = std::string_view(road.lowered).substr(at, end - at);
  for (const Filter& filter : road.out.choices.filters) {
    const VColumn* column = table.Column(filter.column);
    if (filter.from != "user" || (filter.op != "=" && filter.op != "in") || column == nullptr ||
        !EventVerbNamesColumn(*column, form)) {
      continue;
    }
    for (const nlohmann::json& value : filter.values) {
      if (value.is_string()) {
        const std::string said = LowerKeepOffsets(value.get<std::string>());
        if (said.starts_with(word) || word.starts_with(said)) return true;
      } else if (value.is_number_integer() &&
                 word.starts_with(std::to_string(value.get<int64_t>()))) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

void ReadEventVerbBeforeKeptValue(Road& road, const VTable* table) {
  static const RE2 kVerb(
      R"(\b((?:came|come|comes)\s+in|(?:played|play|plays|competed|compete|competes)\s+for|held|)"
      R"(hosted|released|issued|represented|produced|finished|placed)\b)");
  // What may stand between a verb of one word and its value: a preposition and an article.
  static const RE2 kLink(R"(^(\s+(?:(?:in|at|on|for|as)\s+)?(?:(?:the|a|an)\s+)?))");
  if (table == nullptr || CountsSomething(road.out.choices)) return;
  re2::StringPiece rest(road.lowered), verb;
  while (RE2::FindAndConsume(&rest, kVerb, &verb)) {
    const size_t start = road.OffsetOf(verb);
    const size_t end = start + verb.size();
    const std::string form = JoinWords(Fields(std::string_view(verb.data(), verb.size())), " ");
    if (!road.Free(start, start + std::min(verb.size(), form.find(' '))) ||
        UnreadNegationBefore(road, start)) {
      continue;
    }
    size_t value_at = end;
    if (!Contains(form, " ")) {
      re2::StringPiece after(road.lowered.data() + end, road.lowered.size() - end), link;
      if (!RE2::PartialMatch(after, kLink, &link)) continue;
      value_at = end + link.size();
    } else {
      while (value_at < road.lowered.size() && road.lowered[value_at] == ' ') ++value_at;
    }
    if (!KeptValueAt(road, *table, form, value_at)) continue;
    road.Take(start, end);
    road.out.hints.push_back(
        StrCat("“", road.question.substr(start, end - start), "” is said by the value after it"));
  }
}

}  // namespace ks::answer::internal
