/*
 * Holds the fixed tables that sort issue kinds and give them icons, the known currencies, and the
 * conversion of issues to the browser's JSON. The tables sit behind accessor functions that build
 * them on first use, and the public lookups answer unknown input with a fallback instead of an
 * error. The JSON functions nest: an issue converts its options, and an option converts its
 * parameters. Kinds are matched by exact text, so a new kind has to be spelled the same in each
 * table it belongs to.
 */
#include "imports/issue_model.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <cstdlib>

namespace ks::imports {
namespace {

// Built once, on first call, which the language makes thread-safe for a static local. The set is
// never deleted, so it stays usable while other statics are destroyed at exit. The views in it
// point to string literals.
const absl::flat_hash_set<std::string_view>& NeedsKinds() {
  static const auto* kinds = new absl::flat_hash_set<std::string_view>{
      "date_order", "mixed_currency", "personal_data", "invalid_values", "periods_in_columns"};
  return *kinds;
}

// A kind may be in neither this set nor NeedsKinds: "duplicates" has an icon below but is in
// neither.
const absl::flat_hash_set<std::string_view>& AutoKinds() {
  static const auto* kinds = new absl::flat_hash_set<std::string_view>{
      "whitespace",          "hidden_chars",  "variants",           "missing_words",
      "total_rows",          "notes_rows",    "excel_serial_dates", "leading_zeros",
      "type_decided",        "decimal_comma", "decimal_ambiguous",  "time_dropped",
      "business_identifier", "header_row",    "number_formats",     "date_month_first",
      "code_as_text"};
  return *kinds;
}

// The table is written icon first for easy reading and turned round into kind to icon for lookup.
// It is local to the lambda, but the map may outlive it because its views point to literals.
const absl::flat_hash_map<std::string_view, std::string_view>& KindIcons() {
  static const auto* icons = [] {
    auto* map = new absl::flat_hash_map<std::string_view, std::string_view>();
    const std::pair<std::string_view, std::vector<std::string_view>> table[] = {
        {"date",
         {"date_order", "future_dates", "old_dates", "excel_serial_dates", "time_dropped",
          "date_sequence", "period_gaps", "date_month_first"}},
        {"columns", {"periods_in_columns", "row_counter", "unnamed_column"}},
        {"money", {"mixed_currency"}},
        {"number",
         {"decimal_comma", "decimal_mixed", "decimal_ambiguous", "number_formats", "invalid_values",
          "leading_zeros", "cross_column", "code_as_text"}},
        {"person", {"personal_data"}},
        {"info", {"business_identifier"}},
        {"rows",
         {"duplicates", "total_rows", "notes_rows", "ragged_rows", "key_not_unique", "header_row"}},
        {"text",
         {"blanks", "missing_words", "empty_column", "whitespace", "hidden_chars", "variants",
          "fuzzy_variants"}},
    };
    for (const auto& [icon, kinds] : table) {
      // `emplace` keeps an existing entry, so a kind listed under two icons would keep the first.
      for (std::string_view kind : kinds) map->emplace(kind, icon);
    }
    return map;
  }();
  return *icons;
}

struct Currency {
  std::string_view code, name, symbol;
};
constexpr Currency kCurrencies[] = {{"INR", "Rupee", "₹"},
                                    {"USD", "US dollar", "$"},
                                    {"EUR", "Euro", "€"},
                                    {"GBP", "Pound sterling", "£"},
                                    {"JPY", "Yen", "¥"}};

// Matches the code exactly, case included: "USD" is found, "usd" is not. The pointer refers to a
// constant table and stays valid for the whole run.
const Currency* FindCurrency(std::string_view code) {
  for (const Currency& currency : kCurrencies) {
    if (currency.code == code) return &currency;
  }
  return nullptr;
}

}  // namespace

// The pointer leads into `options`, so it is valid only until that vector is changed or the issue
// goes away.
const Option* Issue::OptionFor(std::string_view action) const {
  for (const Option& option : options) {
    if (option.action == action) return &option;
  }
  return nullptr;
}

Json ToJson(const Param& param) {
  Json out = {{"name", param.name}, {"label", param.label}};
  if (!param.placeholder.empty()) out["placeholder"] = param.placeholder;
  if (!param.help.empty()) out["help"] = param.help;
  if (!param.default_value.empty()) out["default"] = param.default_value;
  return out;
}

Json ToJson(const Option& option) {
  Json out = {{"action", option.action}, {"label", option.label}};
  if (!option.effect.empty()) out["effect"] = option.effect;
  out["recommended"] = option.recommended;
  if (!option.params.empty()) {
    Json params = Json::array();
    for (const Param& param : option.params) params.push_back(ToJson(param));
    out["params"] = std::move(params);
  }
  out["done"] = option.done;
  return out;
}

// The Json type keeps keys in the order they are inserted, so the order of these statements is the
// order of the output. Moving a line moves its key.
Json ToJson(const Issue& issue) {
  Json out = {{"id", issue.id},
              {"kind", issue.kind},
              {"group", issue.group},
              {"severity", issue.severity},
              {"icon", issue.icon}};
  if (!issue.column.empty()) out["column"] = issue.column;
  if (!issue.columns.empty()) out["columns"] = issue.columns;
  out["headline"] = issue.headline;
  out["title"] = issue.title;
  out["detail"] = issue.detail;
  out["rows"] = issue.rows;
  out["rows_pct"] = issue.rows_pct;
  out["examples"] = issue.examples;
  // Stays null unless the issue has options, so the key is present either way and an empty list is
  // never sent.
  Json options = nullptr;
  if (issue.HasOptions()) {
    options = Json::array();
    for (const Option& option : issue.options) options.push_back(ToJson(option));
  }
  out["options"] = std::move(options);
  out["recommended"] = issue.recommended;
  out["reason"] = issue.reason;
  if (!issue.no_change.empty()) out["no_change"] = issue.no_change;
  out["where"] = issue.where;
  if (issue.impact)
    out["impact"] = {{"measure", issue.impact->measure}, {"pct", issue.impact->pct}};
  return out;
}

bool IsNeedsKind(std::string_view kind) { return NeedsKinds().contains(kind); }
bool IsAutoKind(std::string_view kind) { return AutoKinds().contains(kind); }

std::string_view KindIcon(std::string_view kind) {
  auto it = KindIcons().find(kind);
  return it == KindIcons().end() ? "info" : it->second;
}

// The empty result tells the caller that the code is not one of the known five. A found name
// points to static text.
std::string_view CurrencyName(std::string_view code) {
  const Currency* currency = FindCurrency(code);
  return currency == nullptr ? "" : currency->name;
}

std::string_view CurrencySymbol(std::string_view code) {
  const Currency* currency = FindCurrency(code);
  return currency == nullptr ? "" : currency->symbol;
}

}  // namespace ks::imports
