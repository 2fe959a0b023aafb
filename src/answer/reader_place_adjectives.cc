// A country said by its adjective before the rows' noun ("the German cities", "Indian cities")
// over the one column of country names, where the country is none of the column's samples: they
// hold a few of its values only, so the words that name the sampled ones do not name it. The
// rule stands back where the adjective is a value of the table itself, or where a column holds
// languages, nationalities or peoples ("German" is also a language): there the adjective may name
// that instead.
#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/place_adjectives.h"
#include "answer/place_names.h"
#include "answer/reader_road.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

using std::string_view_literals::operator""sv;

// Most of the samples must be countries' names for the column to be read as them.
constexpr double kNameShare = 0.8;
constexpr size_t kFewestSamples = 3;

// The country an adjective names: its two-letter code and its names, lower case.
struct Country {
  std::string code;
  std::vector<std::string> names;
};

// Each country's adjectives, by adjective: only the adjectives of one country each.
const absl::flat_hash_map<std::string_view, Country>& CountriesByAdjective() {
  static const auto* const kByAdjective = [] {
    auto* by_adjective = new absl::flat_hash_map<std::string_view, Country>();
    // The countries of each adjective, each by its three-letter code: an everyday code beside
    // the standard one ("UK" beside GB) is the same country.
    absl::flat_hash_map<std::string_view, absl::flat_hash_set<std::string>> countries;
    std::string code = "AA";
    for (char first = 'A'; first <= 'Z'; ++first) {
      for (char second = 'A'; second <= 'Z'; ++second) {
        code[0] = first;
        code[1] = second;
        const std::vector<std::string>& names = PlaceNamesOf(PlaceKind::kCountry, code);
        std::vector<std::string_view> adjectives;
        for (const std::string& name : names) {
          for (std::string_view adjective : DemonymsOf(name)) {
            if (std::find(adjectives.begin(), adjectives.end(), adjective) == adjectives.end()) {
              adjectives.push_back(adjective);
            }
          }
        }
        std::string country = code;
        if (!names.empty()) {
          for (const std::string& other : PlaceCodesOf(PlaceKind::kCountry, names.front())) {
            if (other.size() == 3) country = other;
          }
        }
        for (std::string_view adjective : adjectives) {
          countries[adjective].insert(country);
          by_adjective->try_emplace(adjective, Country{code, names});
        }
      }
    }
    for (const auto& [adjective, of_adjective] : countries) {
      if (of_adjective.size() > 1) by_adjective->erase(adjective);
    }
    return by_adjective;
  }();
  return *kByAdjective;
}

bool NamesCountry(std::string_view sample) {
  return sample.size() > 3 && !PlaceCodesOf(PlaceKind::kCountry, Lower(sample)).empty();
}

bool SaysCountry(const VColumn& column) {
  const std::string words = Lower(Words(column.name));
  return !WordIndex(words, "country").empty() || !WordIndex(words, "countries").empty() ||
         !WordIndex(words, "nation").empty();
}

// The one column called a country whose samples are mostly countries' names; null when there is
// none or several.
const VColumn* CountryNameColumn(const VTable& table) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.kind != "text" || column.hidden || column.personal ||
        column.samples.size() < kFewestSamples || !SaysCountry(column)) {
      return false;
    }
    const auto named =
        std::count_if(column.samples.begin(), column.samples.end(),
                      [](const std::string& s) { return NamesCountry(TrimSpace(s)); });
    if (static_cast<double>(named) < kNameShare * static_cast<double>(column.samples.size())) {
      return false;
    }
    return true;
  });
}

// True when a column may hold what an adjective also names: a language, a nationality, a people,
// or adjectives of places themselves.
bool HoldsOtherAdjectiveThings(const VTable& table) {
  static constexpr std::array kWords = {
      "language"sv,  "languages"sv, "nationality"sv, "nationalities"sv, "citizenship"sv,
      "ethnicity"sv, "ethnic"sv,    "people"sv,      "peoples"sv,       "demonym"sv,
      "cuisine"sv,   "origin"sv,    "tongue"sv,      "race"sv,          "breed"sv};
  for (const VColumn& column : table.Columns()) {
    const std::string words = Lower(Words(column.name));
    for (std::string_view word : kWords) {
      if (!WordIndex(words, word).empty()) return true;
    }
    // A column whose cells are adjectives of places ("Indian", "Thai") may hold this one too.
    for (const std::string& sample : column.samples) {
      const std::string lowered = Lower(TrimSpace(sample));
      if (std::find(KnownDemonyms().begin(), KnownDemonyms().end(), lowered) !=
          KnownDemonyms().end()) {
        return true;
      }
    }
  }
  return false;
}

bool SampledAnywhere(const VTable& table, std::string_view words) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return std::any_of(column.samples.begin(), column.samples.end(),
                       [&](const std::string& s) { return EqualFold(TrimSpace(s), words); });
  });
}

// True when one of the column's samples is the country, however written.
bool CountrySampled(const VColumn& column, const Country& country) {
  return std::any_of(column.samples.begin(), column.samples.end(), [&](const std::string& s) {
    const std::string_view sample = TrimSpace(s);
    if (sample == country.code) return true;
    const std::vector<std::string>& codes = PlaceCodesOf(PlaceKind::kCountry, Lower(sample));
    return std::find(codes.begin(), codes.end(), country.code) != codes.end();
  });
}

// The name as the column's samples write names: each word with a capital first; empty when the
// samples write them otherwise.
std::string AsWritten(const VColumn& column, std::string_view name) {
  const bool capitalised =
      std::all_of(column.samples.begin(), column.samples.end(), [](const std::string& s) {
        const std::string_view sample = TrimSpace(s);
        return !sample.empty() && absl::ascii_isupper(static_cast<unsigned char>(sample[0])) &&
               std::any_of(sample.begin(), sample.end(), [](char c) {
                 return absl::ascii_islower(static_cast<unsigned char>(c));
               });
      });
  if (!capitalised) return "";
  std::string written(name);
  for (size_t at = 0; at < written.size(); ++at) {
    const bool starts = at == 0 || written[at - 1] == ' ';
    if (!absl::ascii_isalpha(static_cast<unsigned char>(written[at])) && written[at] != ' ') {
      return "";
    }
    if (starts) written[at] = absl::ascii_toupper(static_cast<unsigned char>(written[at]));
  }
  return written;
}

bool WordByte(char c) {
  return absl::ascii_isalnum(static_cast<unsigned char>(c)) ||
         static_cast<unsigned char>(c) >= 0x80;
}

// True when the word right after `end` (one blank between) names the rows in the plural: a noun
// of the rows read, or a column's or the table's name ("cities" over a city column).
bool RowsNamedAfter(const Road& road, const VTable& table, size_t end) {
  if (end + 1 >= road.lowered.size() || road.lowered[end] != ' ') return false;
  if (std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                  [&](const std::pair<size_t, size_t>& noun) { return noun.first == end + 1; })) {
    return true;
  }
  size_t last = end + 1;
  while (last < road.lowered.size() && WordByte(road.lowered[last])) ++last;
  const std::string noun = road.lowered.substr(end + 1, last - end - 1);
  const std::string one = Singular(noun);
  if (one == noun) return false;
  const auto named = [&](std::string_view words) { return words == one || words == noun; };
  if (std::any_of(table.Columns().begin(), table.Columns().end(),
                  [&](const VColumn& column) { return named(Words(column.name)); })) {
    return true;
  }
  const std::vector<std::string> table_words = TableNameWords(table);
  return std::any_of(table_words.begin(), table_words.end(),
                     [&](const std::string& word) { return named(word); });
}

// True when the adjective at `at` closes a longer one ("south american", "latin american").
bool EndsLongerAdjective(const Road& road, size_t at, std::string_view adjective) {
  const std::string_view before = std::string_view(road.lowered).substr(0, at);
  return std::any_of(KnownDemonyms().begin(), KnownDemonyms().end(), [&](std::string_view other) {
    if (other.size() <= adjective.size() || !other.ends_with(StrCat(" ", adjective))) return false;
    const std::string_view head = other.substr(0, other.size() - adjective.size());
    return before.ends_with(head) &&
           (before.size() == head.size() || !WordByte(before[before.size() - head.size() - 1]));
  });
}

}  // namespace

void ReadPlaceAdjectives(Road& road, const VTable* table) {
  if (table == nullptr) return;
  const VColumn* countries = nullptr;
  const absl::flat_hash_map<std::string_view, Country>& by_adjective = CountriesByAdjective();
  // In the known order, so that two adjectives are read the same way every time.
  for (std::string_view adjective : KnownDemonyms()) {
    const auto known = by_adjective.find(adjective);
    if (known == by_adjective.end()) continue;
    const Country& country = known->second;
    for (size_t at = road.lowered.find(adjective); at != std::string::npos;
         at = road.lowered.find(adjective, at + 1)) {
      const size_t end = at + adjective.size();
      if ((at > 0 && WordByte(road.lowered[at - 1])) ||
          (end < road.lowered.size() && WordByte(road.lowered[end])) || !road.Free(at, end) ||
          !RowsNamedAfter(road, *table, end) || EndsLongerAdjective(road, at, adjective)) {
        continue;
      }
      // The table is looked at only once an adjective stands before the rows' noun.
      if (countries == nullptr) {
        countries = CountryNameColumn(*table);
        if (countries == nullptr || HoldsOtherAdjectiveThings(*table)) return;
      }
      if (SampledAnywhere(*table, adjective) || CountrySampled(*countries, country)) continue;
      // A country of two names ("united states", "usa") may be written either way.
      if (country.names.size() != 1) continue;
      const std::string value = AsWritten(*countries, country.names.front());
      if (value.empty()) continue;
      road.Take(at, end);
      AddValueFilter(road.out.choices, countries->name, ReadNegation(road, at, end), value);
      road.out.hints.push_back(StrCat("“", road.question.substr(at, end - at), "” is the value '",
                                      value, "' of ", countries->name));
    }
  }
}

size_t PastPlaceAdjective(const Road& road, size_t at) {
  const std::string_view rest = std::string_view(road.lowered).substr(at);
  for (std::string_view adjective : KnownDemonyms()) {
    if (rest.size() > adjective.size() + 1 && rest.starts_with(adjective) &&
        rest[adjective.size()] == ' ' && !road.Free(at, at + adjective.size())) {
      return at + adjective.size() + 1;
    }
  }
  return at;
}

}  // namespace ks::answer::internal

namespace ks::answer {

std::vector<std::string> CountryNamesOfAdjective(const VTable& table, std::string_view word) {
  using internal::CountriesByAdjective;
  const std::string adjective = Lower(word);
  const auto known = CountriesByAdjective().find(adjective);
  if (known == CountriesByAdjective().end() || internal::HoldsOtherAdjectiveThings(table) ||
      internal::SampledAnywhere(table, adjective)) {
    return {};
  }
  return known->second.names;
}

std::vector<std::string> CountryNamesOfAnyAdjective(std::string_view word) {
  const auto known = internal::CountriesByAdjective().find(Lower(word));
  return known == internal::CountriesByAdjective().end() ? std::vector<std::string>()
                                                         : known->second.names;
}

}  // namespace ks::answer
