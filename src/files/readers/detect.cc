#include "files/readers/detect.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <utility>

#include "files/core/text_forms.h"
#include "files/core/unicode.h"
#include "files/readers/infer.h"
#include "files/readers/number.h"
#include "files/readers/read.h"

namespace ks::files::readers {

using core::DecodedChar;
using core::DecodeUtf8;

namespace {

constexpr size_t kDelimiterSampleLines = 20;
constexpr size_t kHeaderRowsExamined = 15;
constexpr size_t kHeaderWindow = 6;
constexpr double kQualifyingShare = 0.7;
constexpr size_t kHeaderlessSampleRows = 200;
// Fewest lines a table below other lines must span to decide the delimiter.
constexpr size_t kMinTableLines = 3;
constexpr std::array<std::string_view, 4> kCandidates = {",", ";", "\t", "|"};

bool IsLineBreak(char32_t c) {
  return c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x1C || c == 0x1D || c == 0x1E ||
         c == 0x85 || c == 0x2028 || c == 0x2029;
}

std::string_view DelimiterForExtension(std::string_view ext) {
  if (ext == ".tsv" || ext == ".tab") return "\t";
  if (ext == ".psv") return "|";
  return {};
}

size_t CountOccurrences(std::string_view line, std::string_view delimiter) {
  size_t count = 0;
  for (size_t pos = line.find(delimiter); pos != std::string_view::npos;
       pos = line.find(delimiter, pos + delimiter.size())) {
    ++count;
  }
  return count;
}

enum class ValueClass { kOther, kNumber, kDate };

ValueClass ClassOf(const TypeGuess& guess) {
  if (guess.kind == "integer" || guess.kind == "decimal") return ValueClass::kNumber;
  if (guess.kind == "date") return ValueClass::kDate;
  return ValueClass::kOther;
}

// The most frequent field count of counts[from..] and its share of them;
// among equally frequent counts the one met first wins.
std::pair<size_t, double> ModeOf(const std::vector<size_t>& counts, size_t from) {
  size_t mode = 0;
  size_t mode_freq = 0;
  for (size_t i = from; i < counts.size(); ++i) {
    auto freq = static_cast<size_t>(
        std::count(counts.begin() + static_cast<std::ptrdiff_t>(from), counts.end(), counts[i]));
    if (freq > mode_freq) {
      mode = counts[i];
      mode_freq = freq;
    }
  }
  return {mode, static_cast<double>(mode_freq) / static_cast<double>(counts.size() - from)};
}

bool Qualifies(std::pair<size_t, double> mode) {
  return mode.first >= 2 && mode.second >= kQualifyingShare;
}

bool IsValueChar(char32_t c) {
  if (DigitValue(c) >= 0 || core::IsSpace(c)) return true;
  switch (c) {
    case U',':
    case U'.':
    case U'(':
    case U')':
    case U'-':
    case U'+':
    case U'\u20B9':
    case U'$':
    case U'\u00A3':
    case U'\u20AC':
    case U'\u00A5':
    case U'%':
    case U'/':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::vector<std::string_view> FirstNonBlankLines(std::string_view text, size_t n) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  size_t pos = 0;
  auto take = [&](size_t end) {
    std::string_view line = text.substr(start, end - start);
    if (!core::IsBlank(line)) lines.push_back(line);
  };
  while (pos < text.size() && lines.size() < n) {
    auto b = static_cast<unsigned char>(text[pos]);
    DecodedChar d = b < 0x80 ? DecodedChar{b, 1} : DecodeUtf8(text, pos);
    if (!IsLineBreak(d.ch)) {
      pos += d.len;
      continue;
    }
    take(pos);
    pos += d.len;
    if (d.ch == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    start = pos;
  }
  if (lines.size() < n && start < text.size() && pos >= text.size()) take(text.size());
  return lines;
}

size_t FieldCount(std::string_view line, std::string_view delimiter) {
  if (line.find('"') == std::string_view::npos) return CountOccurrences(line, delimiter) + 1;
  size_t count = 1;
  bool in_quotes = false;
  bool at_field_start = true;
  for (size_t i = 0; i < line.size();) {
    char c = line[i];
    if (in_quotes) {
      if (c == '"') {
        if (i + 1 < line.size() && line[i + 1] == '"') {
          i += 2;
          continue;
        }
        in_quotes = false;
      }
      ++i;
      continue;
    }
    if (line.compare(i, delimiter.size(), delimiter) == 0) {
      ++count;
      i += delimiter.size();
      at_field_start = true;
      continue;
    }
    if (c == '"' && at_field_start) {
      in_quotes = true;
      at_field_start = false;
    } else if (c != ' ') {
      at_field_start = false;
    }
    ++i;
  }
  return count;
}

DelimiterGuess DetectDelimiter(std::string_view text, std::string_view file_name) {
  std::vector<std::string_view> lines = FirstNonBlankLines(text, kDelimiterSampleLines + 1);
  // Whether the text goes on below the lines looked at.
  const bool continues = lines.size() > kDelimiterSampleLines;
  if (continues) lines.pop_back();
  if (lines.empty()) return {",", false};
  std::array<std::vector<size_t>, kCandidates.size()> counts;
  for (size_t c = 0; c < kCandidates.size(); ++c) {
    for (std::string_view line : lines) counts[c].push_back(FieldCount(line, kCandidates[c]));
  }
  // Where the table starts: lines above it (a title, notes, "key,value"
  // lines) may split consistently by another character, or by the decimal
  // commas of the table too. For each candidate, the table would start at
  // the first line that splits into as many fields as most lines from there
  // on do, those lines qualifying; the latest such start among candidates is
  // the header row, and the delimiter is decided on the lines from there. A
  // table spans a few lines and half of those looked at at least; in a text
  // that ends within them it also outnumbers the lines above it, so that
  // notes below a short table decide nothing.
  const size_t last_start =
      std::min(lines.size() - std::min(lines.size(), kMinTableLines), lines.size() / 2);
  size_t table_start = 0;
  for (size_t c = 0; c < kCandidates.size(); ++c) {
    for (size_t from = 0; from <= last_start; ++from) {
      const auto [mode, share] = ModeOf(counts[c], from);
      const double conforming = share * static_cast<double>(lines.size() - from);
      if (counts[c][from] == mode && Qualifies({mode, share}) &&
          (continues || from == 0 || conforming > static_cast<double>(from))) {
        table_start = std::max(table_start, from);
        break;
      }
    }
  }
  std::string_view best;
  double best_score = 0;
  for (size_t c = 0; c < kCandidates.size(); ++c) {
    const auto [mode, share] = ModeOf(counts[c], table_start);
    if (!Qualifies({mode, share})) continue;
    double score = share * 1000 + static_cast<double>(mode);
    if (best.empty() || score > best_score) {
      best = kCandidates[c];
      best_score = score;
    }
  }
  if (!best.empty()) return {std::string(best), true};

  size_t dot = file_name.rfind('.');
  if (!file_name.empty() && dot != std::string_view::npos) {
    std::string ext = "." + core::LowerText(file_name.substr(dot + 1));
    std::string_view hinted = DelimiterForExtension(ext);
    if (!hinted.empty()) {
      for (std::string_view line : lines) {
        if (line.find(hinted) != std::string_view::npos) return {std::string(hinted), true};
      }
    }
  }

  // Fallback ranking by median field count; ties go to the higher character
  // code (vertical bar, semicolon, comma, tab).
  std::string_view ranked;
  size_t ranked_median = 0;
  for (size_t c = 0; c < kCandidates.size(); ++c) {
    std::vector<size_t> sorted = counts[c];
    std::sort(sorted.begin(), sorted.end());
    size_t median = sorted[sorted.size() / 2];
    if (ranked.empty() || median > ranked_median ||
        (median == ranked_median &&
         static_cast<unsigned char>(kCandidates[c][0]) > static_cast<unsigned char>(ranked[0]))) {
      ranked = kCandidates[c];
      ranked_median = median;
    }
  }
  if (ranked_median > 1) return {std::string(ranked), false};
  return {",", false};
}

bool LooksLikeValue(std::string_view cell) {
  std::string_view trimmed = core::TrimSpace(cell);
  if (trimmed.empty()) return false;
  for (size_t pos = 0; pos < trimmed.size();) {
    DecodedChar d = DecodeUtf8(trimmed, pos);
    if (!IsValueChar(d.ch)) return false;
    pos += d.len;
  }
  return true;
}

bool LooksHeaderless(const core::RowList& rows, size_t header_index) {
  if (header_index + 1 >= rows.size()) return false;
  const auto header = rows[header_index];
  if (header.empty()) return false;
  const size_t last = std::min(rows.size(), header_index + 1 + kHeaderlessSampleRows);
  std::vector<std::string_view> below;
  for (size_t col = 0; col < header.size(); ++col) {
    const std::string_view cell = header[col];
    const ValueClass want = ClassOf(InferColumnType(std::span<const std::string_view>(&cell, 1)));
    if (want == ValueClass::kOther) return false;
    below.clear();
    for (size_t r = header_index + 1; r < last; ++r) {
      const auto row = rows[r];
      if (!AllBlank(row)) below.push_back(col < row.size() ? row[col] : std::string_view());
    }
    const TypeGuess column = InferColumnType(below);
    if (ClassOf(column) != want) return false;
  }
  return true;
}

namespace {

// Whether the row fills every one of at least three cells, is as wide as
// the widest row looked at and as wide as most rows under it: such a row is
// the table's own first row, never a title or note line above it, so no
// later row is taken for the header. Else a header of year or code names
// ("Region,2021,2022") loses to the first data row, and every row above that
// is dropped. Two cells may be an "Exported,2024-05-01" line above a
// two-column table, and a title whose commas split it wider than the rows
// under it ("Flights by route (SFO, LAX, SEA, PDX)") is a line above one.
bool StartsTable(std::span<const std::string_view> row, size_t widest, double consistency) {
  return row.size() >= 3 && row.size() >= widest && consistency > 0.5 &&
         std::none_of(row.begin(), row.end(), core::IsBlank);
}

}  // namespace

size_t DetectHeaderRow(const core::RowList& rows) {
  // Blank rows above the first filled one are no candidates: they neither
  // count against the rows looked at nor become the header by default (a
  // header without names would drop every column).
  size_t first = 0;
  while (first < rows.size() && std::all_of(rows[first].begin(), rows[first].end(), core::IsBlank))
    ++first;
  if (first == rows.size()) return 0;
  size_t widest = 0;
  for (size_t i = first; i < first + kHeaderRowsExamined + kHeaderWindow && i < rows.size(); ++i)
    widest = std::max(widest, rows[i].size());
  size_t best = first;
  bool scored = false;
  double best_score = 0;
  for (size_t i = first; i < first + kHeaderRowsExamined && i < rows.size(); ++i) {
    auto row = rows[i];
    if (row.empty()) continue;
    size_t filled = 0;
    size_t names = 0;
    for (std::string_view cell : row) {
      if (core::IsBlank(cell)) continue;
      ++filled;
      if (!LooksLikeValue(cell)) ++names;
    }
    if (filled == 0) continue;
    size_t window = std::min(kHeaderWindow, rows.size() - i);
    if (window == 1) continue;
    size_t same = 0;
    for (size_t k = i + 1; k < i + window; ++k) {
      if (rows[k].size() == row.size()) ++same;
    }
    double consistency = static_cast<double>(same) / static_cast<double>(window - 1);
    double fill = static_cast<double>(filled) / static_cast<double>(row.size());
    if (fill < 0.5) continue;
    double score =
        6 * fill + 4 * (static_cast<double>(names) / static_cast<double>(filled)) + 2 * consistency;
    // Among rows that score alike (a run of notes above the table scores as
    // well as its header), the one spanning more columns names the table.
    if (!scored || score > best_score || (score == best_score && row.size() > rows[best].size())) {
      best = i;
      best_score = score;
      scored = true;
    }
    if (StartsTable(row, widest, consistency)) break;
  }
  return best;
}

}  // namespace ks::files::readers
