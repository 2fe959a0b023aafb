// File: files/readers/parquet/parquet.h
//
// The Parquet reader (".parquet", ".pq"). It does not decode Parquet itself:
// it copies the upload to a private in-memory file (or, where the system has
// none, a private temporary file; upload_copy.h) and lets a private
// in-memory DuckDB instance describe and read the copy. Before any row is
// turned into text it checks the file's metadata; it then reads the rows in
// one pass, as a few streams over ranges of whole row groups read side by
// side, counting the text as it is written, and refuses, with a sentence for
// the user, a file whose cells or text exceed budgets derived from the
// upload's size. Rows come out in file order.
//
// Every value becomes one text cell (value_text.h); the result also carries
// each column's DuckDB type as DESCRIBE writes it.
//
// Thread-safety: reads may be called from any thread. At most
// kMaxConcurrentReads run at once (later callers wait), each with up to
// kReadThreads threads (one per core at most; half of them DuckDB's, the
// others turning values into text), and a memory limit capped at a share of
// the machine's memory, so that several uploads cannot exhaust the machine.
// UseTempDir runs once at start-up, before any read.
//
// Example:
//   parquet::UseTempDir(data_dir + "/tmp");
//   readers::Read read = parquet::ReadParquet(bytes);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/context.h"
#include "files/readers/read.h"

namespace ks::files::readers::parquet {

inline constexpr int kMaxConcurrentReads = 2;
inline constexpr int kReadThreads = 16;

// The user-facing sentences of the reader (ParseErrors).
inline constexpr std::string_view kTooManyColumns =
    "This Parquet file has more than 4,096 columns (counting each field inside "
    "a column). Keep only the columns you need, and save the file again.";
inline constexpr std::string_view kValueTooLong =
    "This Parquet file has a value longer than 1,048,576 characters when "
    "written out. Shorten or remove that column, and save the file again.";
inline constexpr std::string_view kTooLarge =
    "This file is too large when unpacked: its values add up to far more than "
    "the file's size. Split it into smaller files.";

// Creates `folder` (mode 0700, parents too), removes copies that a run which
// ended left there ("tmp*.parquet" older than a day; younger ones may be in
// use by another process sharing the folder) and makes it the place of later
// copies on disk. Throws when the folder cannot be created.
void UseTempDir(const std::string& folder);

// Where a read keeps its copy of the upload: in memory where the system
// allows it (the default), or always in the temporary folder.
enum class CopyPlace { kMemoryFirst, kDisk };

// Reads a whole Parquet file: Rows holds the column names, then one row per
// record; native_types maps each column name to its DuckDB type text.
// Throws ParseError (budgets), FormatError (UnreadableSentence, with the
// database's full error nested inside for the log) or the file system's
// error for the temporary copy. Once `ctx` ends the database is interrupted
// and the read throws Canceled or Timeout.
Read ReadParquet(std::string_view data, CopyPlace place = CopyPlace::kMemoryFirst,
                 const Context& ctx = {});

// The one sentence a user sees for a file the database cannot read, from the
// database's error text: the first line, without the temporary copy's path
// or an error category, when it is short and not an internal failure.
std::string UnreadableSentence(std::string_view detail, std::string_view copy_path);

// The memory limits, in units of 1,048,576 bytes, of a read with text budget
// `text_budget` on a machine with `machine_bytes` of memory: while reading
// (twice the budget plus 256 MiB) and while estimating (half the budget plus
// 128 MiB), each capped at a 1/(2 * kMaxConcurrentReads) share of the
// machine but never below 256.
struct MemoryLimits {
  int64_t read_mb;
  int64_t estimate_mb;
};
MemoryLimits ParquetMemoryLimits(int64_t text_budget, int64_t machine_bytes);

}  // namespace ks::files::readers::parquet
