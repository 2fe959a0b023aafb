// File: files/readers/parse.h
//
// Parse is the one entry for reading an uploaded file into a Parsed record.
// It decides the format from the file name (and for delimited text the
// encoding and delimiter), obtains rows of text cells from the tokenizer or
// from a workbook or Parquet reader, finds and cleans the header row, builds
// the Rows with padded or cut rows under a cell budget, decides decimal
// conventions, guesses column types and names, counts missing-value words and
// duplicate rows, and writes warnings for the user.
//
// Failures meant for the user are ParseError (see errors.h); a tokenizer
// failure and an exception from the progress hook pass through unchanged.
// Parse keeps no state between calls and may run for several files at once.
// Within one call, large texts are tokenized and the row-wise and column-wise
// steps run on a few threads of its own (at most 8); the result is the same
// as on one thread, and the progress hook is only called on the caller's
// thread.
//
// The workbook and Parquet readers live in libraries of their own, which
// depend on this one; they plug in through RegisterFormatReader at start-up.
//
// Example:
//   core::Parsed parsed = Parse(std::move(bytes), "sales.csv", "");
//   for (const auto& guess : parsed.columns) ...
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "files/core/parsed.h"
#include "files/core/progress.h"
#include "files/readers/read.h"

namespace ks::files::readers {

// Reads the rows of one sheet (empty: the first) of a file of the format; a reader that can
// take long stops once `ctx` ends.
using FormatReader =
    std::function<Read(std::string_view data, std::string_view sheet, const Context& ctx)>;
// Lists the sheets of a workbook: maps with "name", "rows" and "columns".
using SheetLister = std::function<std::vector<nlohmann::ordered_json>(std::string_view data)>;

// Plugs in the reader of "excel", "excel_legacy" or "parquet"; the lister may
// be empty. Call at start-up; thread-safe.
void RegisterFormatReader(std::string_view format, FormatReader reader, SheetLister lister);

// Reads one file. sheet is used only for workbooks; progress may be null. A Parquet read
// stops once `ctx` ends (Canceled or Timeout).
core::Parsed Parse(std::string data, std::string_view file_name, std::string_view sheet,
                   core::Progress* progress = nullptr, const Context& ctx = {});

// "excel", "excel_legacy", "parquet" or "delimited", by the file's extension.
std::string DetectFormat(std::string_view file_name);

// The extension with its full stop (".CSV"), or empty; only "/" separates
// folders.
std::string_view SplitExt(std::string_view file_name);

// Every extension the readers accept, sorted.
std::vector<std::string> AcceptedExtensions();

// The sheets of a workbook; an empty list for other formats.
std::vector<nlohmann::ordered_json> ListSheets(std::string_view data, std::string_view file_name);

// The rows of a workbook or Parquet file; FormatError for delimited text.
Read ReadRows(std::string_view data, std::string_view file_name, std::string_view sheet,
              const Context& ctx = {});

// Header cells trimmed, blanks (and an export's "...<position>" for a blank) named
// "column_<position>", repeats numbered
// ("amount_1", "amount_2") so that every name is distinct.
std::vector<std::string> CleanHeader(std::span<const std::string_view> cells);

// Decides each column's decimal convention and rewrites comma-decimal
// columns to point-decimal form in place. Columns whose native type is not
// text are left out.
std::vector<core::ColumnDecimals> DecideDecimals(core::Rows& rows, bool semicolon_file,
                                                 bool not_delimited,
                                                 const std::optional<core::OMap>& native_types);

}  // namespace ks::files::readers
