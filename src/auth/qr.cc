// QR image of an enrolment address, as a PNG data URI.
#include <openssl/evp.h>
#include <png.h>
#include <qrencode.h>

#include <memory>
#include <string>
#include <vector>

#include "auth/totp.h"
#include "base/errors.h"
#include "base/strings.h"

namespace ks::auth {
namespace {

constexpr int kPixelsPerModule = 6;
constexpr int kQuietModules = 4;

// A QRcode comes from libqrencode's own allocator, so it has to go back through QRcode_free rather
// than delete. unique_ptr skips the deleter for a null pointer, so a failed encode frees nothing.
struct QRcodeDeleter {
  void operator()(QRcode* code) const { QRcode_free(code); }
};

// libpng hands over the image in pieces, so each call must append. The io pointer is the string
// that RenderPng registered with png_set_write_fn.
void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

std::string Base64(std::string_view bytes) {
  // Each started group of three bytes becomes four characters: 4 bytes need 4 * ((4 + 2) / 3) = 8.
  // EVP_EncodeBlock also writes a closing NUL, which lands on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

// An 8-bit grey PNG of the code's modules, black on white.
std::string RenderPng(const QRcode& code) {
  // The quiet zone is counted on both sides: the smallest code, 21 modules wide, gives (21 + 8) *
  // 6 = 174 pixels.
  const int size = (code.width + 2 * kQuietModules) * kPixelsPerModule;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) throw ks::Internal("png: cannot create writer");
  png_infop info = png_create_info_struct(png);
  std::string out;
  std::vector<png_byte> row(static_cast<size_t>(size));
  // libpng reports an error by jumping back to this setjmp, which then returns non-zero, so a
  // failure in any later png call ends in this branch and leaves as an exception.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw ks::Internal("png: encoding failed");
  }
  png_set_write_fn(png, &out, AppendPngBytes, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y) {
    // Rows 0 to 23 give -4 to -1, the quiet zone; row 24 is the first of module 0.
    const int module_y = y / kPixelsPerModule - kQuietModules;
    for (int x = 0; x < size; ++x) {
      const int module_x = x / kPixelsPerModule - kQuietModules;
      // The range tests must come before the read, since quiet-zone coordinates lie outside
      // code.data. Only the lowest bit of a module is its colour; the others are libqrencode's
      // flags.
      const bool dark = module_x >= 0 && module_y >= 0 && module_x < code.width &&
                        module_y < code.width &&
                        (code.data[module_y * code.width + module_x] & 1) != 0;
      row[static_cast<size_t>(x)] = dark ? 0 : 255;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace

std::string QrDataUri(std::string_view text) {
  const std::string data(text);
  // Version 0 lets the library pick the smallest symbol that holds the bytes.
  std::unique_ptr<QRcode, QRcodeDeleter> code(
      QRcode_encodeData(static_cast<int>(data.size()),
                        reinterpret_cast<const unsigned char*>(data.data()), 0, QR_ECLEVEL_M));
  if (code == nullptr) {
    Errorf<InvalidArgument>("qr: the text of %d bytes does not fit a QR code", data.size());
  }
  return StrCat("data:image/png;base64,", Base64(RenderPng(*code)));
}

}  // namespace ks::auth
