/*
 * Recognizes encodings from byte patterns alone, before any statistics are needed: byte-order
 * marks, wide encodings without a mark, 7-bit escape encodings, UTF-8, plain ASCII and binary
 * data. Detectors that return a name use the empty string for "undecided", which lets RunPipeline
 * move on to its next stage. The order of those stages matters, because HZ and UTF-7 text consists
 * of ASCII bytes and would pass DetectAscii if that answer were used first. The UTF-16 and UTF-32
 * checks decode a short window and then judge the resulting UTF-8 text by its characters. No state
 * changes between calls; the tables are only read.
 */
#include "files/readers/chardet/detect/early.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <vector>

#include "files/readers/chardet/decode.h"
#include "files/readers/chardet/detect/structure.h"
#include "files/readers/chardet/registry.h"

namespace ks::chardet {
namespace {

// A multiple of four, so a cut at this size falls between UTF-32 units. It can still split a
// UTF-16 surrogate pair, which CheckUtf16 allows for through its cut flag.
constexpr size_t kWideWindow = 4096;
constexpr size_t kTextMeasureChars = 500;

uint8_t At(std::string_view s, size_t i) { return static_cast<uint8_t>(s[i]); }

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

struct BomRow {
  std::string_view bytes;
  std::string_view name;
};

// The first matching row wins, so the UTF-32 rows must stay above the UTF-16 ones: FF FE 00 00
// also starts with the UTF-16 mark FF FE. Marks that hold zero bytes need an explicit length,
// since a plain literal would end at the first zero.
constexpr std::array<BomRow, 9> kBomTable = {{
    {std::string_view("\x00\x00\xFE\xFF", 4), "utf-32"},
    {std::string_view("\xFF\xFE\x00\x00", 4), "utf-32"},
    {"\xEF\xBB\xBF", "utf-8-sig"},
    {"\xFE\xFF", "utf-16"},
    {"\xFF\xFE", "utf-16"},
    {"+/v8", "utf-7"},
    {"+/v9", "utf-7"},
    {"+/v+", "utf-7"},
    {"+/v/", "utf-7"},
}};

// The code points of UTF-8 text, at most `limit` of them; an invalid byte
// reads as U+FFFD.
std::vector<char32_t> CodePoints(std::string_view text, size_t limit) {
  std::vector<char32_t> out;
  int32_t i = 0;
  const int32_t n = static_cast<int32_t>(text.size());
  while (i < n && out.size() < limit) {
    UChar32 c;
    // U8_NEXT moves i itself, past ill-formed bytes too, so the loop always ends; it reports such
    // bytes as a negative c.
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, n, c);
    out.push_back(c < 0 ? 0xFFFD : static_cast<char32_t>(c));
  }
  return out;
}

std::array<int8_t, 256> MakeBase64Values() {
  std::array<int8_t, 256> t;
  // -1 marks bytes outside the base64 alphabet. The padding sign '=' is among them, so code that
  // accepts padding has to test for it separately.
  t.fill(-1);
  for (int i = 0; i < 26; ++i) {
    t['A' + i] = static_cast<int8_t>(i);
    t['a' + i] = static_cast<int8_t>(26 + i);
  }
  for (int i = 0; i < 10; ++i) t['0' + i] = static_cast<int8_t>(52 + i);
  t['+'] = 62;
  t['/'] = 63;
  return t;
}

const std::array<int8_t, 256> kBase64Values = MakeBase64Values();

bool IsB64(uint8_t b) { return kBase64Values[b] >= 0; }

bool Contains(std::string_view s, std::string_view needle) {
  return s.find(needle) != std::string_view::npos;
}

// True when at least four base64 characters (or '='), line breaks skipped,
// stand right before position `a`: the plus is then part of base64 data.
bool IsEmbeddedInBase64(std::string_view s, size_t a) {
  int count = 0;
  for (size_t i = a; i > 0; --i) {
    const uint8_t b = At(s, i - 1);
    // Base64 data is often wrapped, so a plus at the start of a line is still judged by the
    // characters that end the line before.
    if (b == '\r' || b == '\n') continue;
    if (!IsB64(b) && b != '=') break;
    if (++count >= 4) return true;
  }
  return false;
}

// Tells whether the first UTF-16 unit of a run is a character likely to stand alone in text. The
// run must hold at least three base64 characters: they give 18 bits, of which the top 16 are the
// unit. For "AOk" the values 0, 14 and 36 make 932, and 932 >> 2 is 0xE9, which lies in the first
// range.
bool PlausibleLoneUnit(std::string_view run) {
  const uint32_t bits = static_cast<uint32_t>(kBase64Values[At(run, 0)]) * 4096 +
                        static_cast<uint32_t>(kBase64Values[At(run, 1)]) * 64 +
                        static_cast<uint32_t>(kBase64Values[At(run, 2)]);
  const uint32_t u = bits >> 2;
  static constexpr std::array<std::pair<uint32_t, uint32_t>, 7> kRanges = {{{0x0080, 0x07FF},
                                                                            {0x0E00, 0x0FFF},
                                                                            {0x2000, 0x2BFF},
                                                                            {0x3000, 0x30FF},
                                                                            {0x4E00, 0x9FFF},
                                                                            {0xAC00, 0xD7A3},
                                                                            {0xFF00, 0xFFEF}}};
  return std::any_of(kRanges.begin(), kRanges.end(),
                     [u](const auto& r) { return u >= r.first && u <= r.second; });
}

}  // namespace

// CheckUtf16 and DetectAscii share this definition, so widening it changes both. DEL (0x7F) and
// form feed are not text here.
bool IsTextByte(uint8_t b) {
  return b == 0x09 || b == 0x0A || b == 0x0D || (b >= 0x20 && b <= 0x7E);
}

std::string DetectBom(std::string_view sample) {
  for (const BomRow& row : kBomTable) {
    if (!StartsWith(sample, row.bytes)) continue;
    // The match guarantees at least four bytes, so the subtraction cannot wrap. A sample of FF FE
    // 00 00 plus two more bytes is no whole number of UTF-32 units and falls through to the UTF-16
    // row.
    if (row.name == "utf-32" && (sample.size() - 4) % 4 != 0) continue;
    // The UTF-7 marks are ordinary ASCII characters, so the prefix alone proves little and the
    // whole sample must decode.
    if (row.name == "utf-7" && !DecodesWithoutError(sample, "utf-7")) continue;
    return std::string(row.name);
  }
  return "";
}

std::string DetectUtf1632(std::string_view sample) {
  const std::string_view window = sample.substr(0, kWideWindow);
  if (window.size() < 10) return "";
  // UTF-32 is tried first because its units also split into UTF-16 ones: 41 00 00 00 is "A" in
  // UTF-32-LE, but "A" and a NUL in UTF-16-LE.
  std::string name = CheckUtf32(window);
  if (name.empty()) name = CheckUtf16(window, window.size() < sample.size());
  return name;
}

std::string CheckUtf32(std::string_view window) {
  const size_t m = window.size() / 4 * 4;
  if (m < 16) return "";
  const size_t units = m / 4;
  // Counts zeros by position within the four-byte unit. No code point exceeds 0x10FFFF, so the
  // most significant byte must be zero in every unit, and the next one is zero for all characters
  // up to U+FFFF. Big-endian text shows this at positions 0 and 1, little-endian text at 3 and 2.
  std::array<size_t, 4> zeros{};
  for (size_t i = 0; i < m; ++i) {
    if (At(window, i) == 0) ++zeros[i % 4];
  }
  const std::string_view body = window.substr(0, m);
  const double u = static_cast<double>(units);
  if (zeros[0] == units && static_cast<double>(zeros[1]) / u > 0.5) {
    const Decoded d = Decode(body, "utf-32-be");
    if (d.ok() && LooksLikeText(d.text)) return "utf-32-be";
  }
  if (zeros[3] == units && static_cast<double>(zeros[2]) / u > 0.5) {
    const Decoded d = Decode(body, "utf-32-le");
    if (d.ok() && LooksLikeText(d.text)) return "utf-32-le";
  }
  return "";
}

std::string CheckUtf16(std::string_view window, bool cut) {
  const size_t m = window.size() / 2 * 2;
  if (m < 10) return "";
  const double half = static_cast<double>(m / 2);
  size_t odd_zeros = 0;
  size_t even_zeros = 0;
  bool null_separated = true;
  for (size_t i = 0; i < m; ++i) {
    const uint8_t b = At(window, i);
    if (b == 0) {
      (i % 2 == 1 ? odd_zeros : even_zeros) += 1;
    } else if (!IsTextByte(b)) {
      null_separated = false;
    }
  }
  const double r_le = static_cast<double>(odd_zeros) / half;
  const double r_be = static_cast<double>(even_zeros) / half;
  // A small share of zeros counts only if some other byte is not plain text. ASCII fields
  // separated by NULs, with 5 zeros at odd offsets in 100 bytes, give 5 / 50 = 0.10 and raise no
  // flag.
  const bool flag_le = r_le >= 0.03 && !(r_le < 0.15 && null_separated);
  const bool flag_be = r_be >= 0.03 && !(r_be < 0.15 && null_separated);
  if (!flag_le && !flag_be) return "";

  struct Order {
    std::string_view name;
    bool flag;
  };
  std::array<Order, 2> orders = {{{"utf-16-le", flag_le}, {"utf-16-be", flag_be}}};
  // The order with more zeros goes first, because the second must beat it by more than 0.05 in
  // quality to replace it.
  if (r_be > r_le) std::swap(orders[0], orders[1]);

  const std::string_view body = window.substr(0, m);
  const Order* best = nullptr;
  double best_q = -2;
  int k = 0;
  bool any_flag = false;
  for (const Order& order : orders) {
    // A cut window may end in the first half of a pair: the incremental form
    // leaves it over instead of failing on it.
    std::string text;
    const IncResult decoded = LookupCodec(order.name)->DecodeInc(body, /*final=*/!cut, &text);
    if (decoded.error != CodecError::kNone) continue;
    any_flag = any_flag || order.flag;
    if (!LooksLikeText(text)) continue;
    const double q = TextQuality(text);
    ++k;
    if (q > best_q + (k > 1 ? 0.05 : 0.0)) {
      best = &order;
      best_q = q;
    }
  }
  if (best == nullptr) return "";
  // A flagged order wins at any quality if it was the only readable one; against a rival it needs
  // 0.5. An unflagged order always needs 0.5, and also a flagged order that decoded without error.
  if (best->flag) return (k == 1 || best_q >= 0.5) ? std::string(best->name) : "";
  return (best_q >= 0.5 && any_flag) ? std::string(best->name) : "";
}

bool LooksLikeText(std::string_view text) {
  const std::vector<char32_t> chars = CodePoints(text, kTextMeasureChars);
  if (chars.empty()) return false;
  size_t good = 0;
  for (char32_t c : chars) {
    if (c == '\n' || c == '\t' || c == '\r' || UcdLookup(static_cast<int32_t>(c)).printable) ++good;
  }
  // The limit is strict: of 500 characters, 351 good ones pass and 350 do not.
  return static_cast<double>(good) / static_cast<double>(chars.size()) > 0.7;
}

// Scores decoded text so that CheckUtf16 can compare byte orders. Empty text, or text with too
// many controls or combining marks, gets -1; otherwise the score is never negative.
double TextQuality(std::string_view text) {
  const std::vector<char32_t> chars = CodePoints(text, kTextMeasureChars);
  if (chars.empty()) return -1;
  const double m = static_cast<double>(chars.size());
  double letters = 0, ascii_letters = 0, marks = 0, spaces = 0, controls = 0;
  for (char32_t c : chars) {
    if (c == '\n' || c == '\t' || c == '\r') {
      spaces += 1;
      continue;
    }
    switch (UcdLookup(static_cast<int32_t>(c)).cls) {
      case CharClass::kLetter:
        letters += 1;
        if (c < 0x80) ascii_letters += 1;
        break;
      case CharClass::kMark:
        marks += 1;
        break;
      case CharClass::kSpace:
        spaces += 1;
        break;
      case CharClass::kOther:
        controls += 1;
        break;
      default:
        break;
    }
  }
  if (controls / m > 0.1 || marks / m > 0.2) return -1;
  // ASCII letters count one and a half times because the wrong byte order also yields letters: "a"
  // (0x0061) swapped is U+6100, a Chinese character. With 32 ASCII letters and 8 spaces the score
  // is 0.8 + 0.4 + 0.1 = 1.3, while 40 Chinese characters get 1.0.
  double q = letters / m + 0.5 * ascii_letters / m;
  if (m > 20 && spaces >= 1) q += 0.1;
  return q;
}

int64_t IndexFrom(std::string_view data, std::string_view needle, size_t start) {
  if (start > data.size()) return -1;
  const size_t pos = data.find(needle, start);
  return pos == std::string_view::npos ? -1 : static_cast<int64_t>(pos);
}

std::string DetectEscapeEncoding(std::string_view sample) {
  const bool esc = Contains(sample, "\x1B");
  const bool tilde = Contains(sample, "~");
  const bool plus = Contains(sample, "+");
  if (!esc && !tilde && !plus) return "";
  if (esc) {
    // The rarer designations are asked for first, since a sample that holds one of them may also
    // hold the common ESC $B, which would otherwise settle on a narrower codec.
    if (Contains(sample, "\x1B$(O") || Contains(sample, "\x1B$(P") || Contains(sample, "\x1B$(Q")) {
      return "iso2022_jp_2004";
    }
    if (Contains(sample, "\x1B(I")) return "iso2022_jp_ext";
    if (Contains(sample, "\x1B$B") || Contains(sample, "\x1B$@") || Contains(sample, "\x1B(J") ||
        Contains(sample, "\x1B$(D")) {
      return Contains(sample, "\x0E") && Contains(sample, "\x0F") ? "iso2022_jp_ext"
                                                                  : "iso2022_jp_2";
    }
    if (Contains(sample, "\x1B$)C")) return "iso2022_kr";
  }
  if (tilde && Contains(sample, "~{") && Contains(sample, "~}") && HasValidHzRegions(sample)) {
    return "hz";
  }
  if (plus &&
      std::all_of(sample.begin(), sample.end(),
                  [](char c) { return static_cast<uint8_t>(c) < 0x80; }) &&
      DecodesWithoutError(sample, "utf-7") && HasValidUtf7Sequences(sample)) {
    return "utf-7";
  }
  return "";
}

// One well-formed region is enough. It must be a non-empty, even number of bytes from 0x21 to
// 0x7E, as each character takes two; "~{~}" or a stray "~{" in ordinary text does not count.
bool HasValidHzRegions(std::string_view sample) {
  size_t pos = 0;
  while (true) {
    const int64_t open = IndexFrom(sample, "~{", pos);
    if (open < 0) return false;
    const size_t start = static_cast<size_t>(open) + 2;
    const int64_t close = IndexFrom(sample, "~}", start);
    if (close < 0) return false;
    const std::string_view region = sample.substr(start, static_cast<size_t>(close) - start);
    if (region.size() >= 2 && region.size() % 2 == 0 &&
        std::all_of(region.begin(), region.end(), [](char c) {
          const auto b = static_cast<uint8_t>(c);
          return b >= 0x21 && b <= 0x7E;
        })) {
      return true;
    }
    pos = static_cast<size_t>(close) + 1;
  }
}

// Looks for one plus sign that really opens a UTF-7 run, since sums, "C++" and base64 data contain
// pluses too. Each branch moves pos forward, so the scan ends at the latest when no plus is left.
bool HasValidUtf7Sequences(std::string_view s) {
  size_t pos = 0;
  while (true) {
    const int64_t found = IndexFrom(s, "+", pos);
    if (found < 0) return false;
    const size_t a = static_cast<size_t>(found);
    if (a + 1 < s.size()) {
      // In UTF-7 "+-" stands for a literal plus and says nothing about the encoding.
      if (s[a + 1] == '-') {
        pos = a + 2;
        continue;
      }
      if (s[a + 1] == '+') {
        size_t p = a + 1;
        while (p < s.size() && s[p] == '+') ++p;
        pos = p;
        continue;
      }
    }
    if (IsEmbeddedInBase64(s, a)) {
      pos = a + 1;
      continue;
    }
    size_t e = a + 1;
    while (e < s.size() && IsB64(At(s, e))) ++e;
    const size_t n = e - (a + 1);
    const std::string_view run = s.substr(a + 1, n);
    if (n < 3) {
      pos = std::max(e, a + 1);
      continue;
    }
    pos = e;
    // Without a capital letter the run is more likely a word after a plus, as in "a+total".
    if (std::none_of(run.begin(), run.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
      continue;
    }
    if (!IsValidUtf7B64(run)) continue;
    // Two or more complete units are accepted as they are. Runs of 3 to 5 characters (18 to 30
    // bits) hold just one, which is weak evidence and must also be a plausible character.
    if ((6 * n) / 16 != 1) return true;
    if (PlausibleLoneUnit(run)) return true;
  }
}

bool IsValidUtf7B64(std::string_view run) {
  const size_t n = run.size();
  if (n == 0) return true;
  const size_t r = (6 * n) % 16;
  if (r > 0) {
    // Bits beyond the last whole 16-bit unit are padding and must be zero. Three characters give
    // 18 bits, so r is 2 and the mask is 3: "AOk" passes because k is 36, while "AOl" fails
    // because l is 37.
    const int mask = r >= 6 ? 0x3F : (1 << r) - 1;
    if ((kBase64Values[At(run, n - 1)] & mask) != 0) return false;
  }
  std::vector<uint8_t> bytes;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : run) {
    const int v = kBase64Values[static_cast<uint8_t>(c)];
    if (v < 0) return false;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<uint8_t>(acc >> bits));
      acc &= (1u << bits) - 1;
    }
  }
  // Surrogates must come as a high one directly followed by a low one. An odd last byte belongs to
  // the padding and is not looked at.
  bool pending_high = false;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const uint16_t unit = static_cast<uint16_t>(bytes[i] << 8 | bytes[i + 1]);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (pending_high) return false;
      pending_high = true;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      if (!pending_high) return false;
      pending_high = false;
    } else if (pending_high) {
      return false;
    }
  }
  return !pending_high;
}

// True only when at least one complete multibyte character is found, so plain ASCII and empty
// input give false and are left to DetectAscii.
bool DetectUtf8(std::string_view s) {
  size_t count = 0;
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const uint8_t b = At(s, i);
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
    } else {
      return false;
    }
    // The sample may be cut inside a character. The incomplete tail is ignored, and the characters
    // before it decide: "caf" plus a lone C3 gives false.
    if (i + len > n) return count > 0;
    for (size_t k = 1; k < len; ++k) {
      const uint8_t c = At(s, i + k);
      if (c < 0x80 || c > 0xBF) return false;
      if (k == 1) {
        // The second byte has tighter limits after four lead bytes: E0 and F0 would otherwise
        // allow overlong forms, ED surrogates, and F4 values above U+10FFFF.
        if ((b == 0xE0 && c < 0xA0) || (b == 0xED && c > 0x9F) || (b == 0xF0 && c < 0x90) ||
            (b == 0xF4 && c > 0x8F)) {
          return false;
        }
      }
    }
    ++count;
    i += len;
  }
  return count > 0;
}

bool DetectAscii(std::string_view s) {
  size_t nuls = 0;
  for (char c : s) {
    const auto b = static_cast<uint8_t>(c);
    if (IsTextByte(b)) continue;
    if (b == 0) {
      ++nuls;
      continue;
    }
    return false;
  }
  // Up to one NUL in 20 bytes is tolerated; any other control byte has already returned false.
  // Empty input counts as ASCII.
  return nuls == 0 || static_cast<double>(nuls) / static_cast<double>(s.size()) <= 0.05;
}

bool IsBinary(std::string_view s) {
  if (s.empty()) return false;
  size_t controls = 0, plain_controls = 0, marks = 0, high = 0;
  for (char c : s) {
    const auto b = static_cast<uint8_t>(c);
    if (b <= 0x08 || (b >= 0x0E && b <= 0x1F)) {
      ++controls;
      // 0x05 and 0x15 are tab and new line in EBCDIC, so they are kept out of the count that
      // proves data binary by itself.
      if (b != 0x05 && b != 0x15) ++plain_controls;
    }
    if (b == 0x40 || b == 0x05) ++marks;
    if (b >= 0x80) ++high;
  }
  const double len = static_cast<double>(s.size());
  if (static_cast<double>(controls) / len <= 0.01) return false;
  if (static_cast<double>(plain_controls) / len > 0.01) return true;
  const size_t rest = s.size() - marks;
  if (rest == 0) return false;
  // Reached when only 0x05 and 0x15 push the controls over 1%. To pass as EBCDIC text, at least a
  // quarter of the bytes other than spaces (0x40) and tabs must be high, and spaces and tabs must
  // make up at least 2% of the whole.
  if (static_cast<double>(high) / static_cast<double>(rest) < 0.25) return true;
  return static_cast<double>(marks) / len < 0.02;
}

}  // namespace ks::chardet
