#include "files/readers/parquet/parquet.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <semaphore>
#include <stdexcept>
#include <vector>

#include <absl/strings/str_format.h>
#include "base/errors.h"
#include "base/strings.h"
#include "files/duck/duck.h"
#include "files/readers/errors.h"
#include "files/readers/parquet/duck_type.h"
#include "files/readers/parquet/value_text.h"

namespace ks::files::readers::parquet {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kMiB = 1048576;
constexpr int64_t kMaxLeafColumns = 4096;
constexpr int64_t kMaxValueBytes = 1048576;
constexpr size_t kEstimateBatch = 32;
constexpr int kCreateAttempts = 100;
// A copy older than this was left by a process that ended without removing
// it; a younger one may be being read by another process right now.
constexpr auto kLeftoverAge = std::chrono::hours(24);
constexpr size_t kMaxReasonChars = 200;
constexpr char kNameAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789_";

std::mutex temp_mu;
std::string temp_folder;  // guarded by temp_mu

std::counting_semaphore<kMaxConcurrentReads> read_slots(kMaxConcurrentReads);

[[noreturn]] void Throw(std::string_view sentence) {
  throw ParseError(std::string(sentence));
}

ks::IoError SysError(const std::string& what, const std::string& path) {
  return ks::IoError(ks::StrCat(what, " ", path, ": ", std::strerror(errno)));
}

std::string TempFolder() {
  std::lock_guard<std::mutex> lock(temp_mu);
  std::error_code ec;
  if (!temp_folder.empty() && fs::is_directory(temp_folder, ec)) return temp_folder;
  return fs::temp_directory_path(ec).string();
}

struct TempFile {
  int fd = -1;
  std::string path;
};

TempFile CreateTemp() {
  const fs::path folder = TempFolder();
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    unsigned char random[8];
    if (getrandom(random, sizeof random, 0) != sizeof random) {
      throw ks::Internal(ks::StrCat("getrandom: ", std::strerror(errno)));
    }
    std::string name = "tmp";
    for (unsigned char b : random) name += kNameAlphabet[b % 37];
    name += ".parquet";
    const std::string path = (folder / name).string();
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return {fd, path};
    if (errno != EEXIST) throw SysError("open", path);
  }
  std::string pattern = (folder / "tmpXXXXXX.parquet").string();
  const int fd = mkostemps(pattern.data(), 8, O_CLOEXEC);
  if (fd < 0) throw SysError("mkstemps", pattern);
  return {fd, pattern};
}

// Removes the copy when the read ends, whatever the way out.
class RemoveOnExit {
 public:
  explicit RemoveOnExit(std::string path) : path_(std::move(path)) {}
  ~RemoveOnExit() { unlink(path_.c_str()); }
  RemoveOnExit(const RemoveOnExit&) = delete;
  RemoveOnExit& operator=(const RemoveOnExit&) = delete;

 private:
  std::string path_;
};

class Slot {
 public:
  Slot() { read_slots.acquire(); }
  ~Slot() { read_slots.release(); }
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;
};

void WriteAll(const TempFile& file, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(file.fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      const ks::IoError err = SysError("write", file.path);
      close(file.fd);
      throw err;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  if (close(file.fd) != 0) throw SysError("close", file.path);
}

std::string QuotePath(const std::string& path) {
  std::string out = "'";
  for (char c : path) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

int64_t MachineMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page <= 0) return 0;
  return static_cast<int64_t>(pages) * page;
}

void SetMemoryLimit(duckdb_connection conn, int64_t mb) {
  duck::Exec(conn, absl::StrFormat("SET memory_limit = '%dMB'", mb));
}

// The text of every row of a small result.
std::vector<std::vector<std::string>> TextRows(duckdb_connection conn,
                                               const std::string& sql) {
  duck::Result result;
  duck::Query(conn, sql, result);
  std::vector<std::vector<std::string>> rows;
  const idx_t cols = duckdb_column_count(result.get());
  std::vector<ColumnKind> kinds;
  for (idx_t c = 0; c < cols; ++c) {
    duck::LogicalType t(duckdb_column_logical_type(result.get(), c));
    kinds.push_back(DescribeKind(t.get()));
  }
  for (;;) {
    duck::Chunk chunk(duckdb_fetch_chunk(*result.get()));
    if (chunk.get() == nullptr) break;
    const idx_t n = duckdb_data_chunk_get_size(chunk.get());
    if (n == 0) break;
    for (idx_t r = 0; r < n; ++r) {
      std::vector<std::string> row;
      for (idx_t c = 0; c < cols; ++c) {
        const Val v{&kinds[c], duckdb_data_chunk_get_vector(chunk.get(), c), r};
        row.push_back(ValueText(v, nullptr));
      }
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

int64_t ToInt(const std::string& s) { return s.empty() ? 0 : std::stoll(s); }

void CountParquetText(duckdb_connection conn, const std::string& source,
                      const std::vector<std::string>& types, int64_t text_budget) {
  std::vector<std::string> aliases;
  std::vector<std::string> exprs;
  for (size_t i = 0; i < types.size(); ++i) {
    aliases.push_back("c" + std::to_string(i));
    const DuckType t = ParseTypeAt(types[i], 0).type;
    std::string e = ParquetTextOf(aliases.back(), &t, false, 0);
    if (!e.empty()) exprs.push_back(std::move(e));
  }
  if (exprs.empty()) return;
  std::string alias_list;
  for (size_t i = 0; i < aliases.size(); ++i) {
    if (i > 0) alias_list += ", ";
    alias_list += aliases[i];
  }
  int64_t total = 0;
  for (size_t start = 0; start < exprs.size(); start += kEstimateBatch) {
    std::string items;
    const size_t end = std::min(exprs.size(), start + kEstimateBatch);
    for (size_t i = start; i < end; ++i) {
      if (!items.empty()) items += ", ";
      items += "COALESCE(SUM(" + exprs[i] + "), 0)::BIGINT, COALESCE(MAX(" +
               exprs[i] + "), 0)::BIGINT";
    }
    const auto rows = TextRows(conn, "SELECT " + items + " FROM " + source +
                                         " AS t(" + alias_list + ")");
    if (rows.empty()) continue;
    for (size_t k = 0; k + 1 < rows[0].size(); k += 2) {
      if (ToInt(rows[0][k + 1]) > kMaxValueBytes) Throw(kValueTooLong);
      total += ToInt(rows[0][k]);
      if (total > text_budget) Throw(kTooLarge);
    }
  }
}

Read ScanParquet(duckdb_connection conn, const std::string& source,
                 const std::vector<std::string>& type_texts, int64_t cell_budget,
                 int64_t text_budget) {
  duck::Result result;
  duck::Query(conn, "SELECT * FROM " + source, result);
  const idx_t cols = duckdb_column_count(result.get());
  std::vector<ColumnKind> kinds;
  std::vector<DuckType> types;
  Read read;
  read.rows.AddRow();
  for (idx_t c = 0; c < cols; ++c) {
    const char* name = duckdb_column_name(result.get(), c);
    read.rows.AddCell(name != nullptr ? name : "");
    duck::LogicalType t(duckdb_column_logical_type(result.get(), c));
    kinds.push_back(DescribeKind(t.get()));
    types.push_back(c < type_texts.size() ? ParseTypeAt(type_texts[c], 0).type
                                          : DuckType{});
  }
  int64_t cells_left = cell_budget;
  int64_t text_left = text_budget;
  const int64_t row_cost = std::max<int64_t>(static_cast<int64_t>(cols), 1);
  for (;;) {
    duck::Chunk chunk(duckdb_fetch_chunk(*result.get()));
    if (chunk.get() == nullptr) break;
    const idx_t n = duckdb_data_chunk_get_size(chunk.get());
    if (n == 0) break;
    std::vector<duckdb_vector> vectors(cols);
    for (idx_t c = 0; c < cols; ++c) {
      vectors[c] = duckdb_data_chunk_get_vector(chunk.get(), c);
    }
    for (idx_t r = 0; r < n; ++r) {
      cells_left -= row_cost;
      if (cells_left < 0) throw ErrTooManyCells(cell_budget);
      read.rows.AddRow();
      for (idx_t c = 0; c < cols; ++c) {
        const Val v{&kinds[c], vectors[c], r};
        const DuckType* type = &types[c];
        if (!v.IsNull() && !IsFixedWidthKind(kinds[c].id)) {
          const int64_t len = ValueTextLen(v, type);
          if (len > kMaxValueBytes) Throw(kValueTooLong);
          text_left -= len;
          if (text_left < 0) Throw(kTooLarge);
        }
        const std::string text = ValueText(v, type);
        if (text.empty()) {
          read.rows.AddCellView({});
        } else {
          read.rows.AddCell(text);
        }
      }
    }
  }
  if (const char* err = duckdb_result_error(result.get()); err != nullptr) {
    throw ks::Internal(err);
  }
  return read;
}

Read QueryParquet(const std::string& path, int64_t cell_budget,
                  int64_t text_budget) {
  duck::Database db("");
  duck::Connection conn(db);
  const duckdb_connection c = conn.get();
  const MemoryLimits limits = ParquetMemoryLimits(text_budget, MachineMemory());
  duck::Exec(c, absl::StrFormat("SET threads = %d", kReadThreads));
  SetMemoryLimit(c, limits.read_mb);
  duck::Exec(c, "SET temp_directory = ''");
  const std::string quoted = QuotePath(path);
  const std::string source = "read_parquet(" + quoted + ")";
  duck::Exec(c, "SET parquet_metadata_cache = true");

  try {
    const auto leaves = TextRows(
        c, "SELECT COUNT(*) FROM parquet_schema(" + quoted +
               ") WHERE COALESCE(num_children, 0) = 0");
    if (!leaves.empty() && !leaves[0].empty() &&
        ToInt(leaves[0][0]) > kMaxLeafColumns) {
      Throw(kTooManyColumns);
    }
  } catch (const ParseError&) {
    throw;
  } catch (const std::exception&) {
    // Without a schema count the reading goes on; DESCRIBE decides.
  }

  core::OMap native;
  std::vector<std::string> types;
  for (const auto& row : TextRows(c, "DESCRIBE SELECT * FROM " + source)) {
    if (row.size() < 2) continue;
    native.Set(row[0], row[1]);
    types.push_back(row[1]);
  }

  const auto sizes = TextRows(
      c,
      "SELECT COALESCE(SUM(total_uncompressed_size), 0)::BIGINT, "
      "COALESCE(SUM(num_values), 0)::BIGINT FROM parquet_metadata(" +
          quoted + ")");
  if (!sizes.empty() && sizes[0].size() >= 2) {
    if (ToInt(sizes[0][0]) > text_budget) Throw(kTooLarge);
    if (ToInt(sizes[0][1]) > cell_budget) throw ErrTooManyCells(cell_budget);
  }

  try {
    SetMemoryLimit(c, limits.estimate_mb);
    CountParquetText(c, source, types, text_budget);
    SetMemoryLimit(c, limits.read_mb);
    Read read = ScanParquet(c, source, types, cell_budget, text_budget);
    read.native_types = std::move(native);
    return read;
  } catch (const ParseError&) {
    throw;
  } catch (const std::exception& e) {
    if (std::string_view(e.what()).find("Out of Memory") != std::string_view::npos) {
      Throw(kTooLarge);
    }
    throw;
  }
}

}  // namespace

std::string UnreadableSentence(std::string_view detail, std::string_view copy_path) {
  std::string reason(detail.substr(0, detail.find('\n')));
  // The copy's path means nothing to the user: it goes, with its quotes and
  // the space before it.
  const std::string file_name = fs::path(copy_path).filename().string();
  for (const std::string& path :
       {ks::StrCat(" '", copy_path, "'"), ks::StrCat(" \"", copy_path, "\""),
        ks::StrCat(" ", copy_path), std::string(copy_path), file_name}) {
    if (path.empty()) continue;
    for (size_t at = reason.find(path); at != std::string::npos; at = reason.find(path, at)) {
      reason.erase(at, path.size());
    }
  }
  // "IO Error: ..." and the like: the category helps no user.
  if (const size_t colon = reason.find(": ");
      colon != std::string::npos && colon < 40 &&
      std::string_view(reason).substr(0, colon).ends_with("Error")) {
    reason.erase(0, colon + 2);
  }
  while (!reason.empty() && (reason.back() == ' ' || reason.back() == '.')) reason.pop_back();
  std::string sentence =
      "This Parquet file could not be read: it is damaged, or it uses a feature this reader does "
      "not support.";
  const bool internal = detail.starts_with("INTERNAL");
  if (reason.empty() || internal || reason.size() > kMaxReasonChars) return sentence;
  return ks::StrCat(sentence, " (", reason, ")");
}

MemoryLimits ParquetMemoryLimits(int64_t text_budget, int64_t machine_bytes) {
  constexpr int64_t kFloorMb = 256;
  int64_t cap = machine_bytes / (2 * kMaxConcurrentReads) / kMiB;
  cap = std::max(cap, kFloorMb);
  const int64_t read = (2 * text_budget + 268435456) / kMiB;
  const int64_t estimate = (text_budget / 2 + 134217728) / kMiB;
  return {std::min(read, cap), std::min(estimate, cap)};
}

void UseTempDir(const std::string& folder) {
  // Each missing folder on the way is made owner-only.
  fs::path made;
  for (const fs::path& part : fs::path(folder)) {
    made /= part;
    if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
      throw SysError("mkdir", made.string());
    }
  }
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    errno = ENOTDIR;
    throw SysError("mkdir", folder);
  }
  const auto cutoff = fs::file_time_type::clock::now() - kLeftoverAge;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with("tmp") || !name.ends_with(".parquet")) continue;
    std::error_code time_ec;
    const fs::file_time_type modified = fs::last_write_time(it->path(), time_ec);
    if (time_ec || modified > cutoff) continue;
    std::error_code ignored;
    fs::remove(it->path(), ignored);
  }
  std::lock_guard<std::mutex> lock(temp_mu);
  temp_folder = folder;
}

Read ReadParquet(std::string_view data) {
  Slot slot;
  const TempFile file = CreateTemp();
  const RemoveOnExit remove(file.path);
  WriteAll(file, data);
  const auto size = static_cast<int64_t>(data.size());
  try {
    return QueryParquet(file.path, CellBudget(size), UnpackBudget(size));
  } catch (const ParseError&) {
    throw;
  } catch (const std::exception& e) {
    // The database's full text (stack traces, the copy's path, the query)
    // stays nested for the log.
    std::throw_with_nested(FormatError(UnreadableSentence(e.what(), file.path)));
  }
}

}  // namespace ks::files::readers::parquet
