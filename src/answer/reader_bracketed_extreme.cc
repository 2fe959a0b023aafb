// "the westernmost (lowest) longitude", "the coldest (lowest) temperature": a bare extreme in
// brackets right after the word that asked for the extreme says again which end is asked. It is
// taken when it agrees with the extreme read; one that disagrees is left for the reader to
// decline.
#include <re2/re2.h>

#include <string_view>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {

void TakeExtremeRestatedInBrackets(Road& road) {
  static const RE2 kBracket(
      R"(([a-z]+)\s*\(\s*(highest|lowest|largest|smallest|maximum|minimum|max|min)\s*\))");
  const Choices& choices = road.out.choices;
  if (choices.measures.size() != 1) return;
  const std::string_view agg = choices.measures.front().agg;
  if (agg != "min" && agg != "max") return;
  re2::StringPiece before;
  re2::StringPiece said;
  if (!RE2::PartialMatch(road.lowered, kBracket, &before, &said)) return;
  const size_t before_at = road.OffsetOf(before);
  const size_t said_at = road.OffsetOf(said);
  const std::string_view word(said.data(), said.size());
  const bool low = word == "lowest" || word == "smallest" || word == "minimum" || word == "min";
  // The word before must have been read (as the extreme), the bracket's word not yet.
  if (road.Free(before_at, before_at + before.size()) ||
      !road.Free(said_at, said_at + said.size()) || low != (agg == "min") ||
      (choices.top && choices.top->asc != low)) {
    return;
  }
  road.Take(said_at, said_at + said.size());
  road.out.hints.push_back(StrCat("“", road.question.substr(said_at, said.size()),
                                  "” says again the ", low ? "smallest" : "largest", " asked for"));
}

}  // namespace ks::answer::internal
