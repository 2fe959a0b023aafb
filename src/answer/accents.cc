#include "answer/accents.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace ks::answer {
namespace {

// The blocks that hold the Latin letters with accents: Latin-1 Supplement to Latin Extended-B,
// and Latin Extended Additional (Vietnamese and other letters with two accents).
constexpr char32_t kLatinFirst = 0xC0;
constexpr char32_t kLatinLast = 0x24F;
constexpr char32_t kAdditionalFirst = 0x1E00;
constexpr char32_t kAdditionalLast = 0x1EFF;
constexpr size_t kLatinSize = kLatinLast - kLatinFirst + 1;
constexpr size_t kAdditionalSize = kAdditionalLast - kAdditionalFirst + 1;

// Letters that no decomposition splits into a letter and its accents, but that people type
// plain all the same.
constexpr std::pair<char32_t, std::string_view> kOwnLetters[] = {
    {0xDF, "ss"},  {0x1E9E, "SS"}, {0xC6, "AE"}, {0xE6, "ae"}, {0x152, "OE"},
    {0x153, "oe"}, {0xD8, "O"},    {0xF8, "o"},  {0x110, "D"}, {0x111, "d"},
    {0x141, "L"},  {0x142, "l"},   {0x126, "H"}, {0x127, "h"}, {0x131, "i"}};

// The plain letters of one code point, as at most two ASCII letters and a terminating zero.
using Plain = std::array<char, 3>;

struct FoldTable {
  std::array<Plain, kLatinSize> latin{};
  std::array<Plain, kAdditionalSize> additional{};
};

// The ASCII letters a code point decomposes to once its accents are dropped; empty when it
// does not decompose, or decomposes to something else.
Plain Decomposed(const icu::Normalizer2& nfd, char32_t c) {
  Plain plain{};
  icu::UnicodeString parts;
  if (!nfd.getDecomposition(static_cast<UChar32>(c), parts)) return plain;
  size_t length = 0;
  for (int32_t at = 0; at < parts.length();) {
    const UChar32 part = parts.char32At(at);
    at += U16_LENGTH(part);
    if (u_getCombiningClass(part) != 0) continue;
    const bool letter = (part >= 'a' && part <= 'z') || (part >= 'A' && part <= 'Z');
    if (!letter || length + 1 >= plain.size()) return Plain{};
    plain[length++] = static_cast<char>(part);
  }
  return plain;
}

FoldTable MakeFoldTable() {
  FoldTable table;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_SUCCESS(status) && nfd != nullptr) {
    for (size_t at = 0; at < kLatinSize; ++at) {
      table.latin[at] = Decomposed(*nfd, kLatinFirst + static_cast<char32_t>(at));
    }
    for (size_t at = 0; at < kAdditionalSize; ++at) {
      table.additional[at] = Decomposed(*nfd, kAdditionalFirst + static_cast<char32_t>(at));
    }
  }
  for (const auto& [c, letters] : kOwnLetters) {
    Plain& plain =
        c <= kLatinLast ? table.latin[c - kLatinFirst] : table.additional[c - kAdditionalFirst];
    plain = Plain{};
    letters.copy(plain.data(), plain.size() - 1);
  }
  return table;
}

const FoldTable& Table() {
  static const FoldTable kTable = MakeFoldTable();
  return kTable;
}

// The text with each code point given by `fold`, which appends its form; invalid bytes stay
// as they are.
template <class Fold>
std::string EachCodePoint(std::string_view text, const Fold& fold) {
  std::string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t at = 0; at < length;) {
    const int32_t start = at;
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    const auto written = text.substr(static_cast<size_t>(start), static_cast<size_t>(at - start));
    if (c < 0) {
      out.append(written);  // invalid bytes stay as they are
      continue;
    }
    fold(static_cast<char32_t>(c), written, out);
  }
  return out;
}

}  // namespace

std::string_view StraightQuote(char32_t c) {
  // Single quotes U+2018 to U+201B, double quotes U+201C to U+201F (left, right, low, reversed).
  if (c >= 0x2018 && c <= 0x201B) return "'";
  if (c >= 0x201C && c <= 0x201F) return "\"";
  // The apostrophes written as letters, U+02BB ("Hawaiʻi") and U+02BC, which a keyboard types
  // as the straight one.
  if (c == 0x02BB || c == 0x02BC) return "'";
  return {};
}

std::string_view FoldedLetter(char32_t c) {
  const Plain* plain = nullptr;
  if (c >= kLatinFirst && c <= kLatinLast) {
    plain = &Table().latin[c - kLatinFirst];
  } else if (c >= kAdditionalFirst && c <= kAdditionalLast) {
    plain = &Table().additional[c - kAdditionalFirst];
  } else {
    return {};
  }
  return std::string_view(plain->data());
}

bool FoldsByMarksOnly(std::string_view text) {
  if (!MayHoldAccents(text)) return true;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t at = 0; at < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    const auto own = [&](const auto& letter) { return letter.first == static_cast<char32_t>(c); };
    if (c >= 0 && std::any_of(std::begin(kOwnLetters), std::end(kOwnLetters), own)) return false;
  }
  return true;
}

std::string FoldAccents(std::string_view text) {
  if (!MayHoldAccents(text)) return std::string(text);
  return EachCodePoint(text, [](char32_t c, std::string_view written, std::string& out) {
    if (CombiningAccent(c)) return;
    std::string_view plain = FoldedLetter(c);
    if (plain.empty()) plain = StraightQuote(c);
    out.append(plain.empty() ? written : plain);
  });
}

std::string FoldedLower(std::string text) {
  if (!MayHoldAccents(text)) return text;
  return EachCodePoint(text, [](char32_t c, std::string_view, std::string& out) {
    const auto lower = static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
    if (CombiningAccent(lower)) return;
    for (const std::string_view plain : {FoldedLetter(lower), StraightQuote(lower)}) {
      if (!plain.empty()) {
        out.append(plain);
        return;
      }
    }
    char buffer[U8_MAX_LENGTH];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(buffer, length, U8_MAX_LENGTH, static_cast<UChar32>(lower), error);
    if (!error) out.append(buffer, static_cast<size_t>(length));
  });
}

}  // namespace ks::answer
