// File: detect/declared.h
//
// Charsets a text declares about itself: an XML declaration, an HTML meta tag
// (charset= or content="...charset=..."), a declaration inside EBCDIC markup,
// or a coding comment on one of the first two lines of a script. A declared
// name counts only when it resolves to a registry name whose codec decodes
// the first 4,096 bytes of the sample. Pure and thread-safe.
//
// Example:
//   DetectMarkupCharset("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>...")
//     // "iso8859-1"

#pragma once

#include <string>
#include <string_view>

namespace ks::chardet {

// The registry name of the first accepted declaration, or "".
std::string DetectMarkupCharset(std::string_view sample);

// Only markup in EBCDIC (cp037) whose head is at least a quarter high bytes,
// and only names of the EBCDIC family.
std::string DetectEbcdicDeclaration(std::string_view head);

// "# -*- coding: latin-1 -*-" and the like, on the first two lines, looked
// for only when a '#' occurs in the first 200 bytes.
std::string DetectCodingComment(std::string_view sample);

// Replaces a declared "shift_jis_2004" by "cp932", or "euc_kr" by "cp949",
// when the data needs the Windows superset or fits its structure better.
std::string PromoteMarkupSuperset(std::string_view sample, std::string_view declared);

// "xml" -> "[xX][mM][lL]"; other characters escaped.
std::string CaseInsensitive(std::string_view word);

// The name without surrounding white space and 0x1C-0x1F separators.
std::string_view StripName(std::string_view name);

}  // namespace ks::chardet
