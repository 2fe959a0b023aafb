// File: answer/text_number_forms.h
//
// Figures a loaded file keeps as text because a few cells are not numbers ("71,317" beside
// "Bye") or because each figure carries its unit ("1,370 tons"). TextNumberUnit tells whether the
// sampled values of a text column are surely such figures: every value either is one plain number
// (thousands separators allowed), followed by the same one unit word on every such value or by
// none (a figure of one may say a plural unit in the singular, "1 goal" beside "3 goals"), or
// holds no digit at all ("Bye", "—", "N/A"), which is left out of the figure. The unit
// may be followed on every such value by the same figure restated in another unit in brackets
// ("223 lb (101 kg)"): the figure is the one in the cell's own unit. The figure may also be
// followed on every such value by a bracket of one number of the same kind: a signed change
// ("12.21 (+0.7)", "274 (–18)"), a share ("850 (50.2%)"), or, where no unit is named, a bare
// number that restates each figure at one rate and offset ("947 (289)" beside "723 (220)", as a
// heading "Height ft (m)" says); the figure is the leading one. A figure with no unit may be
// followed, on some values or all, by a bracket of words that says something of it ("2 (5
// broadcasts)", "18 (Mensheviks)", "1990(?)"), beside no bracket of a number: the figure is the
// number before the bracket. A share in brackets may be written with a decimal comma ("17,595
// (3,2%)"). Thousands grouped after a leading zero ("09,380") are a figure. Footnote marks at the
// end of a value ("1958*", "12,345 †", "1974[a]") are looked past. A value that holds a digit in
// any other shape ("11.17 (83)" among pairs at no one rate, "3:50.61", "2–3", "1st", "6 ft 2 in")
// keeps the column text: which of its numbers is the figure is not clear. KnownTextNumberUnit
// checks a stored unit before it is written into SQL.
//
// Stateless; safe on any thread.
//
// Example:
//   TextNumberUnit({"71,317", "65,134", "Bye"});   // ""    (read as numbers, no unit)
//   TextNumberUnit({"1,370 tons", "870 tons"});    // "tons"
//   TextNumberUnit({"1 goal", "3 goals", "12 goals"});  // "goals"
//   TextNumberUnit({"223 lb (101 kg)", "197 lb (89 kg)", "263 lb (119 kg)"});  // "lb"
//   TextNumberUnit({"12.5%", "8.1%", "15%"});      // "percent"
//   TextNumberUnit({"947 (289)", "723 (220)", "658 (201)"});  // ""  (feet, metres aside)
//   TextNumberUnit({"18.9", "2 (5 broadcasts)", "22"});  // "(note)"
//   TextNumberUnit({"947 (289)", "12"});           // nullopt
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::answer {

// The unit word the figures share, lower-cased ("" when they have none), closed by
// kBracketAsideMark when each figure is followed by a bracket of one number; nullopt when the
// values are not surely figures as above, fewer than three distinct values are figures, or the
// values that are not figures are more than two or at least as many as the figures. Plain numbers
// with no stray value, unit, thousands separator or footnote mark among them, and numbers written
// with a leading zero ("09"), are not read: the loader kept them as text for a reason of its own.
std::optional<std::string> TextNumberUnit(const std::vector<std::string>& values);

// Closes a unit whose figures are each followed by a bracket of one number: "()" for
// "12.21 (+0.7)", "s()" for "12.5 s (+0.2)". The mark only tells TextNumberPattern the shape;
// FiguresUnitWord drops it.
inline constexpr std::string_view kBracketAsideMark = "()";

// Closes a unit whose figures are followed, on some values, by a bracket of words: "(note)" for
// "2 (5 broadcasts)" beside "18.9". Like kBracketAsideMark it only tells TextNumberPattern the
// shape; FiguresUnitWord drops it.
inline constexpr std::string_view kNoteAsideMark = "(note)";

// The unit word of a TextNumberUnit result, without kBracketAsideMark or kNoteAsideMark.
std::string_view FiguresUnitWord(std::string_view unit);

// The unit of figures written with a percent sign ("12.5%"): the sign follows the number, with
// or without a blank, and the figure is the number as written (12.5, not 0.125).
inline constexpr std::string_view kPercentUnit = "percent";

// True for a unit TextNumberUnit can give (empty, or ASCII letters only, either perhaps closed
// by kBracketAsideMark, then perhaps by kNoteAsideMark), a unit of times (IsDurationUnit) or of
// tied places (kTiedRankUnit).
bool KnownTextNumberUnit(std::string_view unit);

// The RE2 pattern whose first group is the figure of a value with `unit`, its thousands
// separators still in. REQUIRES: KnownTextNumberUnit(unit) and `unit` is not a unit of times.
std::string TextNumberPattern(std::string_view unit);

}  // namespace ks::answer
