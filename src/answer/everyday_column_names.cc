#include "answer/everyday_column_names.h"

#include <absl/container/flat_hash_map.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <utility>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/code_column_names.h"
#include "answer/code_length_names.h"
#include "answer/column_pairs.h"
#include "answer/everyday_measure_words.h"
#include "answer/figure_names.h"
#include "answer/measure_lexicon.h"
#include "answer/ordinal_column_names.h"
#include "answer/place_kind_names.h"
#include "answer/quantity_names.h"
#include "answer/reader_difference_names.h"
#include "answer/table_terms.h"
#include "answer/unit_names.h"
#include "answer/web_address_names.h"
#include "answer/words.h"
#include "answer/workplace_figure_names.h"
#include "answer/workplace_place_names.h"
#include "base/strings.h"

namespace ks::answer {

using std::string_view_literals::operator""sv;

bool AnyColumnIs(const VTable& table, const VColumn& column, std::string_view name) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& other) {
    return &other != &column && (Words(other.name) == name || EqualFold(other.chat, name));
  });
}

bool AnyColumnHoldsWord(const VTable& table, std::string_view word) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& other) {
    return (" " + Words(other.name) + " ").find(StrCat(" ", word, " ")) != std::string::npos;
  });
}

bool IsPriceTable(const VTable& table) {
  int held = 0;
  for (std::string_view name : {"open"sv, "high"sv, "low"sv, "close"sv}) {
    held += std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& c) {
      return c.kind == "number" && Words(c.name) == name;
    });
  }
  constexpr int kFewestHeld = 3;
  return held >= kFewestHeld && !AnyColumnHoldsWord(table, "price") &&
         !AnyColumnHoldsWord(table, "prices");
}

namespace {

bool IsPayName(std::string_view words) {
  return words == "salary" || words == "salaries" || words == "wage" || words == "wages" ||
         words == "pay" || words == "annual salary" || words == "base salary";
}

}  // namespace

const VColumn* PayColumn(const VTable& table) {
  const VColumn* pay = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "number") continue;
    const std::string words = Words(column.name);
    if (!IsPayName(words) && !IsPayName(WordsWithoutUnit(words))) continue;
    if (pay != nullptr) return nullptr;
    pay = &column;
  }
  return pay;
}

namespace {

// A column's words and a word said for it.
struct SaidName {
  std::string_view column;
  std::string_view said;
};

void AddPriceNames(std::string_view words, std::vector<std::string>& names) {
  static constexpr std::array kPriceNames = {
      SaidName{"open", "opening"},
      SaidName{"open", "open"},
      SaidName{"close", "closing"},
      SaidName{"close", "close"},
      SaidName{"high", "high"},
      SaidName{"low", "low"},
      SaidName{"adj close", "adjusted closing"},
      SaidName{"adj close", "adj closing"},
      SaidName{"adj close", "adjusted close"},
      SaidName{"adjusted close", "adjusted closing"},
  };
  for (const SaidName& name : kPriceNames) {
    if (name.column != words) continue;
    names.push_back(StrCat(name.said, " price"));
    names.push_back(StrCat(name.said, " prices"));
  }
}

// True when a word of the table's name or label, as words, is one of `words`.
bool NameSaysAny(const VTable& table, std::initializer_list<std::string_view> words) {
  for (const std::string& name : {Words(table.name), Words(table.label)}) {
    for (std::string_view word : words) {
      if ((" " + name + " ").find(StrCat(" ", word, " ")) != std::string::npos) return true;
    }
  }
  return false;
}

// "the closing price" over a lone close of appleStock.csv, "the closing value" over the close
// of fundValue.csv: the figure of a verb said by its participle before the kind of figure the
// table's name says its rows hold, where no other column is that kind of figure. A table of
// prices with open, high, low and close reads them so already.
void AddParticipleNames(const VTable& table, std::string_view words,
                        std::vector<std::string>& names) {
  static constexpr std::array kParticiples = {
      SaidName{"close", "closing"},  SaidName{"open", "opening"}, SaidName{"settle", "settling"},
      SaidName{"start", "starting"}, SaidName{"end", "ending"},
  };
  const auto verb = std::find_if(kParticiples.begin(), kParticiples.end(),
                                 [&](const SaidName& name) { return name.column == words; });
  if (verb == kParticiples.end() || IsPriceTable(table)) return;
  const bool priced = NameSaysAny(
      table, {"price", "prices", "stock", "stocks", "quote", "quotes", "share", "shares"});
  const bool valued = NameSaysAny(table, {"value", "values"});
  for (const auto& [kind, said] : {std::pair{"price"sv, priced}, std::pair{"value"sv, valued}}) {
    const std::string kinds = StrCat(kind, "s");
    if (!said || AnyColumnHoldsWord(table, kind) || AnyColumnHoldsWord(table, kinds)) continue;
    names.push_back(StrCat(verb->said, " ", kind));
    names.push_back(StrCat(verb->said, " ", kinds));
  }
}

// "how many months closed above $1,500" over a Close of dated rows: the figure a market or a
// fund ends each day or month at is said by its verb.
void AddClosedVerb(const VTable& table, std::string_view words, std::vector<std::string>& names) {
  if (words != "close") return;
  const bool dated = std::any_of(
      table.Columns().begin(), table.Columns().end(),
      [](const VColumn& c) { return !c.hidden && (c.kind == "date" || !c.text_date.empty()); });
  if (!dated || AnyColumnHoldsWord(table, "closed")) return;
  names.emplace_back("closed");
}

// "the average death toll" over a Deaths column: the everyday name of the people a disaster
// killed.
void AddDeathToll(const VTable& table, std::string_view words, std::vector<std::string>& names) {
  if (words != "deaths" && words != "fatalities" && words != "total deaths") return;
  if (AnyColumnHoldsWord(table, "toll")) return;
  names.emplace_back("death toll");
}

// "avg away goals" over away_score beside home_score: what a side of a game scores is said by
// the goals or points it is counted in.
void AddSideScoreUnits(const VTable& table, std::string_view words,
                       std::vector<std::string>& names) {
  static const RE2 kSideScore(R"((home|away|visitor|visiting)\s+(?:team\s+)?(?:score|scores))");
  std::string side;
  if (!RE2::FullMatch(words, kSideScore, &side)) return;
  const std::string other = side == "home" ? "away" : "home";
  const bool paired =
      std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& c) {
        return c.kind == "number" && !c.hidden && Words(c.name).starts_with(other) &&
               Contains(Words(c.name), "score");
      });
  if (!paired) return;
  for (const std::string_view unit : {"goals"sv, "points"sv}) {
    if (AnyColumnHoldsWord(table, unit)) continue;
    names.push_back(StrCat(side, " ", unit));
  }
}

// True for a name of the whole population: "population" or "pop", alone or with "total" before
// or after it, apart or run together ("pop total", "poptotal", "total population").
bool NamesWholePopulation(std::string_view words) {
  for (const std::string_view pop : {"population"sv, "pop"sv}) {
    if (words == pop) return true;
    for (const std::string_view apart : {" "sv, ""sv}) {
      if (words == StrCat(pop, apart, "total") || words == StrCat("total", apart, pop)) return true;
    }
  }
  return false;
}

// A count of people is the population where no column is called so.
void AddPopulation(const VTable& table, const VColumn& column, std::string_view words,
                   std::vector<std::string>& names) {
  // "cities of more than 10 million people": the people counted are the population.
  if (NamesWholePopulation(words) && !AnyColumnHoldsWord(table, "people") &&
      !AnyColumnHoldsWord(table, "inhabitants") && !AnyColumnHoldsWord(table, "residents")) {
    for (std::string_view said : {"people"sv, "inhabitants"sv, "residents"sv}) {
      names.emplace_back(said);
    }
    return;
  }
  if (words != "people" && words != "persons" && words != "inhabitants" && words != "residents") {
    return;
  }
  if (AnyColumnHoldsWord(table, "population") || AnyColumnHoldsWord(table, "pop")) return;
  if (!AnyColumnIs(table, column, "population")) names.emplace_back("population");
}

// "the game with the most attendees": the people who came are what an attendance counts, where
// no column names them itself.
void AddAttendanceNames(const VTable& table, std::string_view words,
                        std::vector<std::string>& names) {
  // "total attendance" over a count of attendees: what the people who came add up to.
  if ((words == "attendees" || words == "number of attendees") &&
      !AnyColumnHoldsWord(table, "attendance")) {
    names.emplace_back("attendance");
    return;
  }
  if (words != "attendance") return;
  struct Said {
    std::string_view name;
    std::string_view word;  // a column holding it names the people itself
  };
  for (const Said said : {Said{"attendees", "attendee"}, Said{"spectators", "spectator"},
                          Said{"people attending", "people"}, Said{"fans attending", "fan"}}) {
    if (!AnyColumnHoldsWord(table, said.word) && !AnyColumnHoldsWord(table, said.name)) {
      names.emplace_back(said.name);
    }
  }
}

// "the wheat price" over a wheat column, where no column is a price or a cost: the figure asked
// is the column's, and "price" only says what kind of figure it is.
void AddPriceOf(const VTable& table, std::string_view words, std::vector<std::string>& names) {
  if (words.size() < 3 || words.find(' ') != std::string_view::npos) return;
  for (std::string_view word : {"price"sv, "prices"sv, "cost"sv, "costs"sv}) {
    if (AnyColumnHoldsWord(table, word)) return;
  }
  names.push_back(StrCat(words, " price"));
  names.push_back(StrCat(words, " prices"));
}

bool IsPercentWord(std::string_view word) {
  return word == "pct" || word == "percent" || word == "perc" || word == "percentage";
}

// A figure of two words, one run together ("habitat yearround", "habitat yearround pct"), in
// the question's words in either order, with "share" or "percentage" for a percent. Each way to
// say the word apart ("year-round" or "year round" for "yearround") is kept in the order tried.
void AddSplitForms(const VColumn& column, std::string_view words, EverydayNameParts& parts) {
  if (column.kind != "number") return;
  std::vector<std::string_view> split;
  for (size_t start = 0; start < words.size();) {
    const size_t space = std::min(words.find(' ', start), words.size());
    if (space > start) split.push_back(words.substr(start, space - start));
    start = space + 1;
  }
  parts.split_percent = !split.empty() && IsPercentWord(split.back());
  if (parts.split_percent) split.pop_back();
  if (split.size() != 2) return;
  constexpr size_t kShortestPart = 3;
  for (size_t at = 0; at < split.size(); ++at) {
    const std::string_view word = split[at];
    if (word.size() < 2 * kShortestPart + 1) continue;
    for (size_t cut = kShortestPart; cut + kShortestPart <= word.size(); ++cut) {
      for (std::string_view joint : {"-"sv, " "sv}) {
        parts.split_forms.push_back({.apart = StrCat(word.substr(0, cut), joint, word.substr(cut)),
                                     .other = std::string(split[1 - at])});
      }
    }
  }
}

// The names of the first form the question says apart, as above.
void AddSplitNames(const VTable& table, const VColumn& column, const EverydayNameParts& parts,
                   const std::function<bool(std::string_view)>& said, const NameVisit& names) {
  const auto form = std::find_if(parts.split_forms.begin(), parts.split_forms.end(),
                                 [&](const SplitForm& form) { return said(form.apart); });
  if (form == parts.split_forms.end()) return;
  for (const std::string& base :
       {StrCat(form->apart, " ", form->other), StrCat(form->other, " ", form->apart)}) {
    if (AnyColumnIs(table, column, base)) continue;
    names(base);
    if (!parts.split_percent) continue;
    for (std::string_view share : {" share"sv, " shares"sv, " percentage"sv, " percent"sv}) {
      names(StrCat(base, share));
    }
  }
}

// Codes named by how they are written: ISO country codes by their letters, a numeric code by its
// digits, a calling code however it is dialled.
void AddCodeNames(std::string_view words, std::vector<std::string>& names) {
  // Looked up once per column of every question: kept as a map from the name to how it is said.
  static const auto* const kCodeNames =
      new absl::flat_hash_map<std::string_view, std::string_view>({
          {"alpha2", "two-letter"},     {"alpha 2", "two-letter"},
          {"cca2", "two-letter"},       {"iso2", "two-letter"},
          {"iso 2", "two-letter"},      {"iso alpha2", "two-letter"},
          {"alpha3", "three-letter"},   {"alpha 3", "three-letter"},
          {"cca3", "three-letter"},     {"iso3", "three-letter"},
          {"iso 3", "three-letter"},    {"iso alpha3", "three-letter"},
          {"number", "numeric"},        {"numeric", "numeric"},
          {"ccn3", "numeric"},          {"iso numeric", "numeric"},
          {"calling codes", "calling"}, {"country calling codes", "calling"},
          {"calling code", "calling"},  {"country calling code", "calling"},
          {"dialling code", "calling"}, {"dial code", "calling"},
          {"phone code", "calling"},
      });
  const auto found = kCodeNames->find(words);
  if (found == kCodeNames->end()) return;
  const std::string_view said = found->second;
  if (said == "calling"sv) {
    for (std::string_view dialled : {"calling code"sv, "dialling code"sv, "dialing code"sv,
                                     "dial code"sv, "phone code"sv, "telephone code"sv}) {
      names.emplace_back(dialled);
    }
    return;
  }
  names.push_back(StrCat(said, " code"));
  if (said == "numeric"sv) return;
  // "two letter code", "2-letter code", "2 letter code".
  const std::string_view count = said.substr(0, said.find('-'));
  const std::string_view digit = count == "two" ? "2" : "3";
  names.push_back(StrCat(count, " letter code"));
  names.push_back(StrCat(digit, "-letter code"));
  names.push_back(StrCat(digit, " letter code"));
}

// Adds the singular of the plural `words` ("currencies" → "currency") as a name of `column`,
// unless another column is called so or holds it as a word.
void AddSingularUnlessTaken(const VTable& table, const VColumn& column, std::string_view words,
                            std::vector<std::string>& names) {
  const std::string singular = words.ends_with("ies")
                                   ? StrCat(words.substr(0, words.size() - 3), "y")
                                   : std::string(words.substr(0, words.size() - 1));
  if (!AnyColumnIs(table, column, singular) && !AnyColumnHoldsWord(table, singular)) {
    names.push_back(singular);
  }
}

// A text column named by one noun in the plural ("currencies", "languages") holds each row's
// such things, so "the currency of Japan" names it; a header "name official" is said "official
// name".
void AddTextNames(const VTable& table, const VColumn& column, std::string_view words,
                  std::vector<std::string>& names) {
  if (column.kind != "text") return;
  constexpr std::string_view kName = "name ";
  if (words.starts_with(kName)) {
    const std::string_view qualifier = words.substr(kName.size());
    if (qualifier.empty() || qualifier.find(' ') != std::string_view::npos) return;
    const std::string said = StrCat(qualifier, " name");
    if (!AnyColumnIs(table, column, said)) names.push_back(said);
    return;
  }
  constexpr size_t kShortestPlural = 5;
  if (words.size() < kShortestPlural || words.find(' ') != std::string_view::npos ||
      !words.ends_with('s') || words.ends_with("ss") || words.ends_with("us") ||
      words.ends_with("is") || words == "series" || words == "species" || words == "news") {
    return;
  }
  AddSingularUnlessTaken(table, column, words, names);
}

// A figure of fractions named by one noun in the plural ("wages", "salaries") is one row's such
// amount, so "the average wage" names it. Whole numbers under a plural ("Counties", "Goals")
// count things, which the singular names instead, and so does the singular of a figure that
// builds up over rows ("a sale" of sales).
void AddFigureSingular(const VTable& table, const VColumn& column, std::string_view words,
                       std::vector<std::string>& names) {
  constexpr size_t kShortestPlural = 5;
  const bool whole = column.db_type.empty() || Contains(AsciiLower(column.db_type), "int");
  if (column.kind != "number" || column.role == "id" || whole || BuildsUpOverRows(column) ||
      words.size() < kShortestPlural || words.find(' ') != std::string_view::npos ||
      !words.ends_with('s') || words.ends_with("ss") || words.ends_with("us") ||
      words.ends_with("is") || words.ends_with("ses") || words.ends_with("xes") ||
      words.ends_with("ches") || words.ends_with("shes")) {
    return;
  }
  AddSingularUnlessTaken(table, column, words, names);
}

// True for a type that holds whole numbers; an unknown type is not held against the column.
bool WholeNumberType(const VColumn& column) {
  return column.db_type.empty() || Contains(AsciiLower(column.db_type), "int");
}

// Words that count the table's own rows or periods, not things of their own.
bool IsCountWord(std::string_view noun) {
  static constexpr std::array kRowWords = {"row"sv,   "rows"sv,    "record"sv, "records"sv,
                                           "entry"sv, "entries"sv, "line"sv,   "lines"sv};
  return std::find(kRowWords.begin(), kRowWords.end(), noun) != kRowWords.end();
}

// The things a figure counts, by the words its name counts them with ("employee cnt", "number
// of employees", "num_employees"): "more than 10000 employees" bounds it and "total employees"
// adds it up. A name ending in "number" or "no" is an identifier ("account number"), never a count.
// The noun a name counts ("employee" of "employee cnt", "employees" of "number of employees"): one
// or two plain words; empty for a name of no count.
std::string_view CountedNoun(std::string_view words) {
  std::string_view noun;
  for (std::string_view prefix :
       {"number of "sv, "num of "sv, "no of "sv, "count of "sv, "num "sv, "nb "sv, "n "sv}) {
    if (words.starts_with(prefix)) noun = words.substr(prefix.size());
    if (!noun.empty()) break;
  }
  for (std::string_view suffix : {" count"sv, " cnt"sv, " counts"sv}) {
    if (noun.empty() && words.ends_with(suffix))
      noun = words.substr(0, words.size() - suffix.size());
  }
  const bool plain = std::all_of(noun.begin(), noun.end(),
                                 [](char c) { return (c >= 'a' && c <= 'z') || c == ' '; });
  if (!plain || std::count(noun.begin(), noun.end(), ' ') > 1 || noun.starts_with(' ') ||
      noun.ends_with(' ')) {
    return {};
  }
  return noun;
}

void AddCountedThings(const VTable& table, const VColumn& column, std::string_view words,
                      std::vector<std::string>& names) {
  // Every form counted holds two words at least: most names are passed over at once.
  if (words.find(' ') == std::string_view::npos || !WholeNumberType(column)) return;
  const std::string_view noun = CountedNoun(words);
  if (noun.empty() || IsCountWord(noun)) return;
  const std::string things = noun == "person" || noun == "persons" ? "people" : Plural(noun);
  const bool named_elsewhere =
      std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& other) {
        return &other != &column &&
               (" " + Words(other.name) + " ").find(StrCat(" ", things, " ")) != std::string::npos;
      });
  if (!named_elsewhere && !AnyColumnIs(table, column, things)) names.push_back(things);
}

// A name of two words is also written with a hyphen ("sub-category", "year-end"): said so, it
// is the one name, not its last word alone. Empty for other names.
std::string HyphenedName(std::string_view words) {
  const size_t space = words.find(' ');
  if (space == std::string_view::npos || words.find(' ', space + 1) != std::string_view::npos) {
    return "";
  }
  std::string hyphened(words);
  hyphened[space] = '-';
  return hyphened;
}

// "which job category has the most clients", "which cut grade is the most common" over a
// column that sorts the rows into a few kinds: the kind word after its one-word name only says
// what its cells are, where no column is called by a kind word.
void AddKindWordNames(const VTable& table, const VColumn& column, std::string_view words,
                      std::vector<std::string>& names) {
  if (column.kind != "text" || column.role != "grouping" || words.empty() ||
      words.find(' ') != std::string_view::npos) {
    return;
  }
  static constexpr std::array kKinds = {"category"sv, "type"sv,  "class"sv, "kind"sv, "group"sv,
                                        "segment"sv,  "grade"sv, "level"sv, "tier"sv, "band"sv};
  // Where any column is named for a kind of things ("product type"), that one may be meant.
  for (std::string_view kind : kKinds) {
    const std::string kinds = Plural(kind);
    if (words == kind || words == kinds || AnyColumnHoldsWord(table, kind) ||
        AnyColumnHoldsWord(table, kinds)) {
      return;
    }
  }
  for (std::string_view kind :
       {"category"sv, "type"sv, "grade"sv, "class"sv, "level"sv, "tier"sv, "band"sv}) {
    const std::string name = StrCat(words, " ", kind);
    if (!AnyColumnIs(table, column, name)) names.push_back(name);
  }
}

// "which state has the largest total" over a column name of Alabama, Alaska, ...: the kind of
// place its cells are names it, where no column is called so already.
void AddPlaceKindName(const VTable& table, const VColumn& column, std::string_view words,
                      std::vector<std::string>& names) {
  const std::string_view noun = PlaceKindNoun(column);
  if (noun.empty() || words == noun || AnyColumnHoldsWord(table, noun) ||
      AnyColumnHoldsWord(table, Plural(noun))) {
    return;
  }
  names.emplace_back(noun);
  // A country is as often said a nation ("which nation won the most medals").
  if (noun == "country" && words != "nation" && !AnyColumnHoldsWord(table, "nation") &&
      !AnyColumnHoldsWord(table, "nations")) {
    names.emplace_back("nation");
  }
}

// "which destination had the most flights" over a log whose journeys go From and To: the side
// of a journey named by a bare preposition is also called by its noun, where no column of the
// table holds that noun already.
void AddJourneySideNames(const VTable& table, const VColumn& column, std::string_view words,
                         std::vector<std::string>& names) {
  if (words != "from" && words != "to") return;
  const std::optional<ColumnPair> pair = PairOf(table, column);
  if (!pair || !pair->journey) return;
  const std::string_view noun = words == "from" ? "origin" : "destination";
  if (AnyColumnHoldsWord(table, noun)) return;
  names.emplace_back(noun);
}

// Names a thing's own noun goes with: a balance is an account's, a symbol of a traded thing its
// ticker. Each only where no column holds the noun said.
void AddOwnerNames(const VTable& table, const VColumn& column, std::string_view words,
                   std::vector<std::string>& names) {
  static constexpr std::array kOwnerNames = {
      SaidName{"balance", "account"},
      SaidName{"symbol", "ticker"},
      SaidName{"symbol", "stock"},
  };
  for (const SaidName& name : kOwnerNames) {
    if (words != name.column || AnyColumnHoldsWord(table, name.said)) continue;
    const bool number = column.kind == "number";
    if (number != (name.column == "balance"sv)) continue;
    names.push_back(StrCat(name.said, " ", words));
  }
  // "which ticker has the largest market cap": a ticker is said for its symbol alone.
  if (column.kind == "text" && (words == "symbol" || words == "ticker symbol") &&
      !AnyColumnIs(table, column, "ticker")) {
    names.emplace_back("ticker");
  }
}

// "the total payroll of the engineers" adds up their pay: the one column of what each person
// is paid is the payroll, where no column is called so.
bool NamedPayroll(const VTable& table, const VColumn& column, std::string_view words) {
  if (words.empty() || (!IsPayName(words) && !IsPayName(WordsWithoutUnit(words)))) return false;
  return PayColumn(table) == &column && !AnyColumnHoldsWord(table, "payroll");
}

// "how old is Fred" asks Fred's age: the adjective that asks a measurement names its column.
void AddHowAdjective(const VTable& table, const VColumn& column, std::string_view words,
                     std::vector<std::string>& names) {
  static constexpr std::array kAdjectives = {
      SaidName{"age", "how old"},    SaidName{"height", "how tall"},  SaidName{"size", "how big"},
      SaidName{"size", "how large"}, SaidName{"weight", "how heavy"}, SaidName{"depth", "how deep"},
      SaidName{"width", "how wide"}, SaidName{"distance", "how far"},
  };
  // Cheap test first: this runs for every number column on every question.
  if (std::none_of(kAdjectives.begin(), kAdjectives.end(), [&](const SaidName& adjective) {
        return words.starts_with(adjective.column);
      })) {
    return;
  }
  const std::string plain = WordsWithoutUnit(words);
  for (const SaidName& adjective : kAdjectives) {
    if ((adjective.column == words || adjective.column == plain) &&
        !AnyColumnIs(table, column, adjective.column)) {
      names.emplace_back(adjective.said);
    }
  }
}

// True for a figure named as a weight by its last word, its unit left aside ("net weight",
// "body mass (g)").
bool EndsAsWeight(std::string_view words) {
  const std::string plain = WordsWithoutUnit(words);
  for (const std::string_view name : {words, std::string_view(plain)}) {
    if (name == "mass" || name.ends_with(" weight") || name.ends_with(" mass")) return true;
  }
  return false;
}

// "pokemon that weigh more than 1000": the verb of a weight names its column too; a column
// named as a weight by its last word ("penguins that weigh over 4500 g" over "body mass (g)")
// only where no other column is.
void AddWeighVerbs(const VTable& table, const VColumn& column, std::string_view words,
                   std::vector<std::string>& names) {
  // Cheap test first: this runs for every number column on every question.
  if (words.find("weight") == std::string_view::npos &&
      words.find("mass") == std::string_view::npos) {
    return;
  }
  const std::string plain = WordsWithoutUnit(words);
  const bool weight = words == "weight" || plain == "weight";
  if (weight ? AnyColumnIs(table, column, "weight")
             : !EndsAsWeight(words) || std::any_of(table.Columns().begin(), table.Columns().end(),
                                                   [&](const VColumn& other) {
                                                     return &other != &column &&
                                                            other.kind == "number" &&
                                                            EndsAsWeight(Words(other.name));
                                                   })) {
    return;
  }
  for (std::string_view verb : {"weigh"sv, "weighs"sv, "weighed"sv, "weighing"sv}) {
    names.emplace_back(verb);
  }
}

// "the wind speed" over a speed column of windvectors: a word the table's own name begins with,
// said right before the column, only says whose figure it is. The name's words may run together
// ("windvectors"), so each beginning of a word of it is tried, never a word another column holds.
void AddTableWordNames(const VTable& table, const VColumn& column, std::string_view words,
                       const std::function<bool(std::string_view)>& said, const NameVisit& names) {
  constexpr size_t kShortestWord = 3;
  // Cheap test first: this runs for every column on every question.
  if (!said(words)) return;
  // A column named by a bare preposition ("From", "To" of a log of journeys): "flights from"
  // goes on to say where from, so the table's word before it names no column.
  if (IsStopWord(words)) return;
  const std::string table_words = Words(table.name);
  // "car sales" over a sales column of carsales or car_sales is the table's own name, not the
  // column's.
  std::string run_together(words);
  std::erase(run_together, ' ');
  if (Contains(table_words, run_together)) return;
  for (size_t start = 0; start < table_words.size();) {
    const size_t space = std::min(table_words.find(' ', start), table_words.size());
    const std::string_view word = std::string_view(table_words).substr(start, space - start);
    start = space + 1;
    for (size_t cut = kShortestWord; cut <= word.size(); ++cut) {
      // A beginning cut inside a word leaves a part of a word at least as long behind.
      if (cut < word.size() && word.size() - cut < kShortestWord) continue;
      const std::string_view lead = word.substr(0, cut);
      std::string name = StrCat(lead, " ", words);
      if (lead == words || !said(name) || AnyColumnHoldsWord(table, lead) ||
          AnyColumnIs(table, column, name)) {
        continue;
      }
      names(name);
      return;
    }
  }
}

}  // namespace

EverydayNameParts EverydayNamePartsOf(const VTable& table, const VColumn& column,
                                      std::string_view words) {
  EverydayNameParts parts;
  AddCodeNames(words, parts.first);
  AddTextNames(table, column, words, parts.first);
  AddFigureSingular(table, column, words, parts.first);
  AddWebAddressNames(table, column, words, parts.first);
  AddCodeColumnNames(table, column, parts.first);
  AddOrdinalColumnNames(table, column, words, parts.first);
  AddCodeLengthNames(table, column, parts.code_lengths);
  parts.hyphened = HyphenedName(words);
  AddKindWordNames(table, column, words, parts.kinds);
  AddOwnerNames(table, column, words, parts.kinds);
  AddPlaceKindName(table, column, words, parts.kinds);
  AddJourneySideNames(table, column, words, parts.kinds);
  AddOfficeNames(table, column, words, parts.kinds);
  parts.figure = column.kind == "number" && column.role != "id" && !words.empty();
  if (!parts.figure) return parts;
  const bool price_word = words == "open" || words == "close" || words == "high" ||
                          words == "low" || words == "adj close" || words == "adjusted close";
  parts.price_table = price_word && IsPriceTable(table);
  if (parts.price_table) {
    AddPriceNames(words, parts.prices);
  } else if (column.format != "percent" && !column.personal) {
    AddPriceOf(table, words, parts.prices);
  }
  AddParticipleNames(table, words, parts.last);
  AddClosedVerb(table, words, parts.last);
  AddDeathToll(table, words, parts.last);
  AddSideScoreUnits(table, words, parts.last);
  AddPopulation(table, column, words, parts.last);
  AddAttendanceNames(table, words, parts.last);
  AddRainNames(table, column, words, parts.last);
  AddCountedThings(table, column, words, parts.last);
  AddHowAdjective(table, column, words, parts.last);
  AddWeighVerbs(table, column, words, parts.last);
  AddQuantityNames(table, column, words, parts.last);
  AddMeasureKindNames(table, column, words, parts.last);
  AddDifferentialNames(table, column, words, parts.last);
  AddTimeTakenNames(table, column, words, parts.last);
  AddPayCostNames(table, column, words, parts.last);
  parts.payroll = NamedPayroll(table, column, words);
  AddSplitForms(column, words, parts);
  return parts;
}

namespace {

// The table's own parts for one of its columns, when `words` are the words they were worked out
// for; null for a column of another table or other words, whose parts are worked out afresh.
const EverydayNameParts* KeptParts(const VTable& table, const VColumn& column,
                                   std::string_view words) {
  const std::vector<VColumn>& columns = table.Columns();
  if (columns.empty() || &column < columns.data() || &column >= columns.data() + columns.size() ||
      column.words != words) {
    return nullptr;
  }
  return &table.Terms().everyday[static_cast<size_t>(&column - columns.data())];
}

void Append(const std::vector<std::string>& more, const NameVisit& names) {
  for (const std::string& name : more) names(name);
}

}  // namespace

void VisitEverydayColumnNames(const VTable& table, const VColumn& column, std::string_view words,
                              const std::function<bool(std::string_view)>* said,
                              const NameVisit& names) {
  if (const EverydayNameParts* parts = KeptParts(table, column, words)) {
    VisitEverydayNamesOf(table, column, *parts, words, std::nullopt, said, names);
    return;
  }
  VisitEverydayNamesOf(table, column, EverydayNamePartsOf(table, column, words), words,
                       std::nullopt, said, names);
}

void VisitEverydayNamesOf(const VTable& table, const VColumn& column, const EverydayNameParts& kept,
                          std::string_view words, std::optional<bool> words_said,
                          const std::function<bool(std::string_view)>* said,
                          const NameVisit& names) {
  const EverydayNameParts* parts = &kept;
  // The words a question must say are asked only of a column that has names to give for them.
  const auto says_either = [&](std::string_view one, std::string_view other) {
    return said != nullptr && ((*said)(one) || (*said)(other));
  };
  Append(parts->first, names);
  // Only a question that says a code asks for one by its length.
  if (!parts->code_lengths.empty() && says_either("code", "codes")) {
    Append(parts->code_lengths, names);
  }
  // Cheap test first: the names below all end in the words.
  if (said != nullptr && !words.empty() && words_said.value_or(true)) {
    AddTableWordNames(table, column, words, *said, names);
  }
  if (said != nullptr && !parts->hyphened.empty() && (*said)(parts->hyphened)) {
    names(parts->hyphened);
  }
  Append(parts->kinds, names);
  if (!parts->figure) return;
  if (parts->price_table || (!parts->prices.empty() && says_either("price", "prices"))) {
    Append(parts->prices, names);
  }
  Append(parts->last, names);
  if (parts->payroll && (said == nullptr || (*said)("payroll"))) names("payroll");
  if (said != nullptr) AddSplitNames(table, column, *parts, *said, names);
}

std::vector<std::string> EverydayColumnNames(const VTable& table, const VColumn& column,
                                             std::string_view words,
                                             const std::function<bool(std::string_view)>* said) {
  std::vector<std::string> names;
  VisitEverydayColumnNames(table, column, words, said,
                           [&](std::string_view name) { names.emplace_back(name); });
  return names;
}

}  // namespace ks::answer
