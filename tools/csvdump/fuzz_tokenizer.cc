// Fuzz target for CsvReader against a plain reference reader that takes the
// text one character at a time through the six-state table (no byte scans,
// no views, no copying on demand). The first input byte picks the
// delimiter. The two must give the same records and the same error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "files/core/text_arena.h"
#include "files/core/unicode.h"
#include "files/readers/csv_reader.h"

namespace {

using Records = std::vector<std::vector<std::string>>;

// Each Next call cuts the input into chunks that end after an LF, feeds every character of a chunk
// to Process, then calls it once more with eol set. Only pos_ carries over between calls; the rest
// is reset or rewritten before use.
class Reference {
 public:
  Reference(std::string_view input, char delimiter) : input_(input), delimiter_(delimiter) {}

  // False at the end; throws ks::InvalidArgument like the reader.
  bool Next(std::vector<std::string>& record) {
    record.clear();
    field_.clear();
    chars_ = 0;
    state_ = kRecordStart;
    for (;;) {
      if (pos_ >= input_.size()) {
        // A quote still open at the end of the input gives a record: "ab with no closing quote
        // yields one field, ab.
        if (chars_ > 0 || state_ == kQuoted) {
          Save(record);
          return true;
        }
        return false;
      }
      size_t lf = input_.find('\n', pos_);
      // The chunk keeps its LF, because a quoted field must receive it as data.
      size_t end = lf == std::string_view::npos ? input_.size() : lf + 1;
      for (size_t at = pos_; at < end;) {
        // Steps by whole decoded characters, so a multi-byte one counts once against the field
        // limit.
        size_t len = ks::files::core::DecodeUtf8(input_, at).len;
        // An LF ends a line, and so does a CR before an LF or at the very end.
        line_end_ = input_[at] == '\n' ||
                    (input_[at] == '\r' && (at + 1 == input_.size() || input_[at + 1] == '\n'));
        Process(record, input_.substr(at, len), false);
        at += len;
      }
      pos_ = end;
      // This closes a last line that has no LF. Only kQuoted outlasts it, which sends the loop on
      // to the next chunk and lets a quoted field span lines.
      Process(record, {}, true);
      if (state_ == kRecordStart) return true;
    }
  }

 private:
  enum State { kRecordStart, kFieldStart, kUnquoted, kQuoted, kQuoteSeen, kAfterLineEnd };

  void Save(std::vector<std::string>& record) {
    record.push_back(field_);
    field_.clear();
    chars_ = 0;
  }
  void Add(std::string_view ch) {
    // Tested before the append, so a field of exactly kFieldLimit characters passes and the next
    // character throws.
    if (chars_ == ks::files::readers::CsvReader::kFieldLimit) {
      throw ks::InvalidArgument("field larger than field limit (131072)");
    }
    field_ += ch;
    ++chars_;
  }

  void Process(std::vector<std::string>& record, std::string_view ch, bool eol) {
    // During the eol call line_end_ still holds the answer for the previous character, so it is
    // masked here.
    const bool line_end = !eol && line_end_;
    const bool quote = !eol && ch == "\"";
    const bool delim = !eol && ch.size() == 1 && ch[0] == delimiter_;
    switch (state_) {
      case kRecordStart:
        if (eol) return;
        // A blank line skips Save and gives a record with no fields, whereas a line holding just
        // the delimiter gives two empty fields.
        if (line_end) {
          state_ = kAfterLineEnd;
          return;
        }
        [[fallthrough]];
      case kFieldStart:
        if (line_end || eol) {
          Save(record);
          state_ = eol ? kRecordStart : kAfterLineEnd;
        } else if (quote) {
          state_ = kQuoted;
        } else if (delim) {
          Save(record);
          state_ = kFieldStart;
        } else {
          Add(ch);
          state_ = kUnquoted;
        }
        return;
      case kUnquoted:
        if (line_end || eol) {
          Save(record);
          state_ = eol ? kRecordStart : kAfterLineEnd;
        } else if (delim) {
          Save(record);
          state_ = kFieldStart;
        } else {
          // A quote inside an unquoted field is plain text: a"b stays a"b.
          Add(ch);
        }
        return;
      case kQuoted:
        if (eol) return;
        if (quote) {
          state_ = kQuoteSeen;
        } else {
          Add(ch);
        }
        return;
      case kQuoteSeen:
        if (quote) {
          // A doubled quote stands for one: "a""b" gives a"b.
          Add(ch);
          state_ = kQuoted;
        } else if (delim) {
          Save(record);
          state_ = kFieldStart;
        } else if (line_end || eol) {
          Save(record);
          state_ = eol ? kRecordStart : kAfterLineEnd;
        } else {
          // Text after a closing quote joins the same field, now unquoted: "a"b gives ab.
          Add(ch);
          state_ = kUnquoted;
        }
        return;
      case kAfterLineEnd:
        // The LF of a CRLF lands in this state and is dropped, so the pair ends one record, not
        // two.
        if (eol) state_ = kRecordStart;
        return;
    }
  }

  std::string_view input_;
  char delimiter_;
  size_t pos_ = 0;
  State state_ = kRecordStart;
  bool line_end_ = false;  // the character being processed ends its line
  std::string field_;
  size_t chars_ = 0;
};

Records ReadWithReference(std::string_view text, char delimiter, std::string& error) {
  Records out;
  Reference reader(text, delimiter);
  std::vector<std::string> record;
  try {
    while (reader.Next(record)) out.push_back(record);
  } catch (const ks::Internal& e) {
    error = e.what();
  }
  return out;
}

Records ReadWithReader(std::string_view text, char delimiter, std::string& error) {
  Records out;
  ks::files::core::TextArena arena;
  ks::files::readers::CsvReader reader(text, static_cast<char32_t>(delimiter), arena);
  // These views are copied into owned strings record by record, since the arena ends with this
  // function.
  std::vector<std::string_view> record;
  try {
    while (reader.Next(record)) out.emplace_back(record.begin(), record.end());
  } catch (const ks::Internal& e) {
    error = e.what();
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static constexpr char kDelimiters[] = {',', ';', '\t', '|'};
  // The divisor must equal the number of delimiters. A first byte of 6 gives index 2, the tab.
  const char delimiter = kDelimiters[data[0] % 4];
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string want_error;
  std::string got_error;
  Records want = ReadWithReference(text, delimiter, want_error);
  Records got = ReadWithReader(text, delimiter, got_error);
  if (got_error != want_error) {
    std::fprintf(stderr, "errors differ: [%s] vs reference [%s]\n", got_error.c_str(),
                 want_error.c_str());
    std::abort();
  }
  // After equal errors, the records completed before the error are still compared.
  if (got != want) {
    std::fprintf(stderr, "records differ: %zu vs reference %zu\n", got.size(), want.size());
    std::abort();
  }
  return 0;
}
