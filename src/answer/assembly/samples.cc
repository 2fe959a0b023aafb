#include "answer/assembly/samples.h"

#include <absl/strings/match.h>
#include <absl/strings/str_join.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "answer/text_date_forms.h"
#include "answer/text_duration_forms.h"
#include "answer/text_number_forms.h"
#include "answer/text_rank_forms.h"

namespace ks::answer {
namespace {

// Live sources: columns with more distinct values than this are not sampled, and a sample
// of one more value than this means too many.
constexpr int kLiveDistinctLimit = 50;
constexpr int kLiveSampleQueries = 40;
// Loaded files: a sample of this many values means too many.
constexpr int kFileSampleLimit = 100;

std::string SampleKey(std::string_view ref, std::string_view column) {
  std::string key(ref);
  key.append(".").append(column);
  return key;
}

// Samples of a live source: the last test's samples, then up to 40 sample queries, each under
// its own time limit, for small text columns the test did not sample.
void SampleLive(const Context& ctx, const plugin::Source& source, const LiveCatalog& live,
                const plugin::Snapshot& snapshot, SampleSet& set) {
  try {
    for (const LiveCatalog::KeyedTable& table : live.ModelCatalog()) {
      if (table.primary_key.empty()) continue;
      Grain grain{.text = "one row per " + absl::StrJoin(table.primary_key, ", ")};
      if (table.primary_key.size() > 1) {
        grain.repeats.assign(table.primary_key.begin(), table.primary_key.end() - 1);
      }
      set.grains[table.ref] = std::move(grain);
    }
  } catch (const std::exception&) {
    // No keys known: the tables simply have no grain.
  }
  for (auto& [key, values] : live.CachedSamples()) set.samples[key] = values;
  int queries = 0;
  for (const plugin::Table& table : snapshot.catalog.tables) {
    std::string ref = plugin::Ref(table);
    for (const plugin::Column& column : table.columns) {
      std::string key = SampleKey(ref, column.name);
      if (set.samples.contains(key) || column.personal || column.kind != plugin::kColumnText) {
        continue;
      }
      bool small = column.distinct_estimate <= kLiveDistinctLimit &&
                   (table.kind == "view" || column.distinct_estimate < 0);
      if (!small || queries >= kLiveSampleQueries) continue;
      ++queries;
      try {
        std::vector<std::string> values = source.Sample(ctx.WithTimeout(kSampleTimeout), ref,
                                                        column.name, kLiveDistinctLimit + 1);
        if (!values.empty() && values.size() <= static_cast<size_t>(kLiveDistinctLimit)) {
          set.samples[key] = std::move(values);
        }
      } catch (const std::exception&) {
        ctx.Check();  // a column whose sample fails stays without samples until the next test
      }
    }
  }
}

// A number column of two values is sampled too: cells of only 0 and 1 make it a yes or no
// flag ("married" kept as a dummy), which no name can say.
bool TwoValuedNumber(const plugin::Column& column) {
  return column.kind == plugin::kColumnNumber && column.distinct_estimate == 2;
}

// Samples and grains of loaded files: every non-personal text column and two-valued number
// column, each sample under its own time limit, and one grain query per table.
void SampleFiles(const Context& ctx, const plugin::Source& source, const plugin::Snapshot& snapshot,
                 SampleSet& set) {
  for (const plugin::Table& table : snapshot.catalog.tables) {
    std::string ref = plugin::Ref(table);
    for (const plugin::Column& column : table.columns) {
      const bool two_valued = TwoValuedNumber(column);
      if (column.personal || (column.kind != plugin::kColumnText && !two_valued)) continue;
      try {
        std::vector<std::string> values =
            source.Sample(ctx.WithTimeout(kSampleTimeout), ref, column.name, kFileSampleLimit);
        if (two_valued) {
          set.samples[SampleKey(ref, column.name)] = std::move(values);
          continue;
        }
        // Too many values to keep as samples still show the form of a column of dates.
        if (const std::string_view form = TextDateForm(values); !form.empty()) {
          set.text_dates[SampleKey(ref, column.name)] = std::string(form);
        }
        if (!values.empty() && values.size() < static_cast<size_t>(kFileSampleLimit)) {
          // Only a whole sample shows that no cell holds a figure in another shape. A cell that
          // repeats the column's name is a header row between sections of rows, which read as
          // numbers would pass unseen.
          const bool header_repeated = std::any_of(
              values.begin(), values.end(),
              [&](const std::string& value) { return absl::EqualsIgnoreCase(value, column.name); });
          std::optional<std::string> unit;
          if (!header_repeated) unit = TextNumberUnit(values);
          if (!header_repeated && !unit) {
            if (const std::string_view times = TextDurationUnit(values, column.name);
                !times.empty()) {
              unit = std::string(times);
            }
          }
          if (!header_repeated && !unit) {
            if (const std::string_view places = TextRankUnit(values, column.name);
                !places.empty()) {
              unit = std::string(places);
            }
          }
          if (unit) {
            set.text_numbers[SampleKey(ref, column.name)] = *std::move(unit);
          }
          set.samples[SampleKey(ref, column.name)] = std::move(values);
        }
      } catch (const std::exception&) {
        // Samples are a hint: a column that cannot be sampled goes without.
        ctx.Check();
      }
    }
    set.grains[ref] = FileGrain(ctx, source, FileKeyColumns(table), table);
  }
}

}  // namespace

SampleSet TakeSamples(const Context& ctx, const plugin::Source& source,
                      const plugin::Snapshot& snapshot, std::string_view kind) {
  SampleSet set;
  if (const auto* live = dynamic_cast<const LiveCatalog*>(&source)) {
    SampleLive(ctx, source, *live, snapshot, set);
  } else if (kind == plugin::kKindFile) {
    SampleFiles(ctx, source, snapshot, set);
  }
  return set;
}

}  // namespace ks::answer
