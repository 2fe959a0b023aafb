// Values said another way than the data holds them: a code written in capitals that the
// ordinary value terms pass over for being short ("customers in TX", "rated R"), and a country
// or a state of the United States said by its full name over a column of codes ("in Texas"
// over TX, CA, ...) or by its code over a column of names ("USA" over "United States").
// A form that two columns could mean is left alone: the reading then stays unsure.
#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>
#include <absl/strings/str_split.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "answer/ascii.h"
#include "answer/place_names.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "answer/words.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// The longest code that is matched as written in capitals ("NC-17").
constexpr size_t kLongestCode = 5;
// A column is read as places when at least this share of its samples are places.
constexpr double kPlaceShare = 0.5;

struct Said {
  size_t start = 0;
  size_t end = 0;
  const VColumn* column = nullptr;
  std::string value;  // the sample as stored
};

bool WordByte(char c) {
  return absl::ascii_isalnum(static_cast<unsigned char>(c)) ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Every place of `word` in `text` as a whole word, byte for byte.
std::vector<size_t> WholeWordPlaces(std::string_view text, std::string_view word) {
  std::vector<size_t> places;
  if (word.empty()) return places;
  for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    const size_t end = at + word.size();
    if ((at == 0 || !WordByte(text[at - 1])) && (end == text.size() || !WordByte(text[end]))) {
      places.push_back(at);
    }
  }
  return places;
}

// A code as data write them: a few capitals and digits, maybe joined by "-", one letter at least.
bool LooksLikeCode(std::string_view text) {
  if (text.empty() || text.size() > kLongestCode || text.front() == '-' || text.back() == '-') {
    return false;
  }
  bool letter = false;
  for (char c : text) {
    if (absl::ascii_isupper(static_cast<unsigned char>(c))) {
      letter = true;
    } else if (!absl::ascii_isdigit(static_cast<unsigned char>(c)) && c != '-') {
      return false;
    }
  }
  return letter;
}

// A capital said as a code, not as a word: "I", and one capital opening the question ("A list
// of ..."), are words.
bool CodeAt(std::string_view question, size_t at, std::string_view code) {
  if (code.size() > 1) return true;
  if (code == "I") return false;
  return question.substr(0, at).find_first_not_of(" \t\"'“") != std::string_view::npos;
}

// Words of two or three letters that a question says as English, abbreviations of units and
// figures among them: a code spelled so is never read from its lower-case form alone.
bool ShortEnglishWord(std::string_view word) {
  static const absl::flat_hash_set<std::string> kWords = [] {
    constexpr std::string_view kSaid =
        "act add age dam err ad ago ah aid aim air all am and ant any ape app arc are arm art as "
        "ash ask at ate awe "
        "axe aye bad bag ban bar bat bay be bed bee beg bet bid big bin bit bob bow box boy bud "
        "bug bum bun bus but buy by bye cab can cap car cat cow cry cub cup cut dad day den dew "
        "did die dig dim dip do doe dog dot dry due dug dye ear eat egg ego elf elm end era eve "
        "eye fad fan far fat fax fed fee few fig fin fir fit fix flu fly foe fog for fox fry fun "
        "fur gap gas gay gel gem get gig gin go god got gum gun gut guy gym had ham has hat he "
        "hen her hey hi hid him hip his hit hog hop hot how hub hue hug hut ice icy if ill in ink "
        "inn ion is it its ivy jam jar jaw jet job jog joy jug key kid kin kit lab lad lag lap "
        "law lay led leg let lid lie lip lit log lot low mad man map mat max may me men met mid "
        "min mix mob mom mop mud mug mum my nap net new nil nip no nod nor not now nun nut oak "
        "oar odd of off oh oil ok old on one or orb ore our out owe owl own ox pad pal pan par "
        "pat paw pay pea peg pen per pet pie pig pin pit ply pod pop pot pro pry pub pun pup put "
        "rag ram ran rap rat raw ray red rib rid rig rim rip rob rod rot row rub rug rum run rye "
        "sad sag sat saw say sea see set sew sex she shy sin sip sir sit six ski sky sly so sob "
        "sod son sow soy spa spy sub sue sum sun tab tag tan tap tar tax tea ten the thy tie tin "
        "tip to toe ton too top tot tow toy try tub tug two up us use van vat vet via vow war was "
        "wax way we web wed wet who why wig win wit woe won wow yak yam yes yet you zip zoo "
        // Abbreviations said as words in questions.
        "avg amt cm ft kg km lb lbs mg ml mm mph mpg no num oz pct pts qty tot vs yr yrs hrs hr "
        "st nd rd th etc eg ie mr mrs ms dr jr sr pm id "
        // Words of names in other languages ("la", "de").
        "la le el de del des der du da di ";
    absl::flat_hash_set<std::string> words;
    for (absl::string_view one : absl::StrSplit(ToAbsl(kSaid), ' ', absl::SkipEmpty())) {
      words.emplace(one);
    }
    return words;
  }();
  return kWords.contains(ToAbsl(word)) || IsStopWord(word);
}

// True for a short code of capitals, two or three letters and no English word ("OJ", "QLD"):
// people type it in lower case and still mean the code.
bool LowerCaseSayable(std::string_view code) {
  if (code.size() < 2 || code.size() > 3) return false;
  if (!std::all_of(code.begin(), code.end(),
                   [](char c) { return absl::ascii_isupper(static_cast<unsigned char>(c)); })) {
    return false;
  }
  return !ShortEnglishWord(absl::AsciiStrToLower(ToAbsl(code)));
}

// The codes written in capitals that stand free in the question as a whole sample of `column`,
// and the short codes that are no words typed in lower case.
void AddCodesAsWritten(const Road& road, const VColumn& column, std::vector<Said>& said) {
  for (const std::string& sample : column.samples) {
    const std::string_view code = TrimSpace(sample);
    if (!LooksLikeCode(code)) continue;
    for (size_t at : WholeWordPlaces(road.question, code)) {
      if (CodeAt(road.question, at, code)) said.push_back({at, at + code.size(), &column, sample});
    }
    if (!LowerCaseSayable(code)) continue;
    const std::string lower = absl::AsciiStrToLower(ToAbsl(code));
    for (size_t at : WholeWordPlaces(road.question, lower)) {
      said.push_back({at, at + code.size(), &column, sample});
    }
  }
}

// The place a sample names, as every form it may be said in: its names and its codes.
struct Forms {
  std::vector<std::string> names;
  std::vector<std::string> codes;
};

Forms FormsOf(PlaceKind kind, std::string_view sample) {
  Forms forms;
  const auto add_names_of = [&](const std::string& code) {
    for (const std::string& name : PlaceNamesOf(kind, code)) {
      if (std::find(forms.names.begin(), forms.names.end(), name) == forms.names.end()) {
        forms.names.push_back(name);
      }
    }
  };
  if (LooksLikeCode(sample)) {
    forms.codes.emplace_back(sample);
    add_names_of(std::string(sample));
  } else {
    forms.codes = PlaceCodesOf(kind, sample);
  }
  for (const std::string& code : std::vector<std::string>(forms.codes)) {
    add_names_of(code);
    // The other codes of the same place ("US" beside "USA").
    for (const std::string& name : PlaceNamesOf(kind, code)) {
      for (const std::string& other : PlaceCodesOf(kind, name)) {
        if (std::find(forms.codes.begin(), forms.codes.end(), other) == forms.codes.end()) {
          forms.codes.push_back(other);
        }
      }
    }
  }
  return forms;
}

bool Names(std::string_view column_words, std::initializer_list<std::string_view> words) {
  for (std::string_view word : words) {
    if (!WordIndex(column_words, word).empty()) return true;
  }
  return false;
}

// The kind of place the column holds: the one most of its samples are, and where its samples
// could be either (CA, DE, IN), the one its name says; nullopt when it holds no places.
std::optional<PlaceKind> PlaceKindOf(const VColumn& column) {
  if (column.samples.size() < 2 || HoldsContinentCodes(column)) return std::nullopt;
  // Whether at least kPlaceShare of the samples are places of the kind; the count stops once
  // the rest could no longer make the share, as it soon does over a column of other things.
  const auto holds = [&](PlaceKind kind) {
    const double needed = kPlaceShare * static_cast<double>(column.samples.size());
    size_t known = 0;
    for (size_t at = 0; at < column.samples.size(); ++at) {
      if (static_cast<double>(known + column.samples.size() - at) < needed) return false;
      const std::string_view sample = TrimSpace(column.samples[at]);
      const bool place = LooksLikeCode(sample) ? !PlaceNamesOf(kind, sample).empty()
                                               : !PlaceCodesOf(kind, sample).empty();
      if (place) ++known;
    }
    return static_cast<double>(known) >= needed;
  };
  const bool country = holds(PlaceKind::kCountry);
  const bool state = holds(PlaceKind::kUsState);
  if (country && !state) return PlaceKind::kCountry;
  if (state && !country) return PlaceKind::kUsState;
  if (!country) return std::nullopt;
  const std::string words = Lower(Words(column.name));
  const bool says_state = Names(words, {"state", "province"});
  const bool says_country = Names(words, {"country", "nation", "nationality"});
  if (says_state != says_country) return says_state ? PlaceKind::kUsState : PlaceKind::kCountry;
  // Codes of both kinds (CA, DE, GA) but a name that says neither: where nearly every sample is
  // a state's code and far fewer a country's, the column holds the states ("jurisdiction" of AL,
  // AK, AZ, ...).
  const auto known = [&](PlaceKind kind) {
    return std::count_if(column.samples.begin(), column.samples.end(), [&](const std::string& s) {
      const std::string_view sample = TrimSpace(s);
      return LooksLikeCode(sample) ? !PlaceNamesOf(kind, sample).empty()
                                   : !PlaceCodesOf(kind, sample).empty();
    });
  };
  const auto states = known(PlaceKind::kUsState);
  const auto countries = known(PlaceKind::kCountry);
  if (states * 10 >= static_cast<std::ptrdiff_t>(column.samples.size()) * 9 &&
      countries * 4 <= states * 3) {
    return PlaceKind::kUsState;
  }
  return std::nullopt;
}

// PlaceKindOf(column) of a shown text column that is not personal, kept by the table: it
// weighs every sample of every such column.
std::optional<PlaceKind> KeptPlaceKindOf(const VTable& table, const VColumn& column) {
  const std::vector<std::optional<PlaceKind>>& kinds = table.Terms().place_kinds.Get([&] {
    std::vector<std::optional<PlaceKind>> of_each;
    of_each.reserve(table.Columns().size());
    // The columns ReadPlaceValues passes over are never weighed.
    for (const VColumn& one : table.Columns()) {
      const bool weighed = one.kind == "text" && !one.personal && !one.hidden;
      of_each.push_back(weighed ? PlaceKindOf(one) : std::nullopt);
    }
    return of_each;
  });
  return kinds[static_cast<size_t>(KeptIndexOf(table, &column))];
}

// The short names of a country that are also everyday words ("us") or are written in lower
// case ("the uk"), read only right after "the": there "us" cannot be the pronoun ("tell us",
// "show us the total" keep theirs).
std::vector<std::string_view> ShortNamesAfterThe(const std::vector<std::string>& codes) {
  for (const std::string& code : codes) {
    if (code == "US") return {"us", "u.s.", "usa", "u.s.a."};
    if (code == "GB") return {"uk", "u.k."};
  }
  return {};
}

// True when the word "the" and one space stand right before byte `at`.
bool AfterThe(std::string_view lowered, size_t at) {
  const std::string_view before = lowered.substr(0, at);
  return before.ends_with("the ") && (before.size() == 4 || !WordByte(before[at - 5]));
}

// Every place of `name` in the lowered question that follows "the ".
void AddShortNamesAfterThe(const Road& road, const VColumn& column, const std::string& sample,
                           const Forms& forms, std::vector<Said>& said) {
  for (std::string_view name : ShortNamesAfterThe(forms.codes)) {
    for (size_t at : WholeWordPlaces(road.lowered, name)) {
      if (AfterThe(road.lowered, at)) said.push_back({at, at + name.size(), &column, sample});
    }
  }
}

// The other forms of the column's places that stand in the question: names in any case,
// codes in capitals.
void AddOtherForms(const Road& road, const VColumn& column, PlaceKind kind,
                   std::vector<Said>& said) {
  for (const std::string& sample : column.samples) {
    const std::string_view stored = TrimSpace(sample);
    const Forms forms = FormsOf(kind, stored);
    for (const std::string& name : forms.names) {
      if (EqualFold(name, stored)) continue;
      for (size_t at : WholeWordPlaces(road.lowered, name)) {
        said.push_back({at, at + name.size(), &column, sample});
      }
    }
    for (const std::string& code : forms.codes) {
      if (code == stored) continue;
      for (size_t at : WholeWordPlaces(road.question, code)) {
        said.push_back({at, at + code.size(), &column, sample});
      }
    }
    AddShortNamesAfterThe(road, column, sample, forms, said);
  }
}

// True when another column than the said one holds a value at the same bytes.
bool Contested(const std::vector<Said>& said, const Said& one) {
  return std::any_of(said.begin(), said.end(), [&](const Said& other) {
    return other.column != one.column && other.start < one.end && one.start < other.end;
  });
}

}  // namespace

void ReadPlaceValues(Road& road, const VTable* table) {
  if (table == nullptr) return;
  // A question typed in capitals writes every word as a code would be.
  const bool has_lower = std::any_of(road.question.begin(), road.question.end(),
                                     [](char c) { return absl::ascii_islower(c); });
  std::vector<Said> said;
  for (const VColumn& column : table->Columns()) {
    if (column.kind != "text" || column.personal || column.hidden) continue;
    if (has_lower) AddCodesAsWritten(road, column, said);
    if (const std::optional<PlaceKind> kind = KeptPlaceKindOf(*table, column)) {
      AddOtherForms(road, column, *kind, said);
    }
  }
  // The longest form first: "new mexico" before a "mexico" inside it.
  std::stable_sort(said.begin(), said.end(),
                   [](const Said& a, const Said& b) { return a.end - a.start > b.end - b.start; });
  std::vector<const Said*> read;
  for (const Said& one : said) {
    if (!road.Free(one.start, one.end) || Contested(said, one)) continue;
    road.Take(one.start, one.end);
    read.push_back(&one);
  }
  // Values in the order they were said ("Texas and Florida").
  std::sort(read.begin(), read.end(),
            [](const Said* a, const Said* b) { return a->start < b->start; });
  for (const Said* said_one : read) {
    const Said& one = *said_one;
    AddValueFilter(road.out.choices, one.column->name, ReadNegation(road, one.start, one.end),
                   one.value);
    road.values_said.push_back(
        {.column = one.column->name, .value = one.value, .start = one.start, .end = one.end});
    road.out.hints.push_back(StrCat("“", road.question.substr(one.start, one.end - one.start),
                                    "” is the value '", one.value, "' of ", one.column->name));
  }
}

bool CountryLeftUnread(Road& road) {
  for (std::string_view name : {"us", "u.s.", "u.s.a."}) {
    for (size_t at : WholeWordPlaces(road.lowered, name)) {
      if (AfterThe(road.lowered, at) && road.Free(at, at + name.size())) {
        road.out.hints.push_back(StrCat("“the ", name, "” names a country no value was read for"));
        return true;
      }
    }
  }
  return false;
}

}  // namespace ks::answer::internal
