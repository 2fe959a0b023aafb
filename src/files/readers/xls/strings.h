// File: files/readers/xls/strings.h
//
// The two string forms of BIFF records and the shared string table. The
// 8-bit form (BIFF 2 to 7) is a 1- or 2-byte length and bytes in the
// workbook's encoding; the Unicode form (BIFF 8) is a count, option flags,
// optional rich-text and phonetic headers and 8- or 16-bit characters.
// Declared lengths that run past the data give the bytes that are there;
// fixed fields that do not fit raise the short-data error. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/readers/xls/bytes.h"

namespace ks::files::readers::xls {

// The length prefix (1 or 2 bytes) at pos.
int LenPrefix(Bytes data, int64_t pos, int prefix_size);

// The text of an 8-bit string whose length prefix stands at pos.
std::string UnpackString(Bytes data, int64_t pos, std::string_view encoding, int prefix_size);

// As UnpackString, also giving the position after the declared characters.
// known_length >= 0 means no prefix: the characters start at pos.
std::pair<std::string, int64_t> UnpackStringUpdatePos(Bytes data, int64_t pos,
                                                      std::string_view encoding, int prefix_size,
                                                      int64_t known_length = -1);

// The text of a Unicode string whose count stands at pos.
std::string UnpackUnicode(Bytes data, int64_t pos, int count_size);

// The text and the position after the whole string (runs and phonetic data
// included). known_count >= 0 means no count: the flags stand at pos.
std::pair<std::string, int64_t> UnpackUnicodeUpdatePos(Bytes data, int64_t pos, int count_size,
                                                       int64_t known_count = -1);

// The shared string table from the SST body and its CONTINUE bodies.
std::vector<std::string> UnpackSSTTable(const std::vector<Bytes>& bodies, int64_t count);

}  // namespace ks::files::readers::xls
