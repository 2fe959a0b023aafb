#include "answer/irregular_plurals.h"

#include <utility>

#include "base/strings.h"

namespace ks::answer {
namespace {

// Each noun's singular and plural. A plural that is also the regular plural of another noun
// ("bases" of base, "axes" of axe) is left out, as is a form that questions often say in
// another sense ("medium" of sizes, "half" of a season, "life" beside lives lost, "feet" of
// lengths).
constexpr std::pair<std::string_view, std::string_view> kForms[] = {
    {"person", "people"},      {"man", "men"},
    {"woman", "women"},        {"child", "children"},
    {"genus", "genera"},       {"corpus", "corpora"},
    {"criterion", "criteria"}, {"phenomenon", "phenomena"},
    {"bacterium", "bacteria"}, {"curriculum", "curricula"},
    {"stratum", "strata"},     {"millennium", "millennia"},
    {"cactus", "cacti"},       {"fungus", "fungi"},
    {"nucleus", "nuclei"},     {"radius", "radii"},
    {"stimulus", "stimuli"},   {"alumnus", "alumni"},
    {"syllabus", "syllabi"},   {"analysis", "analyses"},
    {"crisis", "crises"},      {"diagnosis", "diagnoses"},
    {"thesis", "theses"},      {"hypothesis", "hypotheses"},
    {"index", "indices"},      {"matrix", "matrices"},
    {"vertex", "vertices"},    {"appendix", "appendices"},
    {"larva", "larvae"},       {"alga", "algae"},
    {"vertebra", "vertebrae"}, {"phylum", "phyla"},
    {"taxon", "taxa"},         {"locus", "loci"},
    {"nebula", "nebulae"},
};

}  // namespace

std::string_view OtherNumberOf(std::string_view lower_word) {
  for (const auto& [singular, plural] : kForms) {
    if (lower_word == singular) return plural;
    if (lower_word == plural) return singular;
  }
  return {};
}

bool IrregularPluralForm(std::string_view lower_word) {
  for (const auto& [singular, plural] : kForms) {
    if (lower_word == plural) return true;
  }
  return false;
}

std::string LastWordInOtherNumber(std::string_view phrase) {
  const size_t blank = phrase.rfind(' ');
  const size_t last_at = blank == std::string_view::npos ? 0 : blank + 1;
  const std::string_view other = OtherNumberOf(phrase.substr(last_at));
  if (other.empty()) return "";
  return StrCat(phrase.substr(0, last_at), other);
}

}  // namespace ks::answer
