/*
 * Finds personal values in a text by pattern and checksum, and puts a partial mask in their place.
 * Detect turns away texts with neither a digit nor an at sign, asks one combined pattern set which
 * kinds can match, and passes those flags to DetectKinds, which runs the flagged kinds one by one
 * and merges their places in start order. Mask then walks that list once from left to right. The
 * compiled patterns are built on first use and shared by later calls; kKinds, the compiled
 * patterns and the flags share one index.
 */
#include "logging/personal.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>

#include "logging/personal_internal.h"
#include "logging/text_util.h"

namespace ks::logging {
namespace {

using internal::DecodeRune;
using internal::kMaskDot;
using internal::View;

// A null check means that a pattern match alone is enough.
struct Kind {
  const char* name;
  const char* pattern;
  bool (*check)(std::string_view);
};

// The order decides who gets shared bytes: in an e-mail address whose name part is 9876543210,
// "email" claims the place first and the later "phone" match is dropped. The count must agree with
// Patterns::kinds and kPersonalKinds, because loops over kKinds index arrays of those sizes.
constexpr std::array<Kind, 6> kKinds = {{
    {"email", R"([A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,})", nullptr},
    {"gstin", R"(\b\d{2}[A-Za-z]{5}\d{4}[A-Za-z][1-9A-Za-z][Zz][0-9A-Za-z]\b)", nullptr},
    {"pan", R"(\b[A-Za-z]{3}[PCHFATBLJGpchfatbljg][A-Za-z]\d{4}[A-Za-z]\b)", nullptr},
    {"card", R"(\b\d(?:[\s\-]?\d){12,18}\b)", Luhn},
    {"aadhaar", R"(\b[2-9]\d{3}[\s\-]?\d{4}[\s\-]?\d{4}\b)", Verhoeff},
    {"phone", R"((?:\+91[\s\-]?|\b0|\b)[6-9]\d{4}[\s\-]?\d{5}\b)", nullptr},
}};

struct Patterns {
  std::array<std::unique_ptr<RE2>, 6> kinds;
  std::unique_ptr<internal::PatternSet> any;  // all six, for one first pass
};

// Compiled once, on the first call, and never destroyed, so the reference stays valid while other
// static objects are torn down at exit.
const Patterns& P() {
  static const Patterns* patterns = [] {
    auto* p = new Patterns;
    std::vector<std::string_view> all;
    for (size_t i = 0; i < kKinds.size(); ++i) {
      p->kinds[i] = std::make_unique<RE2>(kKinds[i].pattern);
      all.emplace_back(kKinds[i].pattern);
    }
    p->any = std::make_unique<internal::PatternSet>(all);
    return p;
  }();
  return *patterns;
}

// Whether [start, end) overlaps a place of `sorted` (non-overlapping places
// ordered by Start, so their ends are ordered too).
bool Overlaps(const std::vector<Found>& sorted, int start, int end) {
  // Finds the first place starting at or after `end`. Of the places before it, the last one
  // reaches furthest, so testing that one is enough. With [0,5) and [10,20), a query of [5,10)
  // looks only at [0,5), and 5 > 5 is false: touching places do not overlap.
  auto it = std::lower_bound(sorted.begin(), sorted.end(), end,
                             [](const Found& f, int value) { return f.start < value; });
  if (it == sorted.begin()) return false;
  return std::prev(it)->end > start;
}

// Multiplication table of the dihedral group D5 and the permutation table of
// the Verhoeff scheme.
constexpr int kVerhoeffD[10][10] = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 0, 6, 7, 8, 9, 5},
                                    {2, 3, 4, 0, 1, 7, 8, 9, 5, 6}, {3, 4, 0, 1, 2, 8, 9, 5, 6, 7},
                                    {4, 0, 1, 2, 3, 9, 5, 6, 7, 8}, {5, 9, 8, 7, 6, 0, 4, 3, 2, 1},
                                    {6, 5, 9, 8, 7, 1, 0, 4, 3, 2}, {7, 6, 5, 9, 8, 2, 1, 0, 4, 3},
                                    {8, 7, 6, 5, 9, 3, 2, 1, 0, 4}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}};
constexpr int kVerhoeffP[8][10] = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 5, 7, 6, 2, 8, 3, 0, 9, 4},
                                   {5, 8, 0, 3, 7, 9, 6, 1, 4, 2}, {8, 9, 1, 6, 0, 4, 3, 5, 2, 7},
                                   {9, 4, 5, 3, 1, 2, 7, 6, 8, 0}, {4, 2, 8, 6, 5, 7, 3, 9, 0, 1},
                                   {2, 7, 9, 3, 8, 0, 6, 4, 1, 5}, {7, 0, 4, 6, 9, 1, 3, 2, 5, 8}};

}  // namespace

void to_json(nlohmann::json& j, const Found& f) {
  j = nlohmann::json{{"kind", f.kind}, {"start", f.start}, {"end", f.end}};
}

void from_json(const nlohmann::json& j, Found& f) {
  j.at("kind").get_to(f.kind);
  j.at("start").get_to(f.start);
  j.at("end").get_to(f.end);
}

std::string Digits(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c >= '0' && c <= '9') out.push_back(c);
  }
  return out;
}

bool Luhn(std::string_view text) {
  const std::string d = Digits(text);
  if (d.size() < 13 || d.size() > 19) return false;
  int sum = 0;
  bool twice = false;
  // Going from the right keeps the check digit undoubled whatever the length. Subtracting 9 equals
  // adding the two digits of the product: 7 gives 14, then 5. For 4111111111111111 the undoubled
  // digits give 8 and the doubled ones 22, so the sum 30 passes.
  for (auto it = d.rbegin(); it != d.rend(); ++it) {
    int v = *it - '0';
    if (twice) {
      v *= 2;
      if (v > 9) v -= 9;
    }
    sum += v;
    twice = !twice;
  }
  return sum % 10 == 0;
}

bool Verhoeff(std::string_view text) {
  const std::string d = Digits(text);
  return d.size() == 12 && VerhoeffDigits(d);
}

bool VerhoeffDigits(std::string_view digits) {
  int c = 0;
  int i = 0;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it, ++i) {
    // Each character must be an ASCII digit, as it is used directly as a table index. For "2363",
    // read from the right, c goes 0, 3, 1, 4, 0, so the number passes.
    c = kVerhoeffD[c][kVerhoeffP[i % 8][*it - '0']];
  }
  return c == 0;
}

namespace internal {

const std::array<std::string_view, kPersonalKinds>& PersonalPatterns() {
  static const std::array<std::string_view, kPersonalKinds> kPatterns = [] {
    std::array<std::string_view, kPersonalKinds> out;
    for (size_t i = 0; i < kKinds.size(); ++i) out[i] = kKinds[i].pattern;
    return out;
  }();
  return kPatterns;
}

std::vector<Found> DetectKinds(std::string_view text, const std::vector<bool>& kind_hits) {
  std::vector<Found> found;
  const Patterns& p = P();
  const re2::StringPiece whole(text.data(), text.size());
  std::vector<Found> kind_found;
  for (size_t kind_idx = 0; kind_idx < kKinds.size(); ++kind_idx) {
    if (!kind_hits[kind_idx]) continue;
    const Kind& kind = kKinds[kind_idx];
    const RE2& re = *p.kinds[kind_idx];
    re2::StringPiece m;
    size_t pos = 0;
    kind_found.clear();
    // The whole text is passed with a start offset, not a substring, so that \b at `pos` still
    // sees the character before it.
    while (pos < text.size() && re.Match(whole, pos, text.size(), RE2::UNANCHORED, &m, 1)) {
      const int start = static_cast<int>(m.data() - text.data());
      const int end = start + static_cast<int>(m.size());
      // Moving one past an empty match keeps the loop advancing.
      pos = m.empty() ? static_cast<size_t>(end) + 1 : static_cast<size_t>(end);
      // `found` holds only earlier kinds here, and must be sorted by start for the binary search
      // in Overlaps.
      if (m.empty() || Overlaps(found, start, end)) continue;
      if (kind.check != nullptr && !kind.check(View(m))) continue;
      kind_found.push_back(Found{kind.name, start, end});
    }
    // Matches of one kind never overlap each other and come in order.
    const size_t middle = found.size();
    found.insert(found.end(), kind_found.begin(), kind_found.end());
    // Both halves are already sorted, so a merge restores the order that the next kind's overlap
    // test and Mask rely on.
    std::inplace_merge(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(middle),
                       found.end(),
                       [](const Found& a, const Found& b) { return a.start < b.start; });
  }
  return found;
}

}  // namespace internal

std::vector<Found> Detect(std::string_view text) {
  // Every kind but e-mail needs a digit; e-mail needs an at sign.
  if (!internal::HasAsciiDigit(text) && text.find('@') == std::string_view::npos) return {};
  std::vector<bool> hits;
  P().any->Which(text, &hits);
  return internal::DetectKinds(text, hits);
}

std::string MaskValue(std::string_view value) {
  const size_t n = internal::CountRunes(value);
  std::string out;
  // With one or two code points, keeping the first and last would show the whole value.
  if (n < 3) {
    for (size_t k = 0; k < n; ++k) out.append(kMaskDot);
    return out;
  }
  // A mask dot takes three bytes in UTF-8, at most two more than the code point it replaces.
  out.reserve(value.size() + n * 2);
  const internal::Rune first = DecodeRune(value, 0);
  if (first.cp == 0xFFFD) {
    out.append("\xEF\xBF\xBD");
  } else {
    out.append(value.substr(0, static_cast<size_t>(first.width)));
  }
  for (size_t k = 0; k + 2 < n; ++k) out.append(kMaskDot);
  // The last code point: step back over continuation bytes.
  size_t last = value.size() - 1;
  size_t back = 0;
  // A UTF-8 code point has at most three continuation bytes, hence the limit on steps back.
  while (last > 0 && back < 3 && (static_cast<unsigned char>(value[last]) & 0xC0) == 0x80) {
    --last;
    ++back;
  }
  const internal::Rune tail = DecodeRune(value, last);
  // The decoded code point must reach exactly to the end of the value. If "b" is followed by a
  // stray continuation byte, its width is 1 but two bytes remain, so U+FFFD is written instead.
  if (static_cast<size_t>(tail.width) == value.size() - last && tail.cp != 0xFFFD) {
    out.append(value.substr(last));
  } else {
    out.append("\xEF\xBF\xBD");
  }
  return out;
}

std::string Mask(std::string_view text, const std::vector<Found>& found) {
  if (found.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size() + 32);
  int a = 0;
  const int size = static_cast<int>(text.size());
  for (const Found& f : found) {
    // These tests keep the substr calls in range, and the first also rejects negative starts. With
    // [2,5), [4,8) and [6,9) in ten bytes, the second is skipped because 4 < 5, and the third is
    // still used.
    if (f.start < a || f.end > size || f.start >= f.end) continue;
    out.append(text.substr(static_cast<size_t>(a), static_cast<size_t>(f.start - a)));
    out.append(
        MaskValue(text.substr(static_cast<size_t>(f.start), static_cast<size_t>(f.end - f.start))));
    a = f.end;
  }
  out.append(text.substr(static_cast<size_t>(a)));
  return out;
}

std::string MaskPersonal(std::string_view text) { return Mask(text, Detect(text)); }

}  // namespace ks::logging
