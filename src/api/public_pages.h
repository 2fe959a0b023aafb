// File: api/public_pages.h
//
// What the server writes into the web client's start page. Pure; thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace ks::api {

// Writes the brand into an HTML start page: every <title> element becomes the product name,
// and the first "</head>" is preceded by a "ks-brand" meta element holding the brand's public
// record as JSON (and the colour sheet's link when the brand has colours). A page without
// "</head>" gets only the title change.
std::string BrandPage(std::string_view page);

// A page path as a name in a file tree: "." and ".." resolved, repeated and trailing slashes
// dropped, no leading slash ("/a/../b//c/" is "b/c").
std::string CleanPageName(std::string_view path);

// The content type of a file name by its extension.
std::string ContentTypeOf(std::string_view name);

}  // namespace ks::api
