// File: certs/names.h
//
// The host names people type to reach a server, cleaned into the form a certificate names them:
// web addresses, ports, brackets and capitals are taken off, and what is not a host name or an
// IP address is set apart. Pure functions, safe on any thread.
//
// Example:
//   const CleanedNames names = CleanNames({"https://Intranet.Example:8443/app, 10.0.0.5"});
//   // names.cleaned == {"intranet.example", "10.0.0.5"}, names.rejected empty
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ks::certs {

struct CleanedNames {
  std::vector<std::string> cleaned;   // lower case, each once, in first-seen order
  std::vector<std::string> rejected;  // the pieces as split, in order, repeats kept
};

// Splits every text at blanks, commas and semicolons and cleans each piece.
CleanedNames CleanNames(const std::vector<std::string>& texts);

// Whether `name` (lower case) is an IP address or a host name of at most 253 bytes whose labels
// are 1 to 63 of a-z, 0-9, "-" and "_" (not starting or ending with "-"); "*" may be the first
// label of a name of three labels or more.
bool ValidName(std::string_view name);

// Whether `text` reads as an IPv4 or IPv6 address.
bool IsIpAddress(std::string_view text);

}  // namespace ks::certs
