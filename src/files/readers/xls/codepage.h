// File: files/readers/xls/codepage.h
//
// Text decoding for old workbooks: code page numbers to codec names, codec
// name normalisation, and strict decoders (Latin-1, UTF-16LE, ASCII, 43
// single-byte code pages and five double-byte code pages). Decoded text is
// UTF-8. Every failure is a ReaderError: kDecode for bytes without a
// character (naming the first bad byte), kUnknownEncoding for a name with no
// decoder. The double-byte tables are built on first use under a once-guard;
// everything else is read-only, so decoding is safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ks::files::readers::xls {

// Codec name for a CODEPAGE value: the fixed table, else "cp<N>" for 300 to
// 1999; nullopt for the rest (the caller decides by BIFF version).
std::optional<std::string> CodecForCodepage(int codepage);

// "-" to "_", lower case, and the Latin-1 / UTF-16LE aliases folded.
std::string NormEncoding(std::string_view name);

// Decodes all bytes with the named codec (any accepted spelling).
std::string Decode(std::string_view bytes, std::string_view encoding);

// As Decode, but an empty name (workbook encoding not yet known) raises the
// wrong-type error.
std::string DecodeWith(std::string_view bytes, std::string_view encoding);

// Strict UTF-16LE (codec "utf-16-le" in messages).
std::string DecodeUtf16Le(std::string_view bytes);

// One code point per byte; never fails.
std::string Latin1(std::string_view bytes);

// Appends UTF-8 for one code point (no checks; the reader's tables only
// produce scalar values and BMP code units from strict decoders).

}  // namespace ks::files::readers::xls
