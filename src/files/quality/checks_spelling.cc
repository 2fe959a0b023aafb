// One thing written several ways. Exact variants (capitals, spacing,
// punctuation) are merged by default; similar spellings may be different
// things, so nothing is merged unless the user ticks the groups. Profiling
// found the groups; these checks only word the issues.
#include <string>

#include "files/core/number_forms.h"
#include "files/quality/checks.h"
#include "files/quality/checks_support.h"

namespace ks::files::quality {
namespace {

// Words two kinds of spelling groups found in a column's profile. Both checks let GroupPhrases
// quote a few groups in the detail and put the listed groups in the examples. They differ in what
// they recommend: VariantsIssue suggests merging, FuzzyVariantsIssue suggests keeping the
// spellings apart. Neither sets a row mask, since merging changes values and sets no rows aside.
// The three constants limit only the quoted text, not the examples.
constexpr size_t kGroupsShown = 2;
constexpr size_t kExactSpellingsShown = 3;
constexpr size_t kSimilarSpellingsShown = 2;

// The first groups as "'keep'" + joiner + up to `spellings` other spellings
// in quoted form, the groups joined by "; ".
std::string GroupPhrases(const Json& groups, std::string_view joiner, size_t spellings) {
  std::string phrases;
  // Both this cap and the one on spellings cut silently: a third group, or a spelling beyond the
  // limit, leaves no sign in the phrase.
  for (size_t idx = 0; idx < groups.size() && idx < kGroupsShown; ++idx) {
    const Json& group = groups[idx];
    const Json variants = ListOf(group, "variants");
    std::string joined;
    for (size_t v = 0; v < variants.size() && v < spellings; ++v) {
      if (v > 0) joined += ", ";
      joined += core::ItemText(variants[v]);
    }
    if (idx > 0) phrases += "; ";
    // For a group that keeps Acme, with " also written " as joiner, the phrase starts with 'Acme'
    // also written and goes on with the other spellings, parted by commas.
    phrases += "'" + core::ValueText(Field(group, "keep")) + "'" + std::string(joiner) + joined;
  }
  return phrases;
}

}  // namespace

void VariantsIssue(const ColumnCheck& check, Issues& out) {
  const Json& variants = Field(check.profile, "variants");
  const int64_t groups = Count(variants, "groups");
  // The group count decides whether there is an issue, not the list of examples.
  if (groups == 0) return;
  const std::string& name = check.guess.original_name;
  const Json listed = ListOf(variants, "examples");
  IssueContent content;
  content.title = name + ": " + CountWords(groups, "value", "are") + " spelled more than one way";
  content.detail = "Differ only in capitals, spacing or punctuation \u2014 e.g. " +
                   GroupPhrases(listed, " also written ", kExactSpellingsShown) +
                   ". Each spelling is counted separately in every total and ranking.";
  // Every listed group goes into the examples, each cut down to these three fields, even though
  // the detail quotes only the first two groups.
  for (const Json& group : listed) {
    content.examples.push_back({{"keep", Field(group, "keep")},
                                {"variants", Field(group, "variants")},
                                {"rows", Field(group, "rows")}});
  }
  content.column = name;
  // The rows a merge would alter, as counted by the profile, not all the rows in the groups.
  content.rows = Count(variants, "rows_to_change");
  content.total_rows = check.total_rows;
  content.options =
      Json::array({OptionRec("merge", "Use the most common spelling for each", "values merged"),
                   OptionRec("keep", "Keep every spelling separate", "no change")});
  content.recommended = "merge";
  out.push_back(
      NewIssue(name + ".variants", "variants", "consistency", "medium", std::move(content)));
}

void FuzzyVariantsIssue(const ColumnCheck& check, Issues& out) {
  const Json& fuzzy = Field(check.profile, "fuzzy_variants");
  // Here a missing record, rather than a count of zero, is what means no finding.
  if (!fuzzy.is_object()) return;
  const std::string& name = check.guess.original_name;
  IssueContent content;
  // Has to come first: the row sum below and the phrase in the detail both read the groups from
  // here.
  content.examples = ListOf(fuzzy, "examples");
  // Adds up the rows of the listed groups, while the title takes its number from the profile's
  // group count.
  for (const Json& group : content.examples) content.rows += Count(group, "rows");
  content.title = name + ": " + CountWords(Count(fuzzy, "groups"), "name", "may") +
                  " be spelled differently for the same thing";
  content.detail = "These look like one thing written differently \u2014 e.g. " +
                   GroupPhrases(content.examples, " and ", kSimilarSpellingsShown) +
                   ". Similar is not the same, so nothing is merged unless you tick the groups "
                   "that are.";
  content.column = name;
  content.total_rows = check.total_rows;
  content.options = Json::array({OptionRec("keep", "Keep them separate", "no change"),
                                 OptionRec("merge", "Merge the groups I tick", "values merged")});
  // Similar names may be different things, so the cautious option is both listed first and
  // recommended.
  content.recommended = "keep";
  out.push_back(
      NewIssue(name + ".fuzzy", "fuzzy_variants", "consistency", "low", std::move(content)));
}

}  // namespace ks::files::quality
