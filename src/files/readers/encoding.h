// File: files/readers/encoding.h
//
// The encoding step of delimited text: which character encoding a file is
// in, and its text decoded to UTF-8. A UTF-8 byte-order mark gives
// "utf-8-sig" and valid UTF-8 gives "utf-8"; anything else goes to the
// staged encoding detector (which looks at the first 200,000 bytes, or at the
// non-ASCII stretches of the whole file when those are plain ASCII), and when
// the detector cannot place the file it reads as "windows-1252" with
// replacement characters, not confident.
//
// An encoding that is detected (a byte-order mark, or a name the detector
// gives) is always decoded with that very codec. When the file does not decode
// in it, DecodeText reports a ParseError instead of loading mistranslated text
// under a guess.
//
// Thread-safe. SetEncodingDetector replaces the detector (for tests).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ks::files::readers {

// What the detector found: the name to report ("Big5", "SHIFT_JIS") and the
// codec of the very encoding it detected ("big5hkscs", "shift_jis_2004"),
// which is the one used to decode. An empty display name: no decision.
struct DetectedEncoding {
  std::string display;
  std::string codec;
};

// The detector's seam. Detect is given the whole file; Decode
// decodes a whole file strictly in a named encoding (nullopt: the bytes are
// not valid in it). Both default to the encoding library (its staged
// detector and its codecs); tests may put others in their place.
struct EncodingDetector {
  std::function<DetectedEncoding(std::string_view data)> detect;
  std::function<std::optional<std::string>(std::string_view data, std::string_view encoding)>
      decode;
};

void SetEncodingDetector(EncodingDetector detector);
// The seam as it starts: no Detect, the library's Decode.
EncodingDetector DefaultEncodingDetector();

struct EncodingGuess {
  std::string name;  // as reported in Parsed::Encoding
  bool confident = false;
  std::string codec;  // the detector's codec; empty when our own checks decided
};

// The encoding of a file: "utf-8-sig", "utf-8", a detector's name, or
// "windows-1252" not confident.
EncodingGuess DetectEncoding(std::string_view data);

struct DecodedText {
  std::string text;  // UTF-8
  EncodingGuess encoding;
};

// Detects the encoding of data and decodes it (the byte-order mark dropped).
// Throws ParseError when the detector named an encoding the data does not
// decode in.
DecodedText DecodeText(std::string data);

// Windows-1252 to UTF-8; the five undefined bytes become U+FFFD.
std::string DecodeWindows1252(std::string_view data);

}  // namespace ks::files::readers
