// The small summary of a read file that a later upload of the same data is
// compared with, and that comparison: columns added, removed, renamed or
// retyped (and whether the change breaks questions built on the earlier
// file), the row count and numeric totals, new and vanished category values,
// and the date range of each date column.
#include <absl/container/flat_hash_set.h>

#include <algorithm>
#include <any>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "base/parallel.h"
#include "files/core/number_forms.h"
#include "files/core/text_forms.h"
#include "files/core/unicode.h"
#include "files/quality/analyse.h"
#include "files/quality/check_helpers.h"
#include "files/quality/checks.h"
#include "files/quality/fuzzy.h"
#include "files/quality/profile.h"

namespace ks::files::quality {
namespace {

// Inclusive: a text column with 2,000 distinct values keeps its list and one with 2,001 does not,
// after which Categories has nothing to compare for it.
constexpr double kMaxValuesDistinct = 2000;
constexpr double kMinRenameRatio = 0.8;
constexpr size_t kMaxCategoryExamples = 8;
constexpr size_t kMaxValuesThreads = 16;
// Compare reads "type", "sum", "min", "max" and "looks_like_code" back from the earlier summary,
// so renaming one of these here would make it appear absent in summaries made before.
constexpr const char* kSummaryKeys[] = {"type", "filled_pct", "distinct",       "sum",
                                        "min",  "max",        "looks_like_code"};

// The pointer form of any_cast yields null for an empty or differently typed `any` instead of
// throwing. The result is borrowed from the shared_ptr inside `parsed` and must not be used after
// that evidence is released.
const Internals* InternalsOf(const core::Parsed& parsed) {
  const auto* held = std::any_cast<std::shared_ptr<Evidence>>(&parsed.internal);
  return held != nullptr && *held != nullptr ? &(*held)->internals : nullptr;
}

bool Personal(const Json& column_profile) {
  const Json& personal = Field(column_profile, "personal_data");
  return personal.is_object() && Truthy(Field(personal, "personal"));
}

// The distinct filled cells of a column, trimmed, in byte order.
Json DistinctValues(const Internals& internals, const std::string& name) {
  // Holds views, so only the distinct values are copied into strings and not every cell. A column
  // unknown to either the filled masks or the rows gives an empty array.
  absl::flat_hash_set<std::string_view> seen;
  auto filled = internals.filled.find(name);
  const int col = internals.rows->Col(name);
  if (filled != internals.filled.end() && col >= 0) {
    const Mask& mask = filled->second;
    for (size_t row = 0; row < mask.size() && row < internals.rows->Len(); ++row) {
      if (mask[row]) seen.insert(core::TrimSpace(internals.rows->data[row][col]));
    }
  }
  std::vector<std::string> values(seen.begin(), seen.end());
  // Hash set order is not stable between runs; sorting makes the same data give the same summary.
  std::sort(values.begin(), values.end());
  return Json(std::move(values));
}

// A summary's column names in order and its column summaries by name.
struct SummaryColumns {
  std::vector<std::string> names;
  // Points into the summary JSON given to ColumnsOf, which must outlive this struct and stay
  // unmodified.
  std::map<std::string, const Json*, std::less<>> by_name;

  // A missing column, or one whose entry is not an object, reads as an empty object, so callers
  // can look up fields without testing first.
  const Json& Of(std::string_view name) const {
    static const Json kEmpty = Json::object();
    auto it = by_name.find(name);
    return it == by_name.end() || !it->second->is_object() ? kEmpty : *it->second;
  }
  bool Has(std::string_view name) const { return by_name.contains(name); }
};

SummaryColumns ColumnsOf(const Json& summary) {
  SummaryColumns out;
  const Json& columns = Field(summary, "columns");
  if (!columns.is_object()) return out;
  for (const auto& [name, column] : columns.items()) {
    out.names.push_back(name);
    out.by_name.emplace(name, &column);
  }
  return out;
}

// A missing type becomes "", so two columns that both lack one count as having the same type.
std::string TypeOf(const Json& column_summary) {
  const Json& type = Field(column_summary, "type");
  if (type.is_string()) return type.get<std::string>();
  return type.is_null() ? "" : core::ValueText(type);
}

bool Numeric(std::string_view type) { return type == "BIGINT" || type == "DOUBLE"; }
// The types whose columns can be summed or ordered by date; CompareSchema treats losing one of
// them as breaking.
bool Typed(std::string_view type) { return Numeric(type) || type == "DATE"; }

std::set<std::string> StringSet(const Json& value) {
  std::set<std::string> out;
  if (!value.is_array()) return out;
  for (const Json& member : value) out.insert(core::ValueText(member));
  return out;
}

// std::set_difference requires both inputs sorted in the same order, which std::set guarantees;
// the result is sorted as well.
std::vector<std::string> SetMinus(const std::set<std::string>& a, const std::set<std::string>& b) {
  std::vector<std::string> out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

// Decoded to code points so that the name similarity compares characters: an accented letter
// counts once, not once per byte.
std::u32string LowerChars(std::string_view text) {
  const std::string lower = core::LowerText(text);
  std::u32string out;
  for (size_t pos = 0; pos < lower.size();) {
    const core::DecodedChar d = core::DecodeUtf8(lower, pos);
    out.push_back(d.ch);
    pos += d.len;
  }
  return out;
}

// `name` must be in `names`: otherwise std::find returns end(), and erasing that is undefined.
// CompareSchema passes names it has just taken from the same lists.
void EraseName(std::vector<std::string>& names, const std::string& name) {
  names.erase(std::find(names.begin(), names.end(), name));
}

// `base` must not be 0. It is separate from `before` so that a caller can pass the absolute value
// and keep the sign meaning up or down: from -200 to -100 over a base of 200 is +50, while a base
// of -200 would give -50.
Json ChangePct(double before, double now, double base) {
  return core::RoundHalfEven(1, (now - before) * 100 / base);
}

// The schema part of the comparison, and its change texts.
struct SchemaChanges {
  std::vector<std::string> breaking, compatible;
  Json added = Json::array(), removed = Json::array(), renamed = Json::array(),
       type_changes = Json::array();
};

// Columns are matched by exact name first. What is left over on both sides is then paired up as
// renames, and each pair leaves both lists, so a renamed column is not reported again as missing
// and new.
SchemaChanges CompareSchema(const SummaryColumns& before, const SummaryColumns& now) {
  std::vector<std::string> removed, added;
  for (const std::string& name : before.names) {
    if (!now.Has(name)) removed.push_back(name);
  }
  for (const std::string& name : now.names) {
    if (!before.Has(name)) added.push_back(name);
  }
  std::vector<std::pair<std::string, std::string>> renames;
  // Loops over a copy because a match erases from `removed` inside the loop.
  for (const std::string& old_name : std::vector<std::string>(removed)) {
    const std::u32string old_chars = LowerChars(old_name);
    std::string best;
    double best_ratio = -1;
    for (const std::string& candidate : added) {
      const double ratio = SeqRatio(old_chars, LowerChars(candidate));
      // Strictly greater, so on equal ratios the candidate that comes first in the new file wins.
      if (ratio > best_ratio) {
        best = candidate;
        best_ratio = ratio;
      }
    }
    // Only the closest name is tested; if its type differs, the old column stays removed and the
    // next closest is not tried. `best` is empty when no added column is left.
    if (best.empty() || best_ratio < kMinRenameRatio ||
        TypeOf(before.Of(old_name)) != TypeOf(now.Of(best))) {
      continue;
    }
    renames.emplace_back(old_name, best);
    EraseName(removed, old_name);
    // Takes the new name out of play, so two old columns cannot both claim it; the one earlier in
    // the old file chooses first.
    EraseName(added, best);
  }

  SchemaChanges out;
  for (const std::string& name : now.names) {
    if (!before.Has(name)) continue;
    const std::string from = TypeOf(before.Of(name)), to = TypeOf(now.Of(name));
    if (from == to) continue;
    // Only a change from a number or date to text breaks: BIGINT to VARCHAR does, while BIGINT to
    // DOUBLE, VARCHAR to DATE and DATE to BIGINT are listed as compatible.
    const bool breaking = Typed(from) && to == "VARCHAR";
    out.type_changes.push_back(
        {{"column", name}, {"from", from}, {"to", to}, {"breaking", breaking}});
    (breaking ? out.breaking : out.compatible)
        .push_back(name + " changed from " + from + " to " + to);
  }
  for (const std::string& name : removed) {
    const Json& column = before.Of(name);
    // A vanished text column breaks only when it looked like a code; a vanished number or date
    // column always does.
    const bool breaking = Typed(TypeOf(column)) || Truthy(Field(column, "looks_like_code"));
    (breaking ? out.breaking : out.compatible).push_back(name + " is missing");
    out.removed.push_back(name);
  }
  for (const std::string& name : added) {
    out.compatible.push_back(name + " is new");
    out.added.push_back(name);
  }
  for (const auto& [from, to] : renames) {
    out.compatible.push_back(from + " looks renamed to " + to);
    out.renamed.push_back({{"from", from}, {"to", to}});
  }
  return out;
}

Json Totals(const SummaryColumns& before, const SummaryColumns& now) {
  Json out = Json::array();
  for (const std::string& name : now.names) {
    if (!before.Has(name)) continue;
    const Json &earlier = before.Of(name), &current = now.Of(name);
    // Adding up codes means nothing, so those columns are left out. The earlier sum is the divisor
    // of the percentage, hence the test on it but not on the current one.
    if (!Numeric(TypeOf(earlier)) || !Numeric(TypeOf(current)) ||
        Truthy(Field(current, "looks_like_code")) || !Truthy(Field(earlier, "sum"))) {
      continue;
    }
    const double was = Num(Field(earlier, "sum")), is = Num(Field(current, "sum"));
    out.push_back({{"column", name},
                   {"before", was},
                   {"now", is},
                   {"change_pct", ChangePct(was, is, std::abs(was))}});
  }
  return out;
}

Json FirstOf(const std::vector<std::string>& values) {
  return Json(std::vector<std::string>(
      values.begin(), values.begin() + std::min(values.size(), kMaxCategoryExamples)));
}

Json Categories(const SummaryColumns& before, const SummaryColumns& now) {
  Json out = Json::array();
  for (const std::string& name : now.names) {
    const Json &earlier = before.Of(name), &current = now.Of(name);
    // This also covers columns absent from the earlier file, as Of returns an empty object for
    // them. Summarise writes "values" for text columns alone, and not for personal ones or those
    // with too many distinct values.
    if (!earlier.contains("values") || !current.contains("values")) continue;
    const std::set<std::string> was = StringSet(earlier["values"]),
                                is = StringSet(current["values"]);
    const std::vector<std::string> added = SetMinus(is, was), missing = SetMinus(was, is);
    if (added.empty() && missing.empty()) continue;
    // The counts are complete while the examples stop at eight. Going from {A, B} to {B, C} gives
    // one new value, C, and one missing, A.
    out.push_back({{"column", name},
                   {"new", added.size()},
                   {"new_examples", FirstOf(added)},
                   {"missing", missing.size()},
                   {"missing_examples", FirstOf(missing)}});
  }
  return out;
}

// Ranges are listed even when unchanged. The bounds are passed on as the summary holds them, so a
// column without a readable date keeps its nulls.
Json DateRanges(const SummaryColumns& before, const SummaryColumns& now) {
  Json out = Json::array();
  for (const std::string& name : now.names) {
    if (!before.Has(name)) continue;
    const Json &earlier = before.Of(name), &current = now.Of(name);
    if (TypeOf(earlier) != "DATE" || TypeOf(current) != "DATE") continue;
    out.push_back({{"column", name},
                   {"before", Json::array({Field(earlier, "min"), Field(earlier, "max")})},
                   {"now", Json::array({Field(current, "min"), Field(current, "max")})}});
  }
  return out;
}

IssueRec SchemaIssue(const std::string& change, bool breaking) {
  IssueContent content;
  content.title = "Compared with last upload: " + change;
  content.detail =
      breaking ? "Questions and reports built on the earlier file expect this column as it was."
               : "A compatible change, noted so it is not a surprise.";
  // The change text is part of the id passed on, so rewording a text in CompareSchema also alters
  // the id of its issue.
  return NewIssue("schema." + change, "schema_change", "consistency", breaking ? "high" : "info",
                  std::move(content));
}

}  // namespace

// A value that is not an array gives nullopt, an empty array an empty list. Null members become ""
// instead of being dropped, so positions still match the input.
std::optional<std::vector<std::string>> StrList(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const Json& member : value) {
    if (member.is_string()) {
      out.push_back(member.get<std::string>());
    } else {
      out.push_back(member.is_null() ? "" : core::ValueText(member));
    }
  }
  return out;
}

Json Summarise(const core::Parsed& parsed) {
  const Json& profile = parsed.profile;
  const Internals* internals = InternalsOf(parsed);
  const std::vector<std::string> names = ProfileNames(profile);
  // The values of the text columns that keep them, each read over every row:
  // worked out in parallel, one column per task.
  std::vector<std::optional<Json>> values(names.size());
  if (internals != nullptr) internals->rows->Col("");  // builds the name index before the tasks
  const ColumnProfiles column_profiles(profile);
  // A task writes only to its own slot of `values`, which was sized beforehand, so no lock is
  // needed; the rest of what it touches is shared and must only be read.
  ParallelFor(names.size(), kMaxValuesThreads, [&](size_t idx) {
    const Json& column_profile = column_profiles.Of(names[idx]);
    const Json& type = Field(column_profile, "type");
    const double distinct = Num(Field(column_profile, "distinct"));
    // The cheap tests come before the scan of all rows. A column marked as personal gets no value
    // list, so its cells do not end up in a summary that is kept for later comparison. Without the
    // internals there are no rows to read, and no column gets a list.
    if (type.is_string() && type.get<std::string>() == "VARCHAR" && distinct > 0 &&
        distinct <= kMaxValuesDistinct && internals != nullptr && !Personal(column_profile)) {
      values[idx] = DistinctValues(*internals, names[idx]);
    }
  });
  // The names are the profile's distinct keys: appended directly, as setting
  // them one by one would search the names already there each time.
  Json columns = Json::object();
  auto& column_list = columns.get_ref<Json::object_t&>();
  column_list.reserve(names.size());
  for (size_t idx = 0; idx < names.size(); ++idx) {
    const Json& column_profile = column_profiles.Of(names[idx]);
    Json column = Json::object();
    // A key the profile lacks is still written, with the value Field gives for it, so each column
    // summary has the same keys; "values" alone is optional.
    for (const char* key : kSummaryKeys) column[key] = Field(column_profile, key);
    if (values[idx]) column["values"] = std::move(*values[idx]);
    column_list.emplace_back(names[idx], std::move(column));
  }
  Json summary = {{"rows", Field(profile, "rows")},
                  {"columns", std::move(columns)},
                  {"filename", parsed.filename}};
  if (!parsed.sheet.empty()) summary["sheet"] = parsed.sheet;
  return summary;
}

// `baseline` is the stored record around an earlier summary, while `summary` is the bare result of
// Summarise. If the baseline holds no columns, all current columns count as new.
Comparison Compare(const Json& baseline, const Json& summary) {
  const Json& earlier = Field(baseline, "summary");
  const SummaryColumns before = ColumnsOf(earlier);
  const SummaryColumns now = ColumnsOf(summary);
  SchemaChanges schema = CompareSchema(before, now);

  const Json& rows_before = Field(earlier, "rows");
  const Json& rows_now = Field(summary, "rows");
  const double was = Num(rows_before);
  Json rows = {{"before", rows_before},
               {"now", rows_now},
               {"change_pct", was == 0 ? Json() : ChangePct(was, Num(rows_now), was)}};

  Comparison out;
  for (const std::string& change : schema.breaking) out.issues.push_back(SchemaIssue(change, true));
  for (const std::string& change : schema.compatible) {
    out.issues.push_back(SchemaIssue(change, false));
  }
  // Depends on the schema alone: one breaking change fails, any other schema change warns. Row
  // counts, totals, categories and date ranges are recorded but neither alter the status nor raise
  // issues here.
  const char* status = !schema.breaking.empty()     ? "fail"
                       : !schema.compatible.empty() ? "warning"
                                                    : "pass";
  std::string label = status;
  // Plain ASCII arithmetic, which works because the three status words start with a lower-case
  // letter: "fail" becomes "Fail".
  label[0] = static_cast<char>(label[0] - 'a' + 'A');
  out.record = {{"baseline",
                 {{"filename", Field(baseline, "filename")},
                  {"loaded_at", Field(baseline, "created_at")},
                  {"dataset_id", Field(baseline, "dataset_id")}}},
                {"schema",
                 {{"status", status},
                  {"status_label", label},
                  {"breaking", schema.breaking},
                  {"compatible", schema.compatible},
                  {"added", std::move(schema.added)},
                  {"removed", std::move(schema.removed)},
                  {"renamed", std::move(schema.renamed)},
                  {"type_changes", std::move(schema.type_changes)}}},
                {"rows", std::move(rows)},
                {"totals", Totals(before, now)},
                {"categories", Categories(before, now)},
                {"date_ranges", DateRanges(before, now)}};
  return out;
}

}  // namespace ks::files::quality
