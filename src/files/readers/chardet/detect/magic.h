// File: detect/magic.h
//
// Signatures of binary file formats. DetectMagic names the media type of a
// sample that starts like an image, audio or video file, an archive, an
// executable, a font or a database, or answers "" when it recognises none;
// a zip archive is told apart by its first members (ClassifyZip), reading at
// most the first 4,096 bytes with every header offset checked. Pure and
// thread-safe.

#pragma once

#include <string>
#include <string_view>

namespace ks::chardet {

std::string DetectMagic(std::string_view sample);

// The media type of a sample that starts with a zip local-file header; never
// empty ("application/zip" when no member says more).
std::string ClassifyZip(std::string_view sample);

}  // namespace ks::chardet
