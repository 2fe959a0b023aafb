#include "files/quality/notes.h"

#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "base/number_text.h"
#include "base/text.h"
#include "files/core/number_forms.h"
#include "files/core/unicode.h"
#include "files/readers/date.h"
#include "files/readers/number.h"

namespace ks::files::quality {
namespace {

constexpr size_t kMinRows = 3;
constexpr size_t kMinColumns = 3;
constexpr size_t kMaxNoteRows = 5;
constexpr int64_t kMinTypicalFilled = 3;
constexpr size_t kMinSentenceChars = 25;
constexpr size_t kMinSentenceWords = 4;
constexpr size_t kMaxQuotedChars = 60;

const RE2& NotePattern() {
  static const RE2 kPattern(
      R"((?i)^(\*|†|‡|note\b|notes\b|nb\b|n\.b\.|source\b|sources\b|remark|disclaimer|prepared\b|generated\b|)"
      R"(printed\b|all (amounts|figures|values|prices)\b|figures\b|amounts\b|prices\b|e&oe))");
  return kPattern;
}

// The first filled cell of a row, trimmed, and how many cells are filled.
struct FilledCells {
  size_t count = 0;
  size_t first_position = 0;
  std::string_view first;
};

FilledCells Filled(const core::Rows& rows, size_t row) {
  FilledCells out;
  const auto cells = rows.data[row];
  for (size_t col = 0; col < cells.size(); ++col) {
    const std::string_view cell = core::TrimSpace(cells[col]);
    if (cell.empty()) continue;
    if (out.count == 0) {
      out.first = cell;
      out.first_position = col;
    }
    ++out.count;
  }
  return out;
}

size_t CountWords(std::string_view text) {
  size_t words = 0;
  bool in_word = false;
  for (size_t pos = 0; pos < text.size();) {
    const core::DecodedChar d = core::DecodeUtf8(text, pos);
    const bool space = ks::IsSpace(d.ch);
    if (!space && !in_word) ++words;
    in_word = !space;
    pos += d.len;
  }
  return words;
}

}  // namespace

bool LongerThanColumn(const core::Rows& rows, size_t position, std::string_view text,
                      size_t row_index) {
  const size_t length = ks::CountRunes(text);
  if (length < kMinSentenceChars || CountWords(text) < kMinSentenceWords) return false;
  size_t longest = 0;
  for (size_t row = 0; row < rows.Len(); ++row) {
    if (row == row_index) continue;
    const auto cells = rows.data[row];
    if (position >= cells.size()) continue;
    longest = std::max(longest, ks::CountRunes(core::TrimSpace(cells[position])));
  }
  return 2 * longest < length;
}

Mask NoteRows(const core::Rows& rows) {
  const size_t n = rows.Len();
  Mask marks(n, false);
  if (n < kMinRows || rows.cols.size() < kMinColumns) return marks;
  size_t marked = 0;
  for (size_t back = 0; back < kMaxNoteRows && back < n; ++back) {
    const size_t row = n - 1 - back;
    const FilledCells filled = Filled(rows, row);
    if (filled.count != 1) break;
    if (readers::ParseNumber(filled.first) || readers::ParseDate(filled.first, "")) break;
    if (!RE2::PartialMatch(filled.first, NotePattern()) &&
        !LongerThanColumn(rows, filled.first_position, filled.first, row)) {
      break;
    }
    marks[row] = true;
    ++marked;
  }
  if (marked == 0 || marked == n) return Mask(n, false);
  std::vector<int64_t> counts;
  for (size_t row = 0; row < n; ++row) {
    if (!marks[row]) counts.push_back(static_cast<int64_t>(Filled(rows, row).count));
  }
  std::sort(counts.begin(), counts.end());
  if (counts[counts.size() / 2] < kMinTypicalFilled) return Mask(n, false);
  return marks;
}

IssueRec NoteIssue(const Mask& marks, const core::Rows& rows, int64_t total_rows) {
  Json examples = Json::array();
  std::optional<size_t> first_row;
  std::string first_value;
  int64_t notes = 0;
  for (size_t row = 0; row < marks.size() && row < rows.Len(); ++row) {
    if (!marks[row]) continue;
    const std::string value(Filled(rows, row).first);
    if (!first_row) {
      first_row = row;
      first_value = value;
    }
    examples.push_back({{"row", row + 1}, {"value", value}});
    ++notes;
  }
  std::string quoted = first_value;
  if (ks::CountRunes(quoted) > kMaxQuotedChars) {
    size_t cut = 0;
    for (size_t chars = 0; chars < kMaxQuotedChars; ++chars)
      cut += core::DecodeUtf8(quoted, cut).len;
    quoted = quoted.substr(0, cut) + "\u2026";
  }
  std::string title = notes == 1 ? "1 row under the data is a note, not data"
                                 : Thousands(notes) + " rows under the data are notes, not data";
  std::string detail =
      "Row " + Thousands(static_cast<int64_t>(first_row.value_or(0) + 1)) +
      " holds only a line of text ('" + quoted +
      "'). Loaded, it would count as one more record with every other column blank.";
  IssueContent content;
  content.title = std::move(title);
  content.detail = std::move(detail);
  content.rows = notes;
  content.total_rows = total_rows;
  content.examples = std::move(examples);
  content.options =
      Json::array({OptionRec("quarantine", "Set it aside (you can download it)", "rows set aside"),
                   OptionRec("keep", "Load it as a row", "no change")});
  content.recommended = "quarantine";
  content.mask = marks;
  return NewIssue("rows.notes", "notes_rows", "consistency", "medium", std::move(content));
}

}  // namespace ks::files::quality
