// File: files/readers/xlsx/errors.h
//
// The two failure kinds of the workbook and Parquet readers and the fixed
// sentences of their budgets. A ParseError is a whole sentence meant for the
// user; a FormatError says the file does not open as its format (or the sheet
// asked for is not there). Every other failure is a plain std::runtime_error
// whose text is passed on unchanged.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ks::files::readers::xlsx {

class ParseError : public std::runtime_error {
 public:
  explicit ParseError(const std::string& msg) : std::runtime_error(msg) {}
  std::string Msg() const { return what(); }
};

class FormatError : public std::runtime_error {
 public:
  explicit FormatError(const std::string& msg) : std::runtime_error(msg) {}
  std::string Msg() const { return what(); }
};

// Any limit of the unpack budget or of the bounded XML layer.
inline constexpr std::string_view kTooLargeToRead =
    "This workbook is too large to read: its contents unpack to far more than "
    "the file's size. Open it in Excel and save it again, or split it into "
    "smaller files.";

// The text budget ran out.
inline constexpr std::string_view kTooLargeUnpacked =
    "This file is too large when unpacked: its values add up to far more than "
    "the file's size. Split it into smaller files.";

// A shared string or cell text longer than 32,767 characters.
inline constexpr std::string_view kCellTooLong =
    "This workbook has a cell longer than Excel allows (32,767 characters). "
    "Open it in Excel and save it again, or shorten that cell.";

// Writes n in decimal with a comma between groups of three digits.
std::string thousands(int64_t n);

// The cell-budget failure for a budget of `budget` cells.
ParseError errTooManyCells(int64_t budget);

[[noreturn]] inline void ThrowTooLargeToRead() {
  throw ParseError(std::string(kTooLargeToRead));
}

}  // namespace ks::files::readers::xlsx
