// "Which seasons started in 2019?", "what stations opened after 2000?": a plural row noun right
// after the opening asks for those rows, as "list the seasons that started in 2019" does, when
// nothing else was read of the question's figure.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when a plural row noun is the question's first word after "which" or "what".
bool OpensWithRowNoun(const Road& road, const std::vector<Hit>& nouns) {
  static const RE2 kOpening(R"(^\s*(?:which|what)\s+()\w)");
  re2::StringPiece at;
  if (!RE2::PartialMatch(road.lowered, kOpening, &at)) return false;
  const size_t start = road.OffsetOf(at);
  return std::any_of(nouns.begin(), nouns.end(), [&](const Hit& noun) {
    const std::string word = Lower(TextOf(road, noun));
    return noun.a == start && Singular(word) != word;
  });
}

}  // namespace

void ReadWhichRowsAsList(Road& road, const VTable* table, const std::vector<Hit>& nouns) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table == nullptr || !choices.measures.empty() || !choices.groupings.empty() ||
      !choices.columns.empty() || choices.top || choices.sort || out.wants_rank ||
      out.wants_share || out.wants_list ||
      (!choices.output.empty() && choices.output != "number") || AsksForCount(road) ||
      !OpensWithRowNoun(road, nouns)) {
    return;
  }
  const VColumn* naming = NamingColumn(*table);
  if (naming == nullptr) return;
  choices.columns.push_back(naming->name);
  choices.output = "list";
  choices.output_from = "user";
  out.hints.push_back(StrCat("the rows are listed by ", naming->name));
}

}  // namespace ks::answer::internal
