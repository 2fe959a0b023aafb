#include "files/readers/csv_reader.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "base/errors.h"
#include "base/text.h"
#include "files/core/unicode.h"
#include "files/readers/byte_words.h"
#include "files/readers/errors.h"

namespace ks::files::readers {
namespace {

constexpr char kQuote = '"';

[[noreturn]] void FieldTooLarge() {
  throw ks::InvalidArgument("field larger than field limit (131072)");
}

[[noreturn]] void TooManyColumns() { throw ParseError(std::string(kTooManyColumns)); }

// Characters in a stretch of input, an invalid byte counting as one.
size_t CountChars(std::string_view text) {
  size_t count = 0;
  for (size_t pos = 0; pos < text.size(); ++count) {
    auto b = static_cast<unsigned char>(text[pos]);
    pos += b < 0x80 ? 1 : core::DecodeUtf8(text, pos).len;
  }
  return count;
}

std::string Utf8Of(char32_t c) {
  std::string out;
  AppendUtf8(out, c);
  return out;
}

}  // namespace

CsvReader::CsvReader(std::string_view input, char32_t delimiter, core::TextArena& arena)
    : input_(input), delimiter_(Utf8Of(delimiter)), arena_(arena) {
  stops_['\n'] = true;
  stops_['\r'] = true;
  stops_[static_cast<unsigned char>(delimiter_[0])] = true;
}

bool CsvReader::LineEndAt(size_t pos) const {
  char c = input_[pos];
  return c == '\n' || (c == '\r' && (pos + 1 == input_.size() || input_[pos + 1] == '\n'));
}

bool CsvReader::DelimiterAt(size_t pos) const {
  if (delimiter_.size() == 1) return input_[pos] == delimiter_[0];
  return input_.compare(pos, delimiter_.size(), delimiter_) == 0;
}

size_t CsvReader::ScanUnquoted(size_t pos, size_t end) const {
  // Lead bytes never stand inside another character, so a byte search for
  // the delimiter's first byte finds only whole characters.
  const auto* bytes = reinterpret_cast<const unsigned char*>(input_.data());
  if (delimiter_.size() == 1) {
    // Eight bytes at a time up to the first that may stop the stretch.
    const uint64_t delimiters = Repeated(static_cast<unsigned char>(delimiter_[0]));
    while (pos + sizeof(uint64_t) <= end) {
      const uint64_t word = LoadWord(bytes + pos);
      const uint64_t stops = ZeroBytes(word ^ Repeated('\n')) | ZeroBytes(word ^ Repeated('\r')) |
                             ZeroBytes(word ^ delimiters);
      if (stops == 0) {
        pos += sizeof(uint64_t);
        continue;
      }
      // Bytes are in text order from the low end of the word.
      pos += static_cast<size_t>(std::countr_zero(stops)) / 8;
      if (bytes[pos] != '\r' || LineEndAt(pos)) return pos;
      ++pos;  // a carriage return inside a field is part of its text
    }
  }
  for (; pos < end; ++pos) {
    if (!stops_[bytes[pos]]) continue;
    if (bytes[pos] == '\r') {
      if (LineEndAt(pos)) return pos;
      continue;  // a carriage return inside a field is part of its text
    }
    if (bytes[pos] == '\n' || delimiter_.size() == 1 || DelimiterAt(pos)) return pos;
  }
  return end;
}

void CsvReader::AddRange(size_t begin, size_t end) {
  if (begin == end) return;
  if (!has_chars_) {
    has_chars_ = true;
    stretch_begin_ = begin;
    stretch_end_ = end;
    return;
  }
  if (!copied_ && begin == stretch_end_) {
    stretch_end_ = end;
    return;
  }
  if (!copied_) {
    // A quote was dropped in between: the field continues in a buffer.
    copied_ = true;
    buffer_.assign(input_.substr(stretch_begin_, stretch_end_ - stretch_begin_));
    buffer_chars_ = CountChars(buffer_);
  }
  std::string_view more = input_.substr(begin, end - begin);
  buffer_ += more;
  buffer_chars_ += CountChars(more);
  if (buffer_chars_ > kFieldLimit) FieldTooLarge();
}

void CsvReader::SaveField(std::vector<std::string_view>& record) {
  if (record.size() >= kColumnLimit) TooManyColumns();
  if (copied_) {
    record.push_back(arena_.Copy(buffer_));
  } else if (has_chars_) {
    std::string_view text = input_.substr(stretch_begin_, stretch_end_ - stretch_begin_);
    // Characters never outnumber bytes, so only long stretches are counted.
    if (text.size() > kFieldLimit && CountChars(text) > kFieldLimit) FieldTooLarge();
    record.push_back(text);
  } else {
    record.emplace_back();
  }
  has_chars_ = false;
  copied_ = false;
  buffer_.clear();
  buffer_chars_ = 0;
}

void CsvReader::EndOfLine(std::vector<std::string_view>& record) {
  switch (state_) {
    case State::kRecordStart:
    case State::kAfterLineEnd:
      state_ = State::kRecordStart;
      break;
    case State::kFieldStart:
    case State::kUnquoted:
    case State::kQuoteSeen:
      SaveField(record);
      state_ = State::kRecordStart;
      break;
    case State::kQuoted:
      break;
  }
}

void CsvReader::ProcessLine(std::vector<std::string_view>& record) {
  size_t pos = read_pos_;
  const size_t end = line_end_;
  while (pos < end) {
    char c = input_[pos];
    bool line_end = LineEndAt(pos);
    switch (state_) {
      case State::kRecordStart:
        if (line_end) {
          state_ = State::kAfterLineEnd;
          ++pos;
          continue;
        }
        state_ = State::kFieldStart;
        [[fallthrough]];
      case State::kFieldStart:
        if (line_end) {
          SaveField(record);
          state_ = State::kAfterLineEnd;
          ++pos;
        } else if (c == kQuote) {
          state_ = State::kQuoted;
          ++pos;
        } else if (DelimiterAt(pos)) {
          SaveField(record);
          pos += delimiter_.size();
        } else {
          state_ = State::kUnquoted;
        }
        continue;
      case State::kUnquoted: {
        size_t stop = ScanUnquoted(pos, end);
        AddRange(pos, stop);
        pos = stop;
        if (pos == end) continue;
        SaveField(record);
        if (LineEndAt(pos)) {
          state_ = State::kAfterLineEnd;
          ++pos;
        } else {
          state_ = State::kFieldStart;
          pos += delimiter_.size();
        }
        continue;
      }
      case State::kQuoted: {
        const void* hit = std::memchr(input_.data() + pos, kQuote, end - pos);
        size_t stop = hit == nullptr
                          ? end
                          : static_cast<size_t>(static_cast<const char*>(hit) - input_.data());
        AddRange(pos, stop);
        pos = stop;
        if (pos < end) {
          state_ = State::kQuoteSeen;
          ++pos;
        }
        continue;
      }
      case State::kQuoteSeen:
        if (c == kQuote) {
          AddRange(pos, pos + 1);
          state_ = State::kQuoted;
          ++pos;
        } else if (DelimiterAt(pos)) {
          SaveField(record);
          state_ = State::kFieldStart;
          pos += delimiter_.size();
        } else if (line_end) {
          SaveField(record);
          state_ = State::kAfterLineEnd;
          ++pos;
        } else {
          state_ = State::kUnquoted;
        }
        continue;
      case State::kAfterLineEnd:
        // Only the LF of a CRLF can follow a line end on the same line.
        ++pos;
        continue;
    }
  }
  read_pos_ = end;
  EndOfLine(record);
}

bool CsvReader::Next(std::vector<std::string_view>& record) {
  record.clear();
  record_start_ = read_pos_;
  record_cut_ = false;
  has_chars_ = false;
  copied_ = false;
  buffer_.clear();
  buffer_chars_ = 0;
  state_ = State::kRecordStart;
  for (;;) {
    if (read_pos_ >= input_.size()) {
      if (has_chars_ || state_ == State::kQuoted) {
        record_cut_ = state_ == State::kQuoted;
        SaveField(record);
        state_ = State::kRecordStart;
        return true;
      }
      return false;
    }
    const void* lf = std::memchr(input_.data() + read_pos_, '\n', input_.size() - read_pos_);
    line_end_ = lf == nullptr
                    ? input_.size()
                    : static_cast<size_t>(static_cast<const char*>(lf) - input_.data()) + 1;
    ProcessLine(record);
    if (state_ == State::kRecordStart) return true;
  }
}

}  // namespace ks::files::readers
