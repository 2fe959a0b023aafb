// File: logging/html_unescape.h
//
// Decoding of HTML character references ("&amp;", "&#64;", "&#x40;", legacy
// references without the semicolon) the way browsers read text content.
// Pure; safe from any thread. Internal to the logging area.
#pragma once

#include <string>
#include <string_view>

namespace ks::logging::internal {

// `text` with every character reference replaced by what it stands for;
// text without "&" comes back unchanged.
std::string HtmlUnescape(std::string_view text);

}  // namespace ks::logging::internal
