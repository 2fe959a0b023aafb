#include "files/readers/chardet/detect/han_words.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <cstdint>
#include <memory>
#include <string>

#include "files/readers/chardet/decode.h"

namespace ks::chardet {
namespace {

bool IsHan(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  return uscript_getScript(c, &status) == USCRIPT_HAN && U_SUCCESS(status);
}

// A word iterator per thread: creating one loads the rules and dictionaries.
icu::BreakIterator* WordIterator() {
  thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(
        icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    return U_SUCCESS(status) ? std::move(made) : nullptr;
  }();
  return iterator.get();
}

}  // namespace

std::optional<double> HanWordShare(std::string_view sample, std::string_view encoding) {
  const Codec* codec = LookupCodec(encoding);
  icu::BreakIterator* words = WordIterator();
  if (codec == nullptr || words == nullptr) return std::nullopt;
  std::string decoded;
  const std::string_view window = sample.substr(0, kHanWordWindow);
  // Not final: the window may end inside a character.
  if (codec->DecodeInc(window, /*final=*/false, &decoded).error != CodecError::kNone) {
    return std::nullopt;
  }
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(decoded);
  // The iterator keeps a reference to its text and outlives this call: leave it on text that
  // lives as long as it does.
  struct ForgetText {
    icu::BreakIterator* words;
    ~ForgetText() {
      static const icu::UnicodeString kNone;
      words->setText(kNone);
    }
  } forget{words};
  words->setText(text);
  int han = 0;
  int in_words = 0;
  int32_t start = words->first();
  for (int32_t end = words->next(); end != icu::BreakIterator::DONE;
       start = end, end = words->next()) {
    int count = 0;
    for (int32_t at = start; at < end; at = text.moveIndex32(at, 1)) {
      if (IsHan(text.char32At(at))) ++count;
    }
    han += count;
    if (count >= 2) in_words += count;
  }
  if (han < kMinHanChars) return std::nullopt;
  return static_cast<double>(in_words) / han;
}

double EucUpperHanShare(std::string_view sample) {
  int64_t han = 0;
  int64_t upper = 0;
  for (size_t at = 0; at < sample.size();) {
    const auto lead = static_cast<uint8_t>(sample[at]);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    if (lead >= 0xB0 && lead <= 0xF7) {
      ++han;
      upper += lead >= 0xD0 ? 1 : 0;
    }
    at += lead == 0x8F ? 3 : 2;  // 0x8F opens a three-byte JIS X 0212/0213 code
  }
  return han == 0 ? 0 : static_cast<double>(upper) / static_cast<double>(han);
}

}  // namespace ks::chardet
