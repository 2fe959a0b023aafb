// A country, a continent, a currency or a language said by its name over a column that holds
// the standard codes ("airports in Japan" over iso_country JP, "regions in Africa" over
// continent AF, "countries that use the euro" over currency EUR, "titles in English" over lang
// en), or over names closed by a country's code in brackets ("athletes from Japan" over
// "Ann Vale (JPN)"). The code is read whether or not the column's samples hold it: they hold a
// few of its values only. The rule stands back when the name is a value the table holds as written,
// when another column holds names of the same kind, and when two columns hold the same codes.
#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/code_names.h"
#include "answer/olympic_codes.h"
#include "answer/place_adjectives.h"
#include "answer/place_names.h"
#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// Most of the samples must be codes of the list for the column to be read as its codes.
constexpr double kCodeShare = 0.8;
constexpr size_t kFewestSamples = 3;
// The longest name said ("united states of america", "west african cfa franc").
constexpr size_t kMostNameWords = 5;

enum class Kind { kCountry, kContinent, kCurrency, kLanguage };

// Which three-letter list a column of countries' codes is written in. Most countries have one
// code in both lists; a column whose samples hold only those may be either, and is asked only
// for the countries whose two codes agree.
enum class ThreeLetters { kIso, kSport, kEither };

struct CodeColumn {
  const VColumn* column = nullptr;
  Kind kind = Kind::kCountry;
  size_t length = 0;  // the length of the column's codes: 2 or 3 for countries
  ThreeLetters list = ThreeLetters::kIso;
  // The code closes each cell in brackets after a name ("Ann Vale (GER)"): a country said keeps
  // the cells that end so, not the cells equal to the code.
  bool at_cell_ends = false;
};

bool Capitals(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return absl::ascii_isupper(static_cast<unsigned char>(c));
  });
}

bool CountryCode(std::string_view code) {
  return Capitals(code) && (code.size() == 2 || code.size() == 3) &&
         !PlaceNamesOf(PlaceKind::kCountry, code).empty();
}

// A language's code in lower case, alone or before a region or script ("en", "zh-Hans").
bool LanguageCode(std::string_view code) {
  const std::string_view language = code.substr(0, code.find('-'));
  return language.size() == 2 &&
         std::all_of(language.begin(), language.end(),
                     [](char c) { return absl::ascii_islower(static_cast<unsigned char>(c)); }) &&
         InCodeList(CodeList::kLanguage, language);
}

// A sports body's code for a nation that is no country's ISO code (GER, SUI), and the other way
// round (DEU, CHE): either one tells which list a column is written in.
bool SportOnlyCode(std::string_view code) {
  return code.size() == 3 && IsOlympicCode(code) && !CountryCode(code);
}
bool IsoOnlyCode(std::string_view code) {
  return code.size() == 3 && CountryCode(code) && !IsOlympicCode(code);
}

bool CodeOf(Kind kind, std::string_view code) {
  switch (kind) {
    case Kind::kCountry:
      return CountryCode(code);
    case Kind::kContinent:
      return Capitals(code) && InCodeList(CodeList::kContinent, code);
    case Kind::kCurrency:
      return Capitals(code) && InCodeList(CodeList::kCurrency, code);
    case Kind::kLanguage:
      return LanguageCode(code);
  }
  return false;
}

bool NameOf(Kind kind, std::string_view text) {
  const std::string lowered = Lower(text);
  switch (kind) {
    case Kind::kCountry:
      return !PlaceCodesOf(PlaceKind::kCountry, lowered).empty();
    case Kind::kContinent:
      return !CodeOfName(CodeList::kContinent, lowered).empty();
    case Kind::kCurrency:
      return !CodeOfName(CodeList::kCurrency, lowered).empty();
    case Kind::kLanguage:
      return !CodeOfName(CodeList::kLanguage, lowered).empty();
  }
  return false;
}

// Whether at least kCodeShare of the column's samples pass `test`.
template <class Test>
bool MostSamples(const VColumn& column, Test test) {
  size_t passed = 0;
  for (const std::string& sample : column.samples) {
    if (test(TrimSpace(sample))) ++passed;
  }
  return static_cast<double>(passed) >= kCodeShare * static_cast<double>(column.samples.size());
}

// The list whose codes the column holds; continents first, as AF, AS and SA are countries' codes
// too. Nullopt for a column of other things.
std::optional<CodeColumn> CodesOf(const VColumn& column) {
  if (column.kind != "text" || column.personal || column.hidden ||
      column.samples.size() < kFewestSamples) {
    return std::nullopt;
  }
  for (const Kind kind : {Kind::kContinent, Kind::kCurrency, Kind::kLanguage}) {
    if (MostSamples(column, [&](std::string_view s) { return CodeOf(kind, s); })) {
      return CodeColumn{&column, kind, 0};
    }
  }
  if (MostSamples(column, [](std::string_view s) { return s.size() == 2 && CountryCode(s); })) {
    return CodeColumn{&column, Kind::kCountry, 2};
  }
  const auto any = [&](bool (*test)(std::string_view)) {
    return std::any_of(column.samples.begin(), column.samples.end(),
                       [&](const std::string& s) { return test(TrimSpace(s)); });
  };
  const bool sport_only = any(SportOnlyCode);
  const bool iso_only = any(IsoOnlyCode);
  // Codes of both lists side by side: which list a name should be read in is not known.
  if (sport_only && iso_only) return std::nullopt;
  const bool most_iso =
      MostSamples(column, [](std::string_view s) { return s.size() == 3 && CountryCode(s); });
  if (sport_only &&
      MostSamples(column, [](std::string_view s) { return s.size() == 3 && IsOlympicCode(s); })) {
    return CodeColumn{&column, Kind::kCountry, 3, ThreeLetters::kSport};
  }
  if (!most_iso) return std::nullopt;
  return CodeColumn{&column, Kind::kCountry, 3,
                    iso_only ? ThreeLetters::kIso : ThreeLetters::kEither};
}

// A country's three-letter code in brackets closing a cell after a name ("Ann Vale (GER)",
// "Lind & Holt (SWE)"); empty for any other cell.
std::string CodeAtCellEnd(std::string_view cell) {
  static const RE2 kBracketed(R"(\S\s*\(([A-Z]{3})\)\s*$)");
  std::string code;
  if (!RE2::PartialMatch(cell, kBracketed, &code)) return "";
  return code;
}

// The column read as the countries' codes that close its cells in brackets, as CodesOf reads a
// column of bare codes: most sampled cells must end so. Nullopt for a column of other cells.
std::optional<CodeColumn> CodesAtCellEnds(const VColumn& column) {
  if (column.kind != "text" || column.personal || column.hidden ||
      column.samples.size() < kFewestSamples) {
    return std::nullopt;
  }
  VColumn codes = column;
  codes.samples.clear();
  for (const std::string& sample : column.samples) {
    if (std::string code = CodeAtCellEnd(sample); !code.empty()) {
      codes.samples.push_back(std::move(code));
    }
  }
  if (codes.samples.size() < kFewestSamples ||
      static_cast<double>(codes.samples.size()) <
          kCodeShare * static_cast<double>(column.samples.size())) {
    return std::nullopt;
  }
  std::optional<CodeColumn> read = CodesOf(codes);
  if (!read || read->kind != Kind::kCountry || read->length != 3) return std::nullopt;
  read->column = &column;
  read->at_cell_ends = true;
  return read;
}

// The code of the column's list that the words name, as the column writes it; empty for none. A
// country may also be said by a code of another length or an everyday one ("USA", "UK"), or by
// its adjective in lower case where `adjectives` ("australian athletes" over a column of
// nationalities AUS, GBR, ...).
std::string CodeSaid(const CodeColumn& codes, std::string_view written, bool adjectives) {
  const std::string name = Lower(written);
  if (codes.kind == Kind::kContinent) return std::string(CodeOfName(CodeList::kContinent, name));
  if (codes.kind == Kind::kCurrency) return std::string(CodeOfName(CodeList::kCurrency, name));
  if (codes.kind == Kind::kLanguage) return std::string(CodeOfName(CodeList::kLanguage, name));
  std::vector<std::string> candidates = PlaceCodesOf(PlaceKind::kCountry, name);
  if (candidates.empty() && adjectives) {
    for (const std::string& full : CountryNamesOfAnyAdjective(name)) {
      for (const std::string& code : PlaceCodesOf(PlaceKind::kCountry, full)) {
        candidates.push_back(code);
      }
    }
  }
  if (candidates.empty() && Capitals(written)) {
    for (const std::string& full : PlaceNamesOf(PlaceKind::kCountry, written)) {
      for (const std::string& code : PlaceCodesOf(PlaceKind::kCountry, full)) {
        candidates.push_back(code);
      }
    }
  }
  for (const std::string& code : candidates) {
    if (code == written || code.size() != codes.length || !CountryCode(code)) continue;
    if (codes.length == 2 || codes.list == ThreeLetters::kIso) return code;
    const std::string_view sport = OlympicCodeOfIso3(code);
    if (codes.list == ThreeLetters::kSport) return std::string(sport);
    // Either list: only a country whose two codes agree is read.
    return sport == code ? code : "";
  }
  return "";
}

// The columns of codes that name no kind twice, when no column holds the same kind by name.
std::vector<CodeColumn> CodeColumnsOf(const VTable& table) {
  std::vector<CodeColumn> found;
  std::vector<Kind> named;
  for (const VColumn& column : table.Columns()) {
    if (std::optional<CodeColumn> codes = CodesOf(column)) {
      found.push_back(*codes);
    } else if (std::optional<CodeColumn> ends = CodesAtCellEnds(column)) {
      found.push_back(*ends);
    } else if (column.kind == "text" && column.samples.size() >= kFewestSamples) {
      for (const Kind kind : {Kind::kCountry, Kind::kContinent, Kind::kCurrency, Kind::kLanguage}) {
        if (MostSamples(column, [&](std::string_view s) { return NameOf(kind, s); })) {
          named.push_back(kind);
        }
      }
    }
  }
  std::vector<CodeColumn> kept;
  for (const CodeColumn& codes : found) {
    const auto same = std::count_if(found.begin(), found.end(), [&](const CodeColumn& other) {
      return other.kind == codes.kind;
    });
    if (same == 1 && std::find(named.begin(), named.end(), codes.kind) == named.end()) {
      kept.push_back(codes);
    }
  }
  return kept;
}

// Whether a country's adjective may be read as the country over the table's codes: not where a
// column may hold languages, which the same adjectives name ("french" films).
bool AdjectivesNameCountries(const VTable& table, const std::vector<CodeColumn>& columns) {
  if (std::any_of(columns.begin(), columns.end(),
                  [](const CodeColumn& codes) { return codes.kind == Kind::kLanguage; })) {
    return false;
  }
  return std::none_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
    // Words are lower case already, and WordIndex takes a word's plural too.
    const std::string words = Words(column.name);
    return !WordIndex(words, "language").empty() || !WordIndex(words, "tongue").empty();
  });
}

// True when some column of the table holds the words as one of its sampled values.
bool SampledValue(const VTable& table, std::string_view words) {
  for (const VColumn& column : table.Columns()) {
    for (const std::string& sample : column.samples) {
      if (EqualFold(TrimSpace(sample), words)) return true;
    }
  }
  return false;
}

struct Span {
  size_t start = 0;
  size_t end = 0;
};

// The words of the question, punctuation around each left out.
std::vector<Span> WordSpans(std::string_view text) {
  std::vector<Span> spans;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && !absl::ascii_isalnum(static_cast<unsigned char>(text[at])) &&
           static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
    }
    size_t end = at;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\n') ++end;
    size_t last = end;
    while (last > at &&
           std::string_view("?!,.;:\"')").find(text[last - 1]) != std::string_view::npos) {
      --last;
    }
    if (last > at) spans.push_back({at, last});
    at = end;
  }
  return spans;
}

// Takes a verb of using before a currency ("countries that use the euro"): the value says it.
void TakeUsingVerb(Road& road, size_t start) {
  static const std::vector<std::string_view> kVerbs = {"use", "uses", "using", "used"};
  std::string_view before = std::string_view(road.lowered).substr(0, start);
  while (!before.empty() && before.back() == ' ') before.remove_suffix(1);
  if (before.ends_with(" the")) before.remove_suffix(4);
  for (std::string_view verb : kVerbs) {
    if (!before.ends_with(verb)) continue;
    const size_t from = before.size() - verb.size();
    if ((from == 0 || before[from - 1] == ' ') && road.Free(from, before.size())) {
      road.Take(from, start);
    }
    return;
  }
}

// Calls `visit` with each free run of up to kMostNameWords words, the longest runs first ("south
// america" before an "america" inside it), until it returns true; true when one did.
template <class Visit>
bool EachFreeRun(const Road& road, const std::vector<Span>& words, Visit visit) {
  for (size_t count = std::min(kMostNameWords, words.size()); count > 0; --count) {
    for (size_t first = 0; first + count <= words.size(); ++first) {
      const size_t start = words[first].start;
      const size_t end = words[first + count - 1].end;
      if (road.Free(start, end) && visit(start, end)) return true;
    }
  }
  return false;
}

// True when some free run of the question's words names a country, a continent, a currency or a
// language, or is a country's code in capitals ("USA"): asked before the table's columns, which
// cost more.
bool SaysAName(const Road& road, const std::vector<Span>& words) {
  return EachFreeRun(road, words, [&](size_t start, size_t end) {
    const std::string_view said = road.question.substr(start, end - start);
    for (const Kind kind : {Kind::kCountry, Kind::kContinent, Kind::kCurrency, Kind::kLanguage}) {
      if (NameOf(kind, said)) return true;
    }
    if (!CountryNamesOfAnyAdjective(said).empty()) return true;
    return Capitals(said) && !PlaceNamesOf(PlaceKind::kCountry, said).empty();
  });
}

}  // namespace

bool HoldsContinentCodes(const VColumn& column) {
  const std::optional<CodeColumn> codes = CodesOf(column);
  return codes && codes->kind == Kind::kContinent;
}

void ReadPlaceCodes(Road& road, const VTable* table) {
  if (table == nullptr) return;
  const std::vector<Span> words = WordSpans(road.question);
  if (!SaysAName(road, words)) return;
  const std::vector<CodeColumn> columns = CodeColumnsOf(*table);
  if (columns.empty()) return;
  const bool adjectives = AdjectivesNameCountries(*table, columns);
  EachFreeRun(road, words, [&](size_t start, size_t end) {
    const std::string_view said = road.question.substr(start, end - start);
    if (SampledValue(*table, said)) return false;
    for (const CodeColumn& codes : columns) {
      const std::string code = CodeSaid(codes, said, adjectives);
      if (code.empty()) continue;
      if (codes.at_cell_ends) {
        // No condition keeps the cells that do not end so: a negated country stays unread.
        if (ReadNegation(road, start, end)) break;
        road.Take(start, end);
        road.out.choices.filters.push_back(Filter{.column = codes.column->name,
                                                  .op = "contains",
                                                  .values = {StrCat("(", code, ")")},
                                                  .from = "user"});
        road.out.hints.push_back(StrCat("“", said, "” is the code (", code,
                                        ") closing the cells of ", codes.column->name));
        break;
      }
      road.Take(start, end);
      AddValueFilter(road.out.choices, codes.column->name, ReadNegation(road, start, end), code);
      road.values_said.push_back(
          {.column = codes.column->name, .value = code, .start = start, .end = end});
      if (codes.kind == Kind::kCurrency) TakeUsingVerb(road, start);
      road.out.hints.push_back(
          StrCat("“", said, "” is the value '", code, "' of ", codes.column->name));
      break;
    }
    return false;
  });
}

}  // namespace ks::answer::internal
