// File: imports/analysis.h
//
// The analysis of one item: its file read, every column profiled, the quality analysis run,
// the wizard's own checks added, and all of it turned into one ordered list of `Issue`s
// ("needs" first, then "auto", then "optional"; the earlier order kept within a group).
// `Analyse` keeps no state, writes no file and logs nothing; the Manager runs it through the
// analysis cache under the person's "check" slot.
//
// A finished Analysis is shared read-only by every request on the item (views, screens,
// decisions, the plan and the add); nothing may change it once `Analyse` returns. Its
// profiling evidence reads parsed.rows in place rather than a copy of every cell, so one made
// by `Analyse` must stay where it is: never copied or moved out of its shared_ptr.
//
// Example:
//   std::shared_ptr<const Analysis> a = Analyse(bytes, "sales.xlsx", "Q1");
//   if (const Issue* issue = a->Find("Amount.mixed_currency")) ...
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "files/core/parsed.h"
#include "imports/issue_model.h"

namespace ks::imports {

// The failure of a file that cannot be read; its text is "the file could not be read: " and the
// reader's message. Callers tell it from an internal failure with Is<UnreadableFile>.
class UnreadableFile : public InvalidArgument {
 public:
  using InvalidArgument::InvalidArgument;
};

inline constexpr std::string_view kUnreadableText = "the file could not be read";

struct Analysis {
  files::core::Parsed parsed;           // profiled, with its quality result and total rows
  std::vector<Issue> issues;            // final order
  std::map<std::string, size_t> by_id;  // issue id to its position in `issues`
  Json findings = Json::array();        // the total-row findings
  Json reshape = nullptr;               // periods laid out as columns, or null
  std::vector<Json> sheets;             // the workbook's sheets; empty for other formats
  std::string format;                   // the reader's format name

  // The issue of `id`, or null.
  const Issue* Find(std::string_view id) const;
};

// Reads, profiles and analyses one file (`sheet` empty: the first sheet, or not a workbook).
// Throws UnreadableFile when the file cannot be read; other failures pass unchanged.
std::shared_ptr<const Analysis> Analyse(std::string bytes, std::string_view file_name,
                                        std::string_view sheet);

// One quality-analysis record as a wizard issue (texts, options and reason filled in).
Issue FromEngine(const Json& record, const files::core::Parsed& parsed);

// The wizard's own checks of a read file, in their fixed order.
std::vector<Issue> OwnChecks(const files::core::Parsed& parsed);

// The currency figures of one column, or null when it holds fewer than two currencies.
std::shared_ptr<const CurrencyStat> CurrencyStats(const files::core::Parsed& parsed,
                                                  std::string_view column);
// The currency code a value is marked with ("INR", "USD", "EUR", "GBP", "JPY"), or empty.
std::string CurrencyOf(std::string_view value);

}  // namespace ks::imports
