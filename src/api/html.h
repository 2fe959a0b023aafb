// File: api/html.h
//
// Escaping text for HTML pages the server writes itself. Pure; thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace ks::api {

// "&", "'", "<", ">" and '"' as "&amp;", "&#39;", "&lt;", "&gt;" and "&#34;".
std::string EscapeHtml(std::string_view text);

}  // namespace ks::api
