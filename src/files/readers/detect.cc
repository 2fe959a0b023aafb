#include "files/readers/detect.h"

#include <algorithm>
#include <array>

#include "files/core/text_forms.h"
#include "files/core/unicode.h"
#include "files/readers/number.h"

namespace ks::files::readers {

using core::DecodedChar;
using core::DecodeUtf8;

namespace {

constexpr size_t kDelimiterSampleLines = 20;
constexpr size_t kHeaderRowsExamined = 15;
constexpr size_t kHeaderWindow = 6;
constexpr double kQualifyingShare = 0.7;
constexpr std::array<std::string_view, 4> kCandidates = {",", ";", "\t", "|"};

bool IsLineBreak(char32_t c) {
  return c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x1C || c == 0x1D || c == 0x1E || c == 0x85 ||
         c == 0x2028 || c == 0x2029;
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

bool IsValueChar(char32_t c) {
  if (DigitValue(c) >= 0 || core::IsSpace(c)) return true;
  switch (c) {
    case U',': case U'.': case U'(': case U')': case U'-': case U'+': case U'\u20B9': case U'$':
    case U'\u00A3': case U'\u20AC': case U'\u00A5': case U'%': case U'/':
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
  std::vector<std::string_view> lines = FirstNonBlankLines(text, kDelimiterSampleLines);
  if (lines.empty()) return {",", false};
  std::array<std::vector<size_t>, kCandidates.size()> counts;
  std::string_view best;
  double best_score = 0;
  for (size_t c = 0; c < kCandidates.size(); ++c) {
    for (std::string_view line : lines) counts[c].push_back(FieldCount(line, kCandidates[c]));
    // The mode; among equally frequent counts the one met first wins.
    size_t mode = 0;
    size_t mode_freq = 0;
    for (size_t count : counts[c]) {
      auto freq = static_cast<size_t>(std::count(counts[c].begin(), counts[c].end(), count));
      if (freq > mode_freq) {
        mode = count;
        mode_freq = freq;
      }
    }
    double share = static_cast<double>(mode_freq) / static_cast<double>(lines.size());
    if (mode < 2 || share < kQualifyingShare) continue;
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
        (median == ranked_median && static_cast<unsigned char>(kCandidates[c][0]) >
                                        static_cast<unsigned char>(ranked[0]))) {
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

size_t DetectHeaderRow(const core::RowList& rows) {
  // Blank rows above the first filled one are no candidates: they neither
  // count against the rows looked at nor become the header by default (a
  // header without names would drop every column).
  size_t first = 0;
  while (first < rows.size() && std::all_of(rows[first].begin(), rows[first].end(), core::IsBlank)) ++first;
  if (first == rows.size()) return 0;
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
    double score = 6 * fill + 4 * (static_cast<double>(names) / static_cast<double>(filled)) + 2 * consistency;
    if (!scored || score > best_score) {
      best = i;
      best_score = score;
      scored = true;
    }
  }
  return best;
}

}  // namespace ks::files::readers
