// File: files/readers/errors.h
//
// The two failures of file reading that carry a message for the user.
//
// ParseError: the file could not be read, in one or two whole sentences that
// callers show as they stand (also when wrapped: test with ks::Is<ParseError>).
// FormatError: the file does not open as the format its name claims, or the
// sheet asked for is not there; Parse passes it on as a ParseError with the
// same text. Every other reading failure is a plain error with a fixed text.
//
// ErrTooManyCells builds the shared cell-budget failure that every format
// reader raises when a file unfolds into more cells than its budget.
#pragma once

#include <cstdint>
#include <string>

#include "base/errors.h"

namespace ks::files::readers {

class ParseError : public InvalidArgument {
 public:
  explicit ParseError(const std::string& msg) : InvalidArgument(msg) {}
  std::string Msg() const { return what(); }
};

class FormatError : public InvalidArgument {
 public:
  explicit FormatError(const std::string& msg) : InvalidArgument(msg) {}
  std::string Msg() const { return what(); }
};

// "This file is too large to read: it unfolds into more than <budget> cells
// (rows × columns). ..." with the budget in comma groups.
ParseError ErrTooManyCells(int64_t budget);

// Cell budget of a file of `file_bytes` bytes: at least 4,194,304 cells, or
// one per byte of the file.
int64_t CellBudget(int64_t file_bytes);

// Unpacked-text budget of a workbook of `file_bytes` bytes: at least
// 67,108,864 bytes, or sixteen per byte of the file.
int64_t UnpackBudget(int64_t file_bytes);

}  // namespace ks::files::readers
