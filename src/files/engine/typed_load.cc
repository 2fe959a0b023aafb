/*
 * Loads rows of text cells into a typed DuckDB table, either as a new dataset or added to an
 * existing one. The column definitions are compiled into casters, worker threads cast blocks of
 * rows into chunks, and the loading thread appends the chunks in file order to a staging table
 * with a random name. Only after the staging table is committed does the loader take the store's
 * write lock and, in a second transaction, rename the table into place or copy its rows into the
 * dataset. A row with a cell that does not fit is left out whole and kept with its reasons.
 */
#include "files/engine/typed_load.h"

#include <absl/strings/numbers.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <map>
#include <set>
#include <thread>

#include "base/number_text.h"
#include "base/strings.h"
#include "files/core/number_forms.h"
#include "files/core/text_forms.h"
#include "files/core/unicode.h"
#include "files/load/columns_record.h"
#include "files/load/total_rows.h"
#include "files/readers/date.h"
#include "files/readers/number.h"
#include "files/store/datasets.h"

namespace ks::files::engine {
namespace {

namespace core = ks::files::core;
namespace readers = ks::files::readers;
namespace store = ks::files::store;

constexpr size_t kBlockRows = 16384;  // rows cast by one worker at a time
constexpr size_t kMaxWorkers = 8;
constexpr size_t kProgressRows = 5000;  // rows between two progress reports

enum class Kind { kText, kBigint, kDouble, kBool, kDate };

// Only the five type names, exactly as written, are typed; anything else is text.
Kind KindOfType(const std::string& type) {
  if (type == "BIGINT") return Kind::kBigint;
  if (type == "DOUBLE") return Kind::kDouble;
  if (type == "BOOLEAN") return Kind::kBool;
  if (type == "DATE") return Kind::kDate;
  return Kind::kText;
}

// Goes the other way from KindOfType and names the staging columns; text leaves the switch and
// becomes VARCHAR.
const char* SqlName(Kind kind) {
  switch (kind) {
    case Kind::kBigint:
      return "BIGINT";
    case Kind::kDouble:
      return "DOUBLE";
    case Kind::kBool:
      return "BOOLEAN";
    case Kind::kDate:
      return "DATE";
    case Kind::kText:
      break;
  }
  return "VARCHAR";
}

// How one definition's cells are cast.
struct Caster {
  // If the column is also required, a missing source refuses every row, because each blank cell
  // gives a reason.
  int source = -1;  // column of the rows; -1 reads every cell as blank
  Kind kind = Kind::kText;
  std::string name;  // the target name, for reasons
  bool required = false;
  std::string date_order;
  // Compared with the trimmed, lower-cased cell, so a token "N/A" is kept as "n/a" and matches a
  // cell " N/A ".
  std::set<std::string, std::less<>> blank_tokens;  // lower-cased, not trimmed
};

// A column of the staging table, filled by the last definition of its name.
struct TableColumn {
  std::string name;
  Kind kind = Kind::kText;
  // Index into the definitions and, equally, the casters; the two lists run in parallel.
  size_t def = 0;
};

// One cast cell.
struct Cell {
  // While this is true the other fields mean nothing and may hold values of an earlier row.
  // Otherwise only the field of the column's kind is set.
  bool null = true;
  int64_t integer = 0;
  double real = 0;
  bool truth = false;
  core::Date date;
  std::string_view text;
};

// Cuts the number's text at the decimal point, so 12.00 gives 12. A fraction would be dropped
// silently, so the caller checks IsWhole first.
std::optional<int64_t> WholeNumber(const readers::Decimal& number) {
  std::string whole = number.Text();
  whole = whole.substr(0, whole.find('.'));
  int64_t value;
  if (!absl::SimpleAtoi(whole, &value)) return std::nullopt;
  return value;
}

// Gate for the quick parsers in CastCell. It keeps out words such as "inf" and "nan", which
// SimpleAtod would accept. Passing it does not make a text a number: "1-2" passes, fails the quick
// parser and goes on to ParseNumber.
bool PlainDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'e' || c == 'E';
  });
}

// Casts one cell; returns the reason when it does not fit, else "".
std::string CastCell(const Caster& caster, std::string_view raw, Cell& cell) {
  // Cells are reused from row to row, so the flag is reset before any early return.
  cell.null = true;
  std::string_view text = core::TrimSpace(raw);
  // A blank token is turned into empty text, so it meets the same required check as a cell that
  // was blank from the start.
  if (!text.empty() && !caster.blank_tokens.empty() &&
      caster.blank_tokens.contains(core::LowerText(text))) {
    text = {};
  }
  if (text.empty()) {
    return caster.required ? absl::StrCat(caster.name, ": missing required value") : "";
  }
  // The cell's text is part of the reason, so two different bad values in one column are counted
  // as two reasons.
  auto reason = [&](const char* what) {
    return absl::StrCat(caster.name, ": '", ToAbsl(text), "' ", what);
  };
  switch (caster.kind) {
    case Kind::kText:
      cell.text = text;
      break;
    case Kind::kBigint: {
      // A whole-number column holds magnitudes below 2^63, so not INT64_MIN.
      if (PlainDigits(text) && absl::SimpleAtoi(ToAbsl(text), &cell.integer) &&
          cell.integer != std::numeric_limits<int64_t>::min()) {
        break;
      }
      // Reached by texts the quick parser refuses. "12.0" passes the gate but is no integer for
      // SimpleAtoi; here it is found to be whole and becomes 12, while "12.5" is refused.
      std::optional<readers::Decimal> number = readers::ParseNumber(text);
      if (!number) return reason("is not a valid number");
      if (!readers::FitsBigint(*number)) return reason("is too large for a whole-number column");
      if (!number->IsWhole()) return reason("is not a whole number");
      std::optional<int64_t> value = WholeNumber(*number);
      if (!value) return reason("is too large for a whole-number column");
      cell.integer = *value;
      break;
    }
    case Kind::kDouble: {
      // A magnitude beyond the range of a double, such as 1e999, does not count as a quick success
      // and is left to ParseNumber.
      if (PlainDigits(text) && absl::SimpleAtod(ToAbsl(text), &cell.real) &&
          std::isfinite(cell.real)) {
        break;
      }
      std::optional<readers::Decimal> number = readers::ParseNumber(text);
      if (!number) return reason("is not a valid number");
      cell.real = readers::Float(*number);
      break;
    }
    case Kind::kBool: {
      std::optional<bool> value = readers::ParseBool(text);
      if (!value) return reason("is not a recognized boolean");
      cell.truth = *value;
      break;
    }
    case Kind::kDate: {
      // The order comes from the column definition, so all cells of a column are read with the
      // same day and month order.
      std::optional<readers::DateReading> value = readers::ParseDate(text, caster.date_order);
      if (!value) return reason("is not a recognized date");
      cell.date = value->date;
      break;
    }
  }
  // Reached only when the cast succeeded; each refusal above returns with the cell still null.
  cell.null = false;
  return "";
}

// The rows of one block cast and written into chunks, with the reasons of
// the rows that did not fit and, when asked, the block's numeric sums.
struct CastBlock {
  // Position in the whole set of rows, not in the block, so that a refused row can be looked up
  // again by its index.
  size_t first = 0;
  size_t count = 0;
  std::vector<store::RowChunk> chunks;
  std::vector<std::pair<size_t, std::vector<std::string>>> refused;  // row, reasons
  std::vector<double> sums;  // per table column; numeric columns only
};

// Uses the one field that belongs to the kind, so the kind must be the one the cell was cast with.
// Ingest keeps the two in step by copying the table's kinds back to the casters.
template <class Sink>
void AppendCell(Sink& sink, size_t column, Kind kind, const Cell& cell) {
  if (cell.null) return sink.Null(column);
  switch (kind) {
    case Kind::kText:
      return sink.Text(column, cell.text);
    case Kind::kBigint:
      return sink.Int64(column, cell.integer);
    case Kind::kDouble:
      return sink.Double(column, cell.real);
    case Kind::kBool:
      return sink.Bool(column, cell.truth);
    case Kind::kDate:
      return sink.Date(column, cell.date.y, cell.date.m, cell.date.d);
  }
}

// Casts all definitions of a row before writing any of it. This collects every reason of a bad row
// at once and keeps half-written rows out of the chunks. It writes only to its own block, so
// several calls can run side by side over the same rows.
void CastRows(const core::Rows& rows, const std::vector<Caster>& casters,
              const std::vector<TableColumn>& table, const std::vector<std::string>& types,
              bool keep_sums, CastBlock& block) {
  size_t width = table.size();
  block.chunks.clear();
  block.refused.clear();
  block.sums.assign(width, 0);
  std::vector<Cell> cast(casters.size());
  std::vector<std::string> reasons;
  for (size_t k = 0; k < block.count; k++) {
    core::CellTable::ConstRow row = rows.data[block.first + k];
    reasons.clear();
    // Runs over the definitions, not the table columns: a definition whose name is used again
    // later is still cast, and its failure refuses the row too.
    for (size_t d = 0; d < casters.size(); d++) {
      const Caster& c = casters[d];
      std::string reason = CastCell(c, c.source < 0 ? std::string_view() : row[c.source], cast[d]);
      if (!reason.empty()) {
        reasons.push_back(std::move(reason));
        cast[d].null = true;
      }
    }
    if (!reasons.empty()) {
      block.refused.emplace_back(block.first + k, reasons);
      continue;
    }
    // A chunk is opened only when a fitting row needs it, so a block in which every row is refused
    // ends with no chunks.
    if (block.chunks.empty() || block.chunks.back().Full()) block.chunks.emplace_back(types);
    store::RowChunk& chunk = block.chunks.back();
    for (size_t t = 0; t < width; t++) {
      const Cell& cell = cast[table[t].def];
      AppendCell(chunk, t, table[t].kind, cell);
      // Refused rows never get here, so the sums cover exactly the rows written.
      if (!keep_sums || cell.null) continue;
      if (table[t].kind == Kind::kBigint) block.sums[t] += static_cast<double>(cell.integer);
      if (table[t].kind == Kind::kDouble) block.sums[t] += cell.real;
    }
    chunk.EndRow();
  }
}

// What the cast-and-append pass gathers.
struct Written {
  int64_t rows = 0;
  // Holds at most kMaxLoadErrors entries; the reason counts and the rejected rows below are
  // complete.
  std::vector<LoadError> errors;
  std::vector<std::pair<std::string, int64_t>> reason_counts;  // in order first seen
  std::vector<RejectedRow> rejected;
  std::map<std::string, double> sums;  // numeric columns, over the rows written
};

// Half the hardware threads, between 1 and 8: 6 threads give 3 workers and 32 give 8. The standard
// library may report 0 when it does not know; that is raised to 2 and gives 1 worker.
size_t Workers() {
  size_t hw = std::max<unsigned>(std::thread::hardware_concurrency(), 2);
  return std::clamp<size_t>(hw / 2, 1, kMaxWorkers);
}

// A group of blocks cast at once, one block per worker.
struct CastGroup {
  std::vector<CastBlock> blocks;
  // Blocks filled in this round; the last group of a load may need fewer than there are workers.
  size_t used = 0;
  std::vector<std::future<void>> running;
};

// What every worker of a load reads.
struct CastJob {
  // Held by reference, like the casters and the table, so all three must outlive every worker.
  const core::Rows& rows;
  const std::vector<Caster>& casters;
  const std::vector<TableColumn>& table;
  std::vector<std::string> types;
  bool keep_sums;
};

// Gives each worker the next block until the rows run out. With 40,000 rows, 4 workers and start
// 0, the blocks hold 16,384, 16,384 and 7,232 rows, and the fourth stays unused.
void StartGroup(const CastJob& job, size_t start, CastGroup& group) {
  const core::Rows& rows = job.rows;
  size_t n = rows.Len();
  group.used = 0;
  group.running.clear();
  for (size_t w = 0; w < group.blocks.size() && start + w * kBlockRows < n; w++, group.used++) {
    CastBlock& block = group.blocks[w];
    block.first = start + w * kBlockRows;
    block.count = std::min(kBlockRows, n - block.first);
    // The worker keeps references to the job and to its block, so the list of blocks must not be
    // resized while a group is running.
    group.running.push_back(std::async(std::launch::async, [&job, &block] {
      CastRows(job.rows, job.casters, job.table, job.types, job.keep_sums, block);
    }));
  }
}

void AwaitGroup(CastGroup& group) {
  for (std::future<void>& f : group.running) f.get();
  group.running.clear();
}

// Waits for a group still casting when an append fails, so that no worker
// outlives the rows and buffers it reads.
class GroupJoiner {
 public:
  explicit GroupJoiner(std::vector<CastGroup>& groups) : groups_(groups) {}
  ~GroupJoiner() {
    for (CastGroup& g : groups_) {
      for (std::future<void>& f : g.running) f.wait();
    }
  }
  GroupJoiner(const GroupJoiner&) = delete;
  GroupJoiner& operator=(const GroupJoiner&) = delete;

 private:
  std::vector<CastGroup>& groups_;
};

// Casts the rows on several threads, a group of blocks at a time, while the
// group before is appended in file order.
// "1,234 rejected so far", or "" when none was.
std::string RejectedNote(size_t rejected, const char* tail) {
  return rejected == 0 ? "" : absl::StrCat(Thousands(static_cast<int64_t>(rejected)), tail);
}

// Works with two groups in turn: while one is appended here, the other is being cast. Only the
// calling thread touches the sink and the results, so they need no lock, and going through the
// blocks in order keeps the rows in file order.
Written CastAndAppend(const Context& ctx, store::ChunkAppender& sink, const CastJob& job,
                      core::Progress& progress) {
  Written out;
  const core::Rows& rows = job.rows;
  size_t n = rows.Len();
  size_t workers = Workers();
  size_t group_rows = workers * kBlockRows;
  std::vector<CastGroup> groups(2);
  for (CastGroup& g : groups) g.blocks.resize(workers);
  GroupJoiner joiner(groups);
  std::map<std::string, size_t> reason_at;
  if (n > 0) StartGroup(job, 0, groups[0]);
  for (size_t start = 0, g = 0; start < n; start += group_rows, g ^= 1) {
    // Checked once per group, so the end of the context is noticed between groups and not within
    // one.
    ctx.Check();
    CastGroup& group = groups[g];
    AwaitGroup(group);
    // The other slot was emptied in the round before, so it can be refilled now. At most two
    // groups of blocks are held at a time, whatever the size of the file.
    if (start + group_rows < n) StartGroup(job, start + group_rows, groups[g ^ 1]);
    for (size_t w = 0; w < group.used; w++) {
      CastBlock& block = group.blocks[w];
      for (const auto& [index, reasons] : block.refused) {
        for (const std::string& reason : reasons) {
          if (out.errors.size() < kMaxLoadErrors) {
            out.errors.push_back({static_cast<int64_t>(index), reason});
          }
          // Maps each reason to its place in reason_counts, which keeps the order of first sight.
          // A row with two reasons adds one to both, so the counts can add up to more than the
          // rejected rows.
          auto [it, inserted] = reason_at.try_emplace(reason, out.reason_counts.size());
          if (inserted) out.reason_counts.emplace_back(reason, 0);
          out.reason_counts[it->second].second++;
        }
        out.rejected.push_back({rows.RowNum(index), reasons, rows.Map(index)});
      }
      for (store::RowChunk& chunk : block.chunks) {
        sink.AppendChunk(chunk);
        out.rows += static_cast<int64_t>(chunk.Rows());
      }
      // Lets go of the chunks as soon as they are appended, rather than when the slot is next cast
      // into.
      block.chunks.clear();
      if (!job.keep_sums) continue;
      for (size_t t = 0; t < job.table.size(); t++) {
        Kind kind = job.table[t].kind;
        if (kind == Kind::kBigint || kind == Kind::kDouble) {
          out.sums[job.table[t].name] += block.sums[t];
        }
      }
    }
    // Reported once the group is in, with the rows refused up to its end.
    for (size_t done =
             std::max(kProgressRows, (start + kProgressRows - 1) / kProgressRows * kProgressRows);
         done < std::min(n, start + group_rows); done += kProgressRows) {
      // Reports at multiples of 5,000 rows. With one worker and a large file, the first group of
      // 16,384 rows reports 5,000, 10,000 and 15,000, and the second starts at 20,000. The final
      // count is left to the call after the loop.
      progress.Update(static_cast<int64_t>(done),
                      RejectedNote(out.rejected.size(), " rejected so far"));
    }
  }
  progress.Update(static_cast<int64_t>(n), RejectedNote(out.rejected.size(), " rejected"));
  sink.Close();
  return out;
}

// Eight random bytes written as 16 hex digits, so a byte 0xA3 adds "a3". A random name keeps a new
// load clear of a staging table that an earlier one could not drop.
std::string StagingName() {
  unsigned char bytes[8];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw Internal("no random bytes for a table name");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name = "_ks_incoming_";
  for (unsigned char b : bytes) {
    name += kHex[b >> 4];
    name += kHex[b & 0xF];
  }
  return name;
}

// The staging columns: one per target name, in the place of its first
// definition, typed and filled by its last.
std::vector<TableColumn> TableColumns(const std::vector<core::ColumnDef>& defs,
                                      const std::vector<Caster>& casters) {
  // Definitions a BIGINT, b DATE, a VARCHAR give two columns: first a as text, filled by
  // definition 2, then b, filled by definition 1.
  std::vector<TableColumn> table;
  for (size_t d = 0; d < defs.size(); d++) {
    auto it = std::find_if(table.begin(), table.end(),
                           [&](const TableColumn& c) { return c.name == defs[d].name; });
    if (it == table.end()) {
      table.push_back({defs[d].name, casters[d].kind, d});
    } else {
      it->kind = casters[d].kind;
      it->def = d;
    }
  }
  return table;
}

// Keeps one caster per definition in the same order, repeated names included, because TableColumns
// and CastRows address casters by definition index.
std::vector<Caster> Compile(const core::Rows& rows, const std::vector<core::ColumnDef>& defs) {
  std::vector<Caster> casters;
  for (const core::ColumnDef& def : defs) {
    Caster c;
    c.source = rows.Col(def.original_name);
    c.kind = KindOfType(def.duck_db_type);
    c.name = def.name;
    // A definition that says nothing about nulls accepts blanks; only an explicit "not nullable"
    // makes the column required.
    c.required = def.nullable.has_value() && !*def.nullable;
    c.date_order = def.date_order;
    for (const std::string& token : def.null_tokens) c.blank_tokens.insert(core::LowerText(token));
    casters.push_back(std::move(c));
  }
  return casters;
}

// Drops the staging table on the way out unless it became the dataset table.
class StagingGuard {
 public:
  StagingGuard(store::Conn& conn, std::string name) : conn_(conn), name_(std::move(name)) {}
  ~StagingGuard() {
    if (name_.empty()) return;
    try {
      conn_.Exec("DROP TABLE IF EXISTS " + store::Q(name_));
    } catch (const std::exception&) {
      // Clean-up only: a table left behind is harmless.
    }
  }
  StagingGuard(const StagingGuard&) = delete;
  StagingGuard& operator=(const StagingGuard&) = delete;
  // Call only once the renamed table is committed. From then on the staging name no longer exists
  // and there is nothing to drop.
  void Release() { name_.clear(); }

 private:
  store::Conn& conn_;
  std::string name_;
};

// What the excluded total rows took off each numeric column.
std::map<std::string, nlohmann::json> ExcludedTotals(const std::vector<core::ColumnDef>& defs,
                                                     const core::Rows& excluded,
                                                     const std::map<std::string, double>& sums) {
  std::map<std::string, nlohmann::json> totals;
  for (const core::ColumnDef& def : defs) {
    if (def.duck_db_type != "BIGINT" && def.duck_db_type != "DOUBLE") continue;
    double removed = 0;
    int col = excluded.Col(def.original_name);
    for (size_t r = 0; r < excluded.Len() && col >= 0; r++) {
      // Cells that do not read as a number add nothing to the sum.
      removed += ks::files::load::TotalRowNumber(excluded.data[r][col]).value_or(0);
    }
    if (removed == 0 || !std::isfinite(removed)) continue;
    auto it = sums.find(def.name);
    double after = it == sums.end() ? 0 : it->second;
    // If the kept rows add up to 600 and an excluded total row also says 600, this records 1,200
    // before, 600 after and 600 removed. Columns from which nothing was removed get no entry.
    totals[def.name] = {{"before", removed + after}, {"after", after}, {"removed", removed}};
  }
  return totals;
}

// The dataset's row, or IngestError "Dataset %d not found".
store::RowMap DatasetToAppend(store::Conn& conn, int64_t id) {
  std::optional<store::RowMap> dataset =
      conn.QueryOne("SELECT * FROM _meta_datasets WHERE id=?", {id});
  if (!dataset) throw IngestError(absl::StrFormat("Dataset %d not found", id));
  return *dataset;
}

// Appending matches columns by name: the file must bring exactly the
// dataset's columns. The casters then read each column as the dataset types it.
void MatchDataset(store::Conn& conn, const std::string& table, int64_t id,
                  std::vector<TableColumn>& columns) {
  // Collects both kinds of mismatch before throwing, so one message names every column concerned.
  // The order of the columns does not matter, as the rows are later inserted by name.
  std::vector<store::Column> existing = store::TableColumns(conn, table);
  std::vector<std::string> missing, unknown;
  for (const store::Column& e : existing) {
    if (std::none_of(columns.begin(), columns.end(),
                     [&](const TableColumn& c) { return c.name == e.name; })) {
      missing.push_back(e.name);
    }
  }
  for (TableColumn& c : columns) {
    auto it = std::find_if(existing.begin(), existing.end(),
                           [&](const store::Column& e) { return e.name == c.name; });
    if (it == existing.end()) {
      unknown.push_back(c.name);
    } else {
      // A dataset type that SqlType does not give back unchanged is read as text.
      c.kind = KindOfType(store::SqlType(it->type) == it->type ? it->type : "VARCHAR");
    }
  }
  if (missing.empty() && unknown.empty()) return;
  std::vector<std::string> parts;
  if (!missing.empty()) {
    parts.push_back(absl::StrCat("the file has no column ", absl::StrJoin(missing, ", ")));
  }
  if (!unknown.empty()) {
    parts.push_back(absl::StrCat("dataset ", id, " has no column ", absl::StrJoin(unknown, ", ")));
  }
  throw IngestError(absl::StrCat("The file's columns do not match the dataset it is added to: ",
                                 absl::StrJoin(parts, "; "), "."));
}

class AppenderLoader : public TypedLoader {
 public:
  IngestResult Ingest(const Context& ctx, store::Store& st, const core::Rows& rows,
                      const std::vector<core::ColumnDef>& defs, const std::string& filename,
                      const IngestOptions& options) override {
    ctx.Check();
    if (defs.empty()) throw IngestError("the file has no columns to load");
    core::Progress& progress = options.progress ? *options.progress : core::NullProgress();
    progress.Stage("convert", static_cast<int64_t>(rows.Len()));
    store::Conn conn = st.Connect();
    // Must come before TableColumns, which takes each column's kind from the casters.
    std::vector<Caster> casters = Compile(rows, defs);
    std::vector<TableColumn> table = TableColumns(defs, casters);
    std::string target;
    if (options.append_to > 0) {
      target = store::Str(DatasetToAppend(conn, options.append_to), "table_name");
      MatchDataset(conn, target, options.append_to, table);
      // MatchDataset changed only the table's kinds. Without this copy, cells would be cast as the
      // file's definitions say but appended as the dataset's types.
      for (const TableColumn& c : table) casters[c.def].kind = c.kind;
    }

    std::string staging = StagingName();
    std::vector<store::Column> staging_columns;
    for (const TableColumn& c : table) staging_columns.push_back({c.name, SqlName(c.kind)});
    Written written;
    {
      // The scope ends the appender and this transaction before the save begins. The long cast
      // runs without this method having taken the store's write lock.
      store::Transaction tx(conn);
      store::CreateTable(conn, staging, staging_columns);
      // The sums serve only to work out what excluded total rows took off, so they are skipped
      // when there are none.
      CastJob job{rows, casters, table, {}, options.excluded && options.excluded->Len() > 0};
      for (const store::Column& c : staging_columns) job.types.push_back(c.type);
      store::ChunkAppender sink(conn, staging, job.types);
      written = CastAndAppend(ctx, sink, job, progress);
      // Thrown before the commit, so no staging table is committed. A file without rows ends here
      // too, and the refused rows travel with the error.
      if (written.rows == 0) {
        throw IngestError(NoRowsMessage(static_cast<int64_t>(rows.Len()), written.reason_counts),
                          std::move(written.rejected));
      }
      progress.Stage("save", -1);
      progress.LockIn();
      tx.Commit();
    }
    // Declared before the lock and the second transaction, and so destroyed after both: the drop
    // runs once the transaction has ended and the lock is free.
    StagingGuard guard(conn, staging);

    IngestResult result;
    result.rows_ingested = written.rows;
    result.total_rows = static_cast<int64_t>(rows.Len());
    result.rows_rejected = result.total_rows - written.rows;
    result.errors = std::move(written.errors);
    result.rejected = std::move(written.rejected);

    auto write = st.Lock();
    store::Transaction tx(conn);
    if (options.append_to > 0) {
      // Looked up again under the lock: the dataset may have gone meanwhile.
      result.table_name = store::Str(DatasetToAppend(conn, options.append_to), "table_name");
      result.dataset_id = options.append_to;
      result.appended = true;
      // Must come before the INSERT, so that the snapshot precedes the new rows; it is handed to
      // RecordLoad below.
      result.snapshot = store::SnapshotForAppend(conn, result.dataset_id, result.table_name);
      std::vector<std::string> names;
      for (const TableColumn& c : table) names.push_back(store::Q(c.name));
      std::string list = absl::StrJoin(names, ", ");
      // Naming the columns on both sides puts each value in its own column even when the file
      // orders them differently from the dataset.
      conn.Exec(absl::StrCat("INSERT INTO ", store::Q(result.table_name), " (", list, ") SELECT ",
                             list, " FROM ", store::Q(staging)));
      store::AddRowCount(conn, result.dataset_id, result.rows_ingested);
    } else {
      // The id comes first because the table name is made from it and the file name.
      result.dataset_id = store::NextDatasetId(conn);
      result.table_name = store::SafeTableName(filename, result.dataset_id);
      conn.Exec(absl::StrCat("ALTER TABLE ", store::Q(staging), " RENAME TO ",
                             store::Q(result.table_name)));
      store::DatasetRecord record;
      record.id = result.dataset_id;
      record.table_name = result.table_name;
      record.original_filename = filename;
      record.row_count = result.rows_ingested;
      record.columns_json = ks::files::load::ColumnsJson(defs);
      record.description = std::string(core::TrimSpace(options.description));
      if (options.excluded) {
        record.excluded_row_count = static_cast<int64_t>(options.excluded->Len());
        record.excluded_totals = ExcludedTotals(defs, *options.excluded, written.sums);
      }
      store::RegisterDataset(conn, record);
    }
    // Recorded for new datasets and appends alike, and before the callback, which therefore sees a
    // result with its load id filled in.
    result.load_id = store::RecordLoad(conn, result.dataset_id, filename, result.rows_ingested,
                                       result.snapshot, options.actor);
    // Runs inside the transaction: if the callback throws, the commit is not reached.
    if (options.in_transaction) options.in_transaction(conn, result);
    tx.Commit();
    // After an append the guard stays armed and drops the staging table, whose rows are now
    // copied. It is released only after the commit, so a failed commit still leads to the drop.
    if (!result.appended) guard.Release();
    return result;
  }
};

}  // namespace

// Names the two most frequent reasons. The stable sort keeps ties in order of first sight: counts
// of 3, 7 and 3 for reasons a, b and c name b, then a.
std::string NoRowsMessage(int64_t total_rows,
                          const std::vector<std::pair<std::string, int64_t>>& reason_counts) {
  std::vector<std::pair<std::string, int64_t>> sorted = reason_counts;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string message = absl::StrFormat(
      "No rows could be ingested -- all %d rows failed type validation. ", total_rows);
  // With no reasons, as for a file without rows, the "Most common" sentence is left out.
  if (!sorted.empty()) {
    std::vector<std::string> items;
    for (size_t i = 0; i < sorted.size() && i < 2; i++) {
      items.push_back(absl::StrFormat("%s (%d rows)", sorted[i].first, sorted[i].second));
    }
    absl::StrAppend(&message, "Most common: ", absl::StrJoin(items, "; "), ". ");
  }
  return message + "Check the column types and the blank-value settings on the upload screen.";
}

std::unique_ptr<TypedLoader> NewAppenderLoader() { return std::make_unique<AppenderLoader>(); }

}  // namespace ks::files::engine
