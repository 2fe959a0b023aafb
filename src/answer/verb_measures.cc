#include "answer/verb_measures.h"

#include <algorithm>
#include <array>
#include <string>

#include "answer/check.h"
#include "answer/short_names.h"
#include "answer/table_terms.h"

namespace ks::answer {
namespace {

constexpr std::string_view kSleepForms[] = {"sleep", "sleeps", "slept", "sleeping"};
constexpr std::string_view kSleepRoots[] = {"sleep"};
constexpr std::string_view kWeighForms[] = {"weigh", "weighs", "weighed", "weighing"};
constexpr std::string_view kWeighRoots[] = {"weight", "mass"};
constexpr std::string_view kWeighWhole[] = {"body"};
constexpr std::string_view kScoreForms[] = {"score", "scores", "scored", "scoring"};
constexpr std::string_view kScoreRoots[] = {"point", "goal", "scor"};
constexpr std::string_view kEarnForms[] = {"earn", "earns", "earned", "earning"};
constexpr std::string_view kEarnRoots[] = {"salar", "income", "wage", "earning", "pay"};
constexpr std::string_view kCostForms[] = {"cost", "costs", "costed", "costing"};
constexpr std::string_view kCostRoots[] = {"price", "cost"};
constexpr std::string_view kLiveForms[] = {"live", "lives", "lived", "living"};
constexpr std::string_view kLiveRoots[] = {"lifespan", "life", "longevity"};
constexpr std::string_view kTravelForms[] = {"travel",    "travels",    "traveled", "travelled",
                                             "traveling", "travelling", "journeyed"};
constexpr std::string_view kTravelRoots[] = {"distance"};
constexpr std::string_view kSpendForms[] = {"spend", "spends", "spent", "spending"};
// What is spent is paid out: "disbursements" count it too.
constexpr std::string_view kSpendRoots[] = {"spend", "expend", "expense", "exp", "disburs"};
constexpr std::string_view kMakeForms[] = {"make",  "makes",   "made",   "making",
                                           "gross", "grosses", "grossed"};
constexpr std::string_view kMakeRoots[] = {"gross", "revenue", "earning", "takings"};

// What a campaign or a cause raises is what it takes in: its receipts, donations or contributions.
constexpr std::string_view kRaiseForms[] = {"raise", "raises", "raised", "raising"};
constexpr std::string_view kRaiseRoots[] = {"receipt", "raised", "fundrais", "donation",
                                            "contribution"};

constexpr std::string_view kOweForms[] = {"owe", "owes", "owed", "owing"};
constexpr std::string_view kOweRoots[] = {"debt", "owed", "owing"};

constexpr std::array<VerbMeasure, 11> kVerbs = {{
    {kSleepForms, kSleepRoots},
    {kWeighForms, kWeighRoots, false, kWeighWhole},
    {kScoreForms, kScoreRoots},
    {kEarnForms, kEarnRoots, false, {}, true},
    {kCostForms, kCostRoots, false, {}, false, true},
    {kLiveForms, kLiveRoots, true},
    {kTravelForms, kTravelRoots},
    {kSpendForms, kSpendRoots},
    {kMakeForms, kMakeRoots, true},
    {kOweForms, kOweRoots, false, {}, false, false, true},
    // "raised in Ohio", "raised the price": an amount only where one is asked for.
    {kRaiseForms, kRaiseRoots, true},
}};

// The shortest root read as the beginning of a longer word: "goal" begins "goals", but "exp"
// must be the whole part, since it begins "expected" and "experience" as well.
constexpr size_t kShortestBeginning = 4;

bool RootMeets(std::string_view root, std::string_view word) {
  return word == root || (root.size() >= kShortestBeginning && word.starts_with(root));
}

// How a column's name holds a verb's measure.
enum class Held { kNot, kPart, kWhole };

// Whether the words a column's name is said by, its parts ("body" and "wt" of bodywt) and those
// parts written out ("weight"), hold a root of `verb`'s measure, and whether the root is the
// whole figure: said with words of the whole only ("sleep_total", not "sleep_rem"). A name that
// is the root alone ("Score" beside "Scoring average") says no more than its neighbour does.
Held NameHoldsRoot(const VTable& table, const VColumn& column, const VerbMeasure& verb) {
  static constexpr std::string_view kWholeOfAnything[] = {"total", "overall", "tot", "ttl"};
  const NameForms& forms = KeptNameForms(table, column);
  std::vector<std::string_view> words(forms.parts.begin(), forms.parts.end());
  if (words.empty()) words.push_back(forms.words);
  bool held = false;
  bool whole = true;
  bool said_whole = false;
  for (std::string_view word : words) {
    const std::string_view full = SpelledOutWord(word);
    const bool root = std::any_of(verb.roots.begin(), verb.roots.end(), [&](std::string_view r) {
      return RootMeets(r, word) || RootMeets(r, full);
    });
    held = held || root;
    if (root) continue;
    if (std::find(std::begin(kWholeOfAnything), std::end(kWholeOfAnything), word) !=
            std::end(kWholeOfAnything) ||
        std::find(verb.whole_words.begin(), verb.whole_words.end(), word) !=
            verb.whole_words.end()) {
      said_whole = true;
    } else {
      whole = false;
    }
  }
  return !held ? Held::kNot : whole && said_whole ? Held::kWhole : Held::kPart;
}

bool RankOrPlace(std::string_view words) {
  static constexpr std::string_view kPlace[] = {"rank", "ranking", "place", "position", "seed"};
  return std::any_of(std::begin(kPlace), std::end(kPlace),
                     [&](std::string_view word) { return words == word; });
}

}  // namespace

bool NamesMeasureOf(const VerbMeasure& verb, std::string_view word) {
  return std::any_of(verb.roots.begin(), verb.roots.end(),
                     [&](std::string_view root) { return RootMeets(root, word); });
}

const VerbMeasure* VerbMeasureOf(std::string_view word) {
  for (const VerbMeasure& verb : kVerbs) {
    if (std::find(verb.forms.begin(), verb.forms.end(), word) != verb.forms.end()) return &verb;
  }
  return nullptr;
}

std::vector<const VColumn*> FiguresOfVerb(const VTable& table, const VerbMeasure& verb) {
  std::vector<const VColumn*> found;
  std::vector<const VColumn*> whole;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "number" || column.hidden || column.role == "id" || YearNumber(column) ||
        RankOrPlace(Words(column.name))) {
      continue;
    }
    const Held held = NameHoldsRoot(table, column, verb);
    if (held != Held::kNot) found.push_back(&column);
    if (held == Held::kWhole) whole.push_back(&column);
  }
  // Of several, the one that is the whole measure: "sleep_total" beside "sleep_rem".
  return found.size() > 1 && whole.size() == 1 ? whole : found;
}

}  // namespace ks::answer
