// File: answer/web_address_names.h
//
// The everyday names of a column of web addresses: a header "link", "url" or "homepage" is
// asked as "the website" or "the web address" of a row.
//
// Example:
//   AddWebAddressNames(universities, link, "link", names);  // {"website", "web address", ...}
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "answer/vocab.h"

namespace ks::answer {

// Adds to `names` the everyday names of `column` (its name as words is `words`) where it is the
// one column of web addresses of `table`: its header is a word for one and its samples, if any,
// are written as addresses. A name another column holds as a word is not added.
void AddWebAddressNames(const VTable& table, const VColumn& column, std::string_view words,
                        std::vector<std::string>& names);

}  // namespace ks::answer
