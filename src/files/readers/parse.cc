#include "files/readers/parse.h"

#include <absl/container/flat_hash_map.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <map>
#include <mutex>

#include "base/number_text.h"
#include "base/parallel.h"
#include "files/core/column_names.h"
#include "files/core/text_forms.h"
#include "files/core/unicode.h"
#include "files/readers/detect.h"
#include "files/readers/encoding.h"
#include "files/readers/errors.h"
#include "files/readers/header_rows.h"
#include "files/readers/infer.h"
#include "files/readers/number.h"
#include "files/readers/tokenize.h"

namespace ks::files::readers {
namespace {

constexpr int64_t kProgressEvery = 5000;
constexpr size_t kTypeSampleRows = 200;
// Threads one parse may use for its column-wise and row-wise steps.
constexpr size_t kMaxThreads = 8;
constexpr size_t kRowsPerChunk = 16384;
constexpr size_t kLayoutBatches = 8;
// The share of a column's values that may fail to read as numbers before it
// can no longer have a decimal convention.
constexpr double kNonNumericShare = 0.2;

struct Registered {
  FormatReader reader;
  SheetLister lister;
};

std::mutex& RegistryMutex() {
  static std::mutex mu;
  return mu;
}

std::map<std::string, Registered, std::less<>>& Registry() {
  static auto* registry = new std::map<std::string, Registered, std::less<>>();
  return *registry;
}

std::optional<Registered> Lookup(std::string_view format) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto it = Registry().find(format);
  if (it == Registry().end()) return std::nullopt;
  return it->second;
}

bool IsAsciiSpace(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

bool OnlyAsciiSpace(std::string_view data) {
  return std::all_of(data.begin(), data.end(), IsAsciiSpace);
}

std::string DelimiterWord(std::string_view delimiter) {
  if (delimiter == ";") return "semicolons";
  if (delimiter == "|") return "pipes";
  if (delimiter == "\t") return "tabs";
  if (delimiter == ",") return "commas";
  return core::QuoteText(delimiter);
}

int ExampleRank(std::string_view text) {
  if (ClassifySeparators(text) != kCommaDecimal) return 0;
  size_t comma = text.rfind(',');
  if (comma == std::string_view::npos) return 1;
  std::string_view decimals = core::TrimSpace(text.substr(comma + 1));
  while (!decimals.empty() && decimals.front() == '0') decimals.remove_prefix(1);
  while (!decimals.empty() && decimals.back() == '0') decimals.remove_suffix(1);
  return decimals.empty() ? 1 : 2;
}

}  // namespace

void RegisterFormatReader(std::string_view format, FormatReader reader, SheetLister lister) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  Registry()[std::string(format)] = Registered{std::move(reader), std::move(lister)};
}

std::string_view SplitExt(std::string_view file_name) {
  size_t slash = file_name.rfind('/');
  size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return {};
  size_t base = slash == std::string_view::npos ? 0 : slash + 1;
  if (slash != std::string_view::npos && dot < slash) return {};
  std::string_view stem = file_name.substr(base, dot - base);
  if (stem.find_first_not_of('.') == std::string_view::npos) return {};
  return file_name.substr(dot);
}

std::string DetectFormat(std::string_view file_name) {
  std::string ext = core::LowerText(SplitExt(file_name));
  if (ext == ".xlsx" || ext == ".xlsm" || ext == ".xltx") return "excel";
  if (ext == ".xls") return "excel_legacy";
  if (ext == ".parquet" || ext == ".pq") return "parquet";
  return "delimited";
}

std::vector<std::string> AcceptedExtensions() {
  std::vector<std::string> out = {".xlsx", ".xlsm", ".xltx", ".xls", ".parquet",
                                  ".pq",   ".csv",  ".tsv",  ".txt"};
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<nlohmann::ordered_json> ListSheets(std::string_view data, std::string_view file_name) {
  std::string format = DetectFormat(file_name);
  if (format != "excel" && format != "excel_legacy") return {};
  std::optional<Registered> registered = Lookup(format);
  if (!registered || !registered->lister) {
    throw FormatError(std::string(file_name) + " is not a format this reader handles.");
  }
  return registered->lister(data);
}

Read ReadRows(std::string_view data, std::string_view file_name, std::string_view sheet,
              const Context& ctx) {
  std::string format = DetectFormat(file_name);
  std::optional<Registered> registered = format == "delimited" ? std::nullopt : Lookup(format);
  if (!registered || !registered->reader) {
    throw FormatError(std::string(file_name) + " is not a format this reader handles.");
  }
  Read read = registered->reader(data, sheet, ctx);
  if (format != "parquet") {
    read.sheet = std::string(sheet);
    read.native_types.reset();
  }
  return read;
}

namespace {

// True for the name an export gives a blank header cell ("...1", "..3"): dots then the cell's
// position. Kept, the name reads as a bare number, which a question's own numbers ("top 1")
// would seem to name; as a blank it is known for the rows' names it usually heads.
bool BlankRepairedByExport(std::string_view name) {
  const size_t dots = name.find_first_not_of('.');
  return dots >= 2 && dots != std::string_view::npos &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(dots), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<std::string> CleanHeader(std::span<const std::string_view> cells) {
  std::vector<std::string> out;
  out.reserve(cells.size());
  absl::flat_hash_map<std::string, int> repeats;  // base name to its last repeat number
  absl::flat_hash_map<std::string, bool> used;
  for (size_t i = 0; i < cells.size(); ++i) {
    std::string name(core::TrimSpace(cells[i]));
    if (name.empty() || BlankRepairedByExport(name)) name = "column_" + std::to_string(i + 1);
    if (used.contains(name)) {
      // Number the repeat; skip numbers that another header cell already
      // uses, so that no two columns share a name and none is lost.
      int& count = repeats[name];
      std::string candidate;
      do {
        candidate = name + "_" + std::to_string(++count);
      } while (used.contains(candidate));
      name = std::move(candidate);
    }
    used[name] = true;
    out.push_back(std::move(name));
  }
  return out;
}

std::vector<core::ColumnDecimals> DecideDecimals(core::Rows& rows, bool semicolon_file,
                                                 bool not_delimited,
                                                 const std::optional<core::OMap>& native_types) {
  // The columns are tallied together, a run of rows at a time on several
  // threads, so that the table is walked once rather than once per column. A
  // column stops being tallied once more of its values are not numbers than
  // the share of numbers it needs allows (a text column is dropped early).
  const size_t width = rows.cols.size();
  const size_t n = rows.Len();
  std::vector<bool> eligible(width, true);
  if (native_types) {
    for (size_t col = 0; col < width; ++col) {
      const nlohmann::ordered_json* declared = native_types->Get(rows.cols[col]);
      eligible[col] = declared == nullptr || !declared->is_string() ||
                      NormaliseNativeType(declared->get<std::string>(), "VARCHAR") == "VARCHAR";
    }
  }
  // Every value of a column is non-blank at most, so more misses than a
  // share of the rows (with a margin for rounding) leave its numbers short
  // of the share it needs whatever the rest holds.
  const auto allowed_misses = static_cast<int64_t>(kNonNumericShare * static_cast<double>(n)) + 1;
  std::vector<std::atomic<int64_t>> misses(width);
  auto dropped = [&](size_t col) { return misses[col].load() > allowed_misses; };
  const size_t chunks = n / kRowsPerChunk + 1;
  std::vector<std::vector<DecimalTally>> tallies(chunks, std::vector<DecimalTally>(width));
  ParallelFor(chunks, n < kRowsPerChunk ? 1 : kMaxThreads, [&](size_t chunk) {
    std::vector<size_t> cols;
    for (size_t col = 0; col < width; ++col) {
      if (eligible[col] && !dropped(col)) cols.push_back(col);
    }
    std::vector<DecimalTally>& chunk_tallies = tallies[chunk];
    for (size_t i = chunk * n / chunks; i < (chunk + 1) * n / chunks; ++i) {
      core::CellTable::ConstRow row = rows.data[i];
      for (size_t col : cols) chunk_tallies[col].Count(row[col], not_delimited);
    }
    for (size_t col : cols)
      misses[col] += chunk_tallies[col].non_blank - chunk_tallies[col].numeric;
  });
  // Columns with a convention rewrite on threads of their own: each touches
  // only its own cells and keeps rewritten texts in an arena of its own.
  std::vector<std::optional<core::ColumnDecimals>> decided(width);
  std::vector<std::shared_ptr<core::TextArena>> arenas(width);
  ParallelFor(width, n < kRowsPerChunk ? 1 : kMaxThreads, [&](size_t col) {
    if (!eligible[col] || dropped(col)) return;
    DecimalTally tally;
    for (const std::vector<DecimalTally>& chunk_tallies : tallies) tally.Add(chunk_tallies[col]);
    const core::DecimalDecision decision = tally.Decide(semicolon_file);
    if (decision.convention.empty()) return;
    const std::string& name = rows.cols[col];
    core::ColumnDecimals entry;
    static_cast<core::DecimalDecision&>(entry) = decision;
    entry.column = name;
    if (decision.convention == "comma") {
      auto arena = std::make_shared<core::TextArena>();
      int example_rank = -1;
      for (core::Rows::Row row : rows.data) {
        if (col >= row.size()) continue;
        std::string_view before = row[col];
        std::string after = ToDecimalPoint(before, not_delimited);
        if (after == before) continue;
        ++entry.rewritten;
        int rank = ExampleRank(before);
        if (example_rank < 0 || rank > example_rank) {
          example_rank = rank;
          entry.example = core::TrimSpace(before);
          entry.example_read = core::TrimSpace(after);
        }
        row[col] = arena->Copy(after);
      }
      arenas[col] = std::move(arena);
      if (entry.rewritten == 0) return;
    }
    decided[col] = std::move(entry);
  });
  std::vector<core::ColumnDecimals> out;
  for (size_t col = 0; col < width; ++col) {
    if (arenas[col]) rows.arena().Keep(arenas[col]);
    if (decided[col]) out.push_back(std::move(*decided[col]));
  }
  return out;
}

namespace {

// What the first step of Parse reads from the bytes: the rows as they stand,
// with what was learnt about their form on the way.
struct RawRows {
  core::RowList rows;
  std::optional<core::OMap> native_types;
  EncodingGuess encoding{"utf-8", true, ""};
  DelimiterGuess delimiter;
};

// Decodes and splits a delimited text, or reads a workbook or Parquet file
// through its registered reader.
RawRows ReadRawRows(std::string data, std::string_view file_name, std::string_view sheet,
                    std::string_view source_format, core::Progress& progress, const Context& ctx) {
  RawRows raw;
  if (source_format == "delimited") {
    DecodedText decoded = DecodeText(std::move(data));
    raw.encoding = decoded.encoding;
    UseLineFeeds(decoded.text);
    raw.delimiter = DetectDelimiter(decoded.text, file_name);
    raw.rows = TokenizeText(std::move(decoded.text), raw.delimiter.delimiter, progress);
    return raw;
  }
  progress.Stage("read", -1);
  Read read;
  try {
    read = ReadRows(data, file_name, sheet, ctx);
  } catch (const FormatError& e) {
    // The reader's technical detail stays nested, for the log.
    std::throw_with_nested(ParseError(e.what()));
  }
  std::string().swap(data);
  raw.rows = std::move(read.rows);
  raw.native_types = std::move(read.native_types);
  raw.delimiter = {source_format == "parquet" ? "columnar" : "sheet", true};
  return raw;
}

// The data rows laid out under the distinct header names, and each header
// cell's column among them.
struct LaidOut {
  core::Rows rows;
  std::vector<size_t> position;
};

// Lays the rows from `first_data` on out under the distinct names of
// `header`: blank rows are skipped (unless `keep_blank`), short rows padded
// and long rows cut, each counted in `parsed`. The raw rows are given back as
// they are laid out.
LaidOut LayOutRows(core::RowList& raw, size_t first_data, bool keep_blank,
                   const std::vector<std::string>& header, int64_t data_size,
                   core::Progress& progress, core::Parsed& parsed) {
  // Distinct names in order of first appearance, and each header cell's
  // position among them (CleanHeader keeps them distinct already).
  std::vector<std::string> cols;
  std::vector<size_t> position(header.size());
  {
    absl::flat_hash_map<std::string, size_t> seen;
    for (size_t p = 0; p < header.size(); ++p) {
      auto [it, inserted] = seen.try_emplace(header[p], cols.size());
      if (inserted) cols.push_back(header[p]);
      position[p] = it->second;
    }
  }
  const size_t d = cols.size();
  const size_t w = raw.size() - first_data;
  if (d > 0) {
    int64_t budget = CellBudget(data_size);
    if (static_cast<size_t>(budget) / d < w) throw ErrTooManyCells(budget);
  }

  progress.Stage("rows", static_cast<int64_t>(w));
  core::Rows rows(cols);
  rows.arena().Keep(raw.shared_arena());
  // Each run of rows is looked at side by side: which rows are kept, and
  // which of those are short or long. The runs are then tallied in order,
  // which gives each run the place of its first kept row in the table, and
  // the kept rows are laid out under the distinct names side by side.
  const size_t chunks = w / kRowsPerChunk + 1;
  auto chunk_begin = [&](size_t chunk) { return chunk * w / chunks; };
  struct RunTally {
    size_t kept = 0;
    int64_t blank = 0;
    int64_t short_rows = 0;
    int64_t long_rows = 0;
    std::vector<int64_t> ragged;  // places among the run's kept rows
  };
  std::vector<RunTally> runs(chunks);
  ParallelFor(chunks, kMaxThreads, [&](size_t chunk) {
    RunTally& run = runs[chunk];
    for (size_t k = chunk_begin(chunk); k < chunk_begin(chunk + 1); ++k) {
      auto row = raw[first_data + k];
      if (!keep_blank && AllBlank(row)) {
        ++run.blank;
        continue;
      }
      if (row.size() != header.size()) {
        run.ragged.push_back(static_cast<int64_t>(run.kept));
        ++(row.size() < header.size() ? run.short_rows : run.long_rows);
      }
      ++run.kept;
    }
  });
  // firsts[chunk]: where the run's kept rows begin in the table.
  std::vector<size_t> firsts(chunks + 1, 0);
  for (size_t chunk = 0; chunk < chunks; ++chunk) {
    constexpr auto kEvery = static_cast<size_t>(kProgressEvery);
    for (size_t k = (chunk_begin(chunk) + kEvery - 1) / kEvery * kEvery; k < chunk_begin(chunk + 1);
         k += kEvery) {
      progress.Update(static_cast<int64_t>(k), "");
    }
    const RunTally& run = runs[chunk];
    parsed.skipped_blank_rows += run.blank;
    parsed.ragged_short += run.short_rows;
    parsed.ragged_long += run.long_rows;
    for (int64_t place : run.ragged)
      parsed.ragged_indexes.push_back(static_cast<int64_t>(firsts[chunk]) + place);
    firsts[chunk + 1] = firsts[chunk] + run.kept;
  }
  std::vector<RunTally>().swap(runs);
  // In batches of runs, so that the table grows while the row list's storage
  // is given back (the cells' bytes live on in the arena).
  rows.data.reserve(firsts[chunks]);
  for (size_t batch = 0; batch < kLayoutBatches; ++batch) {
    const size_t first_run = batch * chunks / kLayoutBatches;
    const size_t end_run = (batch + 1) * chunks / kLayoutBatches;
    rows.data.GrowUnset(firsts[end_run]);
    ParallelFor(end_run - first_run, kMaxThreads, [&](size_t r) {
      const size_t chunk = first_run + r;
      size_t out = firsts[chunk];
      for (size_t k = chunk_begin(chunk); k < chunk_begin(chunk + 1); ++k) {
        auto row = raw[first_data + k];
        if (!keep_blank && AllBlank(row)) continue;
        core::Rows::Row cells = rows.data[out++];
        // Cells beyond the header are dropped; a missing cell reads as empty.
        std::fill(cells.begin(), cells.end(), std::string_view());
        for (size_t p = 0; p < header.size() && p < row.size(); ++p) cells[position[p]] = row[p];
      }
    });
    raw.ReleaseRowsBefore(first_data + chunk_begin(end_run));
    // Pieces of the row list allocated on the reading threads from the heap
    // stay with the allocator for reuse unless it is told to give them back;
    // the table does not reuse them, so hand them back to the system now.
    malloc_trim(0);
  }
  raw = core::RowList();
  return {std::move(rows), std::move(position)};
}

// The warnings about the file's shape: an unsure delimiter, short and long rows.
void AddShapeWarnings(const DelimiterGuess& delimiter, core::Parsed& parsed) {
  if (!delimiter.confident) {
    parsed.parse_warnings.push_back(
        "No delimiter split this file consistently. It was read using " +
        DelimiterWord(delimiter.delimiter) +
        ", which is a guess -- check the columns below before loading.");
  }
  if (parsed.ragged_short > 0) {
    parsed.parse_warnings.push_back(
        Thousands(parsed.ragged_short) +
        " row(s) had fewer values than the header has columns. They were padded with "
        "blanks, so values after the gap may be under the wrong heading.");
  }
  if (parsed.ragged_long > 0) {
    parsed.parse_warnings.push_back(
        Thousands(parsed.ragged_long) +
        " row(s) had more values than the header has columns. The extra values were "
        "dropped.");
  }
}

// Each header cell's column: its name, the name suggested for it, and the type
// guessed from a sample of its values (or declared by the file).
std::vector<core::ColumnGuess> GuessColumns(const core::Rows& rows,
                                            const std::vector<std::string>& header,
                                            const std::vector<size_t>& position,
                                            const std::optional<core::OMap>& native_types) {
  std::vector<core::ColumnGuess> columns;
  const size_t sample = std::min(kTypeSampleRows, rows.Len());
  std::vector<std::string_view> values(sample);
  for (size_t p = 0; p < header.size(); ++p) {
    for (size_t r = 0; r < sample; ++r) values[r] = rows.data[r][position[p]];
    TypeGuess guess = InferColumnType(values);
    if (native_types && native_types->Len() > 0) {
      if (const nlohmann::ordered_json* declared = native_types->Get(header[p]);
          declared != nullptr && declared->is_string()) {
        guess.type = NormaliseNativeType(declared->get<std::string>(), guess.type);
        guess.kind = KindOfType(guess.type);
      }
    }
    columns.push_back(core::ColumnGuess{header[p], InferColumnName(header[p]), guess.type,
                                        guess.kind, guess.nullable, ""});
  }

  return columns;
}

// Missing-value words and duplicate rows, with the warning about exact
// duplicates.
void CheckQuality(const core::Rows& rows, const std::vector<std::string>& header,
                  core::Parsed& parsed) {
  auto missing = std::async(std::launch::async,
                            [&rows, &header] { return DetectMissingTokens(rows, header); });
  parsed.duplicates = DetectDuplicates(rows, header);
  parsed.missing_tokens = missing.get();
  const int64_t exact = parsed.duplicates["exact"].get<int64_t>();
  if (exact > 0) {
    parsed.parse_warnings.push_back(
        Thousands(exact) +
        " row(s) are exact duplicates of an earlier row. They are kept -- a repeated "
        "order line can be real -- but any count will include them.");
  }
}

}  // namespace

core::Parsed Parse(std::string data, std::string_view file_name, std::string_view sheet,
                   core::Progress* progress_hook, const Context& ctx) {
  core::Progress& progress = progress_hook != nullptr ? *progress_hook : core::NullProgress();
  if (OnlyAsciiSpace(data))
    throw ParseError("The uploaded file is empty or contains no readable data.");
  const auto data_size = static_cast<int64_t>(data.size());
  core::Parsed parsed;
  parsed.filename = std::string(file_name);
  parsed.sheet = std::string(sheet);
  parsed.source_format = DetectFormat(file_name);
  const bool delimited = parsed.source_format == "delimited";

  RawRows raw = ReadRawRows(std::move(data), file_name, sheet, parsed.source_format, progress, ctx);
  const EncodingGuess& encoding = raw.encoding;
  const DelimiterGuess& delimiter = raw.delimiter;
  const std::optional<core::OMap>& native_types = raw.native_types;
  parsed.encoding = encoding.name;
  parsed.delimiter = delimiter.delimiter;

  if (raw.rows.empty()) {
    std::string msg = "No rows found in the file.";
    if (parsed.source_format == "excel" || parsed.source_format == "excel_legacy") {
      msg += " The sheet may be empty \u2014 check the sheet list.";
    }
    throw ParseError(msg);
  }

  // A Parquet file names its columns in its first row; every other row is a
  // record, even one whose values are all null.
  const bool parquet = parsed.source_format == "parquet";
  const size_t header_index = parquet ? 0 : DetectHeaderRow(raw.rows);
  // A first row of data like the rows below it is kept as data, under
  // numbered names.
  const bool headerless = !parquet && LooksHeaderless(raw.rows, header_index);
  // A header over two rows (groups above their parts) names each column by both; the row
  // found may be either of the two.
  std::optional<std::vector<std::string>> joined;
  size_t first_data = headerless ? header_index : header_index + 1;
  if (!parquet && !headerless) {
    joined = JoinedHeaderRows(raw.rows, header_index);
    if (joined) {
      ++first_data;
    } else if (header_index > 0) {
      joined = JoinedHeaderRows(raw.rows, header_index - 1);
    }
  }
  parsed.header_row_index = static_cast<int64_t>(first_data) - 1;
  std::vector<std::string> header;
  if (headerless) {
    header = CleanHeader(std::vector<std::string_view>(raw.rows[header_index].size()));
  } else if (joined) {
    header = CleanHeader(std::vector<std::string_view>(joined->begin(), joined->end()));
  } else {
    header = CleanHeader(raw.rows[header_index]);
  }
  auto [rows, position] =
      LayOutRows(raw.rows, first_data, parquet, header, data_size, progress, parsed);

  if (joined) {
    parsed.parse_warnings.push_back(
        "The column names were written over two rows, groups above their parts; each column was "
        "named by both (\"" +
        header.back() + "\").");
  }
  if (headerless) {
    parsed.parse_warnings.push_back(
        "The first row holds numbers or dates like the rows below it, so it was read as data, not "
        "as column names. The columns were named column_1, column_2, ... -- rename them before "
        "loading if you wish.");
  }
  AddShapeWarnings(delimiter, parsed);
  if (rows.data.empty())
    throw ParseError("No data rows found after the header -- nothing to ingest.");
  rows.BuildIndex();

  parsed.decimals = DecideDecimals(rows, delimiter.delimiter == ";", !delimited, native_types);

  progress.Stage("types", -1);
  parsed.columns = GuessColumns(rows, header, position, native_types);
  core::KeepSuggestedNamesUnique(parsed.columns);

  progress.Stage("quality", -1);
  CheckQuality(rows, header, parsed);
  if (!encoding.confident) parsed.encoding += " (best-effort guess)";
  if (native_types && native_types->Len() > 0) {
    std::map<std::string, std::string> types;
    for (const std::string& key : native_types->keys) {
      const nlohmann::ordered_json* v = native_types->Get(key);
      types[key] = v != nullptr && v->is_string() ? v->get<std::string>() : std::string();
    }
    parsed.native_types = std::move(types);
  }
  parsed.rows = std::move(rows);
  return parsed;
}

}  // namespace ks::files::readers
