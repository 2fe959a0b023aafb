// File: files/readers/read.h
//
// What the workbook and Parquet readers hand to the parse pipeline, and the
// helpers they share with it.
//
// Read: the rows of one sheet or Parquet file as read (header included,
// blank rows kept), the sheet name asked for, and for Parquet the type each
// column declares.
//
// LimitedReader: a byte stream over another that draws from a budget shared by
// several streams (the members of one archive); it fails with a ParseError
// once the budget is spent. Used by one thread.
//
// Trim and AllBlank: trailing blank rows and columns off, and the blank-row
// test, by the white-space test of the value model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "files/core/omap.h"
#include "files/core/row_list.h"

namespace ks::files::readers {

struct Read {
  core::RowList rows;
  std::string sheet;  // the sheet name asked for; empty for Parquet
  // Column name to the declared type text; only the Parquet reader fills it.
  std::optional<core::OMap> native_types;
};

class LimitedReader {
 public:
  // Reads up to len bytes into buf; returns the count, 0 at the end. May throw.
  using Source = std::function<size_t(char* buf, size_t len)>;

  // REQUIRES: left outlives the reader.
  LimitedReader(Source source, int64_t& left) : source_(std::move(source)), left_(left) {}

  // Reads at most min(budget left, len) bytes and takes them from the budget.
  // Throws ParseError ("This workbook is too large to read: ...") without
  // reading when the budget is below one byte, so a stream exactly as long as
  // the budget fails on the read that would have found its end.
  size_t Read(char* buf, size_t len);

 private:
  Source source_;
  int64_t& left_;
};

// True when every cell is empty after trimming white space; a row without
// cells is blank.
bool AllBlank(std::span<const std::string_view> row);

// Drops blank rows from the end, then cuts every row to the highest column
// that holds a non-blank cell in any row. Leading and inner blank rows and
// leading blank columns stay.
void Trim(core::RowList& rows);

}  // namespace ks::files::readers
