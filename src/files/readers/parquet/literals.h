// File: files/readers/parquet/literals.h
//
// The canonical forms that the Parquet value texts are built from: decimals
// with their scale ("0.0000015", "1E-7"), UUIDs, whole numbers of 128 bits,
// and intervals normalised to days, seconds and microseconds. (Texts and byte
// strings are quoted by ReprText and ReprBytes of files/core/text_forms.h.)
// Pure functions; thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ks::files::readers::parquet {

// 128-bit integers (GCC and Clang), for HUGEINT, UUID and DECIMAL values.
__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// All decimal digits, "-" before a negative value.
std::string SignedText(Int128 v);
std::string UnsignedText(UInt128 v);

// The text of a decimal from its unscaled integer and scale: digits never
// rounded, trailing zeros kept, an exponent where the point would stand far
// out ("1E-7", "0E-7").
std::string DecimalText(Int128 unscaled, int scale);

// 32 lowercase hexadecimal digits with dashes after the 8th, 12th, 16th and
// 20th.
std::string UuidString(const unsigned char bytes[16]);

struct IntervalParts {
  int64_t days;
  int64_t seconds;  // 0 to 86,399
  int64_t micros;   // 0 to 999,999
};
// A month counts as 30 days; days round toward minus infinity.
IntervalParts SplitInterval(int32_t months, int32_t days, int64_t micros);

}  // namespace ks::files::readers::parquet
