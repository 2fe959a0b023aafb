// File: files/readers/encoding.h
//
// The encoding step of delimited text: which character encoding a file is
// in, and its text decoded to UTF-8. A UTF-8 byte-order mark gives
// "utf-8-sig" and valid UTF-8 gives "utf-8"; anything else goes to the
// statistical encoding detector when one is linked in (SetEncodingDetector),
// and otherwise, or when the detector cannot place the file, reads as
// "windows-1252" with replacement characters, not confident.
//
// An encoding that is detected (a byte-order mark, or a name the detector
// gives) is always decoded with that very codec. When the file does not decode
// in it, DecodeText reports a ParseError instead of loading mistranslated text
// under a guess.
//
// Thread-safe; SetEncodingDetector is meant to be called once at start-up.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ks::files::readers {

// The detector's seam. Detect looks at the first bytes of a file and names
// an encoding (empty: no decision); Decode decodes a whole file strictly in a
// named encoding (nullopt: the bytes are not valid in it).
struct EncodingDetector {
  std::function<std::string(std::string_view head)> Detect;
  std::function<std::optional<std::string>(std::string_view data, std::string_view encoding)> Decode;
};

void SetEncodingDetector(EncodingDetector detector);

struct EncodingGuess {
  std::string name;
  bool confident = false;
};

// The encoding of a file: "utf-8-sig", "utf-8", a detector's name, or
// "windows-1252" not confident.
EncodingGuess DetectEncoding(std::string_view data);

struct DecodedText {
  std::string text;      // UTF-8
  EncodingGuess encoding;
};

// Detects the encoding of data and decodes it (the byte-order mark dropped).
// Throws ParseError when the detector named an encoding the data does not
// decode in.
DecodedText DecodeText(std::string data);

// Windows-1252 to UTF-8; the five undefined bytes become U+FFFD.
std::string DecodeWindows1252(std::string_view data);

}  // namespace ks::files::readers
