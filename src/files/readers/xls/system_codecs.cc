/*
 * Answers what single character a byte sequence stands for in a given code page, using iconv or
 * ICU. ForCodec looks the codec up in a fixed table, opens the matching library converter and
 * wraps it in an object that owns the handle. Each DecodeOne call starts by resetting the
 * converter, so answers do not depend on earlier calls. Bytes that fail to convert, or that give
 * no character or several, yield nullopt.
 */
#include "files/readers/xls/system_codecs.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "unicode/ucnv.h"
#include "unicode/utf16.h"

namespace ks::xls {
namespace {

// Maps a reader codec name to the name its library knows; icu says which library that is.
struct LibraryName {
  std::string_view codec;
  std::string_view name;
  bool icu;
};

// The converter that serves each codec name of the reader.
constexpr LibraryName kLibraryNames[] = {
    {"cp424", "IBM424", false},       {"cp437", "CP437", false},
    {"cp500", "IBM500", false},       {"cp720", "ibm-720", true},
    {"cp737", "CP737", false},        {"cp775", "CP775", false},
    {"cp819", "ISO-8859-1", false},   {"cp850", "CP850", false},
    {"cp852", "CP852", false},        {"cp855", "CP855", false},
    {"cp856", "CP856", false},        {"cp857", "CP857", false},
    {"cp858", "CP858", false},        {"cp860", "CP860", false},
    {"cp861", "CP861", false},        {"cp862", "CP862", false},
    {"cp863", "CP863", false},        {"cp864", "CP864", false},
    {"cp865", "CP865", false},        {"cp866", "CP866", false},
    {"cp869", "CP869", false},        {"cp874", "CP874", false},
    {"cp875", "IBM875", false},       {"cp1006", "ibm-1006", true},
    {"cp1026", "IBM1026", false},     {"cp1051", "HP-ROMAN8", false},
    {"cp1125", "CP1125", false},      {"cp1140", "IBM1140", false},
    {"cp1250", "CP1250", false},      {"cp1251", "CP1251", false},
    {"cp1252", "CP1252", false},      {"cp1253", "CP1253", false},
    {"cp1254", "CP1254", false},      {"cp1255", "CP1255", false},
    {"cp1256", "CP1256", false},      {"cp1257", "CP1257", false},
    {"cp1258", "CP1258", false},      {"mac_cyrillic", "MAC-CYRILLIC", false},
    {"mac_greek", "x-mac-greek", true}, {"mac_iceland", "MAC-IS", false},
    {"mac_latin2", "x-mac-ce", true}, {"mac_roman", "MACINTOSH", false},
    {"mac_turkish", "x-mac-turkish", true},
    {"cp932", "CP932", false},        {"gbk", "GBK", false},
    {"cp949", "CP949", false},        {"cp950", "CP950", false},
    {"johab", "JOHAB", false},
};

class IconvConverter : public SystemConverter {
 public:
  explicit IconvConverter(iconv_t cd) : cd_(cd) {}
  ~IconvConverter() override { iconv_close(cd_); }

  std::optional<char32_t> DecodeOne(std::string_view bytes) override {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // reset shift state
    // iconv takes a pointer to non-const input and advances it, so it works on a copy.
    std::string in(bytes);
    char* inp = in.data();
    size_t inleft = in.size();
    char out[16];
    char* outp = out;
    size_t outleft = sizeof out;
    if (iconv(cd_, &inp, &inleft, &outp, &outleft) == static_cast<size_t>(-1)) {
      return std::nullopt;
    }
    // Some converters, such as CP1255 and CP1258, hold back a letter in case a combining mark
    // follows. This call flushes it; without it such a letter would give no output.
    if (iconv(cd_, nullptr, nullptr, &outp, &outleft) == static_cast<size_t>(-1)) {
      return std::nullopt;
    }
    // One UTF-32 character is exactly 4 bytes, so empty input and sequences of several characters
    // are refused here.
    if (inleft != 0 || outp - out != 4) return std::nullopt;
    uint32_t cp = 0;
    // Joins the little-endian bytes from the highest down: AC 20 00 00 becomes 0x20AC.
    for (int i = 3; i >= 0; --i) cp = (cp << 8) | static_cast<uint8_t>(out[i]);
    return static_cast<char32_t>(cp);
  }

 private:
  iconv_t cd_;
};

class IcuConverter : public SystemConverter {
 public:
  explicit IcuConverter(UConverter* cnv) : cnv_(cnv) {}
  ~IcuConverter() override { ucnv_close(cnv_); }

  std::optional<char32_t> DecodeOne(std::string_view bytes) override {
    UErrorCode status = U_ZERO_ERROR;
    UChar out[8];
    ucnv_reset(cnv_);
    const int32_t n = ucnv_toUChars(cnv_, out, 8, bytes.data(),
                                    static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    if (n == 1) return static_cast<char32_t>(out[0]);
    // A character above U+FFFF arrives as two UTF-16 units: D83D DE00 becomes 0x1F600. Any other
    // pair is two characters and is refused.
    if (n == 2 && U16_IS_LEAD(out[0]) && U16_IS_TRAIL(out[1])) {
      return static_cast<char32_t>(U16_GET_SUPPLEMENTARY(out[0], out[1]));
    }
    return std::nullopt;
  }

 private:
  UConverter* cnv_;
};

}  // namespace

// The match is exact and case-sensitive. A codec outside the table and a converter the library
// cannot open both give nullptr.
std::unique_ptr<SystemConverter> SystemConverter::ForCodec(
    std::string_view codec) {
  for (const auto& entry : kLibraryNames) {
    if (entry.codec != codec) continue;
    // The C interfaces need a terminated string, which a string_view does not promise.
    const std::string name(entry.name);
    if (entry.icu) {
      UErrorCode status = U_ZERO_ERROR;
      UConverter* cnv = ucnv_open(name.c_str(), &status);
      if (U_FAILURE(status) || cnv == nullptr) return nullptr;
      // Stop at the first unmapped byte instead of substituting.
      ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr,
                          nullptr, &status);
      return std::make_unique<IcuConverter>(cnv);
    }
    // Naming the byte order keeps iconv from writing a byte order mark, which would break the
    // 4-byte test in DecodeOne.
    iconv_t cd = iconv_open("UTF-32LE", name.c_str());
    // iconv_open reports failure as -1, not as a null pointer.
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    return std::make_unique<IconvConverter>(cd);
  }
  return nullptr;
}

}  // namespace ks::xls
