// Feeds arbitrary bytes to the encoding detector: it must never crash, every
// name it reports must have a codec, and the text that name gives must be
// valid UTF-8 (callers decode leniently when the strict decoding fails).
//   cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_chardet_detect
//   ./build-fuzz/tools/chardet_train/fuzz_chardet_detect -max_total_time=120

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/text.h"
#include "files/readers/chardet/decode.h"
#include "files/readers/chardet/detect/detect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ks::chardet::Detection d = ks::chardet::Detect(bytes);
  if (!d.found) {
    if (!d.name.empty()) std::abort();
    return 0;
  }
  if (ks::chardet::LookupCodec(d.name) == nullptr) std::abort();
  const ks::chardet::Decoded decoded = ks::chardet::Decode(bytes, d.name);
  if (decoded.ok() && !ks::IsValidUtf8(decoded.text)) std::abort();
  if (!ks::IsValidUtf8(ks::chardet::DecodeReplace(bytes, d.name))) std::abort();
  return 0;
}
