// Feeds arbitrary bytes to the encoding detector: it must never crash, and
// every name it reports must have a codec.
//   cmake --preset fuzz && cmake --build --preset fuzz --target chardet_detect_fuzzer
//   ./build-fuzz/tools/chardet_train/chardet_detect_fuzzer -max_total_time=120

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "files/readers/chardet/decode.h"
#include "files/readers/chardet/detect/detect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ks::chardet::Detection d = ks::chardet::Detect(bytes);
  if (d.found && ks::chardet::LookupCodec(d.name) == nullptr) std::abort();
  if (!d.found && !d.name.empty()) std::abort();
  return 0;
}
