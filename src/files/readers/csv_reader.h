// File: files/readers/csv_reader.h
//
// CsvReader splits the decoded text of a delimited file into records, each a
// list of field texts. It knows one quote character, the double quote, with a
// doubled quote inside a quoted field standing for one quote, and it is
// lenient: stray quotes and text after a closing quote are field text, and a
// quoted field left open at the end of the input ends the last record. Lines
// end at LF, CRLF, or a CR at the very end of the input; any other CR is
// field text (UseLineFeeds turns the line ends of a CR-only text into LFs
// beforehand). A line holding only a line ending gives a record with no
// fields; records need not have the same number of fields.
//
// Fields are views into the input as long as they are one unbroken stretch of
// it; a field from which a quote was dropped mid-way is copied into the arena
// given at construction. The input and the arena must outlive the views.
//
// Failures (text fixed):
//   "field larger than field limit (131072)"   a field of more characters
//                                              (ks::InvalidArgument)
//   kTooManyColumns                            a record of more than
//                                              kColumnLimit fields (ParseError)
//
// A reader is used by one thread for one pass over one input.
//
// Example:
//   CsvReader reader(text, U',', arena);
//   std::vector<std::string_view> record;
//   while (reader.Next(record)) Use(record);
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "files/core/text_arena.h"

namespace ks::files::readers {

// The sentence of a delimited file with a record wider than the column limit;
// Parquet files are held to the same number of columns.
inline constexpr std::string_view kTooManyColumns =
    "This file has more than 4,096 columns. Keep only the columns you need, "
    "and save the file again.";

class CsvReader {
 public:
  static constexpr size_t kFieldLimit = 131072;  // characters, not bytes
  // Fields in one record: what every later step costs grows with the width.
  static constexpr size_t kColumnLimit = 4096;

  // REQUIRES: delimiter is not the quote, CR, LF or U+FFFD.
  CsvReader(std::string_view input, char32_t delimiter, core::TextArena& arena);

  // Fills record with the next record's fields and returns true, or returns
  // false once the input is exhausted (and on every later call).
  bool Next(std::vector<std::string_view>& record);

  // Bytes of the input consumed so far.
  size_t position() const { return read_pos_; }
  // Where the record last returned by Next began.
  size_t record_start() const { return record_start_; }
  // True when that record was ended by the end of the input inside a quoted
  // field rather than by a line end (in a longer input it would go on).
  bool record_cut() const { return record_cut_; }

 private:
  enum class State { kRecordStart, kFieldStart, kUnquoted, kQuoted, kQuoteSeen, kAfterLineEnd };

  // Steps over the rest of the current line (up to and including its LF);
  // returns once the end-of-line signal has been handled.
  void ProcessLine(std::vector<std::string_view>& record);
  // Handles the end-of-line signal.
  void EndOfLine(std::vector<std::string_view>& record);
  bool DelimiterAt(size_t pos) const;
  // Whether the byte at pos ends a line: an LF, or a CR before an LF or at
  // the end of the input.
  bool LineEndAt(size_t pos) const;
  // Position of the next CR, LF or delimiter at or after pos, before end.
  size_t ScanUnquoted(size_t pos, size_t end) const;
  void AddRange(size_t begin, size_t end);
  void SaveField(std::vector<std::string_view>& record);

  std::string_view input_;
  std::string delimiter_;          // the delimiter's UTF-8 bytes
  std::array<bool, 256> stops_{};  // bytes that may end an unquoted stretch
  core::TextArena& arena_;
  size_t read_pos_ = 0;
  size_t record_start_ = 0;
  bool record_cut_ = false;
  size_t line_end_ = 0;  // end of the current line (after its LF)
  State state_ = State::kRecordStart;

  // The field being built.
  bool has_chars_ = false;
  size_t stretch_begin_ = 0;
  size_t stretch_end_ = 0;
  bool copied_ = false;
  std::string buffer_;
  size_t buffer_chars_ = 0;
};

}  // namespace ks::files::readers
