// Test helper: writes UTF-8 text in a registry encoding, as a file in that
// encoding would hold it. Single-byte pages use the decoder's own table in
// reverse (a character the page lacks is written as its base letter with
// the marks the page has, else left out); the East Asian encodings use
// glibc's iconv; HZ is made from GB18030.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ks::chardet::testing {

struct Encoded {
  std::string bytes;
  double lost = 0;  // share of characters the encoding could not write
};

// nullopt when the encoding has no encoder here.
std::optional<Encoded> EncodeTo(std::string_view utf8, std::string_view registry_name);

}  // namespace ks::chardet::testing
