// A place said of people by where they are from ("how many people on the list are from France")
// over a column of nationalities kept as their adjectives ("French", "Canadian"): the place
// names the cell of its adjective. Only over the one wholly sampled text column whose cells are
// mostly such adjectives, where exactly one of its cells is an adjective of the place and no
// other cell holds that adjective as part of it ("Vietnamese-American" is partly American), and
// never where the column also holds a nationality said within the place or around it ("English"
// beside "British"): the rows of the place would then stand under two cells.
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/place_names.h"
#include "answer/reader_road.h"
#include "answer/unit_words.h"
#include "answer/words.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

using std::string_view_literals::operator""sv;

// Most of the samples must be adjectives of places for the column to be read as nationalities.
constexpr double kAdjectiveShare = 0.8;
constexpr size_t kFewestSamples = 3;
// The most words of a place's name said after "from" ("bosnia and herzegovina").
constexpr size_t kMostPlaceWords = 3;

// Nationalities said of one country and of its own nations: a person may be listed under either.
constexpr std::array kNationsOfOneCountry = {"british"sv, "english"sv, "scottish"sv, "welsh"sv,
                                             "northern irish"sv};

bool KnownAdjective(std::string_view lowered) {
  return std::ranges::find(KnownDemonyms(), lowered) != KnownDemonyms().end();
}

// The one visible, wholly sampled text column whose samples are mostly adjectives of places;
// null when none or several.
const VColumn* NationalityColumn(const VTable& table) {
  return OnlyColumnWhere(table, [](const VColumn& column) {
    if (column.kind != "text" || column.hidden || column.samples.size() < kFewestSamples ||
        column.distinct <= 0 || static_cast<int64_t>(column.samples.size()) < column.distinct) {
      return false;
    }
    const auto adjectives = std::ranges::count_if(column.samples, [](const std::string& sample) {
      return KnownAdjective(Lower(TrimSpace(sample)));
    });
    return static_cast<double>(adjectives) >=
           kAdjectiveShare * static_cast<double>(column.samples.size());
  });
}

// True when some column holds `words` as a whole cell: the place is then a value of its own.
bool SampledAnywhere(const VTable& table, std::string_view words) {
  return std::ranges::any_of(table.Columns(), [&](const VColumn& column) {
    return std::ranges::any_of(
        column.samples, [&](const std::string& s) { return EqualFold(TrimSpace(s), words); });
  });
}

bool OneOfNations(std::string_view adjective) {
  return std::ranges::find(kNationsOfOneCountry, adjective) != kNationsOfOneCountry.end();
}

// The one cell of `column` that is an adjective of `place`; empty when none, several, or when
// the place's people may stand under another cell too.
std::string CellOfPlace(const VColumn& column, std::string_view place) {
  const std::vector<std::string_view>& adjectives = DemonymsOf(place);
  std::string found;
  for (const std::string& sample : column.samples) {
    const std::string lowered = Lower(TrimSpace(sample));
    const bool whole = std::ranges::find(adjectives, lowered) != adjectives.end();
    if (whole) {
      if (!found.empty() && found != TrimSpace(sample)) return "";
      found = std::string(TrimSpace(sample));
      continue;
    }
    for (const std::string_view adjective : adjectives) {
      if (!WordIndex(lowered, adjective).empty()) return "";
      if (OneOfNations(adjective) && OneOfNations(lowered)) return "";
    }
  }
  return found;
}

}  // namespace

void ReadPlaceOfNationals(Road& road, const VTable* table) {
  if (table == nullptr) return;
  static const RE2 kFrom(R"(\bfrom\s+(?:the\s+)?)");
  const VColumn* nationals = nullptr;
  re2::StringPiece rest(road.lowered);
  while (RE2::FindAndConsume(&rest, kFrom)) {
    const size_t start = road.OffsetOf(rest);
    // The longest run of words after "from" that names a place.
    std::vector<std::string_view> words = SplitOnBlanks(std::string_view(rest.data(), rest.size()));
    size_t end = 0;
    std::string place;
    for (size_t count = std::min(words.size(), kMostPlaceWords); count > 0 && end == 0; --count) {
      std::string said;
      for (size_t index = 0; index < count; ++index) {
        std::string_view word = words[index];
        // A closing mark of the question is no part of the place.
        while (!word.empty() && (word.back() == '?' || word.back() == '.' || word.back() == '!' ||
                                 word.back() == ',')) {
          word.remove_suffix(1);
        }
        if (word.empty()) break;
        StrAppend(&said, index == 0 ? "" : " ", word);
        if (index + 1 == count && !DemonymsOf(said).empty()) {
          end = road.OffsetOf(word) + word.size();
          place = said;
        }
      }
    }
    if (end == 0 || !road.Free(start, end)) continue;
    if (nationals == nullptr) {
      nationals = NationalityColumn(*table);
      if (nationals == nullptr) return;
    }
    if (SampledAnywhere(*table, place)) continue;
    const std::string cell = CellOfPlace(*nationals, place);
    if (cell.empty()) continue;
    road.Take(start, end);
    AddValueFilter(road.out.choices, nationals->name, ReadNegation(road, start, end), cell);
    road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                    "” is the value '", cell, "' of ", nationals->name));
  }
}

}  // namespace ks::answer::internal
