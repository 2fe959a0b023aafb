// "Which location had more rain in total": a comparative with nothing to set it against asks
// for the one group ahead, as "the most" would. Without this the ranking lists every group, and
// the answer a person reads off it is the whole list. Said with "than" or between named
// options ("A or B") the comparative belongs to other readings, and a plural subject ("which
// teams scored more") asks for several, so both are left.
#include <re2/re2.h>

#include <string>

#include "answer/reader_road.h"

namespace ks::answer::internal {

void TopOneOfComparative(Road& road) {
  Choices& choices = road.out.choices;
  if (choices.output != "ranking" || choices.top || choices.groupings.size() != 1 ||
      choices.measures.size() != 1 || choices.compare || choices.having || choices.row_place) {
    return;
  }
  static const RE2 kWhichOne(R"(^\s*(?:which|what|who)\s+(\w+))");
  std::string subject;
  if (!RE2::PartialMatch(road.lowered, kWhichOne, &subject)) return;
  if (subject.size() > 3 && subject.back() == 's' && !subject.ends_with("ss")) return;
  static const RE2 kComparative(
      R"(\b(more|less|fewer|higher|lower|greater|larger|bigger|smaller)\b)");
  static const RE2 kSetAgainst(R"(\b(?:than|or|versus|vs)\b)");
  std::string word;
  if (!RE2::PartialMatch(road.lowered, kComparative, &word) ||
      RE2::PartialMatch(road.lowered, kSetAgainst)) {
    return;
  }
  const bool low = word == "less" || word == "fewer" || word == "lower" || word == "smaller";
  choices.top = Top{.n = 1, .asc = low, .from = "user"};
  road.out.rank_asc = low;
}

}  // namespace ks::answer::internal
