#include "files/quality/issue.h"

#include <re2/re2.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "base/number_text.h"
#include "files/core/number_forms.h"
#include "files/quality/lenient.h"

namespace ks::files::quality {
namespace {

constexpr int kPctPlaces = 2;
constexpr double kAmountWithoutDecimals = 100;
constexpr size_t kMaxMeasures = 3;

struct KindDimension {
  std::string_view kind;
  std::string_view dimension;
};

// The dimension each kind counts under in the score; kinds not listed never count.
constexpr KindDimension kScoreDimensions[] = {
    {"invalid_values", "validity"},    {"leading_zeros", "validity"},
    {"missing_words", "validity"},     {"future_dates", "validity"},
    {"old_dates", "validity"},         {"decimal_mixed", "validity"},
    {"decimal_ambiguous", "validity"}, {"rule_violation", "validity"},
    {"hidden_chars", "consistency"},   {"whitespace", "consistency"},
    {"variants", "consistency"},       {"fuzzy_variants", "consistency"},
    {"date_order", "consistency"},     {"notes_rows", "consistency"},
    {"total_rows", "consistency"},     {"ragged_rows", "consistency"},
    {"cross_column", "consistency"},   {"date_sequence", "consistency"},
    {"duplicates", "uniqueness"},      {"key_not_unique", "uniqueness"},
};

constexpr KindDimension kRuleDimensions[] = {
    {"not_blank", "completeness"}, {"range", "validity"},   {"allowed_values", "validity"},
    {"unique", "uniqueness"},      {"pattern", "validity"}, {"in_master", "consistency"},
};

struct VerbForm {
  std::string_view plural;
  std::string_view singular;
};
constexpr VerbForm kSingularVerbs[] = {
    {"are", "is"},   {"have", "has"},         {"start", "starts"},
    {"end", "ends"}, {"contain", "contains"}, {"include", "includes"},
};

std::string_view Lookup(std::span<const KindDimension> table, std::string_view key) {
  for (const KindDimension& entry : table) {
    if (entry.kind == key) return entry.dimension;
  }
  return "";
}

const RE2& AmountPattern() {
  static const RE2 kPattern(
      R"((?i)amount|amt|value|val(?:$|[^\p{L}\p{N}_])|sales|revenue|net|gross|total|qty|quantity|)"
      R"(units|unit|sale|price|mrp|ptr|pts|cost|profit|margin|discount|free)");
  return kPattern;
}

const RE2& PeriodPattern() {
  static const RE2 kPattern("(?i)year|month|period|day|week|quarter|qtr");
  return kPattern;
}

// An identifier word closing a name of more than that word, after a separator or (camel case)
// a small letter: "Store No", "store_id", "StoreID", but not a bare "id" or "number".
const RE2& IdentifierPattern() {
  static const RE2 kPattern(
      R"((?i:[\p{L}\p{N}][^\p{L}\p{N}]+(?:id|code|no|nr|num|number|key|sku))\.?\s*$|)"
      R"(\p{Ll}(?:ID|Id|No|Nr|Num|Number|Code|Key)\.?\s*$)");
  return kPattern;
}

// A word of a name that says the column holds codes or contact numbers, wherever it stands:
// "Phone", "ID", "ISO code", "zip", and the first word of a camel-case name ("codeCommune").
const RE2& CodeWordPattern() {
  static const RE2 kPattern(
      R"((?:^|[^\p{L}])(?i:ids?|codes?|zip|zipcode|postcode|phone|telephone|tel|mobile|fax|)"
      R"(sku|ean|upc|asin|gtin|isbn|uuid|serial|ref)(?:[^\p{L}]|$)|)"
      R"((?:^|[^\p{L}])(?:ids?|codes?|zip|phone|sku)\p{Lu})");
  return kPattern;
}

// Words that make a number a count or an amount, whatever else the name says.
const RE2& CountPattern() {
  static const RE2 kPattern(
      R"((?i)(?:^|[^\p{L}])(?:of|total|count|sum|qty|quantity|amount|units?)(?:[^\p{L}]|$))");
  return kPattern;
}

const RE2& PostalPattern() {
  static const RE2 kPattern(
      "(?i)postal|post[ _-]?code|pin[ _-]?code|(^|[^a-z])pin($|[^a-z])|(^|[^a-z])zip");
  return kPattern;
}

const RE2& TrailingZerosPattern() {
  static const RE2 kPattern(R"([0-9]+\.0+)");
  return kPattern;
}

const Json& EmptyRecord() {
  static const Json* empty = new Json(Json::object());
  return *empty;
}

}  // namespace

IssueRec NewIssue(std::string_view id, std::string_view kind, std::string_view dimension,
                  std::string_view severity, IssueContent content) {
  const double pct =
      content.total_rows == 0
          ? 0.0
          : core::RoundHalfEven(kPctPlaces, static_cast<double>(content.rows) * 100 /
                                                static_cast<double>(content.total_rows));
  Json j = {
      {"id", id},
      {"kind", kind},
      {"dimension", dimension},
      {"severity", severity},
      {"column", content.column ? Json(*content.column) : Json(nullptr)},
      {"title", std::move(content.title)},
      {"detail", std::move(content.detail)},
      {"rows", content.rows},
      {"rows_pct", pct},
      {"impact", std::move(content.impact)},
      {"examples", content.examples.is_null() ? Json::array() : std::move(content.examples)},
      {"fix",
       {{"options", content.options.is_null() ? Json::array() : std::move(content.options)},
        {"recommended", content.recommended ? Json(*content.recommended) : Json(nullptr)},
        {"control", content.control ? Json(*content.control) : Json(nullptr)}}},
  };
  return {std::move(j), std::move(content.mask)};
}

Json OptionRec(std::string_view action, std::string_view label, std::string_view effect) {
  return {{"action", action}, {"label", label}, {"effect", effect}};
}

std::string_view ScoreDimension(std::string_view kind) { return Lookup(kScoreDimensions, kind); }

std::string_view RuleDimension(std::string_view rule_kind) {
  return Lookup(kRuleDimensions, rule_kind);
}

std::string CountWords(int64_t count, std::string_view noun, std::string_view verb) {
  if (count == 1) {
    std::string_view form = verb;
    for (const VerbForm& entry : kSingularVerbs) {
      if (entry.plural == verb) form = entry.singular;
    }
    return "1 " + std::string(noun) + " " + std::string(form);
  }
  return Thousands(count) + " " + std::string(noun) + "s " + std::string(verb);
}

std::string FmtAmount(double amount) {
  return core::CommaFloat(std::fabs(amount) >= kAmountWithoutDecimals ? 0 : 2, amount);
}

std::vector<std::string> Measures(const Json& profile,
                                  const std::vector<core::ColumnGuess>& guesses) {
  struct Candidate {
    int named;
    double size;
    const std::string* name;
  };
  std::vector<Candidate> candidates;
  const ColumnProfiles column_profiles(profile);
  for (const core::ColumnGuess& guess : guesses) {
    const Json& column = column_profiles.Of(guess.original_name);
    const std::string type = TypeText(column);
    if (type != "BIGINT" && type != "DOUBLE") continue;
    if (Truthy(column.value("looks_like_code", Json()))) continue;
    if (PeriodNamed(guess.original_name)) continue;
    candidates.push_back({AmountNamed(guess.original_name) ? 0 : 1,
                          -std::fabs(Num(column.value("sum", Json()))), &guess.original_name});
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) {
                     return std::tie(a.named, a.size, *a.name) < std::tie(b.named, b.size, *b.name);
                   });
  std::vector<std::string> names;
  for (size_t i = 0; i < candidates.size() && i < kMaxMeasures; ++i)
    names.push_back(*candidates[i].name);
  return names;
}

Json Impact(const Mask* mask, const Internals& internals,
            const std::vector<std::string>& measures) {
  if (mask == nullptr || measures.empty()) return nullptr;
  if (std::find(mask->begin(), mask->end(), true) == mask->end()) return nullptr;
  Json taken = nullptr;
  for (const std::string& measure : measures) {
    const auto found = internals.numbers.find(measure);
    if (found == internals.numbers.end()) continue;
    const Floats& numbers = found->second;
    std::vector<double> magnitudes(numbers.v.size());
    Mask marked(numbers.v.size(), false);
    for (size_t row = 0; row < numbers.v.size(); ++row) {
      magnitudes[row] = std::fabs(numbers.v[row]);
      const bool ok = row < numbers.ok.size() && numbers.ok[row];
      marked[row] = ok && row < mask->size() && (*mask)[row];
    }
    const double total = FloatSum(magnitudes, &numbers.ok);
    if (total == 0) continue;
    const double value = FloatSum(magnitudes, &marked);
    const double share = value * 100 / total;
    if (!taken.is_null() && !(share > taken["pct"].get<double>())) continue;
    taken = {
        {"measure", measure}, {"value", value}, {"pct", core::RoundHalfEven(kPctPlaces, share)}};
  }
  if (taken.is_null() || taken["value"].get<double>() == 0) return nullptr;
  return taken;
}

double Num(const Json& value) {
  if (value.is_number() || value.is_boolean()) {
    return value.is_boolean() ? (value.get<bool>() ? 1.0 : 0.0) : value.get<double>();
  }
  return 0;
}

bool Truthy(const Json& value) {
  if (value.is_null()) return false;
  if (value.is_object() || value.is_array()) return !value.empty();
  if (value.is_string()) return !value.get_ref<const std::string&>().empty();
  if (value.is_boolean()) return value.get<bool>();
  return Num(value) != 0;
}

bool AmountNamed(std::string_view name) { return RE2::PartialMatch(name, AmountPattern()); }
bool PeriodNamed(std::string_view name) { return RE2::PartialMatch(name, PeriodPattern()); }
bool PostalCodeNamed(std::string_view name) { return RE2::PartialMatch(name, PostalPattern()); }
bool IdentifierNamed(std::string_view name) {
  return RE2::PartialMatch(name, IdentifierPattern()) && !RE2::PartialMatch(name, CountPattern()) &&
         !PeriodNamed(name);  // a month or week number counts time
}
bool CodeNamed(std::string_view name) {
  if (IdentifierNamed(name) || PostalCodeNamed(name)) return true;
  return RE2::PartialMatch(name, CodeWordPattern()) && !RE2::PartialMatch(name, CountPattern()) &&
         !PeriodNamed(name);
}
bool TrailingZeros(std::string_view text) { return RE2::FullMatch(text, TrailingZerosPattern()); }

const Json& ColumnProfile(const Json& profile, std::string_view name) {
  if (!profile.is_object()) return EmptyRecord();
  const auto columns = profile.find("columns");
  if (columns == profile.end() || !columns->is_object()) return EmptyRecord();
  const auto column = columns->find(std::string(name));
  if (column == columns->end() || !column->is_object()) return EmptyRecord();
  return *column;
}

ColumnProfiles::ColumnProfiles(const Json& profile) {
  if (!profile.is_object()) return;
  const auto columns = profile.find("columns");
  if (columns == profile.end() || !columns->is_object()) return;
  by_name_.reserve(columns->size());
  // The first of a repeated key wins, as a search in turn finds it.
  for (auto it = columns->begin(); it != columns->end(); ++it) {
    by_name_.try_emplace(it.key(), &it.value());
  }
}

const Json& ColumnProfiles::Of(std::string_view name) const {
  const auto found = by_name_.find(name);
  if (found == by_name_.end() || !found->second->is_object()) return EmptyRecord();
  return *found->second;
}

std::string TypeText(const Json& column_profile) {
  if (!column_profile.is_object()) return "";
  const auto type = column_profile.find("type");
  if (type == column_profile.end()) return "";
  if (type->is_string()) return type->get<std::string>();
  return core::ValueText(*type);
}

}  // namespace ks::files::quality
