// File: imports/issue_model.h
//
// The wizard's one vocabulary for quality issues: `Issue` with its `Option`, `Param` and
// `Impact`, the fixed tables that say which kinds wait for the person ("needs"), which settle
// by themselves ("auto") and which icon a kind shows, the five currencies the wizard knows.
//
// Records are plain values; the tables are built once and never change, so everything here may
// be used from any thread.
//
// Example:
//   if (IsNeedsKind(issue.kind) && issue.HasOptions()) issue.group = "needs";
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::imports {

using Json = nlohmann::ordered_json;

struct Param {
  std::string name = {};
  std::string label = {};
  std::string placeholder = {};    // left out of JSON when empty
  std::string help = {};           // left out of JSON when empty
  std::string default_value = {};  // "default", left out when empty
};

struct Option {
  std::string action = {};
  std::string label = {};
  std::string effect = {};  // left out of JSON when empty
  bool recommended = false;
  std::vector<Param> params = {};  // left out of JSON when empty
  std::string done = {};
};

struct Impact {
  std::string measure = {};
  double pct = 0;
};

// The per-row currency figures of one column with amounts in several currencies.
struct CurrencyStat {
  std::string column = {};
  std::vector<std::string> codes = {};  // most marked values first; ties by code
  std::map<std::string, int64_t> rows = {};
  std::map<std::string, std::string> example = {};
  std::map<std::string, double> total = {};
  std::string major = {};  // codes[0]
  int64_t unmarked = 0;
  std::vector<int> of = {};  // per data row: index into codes, or -1
};

struct Issue {
  std::string id = {};
  std::string kind = {};
  std::string group = {};  // "needs", "auto" or "optional"
  std::string severity = {};
  std::string icon = {};
  std::string column = {};                // left out of JSON when empty
  std::vector<std::string> columns = {};  // left out of JSON when empty
  std::string headline = {};
  std::string title = {};
  std::string detail = {};
  int64_t rows = 0;
  double rows_pct = 0;
  std::vector<std::string> examples = {};  // always a list in JSON
  std::vector<Option> options = {};        // null in JSON when empty
  std::string recommended = {};
  std::string reason = {};
  std::string no_change = {};  // left out of JSON when empty
  std::string where = {};
  std::optional<Impact> impact = {};

  // Not sent to the browser.
  bool engine = false;  // raised by the quality analysis, not by the wizard's own checks
  Json raw = nullptr;   // the quality analysis' record (engine issues only)
  std::shared_ptr<const CurrencyStat> currency = {};  // the mixed-currency check's figures
  std::vector<int64_t> row_idx = {};                  // zero-based data rows concerned
  std::vector<std::string> tokens = {};               // "missing_words": the words read as blank

  bool HasOptions() const { return !options.empty(); }
  // The option of `action`, or null.
  const Option* OptionFor(std::string_view action) const;
};

Json ToJson(const Param& param);
Json ToJson(const Option& option);
// The browser's form: every key of the record in its order; not the unsent fields.
Json ToJson(const Issue& issue);

// Kinds whose issue waits for the person when it offers options.
bool IsNeedsKind(std::string_view kind);
// Kinds settled automatically.
bool IsAutoKind(std::string_view kind);
// The icon of an engine issue's kind; "info" for a kind without one.
std::string_view KindIcon(std::string_view kind);

// "Rupee", "US dollar", ... of the five known codes; empty for another code.
std::string_view CurrencyName(std::string_view code);
// "₹", "$", "€", "£", "¥"; empty for another code.
std::string_view CurrencySymbol(std::string_view code);

}  // namespace ks::imports
