// Prints how our decoders decode every short byte sequence of one codec, one
// line per sequence: the bytes in hex, a tab, and the UTF-8 result in hex or
// "-" when the sequence does not decode. compare_codecs.py checks the lines
// against Python's codecs.
//
// Usage: chardet_dump CODEC [LEN]
//   LEN 1: single bytes only; 2 (default): and every byte pair; 3: and the
//   8F xx yy codes of the EUC-JP family.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/readers/chardet/decode.h"

namespace {

std::string HexOf(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

void Emit(std::string_view name, const std::string& bytes) {
  const ks::chardet::Decoded d = ks::chardet::Decode(bytes, name);
  std::printf("%s\t%s\n", HexOf(bytes).c_str(), d.ok() ? HexOf(d.text).c_str() : "-");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CODEC [LEN]\n", argv[0]);
    return 2;
  }
  const std::string name = argv[1];
  const int len = argc > 2 ? std::atoi(argv[2]) : 2;
  for (int a = 0; a < 256; ++a) Emit(name, std::string(1, static_cast<char>(a)));
  if (len < 2) return 0;
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) Emit(name, {static_cast<char>(a), static_cast<char>(b)});
  }
  if (len > 2) {
    for (int b = 0; b < 256; ++b) {
      for (int c = 0; c < 256; ++c) {
        Emit(name, {static_cast<char>(0x8F), static_cast<char>(b), static_cast<char>(c)});
      }
    }
  }
  return 0;
}
