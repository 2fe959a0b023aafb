// File: detect/detect.h
//
// Names the character encoding of a byte sample, or says it is not text.
//
// Detect runs a fixed sequence of stages, cheapest and surest first, and
// stops at the first that decides: byte-order marks, UTF-32/UTF-16 without a
// mark and escape-based encodings; signatures of binary formats (not text);
// UTF-8 validity, plain ASCII and a binary test; a charset declared in the
// text; and finally a statistical stage that ranks every registry encoding
// that can decode the sample by its multibyte structure and bigram language
// models, then prefers a reading whose letters are plausible text when the
// leader's are not (plausibility.h).
// The sample is the first 200,000 bytes; when those are plain ASCII
// text and the input goes on, the stretches of the whole input around its
// non-ASCII bytes are examined instead. The models score the sample's first
// 16 KB, or the stretches around its non-ASCII bytes when those 16 KB hold
// few; a sample with fewer than four non-ASCII bytes is ranked on the pairs
// they make inside words, Windows-1252 first unless another page knows them
// clearly better.
//
// The name returned is the one shown to people ("Windows-1252", "SHIFT_JIS",
// "UTF-16", "IBM437", "ISO-8859-15", "utf-8", "ascii", ...). Some display names stand for a
// narrower codec than the one detected ("Big5" for big5hkscs), so decode with the registry name
// RunPipeline gives, never with the display name. Detect keeps no state between calls and may run
// on any number of threads at once.
//
// Example:
//   std::string encoding = RunPipeline(bytes);   // registry name, "" = not text
//   if (encoding.empty()) return NotText();
//   Decoded text = Decode(bytes, encoding);
//   std::string_view shown = display_name(encoding);

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/readers/chardet/detect/model.h"
#include "files/readers/chardet/registry.h"

namespace ks::chardet {

inline constexpr size_t kSampleBytes = 200000;
inline constexpr size_t kScoringWindow = 16384;

struct Detection {
  std::string name;    // the reported name; empty when not text
  bool found = false;  // false only for data that is not text
};

Detection Detect(std::string_view data);

// The registry name the stages decide on, or "" for not text.
std::string RunPipeline(std::string_view data);

// The ranking of the statistical stage on the input's sample, whatever the
// earlier stages would decide; empty when nothing can be ranked. For looking
// into a detection.
std::vector<Result> RankCandidates(std::string_view data);

// The name callers see for a registry name ("cp1252" -> "Windows-1252",
// "cp437" -> "IBM437", "iso8859-15" -> "ISO-8859-15"); "utf-8" and "ascii"
// stay as they are. The name lookup of the registry resolves every one.
std::string_view DisplayName(std::string_view registry_name);

// True when the registry name has a row in the display-name table.
bool HasDisplayName(std::string_view registry_name);

// Candidates whose codec accepts every byte of the sample, in their order.
std::vector<const EncodingInfo*> FilterByValidity(
    std::string_view sample, const std::vector<const EncodingInfo*>& candidates);

class StructCtx;

// Drops multibyte candidates whose structure does not fit the sample.
std::vector<const EncodingInfo*> GateCjkCandidates(
    std::string_view sample, const std::vector<const EncodingInfo*>& candidates, StructCtx& ctx);

}  // namespace ks::chardet
