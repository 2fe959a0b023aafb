// Everyday words that name the same things as a table's name: a table of movies is asked about
// as "films" as often as "movies". Only the table's last name word is weighed, for it says what
// each row is ("movies" of movies_2006_report); "movie ratings" are ratings, not films.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Pairs of nouns, in the singular, that name the same thing wherever either names the rows.
constexpr std::array<std::pair<std::string_view, std::string_view>, 1> kSameThings = {{
    {"movie", "film"},
}};

}  // namespace

void AddSynonymRowNouns(const VTable& table, const QuestionText& in_question,
                        std::vector<Term>& terms) {
  const std::vector<std::string>& words = table.Terms().name_words;
  if (words.empty()) return;
  const std::string& last = words.back();
  for (const auto& [one, other] : kSameThings) {
    for (const auto& [named, said] : {std::pair{one, other}, std::pair{other, one}}) {
      if (last != named && last != StrCat(named, "s")) continue;
      if (!in_question.MayHold(said)) continue;
      const std::string plural = StrCat(said, "s");
      if (!in_question.Holds(said) && !in_question.Holds(plural)) continue;
      if (FreeRowNoun(table, said) && FreeRowNoun(table, plural)) AddNoun(table, said, terms);
    }
  }
}

}  // namespace ks::answer::internal
