/*
 * Builds the load plan of one import item by carrying a single table of rows through an ordered
 * series of steps. `MakePlan` first settles one decision per issue and hands those the fix step
 * understands to `ApplyFixes`, which returns the cleaned rows, the first quarantined rows and the
 * column overrides. The wizard's own decisions then edit those rows and the column definitions,
 * total rows are left out, and the rows are split into kept, set aside and excluded. Unpivoting
 * comes last, on the kept rows alone. Row indexes refer to the table before the split, so nothing
 * may remove a row earlier.
 */
#include "imports/plan.h"

#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <algorithm>
#include <charconv>
#include <set>
#include <utility>

#include "base/strings.h"
#include "base/text.h"
#include "files/load/periods.h"
#include "files/load/reshape.h"
#include "files/quality/fixes.h"
#include "files/readers/number.h"
#include "imports/date_readings.h"

namespace ks::imports {
namespace {

using files::core::ColumnDef;
using files::core::Rows;

constexpr std::string_view kRateReason = "type the rate as a number above zero, for example 83.20";
constexpr double kMaxRate = 10'000'000;

// A parameter that is absent reads as empty, and the callers rely on that: a merge goes out
// without groups, the period and value names fall back to their defaults, and an empty rate makes
// `ParseRate` throw.
std::string ParamOf(const Decision& decision, const std::string& name) {
  auto it = decision.params.find(name);
  return it == decision.params.end() ? "" : it->second;
}

// What the fix step is told for one engine issue; nothing for the kinds the plan carries out.
std::optional<std::string> FixAction(const Issue& issue, const Decision& decision) {
  const std::string& action = decision.action;
  if (action.empty() || action == "keep") return std::nullopt;
  const std::string& kind = issue.kind;
  if (kind == "total_rows" || kind == "missing_words" || kind == "periods_in_columns") {
    return std::nullopt;
  }
  // The fix step gets the recommended reading order for the column, while `OwnRowDecisions` sets
  // aside the rows that do not fit it. The two halves of this decision must stay in step.
  if (kind == "date_order" && action == "set_aside") return issue.recommended;
  if (kind == "fuzzy_variants" && action == "merge") {
    const std::string groups = ParamOf(decision, "groups");
    if (!groups.empty()) return "merge:" + groups;
  }
  return action;
}

// The column definitions the plan starts from, with the fix step's overrides.
std::vector<ColumnDef> Definitions(const Analysis& analysis, const files::quality::FixResult& fixes,
                                   const std::set<std::string>& blank_words, Plan& plan) {
  std::vector<ColumnDef> defs;
  for (const auto& guess : analysis.parsed.columns) {
    ColumnDef def{.original_name = guess.original_name,
                  .name = guess.suggested_name,
                  .duck_db_type = guess.duck_db_type,
                  .nullable = guess.nullable};
    // The words become null tokens of the definition and the cells are left as they are here. The
    // column has to be nullable, since those words will stand for missing values.
    if (blank_words.contains(guess.original_name)) {
      const Json* words = analysis.parsed.missing_tokens.Get(guess.original_name);
      if (words != nullptr && words->is_object() && !words->empty()) {
        for (const auto& [word, count] : words->items()) def.null_tokens.push_back(word);
        def.nullable = true;
      }
    }
    auto found = fixes.column_overrides.find(guess.original_name);
    if (found != fixes.column_overrides.end() && found->second.is_object()) {
      const Json& over = found->second;
      // A key that is absent reads as null, for which each `is_string` and `OverrideTruthy` test
      // below is false, so the guessed value stays. Indexing a const Json with a missing key would
      // be undefined.
      auto at = [&](const char* key) { return over.contains(key) ? over[key] : Json(); };
      // A dropped column gets no definition, and leaving before the `pii` branch also keeps it out
      // of `plan.personal`.
      if (OverrideTruthy(at("drop"))) continue;
      if (at("duckdb_type").is_string()) def.duck_db_type = at("duckdb_type").get<std::string>();
      if (at("date_order").is_string()) def.date_order = at("date_order").get<std::string>();
      // An override can only turn nullable on; a false value does not undo what the guess or the
      // blank words set.
      if (OverrideTruthy(at("nullable"))) def.nullable = true;
      if (at("pii").is_string() && !at("pii").get<std::string>().empty()) {
        def.pii = at("pii").get<std::string>();
        def.is_protected = OverrideTruthy(at("protected"));
        // Keyed by the loaded name, not the name in the file, and filled only when the column is
        // protected. A column with a kind but no protection carries it in its definition alone.
        if (def.is_protected) plan.personal[def.name] = def.pii;
      }
    }
    defs.push_back(std::move(def));
  }
  return defs;
}

// A row can be set aside by several issues. Its reasons pile up under one index in the order they
// were given, so the row is still counted once.
void SetAside(Plan& plan, int64_t row, std::string reason) {
  plan.quarantine[row].push_back(std::move(reason));
}

// `of` holds one index into `codes` per row: a negative one means the row has no code, 0 is the
// first code, and above 0 is one of the others. Setting aside and converting touch only rows above
// 0, while the added column is filled from 0 up.
void MixedCurrency(const Issue& issue, const Decision& decision, Rows& cleaned,
                   std::vector<ColumnDef>& defs, Plan& plan) {
  const CurrencyStat* stat = issue.currency.get();
  if (stat == nullptr || decision.action.empty()) return;
  const std::string& col = issue.column;
  const std::vector<int>& of = stat->of;
  // The evidence and the cleaned table may differ in length, so only rows present in both are
  // visited.
  const size_t rows = std::min(of.size(), cleaned.Len());
  if (decision.action == "set_aside") {
    const std::vector<std::string> others(stat->codes.begin() + 1, stat->codes.end());
    const std::string reason = col + ": in " + absl::StrJoin(others, ", ") + ", not " + stat->major;
    for (size_t row = 0; row < rows; ++row) {
      if (of[row] > 0) SetAside(plan, static_cast<int64_t>(row), reason);
    }
    plan.currencies[col] = "set_aside";
  } else if (decision.action == "add_column") {
    // The name is chosen against the definitions as they stand now, including currency columns
    // added for earlier issues, so two added columns cannot share a loaded name.
    const CurrencyColumnNames names = CurrencyColumn(defs, col);
    cleaned.AddColumn(names.in_rows, "");
    for (size_t row = 0; row < rows; ++row) {
      if (of[row] >= 0) cleaned.Set(row, names.in_rows, stat->codes[of[row]]);
    }
    // `original_name` has to equal the heading just added to the rows, since that is what ties the
    // definition to its cells. Nullable, because rows without a code keep an empty cell.
    defs.push_back(ColumnDef{.original_name = names.in_rows,
                             .name = names.loaded,
                             .duck_db_type = "VARCHAR",
                             .nullable = true});
    plan.currencies[col] = "add_column:" + names.loaded;
  } else if (decision.action == "convert") {
    const std::string rate_text = ParamOf(decision, "rate");
    // Parsed before the loop, so an unusable rate throws before any cell is converted.
    const double rate = ParseRate(rate_text);
    for (size_t row = 0; row < rows; ++row) {
      if (of[row] <= 0) continue;
      const std::string old_value(cleaned.Get(row, col));
      auto amount = files::readers::ParseNumber(old_value);
      // A cell that does not parse as a number keeps its text and is not recorded as a change.
      if (!amount) continue;
      // Written with two decimals: 100 at a rate of 83.20 becomes 8320.00.
      std::string new_value = absl::StrFormat("%.2f", files::readers::Float(*amount) * rate);
      cleaned.Set(row, col, new_value);
      plan.changed.push_back(
          {.data_row = static_cast<int64_t>(row) + 1,
           .column = col,
           .old_value = old_value,
           .new_value = std::move(new_value),
           .fix = absl::StrFormat("converted at %s per 1 %s", rate_text, stat->codes[of[row]])});
    }
    for (ColumnDef& def : defs) {
      // Converted amounts carry decimals, which a BIGINT column could not hold exactly. Other
      // types are left alone.
      if (def.original_name == col && def.duck_db_type == "BIGINT") def.duck_db_type = "DOUBLE";
    }
    plan.currencies[col] = "convert:" + rate_text;
  }
}

// The wizard's own row decisions (step 7 of the plan); returns the columns to leave out.
std::set<std::string> OwnRowDecisions(const Analysis& analysis, const Issue& issue,
                                      const Decision& decision, Rows& cleaned,
                                      std::vector<ColumnDef>& defs, Plan& plan) {
  std::set<std::string> dropped;
  const std::string& kind = issue.kind;
  const std::string& action = decision.action;
  const std::string& col = issue.column;
  if (kind == "blanks" && action == "fill") {
    for (int64_t row : issue.row_idx) {
      if (row < 0 || static_cast<size_t>(row) >= cleaned.Len()) continue;
      cleaned.Set(row, col, "Not set");
      plan.changed.push_back({.data_row = row + 1,
                              .column = col,
                              .new_value = "Not set",
                              .fix = "empty value written as Not set"});
    }
  } else if (kind == "blanks" && action == "set_aside") {
    for (int64_t row : issue.row_idx) SetAside(plan, row, col + ": empty");
  } else if (kind == "date_order" && action == "set_aside") {
    const DateEvidence evidence = DateBuckets(analysis.parsed, col);
    for (size_t row = 0; row < evidence.classes.size(); ++row) {
      const int c = evidence.classes[row];
      // Rows of the ambiguous class always go aside, and so do those that fit only the order not
      // recommended. With `day_first` recommended, `kDateMonthOnly` rows are set aside and
      // `kDateDayOnly` rows stay.
      if (c == kDateAmbiguous || (c == kDateMonthOnly && issue.recommended == "day_first") ||
          (c == kDateDayOnly && issue.recommended == "month_first")) {
        SetAside(plan, static_cast<int64_t>(row), col + ": could be read as two different dates");
      }
    }
  } else if ((kind == "row_counter" || kind == "unnamed_column") && action == "drop") {
    dropped.insert(col);
  } else if (kind == "mixed_currency") {
    MixedCurrency(issue, decision, cleaned, defs, plan);
  }
  return dropped;
}

// The one type the definitions of `columns` share, or DOUBLE.
std::string SharedType(const std::vector<ColumnDef>& defs,
                       const std::vector<std::string>& columns) {
  // The set collapses equal types: BIGINT and BIGINT give BIGINT, BIGINT and DOUBLE give DOUBLE.
  // Names without a definition add nothing, so an empty set also ends as DOUBLE.
  std::set<std::string> types;
  for (const std::string& column : columns) {
    for (const ColumnDef& def : defs) {
      if (def.original_name == column) {
        types.insert(def.duck_db_type);
        break;
      }
    }
  }
  return types.size() == 1 ? *types.begin() : "DOUBLE";
}

// Unpivots the kept rows and rebuilds the definitions to match: the id columns first, then the
// period and its `_no` column, then one column per measure, or a single value column when the
// layout has no measures.
void ReshapeRows(const Json& layout, const std::string& period, const std::string& value,
                 Plan& plan) {
  try {
    plan.rows = files::load::Unpivot(plan.rows, layout, period, value);
  } catch (const files::load::ReshapeNameError& e) {
    // Turned into a DecisionError so that the caller can tie the message to the `period_name`
    // parameter.
    throw DecisionError("period_name", e.what());
  }
  std::vector<ColumnDef> defs;
  auto lookup = [&](const Json& key) { return layout.contains(key) ? layout[key] : Json(); };
  for (const std::string& name : files::load::LayoutStrings(lookup("id_columns"))) {
    for (const ColumnDef& def : plan.cols) {
      if (def.original_name == name) {
        defs.push_back(def);
        break;
      }
    }
  }
  defs.push_back(
      {.original_name = period, .name = period, .duck_db_type = "VARCHAR", .nullable = false});
  defs.push_back({.original_name = period + "_no",
                  .name = period + "_no",
                  .duck_db_type = "BIGINT",
                  .nullable = false});
  std::optional<files::load::MeasureList> measures = files::load::Measures(lookup("measures"));
  if (measures && !measures->empty()) {
    for (const auto& [measure, columns] : *measures) {
      const std::string name = files::load::SafeMeasureName(measure);
      defs.push_back({.original_name = name,
                      .name = name,
                      .duck_db_type = SharedType(plan.cols, columns),
                      .nullable = true});
    }
  } else {
    defs.push_back({.original_name = value,
                    .name = value,
                    .duck_db_type =
                        SharedType(plan.cols, files::load::LayoutStrings(lookup("period_columns"))),
                    .nullable = true});
  }
  // Replaced only at the end, because the id columns and `SharedType` above still read the old
  // definitions.
  plan.cols = std::move(defs);
  plan.reshaped = true;
}

std::string TrimmedOr(std::string_view text, std::string_view fallback) {
  std::string_view trimmed = TrimSpace(text);
  return std::string(trimmed.empty() ? fallback : trimmed);
}

// The set-aside rows of `cleaned` (those of the quarantine within the data) into the plan's
// side table, with their indexes and their numbers in the file.
void KeepAside(const Rows& cleaned, Plan& plan) {
  // The map yields indexes in ascending order, which is the order `AsideRow` needs for its binary
  // search. Indexes outside the data are skipped here but stay in the quarantine.
  for (const auto& [index, reasons] : plan.quarantine) {
    if (index >= 0 && static_cast<size_t>(index) < cleaned.Len()) plan.aside_idx.push_back(index);
  }
  std::vector<size_t> indexes(plan.aside_idx.begin(), plan.aside_idx.end());
  plan.aside = cleaned.Select(indexes);
  plan.aside.num.emplace();
  for (size_t index : indexes) plan.aside.num->push_back(cleaned.RowNum(index));
}

// `rows` with only the rows at `kept` (ascending), moved down within the table rather than
// copied into another, so that a large file's cells are not held twice. Each row keeps its
// number in the file, so that a row the load rejects is named by its own number.
Rows KeepOnly(Rows rows, const std::vector<size_t>& kept) {
  if (kept.size() == rows.Len()) return rows;
  std::vector<int64_t> numbers;
  numbers.reserve(kept.size());
  // Since `kept` ascends, `from` is never below `to`, so no row is overwritten before it has been
  // read. With kept 0, 2, 3, row 2 moves to 1 and then row 3 to 2. The numbers are collected first
  // and stored after the loop, because `RowNum` must still answer for the old positions.
  for (size_t to = 0; to < kept.size(); ++to) {
    const size_t from = kept[to];
    numbers.push_back(rows.RowNum(from));
    if (from == to) continue;
    files::core::CellTable::ConstRow cells = std::as_const(rows.data)[from];
    std::copy(cells.begin(), cells.end(), rows.data[to].begin());
  }
  rows.data.resize(kept.size());
  rows.num = std::move(numbers);
  return rows;
}

}  // namespace

std::optional<Decision> EffectiveDecision(const Issue& issue, const Decisions& decisions) {
  auto stored = decisions.find(issue.id);
  if (stored != decisions.end() && !stored->second.action.empty()) {
    return Decision(stored->second.action, stored->second.params, stored->second.by);
  }
  // Having no decision is what makes `MakePlan` list the issue as undecided; the recommendation of
  // such an issue is never applied by itself.
  if (issue.HasOptions() && issue.group == "needs") return std::nullopt;
  return Decision(issue.HasOptions() ? issue.recommended : "", {}, "auto");
}

double ParseRate(std::string_view text) {
  std::string cleaned;
  for (char c : TrimSpace(text)) {
    if (c != ',') cleaned += c;
  }
  double rate = 0;
  const char* end = cleaned.data() + cleaned.size();
  auto [ptr, error] = std::from_chars(cleaned.data(), end, rate);
  // `ptr != end` turns down text after the number, such as "83.20 x", and `!(rate > 0)` also
  // catches NaN, which `rate <= 0` would let through. "1,250.5" gives 1250.5.
  if (cleaned.empty() || error != std::errc() || ptr != end || !(rate > 0) || rate > kMaxRate) {
    throw DecisionError("rate", std::string(kRateReason));
  }
  return rate;
}

bool OverrideTruthy(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  // Only these two exact spellings count, so "True" and "yes" are false, as are null, arrays and
  // objects.
  if (value.is_string()) return value == "true" || value == "1";
  return false;
}

CurrencyColumnNames CurrencyColumn(const std::vector<ColumnDef>& cols, std::string_view column) {
  std::string base = "currency";
  for (const ColumnDef& def : cols) {
    if (def.original_name == column) {
      base = def.name + "_currency";
      break;
    }
  }
  auto taken = [&](const std::string& name) {
    return std::any_of(cols.begin(), cols.end(),
                       [&](const ColumnDef& d) { return d.name == name; });
  };
  // If `amount_currency` is already a loaded name, `amount_currency_2` is tried next, then `_3`,
  // until one is free.
  std::string loaded = base;
  for (int n = 2; taken(loaded); ++n) loaded = absl::StrFormat("%s_%d", base, n);
  return {.loaded = loaded, .in_rows = std::string(column) + " (currency)"};
}

const files::core::Rows* Plan::AsideRow(int64_t index, size_t& at) const {
  // Relies on `aside_idx` being ascending. `at` is left untouched when the index is not found.
  auto it = std::lower_bound(aside_idx.begin(), aside_idx.end(), index);
  if (it == aside_idx.end() || *it != index) return nullptr;
  at = static_cast<size_t>(it - aside_idx.begin());
  return &aside;
}

std::vector<QuarantineRow> Plan::QuarantineRows() const {
  std::vector<QuarantineRow> out;
  for (const auto& [row, reasons] : quarantine) {
    // The index plus one is a fallback for a row outside the data, which also keeps empty values.
    // A row found in the side table takes its number in the file instead.
    QuarantineRow qrow{.data_row = row + 1, .reason = absl::StrJoin(reasons, "; ")};
    size_t at = 0;
    if (const files::core::Rows* rows = AsideRow(row, at)) {
      qrow.data_row = rows->RowNum(at);
      qrow.values = rows->Map(at);
    }
    out.push_back(std::move(qrow));
  }
  return out;
}

std::shared_ptr<const Plan> MakePlan(const Analysis& analysis, const Decisions& decisions) {
  auto plan = std::make_shared<Plan>();
  const files::core::Parsed& parsed = analysis.parsed;
  plan->read = static_cast<int64_t>(parsed.rows.Len());

  std::vector<Decision> effective;
  files::quality::Decisions fix_actions;
  std::set<std::string> blank_words;
  for (const Issue& issue : analysis.issues) {
    std::optional<Decision> decision = EffectiveDecision(issue, decisions);
    if (!decision) {
      plan->undecided.push_back(issue.id);
      // An undecided issue still gets an empty decision, so that `effective[i]` belongs to
      // `analysis.issues[i]` in the loops below.
      decision.emplace();
    }
    if (issue.engine) {
      if (std::optional<std::string> action = FixAction(issue, *decision)) {
        fix_actions[issue.id] = *action;
      }
    }
    if (issue.kind == "missing_words" && decision->action == "blank") {
      blank_words.insert(issue.column);
    }
    effective.push_back(std::move(*decision));
  }

  std::map<std::string, std::string, std::less<>> types;
  for (const auto& guess : parsed.columns) types.emplace(guess.original_name, guess.duck_db_type);
  files::quality::FixResult fixes = files::quality::ApplyFixes(parsed, fix_actions, types);
  // An alias for the fix step's rows, edited in place from here until they are moved into the
  // plan.
  Rows& cleaned = fixes.rows;
  plan->quarantine = std::move(fixes.quarantine);
  plan->changed.reserve(fixes.changes.size());
  for (auto& change : fixes.changes) {
    plan->changed.push_back({.data_row = change.data_row,
                             .column = std::move(change.column),
                             .old_value = std::move(change.old_value),
                             .new_value = std::move(change.new_value),
                             .fix = std::move(change.fix)});
  }
  fixes.changes = {};
  for (const auto& [column, over] : fixes.column_overrides) plan->overrides[column] = over;

  std::vector<ColumnDef> defs = Definitions(analysis, fixes, blank_words, *plan);
  std::set<std::string> dropped;
  for (size_t i = 0; i < analysis.issues.size(); ++i) {
    dropped.merge(
        OwnRowDecisions(analysis, analysis.issues[i], effective[i], cleaned, defs, *plan));
  }
  if (!dropped.empty()) {
    // Definitions go only after every issue has had its turn, so `CurrencyColumn` can still find a
    // column that another issue drops. The cells stay in the rows.
    std::erase_if(defs, [&](const ColumnDef& def) { return dropped.contains(def.original_name); });
  }

  for (size_t i = 0; i < analysis.issues.size(); ++i) {
    if (analysis.issues[i].kind != "total_rows" || effective[i].action != "exclude") continue;
    for (int64_t row : parsed.total_row_indexes) {
      // Runs after all quarantining, so a total row that was also set aside stays in the
      // quarantine and is not counted in both groups.
      if (plan->quarantine.contains(row)) continue;
      if (std::find(plan->exclude_idx.begin(), plan->exclude_idx.end(), row) ==
          plan->exclude_idx.end()) {
        plan->exclude_idx.push_back(row);
      }
    }
  }
  std::sort(plan->exclude_idx.begin(), plan->exclude_idx.end());

  std::vector<size_t> kept;
  const std::set<int64_t> excluded(plan->exclude_idx.begin(), plan->exclude_idx.end());
  for (size_t row = 0; row < cleaned.Len(); ++row) {
    const auto index = static_cast<int64_t>(row);
    if (!plan->quarantine.contains(index) && !excluded.contains(index)) kept.push_back(row);
  }
  if (!plan->exclude_idx.empty()) {
    std::vector<size_t> indexes(plan->exclude_idx.begin(), plan->exclude_idx.end());
    plan->excluded = cleaned.Select(indexes);
  }
  // The excluded and set-aside rows must be copied out before `KeepOnly`, which takes over the
  // table and overwrites their cells.
  KeepAside(cleaned, *plan);
  const size_t ready = kept.size();
  plan->rows = KeepOnly(std::move(cleaned), kept);
  plan->cols = std::move(defs);
  plan->totals = static_cast<int64_t>(plan->exclude_idx.size());
  plan->set_aside = static_cast<int64_t>(plan->quarantine.size());
  // Taken before the reshape, so it counts rows of the file, not rows of the unpivoted table.
  plan->ready = static_cast<int64_t>(ready);

  for (size_t i = 0; i < analysis.issues.size(); ++i) {
    const Issue& issue = analysis.issues[i];
    if (issue.kind != "periods_in_columns" || effective[i].action != "apply" ||
        analysis.reshape.is_null()) {
      continue;
    }
    ReshapeRows(analysis.reshape, TrimmedOr(ParamOf(effective[i], "period_name"), "period"),
                TrimmedOr(ParamOf(effective[i], "value_name"), "value"), *plan);
    // There is one layout for the whole analysis, and unpivoting a second time would look for
    // columns that are already gone, so the first applied issue ends the loop.
    break;
  }
  plan->changes = static_cast<int64_t>(plan->changed.size());
  return plan;
}

}  // namespace ks::imports
