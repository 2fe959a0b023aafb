// File: files/readers/xlsx/plain_xml.h
//
// A quick reader for the plain XML that spreadsheet writers emit: elements,
// attributes, namespace declarations, text with the predefined entities and
// character references, and an XML declaration naming version 1.0 and UTF-8.
// It produces the events XmlDecoder's tokens would (PumpTokens), with views
// into its own buffer and no copy of what needs no decoding.
//
// Whatever lies outside that subset (comments, processing instructions,
// CDATA, a document type, carriage returns, names beyond ASCII, prefixes
// bound oddly, a tag or a run of text longer than kMaxPlainItemBytes, a tag
// with more than 64 attributes, more than 64 namespaces in scope, the decoder's depth limit
// reached) and every well-formedness error make it give up
// without saying why: the caller then reads the part again with XmlDecoder,
// which is the reference for results and errors alike. Events already sent
// before giving up are the caller's to discard.
//
// Example:
//   switch (ScanPlainXml(source, events)) {
//     case PlainScan::kGaveUp: /* discard, read again with XmlDecoder */
//     ...
//   }
//
// Not thread-safe; one call reads one stream.
#pragma once

#include <cstddef>

#include "files/readers/xlsx/xml.h"

namespace ks::files::readers::xlsx {

// Longest tag or run of text read here; longer ones go to XmlDecoder.
inline constexpr size_t kMaxPlainItemBytes = 262144;

enum class PlainScan {
  kDone,     // the whole stream was read and was well-formed
  kStopped,  // an event returned false
  kGaveUp,   // see above; read the stream again with XmlDecoder
};

// Reads `src` to its end, sending every token to `events`. Exceptions of the
// source or of the events pass through.
PlainScan ScanPlainXml(ByteSource& src, XmlEvents& events);

}  // namespace ks::files::readers::xlsx
