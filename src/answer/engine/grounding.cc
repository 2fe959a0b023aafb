/*
 * Checks a reading's choices against the words of the question and the table's columns, repairing
 * what it can and reporting the rest. Grounded lowers the question once and hands it to each step.
 * Filters are first moved between the share and the whole, then their values are checked, then an
 * unasked date column is replaced and row counts are examined. The steps add their complaints to
 * one list, which becomes the returned Invalid. The repairs are made in the caller's choices and
 * stay there even when problems are returned.
 */
#include "answer/engine/grounding.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <cmath>

#include "answer/ascii.h"
#include "answer/figure_names.h"
#include "answer/prompt_quote.h"
#include "answer/words.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer {
namespace {

constexpr size_t kListedValues = 15;

// These tests carry no value that could be looked for in the question.
bool NullTest(const Filter& filter) { return filter.op == "is_null" || filter.op == "not_null"; }

// A filter value as printed: text as it is, a whole number without a decimal part.
std::string Printed(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // A whole number prints as a person would type it: 2024.0 gives "2024", where dump() would
    // give "2024.0" and miss the question's text. The limit keeps the cast well inside int64_t.
    if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15) {
      return std::to_string(static_cast<int64_t>(number));
    }
  }
  return value.dump();
}

// The form in which values are searched for; it matches only against a question that is already in
// lower case.
std::string Key(const nlohmann::json& value) {
  return absl::AsciiStrToLower(std::string(TrimSpace(Printed(value))));
}

bool IsIdentifier(const VColumn& column) {
  const std::string name = absl::AsciiStrToLower(column.name);
  return column.role == "id" || name.ends_with("_id") || name.ends_with("_no") ||
         name.ends_with("_code") || name.ends_with("_key");
}

// The part of a share holds what sets it apart from the whole, so date filters and exclusions the
// question states move to the filters of the whole. For the share of card sales in March excluding
// refunds, March and the refunds exclusion move, and card stays as the part.
void MoveShareFilters(const VTable& table, Choices& choices, std::string_view lowered,
                      std::vector<std::string>& problems) {
  bool moved = false;
  std::vector<Filter> part;
  for (Filter& filter : choices.share_of) {
    const VColumn* column = table.Column(filter.column);
    const bool on_date = column != nullptr && column->kind == "date" && !NullTest(filter);
    const bool excluded =
        (filter.op == "!=" || filter.op == "not_in") && NegatedIn(lowered, filter.values);
    if (on_date || excluded) {
      choices.filters.push_back(std::move(filter));
      moved = true;
    } else {
      part.push_back(std::move(filter));
    }
  }
  choices.share_of = std::move(part);
  // If nothing moved, or a part is still left, the share needs no repair.
  if (!moved || !choices.share_of.empty()) return;
  // The moves emptied the part, so the first equality filter that came from the model is taken
  // from the whole to serve as it.
  for (auto it = choices.filters.begin(); it != choices.filters.end(); ++it) {
    if (it->from == "model" && (it->op == "=" || it->op == "in")) {
      choices.share_of.push_back(std::move(*it));
      // Erasing invalidates the iterator, so the loop must end here.
      choices.filters.erase(it);
      return;
    }
  }
  problems.push_back("share_of must say which part of the whole the share is of");
}

// Judges only values the model supplied. One that appears in the question passes at once;
// otherwise an id is refused, and a text value must equal one of the column's samples, ignoring
// case.
void CheckValues(const VTable& table, const std::vector<Filter>& filters, std::string_view lowered,
                 const Vocab::ValueFilter& policy, std::vector<std::string>& problems) {
  for (const Filter& filter : filters) {
    if (filter.from != "model" || NullTest(filter)) continue;
    const VColumn* column = table.Column(filter.column);
    if (column == nullptr) continue;
    for (const nlohmann::json& value : filter.values) {
      const std::string key = Key(value);
      // A plain substring search, so "card" is also found in "cards".
      if (!key.empty() && absl::StrContains(ToAbsl(lowered), key)) continue;
      if (IsIdentifier(*column)) {
        problems.push_back(absl::StrCat("the value ", Printed(value), " of ", column->name,
                                        " is not in the question: filter on a name the question "
                                        "gives, not on an id"));
        continue;
      }
      // Without samples there is nothing to compare with, and a partial match need not equal a
      // whole value.
      if (column->kind != "text" || column->samples.empty() || filter.op == "contains" ||
          filter.op == "starts_with") {
        continue;
      }
      bool known = false;
      for (const std::string& sample : column->samples) {
        known = known || EqualFold(TrimSpace(sample), TrimSpace(Printed(value)));
      }
      if (known) continue;
      // Which values may be listed is the policy's decision; without a policy none are, and the
      // message stays general.
      std::vector<std::string> shown = policy ? policy(*column) : std::vector<std::string>{};
      if (shown.size() > kListedValues) shown.resize(kListedValues);
      if (shown.empty()) {
        problems.push_back(absl::StrCat(QuoteDouble(Printed(value)), " is not a value of ",
                                        column->name,
                                        ": filter only on a value the question names"));
      } else {
        std::vector<std::string> quoted;
        for (const std::string& sample : shown) quoted.push_back(QuoteDouble(sample));
        problems.push_back(absl::StrCat(QuoteDouble(Printed(value)), " is not a value of ",
                                        column->name, " (its values are ",
                                        absl::StrJoin(quoted, ", "), ")"));
      }
    }
  }
}

// Whether the question names the column by a word of its name or chat name.
bool Mentions(std::string_view lowered, const VColumn& column) {
  const std::string names =
      absl::StrCat(Words(column.name), " ", absl::AsciiStrToLower(column.chat));
  for (absl::string_view word : absl::StrSplit(names, ' ', absl::SkipEmpty())) {
    // Short words and the general words day, date and time would match almost any question about
    // dates, so they do not count as naming the column.
    if (word.size() <= 2 || word == "day" || word == "date" || word == "time") continue;
    if (!WordIndex(lowered, std::string_view(word.data(), word.size())).empty()) return true;
  }
  return false;
}

// Puts the table's default date in place of a date column the model chose, unless the question
// mentions the chosen one.
void DefaultTheDate(const Vocab& vocab, const VTable& table, Choices& choices,
                    std::string_view lowered) {
  if (choices.date_column.empty() || choices.date_column_from != "model") return;
  const VColumn* fallback = DefaultDate(vocab, table);
  const VColumn* chosen = table.Column(choices.date_column);
  if (fallback == nullptr || EqualFold(fallback->name, choices.date_column)) return;
  if (chosen != nullptr && Mentions(lowered, *chosen)) return;
  // Groupings on the old date column follow it. This must come before date_column is overwritten,
  // since the old name is what they are compared with.
  for (Grouping& grouping : choices.groupings) {
    if (EqualFold(grouping.column, choices.date_column)) grouping.column = fallback->name;
  }
  choices.date_column = fallback->name;
  choices.date_column_from = "default";
}

// Catches count(*) where the question speaks of something that spans several rows. With order_id
// as a repeated key and "order" in the question, counting rows would count an order once per row.
void CheckRowCounts(const VTable& table, const Choices& choices, std::string_view lowered,
                    std::vector<std::string>& problems) {
  for (const Measure& measure : choices.measures) {
    if (measure.agg != "count" || measure.column != "*") continue;
    for (const std::string& key : table.repeats) {
      const std::string words = Words(key);
      const std::string rest = TrimIdWord(words);
      if (rest == words || WordIndex(lowered, rest).empty()) continue;
      problems.push_back(absl::StrCat(table.ref, " has several rows per ", key,
                                      ", so counting rows does not count ", Plural(rest),
                                      ": use count_distinct of ", key));
    }
  }
}

}  // namespace

bool NegatedIn(std::string_view lowered_question, const std::vector<nlohmann::json>& values) {
  // The closing $ ties the exclusion word to the value: at most 24 letters, digits, underscores,
  // spaces or hyphens may lie between. "excluding the refunds" negates refunds, while a comma in
  // between breaks the link.
  static const RE2 exclusion(
      R"((?i)\b(?:excluding|exclude|except|without|not\s+counting|other\s+than|leaving\s+out|apart\s+from|not|non|ignoring|ignore)\b[A-Za-z0-9_\s-]{0,24}$)");
  for (const nlohmann::json& value : values) {
    const std::string key = Key(value);
    if (key.empty()) continue;
    // Every occurrence is tried, as the value may be named plainly first and excluded later.
    for (const auto& [start, end] : WordIndex(lowered_question, key)) {
      const std::string before(lowered_question.substr(0, start));
      if (RE2::PartialMatch(before, exclusion)) return true;
    }
  }
  return false;
}

std::optional<Invalid> Grounded(const Vocab& vocab, Choices& choices, std::string_view question,
                                const Vocab::ValueFilter& policy) {
  const VTable* table = vocab.Table(choices.table);
  // An unknown table cannot be checked here, so nullopt does not prove that the table exists.
  if (table == nullptr) return std::nullopt;
  const std::string lowered = absl::AsciiStrToLower(std::string(question));
  std::vector<std::string> problems;
  // Must run before the value checks, which read both lists as this step leaves them.
  MoveShareFilters(*table, choices, lowered, problems);
  CheckValues(*table, choices.filters, lowered, policy, problems);
  CheckValues(*table, choices.share_of, lowered, policy, problems);
  DefaultTheDate(vocab, *table, choices, lowered);
  CheckRowCounts(*table, choices, lowered, problems);
  if (problems.empty()) return std::nullopt;
  return Invalid(std::move(problems));
}

}  // namespace ks::answer
