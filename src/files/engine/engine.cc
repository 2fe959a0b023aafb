#include "files/engine/engine.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <shared_mutex>
#include <utility>

#include "files/load/kept_numbers.h"
#include "files/load/total_rows.h"
#include "files/load/written_currency.h"
#include "files/quality/analyse.h"
#include "files/quality/file_analysis.h"
#include "files/quality/fixes.h"
#include "files/quality/score.h"
#include "files/readers/errors.h"
#include "files/readers/parse.h"
#include "files/store/audit.h"
#include "files/store/datasets.h"
#include "files/store/times.h"

namespace ks::files::engine {
namespace {

namespace core = ks::files::core;
namespace readers = ks::files::readers;
namespace store = ks::files::store;
namespace quality = ks::files::quality;

constexpr size_t kPreviewRows = 5;
// Free bytes a checkpoint may need for its own writes (the metadata and the blocks of the last
// changes); below this it is left for later.
constexpr uint64_t kCheckpointRoom = 64ull << 20;

std::shared_mutex engines_mu;
std::vector<std::shared_ptr<Engine>>& Engines() {  // guarded by engines_mu
  static auto* engines = new std::vector<std::shared_ptr<Engine>>;
  return *engines;
}

// Keeps the busy counter raised for one call.
class BusyScope {
 public:
  explicit BusyScope(std::atomic<int>& counter) : counter_(counter) { counter_.fetch_add(1); }
  ~BusyScope() { counter_.fetch_sub(1); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  std::atomic<int>& counter_;
};

core::Parsed ReadFile(std::string bytes, const std::string& filename, const std::string& sheet,
                      const Context& ctx) {
  core::Parsed parsed;
  try {
    parsed = readers::Parse(std::move(bytes), filename, sheet, nullptr, ctx);
  } catch (const readers::ParseError& e) {
    throw UnreadableError(e.Msg());
  } catch (const ks::InvalidArgument& e) {
    // The tokenizer's fixed-text refusals (a field over the field limit) are about the file.
    throw UnreadableError(e.what());
  }
  return parsed;
}

// Reads, profiles and analyses a file; the grand-total rows found are kept
// as the file's total-row indexes.
core::Parsed ReadAndAnalyse(std::string bytes, const std::string& filename,
                            const std::string& sheet, const Context& ctx) {
  core::Parsed parsed = ReadFile(std::move(bytes), filename, sheet, ctx);
  const quality::FileAnalysis analysis = quality::ProfileAndAnalyse(parsed);
  if (const quality::Evidence* evidence = quality::EvidenceOf(parsed)) {
    for (core::ColumnGuess& guess : parsed.columns) {
      const auto note = evidence->internals.type_notes.find(guess.original_name);
      guess.type_note = note == evidence->internals.type_notes.end() ? "" : note->second;
    }
  }
  for (const ks::files::load::TotalRow& total : analysis.totals)
    parsed.total_row_indexes.push_back(total.row_index);
  return parsed;
}

// The labels of the rows of a table too short for the grand-total check that add up the other
// rows (FindShortTableTotalRows), keyed by the column's name in the file. The rows stay loaded;
// the labels tell the reader not to count such a row as one more of the things listed.
std::map<std::string, std::vector<std::string>> ShortTableTotalLabels(const core::Parsed& parsed) {
  std::vector<std::string> numeric;
  std::vector<std::string> text;
  for (const core::ColumnGuess& guess : parsed.columns) {
    if (guess.duck_db_type == "BIGINT" || guess.duck_db_type == "DOUBLE") {
      numeric.push_back(guess.original_name);
    } else if (guess.duck_db_type == "VARCHAR") {
      text.push_back(guess.original_name);
    }
  }
  const std::vector<ks::files::load::TotalRow> totals =
      ks::files::load::FindShortTableTotalRows(parsed.rows, numeric);
  return ks::files::load::TotalRowLabels(parsed.rows, totals, text);
}

// The issue records of the analysis, or none when they are not a list of records.
nlohmann::ordered_json IssuesOf(const core::Parsed& parsed) {
  const auto issues = parsed.quality.find("issues");
  if (issues == parsed.quality.end() || !issues->is_array()) return nlohmann::ordered_json::array();
  for (const auto& issue : *issues) {
    if (!issue.is_object()) return nlohmann::ordered_json::array();
  }
  return *issues;
}

// The missing-value tokens the reader found for a column, in their order.
std::vector<std::string> NullTokens(const core::Parsed& parsed, const std::string& original) {
  std::vector<std::string> tokens;
  const nlohmann::ordered_json* found = parsed.missing_tokens.Get(original);
  if (found == nullptr) return tokens;
  if (found->is_object()) {
    for (const auto& [token, count] : found->items()) tokens.push_back(token);
  } else if (found->is_array()) {
    for (const auto& token : *found) {
      if (token.is_string()) tokens.push_back(token.get<std::string>());
    }
  }
  return tokens;
}

std::vector<core::ColumnDef> DefinitionsOf(const core::Parsed& parsed) {
  std::vector<core::ColumnDef> defs;
  for (const core::ColumnGuess& guess : parsed.columns) {
    core::ColumnDef def;
    def.original_name = guess.original_name;
    def.name = guess.suggested_name;
    def.duck_db_type = guess.duck_db_type;
    def.nullable = guess.nullable;
    def.null_tokens = NullTokens(parsed, guess.original_name);
    if (!def.null_tokens.empty()) def.nullable = true;
    defs.push_back(std::move(def));
  }
  return defs;
}

// A loader instruction read as a flag: true, a non-zero number, "true" or "1".
bool TruthyOverride(const nlohmann::ordered_json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_string()) return value == "true" || value == "1";
  return false;
}

// The column definitions with the fixes' instructions laid over them;
// dropped columns are left out.
std::vector<core::ColumnDef> WithOverrides(
    std::vector<core::ColumnDef> defs,
    const std::map<std::string, nlohmann::ordered_json, std::less<>>& overrides) {
  std::vector<core::ColumnDef> kept;
  for (core::ColumnDef& def : defs) {
    const auto found = overrides.find(def.original_name);
    if (found == overrides.end() || !found->second.is_object()) {
      kept.push_back(std::move(def));
      continue;
    }
    const nlohmann::ordered_json& o = found->second;
    if (TruthyOverride(o.value("drop", nlohmann::ordered_json()))) continue;
    if (auto type = o.find("duckdb_type"); type != o.end() && type->is_string())
      def.duck_db_type = type->get<std::string>();
    if (auto order = o.find("date_order"); order != o.end() && order->is_string())
      def.date_order = order->get<std::string>();
    if (TruthyOverride(o.value("nullable", nlohmann::ordered_json()))) def.nullable = true;
    if (auto pii = o.find("pii");
        pii != o.end() && pii->is_string() && !pii->get<std::string>().empty()) {
      def.pii = pii->get<std::string>();
      def.is_protected = TruthyOverride(o.value("protected", nlohmann::ordered_json()));
    }
    kept.push_back(std::move(def));
  }
  return kept;
}

// Whether the recommended decisions leave the grand-total rows out.
bool ExcludesTotalRows(const nlohmann::ordered_json& issues, const quality::Decisions& decisions) {
  if (auto found = decisions.find("rows.total_rows");
      found != decisions.end() && found->second == "exclude") {
    return true;
  }
  for (const auto& issue : issues) {
    const auto fix = issue.find("fix");
    if (fix == issue.end() || !fix->is_object()) continue;
    if (fix->value("control", nlohmann::ordered_json()) == "excludeTotalRows" &&
        fix->value("recommended", nlohmann::ordered_json()) == "exclude") {
      return true;
    }
  }
  return false;
}

// Types the text columns that hold numbers on every row loaded once the grand totals and the rows
// set aside are left out. A type the file declares or a fix chose is kept.
void RetypeKeptNumbers(const core::Parsed& parsed, const quality::FixResult& fixed,
                       const core::Rows& kept, std::vector<core::ColumnDef>& defs) {
  std::set<std::string, std::less<>> locked;
  if (parsed.native_types) {
    for (const core::ColumnDef& def : defs) {
      if (parsed.native_types->contains(def.original_name)) locked.insert(def.original_name);
    }
  }
  for (const auto& [name, o] : fixed.column_overrides) {
    if (o.is_object() && o.contains("duckdb_type")) locked.insert(name);
  }
  ks::files::load::TypeKeptNumbers(kept, defs, locked);
}

// A row kept beside a dataset rather than in it.
struct SetAsideRow {
  int64_t row = 0;  // its number in the file
  std::string reason;
  nlohmann::json values;  // column name to cell
};

// The fixed rows split into those to load, those the fixes set aside and the
// grand-total rows left out.
struct RowsToLoad {
  core::Rows load;
  std::vector<SetAsideRow> set_aside;
  std::optional<core::Rows> totals;
};

// The grand-total rows as read, before any fix, with their indexes: the
// candidates to leave out once the fixes have said which rows they set aside.
struct TotalRows {
  std::vector<size_t> indexes;  // sorted, distinct
  core::Rows rows;              // the rows at those indexes, in that order
};

TotalRows TotalsAsRead(const core::Parsed& parsed, bool exclude_totals) {
  TotalRows out;
  if (!exclude_totals) return out;
  for (int64_t index : parsed.total_row_indexes) {
    if (index >= 0 && static_cast<size_t>(index) < parsed.rows.Len())
      out.indexes.push_back(static_cast<size_t>(index));
  }
  std::sort(out.indexes.begin(), out.indexes.end());
  out.indexes.erase(std::unique(out.indexes.begin(), out.indexes.end()), out.indexes.end());
  out.rows = parsed.rows.Select(out.indexes);
  return out;
}

// Moves the fixed rows out of `fixed`, leaving out in place the rows set
// aside and the grand totals, so that the rows are never held twice.
// `numbers` are the rows' numbers in the file as read (Rows::num).
RowsToLoad SplitRows(std::optional<std::vector<int64_t>> numbers, quality::FixResult& fixed,
                     TotalRows totals) {
  RowsToLoad out;
  core::Rows& rows = fixed.rows;
  auto number_of = [&](size_t i) {
    return numbers && i < numbers->size() ? (*numbers)[i] : static_cast<int64_t>(i) + 1;
  };
  std::vector<size_t> left_out;  // total rows not set aside by the fixes
  std::vector<size_t> kept_totals;
  for (size_t t = 0; t < totals.indexes.size(); t++) {
    if (fixed.quarantine.contains(static_cast<int64_t>(totals.indexes[t]))) continue;
    left_out.push_back(totals.indexes[t]);
    kept_totals.push_back(t);
  }
  if (!left_out.empty()) {
    out.totals = kept_totals.size() == totals.indexes.size() ? std::move(totals.rows)
                                                             : totals.rows.Select(kept_totals);
  }
  if (fixed.quarantine.empty() && left_out.empty()) {
    out.load = std::move(rows);
    out.load.num = std::move(numbers);
    return out;
  }
  for (const auto& [index, reasons] : fixed.quarantine) {
    if (index < 0 || static_cast<size_t>(index) >= rows.Len()) continue;
    out.set_aside.push_back({number_of(static_cast<size_t>(index)), absl::StrJoin(reasons, "; "),
                             rows.Map(static_cast<size_t>(index))});
  }
  std::vector<int64_t> kept_numbers;
  size_t kept = 0;
  for (size_t i = 0; i < rows.Len(); i++) {
    if (fixed.quarantine.contains(static_cast<int64_t>(i)) ||
        std::binary_search(left_out.begin(), left_out.end(), i)) {
      continue;
    }
    if (kept != i) {
      core::CellTable::ConstRow from = std::as_const(rows.data)[i];
      std::copy(from.begin(), from.end(), rows.data[kept].begin());
    }
    kept_numbers.push_back(number_of(i));
    kept++;
  }
  rows.data.resize(kept);
  out.load = std::move(rows);
  out.load.num = std::move(kept_numbers);
  return out;
}

// Keeps rows beside the dataset in its set-aside table, as the import
// wizard does, so that they can be counted and downloaded: the rows the
// fixes set aside and the rows the load refused.
void SetAside(store::Store& st, const Context& ctx, const IngestResult& result,
              const std::vector<std::string>& cols, const std::vector<SetAsideRow>& rows,
              const std::string& filename) {
  if (rows.empty()) return;
  std::vector<std::string> names = {"data_row", "reason", "source_file", "set_aside_at", "load_id"};
  size_t fixed = names.size();
  for (const std::string& col : cols) {
    if (std::find(names.begin(), names.end(), col) == names.end()) names.push_back(col);
  }
  std::string now = store::NowIso();
  std::vector<std::vector<nlohmann::json>> out;
  out.reserve(rows.size());
  for (const SetAsideRow& r : rows) {
    std::vector<nlohmann::json> row = {r.row, r.reason, filename, now, result.load_id};
    for (size_t i = fixed; i < names.size(); i++) row.push_back(r.values.value(names[i], ""));
    out.push_back(std::move(row));
  }
  st.AppendByName(ctx, absl::StrFormat("_dq_quarantine_%d", result.dataset_id), names,
                  {"data_row", "load_id"}, out);
}

}  // namespace

UnreadableError::UnreadableError(std::string_view sentence)
    : InvalidArgument(absl::StrCat("the file could not be read: ", std::string(sentence))) {}

std::string KindOf(std::string_view type) {
  std::string upper = absl::AsciiStrToUpper(std::string(type));
  if (absl::StartsWith(upper, "DATE") || absl::StartsWith(upper, "TIME")) return "date";
  if (upper == "BOOLEAN") return "bool";
  if (absl::StrContains(upper, "INT") || upper == "DOUBLE" || upper == "FLOAT" || upper == "REAL" ||
      absl::StartsWith(upper, "DECIMAL") || upper == "HUGEINT") {
    return "number";
  }
  if (upper == "VARCHAR" || upper == "TEXT" || upper.empty()) return "text";
  return "other";
}

nlohmann::ordered_json Preview::ToJson() const {
  nlohmann::ordered_json cols = nlohmann::ordered_json::array();
  for (const PreviewColumn& c : columns) {
    nlohmann::ordered_json col{
        {"name", c.name}, {"original", c.original}, {"type", c.type}, {"kind", c.kind}};
    if (!c.note.empty()) col["note"] = c.note;
    cols.push_back(std::move(col));
  }
  nlohmann::ordered_json out{{"filename", filename}, {"sheets", sheets}, {"sheet", sheet},
                             {"rows", rows},         {"columns", cols},  {"first_rows", first_rows},
                             {"issues", issues}};
  if (!warnings.empty()) out["warnings"] = warnings;
  return out;
}

nlohmann::ordered_json LoadReport::ToJson() const {
  nlohmann::ordered_json out{{"dataset_id", dataset_id}, {"table", table}, {"filename", filename}};
  if (!sheet.empty()) out["sheet"] = sheet;
  out["rows_loaded"] = rows_loaded;
  out["rows_rejected"] = rows_rejected;
  out["rows_set_aside"] = rows_set_aside;
  out["columns"] = columns;
  out["fixes"] = fixes;
  if (!score_before.is_null()) out["score_before"] = score_before;
  if (!score_after.is_null()) out["score_after"] = score_after;
  return out;
}

Engine::Engine(std::unique_ptr<store::Store> store, std::unique_ptr<TypedLoader> loader,
               FreeSpaceFn free_space)
    : store_(std::move(store)), loader_(std::move(loader)), free_space_(std::move(free_space)) {}

std::shared_ptr<Engine> Engine::Open(const std::string& folder, slog::Logger log,
                                     std::unique_ptr<TypedLoader> loader, FreeSpaceFn free_space) {
  auto st = store::Store::Open(folder + "/files.duckdb", std::move(log));
  if (loader == nullptr) loader = NewAppenderLoader();
  if (!free_space) free_space = FreeSpaceOf;
  return std::shared_ptr<Engine>(
      new Engine(std::move(st), std::move(loader), std::move(free_space)));
}

void Engine::GiveBackSpace(const std::string& error) {
  store_->log().Warn("a load ran out of disk space", {slog::String("error", error)});
  // The failed load's blocks are free inside the file; a checkpoint hands them back to the disk.
  // A checkpoint that itself runs out of space would leave the database unusable until a
  // restart, so it is taken only with room to spare; otherwise the next one gives them back.
  const std::optional<uint64_t> free =
      free_space_(std::filesystem::path(store_->path()).parent_path());
  if (free && *free >= kCheckpointRoom) {
    try {
      store_->Checkpoint();
    } catch (const store::DatabaseError& e) {
      // The person hears that the disk is full either way; the log keeps why the space stayed.
      store_->log().Warn("the checkpoint after a full disk failed",
                         {slog::String("error", e.what())});
    }
  }
  throw DiskFull();
}

void Engine::Close() {
  store_->CheckpointAndClose();
  store_->log().Info("DuckDB checkpointed and closed", {slog::String("path", store_->path())});
}

Preview Engine::PreviewFile(std::string bytes, const std::string& filename,
                            const std::string& sheet, const Context& ctx) {
  std::vector<nlohmann::ordered_json> sheets;
  try {
    sheets = readers::ListSheets(bytes, filename);
  } catch (const InvalidArgument&) {
    // A workbook whose sheets do not list is refused by the read below, in its own words.
    sheets.clear();
  }
  core::Parsed parsed = ReadAndAnalyse(std::move(bytes), filename, sheet, ctx);
  Preview preview;
  preview.filename = parsed.filename.empty() ? filename : parsed.filename;
  preview.sheets = sheets;
  preview.sheet = parsed.sheet;
  if (preview.sheet.empty() && !sheets.empty() && sheets[0].contains("name")) {
    preview.sheet = sheets[0]["name"].get<std::string>();
  }
  preview.rows = static_cast<int64_t>(parsed.rows.Len());
  for (const core::ColumnGuess& guess : parsed.columns) {
    preview.columns.push_back({guess.suggested_name, guess.original_name, guess.duck_db_type,
                               KindOf(guess.duck_db_type), guess.type_note});
  }
  preview.first_rows = parsed.PreviewRows(kPreviewRows);
  preview.issues = static_cast<int64_t>(IssuesOf(parsed).size());
  preview.warnings = parsed.parse_warnings;
  return preview;
}

LoadReport Engine::Load(const Context& ctx, std::string bytes, const std::string& filename,
                        const std::string& sheet, const LoadOptions& options) {
  BusyScope busy(busy_);
  RequireRoomFor(free_space_, std::filesystem::path(store_->path()).parent_path(), bytes.size());
  std::string first_sheet;
  if (sheet.empty()) {
    try {
      std::vector<nlohmann::ordered_json> sheets = readers::ListSheets(bytes, filename);
      if (!sheets.empty() && sheets[0].contains("name"))
        first_sheet = sheets[0]["name"].get<std::string>();
    } catch (const InvalidArgument&) {
      // A workbook whose sheets do not list is refused by the read below, in its own words.
    }
  }
  core::Parsed parsed = ReadAndAnalyse(std::move(bytes), filename, sheet, ctx);
  const nlohmann::ordered_json issues = IssuesOf(parsed);
  const quality::Decisions decisions = quality::RecommendedDecisions(issues);
  std::map<std::string, std::string, std::less<>> types;
  for (const core::ColumnGuess& guess : parsed.columns)
    types.emplace(guess.original_name, guess.duck_db_type);
  TotalRows totals = TotalsAsRead(parsed, ExcludesTotalRows(issues, decisions));
  const std::map<std::string, std::vector<std::string>> total_labels =
      ShortTableTotalLabels(parsed);
  const std::map<std::string, std::string> currencies = ks::files::load::WrittenCurrencies(parsed);
  std::optional<std::vector<int64_t>> numbers = std::move(parsed.rows.num);
  // From here on the fixed rows are the only copy of the file's cells.
  quality::FixResult fixed = quality::ApplyFixesTakingRows(parsed, decisions, types);
  parsed.internal.reset();  // the profiling evidence is not needed for the load
  std::vector<core::ColumnDef> defs = WithOverrides(DefinitionsOf(parsed), fixed.column_overrides);
  for (core::ColumnDef& def : defs) {
    if (auto found = total_labels.find(def.original_name); found != total_labels.end()) {
      def.total_row_labels = found->second;
    }
    if (auto found = currencies.find(def.original_name); found != currencies.end()) {
      def.currency = found->second;
    }
  }
  std::string name = parsed.filename.empty() ? filename : parsed.filename;
  RowsToLoad rows = SplitRows(std::move(numbers), fixed, std::move(totals));
  if (rows.totals || !rows.set_aside.empty()) RetypeKeptNumbers(parsed, fixed, rows.load, defs);
  IngestOptions ingest{options.actor, options.description,
                       options.append_to > 0 ? options.append_to : 0, rows.totals};
  IngestResult result;
  {
    std::lock_guard lock(load_mu_);
    try {
      result = loader_->Ingest(ctx, *store_, rows.load, defs, name, ingest);
    } catch (const IngestError& e) {
      throw UnreadableError(e.Msg());
    } catch (const store::DatabaseError& e) {
      if (!store::IsDiskFull(e)) throw;
      GiveBackSpace(e.what());
    }
    std::vector<SetAsideRow> kept = std::move(rows.set_aside);
    for (const RejectedRow& r : result.rejected)
      kept.push_back({r.row, absl::StrJoin(r.reasons, "; "), r.values});
    try {
      SetAside(*store_, ctx, result, rows.load.cols, kept, name);
    } catch (const std::exception& e) {
      // The rows are in; only the copy of the refused ones is missing.
      store_->log().Warn(
          "the refused rows could not be kept",
          {slog::String("table", result.table_name), slog::String("error", e.what())});
    }
    try {
      store::Audit(*store_, ctx, 0, options.actor, "ingest", result.table_name,
                   absl::StrFormat("filename=%s, rows_ingested=%d, rows_rejected=%d", name,
                                   result.rows_ingested, result.rows_rejected));
    } catch (const std::exception& e) {
      // The rows are in; a missing audit entry must not turn the load into a failure.
      store_->log().Warn("audit write failed", {slog::String("action", "ingest"),
                                                slog::String("table", result.table_name),
                                                slog::String("error", e.what())});
    }
  }
  LoadReport report;
  report.dataset_id = result.dataset_id;
  report.table = result.table_name;
  report.filename = name;
  report.sheet = parsed.sheet.empty() ? first_sheet : parsed.sheet;
  report.rows_loaded = result.rows_ingested;
  report.rows_rejected = result.rows_rejected;
  report.rows_set_aside = static_cast<int64_t>(fixed.quarantine.size()) +
                          (rows.totals ? static_cast<int64_t>(rows.totals->Len()) : 0);
  report.columns = static_cast<int64_t>(defs.size());
  report.fixes = nlohmann::json::parse(fixed.applied.dump());
  if (auto score = parsed.quality.find("score_before"); score != parsed.quality.end())
    report.score_before = *score;
  if (auto score = parsed.quality.find("score_after"); score != parsed.quality.end())
    report.score_after = *score;
  return report;
}

IngestResult Engine::Ingest(const Context& ctx, const core::Rows& rows,
                            const std::vector<core::ColumnDef>& columns,
                            const std::string& filename, const IngestOptions& options) {
  BusyScope busy(busy_);
  std::lock_guard lock(load_mu_);
  try {
    return loader_->Ingest(ctx, *store_, rows, columns, filename, options);
  } catch (const store::DatabaseError& e) {
    if (!store::IsDiskFull(e)) throw;
    GiveBackSpace(e.what());
  }
}

void Engine::Drop(const Context& ctx, int64_t dataset_id) {
  std::lock_guard lock(load_mu_);
  store::DeleteDataset(*store_, ctx, dataset_id);
}

void Engine::UndoLastLoad(const Context& ctx, int64_t dataset_id) {
  std::lock_guard lock(load_mu_);
  store::UndoLastLoad(*store_, ctx, dataset_id);
}

std::vector<TextDateColumn> Engine::TextDates(const Context& ctx, int64_t dataset_id) {
  return FindTextDates(ctx, *store_, dataset_id);
}

void Engine::DatesFromText(const Context& ctx, int64_t dataset_id,
                           const std::vector<TextDateColumn>& columns) {
  if (columns.empty()) return;
  std::lock_guard lock(load_mu_);
  ConvertTextDates(ctx, *store_, dataset_id, columns);
}

void Attach(std::shared_ptr<Engine> engine) {
  if (engine == nullptr) return;
  std::unique_lock lock(engines_mu);
  Engines().push_back(std::move(engine));
}

void Detach(const std::shared_ptr<Engine>& engine) {
  std::unique_lock lock(engines_mu);
  auto& engines = Engines();
  for (auto it = engines.rbegin(); it != engines.rend(); ++it) {
    if (*it == engine) {
      engines.erase(std::next(it).base());
      return;
    }
  }
}

std::shared_ptr<Engine> Current() {
  std::shared_lock lock(engines_mu);
  if (Engines().empty()) throw Unavailable("the files engine is not open");
  return Engines().back();
}

}  // namespace ks::files::engine
