/*
 * Masks an API key in texts, recorded bytes and exceptions. RedactText expands the key into its
 * written forms, cuts these into short overlapping windows and lets MultiMatcher find the
 * stretches they cover; keys too short for windows go to ReplaceFold. Redact applies RedactText to
 * an exception's message and rebuilds the exception when the message changed. RedactBytes is a
 * plain exact replacement.
 */
#include "llm/redact.h"

#include <absl/strings/str_replace.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/ascii.h"
#include "base/errors.h"
#include "base/strings.h"
#include "llm/errors.h"
#include "llm/multi_matcher.h"

namespace ks::llm {
namespace {

// The shortest piece of each form of the key that counts as a trace of it.
constexpr size_t kRawRun = 8;
// These follow from 8 raw bytes: two hex digits per byte make 16, three percent characters 24, and
// six escape characters 48. Eight bytes are 64 bits, which need 11 Base64 characters of 6 bits.
constexpr size_t kHexRun = 16;
constexpr size_t kPercentRun = 24;
constexpr size_t kJsonEscapeRun = 48;
constexpr size_t kBase64Run = 11;
constexpr char kLowerHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";
constexpr std::string_view kStdAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrlAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

struct Needle {
  std::string text;
  size_t run;
};

// Packs up to three bytes into 24 bits and writes them as four characters, with = for the places
// that have no byte: "Ma" becomes "TWE=". Both alphabets are padded.
std::string Base64(std::string_view bytes, std::string_view alphabet) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
    out += alphabet[(group >> 18) & 63];
    out += alphabet[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? alphabet[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? alphabet[group & 63] : '=';
  }
  return out;
}

std::vector<Needle> Needles(std::string_view key) {
  std::vector<Needle> needles;
  needles.push_back({std::string(key), kRawRun});
  std::string hex, percent, escape;
  for (unsigned char byte : key) {
    hex += {kLowerHex[byte >> 4], kLowerHex[byte & 15]};
    percent += {'%', kUpperHex[byte >> 4], kUpperHex[byte & 15]};
    escape += StrCat("\\u00", std::string{kLowerHex[byte >> 4], kLowerHex[byte & 15]});
  }
  needles.push_back({hex, kHexRun});
  needles.push_back({percent, kPercentRun});
  needles.push_back({escape, kJsonEscapeRun});
  // Base64 after j other bytes: the characters from (4j+2)/3 up to the last four depend on
  // the key alone, whatever stands before or after it.
  for (size_t offset = 0; offset < 3; ++offset) {
    for (std::string_view alphabet : {kStdAlphabet, kUrlAlphabet}) {
      std::string encoded = Base64(StrCat(std::string(offset, '\0'), key), alphabet);
      // Rounds up past the characters that hold filler bits: offsets 0, 1 and 2 skip 0, 2 and 3
      // characters. The zero filler itself therefore never reaches a needle.
      size_t head = (4 * offset + 2) / 3;
      // Guards the unsigned subtraction below, and drops forms that have nothing left between head
      // and tail.
      if (head + 4 < encoded.size()) {
        needles.push_back({encoded.substr(head, encoded.size() - 4 - head), kBase64Run});
      }
    }
  }
  return needles;
}

}  // namespace

std::string RedactText(std::string_view text, std::string_view key) {
  if (key.empty() || text.empty()) return std::string(text);
  if (key.size() < kRawRun) return ReplaceFold(text, key, kKeyMask);
  // Every piece of every form that counts as a trace, searched for together.
  std::vector<std::string> windows;
  for (const Needle& needle : Needles(key)) {
    std::string lowered = AsciiLower(needle.text);
    // A form shorter than its run is searched for whole. An 8-byte key at offset 1 encodes to 12
    // characters, of which 6 remain, so its one window is 6 wide.
    size_t width = std::min(lowered.size(), needle.run);
    for (size_t start = 0; start + width <= lowered.size(); ++start) {
      // Windows start at every position, so a fragment cut anywhere from the key is still found:
      // abcdefghij yields abcdefgh, bcdefghi and cdefghij.
      windows.push_back(lowered.substr(start, width));
    }
  }
  std::string out;
  size_t done = 0;
  // Matching runs on a lowercased copy while the output is cut from the original, so AsciiLower
  // must keep every byte at its position. Base64 is matched without regard to case too, which can
  // mask more than the key but misses no recased piece.
  for (auto [begin, end] : MultiMatcher(windows).Covered(AsciiLower(text))) {
    out.append(text.substr(done, begin - done));
    out.append(kKeyMask);
    done = end;
  }
  out.append(text.substr(done));
  return out;
}

std::string ReplaceFold(std::string_view text, std::string_view key, std::string_view mask) {
  if (key.empty()) return std::string(text);
  std::string lowered_text = AsciiLower(text);
  std::string lowered_key = AsciiLower(key);
  std::string out;
  size_t done = 0;
  for (size_t hit = lowered_text.find(lowered_key); hit != std::string::npos;
       hit = lowered_text.find(lowered_key, done)) {
    out.append(text.substr(done, hit - done));
    out.append(mask);
    // Continuing behind the hit keeps matches apart and, as the key is not empty, makes the loop
    // end.
    done = hit + key.size();
  }
  out.append(text.substr(done));
  return out;
}

std::string RedactBytes(std::string_view bytes, std::string_view key) {
  if (bytes.empty() || key.empty()) return std::string(bytes);
  return absl::StrReplaceAll(ToAbsl(bytes), {{ToAbsl(key), ToAbsl(kKeyRemoved)}});
}

std::exception_ptr Redact(std::exception_ptr error, std::string_view key) {
  if (error == nullptr) return error;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {  // only reads the error's text, to remove the key
    std::string text = RedactText(e.what(), key);
    // An unchanged message returns the original pointer, which keeps the exception's type and
    // wrapped chain.
    if (text == e.what()) return error;
    if (Is<llm::Unavailable>(e)) return std::make_exception_ptr(llm::Unavailable(text));
    if (Is<ks::Timeout>(e)) return std::make_exception_ptr(ks::Timeout(text));
    if (Is<ks::Canceled>(e)) return std::make_exception_ptr(ks::Canceled(text));
    return std::make_exception_ptr(ModelError(text));
  } catch (...) {  // not a std::exception: no text that could hold the key
    return error;
  }
}

}  // namespace ks::llm
