/*
 * Measures how well a sample fits the byte grammar of a multibyte encoding, and sorts code points
 * into coarse Unicode classes. Analyze picks a walker by exact encoding name; the walker feeds a
 * Tally, whose Finish makes the Analysis. The three score functions reach it through
 * StructCtx::Get, so one walk of the sample serves them all. Cached results are keyed by encoding
 * alone, so a context must stay with one sample. Kana counting walks the sample by itself and is
 * not cached.
 */
#include "files/readers/chardet/detect/structure.h"

#include <unicode/uchar.h>

#include <array>
#include <initializer_list>

namespace ks::chardet {
namespace {

struct Range {
  uint8_t lo;
  uint8_t hi;
};

using ByteSet = std::array<bool, 256>;

ByteSet Set(std::initializer_list<Range> ranges) {
  ByteSet s{};
  for (const Range& r : ranges) {
    // The int counter lets a range end at 0xFF; a uint8_t would wrap to 0 and loop forever.
    for (int b = r.lo; b <= r.hi; ++b) s[static_cast<size_t>(b)] = true;
  }
  return s;
}

// A two-byte grammar in which any lead may be followed by any trail; encodings with longer
// characters need a walker of their own.
struct LeadTrail {
  std::string_view name;
  ByteSet lead;
  ByteSet trail;
};

const std::array<LeadTrail, 6>& LeadTrailTable() {
  static const std::array<LeadTrail, 6> kTable = {{
      {"shift_jis_2004", Set({{0x81, 0x9F}, {0xE0, 0xEF}}), Set({{0x40, 0x7E}, {0x80, 0xFC}})},
      {"cp932", Set({{0x81, 0x9F}, {0xE0, 0xFC}}), Set({{0x40, 0x7E}, {0x80, 0xFC}})},
      {"euc_kr", Set({{0xA1, 0xFE}}), Set({{0xA1, 0xFE}})},
      {"cp949", Set({{0x81, 0xC8}, {0xCA, 0xFD}}), Set({{0x41, 0x5A}, {0x61, 0x7A}, {0x81, 0xFE}})},
      {"big5hkscs", Set({{0x87, 0xFE}}), Set({{0x40, 0x7E}, {0xA1, 0xFE}})},
      {"johab", Set({{0x84, 0xD3}, {0xD8, 0xDE}, {0xE0, 0xF9}}), Set({{0x31, 0x7E}, {0x91, 0xFE}})},
  }};
  return kTable;
}

// Counts shared by the three analysers.
struct Tally {
  // Callers raise this before they test the trail, so a lead that fails still lowers the ratio.
  int64_t leads = 0;
  int64_t well_formed = 0;
  int64_t mb_bytes = 0;
  ByteSet seen{};

  // `high` is the number of bytes of the character that are 0x80 or above, not its length.
  void Char(uint8_t lead, int64_t high) {
    seen[lead] = true;
    ++well_formed;
    mb_bytes += high;
  }

  Analysis Finish() const {
    Analysis a;
    // A sample without lead bytes scores 0, not a perfect 1; 3 well-formed characters from 4 leads
    // give 0.75.
    a.ratio = leads == 0 ? 0 : static_cast<double>(well_formed) / static_cast<double>(leads);
    a.mb_bytes = mb_bytes;
    for (bool s : seen) a.diversity += s ? 1 : 0;
    return a;
  }
};

uint8_t At(std::string_view s, size_t i) { return static_cast<uint8_t>(s[i]); }

bool In(uint8_t b, uint8_t lo, uint8_t hi) { return b >= lo && b <= hi; }

// For euc_kr, the bytes B0 A1 41 B0 20 hold two leads, of which only the first has a valid trail:
// ratio 0.5, mb_bytes 2, diversity 1.
Analysis AnalyzeLeadTrail(std::string_view s, const ByteSet& lead, const ByteSet& trail) {
  Tally t;
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const uint8_t b = At(s, i);
    // A byte that is no lead is passed over without lowering the ratio, even a high one; such
    // bytes show only as missing coverage.
    if (!lead[b]) {
      ++i;
      continue;
    }
    ++t.leads;
    if (i + 1 < n && trail[At(s, i + 1)]) {
      // The lead is high in every table row, but the trail may be ASCII: 81 40 in cp932 adds 1, 81
      // 80 adds 2.
      t.Char(b, 1 + (At(s, i + 1) >= 0x80 ? 1 : 0));
      i += 2;
    } else {
      // Only the lead is dropped, so the byte that failed as a trail is tried as a lead next. A
      // lead cut off at the end of the sample also lands here.
      ++i;
    }
  }
  return t.Finish();
}

// Three forms are known: 8E with one byte, 8F with two, and A1-FE with one. A match jumps ahead by
// its length and continues; a failed lead falls through to the single step at the bottom.
Analysis AnalyzeEucJp(std::string_view s) {
  Tally t;
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const uint8_t b = At(s, i);
    if (b == 0x8E) {
      ++t.leads;
      if (i + 1 < n && In(At(s, i + 1), 0xA1, 0xDF)) {
        t.Char(b, 2);
        i += 2;
        continue;
      }
    } else if (b == 0x8F) {
      ++t.leads;
      if (i + 2 < n && In(At(s, i + 1), 0xA1, 0xFE) && In(At(s, i + 2), 0xA1, 0xFE)) {
        t.Char(b, 3);
        i += 3;
        continue;
      }
    } else if (In(b, 0xA1, 0xFE)) {
      ++t.leads;
      if (i + 1 < n && In(At(s, i + 1), 0xA1, 0xFE)) {
        t.Char(b, 2);
        i += 2;
        continue;
      }
    }
    ++i;
  }
  return t.Finish();
}

// A lead counts as well formed in a four-byte character or in a pair within A1-F7, A1-FE. Any
// other pair, such as 81 40, counts as a lead that failed.
Analysis AnalyzeGb18030(std::string_view s) {
  Tally t;
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const uint8_t b = At(s, i);
    if (!In(b, 0x81, 0xFE)) {
      ++i;
      continue;
    }
    ++t.leads;
    if (i + 3 < n && In(At(s, i + 1), 0x30, 0x39) && In(At(s, i + 2), 0x81, 0xFE) &&
        In(At(s, i + 3), 0x30, 0x39)) {
      // Of the four bytes only the first and third are high; the second and fourth are ASCII
      // digits.
      t.Char(b, 2);
      i += 4;
    } else if (In(b, 0xA1, 0xF7) && i + 1 < n && In(At(s, i + 1), 0xA1, 0xFE)) {
      t.Char(b, 2);
      i += 2;
    } else {
      ++i;
    }
  }
  return t.Finish();
}

// Kana of Shift_JIS: hiragana 82 9F-F1, katakana 83 40-96.
bool IsSjisKana(uint8_t lead, uint8_t trail) {
  // 0x7F falls inside 40-96 but is not a trail byte in Shift_JIS.
  return (lead == 0x82 && In(trail, 0x9F, 0xF1)) ||
         (lead == 0x83 && In(trail, 0x40, 0x96) && trail != 0x7F);
}

// Kana of EUC-JP: hiragana A4 A1-F3, katakana A5 A1-F6.
bool IsEucKana(uint8_t lead, uint8_t trail) {
  return (lead == 0xA4 && In(trail, 0xA1, 0xF3)) || (lead == 0xA5 && In(trail, 0xA1, 0xF6));
}

// Walks the sample by characters of a double-byte encoding whose lead bytes
// are `lead`, counting kana (`is_kana`) that stand in runs of kMinKanaRun.
template <class IsKana>
int64_t CountKanaRuns(std::string_view s, const ByteSet& lead, IsKana is_kana) {
  int64_t total = 0;
  int64_t run = 0;
  const auto end_run = [&] {
    // Shorter runs add nothing: runs of 5 and 2 kana give a total of 5.
    if (run >= kMinKanaRun) total += run;
    run = 0;
  };
  size_t i = 0;
  while (i < s.size()) {
    const uint8_t b = At(s, i);
    if (lead[b] && i + 1 < s.size()) {
      if (is_kana(b, At(s, i + 1))) {
        ++run;
      } else {
        end_run();
      }
      // A lead takes the next byte with it whatever that byte is; the trail is not checked here.
      i += 2;
      continue;
    }
    end_run();
    ++i;
  }
  // A run that reaches the end of the sample has no later character to close it.
  end_run();
  return total;
}

}  // namespace

int64_t KanaInRuns(std::string_view sample, std::string_view encoding) {
  if (encoding == "shift_jis_2004" || encoding == "cp932") {
    static const ByteSet kLead = Set({{0x81, 0x9F}, {0xE0, 0xFC}});
    return CountKanaRuns(sample, kLead, IsSjisKana);
  }
  if (encoding == "euc_jis_2004") {
    // 0x8E is a lead so that its pair is stepped over whole; otherwise its second byte, say 0xA4,
    // could pass for a hiragana lead.
    static const ByteSet kLead = Set({{0x8E, 0x8E}, {0xA1, 0xFE}});
    return CountKanaRuns(sample, kLead, IsEucKana);
  }
  return 0;
}

std::pair<Analysis, bool> Analyze(std::string_view sample, std::string_view encoding) {
  for (const LeadTrail& lt : LeadTrailTable()) {
    if (lt.name == encoding) return {AnalyzeLeadTrail(sample, lt.lead, lt.trail), true};
  }
  if (encoding == "euc_jis_2004") return {AnalyzeEucJp(sample), true};
  if (encoding == "gb18030") return {AnalyzeGb18030(sample), true};
  return {Analysis{}, false};
}

std::pair<Analysis, bool> StructCtx::Get(std::string_view sample, std::string_view encoding) {
  if (const auto it = analyses_.find(encoding); it != analyses_.end()) return {it->second, true};
  auto result = Analyze(sample, encoding);
  // Only names with an analyser are stored; for others a repeat costs just the name comparisons.
  if (result.second) analyses_.emplace(std::string(encoding), result.first);
  return result;
}

double StructuralScore(std::string_view sample, const EncodingInfo& info, StructCtx& ctx) {
  if (sample.empty() || !info.multibyte) return 0;
  const auto [a, applicable] = ctx.Get(sample, info.name);
  return applicable ? a.ratio : 0;
}

// The divisor is the caller's `high_bytes`, not the field of that name in ctx. With 90 bytes in
// characters out of 120 high ones the result is 0.75.
double MultibyteCoverage(std::string_view sample, const EncodingInfo& info, StructCtx& ctx,
                         int64_t high_bytes) {
  if (sample.empty() || !info.multibyte) return 0;
  const auto [a, applicable] = ctx.Get(sample, info.name);
  if (!applicable || high_bytes == 0) return 0;
  return static_cast<double>(a.mb_bytes) / static_cast<double>(high_bytes);
}

int64_t LeadDiversity(std::string_view sample, const EncodingInfo& info, StructCtx& ctx) {
  if (sample.empty() || !info.multibyte) return 0;
  const auto [a, applicable] = ctx.Get(sample, info.name);
  return applicable ? a.diversity : 256;
}

CharInfo UcdLookup(int32_t cp) {
  if (cp < 0 || cp > 0x10FFFF) return {CharClass::kOther, false};
  switch (u_charType(cp)) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
      return {CharClass::kLetter, true};
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
      return {CharClass::kMark, true};
    case U_SPACE_SEPARATOR:
      // U+00A0 and the other space separators are kSpace too, but not printable.
      return {CharClass::kSpace, cp == 0x20};
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return {CharClass::kSymbol, false};
    // Tab and line feed are control characters, so they come out as kOther and not printable.
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_GENERAL_OTHER_TYPES:  // unassigned
      return {CharClass::kOther, false};
    default:
      return {CharClass::kSymbol, true};
  }
}

}  // namespace ks::chardet
