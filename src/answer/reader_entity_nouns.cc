// The noun a question calls a row's thing by, where the table heads its column with another
// word: "which country" over a NOC or "Country/Territory" column, or over an "Against" column
// that holds country names; "which team" over a Franchise column, or over the only column of
// country names where no column names a side; "which competitor" or "athlete" over a Player or
// Driver column; "which party" over "Party/Electoral Alliance". A noun names a column only where
// exactly one column fits it and no other column is called by the noun or holds it as a cell:
// with two candidates which one is meant is a guess. A Name column is no sure column of people
// (ships and songs have names too), so "player" never reaches one by this rule.
#include "answer/reader_entity_nouns.h"

#include <absl/strings/ascii.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/place_names.h"
#include "answer/question_words.h"
#include "answer/reader_road.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// Most sampled cells must be of the kind, and enough of them to tell.
constexpr size_t kFewestSamples = 3;

bool OneOf(std::string_view word, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// A heading's words in lower case, split at every mark as well as at blanks:
// "Party/Electoral Alliance" reads "party electoral alliance".
std::string HeadingWords(const VColumn& column) {
  std::string words = Lower(Words(column.name));
  for (char& c : words) {
    if (!absl::ascii_isalnum(static_cast<unsigned char>(c))) c = ' ';
  }
  return JoinWords(Fields(words), " ");
}

bool IsCountryNoun(std::string_view noun) { return OneOf(noun, {"country", "nation"}); }
bool IsTeamNoun(std::string_view noun) { return OneOf(noun, {"team", "club", "franchise"}); }
bool IsPersonNoun(std::string_view noun) {
  return OneOf(noun, {"player", "competitor", "athlete", "contestant", "participant"});
}

// Headings that say a row's country.
bool CountryHeading(std::string_view words) {
  return OneOf(words,
               {"country", "nation", "nationality", "noc", "nation country", "country nation",
                "country territory", "country region", "nationality country"});
}

// Headings that say a row's side.
bool TeamHeading(std::string_view words) {
  return OneOf(words, {"team", "club", "side", "franchise", "squad", "team name", "club name"});
}

// Headings that say who a row is about.
bool PersonHeading(std::string_view words) {
  return OneOf(words, {"player",    "athlete",    "competitor",  "contestant",   "participant",
                       "driver",    "rider",      "swimmer",     "skater",       "skier",
                       "cyclist",   "runner",     "golfer",      "boxer",        "wrestler",
                       "person",    "individual", "player name", "athlete name", "driver name",
                       "rider name"});
}

// Headings that say a row's political party: "party" among other words, or an affiliation.
bool PartyHeading(std::string_view words) {
  const std::vector<std::string_view> parts = Fields(words);
  return words == "affiliation" || words == "political affiliation" ||
         std::find(parts.begin(), parts.end(), "party") != parts.end();
}

bool Visible(const VColumn& column) {
  return column.kind == "text" && !column.hidden && !column.personal;
}

template <typename Test>
bool MostSamples(const VColumn& column, Test test) {
  if (column.samples.size() < kFewestSamples) return false;
  const auto fit = std::count_if(column.samples.begin(), column.samples.end(), test);
  return static_cast<size_t>(fit) * 4 >= column.samples.size() * 3;
}

bool HoldsCountries(const VColumn& column) {
  return MostSamples(column, [](const std::string& cell) {
    return !PlaceCodesOf(PlaceKind::kCountry, TrimSpace(cell)).empty();
  });
}

// True when a column answers to `noun` by its heading or, failing any heading, by its cells.
bool HeadedFor(std::string_view noun, std::string_view words) {
  if (IsCountryNoun(noun)) return CountryHeading(words);
  if (IsTeamNoun(noun)) return TeamHeading(words);
  if (IsPersonNoun(noun)) return PersonHeading(words);
  return noun == "party" && PartyHeading(words);
}

// The one column the noun names; null when none or several fit.
const VColumn* ColumnForNoun(const VTable& table, std::string_view noun) {
  const VColumn* found = nullptr;
  bool several = false;
  const auto fit = [&](const VColumn& column) {
    if (found != nullptr && found != &column) several = true;
    found = &column;
  };
  for (const VColumn& column : table.Columns()) {
    if (Visible(column) && HeadedFor(noun, HeadingWords(column))) fit(column);
  }
  if (several) return nullptr;
  if (found != nullptr) {
    // A Name column beside a Player one: which holds the people is not sure.
    if (IsPersonNoun(noun)) {
      for (const VColumn& column : table.Columns()) {
        if (&column != found && Visible(column) && HeadingWords(column) == "name") return nullptr;
      }
    }
    return found;
  }
  // No heading says it: the one column of country names, for a country or for a national side
  // ("team", never "club" or "franchise"). A person's nationality names no team.
  if (!IsCountryNoun(noun) && noun != "team") return nullptr;
  for (const VColumn& column : table.Columns()) {
    if (!Visible(column) || !HoldsCountries(column)) continue;
    if (noun == "team" && HeadingWords(column) == "nationality") continue;
    fit(column);
  }
  return several ? nullptr : found;
}

// True when some column's heading says the noun as a word, or some cell is the noun: the noun
// then names that column or a value, not the column of another heading.
bool NounSaidByTable(const VTable& table, std::string_view noun, const VColumn& named) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    if (column.hidden) return false;
    // The named column's own heading may hold the noun among other words ("Country/Territory").
    const std::string heading = HeadingWords(column);
    if (&column != &named) {
      for (const std::string_view part : Fields(heading)) {
        if (Singular(part) == noun) return true;
      }
    }
    return std::any_of(column.samples.begin(), column.samples.end(),
                       [&](const std::string& cell) { return EqualFold(TrimSpace(cell), noun); });
  });
}

constexpr std::array<std::string_view, 11> kNouns = {
    "country",    "nation",  "team",       "club",        "franchise", "player",
    "competitor", "athlete", "contestant", "participant", "party"};

// True when the column already answers to the noun: by its own heading, or as the same thing
// called otherwise ("country" of a Nation column, "team" of a Club one).
bool NamedAlready(std::string_view noun, std::string_view words) {
  const auto both = [&](std::initializer_list<std::string_view> group) {
    return OneOf(noun, group) && OneOf(words, group);
  };
  return words == noun || both({"country", "nation", "nationality"}) || both({"team", "club"});
}

}  // namespace

bool IsEntityNoun(std::string_view word) {
  const std::string singular = Singular(word);
  return std::find(kNouns.begin(), kNouns.end(), singular) != kNouns.end();
}

std::vector<Term> EntityNounTerms(const Vocab& vocab, const QuestionText& in_question) {
  std::vector<Term> terms;
  // The question's "countries" and "parties" are held as their singular too, and the term's
  // places take the plural again.
  for (const std::string_view noun : kNouns) {
    if (!in_question.MayHold(noun) || !in_question.Holds(noun)) continue;
    for (const VTable& table : vocab.Tables()) {
      const VColumn* column = ColumnForNoun(table, noun);
      if (column == nullptr || NamedAlready(noun, HeadingWords(*column)) ||
          NounSaidByTable(table, noun, *column)) {
        continue;
      }
      const bool known = std::any_of(terms.begin(), terms.end(), [&](const Term& term) {
        return term.col == column && term.words == noun;
      });
      if (!known) {
        terms.push_back(
            Term{.words = std::string(noun), .kind = "column", .table = &table, .col = column});
      }
    }
  }
  return terms;
}

}  // namespace ks::answer::internal
