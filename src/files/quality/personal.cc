#include "files/quality/personal.h"

#include <absl/container/flat_hash_set.h>
#include <re2/re2.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "base/place_names.h"
#include "base/text.h"
#include "files/core/number_forms.h"
#include "files/core/unicode.h"
#include "files/quality/unicode_classes.h"
#include "logging/personal.h"

namespace ks::files::quality {
namespace {

constexpr size_t kMaxExamples = 3;
constexpr size_t kMaxCheckedAadhaar = 2000;
constexpr double kAadhaarCheckShare = 0.9;
constexpr double kShareWithHeading = 0.5;
constexpr double kShareWithoutHeading = 0.8;
constexpr double kBusinessShare = 0.3;
constexpr double kPlaceShare = 0.5;
// The different values of a lone "name" whose shape is read, and the share of them that must
// tell a person's name from something else for the shape to decide.
constexpr size_t kMaxShapedValues = 2000;
constexpr double kTellingShare = 0.2;
constexpr size_t kMostNameWords = 4;
constexpr size_t kKeepDefault = 4;
constexpr size_t kKeepName = 2;

// White space as one pattern class body, and a gap ("_", white space or an
// information separator).
#define KS_WS \
  R"(\t\n\x{0b}\f\r \x{85}\x{a0}\x{1680}\x{2000}-\x{200a}\x{2028}\x{2029}\x{202f}\x{205f}\x{3000})"
#define KS_GAP "[_" KS_WS R"(\x{1c}-\x{1f}])"
#define KS_SEP "(?:[" KS_WS "]|-)?"

constexpr std::string_view kContactHeading = "mobile|phone|whatsapp|cell|contact" KS_GAP "?no";

enum class Upper { kNo, kYes };

struct Kind {
  std::string_view kind;
  std::string_view label;
  bool personal;
  Upper upper;
  std::string_view value_pattern;    // empty for the phone form
  std::string_view heading_pattern;  // empty for none
};

const std::string kPhoneHeading =
    "(?i)" + std::string(kContactHeading) + R"(|fax|(?:^|[^\pL])tel(?:$|[^\pL]))";
const std::string kContactHeadingI = "(?i)" + std::string(kContactHeading);

const Kind kKinds[] = {
    {"aadhaar", "Aadhaar number", true, Upper::kNo,
     R"(^[2-9]\p{Nd}{3})" KS_SEP R"(\p{Nd}{4})" KS_SEP R"(\p{Nd}{4}$)", "(?i)aadh?aa?r|uid"},
    {"pan", "PAN", true, Upper::kYes, R"(^[A-Z]{3}[ABCFGHLJPT][A-Z]\p{Nd}{4}[A-Z]$)",
     "(?i)(?:^|" KS_GAP ")pan(?:$|" KS_GAP ")|pan" KS_GAP "?(?:no|num|card)"},
    {"gstin", "GSTIN", false, Upper::kYes, R"(^\p{Nd}{2}[A-Z]{5}\p{Nd}{4}[A-Z][1-9A-Z]Z[0-9A-Z]$)",
     ""},
    {"mobile", "Indian mobile number", true, Upper::kNo,
     R"(^(?:(?:\+91|91))" KS_SEP R"(|0)?[6-9]\p{Nd}{4})" KS_SEP R"(\p{Nd}{5}$)", kContactHeadingI},
    {"email", "email address", true, Upper::kNo, "^[^@" KS_WS "]+@[^@" KS_WS R"(]+\.[A-Za-z]{2,}$)",
     "(?i)e-?mail"},
    {"ifsc", "IFSC bank code", false, Upper::kYes, "^[A-Z]{4}0[A-Z0-9]{6}$", ""},
    {"phone", "phone number", true, Upper::kNo, "", kPhoneHeading},
};

struct CompiledKind {
  std::unique_ptr<const RE2> value;
  std::unique_ptr<const RE2> heading;
};

const std::vector<CompiledKind>& Compiled() {
  static const std::vector<CompiledKind> kCompiled = [] {
    std::vector<CompiledKind> out;
    for (const Kind& kind : kKinds) {
      CompiledKind c;
      if (!kind.value_pattern.empty()) c.value = std::make_unique<const RE2>(kind.value_pattern);
      if (!kind.heading_pattern.empty())
        c.heading = std::make_unique<const RE2>(kind.heading_pattern);
      out.push_back(std::move(c));
    }
    return out;
  }();
  return kCompiled;
}

const RE2& PersonHeading() {
  static const RE2 kPattern("(?i)patient|doctor|prescriber|father|mother|guardian|contact" KS_GAP
                            "?person|dr(?:" KS_GAP R"(|\.)?name|employee)" KS_GAP "?name");
  return kPattern;
}

const absl::flat_hash_set<std::string_view>& BusinessWords() {
  static const absl::flat_hash_set<std::string_view> kWords = {
      "ltd",          "limited",     "pvt",          "private",
      "llp",          "llc",         "inc",          "plc",
      "co",           "corp",        "corporation",  "company",
      "gmbh",         "pty",         "traders",      "trading",
      "agencies",     "agency",      "enterprises",  "enterprise",
      "stores",       "store",       "services",     "service",
      "supplies",     "supply",      "distributors", "distributor",
      "distribution", "wholesale",   "wholesalers",  "retail",
      "retailers",    "pharma",      "pharmacy",     "pharmaceuticals",
      "chemist",      "chemists",    "medical",      "medicals",
      "medicos",      "drugs",       "hospital",     "hospitals",
      "clinic",       "clinics",     "healthcare",   "labs",
      "laboratories", "diagnostics", "nursing",      "industries",
      "industry",     "group",       "holdings",     "associates",
      "solutions",    "systems",     "technologies", "international",
      "global",       "exports",     "imports",      "impex",
      "cafe",         "café",        "coffee",       "tearoom",
      "bar",          "pub",         "inn",          "tavern",
      "taphouse",     "alehouse",    "arms",         "hotel",
      "hotels",       "lodge",       "restaurant",   "bistro",
      "brasserie",    "trattoria",   "grill",        "kitchen",
      "deli",         "bakery",      "bakers",       "catering",
      "caterers",     "foods",       "dairy",        "sweets",
      "house",        "rooms",       "hall",         "centre",
      "center",       "club",        "academy",      "school",
      "schools",      "college",     "university",   "institute",
      "home",         "homes",       "care",         "shop",
      "shoppe",       "mart",        "market",       "supermarket",
      "bazaar",       "emporium",    "grocers",      "grocery",
      "provisions",   "bank",        "society",      "trust",
      "foundation",   "council",     "federation",   "cooperative",
      "motors",       "automobiles", "electricals",  "electronics",
      "hardware",     "textiles",    "garments",     "fabrics",
      "jewellers",    "jewelers",    "builders",     "constructions",
      "construction", "engineering", "works",        "mills",
      "factory",      "farms",
  };
  return kWords;
}

constexpr std::string_view kSingleNameWords[] = {"surname",  "forename", "firstname",
                                                 "lastname", "fullname", "givenname"};
constexpr std::string_view kNamePairFirsts[] = {"full",   "first",   "last",   "given", "middle",
                                                "family", "contact", "person", "sur",   "fore"};

std::string SimpleLower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const core::DecodedChar d = core::DecodeUtf8(text, pos);
    ks::AppendUtf8(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(d.ch))));
    pos += d.len;
  }
  return out;
}

bool IsLetter(char32_t c) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_L_MASK) != 0; }

template <class List>
bool Contains(const List& list, std::string_view word) {
  for (std::string_view w : list) {
    if (w == word) return true;
  }
  return false;
}

nlohmann::json Finding(std::string_view kind, std::string_view label, bool personal, size_t matches,
                       double share, std::string_view by, nlohmann::json examples) {
  return {
      {"kind", kind},   {"label", label}, {"personal", personal},           {"matches", matches},
      {"share", share}, {"by", by},       {"examples", std::move(examples)}};
}

}  // namespace

std::vector<std::string> HeadingWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  char32_t prev = 0;
  auto flush = [&] {
    if (!word.empty()) words.push_back(SimpleLower(word));
    word.clear();
  };
  for (size_t pos = 0; pos < text.size();) {
    const core::DecodedChar d = core::DecodeUtf8(text, pos);
    pos += d.len;
    const bool letter = IsLetter(d.ch);
    if (!letter && DigitVal(d.ch) < 0) {
      flush();
      prev = 0;
      continue;
    }
    if (letter && u_isupper(static_cast<UChar32>(d.ch)) && prev != 0 &&
        u_islower(static_cast<UChar32>(prev))) {
      flush();
    }
    ks::AppendUtf8(word, d.ch);
    prev = d.ch;
  }
  flush();
  return words;
}

PhoneForm ReadPhoneForm(std::string_view text) {
  bool international = false;
  std::string digits;
  for (size_t pos = 0; pos < text.size();) {
    const core::DecodedChar d = core::DecodeUtf8(text, pos);
    const char32_t c = d.ch;
    if (c == '+' && pos == 0) {
      international = true;
    } else if (c == ' ' || c == '(' || c == ')' || c == '-' || c == '.') {
    } else if (c >= '0' && c <= '9') {
      digits += static_cast<char>(c);
    } else if (!IsWhiteSpace(c)) {
      return {};
    }
    pos += d.len;
  }
  if (international) return {.sure = digits.size() >= 8 && digits.size() <= 15 && digits[0] != '0'};
  if (digits.size() >= 12 && digits.size() <= 17 && digits.starts_with("00"))
    return {.sure = digits[2] != '0'};
  if ((digits.size() == 10 || digits.size() == 11) && digits[0] == '0' && digits[1] != '0') {
    return {.possible = true};
  }
  return {};
}

bool VerhoeffValid(std::string_view text) {
  std::string digits;
  for (size_t pos = 0; pos < text.size();) {
    const core::DecodedChar d = core::DecodeUtf8(text, pos);
    if (const int v = DigitVal(d.ch); v >= 0) digits += static_cast<char>('0' + v);
    pos += d.len;
  }
  return ks::logging::VerhoeffDigits(digits);
}

std::string MaskValue(std::string_view value, size_t keep) {
  value = core::TrimSpace(value);
  if (const size_t at = value.find('@'); at != std::string_view::npos) {
    const std::string_view local = value.substr(0, at);
    if (local.empty()) return "X" + std::string(value.substr(at));
    const core::DecodedChar first = core::DecodeUtf8(local, 0);
    const size_t others = ks::CountRunes(local) - 1;
    return std::string(local.substr(0, first.len)) + std::string(std::max<size_t>(others, 1), 'X') +
           std::string(value.substr(at));
  }
  std::vector<std::string_view> kept;
  for (size_t pos = 0; pos < value.size();) {
    const core::DecodedChar d = core::DecodeUtf8(value, pos);
    if (IsAlnum(d.ch)) kept.push_back(value.substr(pos, d.len));
    pos += d.len;
  }
  std::string out;
  const size_t hidden = kept.size() > keep ? kept.size() - keep : 0;
  for (size_t idx = 0; idx < kept.size(); ++idx) {
    if (idx < hidden) {
      out += 'X';
    } else {
      out += kept[idx];
    }
  }
  return out;
}

NameHeader PersonNameHeader(std::string_view name) {
  const std::vector<std::string> words = HeadingWords(name);
  for (size_t idx = 0; idx + 1 < words.size(); ++idx) {
    if ((words[idx] == "customer" || words[idx] == "client") && words[idx + 1] == "name")
      return {.weak = true};
  }
  if (RE2::PartialMatch(name, PersonHeading())) return {.sure = true};
  if (words.size() == 1 && (words[0] == "name" || words[0] == "names")) return {.weak = true};
  for (size_t idx = 0; idx < words.size(); ++idx) {
    if (Contains(kSingleNameWords, words[idx])) return {.sure = true};
    if (idx + 1 < words.size()) {
      const std::string& next = words[idx + 1];
      if ((Contains(kNamePairFirsts, words[idx]) && next == "name") ||
          (words[idx] == "customer" && next == "contact")) {
        return {.sure = true};
      }
    }
  }
  return {};
}

bool BusinessNames(std::span<const std::string_view> values) {
  if (values.empty()) return false;
  size_t business = 0;
  for (std::string_view value : values) {
    const std::string lower = SimpleLower(value);
    bool counts = lower.find('&') != std::string::npos || lower.find("m/s") != std::string::npos;
    for (size_t pos = 0; !counts && pos < lower.size();) {
      const core::DecodedChar d = core::DecodeUtf8(lower, pos);
      counts = DigitVal(d.ch) >= 0;
      pos += d.len;
    }
    if (!counts) {
      for (const std::string& word : HeadingWords(lower)) {
        if (BusinessWords().contains(word)) {
          counts = true;
          break;
        }
      }
    }
    business += counts ? 1 : 0;
  }
  return static_cast<double>(business) >= kBusinessShare * static_cast<double>(values.size());
}

bool PlaceNames(std::span<const std::string_view> values) {
  if (values.empty()) return false;
  size_t places = 0;
  for (std::string_view value : values) {
    const std::string lower = SimpleLower(core::TrimSpace(value));
    if (!PlaceCodesOfName(PlaceKind::kCountry, lower).empty() ||
        !PlaceCodesOfName(PlaceKind::kUsState, lower).empty()) {
      ++places;
    }
  }
  return static_cast<double>(places) >= kPlaceShare * static_cast<double>(values.size());
}

namespace {

// The small words inside people's names, written in lower case: "Vincent van Gogh".
bool NameParticle(std::string_view word) {
  static const absl::flat_hash_set<std::string_view> kParticles = {
      "van", "von", "de",  "da",  "del", "der", "den", "du",  "la", "le", "bin",
      "al",  "di",  "dos", "das", "do",  "y",   "e",   "ibn", "el", "ter"};
  return kParticles.contains(word);
}

// True when the word is written as a part of a person's name: a capital and then small letters
// ("Ada", "O'Neil", "Jean-Luc"), an initial ("J", "J."), or all capitals where the whole name
// is ("SMITH").
bool NameWordShaped(std::string_view word, bool all_capitals) {
  if (NameParticle(word)) return true;
  size_t letters = 0;
  bool word_start = true;
  for (size_t pos = 0; pos < word.size();) {
    const core::DecodedChar d = core::DecodeUtf8(word, pos);
    pos += d.len;
    if (d.ch == '-' || d.ch == '\'' || d.ch == 0x2019) {
      if (word_start) return false;
      word_start = true;
      continue;
    }
    if (d.ch == '.') return pos == word.size() && letters == 1;  // an initial
    if (!IsLetter(d.ch)) return false;
    const bool upper = u_isupper(static_cast<UChar32>(d.ch)) != 0;
    if (word_start ? !upper : (upper && !all_capitals)) return false;
    word_start = false;
    ++letters;
  }
  return letters > 0 && !word_start;
}

// How a value is written: as a person's name ("Ada Lovelace", "J. R. Smith", "MARIA DA SILVA"),
// as one capitalised word that may be a first name or anything else ("Asha", "Esperanto"), or as
// no name of a person is ("S+U Mitte", "2-Aminobutyric acid", "npc_hero_axe", "6.70").
enum class NameShape : int8_t { kPerson, kOneWord, kOther };

NameShape ShapeOf(std::string_view value) {
  std::vector<std::string_view> words;
  const std::string_view text = core::TrimSpace(value);
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find(' ', start), text.size());
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (words.empty() || words.size() > kMostNameWords) return NameShape::kOther;
  const bool all_capitals = std::none_of(words.begin(), words.end(), [](std::string_view word) {
    for (size_t pos = 0; pos < word.size();) {
      const core::DecodedChar d = core::DecodeUtf8(word, pos);
      pos += d.len;
      if (u_islower(static_cast<UChar32>(d.ch))) return true;
    }
    return false;
  });
  const bool shaped = std::all_of(words.begin(), words.end(), [&](std::string_view word) {
    return NameWordShaped(word, all_capitals);
  });
  if (!shaped) return NameShape::kOther;
  return words.size() == 1 ? NameShape::kOneWord : NameShape::kPerson;
}

// True when a lone "name" holds no people's names: of its different values written as names or
// as no name is, more are the second kind, and those that tell are at least a fifth of
// all. Single capitalised words tell nothing ("Asha" and "Esperanto" look alike).
bool NotPeopleNames(const DistinctCells& distinct) {
  const size_t n = std::min(distinct.texts.size(), kMaxShapedValues);
  size_t people = 0;
  size_t other = 0;
  for (size_t idx = 0; idx < n; ++idx) {
    const NameShape shape = ShapeOf(distinct.texts[idx]);
    people += shape == NameShape::kPerson ? 1 : 0;
    other += shape == NameShape::kOther ? 1 : 0;
  }
  const size_t telling = people + other;
  return telling > 0 && static_cast<double>(telling) >= kTellingShare * static_cast<double>(n) &&
         other > people;
}

}  // namespace

std::optional<nlohmann::json> DetectPersonal(std::string_view column_name,
                                             std::span<const std::string_view> cells,
                                             const Mask& filled) {
  return DetectPersonal(column_name, cells, filled, DistinctOf(cells));
}

std::optional<nlohmann::json> DetectPersonal(std::string_view column_name,
                                             std::span<const std::string_view> cells,
                                             const Mask& filled, const DistinctCells& distinct) {
  std::vector<std::string_view> values;
  // Each distinct text is upper-cased and tested once: columns repeat values.
  std::vector<uint32_t> id_of;
  const size_t filled_count = static_cast<size_t>(
      std::count(filled.begin(), filled.begin() + std::min(filled.size(), cells.size()), true));
  values.reserve(filled_count);
  id_of.reserve(filled_count);
  for (size_t row = 0; row < cells.size(); ++row) {
    if (row < filled.size() && filled[row]) {
      values.push_back(cells[row]);
      id_of.push_back(distinct.of_row[row]);
    }
  }
  if (values.empty()) return std::nullopt;
  // The upper-cased distinct texts one after another in one buffer: the text of distinct
  // idx runs from upper_ends[idx - 1] (0 for the first) to upper_ends[idx].
  std::string upper;
  std::vector<size_t> upper_ends;
  const auto& compiled = Compiled();
  for (size_t kind_idx = 0; kind_idx < std::size(kKinds); ++kind_idx) {
    const Kind& kind = kKinds[kind_idx];
    const bool uses_upper = kind.upper == Upper::kYes;
    if (uses_upper && upper_ends.empty()) {
      upper_ends.reserve(distinct.texts.size());
      for (std::string_view v : distinct.texts) {
        upper += UpperCase(v);
        upper_ends.push_back(upper.size());
      }
    }
    const auto tested = [&](size_t idx) -> std::string_view {
      if (!uses_upper) return values[idx];
      const uint32_t id = id_of[idx];
      const size_t begin = id == 0 ? 0 : upper_ends[id - 1];
      return std::string_view(upper).substr(begin, upper_ends[id] - begin);
    };
    enum Verdict : int8_t { kUntested, kPass, kFail };
    std::vector<Verdict> verdicts(distinct.texts.size(), kUntested);
    const bool heading_hit =
        compiled[kind_idx].heading && RE2::PartialMatch(column_name, *compiled[kind_idx].heading);
    std::vector<std::string_view> matches;
    // Once the values left cannot lift the share to the threshold, the kind
    // cannot hold: stop testing.
    const double needed = (heading_hit ? kShareWithHeading : kShareWithoutHeading) *
                          static_cast<double>(values.size());
    for (size_t idx = 0; idx < values.size(); ++idx) {
      if (static_cast<double>(matches.size() + (values.size() - idx)) < needed) break;
      const std::string_view v = tested(idx);
      Verdict& verdict = verdicts[id_of[idx]];
      if (verdict == kUntested) {
        bool pass;
        if (compiled[kind_idx].value) {
          pass = RE2::PartialMatch(v, *compiled[kind_idx].value);
        } else {
          const PhoneForm form = ReadPhoneForm(v);
          pass = form.sure || (form.possible && heading_hit);
        }
        verdict = pass ? kPass : kFail;
      }
      if (verdict == kPass) matches.push_back(v);
    }
    if (kind.kind == "mobile") {
      size_t not_07 = 0;
      for (std::string_view m : matches) not_07 += m.starts_with("07") ? 0 : 1;
      if (2 * not_07 < matches.size())
        std::erase_if(matches, [](std::string_view m) { return m.starts_with("07"); });
    }
    if (matches.empty()) continue;
    const double share = static_cast<double>(matches.size()) / static_cast<double>(values.size());
    if (share < (heading_hit ? kShareWithHeading : kShareWithoutHeading)) continue;
    if (kind.kind == "aadhaar") {
      absl::flat_hash_set<std::string_view> seen;
      size_t taken = 0, valid = 0;
      for (std::string_view m : matches) {
        if (taken >= kMaxCheckedAadhaar) break;
        if (!seen.insert(m).second) continue;
        ++taken;
        valid += VerhoeffValid(m) ? 1 : 0;
      }
      if (static_cast<double>(valid) < kAadhaarCheckShare * static_cast<double>(taken)) continue;
    }
    std::string label(kind.label);
    bool personal = kind.personal;
    if (kind.kind == "pan") {
      size_t individuals = 0;
      for (std::string_view m : matches) individuals += (m.size() > 3 && m[3] == 'P') ? 1 : 0;
      personal = 2 * individuals >= matches.size();
      label = personal ? "PAN (individuals)" : "PAN (businesses)";
    }
    nlohmann::json examples = nlohmann::json::array();
    for (size_t idx = 0; idx < matches.size() && idx < kMaxExamples; ++idx) {
      examples.push_back(MaskValue(matches[idx], kKeepDefault));
    }
    return Finding(kind.kind, label, personal, matches.size(), core::RoundHalfEven(1, share * 100),
                   "values", std::move(examples));
  }
  const NameHeader header = PersonNameHeader(column_name);
  // A lone "name" over countries or states names the places the rows are.
  const auto places = [&] { return HeadingWords(column_name).size() == 1 && PlaceNames(values); };
  // A lone "name" over things no person is called ("S+U Mitte", "Acetyl chloride") names them.
  const auto things = [&] {
    return HeadingWords(column_name).size() == 1 && NotPeopleNames(distinct);
  };
  if (header.sure || (header.weak && !BusinessNames(values) && !places() && !things())) {
    nlohmann::json examples = nlohmann::json::array();
    for (size_t idx = 0; idx < values.size() && idx < kMaxExamples; ++idx) {
      examples.push_back(MaskValue(values[idx], kKeepName));
    }
    return Finding("person_name", "person's name", true, values.size(), 100.0, "header",
                   std::move(examples));
  }
  return std::nullopt;
}

}  // namespace ks::files::quality
