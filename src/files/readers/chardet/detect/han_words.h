// File: detect/han_words.h
//
// Telling Japanese from Chinese when a text is written in ideographs alone.
// EUC-JP and GB18030 (GB2312) use the same byte ranges for their two-byte
// characters, so Japanese kanji without kana decode without error in either
// encoding, and the byte-pair models, trained on running prose, know few of
// the names and terms that short tables hold. The characters themselves tell
// the two apart: read in the right encoding they form words (names, places,
// titles); read in the wrong one they are unrelated characters side by side.
// The words are those of the ICU dictionary that segments Chinese and
// Japanese text.
//
// Pure and thread-safe.

#pragma once

#include <optional>
#include <string_view>

namespace ks::chardet {

// The share of the Han characters of the sample, read in `encoding`, that
// stand in dictionary words of two or more of them: at most the first
// kHanWordWindow bytes are read. nullopt when the encoding does not decode
// the sample or the reading holds fewer than kMinHanChars Han characters.
std::optional<double> HanWordShare(std::string_view sample, std::string_view encoding);

inline constexpr size_t kHanWordWindow = 512;

// Of the two-byte characters of EUC-coded text in the ideograph rows shared
// by GB2312 and JIS X 0208 (lead bytes 0xB0-0xF7), the share whose lead is
// 0xD0 or above: the second level of JIS X 0208, rare in Japanese text, but
// still the first (common) level of GB2312 up to 0xD7. 0 without such
// characters.
double EucUpperHanShare(std::string_view sample);
inline constexpr int kMinHanChars = 8;

}  // namespace ks::chardet
