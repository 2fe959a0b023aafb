// Fuzzes every decoder: the first input byte picks the codec, the rest is the
// data. Every decoding that succeeds, and every DecodeReplace, must be valid
// UTF-8, and a non-final decode followed by FlushAfter must agree with the
// final decode.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/text.h"
#include "files/readers/chardet/decode.h"
#include "files/readers/chardet/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size == 0) return 0;
  const auto& registry = ks::chardet::Registry();
  const std::string_view name = registry[bytes[0] % registry.size()].name;
  const std::string_view data(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  const ks::chardet::Decoded decoded = ks::chardet::Decode(data, name);
  if (decoded.ok() && !ks::IsValidUtf8(decoded.text)) std::abort();
  if (!ks::IsValidUtf8(ks::chardet::DecodeReplace(data, name))) std::abort();
  const ks::chardet::Codec* codec = ks::chardet::LookupCodec(name);
  std::string partial;
  const ks::chardet::IncResult inc = codec->DecodeInc(data, false, &partial);
  if (inc.error == ks::chardet::CodecError::kNone) {
    if (inc.consumed > data.size() || !ks::IsValidUtf8(partial)) std::abort();
    const bool flushed = codec->FlushAfter(data, inc.consumed) == ks::chardet::CodecError::kNone;
    const bool complete =
        codec->DecodeInc(data, true, nullptr).error == ks::chardet::CodecError::kNone;
    // UTF-16/32 with a mark demand it only in the incremental form.
    if (flushed && !complete) std::abort();
  }
  return 0;
}
