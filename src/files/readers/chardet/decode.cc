/*
 * Turns an encoding name into a shared codec and runs it over bytes, strictly or with replacement.
 * A caller's name is resolved through the registry first, then looked up in a cache that builds a
 * missing codec on demand, so the two decoding entry points share one set of codec objects. That
 * cache is the state kept between calls, and one mutex guards it. Decoding itself runs after the
 * mutex is released.
 */
#include "files/readers/chardet/decode.h"

#include <map>
#include <mutex>

#include "files/readers/chardet/codecs/iso2022.h"
#include "files/readers/chardet/codecs/sbcs.h"
#include "files/readers/chardet/codecs/trie.h"
#include "files/readers/chardet/codecs/utf.h"
#include "files/readers/chardet/registry.h"

namespace ks::chardet {
namespace {

constexpr std::string_view kFallbackCodec = "cp1252";

// Decoders make room for the likely output up front; a text that came out
// much shorter gives the spare room back, since decoded files are kept.
std::string Trimmed(std::string text) {
  // With 8000 bytes of text the limit is 8000 + 2000 + 4096 = 14096: a capacity of 12000 is left
  // alone, one of 16000 is shrunk. The fixed slack keeps short texts from being reallocated for
  // small gains.
  constexpr size_t kSlackBytes = 4096;
  if (text.capacity() > text.size() + text.size() / 4 + kSlackBytes) text.shrink_to_fit();
  return text;
}

std::mutex codec_mu;

}  // namespace

std::string_view ErrorText(CodecError error) {
  switch (error) {
    case CodecError::kNone:
      return "";
    case CodecError::kUnknownCodec:
      return "encprobe: unknown codec";
    case CodecError::kUndecodable:
      return "encprobe: bytes cannot be decoded with this codec";
  }
  return "";
}

// Expects the canonical spelling, because names are compared exactly; aliases must go through
// LookupCodec. CodecByInfoName calls this with codec_mu held, so nothing here may call back into
// it: the mutex is not recursive.
std::unique_ptr<Codec> NewCodec(std::string_view name) {
  if (const SbcsTable* table = SingleByteTable(name)) return std::make_unique<SbcsCodec>(*table);
  if (name == "hz") return std::make_unique<HzCodec>();
  if (name == "utf-7") return std::make_unique<Utf7Codec>();
  if (name == "utf-8") return std::make_unique<Utf8Codec>();
  if (name == "utf-8-sig") return std::make_unique<Utf8SigCodec>();
  if (name == "utf-16") return std::make_unique<UtfWideCodec>(2, false, true);
  if (name == "utf-16-le") return std::make_unique<UtfWideCodec>(2, false, false);
  if (name == "utf-16-be") return std::make_unique<UtfWideCodec>(2, true, false);
  if (name == "utf-32") return std::make_unique<UtfWideCodec>(4, false, true);
  if (name == "utf-32-le") return std::make_unique<UtfWideCodec>(4, false, false);
  if (name == "utf-32-be") return std::make_unique<UtfWideCodec>(4, true, false);
  if (const std::optional<int> cfg = Iso2022Config(name)) {
    return std::make_unique<Iso2022Codec>(std::string(name), *cfg);
  }
  if (IsTrieCodec(name)) return std::make_unique<TrieCodec>(std::string(name));
  return nullptr;
}

const Codec* CodecByInfoName(std::string_view name) {
  // guarded by codec_mu. Only codecs that could be built are kept, so the
  // cache never holds more than one entry per decodable codec name whatever
  // names callers pass; a name without a codec costs a few comparisons and
  // keeps answering none.
  static auto* const cache = new std::map<std::string, std::unique_ptr<Codec>, std::less<>>();
  std::lock_guard<std::mutex> lock(codec_mu);
  if (const auto it = cache->find(name); it != cache->end()) return it->second.get();
  std::unique_ptr<Codec> codec = NewCodec(name);
  if (codec == nullptr) return nullptr;
  // Taken before the move, which empties `codec`. The pointer stays good because entries are not
  // erased and the map owns the heap object.
  const Codec* result = codec.get();
  cache->emplace(std::string(name), std::move(codec));
  return result;
}

const Codec* LookupCodec(std::string_view name) {
  const CodecName resolved = CodecLookup(name);
  if (!resolved.found || !resolved.text_codec) return nullptr;
  return CodecByInfoName(resolved.name);
}

Decoded Decode(std::string_view data, std::string_view name) {
  const Codec* codec = LookupCodec(name);
  if (codec == nullptr) return {"", CodecError::kUnknownCodec};
  Decoded result;
  result.error = codec->DecodeAll(data, &result.text);
  // Returns a fresh empty text, so output written before the failure does not reach the caller.
  if (!result.ok()) return {"", result.error};
  result.text = Trimmed(std::move(result.text));
  return result;
}

std::string DecodeReplace(std::string_view data, std::string_view name) {
  const Codec* codec = LookupCodec(name);
  if (codec == nullptr) codec = CodecByInfoName(kFallbackCodec);
  std::string out;
  out.reserve(data.size());
  // UTF-8 with a signature has its own kind, so it takes the strict path below and not
  // Utf8Replace.
  switch (codec->kind()) {
    case CodecKind::kUtf8:
      Utf8Replace(data, &out);
      return Trimmed(std::move(out));
    case CodecKind::kSingleByte:
      static_cast<const SbcsCodec*>(codec)->DecodeReplace(data, &out);
      return Trimmed(std::move(out));
    default:
      break;
  }
  if (codec->DecodeAll(data, &out) == CodecError::kNone) return Trimmed(std::move(out));
  // Starts over with a new string, which drops any partial output. kFallbackCodec has to name a
  // single-byte codec: that case returns from the switch, so the recursion ends after one step.
  return DecodeReplace(data, kFallbackCodec);
}

}  // namespace ks::chardet
