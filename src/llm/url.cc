/*
 * Prepares and checks the addresses that requests are built from. TrimBaseUrl normalizes a base
 * address, CheckAddress rejects unusable ones by throwing, and PathSegment and QueryValue escape
 * the values put into paths and queries through a shared helper.
 */
#include "llm/url.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_replace.h>

#include <boost/asio/ip/address.hpp>
#include <boost/url/parse.hpp>

#include "base/strings.h"
#include "base/text.h"
#include "llm/errors.h"

namespace ks::llm {
namespace {

bool Unreserved(unsigned char c) {
  return absl::ascii_isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~';
}

// Works on single bytes, so a two-byte UTF-8 letter becomes two %XX groups. A percent sign is
// escaped as well, which means that text already escaped would be escaped twice.
std::string Escape(std::string_view text, std::string_view also_kept, bool plus_for_blank) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (Unreserved(c) || also_kept.find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else if (c == ' ' && plus_for_blank) {
      out += '+';
    } else {
      out += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return out;
}

}  // namespace

// Callers append paths that begin with a slash, so one left here would be doubled. An address of
// slashes alone becomes empty.
std::string TrimBaseUrl(std::string_view url) {
  std::string_view trimmed = TrimSpace(url);
  while (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
  return std::string(trimmed);
}

void CheckAddress(std::string_view address, bool cloud) {
  auto parsed = boost::urls::parse_absolute_uri(address);
  std::string scheme = parsed ? absl::AsciiStrToLower(ToAbsl(parsed->scheme())) : "";
  // The failed parse must be tested first, because the host may only be read from a parsed
  // address. The absolute-URI grammar has no fragment, so an address with # is refused here too.
  if (!parsed || (scheme != "http" && scheme != "https") || parsed->encoded_host().empty()) {
    ThrowInvalid(StrCat(Quote(address), " is not an http:// or https:// address"));
  }
  if (parsed->has_userinfo() || parsed->has_query()) {
    ThrowInvalid("the address must not contain a user name, password or query string");
  }
  // An API key sent over plain http can be read by anyone on the way.
  if (cloud && scheme == "http" && !IsLoopbackHost(parsed->host())) {
    ThrowInvalid(StrCat(Quote(address),
                        " must be an https:// address: an API key is never sent unencrypted"));
  }
}

bool IsLoopbackHost(std::string_view host) {
  std::string name = absl::AsciiStrToLower(ToAbsl(host));
  // IPv6 hosts stand in brackets within a URL, but make_address expects them bare.
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
    name = name.substr(1, name.size() - 2);
  }
  if (name == "localhost") return true;
  boost::system::error_code ec;
  // Names are not resolved: apart from localhost, a host name fails to parse as an address and
  // counts as not loopback.
  boost::asio::ip::address ip = boost::asio::ip::make_address(name, ec);
  return !ec && ip.is_loopback();
}

// A slash is not in the kept set, so a name cannot add a path level: "a b/c" gives "a%20b%2Fc"
// here and "a+b%2Fc" in QueryValue.
std::string PathSegment(std::string_view text) { return Escape(text, "$&+:=@", false); }

std::string QueryValue(std::string_view text) { return Escape(text, "", true); }

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  return absl::StrReplaceAll(ToAbsl(text), {{ToAbsl(from), ToAbsl(to)}});
}

}  // namespace ks::llm
