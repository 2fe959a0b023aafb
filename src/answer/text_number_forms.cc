#include "answer/text_number_forms.h"

#include <absl/strings/ascii.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <tuple>
#include <utility>

#include "answer/ascii.h"
#include "answer/footnote_marks.h"
#include "answer/text_duration_forms.h"
#include "answer/text_rank_forms.h"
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
  // "09" is a code: a figure is not written with a leading zero, unless its thousands are
  // grouped ("09,380" beside "17,204": a code is never grouped).
  if (lead > 1 && s[start] == '0' && (lead > 3 || pos == s.size() || s[pos] != ',')) return 0;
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

// What a bracket after a figure holds.
enum class Aside {
  kNone,
  kUnit,      // the figure restated in another unit named in it: "223 lb (101 kg)"
  kChange,    // a signed number, the change since the last time: "12.21 (+0.7)"
  kShare,     // a percentage, the figure's share of a whole: "850 (50.2%)"
  kRestated,  // a bare number: the figure in another unit the heading names, or another figure
  kNote,      // words that say something of the figure: "2 (5 broadcasts)", "18 (Mensheviks)"
};

struct Figure {
  std::string unit;  // lower-cased; empty when the number stands alone
  Aside aside = Aside::kNone;
  // For kRestated: both numbers, and the step of the last digit each is written to.
  double lead = 0;
  double lead_step = 1;
  double restated = 0;
  double restated_step = 1;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view TrimmedBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The value and last-digit step of a plain number as PlainNumberLength read it.
std::pair<double, double> NumberAndStep(std::string_view number) {
  std::string digits;
  for (char c : number) {
    if (c != ',' && c != '+') digits += c;
  }
  const size_t point = digits.find('.');
  const size_t places = point == std::string::npos ? 0 : digits.size() - point - 1;
  return {std::strtod(digits.c_str(), nullptr), std::pow(10.0, -static_cast<double>(places))};
}

// True for a share written with a decimal comma ("2,9%", "16,4 %"), as some files write every
// share, among figures whose thousands are grouped with commas.
bool IsDecimalCommaShare(std::string_view s) {
  size_t pos = 0;
  while (pos < s.size() && IsDigit(s[pos])) ++pos;
  if (pos == 0 || pos > 3 || pos >= s.size() || s[pos] != ',') return false;
  const size_t comma = pos++;
  while (pos < s.size() && IsDigit(s[pos])) ++pos;
  if (pos == comma + 1 || pos > comma + 2) return false;
  return TrimmedBlanks(s.substr(pos)) == "%";
}

// True when `rest` is one bracket of words that says something of the figure before it and
// nothing follows it: "(5 broadcasts)", "(Mensheviks)", "(last: 1958)", "(?)". The words hold a
// letter or a question mark, so no bracket of a bare number ("(289)") is one.
bool IsNoteAside(std::string_view rest) {
  if (rest.size() < 3 || rest.front() != '(' || rest.back() != ')') return false;
  const std::string_view inner = rest.substr(1, rest.size() - 2);
  if (inner.find_first_of("()") != std::string_view::npos) return false;
  return std::any_of(inner.begin(), inner.end(), [](char c) { return IsLetter(c) || c == '?'; });
}

// Reads `rest`, what follows a figure and its unit, as a bracket holding one number alone:
// signed ("(+0.7)", "(–18)"), a percentage ("(50.2%)") or bare ("(289)"). False for anything
// else, or when something follows the bracket.
bool ReadNumberAside(std::string_view rest, Figure& figure) {
  if (rest.size() < 3 || rest.front() != '(' || rest.back() != ')') return false;
  std::string_view inner = TrimmedBlanks(rest.substr(1, rest.size() - 2));
  bool signed_change = false;
  // A change is written with its sign, the minus often as a dash.
  for (std::string_view minus : {"\u2013", "\u2212"}) {
    if (inner.starts_with(minus)) {
      inner.remove_prefix(minus.size());
      signed_change = true;
      if (!inner.empty() && (inner[0] == '-' || inner[0] == '+')) return false;
    }
  }
  signed_change = signed_change || (!inner.empty() && (inner[0] == '-' || inner[0] == '+'));
  if (!signed_change && IsDecimalCommaShare(inner)) {
    figure.aside = Aside::kShare;
    return true;
  }
  const size_t number = PlainNumberLength(inner);
  if (number == 0) return false;
  const std::string_view after = TrimmedBlanks(inner.substr(number));
  if (after == "%") {
    figure.aside = Aside::kShare;
    return true;
  }
  if (!after.empty()) return false;
  if (signed_change) {
    figure.aside = Aside::kChange;
    return true;
  }
  figure.aside = Aside::kRestated;
  std::tie(figure.restated, figure.restated_step) = NumberAndStep(inner.substr(0, number));
  return true;
}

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
  // A note straight after the figure, with or without a blank ("1990(?)"), says something of it.
  if (IsNoteAside(TrimmedBlanks(rest))) return Figure{.aside = Aside::kNote};
  // A share written with its sign ("12.5%", "99 %") is a figure of percent.
  if (Trimmed(rest) == "%") return Figure{.unit = std::string(kPercentUnit)};
  if (!IsBlank(rest[0])) return std::nullopt;
  rest = TrimmedBlanks(rest);
  Figure figure;
  std::tie(figure.lead, figure.lead_step) = NumberAndStep(value.substr(0, length));
  // The figure leads; a bracketed number after it says something of it.
  if (ReadNumberAside(rest, figure)) return figure;
  size_t word = 0;
  while (word < rest.size() && IsLetter(rest[word])) ++word;
  if (word == 0) return std::nullopt;
  figure.unit = std::string(rest.substr(0, word));
  absl::AsciiStrToLower(&figure.unit);
  const std::string_view after = TrimmedBlanks(rest.substr(word));
  if (after.empty()) return figure;
  // The first figure is the one in the cell's own unit; the aside only restates it.
  if (IsUnitAside(after, figure.unit)) {
    figure.aside = Aside::kUnit;
    return figure;
  }
  // A cell that names its unit names the unit of a restatement too: a bare number after it is
  // some other figure ("12 tons (2010)").
  if (ReadNumberAside(after, figure) && figure.aside != Aside::kRestated) return figure;
  return std::nullopt;
}

// Whether the bare numbers in brackets restate the figures before them at one rising rate and
// offset, as a heading "Height ft (m)" or "°C (°F)" says, within the steps both are rounded to. Any
// other pairs ("11.17 (83)": goals and behinds, then points) leave it unclear which is the figure.
bool RestatedAtOneRate(const std::vector<Figure>& figures) {
  const double n = static_cast<double>(figures.size());
  double sum_x = 0, sum_y = 0;
  for (const Figure& f : figures) {
    sum_x += f.lead;
    sum_y += f.restated;
  }
  const double mean_x = sum_x / n, mean_y = sum_y / n;
  double sxx = 0, sxy = 0;
  for (const Figure& f : figures) {
    sxx += (f.lead - mean_x) * (f.lead - mean_x);
    sxy += (f.lead - mean_x) * (f.restated - mean_y);
  }
  if (sxx == 0) return false;
  const double rate = sxy / sxx;
  // A unit restated grows with the figure; points that fall as penalties rise ("168 (1032)",
  // "84 (1116)") are another figure, which sorts the rows the other way.
  if (rate <= 0) return false;
  const double offset = mean_y - rate * mean_x;
  return std::all_of(figures.begin(), figures.end(), [&](const Figure& f) {
    const double off_by = std::abs(f.restated - (rate * f.lead + offset));
    return off_by <= std::abs(rate) * f.lead_step + f.restated_step;
  });
}

// The shortest singular a unit may drop its plural "s" for: "goal" of "goals", not "m" of "ms".
constexpr size_t kMinSingularUnit = 3;

// True when `singular` is `plural` without its closing "s" ("goal" of "goals").
bool SingularOf(std::string_view singular, std::string_view plural) {
  return singular.size() >= kMinSingularUnit && plural.size() == singular.size() + 1 &&
         plural.ends_with('s') && plural.starts_with(singular);
}

// The one unit the figures of a column share, kept in the plural where a figure of one names it
// in the singular ("1 goal" beside "3 goals"): a singular said of any other figure, or any other
// unit, is not the same unit.
struct SharedUnit {
  std::optional<std::string> unit;
  bool only_ones = true;  // every figure so far was 1

  bool Add(const Figure& figure) {
    const bool one = figure.lead == 1 && figure.lead_step == 1;
    if (!unit || *unit == figure.unit) {
      unit = figure.unit;
      only_ones = only_ones && one;
      return true;
    }
    if (one && SingularOf(figure.unit, *unit)) return true;
    if (only_ones && SingularOf(*unit, figure.unit)) {
      unit = figure.unit;
      only_ones = false;
      return true;
    }
    return false;
  }
};

}  // namespace

std::optional<std::string> TextNumberUnit(const std::vector<std::string>& values) {
  std::set<std::string_view> figures;
  std::set<std::string_view> strays;
  std::optional<std::string> unit;
  bool grouped = false;
  bool marked = false;
  bool plus_signed = false;
  std::set<Aside> asides;
  std::vector<Figure> restated;
  SharedUnit units;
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
    if (!said || !units.Add(*said)) return std::nullopt;
    unit = units.unit;
    asides.insert(said->aside);
    if (said->aside == Aside::kRestated) restated.push_back(*said);
    grouped = grouped || value.find(',') != std::string_view::npos;
    figures.insert(value);
    ++figure_cells;
  }
  const int figure_count = static_cast<int>(figures.size());
  const int stray_count = static_cast<int>(strays.size());
  if (figure_count < kMinFigures || stray_count > kMaxStrays || stray_count >= figure_count) {
    return std::nullopt;
  }
  // A bracket on some figures only leaves the cells in two shapes: not surely one figure. A
  // change of nothing may be written bare ("(0)") among signed ones.
  if (asides.size() == 2 && asides.contains(Aside::kChange) && asides.contains(Aside::kRestated) &&
      std::all_of(restated.begin(), restated.end(),
                  [](const Figure& f) { return f.restated == 0; })) {
    asides.erase(Aside::kRestated);
    restated.clear();
  }
  // A note may stand after some figures only, beside no bracket of a number: the figure is
  // still the number before it.
  const bool noted = asides.contains(Aside::kNote);
  if (noted) {
    asides.erase(Aside::kNote);
    asides.erase(Aside::kNone);
    if (!asides.empty()) return std::nullopt;
  }
  if (asides.size() > 1) return std::nullopt;
  const Aside aside = asides.empty() ? Aside::kNone : *asides.begin();
  if (aside == Aside::kRestated && !RestatedAtOneRate(restated)) return std::nullopt;
  // Plain numbers alone were kept as text by the loader for a reason of its own (keys, codes):
  // only a stray cell, a unit, thousands separators or footnote marks say why these figures are
  // text.
  if (strays.empty() && unit->empty() && !grouped && !marked && !noted && aside == Aside::kNone) {
    return std::nullopt;
  }
  // Scores against a mark ("+2", "-5", "E" for even) are written with their sign: a word among
  // them may be a score of its own, never a cell without one.
  if (plus_signed && !strays.empty()) return std::nullopt;
  if (aside == Aside::kChange || aside == Aside::kShare || aside == Aside::kRestated) {
    *unit += kBracketAsideMark;
  }
  if (noted) *unit += kNoteAsideMark;
  return unit;
}

std::string_view FiguresUnitWord(std::string_view unit) {
  if (unit.ends_with(kNoteAsideMark)) unit.remove_suffix(kNoteAsideMark.size());
  if (unit.ends_with(kBracketAsideMark)) unit.remove_suffix(kBracketAsideMark.size());
  return unit;
}

bool KnownTextNumberUnit(std::string_view unit) {
  const std::string_view word = FiguresUnitWord(unit);
  return IsDurationUnit(unit) || unit == kTiedRankUnit ||
         std::all_of(word.begin(), word.end(), IsLetter);
}

std::string TextNumberPattern(std::string_view marked_unit) {
  if (marked_unit == kTiedRankUnit) return std::string(TiedRankPattern());
  const std::string_view unit = FiguresUnitWord(marked_unit);
  const bool noted = marked_unit.ends_with(kNoteAsideMark);
  const bool bracketed =
      (noted ? marked_unit.substr(0, marked_unit.size() - kNoteAsideMark.size()) : marked_unit)
          .ends_with(kBracketAsideMark);
  // Matches the whole value, as TextNumberUnit read it: a cell of any other shape gives no
  // figure rather than a part of one.
  std::string pattern = "^\\s*([-+]?(?:[0-9]{1,3}(?:,[0-9]{3})+|[0-9]+)(?:\\.[0-9]+)?)";
  if (unit == kPercentUnit) {
    pattern += "\\s*(?:%|(?i:percent))";
  } else {
    // A bracketed restatement in another unit may follow ("223 lb (101 kg)").
    // A plural unit may be said in the singular of one figure ("1 goal" beside "3 goals").
    if (!unit.empty()) {
      const bool plural = unit.size() > kMinSingularUnit && unit.ends_with('s');
      pattern += "\\s+(?i:" + std::string(plural ? unit.substr(0, unit.size() - 1) : unit) +
                 (plural ? "s?" : "") + ")(?:\\s*\\(\\s*-?[0-9][^()]*\\))?";
    }
  }
  // A bracket of one number saying something of the figure follows it on every cell read so:
  // "12.21 (+0.7)", "850 (50.2%)", "947 (289)".
  if (bracketed) {
    pattern += "\\s*\\(\\s*(?:[-+]|\u2013|\u2212)?[0-9][0-9,.]*\\s*%?\\s*\\)";
  }
  // A bracket of words may follow some figures ("2 (5 broadcasts)").
  if (noted) pattern += "(?:\\s*\\([^()]*[A-Za-z?][^()]*\\))?";
  // Footnote marks may close the value, in any case ("12[A]").
  pattern += "(?:(?i:";
  pattern += FootnoteMarksPattern();
  pattern += ")|\\s*$)";
  return pattern;
}

}  // namespace ks::answer
