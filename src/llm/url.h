// File: llm/url.h
//
// Addresses of model services: checking the address a user typed, and escaping the parts of a
// request address. The check also keeps API keys off the wire in the clear: a cloud provider's
// address must be https unless it is on this machine's loopback interface.
#pragma once

#include <string>
#include <string_view>

namespace ks::llm {

// `url` with blanks trimmed and every trailing "/" removed.
std::string TrimBaseUrl(std::string_view url);

// Throws InvalidSettings unless `address` is an http:// or https:// address with a host and
// without a user name, password or query string. With `cloud`, plain http is refused unless
// the host is a loopback one.
void CheckAddress(std::string_view address, bool cloud);

// Whether `host` (a name or an address, IPv6 in brackets or not) is this machine's loopback.
bool IsLoopbackHost(std::string_view host);

// `text` escaped as one path segment ("/" and blanks escaped).
std::string PathSegment(std::string_view text);
// `text` escaped as a query value (a blank as "+").
std::string QueryValue(std::string_view text);

// Every exact occurrence of `from` replaced by `to`.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace ks::llm
