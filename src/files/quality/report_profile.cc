/*
 * Finds the rows and columns that need special reading and builds the column records the quality
 * report shows. PersonalColumns reads the personal flags out of a file profile, and both
 * MaskPersonalExamples and ProfileForReport start from its result, so they agree on which columns
 * to mask. RepeatedRows works on the table instead: it hashes the rows in parallel, then finds
 * repeats in one sequential pass. KeyColumn chooses by the figures in the profile.
 */
#include "files/quality/report_profile.h"

#include <absl/container/flat_hash_set.h>
#include <absl/hash/hash.h>
#include <absl/strings/match.h>
#include <absl/types/span.h>

#include <algorithm>
#include <vector>

#include "base/parallel.h"
#include "files/core/number_forms.h"
#include "files/quality/personal.h"
#include "files/quality/profile.h"

namespace ks::files::quality {
namespace {

constexpr size_t kMaskKeep = 4;

bool Personal(const Json& column_profile) {
  const auto found = column_profile.find("personal_data");
  return found != column_profile.end() && found->is_object() &&
         Truthy(found->value("personal", Json()));
}

// The display text of a value, masked.
std::string Masked(const Json& value) { return MaskValue(core::ValueText(value), kMaskKeep); }

// A quoted example value without its quotes, masked.
std::string MaskedUnquoted(const Json& value) {
  std::string_view text;
  // The text needs a named local: the view below points into it and is still read by MaskValue at
  // the end.
  const std::string display = core::ValueText(value);
  text = display;
  while (!text.empty() && (text.front() == '\'' || text.front() == '"')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == '\'' || text.back() == '"')) text.remove_suffix(1);
  return MaskValue(text, kMaskKeep);
}

constexpr size_t kRowsPerHashTask = 50'000;
constexpr unsigned kMaxHashThreads = 8;

// The hash of each of the first hashes.size() rows, over all its cells.
void RowHashes(const core::Rows& rows, std::vector<size_t>& hashes) {
  auto hash_range = [&](size_t begin, size_t end) {
    for (size_t row = begin; row < end; ++row) {
      const auto cells = rows.data[row];
      // Rows that Equal calls the same must hash the same, so the hash covers exactly the cells
      // Equal compares.
      hashes[row] = absl::HashOf(absl::Span<const std::string_view>(cells.data(), cells.size()));
    }
  };
  // Rounds up so that a last partial block gets a task: 120,000 rows give 3 tasks, the third
  // covering rows 100,000 to 119,999. Tasks write separate slots of the vector, so they need no
  // lock.
  const size_t tasks = (hashes.size() + kRowsPerHashTask - 1) / kRowsPerHashTask;
  ParallelFor(tasks, kMaxHashThreads, [&](size_t task) {
    hash_range(task * kRowsPerHashTask, std::min(hashes.size(), (task + 1) * kRowsPerHashTask));
  });
}

}  // namespace

Mask RepeatedRows(const core::Rows& rows, int64_t data_rows) {
  Mask marks(static_cast<size_t>(std::max<int64_t>(data_rows, 0)), false);
  // A table without columns would make all its rows equal, so nothing is marked there.
  if (marks.empty() || rows.cols.empty()) return marks;
  // Marks beyond the rows actually held stay false.
  const size_t count = std::min(marks.size(), rows.Len());
  // Every row is exactly as wide as the columns, so rows compare cell for
  // cell ("AB","C" and "A","BC" differ). Row hashes are worked out first, in
  // parallel; the set then holds row numbers, compared through their cells.
  std::vector<size_t> hashes(count);
  RowHashes(rows, hashes);
  // The set's elements are row numbers, but hashing and equality look through them at the rows.
  // Both functors hold pointers, so hashes and rows must outlive the set.
  struct Hash {
    const std::vector<size_t>* hashes;
    size_t operator()(size_t row) const { return (*hashes)[row]; }
  };
  struct Equal {
    const core::Rows* rows;
    bool operator()(size_t a, size_t b) const {
      const auto left = rows->data[a];
      const auto right = rows->data[b];
      return std::equal(left.begin(), left.end(), right.begin(), right.end());
    }
  };
  absl::flat_hash_set<size_t, Hash, Equal> seen(count, Hash{&hashes}, Equal{&rows});
  for (size_t row = 0; row < count; ++row) {
    // Insertion fails when an equal row is already in the set. Going in row order leaves the first
    // occurrence unmarked: rows A, B, A, A give marks only on the third and fourth.
    if (!seen.insert(row).second) marks[row] = true;
  }
  return marks;
}

std::string KeyColumn(const Json& profile, const std::vector<core::ColumnGuess>& columns) {
  std::string taken;
  double taken_pct = 0;
  const ColumnProfiles column_profiles(profile);
  for (const core::ColumnGuess& guess : columns) {
    const Json& column = column_profiles.Of(guess.original_name);
    const double filled = Num(column.value("filled", Json()));
    const double distinct = Num(column.value("distinct", Json()));
    const double distinct_pct = Num(column.value("distinct_pct", Json()));
    // A key must look like a code, be at least 99% filled and 90% distinct, and still hold at
    // least one repeat. With 1000 filled cells, 980 distinct ones qualify, while 1000 distinct
    // ones do not.
    if (!Truthy(column.value("looks_like_code", Json())) || filled == 0 ||
        Num(column.value("filled_pct", Json())) < 99 || distinct_pct < 90 || !(distinct < filled)) {
      continue;
    }
    // The strict comparison lets the earlier column win a tie.
    if (taken.empty() || distinct_pct > taken_pct) {
      taken = guess.original_name;
      taken_pct = distinct_pct;
    }
  }
  return taken;
}

std::set<std::string, std::less<>> PersonalColumns(const Json& profile) {
  std::set<std::string, std::less<>> names;
  const ColumnProfiles column_profiles(profile);
  for (const std::string& name : ProfileNames(profile)) {
    if (Personal(column_profiles.Of(name))) names.insert(name);
  }
  return names;
}

void MaskPersonalExamples(Issues& issues, const Json& profile) {
  const auto personal = PersonalColumns(profile);
  if (personal.empty()) return;
  for (IssueRec& issue : issues) {
    const Json& column = issue.j.value("column", Json());
    const std::string name = column.is_string() ? column.get<std::string>() : "";
    // The personal-data issue keeps its examples as they are; an issue without a text column gets
    // the name "".
    if (!personal.contains(name) || issue.j.value("kind", Json()) == "personal_data") continue;
    auto examples = issue.j.find("examples");
    if (examples == issue.j.end() || !examples->is_array()) continue;
    for (Json& example : *examples) {
      if (!example.is_object()) continue;
      if (auto value = example.find("value"); value != example.end() && !value->is_null()) {
        *value = MaskedUnquoted(*value);
      }
      if (auto keep = example.find("keep"); keep != example.end()) {
        *keep = Masked(*keep);
        // The list is rebuilt masked, because the variants are spellings of the same personal
        // value. An example with "keep" but no list ends up with an empty one.
        Json variants = Json::array();
        if (auto listed = example.find("variants"); listed != example.end() && listed->is_array()) {
          for (const Json& variant : *listed) variants.push_back(Masked(variant));
        }
        example["variants"] = std::move(variants);
      }
    }
  }
}

Json ProfileForReport(const Json& profile) {
  const auto personal = PersonalColumns(profile);
  Json report = Json::array();
  const ColumnProfiles column_profiles(profile);
  for (const std::string& name : ProfileNames(profile)) {
    const Json& column = column_profiles.Of(name);
    Json record = Json::object();
    for (const auto& [key, value] : column.items()) {
      // Raw example texts and the variant details stay out of the report; the number of groups is
      // added back further down.
      if (key == "variants" || absl::EndsWith(key, "_examples")) continue;
      record[key] = value;
    }
    if (personal.contains(name)) {
      Json tops = Json::array();
      if (auto listed = column.find("top_values"); listed != column.end() && listed->is_array()) {
        for (const Json& top : *listed) {
          if (!top.is_object()) continue;
          tops.push_back({{"value", Masked(top.value("value", Json()))},
                          {"count", top.value("count", Json())}});
        }
      }
      // This must follow the copying loop, since it overwrites the unmasked top values, minimum
      // and maximum copied there.
      record["top_values"] = std::move(tops);
      record["min"] = nullptr;
      record["max"] = nullptr;
    }
    if (auto variants = column.find("variants");
        variants != column.end() && variants->is_object()) {
      record["variant_groups"] = variants->value("groups", Json());
    }
    report.push_back(std::move(record));
  }
  return report;
}

}  // namespace ks::files::quality
