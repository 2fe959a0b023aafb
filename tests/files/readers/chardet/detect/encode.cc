/*
 * Turns UTF-8 text into the bytes of a named encoding and reports the share of characters that
 * could not be written. EncodeTo picks the route: hz goes to EncodeHz, names in the iconv map go
 * to EncodeIconv, and what remains must be a single-byte codec, whose decoding table
 * EncodeSingleByte inverts. EncodeHz itself builds on EncodeIconv and rewrites its output. The
 * name map is filled on first use and only read afterwards.
 */
#include "files/readers/chardet/detect/encode.h"

#include <iconv.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <map>
#include <memory>
#include <vector>

#include "files/readers/chardet/codecs/sbcs.h"
#include "files/readers/chardet/decode.h"

namespace ks::chardet::testing {
namespace {

// Maps registry names to the names iconv knows. EncodeTo looks here before it asks for a codec, so
// an entry added here takes precedence over a single-byte table of the same name.
const std::map<std::string_view, const char*>& IconvNames() {
  static const std::map<std::string_view, const char*> names = {
      {"shift_jis_2004", "SHIFT_JISX0213"},
      {"cp932", "CP932"},
      {"euc_jis_2004", "EUC-JISX0213"},
      {"euc_kr", "EUC-KR"},
      {"cp949", "CP949"},
      {"johab", "JOHAB"},
      {"big5hkscs", "BIG5-HKSCS"},
      {"gb18030", "GB18030"},
      {"iso2022_jp_2", "ISO-2022-JP-2"},
      {"iso2022_kr", "ISO-2022-KR"},
      {"iso2022_jp_2004", "ISO-2022-JP-3"},
      {"utf-16-le", "UTF-16LE"},
      {"utf-16-be", "UTF-16BE"},
      {"utf-32-le", "UTF-32LE"},
      {"utf-32-be", "UTF-32BE"},
  };
  return names;
}

std::vector<UChar32> CodePoints(std::string_view s) {
  std::vector<UChar32> out;
  int32_t i = 0;
  const auto n = static_cast<int32_t>(s.size());
  while (i < n) {
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, n, c);
    // U8_NEXT moves i past an ill-formed sequence and yields a negative value. Such a sequence is
    // dropped here, so it counts neither as a character nor as lost.
    if (c >= 0) out.push_back(c);
  }
  return out;
}

std::u32string Nfd(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  icu::UnicodeString s(c);
  icu::UnicodeString d = nfd->normalize(s, status);
  std::u32string out;
  for (int32_t i = 0; i < d.length();) {
    const UChar32 cp = d.char32At(i);
    out.push_back(static_cast<char32_t>(cp));
    // The string is stored in UTF-16 units, so a character above U+FFFF moves the index by two.
    i += U16_LENGTH(cp);
  }
  return out;
}

// The result is negative when the two characters have no composed form.
UChar32 Compose(char32_t a, char32_t b) {
  UErrorCode status = U_ZERO_ERROR;
  return icu::Normalizer2::getNFCInstance(status)->composePair(static_cast<UChar32>(a),
                                                               static_cast<UChar32>(b));
}

std::optional<Encoded> EncodeSingleByte(std::string_view utf8, const SbcsTable& table) {
  std::map<char32_t, char> reverse;
  // Counting down lets the lowest byte win when several bytes decode to the same character,
  // because later writes replace earlier ones.
  for (int b = 255; b >= 0; --b) {
    const uint16_t cp = table.entries[static_cast<size_t>(b)];
    if (cp != kUndefinedByte) reverse[cp] = static_cast<char>(b);
  }
  // All or nothing: bytes reach out only once every character has been found, so a failed attempt
  // leaves no half-written letter and the next fallback can start afresh.
  const auto put = [&reverse](std::u32string_view chars, std::string& out) {
    std::string bytes;
    for (char32_t c : chars) {
      const auto it = reverse.find(c);
      if (it == reverse.end()) return false;
      bytes += it->second;
    }
    out += bytes;
    return true;
  };
  Encoded e;
  size_t lost = 0;
  const std::vector<UChar32> chars = CodePoints(utf8);
  for (UChar32 c : chars) {
    const std::u32string one(1, static_cast<char32_t>(c));
    if (put(one, e.bytes)) continue;
    const std::u32string d = Nfd(c);
    // Fallbacks run from most to least faithful. U+1EBF decomposes into e, circumflex and acute:
    // first ê plus a separate acute is tried, then the three characters one by one, then the bare
    // e.
    if (d.size() > 1) {
      const UChar32 first = Compose(d[0], d[1]);
      std::u32string composed;
      if (first >= 0) composed = std::u32string(1, static_cast<char32_t>(first)) + d.substr(2);
      if ((!composed.empty() && put(composed, e.bytes)) || put(d, e.bytes) ||
          put(d.substr(0, 1), e.bytes)) {
        continue;
      }
    }
    ++lost;
  }
  // A character reduced to its base letter is not counted as lost; only one for which even that
  // failed is.
  e.lost = chars.empty() ? 0 : static_cast<double>(lost) / static_cast<double>(chars.size());
  return e;
}

std::optional<Encoded> EncodeIconv(std::string_view utf8, const char* to) {
  iconv_t cd = iconv_open(to, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // The guard closes the converter on every way out; glibc's iconv_t is a void pointer, which lets
  // unique_ptr hold it.
  std::unique_ptr<void, int (*)(iconv_t)> guard(cd, iconv_close);
  Encoded e;
  size_t lost = 0;
  size_t total = 0;
  // Character by character, so that one the target lacks is simply left out.
  int32_t i = 0;
  const auto n = static_cast<int32_t>(utf8.size());
  std::string out;
  while (i < n) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(utf8.data()), i, n, c);
    ++total;
    char* in = const_cast<char*>(utf8.data()) + start;
    size_t in_left = static_cast<size_t>(i - start);
    char buf[32];
    char* dst = buf;
    size_t out_left = sizeof buf;
    // A failed character adds nothing to the output but still counts in total. The same converter
    // serves all characters, so its shift state carries over and escape sequences appear only
    // where the character set changes.
    if (iconv(cd, &in, &in_left, &dst, &out_left) == static_cast<size_t>(-1)) {
      ++lost;
      continue;
    }
    e.bytes.append(buf, static_cast<size_t>(dst - buf));
  }
  char buf[32];
  char* dst = buf;
  size_t out_left = sizeof buf;
  // Stateful encodings need this closing sequence, such as ESC ( B in ISO-2022-JP; for stateless
  // ones nothing is written.
  iconv(cd, nullptr, nullptr, &dst, &out_left);  // return to the initial shift state
  e.bytes.append(buf, static_cast<size_t>(dst - buf));
  e.lost = total == 0 ? 0 : static_cast<double>(lost) / static_cast<double>(total);
  return e;
}

// HZ: the GB 2312 characters of GB18030 with their high bits cleared,
// between ~{ and ~}.
std::optional<Encoded> EncodeHz(std::string_view utf8) {
  // Characters outside GB 2312 are lost in this step, so its share is taken over unchanged.
  std::optional<Encoded> gb = EncodeIconv(utf8, "GB2312");
  if (!gb) return std::nullopt;
  Encoded e;
  e.lost = gb->lost;
  bool in_gb = false;
  const std::string& b = gb->bytes;
  for (size_t k = 0; k < b.size(); ++k) {
    const auto c = static_cast<uint8_t>(b[k]);
    if (c >= 0x80 && k + 1 < b.size()) {
      if (!in_gb) e.bytes += "~{";
      in_gb = true;
      // Both bytes of a pair lose their high bit: C4 E3 becomes 44 63, the letters Dc, which read
      // as Chinese only between the markers. The ++k below consumes the second byte.
      e.bytes += static_cast<char>(c & 0x7F);
      e.bytes += static_cast<char>(static_cast<uint8_t>(b[++k]) & 0x7F);
      continue;
    }
    if (in_gb) e.bytes += "~}";
    in_gb = false;
    // The tilde starts HZ's escapes, so a literal one is doubled.
    e.bytes += c == '~' ? std::string("~~") : std::string(1, static_cast<char>(c));
  }
  // Text that ends in Chinese still has its run open here.
  if (in_gb) e.bytes += "~}";
  return e;
}

}  // namespace

std::optional<Encoded> EncodeTo(std::string_view utf8, std::string_view registry_name) {
  if (registry_name == "hz") return EncodeHz(utf8);
  if (const auto it = IconvNames().find(registry_name); it != IconvNames().end()) {
    return EncodeIconv(utf8, it->second);
  }
  const Codec* codec = LookupCodec(registry_name);
  // Only single-byte codecs have a table to invert; this check is also what makes the cast below
  // valid.
  if (codec == nullptr || codec->kind() != CodecKind::kSingleByte) return std::nullopt;
  return EncodeSingleByte(utf8, static_cast<const SbcsCodec*>(codec)->table());
}

}  // namespace ks::chardet::testing
