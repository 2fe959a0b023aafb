// File: netmap/url.h
//
// The URL reading the map and the checks share: a URL taken apart as the map needs it, and
// the environment's web proxy as it is set. Pure; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ks::netmap {

struct ParsedUrl {
  std::string scheme;         // as written
  std::string host;           // without brackets or port; may be empty
  std::string port;           // as written; empty when absent
  std::string host_and_port;  // as written, brackets kept
  std::string without_user;   // the whole URL without user name and password
};

// nullopt when `text` is not a URL or relative reference.
std::optional<ParsedUrl> ParseUrl(std::string_view text);

// HTTPS_PROXY, else https_proxy, as set (user info included); empty when neither is.
std::string RawProxyEnv();

}  // namespace ks::netmap
