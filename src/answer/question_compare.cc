/*
 * Decides whether two questions agree by comparing their anchors kind by kind and returning the
 * first difference as text, with an empty text meaning agreement. Periods, numbers, groupings and
 * measures are compared by plain vector equality, which works only while those lists are sorted
 * sets. Values and names are compared in both directions under looser prefix rules instead. The
 * normal form, the stem and the lenient reading of stored choices are separate helpers, and
 * nothing here keeps state between calls.
 */
#include "answer/question_compare.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_split.h>

#include <algorithm>
#include <map>
#include <set>

#include "answer/question_words.h"
#include "answer/words.h"
#include "base/errors.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

std::string Listed(const std::vector<std::string>& list) { return absl::StrJoin(list, ", "); }

// Either text begins with the other; an empty text prefix-matches anything.
bool PrefixMatch(std::string_view a, std::string_view b) {
  return a.starts_with(b) || b.starts_with(a);
}

// An empty x passes at once, while a non-empty x fails against an empty y.
bool EveryPrefixMatched(const std::vector<std::string>& x, const std::vector<std::string>& y) {
  return std::all_of(x.begin(), x.end(), [&](const std::string& one) {
    return std::any_of(y.begin(), y.end(),
                       [&](const std::string& other) { return PrefixMatch(one, other); });
  });
}

// Checking both directions catches an unmatched name on either side: {"acme"} agrees with {"acme
// corp"}, but not with {"acme", "zen"}, where "zen" has no partner. Bytes are compared as they
// are, without folding case.
bool SameNames(const std::vector<std::string>& x, const std::vector<std::string>& y) {
  return EveryPrefixMatched(x, y) && EveryPrefixMatched(y, x);
}

// The text after the first "=" of a value entry, when that "=" does not follow a "!" (and,
// with `after_first_byte`, is not its first byte).
std::optional<std::string_view> EqualsPart(std::string_view entry, bool after_first_byte) {
  const size_t at = entry.find('=');
  if (at == std::string_view::npos || (after_first_byte && at == 0)) return std::nullopt;
  // An exclusion must not supply a name: "status!=paid" has its "=" at 7 and "!" at 6, so paid is
  // not taken as something asked for.
  if (at > 0 && entry[at - 1] == '!') return std::nullopt;
  return entry.substr(at + 1);
}

// Every value of x is a value of y (ignoring case) or an equality whose value prefix-matches
// one of y's names: a question naming Acme agrees with a reading that filters on acme.
bool SameValues(const Anchors& x, const Anchors& y) {
  for (const std::string& value : x.values) {
    const bool listed = std::any_of(y.values.begin(), y.values.end(), [&](const std::string& v) {
      return absl::EqualsIgnoreCase(v, value);
    });
    if (listed) continue;
    // With no equal entry in y, "customer=acme" can still pass: its part "acme" begins the name
    // "acme corp".
    std::optional<std::string_view> equals = EqualsPart(value, false);
    const bool named =
        equals && std::any_of(y.names.begin(), y.names.end(),
                              [&](const std::string& name) { return PrefixMatch(*equals, name); });
    if (!named) return false;
  }
  return true;
}

// Puts equality values beside the names, so a word read as a filter on one side can match the same
// word left as a name on the other. Names {"zen"} with values {"city=pune|delhi"} give zen, pune,
// delhi. The result is not sorted, which SameNames does not need.
std::vector<std::string> NamesAndValues(const Anchors& side) {
  std::vector<std::string> out = side.names;
  for (const std::string& value : side.values) {
    if (std::optional<std::string_view> equals = EqualsPart(value, true)) {
      for (absl::string_view part : absl::StrSplit(ToAbsl(*equals), '|')) {
        out.emplace_back(ToStd(part));
      }
    }
  }
  return out;
}

std::string TwoSides(std::string_view what, const std::vector<std::string>& a,
                     const std::vector<std::string>& b) {
  return StrCat(what, " (", Listed(a), " / ", Listed(b), ")");
}

std::string OrNone(const std::string& order) { return order.empty() ? "none" : order; }

}  // namespace

// Splitting and rejoining collapses each run of white space before the ends are trimmed, so "
// Sales,  last month? " becomes "sales, last month". Punctuation inside the question stays.
std::string NormaliseQuestion(std::string_view question) {
  const std::string lowered = LowerKeepOffsets(JoinWords(Fields(question), " "));
  constexpr std::string_view kTrimmed = " ?.!,;:";
  const size_t first = lowered.find_first_not_of(kTrimmed);
  // A question of nothing but blanks and trimmed marks ends here, before `first` is used as an
  // offset.
  if (first == std::string::npos) return "";
  const size_t last = lowered.find_last_not_of(kTrimmed);
  return lowered.substr(first, last - first + 1);
}

// The first ending that fits wins, and the length floors protect short words: "bring" has 5
// letters and keeps its "ing". "ies" has to come before the plain "s", or "categories" would end
// as "categorie". Doubled consonants are not undone, so "shipped" gives "shipp".
std::string Stem(std::string_view word) {
  const size_t n = word.size();
  if (n >= 5 && word.ends_with("ies")) return StrCat(word.substr(0, n - 3), "y");
  if (n >= 6 && word.ends_with("ing")) return std::string(word.substr(0, n - 3));
  if (n >= 5 && word.ends_with("ed") && !word.ends_with("eed")) {
    return std::string(word.substr(0, n - 2));
  }
  if (n >= 4 && word.ends_with("s") && !word.ends_with("ss") && !word.ends_with("us")) {
    return std::string(word.substr(0, n - 1));
  }
  return std::string(word);
}

std::vector<std::string> SortedSet(std::vector<std::string> list) {
  // std::unique drops only neighbouring duplicates, so the sort has to come first.
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  return list;
}

std::optional<Choices> ChoicesFromJSON(std::string_view json) {
  if (json.empty() || json == "{}" || json == "null") return std::nullopt;
  // Only InvalidArgument becomes "none"; an exception of another type still reaches the caller.
  try {
    Choices choices = ParseChoices(json);
    if (choices.table.empty()) return std::nullopt;
    return choices;
  } catch (const InvalidArgument&) {
    return std::nullopt;  // stored choices that no longer read are matched without them
  }
}

std::string PolarityConflict(const std::vector<std::string>& x, const std::vector<std::string>& y) {
  auto by_dimension = [](const std::vector<std::string>& list) {
    std::map<std::string, std::set<std::string>> out;
    for (const std::string& entry : list) {
      // The last colon splits the entry, so "incl:<noun>:with" has the dimension "incl:<noun>" and
      // entries about different nouns are never set against each other.
      const size_t colon = entry.rfind(':');
      if (colon == std::string::npos) continue;
      out[entry.substr(0, colon)].insert(entry.substr(colon + 1));
    }
    return out;
  };
  const auto xs = by_dimension(x);
  const auto ys = by_dimension(y);
  for (const auto& [dimension, values] : xs) {
    auto other = ys.find(dimension);
    // A dimension only one side mentions is no conflict: {"paid:no"} against an empty list gives
    // "".
    if (other == ys.end()) continue;
    // One common value is enough, so {"paid:no", "paid:yes"} does not conflict with {"paid:yes"}.
    const bool shared = std::any_of(values.begin(), values.end(), [&](const std::string& v) {
      return other->second.contains(v);
    });
    if (!shared) return TwoSides("opposite meanings", x, y);
  }
  return "";
}

// The checks run in a fixed order and stop at the first difference, so moving one changes which
// reason is given when several apply, but not whether there is a conflict.
std::string Anchors::Conflicts(const Anchors& b) const {
  const Anchors& a = *this;
  if (a.periods != b.periods) return TwoSides("different periods", a.periods, b.periods);
  if (a.numbers != b.numbers) return TwoSides("different numbers", a.numbers, b.numbers);
  if (!SameValues(a, b) || !SameValues(b, a)) {
    return TwoSides("different values", a.values, b.values);
  }
  if (std::string opposite = PolarityConflict(a.polarity, b.polarity); !opposite.empty()) {
    return opposite;
  }
  if (a.groupings != b.groupings) {
    return TwoSides("different groupings", a.groupings, b.groupings);
  }
  if (a.agg != b.agg) {
    return StrCat("one asks for ", AggPhrase(a.agg), ", the other for ", AggPhrase(b.agg));
  }
  // Runs on names and equality values together, after the values themselves were found to agree.
  if (!SameNames(NamesAndValues(a), NamesAndValues(b))) {
    return TwoSides("different names", a.names, b.names);
  }
  if (a.order != b.order) {
    return StrCat("different ranking (", OrNone(a.order), " / ", OrNone(b.order), ")");
  }
  // A measure named by one side alone is not a difference: {"m4"} passes against an empty list but
  // not against {"m7"}.
  if (!a.measures.empty() && !b.measures.empty() && a.measures != b.measures) {
    return TwoSides("different measures", a.measures, b.measures);
  }
  return "";
}

// Looks at polarity alone, so it can be true even where Conflicts reports an earlier difference
// such as the periods.
bool Anchors::Opposite(const Anchors& other) const {
  return !PolarityConflict(polarity, other.polarity).empty();
}

nlohmann::ordered_json Anchors::Json() const {
  // Starting from an explicit object makes empty anchors come out as {} and not null; keys keep
  // the order in which they are added below.
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  auto list = [&](const char* key, const std::vector<std::string>& value) {
    if (!value.empty()) out[key] = value;
  };
  list("periods", periods);
  list("numbers", numbers);
  list("values", values);
  list("groupings", groupings);
  list("measures", measures);
  if (!order.empty()) out["order"] = order;
  if (!agg.empty()) out["agg"] = agg;
  list("names", names);
  list("polarity", polarity);
  return out;
}

}  // namespace ks::answer
