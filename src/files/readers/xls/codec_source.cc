/*
 * Adapts a shared registry codec to the one-character question the code page tables ask, by
 * decoding to UTF-8 and reading back a single code point.
 */
#include "files/readers/xls/codec_source.h"

#include <unicode/utf8.h>

#include <string>

#include "files/readers/chardet/decode.h"

namespace ks::files::readers::xls {
namespace {

class RegistryConverter : public CodecSource {
 public:
  explicit RegistryConverter(const chardet::Codec* codec) : codec_(codec) {}

  std::optional<char32_t> DecodeOne(std::string_view bytes) const override {
    std::string out;
    if (codec_->DecodeAll(bytes, &out) != chardet::CodecError::kNone) return std::nullopt;
    const auto* s = reinterpret_cast<const uint8_t*>(out.data());
    const int32_t len = static_cast<int32_t>(out.size());
    int32_t i = 0;
    UChar32 c;
    U8_NEXT(s, i, len, c);
    // U8_NEXT gives a negative value for ill-formed UTF-8, and i short of len means a second
    // character followed, as when a byte pair decodes as two single-byte characters.
    if (c < 0 || i != len) return std::nullopt;
    return static_cast<char32_t>(c);
  }

 private:
  const chardet::Codec* codec_;  // owned by the registry for the process
};

}  // namespace

std::unique_ptr<CodecSource> CodecSource::ForCodec(std::string_view codec) {
  const chardet::Codec* shared = chardet::LookupCodec(codec);
  if (shared == nullptr) return nullptr;
  return std::make_unique<RegistryConverter>(shared);
}

}  // namespace ks::files::readers::xls
