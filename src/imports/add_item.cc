// Loading one decided item into a files source (see source_loads.h).
#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <algorithm>
#include <set>

#include "access/visibility.h"
#include "app/app.h"
#include "app/source_cache.h"
#include "errcodes/error.h"
#include "files/engine/engine.h"
#include "files/quality/personal.h"
#include "files/store/datasets.h"
#include "files/store/times.h"
#include "imports/issue_model.h"
#include "imports/source_loads.h"
#include "imports/source_settings.h"
#include "imports/source_writes.h"

namespace ks::imports {
namespace {

namespace fengine = ks::files::engine;
namespace fstore = ks::files::store;
namespace pfiles = ks::plugins::files;

constexpr size_t kMaxDifferences = 4;
constexpr size_t kMaskKeep = 4;
// The fix that masks a personal column records no personal value.
constexpr std::string_view kMaskFix = "mask personal data";

// Columns of the file whose values the side tables must not keep in clear.
struct ColumnPolicy {
  // Both sets hold column names as the file writes them, since the rows kept aside are looked up
  // by those names. A dropped column leaves no trace in the side tables; a masked one keeps its
  // name and a shortened value.
  std::set<std::string> dropped;
  std::set<std::string> masked;
};

// Reads a loosely typed flag: true, a number other than 0 and a non-empty string count as set,
// whatever the string says. Null, lists and objects count as not set.
bool Truthy(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_string()) return !value.get<std::string>().empty();
  return false;
}

// Combines two sources: the overrides, keyed by column, and the columns about to be loaded. A
// column may land in both sets; dropping then wins, because the users of the policy test `dropped`
// first or work from a column list without it.
ColumnPolicy PolicyOf(const Plan& plan) {
  ColumnPolicy policy;
  for (const auto& [column, override_value] : plan.overrides.items()) {
    if (!override_value.is_object()) continue;
    if (override_value.contains("drop") && Truthy(override_value["drop"])) {
      policy.dropped.insert(column);
    }
    if (override_value.contains("pii") && override_value["pii"].is_string() &&
        !override_value["pii"].get<std::string>().empty()) {
      policy.masked.insert(column);
    }
  }
  // A loaded column marked personal under another name is still masked by its file name.
  for (const files::core::ColumnDef& def : plan.cols) {
    if (!def.pii.empty() || plan.personal.count(def.name) > 0) {
      policy.masked.insert(def.original_name);
    }
  }
  return policy;
}

// An empty value stays empty, so a change from blank to something still shows that the cell was
// blank.
std::string Masked(const std::string& value) {
  return value.empty() ? value : files::quality::MaskValue(value, kMaskKeep);
}

// The columns of `rows` in order, each once, without the dropped ones.
std::vector<std::string> KeptColumns(const files::core::Rows& rows, const ColumnPolicy& policy) {
  std::vector<std::string> columns;
  for (const std::string& column : rows.cols) {
    if (policy.dropped.count(column) > 0) continue;
    // A repeated name keeps its first position. The search is linear, which also preserves the
    // order that a set would lose.
    if (std::find(columns.begin(), columns.end(), column) == columns.end()) {
      columns.push_back(column);
    }
  }
  return columns;
}

// Takes any JSON object type with find(), as rows from the plan and from the engine need not share
// one. A missing or null cell gets no entry at all, while an empty text gets an empty one. Other
// values are printed before masking, so the number 12.5 is handled as the text "12.5".
template <class JsonObject>
std::map<std::string, std::string> KeptValues(const JsonObject& values,
                                              const std::vector<std::string>& columns,
                                              const ColumnPolicy& policy) {
  std::map<std::string, std::string> kept;
  if (!values.is_object()) return kept;
  for (const std::string& column : columns) {
    auto cell = values.find(column);
    if (cell == values.end() || cell->is_null()) continue;
    std::string text = cell->is_string() ? cell->template get<std::string>() : cell->dump();
    kept[column] = policy.masked.count(column) > 0 ? Masked(text) : text;
  }
  return kept;
}

// One error for a source that does not exist, one the user cannot see and one of another plugin,
// so the code does not tell the caller which it was.
Error Refuse3001() { return Fail("KS3-3001"); }

}  // namespace

// Returns "" both when the dataset has no row and when the lookup fails, so callers have a single
// case to test for.
std::string DatasetTable(fstore::Store& files, const Context& ctx, int64_t dataset_id) {
  try {
    std::optional<fstore::RowMap> row =
        files.QueryOne(ctx, "SELECT * FROM _meta_datasets WHERE id=?", {dataset_id});
    return row ? fstore::Str(*row, "table_name") : "";
  } catch (const std::exception&) {  // an unreadable catalogue reads as no table, as a gone one
    return "";
  }
}

// A dataset without loads gives 0 instead of NULL, so the result can always be compared with a
// remembered load id.
int64_t NewestLoadId(fstore::Store& files, int64_t dataset_id) {
  return files.Int(Context(),
                   "SELECT COALESCE(MAX(id), 0) FROM _meta_dataset_loads WHERE dataset_id = ?",
                   {dataset_id});
}

store::Source FilesSourceFor(app::App& app, const store::User& user, int64_t source_id) {
  store::Source source;
  try {
    source = store::FindSource(app.store(), source_id, false);
  } catch (const NotFound&) {
    throw Refuse3001().WithCause(std::current_exception());
  }
  if (!access::CanSee(&user, &source) || source.plugin != "files") throw Refuse3001();
  return source;
}

// Each drop has its own try, so one that fails does not keep the remaining datasets from being
// dropped.
void DropDatasets(app::App& app, const std::vector<int64_t>& ids, const std::string& source_name,
                  const std::string& message, const slog::Logger& log) {
  for (int64_t id : ids) {
    try {
      app.files().Drop(Context(), id);
    } catch (const std::exception& e) {  // the change is made; a copy left behind is only logged
      log.Warn(message, {slog::String("source", source_name), slog::Int("dataset", id),
                         slog::Err("err", e)});
    }
  }
}

// Finds out whether an append that was noted as pending really went in, by comparing load ids:
// with last_load_id 7, a newest id of 8 means it did, and 7 means it did not. Without a pending
// note the settings come back untouched and nothing is written.
store::SourceSettings SettlePendingLoad(app::App& app, const store::Source& source,
                                        const store::SourceSettings& settings,
                                        const slog::Logger& log) {
  std::optional<PendingLoad> pending = PendingOf(settings);
  if (!pending) return settings;
  const int64_t newest = NewestLoadId(app.files().St(), pending->dataset_id);
  store::SourceSettings settled = Settled(settings, *pending, newest);
  // Saved before any dataset is dropped: if saving throws, the older copies are all still there.
  ApplySourceChange(app.store(), source.id, {.settings = settled});
  if (newest > pending->last_load_id) {
    // The append went in, which ends the undo of an earlier replace.
    auto previous = pending->before.find("previous_datasets");
    if (previous != pending->before.end()) {
      DropDatasets(app, DatasetIds(previous->second), source.name,
                   "could not remove an older undo copy", log);
    }
  }
  return settled;
}

// Compares by position, so the same columns in another order are refused. Names must match
// exactly, types only apart from case. Loaded columns a, b against new ones a, c, d give "column 2
// is c, was b; new column d". Returns quietly when everything matches and throws KS3-3014
// otherwise.
void SameColumns(fstore::Store& files, const Context& ctx, int64_t dataset_id,
                 const std::vector<files::core::ColumnDef>& cols) {
  std::optional<fstore::RowMap> row;
  try {
    row = files.QueryOne(ctx, "SELECT * FROM _meta_datasets WHERE id=?", {dataset_id});
  } catch (const std::exception&) {  // a catalogue that cannot be read cannot be added to either
    row.reset();
  }
  if (!row) throw Fail("KS3-3014", "the data to add to is no longer loaded; replace it instead");
  std::vector<nlohmann::json> loaded = fstore::DatasetColumns(*row);
  std::vector<std::string> differences;
  // Runs to the longer of the two lists, so surplus columns on either side are reported too; the
  // flags below keep the shorter list from being read past its end.
  for (size_t pos = 0; pos < std::max(loaded.size(), cols.size()); pos++) {
    const bool has_loaded = pos < loaded.size();
    const bool has_new = pos < cols.size();
    const std::string loaded_name = has_loaded ? loaded[pos].value("name", "") : "";
    const std::string loaded_type = has_loaded ? loaded[pos].value("type", "") : "";
    if (has_loaded && has_new) {
      // A renamed column is reported by name alone; its type is compared only when the names
      // agree.
      if (cols[pos].name != loaded_name) {
        differences.push_back(
            absl::StrFormat("column %d is %s, was %s", pos + 1, cols[pos].name, loaded_name));
      } else if (!absl::EqualsIgnoreCase(cols[pos].duck_db_type, loaded_type)) {
        differences.push_back(absl::StrFormat("%s is %s, was %s", loaded_name,
                                              absl::AsciiStrToLower(cols[pos].duck_db_type),
                                              absl::AsciiStrToLower(loaded_type)));
      }
    } else if (has_loaded) {
      differences.push_back("missing column " + loaded_name);
    } else {
      differences.push_back("new column " + cols[pos].name);
    }
  }
  if (differences.empty()) return;
  if (differences.size() > kMaxDifferences) {
    // Counted before the resize, which would lose the number. Six differences show the first four
    // and then "and 2 more".
    const size_t more = differences.size() - kMaxDifferences;
    differences.resize(kMaxDifferences);
    differences.push_back(absl::StrFormat("and %d more", more));
  }
  throw Fail("KS3-3014",
             absl::StrCat(absl::StrJoin(differences, "; "), ". Choose Replace data instead."));
}

// Gathers what the side tables keep about one load: rows set aside by the plan, rows the engine
// rejected, and changed values. All three go through the same policy, so a new kind of record
// added here must do so as well.
pfiles::SideRecord SideRecordOf(const Plan& plan, const std::vector<fengine::RejectedRow>& rejected,
                                const std::string& file_name) {
  const ColumnPolicy policy = PolicyOf(plan);
  pfiles::SideRecord side;
  side.source_file = file_name;
  side.columns = KeptColumns(plan.aside, policy);
  // Plan indexes count from 0 and the record counts from 1, so index 0 is stored as row 1. An
  // index for which AsideRow finds no row is skipped.
  for (const auto& [index, reasons] : plan.quarantine) {
    size_t at = 0;
    const files::core::Rows* rows = plan.AsideRow(index, at);
    if (rows == nullptr) continue;
    side.set_aside.push_back({index + 1, reasons, KeptValues(rows->Map(at), side.columns, policy)});
  }
  for (const fengine::RejectedRow& row : rejected) {
    // The row number of a rejected row is taken as it stands, without adding 1. Its reasons are
    // joined into one text, so the list has a single entry.
    side.set_aside.push_back({row.row,
                              {absl::StrJoin(row.reasons, "; ")},
                              KeptValues(row.values, side.columns, policy)});
  }
  for (const ValueChange& change : plan.changed) {
    // A change in a dropped column is left out whole, since even its old value would keep data the
    // person chose not to load.
    if (policy.dropped.count(change.column) > 0) continue;
    pfiles::ChangedValue kept{change.data_row, change.column, change.old_value, change.new_value,
                              change.fix};
    if (policy.masked.count(change.column) > 0 && change.fix != kMaskFix) {
      // Both sides are masked: a fix such as trimming leaves the new value almost the same as the
      // old one.
      kept.old_value = Masked(kept.old_value);
      kept.new_value = Masked(kept.new_value);
    }
    side.changes.push_back(std::move(kept));
  }
  return side;
}

}  // namespace ks::imports
