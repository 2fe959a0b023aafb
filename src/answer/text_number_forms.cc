#include "answer/text_number_forms.h"

#include <absl/strings/ascii.h>

#include <algorithm>
#include <set>

#include "answer/ascii.h"
#include "answer/footnote_marks.h"
#include "answer/text_duration_forms.h"
#include "answer/total_rows.h"

namespace ks::answer {
namespace {

constexpr int kMinFigures = 3;
constexpr int kMaxStrays = 2;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The length of the plain number `s` starts with ("-1,234.5", "+5.2"): an optional sign, digits
// grouped by commas in threes or not grouped at all, then an optional fraction; 0 when it starts
// with none. A change is often written with its plus sign ("+5.2%").
size_t PlainNumberLength(std::string_view s) {
  size_t pos = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
  const size_t start = pos;
  while (pos < s.size() && IsDigit(s[pos])) ++pos;
  const size_t lead = pos - start;
  if (lead == 0) return 0;
  // "09" is a code: a figure is not written with a leading zero.
  if (lead > 1 && s[start] == '0') return 0;
  if (pos < s.size() && s[pos] == ',') {
    if (lead > 3) return 0;
    while (pos + 3 < s.size() && s[pos] == ',' && IsDigit(s[pos + 1]) && IsDigit(s[pos + 2]) &&
           IsDigit(s[pos + 3]) && (pos + 4 == s.size() || !IsDigit(s[pos + 4]))) {
      pos += 4;
    }
    if (pos < s.size() && s[pos] == ',') return 0;  // "1,23" or "1,2345": not a grouping
  }
  if (pos < s.size() && s[pos] == '.') {
    const size_t point = pos++;
    while (pos < s.size() && IsDigit(s[pos])) ++pos;
    if (pos == point + 1) return 0;
  }
  return pos;
}

struct Figure {
  std::string unit;    // lower-cased; empty when the number stands alone
  bool aside = false;  // the figure is restated in another unit in brackets after it
};

// True when `rest` is a bracketed restatement of a figure in a unit other than `unit`, and
// nothing follows it: "(101 kg)" after "223 lb", "(5 ft 10 in)" after "1.78 m".
bool IsUnitAside(std::string_view rest, std::string_view unit) {
  if (rest.size() < 4 || rest.front() != '(' || rest.back() != ')') return false;
  const std::string_view inner = Trimmed(rest.substr(1, rest.size() - 2));
  const size_t number = PlainNumberLength(inner);
  if (number == 0) return false;
  // What follows the number is the other unit, with any further parts ("5 ft 9 1⁄4 in").
  if (inner.find_first_of("()", number) != std::string_view::npos) return false;
  size_t word_start = number;
  while (word_start < inner.size() && !IsLetter(inner[word_start])) ++word_start;
  if (word_start == inner.size()) return false;
  size_t word_end = word_start;
  while (word_end < inner.size() && IsLetter(inner[word_end])) ++word_end;
  return !EqualFold(inner.substr(word_start, word_end - word_start), unit);
}

// The unit of a value that is one plain number, then optionally one space and one word of
// letters, which may be followed by the same figure in another unit in brackets; nullopt for
// any other value.
std::optional<Figure> FigureUnit(std::string_view value) {
  const size_t length = PlainNumberLength(value);
  if (length == 0) return std::nullopt;
  std::string_view rest = value.substr(length);
  if (rest.empty()) return Figure{};
  // A share written with its sign ("12.5%", "99 %") is a figure of percent.
  if (Trimmed(rest) == "%") return Figure{.unit = std::string(kPercentUnit)};
  if (rest[0] != ' ') return std::nullopt;
  rest = Trimmed(rest);
  size_t word = 0;
  while (word < rest.size() && IsLetter(rest[word])) ++word;
  if (word == 0) return std::nullopt;
  Figure figure{.unit = std::string(rest.substr(0, word))};
  absl::AsciiStrToLower(&figure.unit);
  const std::string_view after = Trimmed(rest.substr(word));
  if (after.empty()) return figure;
  // The first figure is the one in the cell's own unit; the aside only restates it.
  if (!IsUnitAside(after, figure.unit)) return std::nullopt;
  figure.aside = true;
  return figure;
}

}  // namespace

std::optional<std::string> TextNumberUnit(const std::vector<std::string>& values) {
  std::set<std::string_view> figures;
  std::set<std::string_view> strays;
  std::optional<std::string> unit;
  bool grouped = false;
  bool marked = false;
  bool plus_signed = false;
  int asides = 0;
  int figure_cells = 0;
  for (const std::string& raw : values) {
    const std::string_view value = Trimmed(raw);
    if (value.empty()) continue;
    if (std::none_of(value.begin(), value.end(), IsDigit)) {
      // "Total" marks the row that adds the others up: the column says which row that is, and
      // read as numbers it would say so no more. Among figures "All" says the same, though
      // among names it is one more value.
      if (LabelsTotalRow(value, "") || EqualFold(value, "all")) return std::nullopt;
      strays.insert(value);
      continue;
    }
    // A footnote mark after a figure ("1,958*", "2013†", "12[a]") says nothing of its size.
    const std::string_view unmarked = WithoutFootnoteMarks(value);
    marked = marked || unmarked.size() != value.size();
    plus_signed = plus_signed || (!unmarked.empty() && unmarked.front() == '+');
    std::optional<Figure> said = FigureUnit(unmarked);
    if (!said || (unit && *unit != said->unit)) return std::nullopt;
    unit = std::move(said->unit);
    asides += said->aside ? 1 : 0;
    grouped = grouped || value.find(',') != std::string_view::npos;
    figures.insert(value);
    ++figure_cells;
  }
  const int figure_count = static_cast<int>(figures.size());
  const int stray_count = static_cast<int>(strays.size());
  if (figure_count < kMinFigures || stray_count > kMaxStrays || stray_count >= figure_count) {
    return std::nullopt;
  }
  // A restatement on some figures only leaves the cells in two shapes: not surely one figure.
  if (asides != 0 && asides != figure_cells) return std::nullopt;
  // Plain numbers alone were kept as text by the loader for a reason of its own (keys, codes):
  // only a stray cell, a unit, thousands separators or footnote marks say why these figures are
  // text.
  if (strays.empty() && unit->empty() && !grouped && !marked) return std::nullopt;
  // Scores against a mark ("+2", "-5", "E" for even) are written with their sign: a word among
  // them may be a score of its own, never a cell without one.
  if (plus_signed && !strays.empty()) return std::nullopt;
  return unit;
}

bool KnownTextNumberUnit(std::string_view unit) {
  return IsDurationUnit(unit) || std::all_of(unit.begin(), unit.end(), IsLetter);
}

std::string TextNumberPattern(std::string_view unit) {
  // Matches the whole value, as TextNumberUnit read it: a cell of any other shape gives no
  // figure rather than a part of one.
  std::string pattern = "^\\s*([-+]?(?:[0-9]{1,3}(?:,[0-9]{3})+|[0-9]+)(?:\\.[0-9]+)?)";
  if (unit == kPercentUnit) {
    pattern += "\\s*(?:%|(?i:percent))";
  } else if (!unit.empty()) {
    // A bracketed restatement in another unit may follow ("223 lb (101 kg)").
    pattern += "\\s+(?i:" + std::string(unit) + ")(?:\\s*\\(\\s*-?[0-9][^()]*\\))?";
  }
  // Footnote marks may close the value, in any case ("12[A]").
  pattern += "(?:(?i:";
  pattern += FootnoteMarksPattern();
  pattern += ")|\\s*$)";
  return pattern;
}

}  // namespace ks::answer
