#include "files/readers/chardet/detect/han_words.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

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

}  // namespace ks::chardet
