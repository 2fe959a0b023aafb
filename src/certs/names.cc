/*
 * Turns free text into certificate names in three stages: CleanNames cuts each text at separators,
 * CleanPiece strips what surrounds the host in one piece, and ValidName decides whether the
 * remainder is kept. The order matters, because ValidName accepts only lower-case letters and bare
 * hosts. A refused piece is reported in the result rather than thrown.
 */
#include "certs/names.h"

#include <arpa/inet.h>

#include <algorithm>
#include <optional>

namespace ks::certs {
namespace {

constexpr size_t kMaxNameBytes = 253;
constexpr size_t kMaxLabelBytes = 63;
constexpr size_t kMinWildcardLabels = 3;
constexpr std::string_view kSeparators = " \t\n\r,;";
constexpr std::string_view kSpace = " \t\n\r\v\f";

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// The host of "host:port" or "[host]:port"; nullopt when `text` is neither.
std::optional<std::string_view> HostOfHostPort(std::string_view text) {
  // "[::1]:8443" gives "::1". "[::1]" has no port and gives nullopt, so its brackets are left for
  // CleanPiece to strip.
  if (text.starts_with('[')) {
    const size_t end = text.find(']');
    if (end == std::string_view::npos || end + 1 >= text.size() || text[end + 1] != ':')
      return std::nullopt;
    const std::string_view host = text.substr(1, end - 1);
    if (host.find_first_of("[]") != std::string_view::npos) return std::nullopt;
    if (text.substr(end + 2).find_first_of("[]") != std::string_view::npos) return std::nullopt;
    return host;
  }
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view host = text.substr(0, colon);
  // A colon still left of the last one marks a bare IPv6 address: "fe80::1" splits into "fe80:"
  // and "1", so nullopt keeps the address whole.
  if (host.find_first_of(":[]") != std::string_view::npos) return std::nullopt;
  if (text.substr(colon + 1).find_first_of("[]") != std::string_view::npos) return std::nullopt;
  return host;
}

std::string CleanPiece(std::string_view piece) {
  std::string text(Trim(piece));
  // Only ASCII capitals are changed, whatever the locale; other bytes pass through and are refused
  // later by ValidLabel.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  std::string_view view = text;
  if (const size_t scheme = view.find("://"); scheme != std::string_view::npos)
    view.remove_prefix(scheme + 3);
  if (const size_t cut = view.find_first_of("/?#"); cut != std::string_view::npos)
    view = view.substr(0, cut);
  if (const auto host = HostOfHostPort(view)) view = *host;
  while (!view.empty() && (view.front() == '[' || view.front() == ']')) view.remove_prefix(1);
  while (!view.empty() && (view.back() == '[' || view.back() == ']')) view.remove_suffix(1);
  // One closing dot, the fully qualified form, is dropped; a second one leaves an empty last
  // label, which ValidName refuses.
  if (view.ends_with('.')) view.remove_suffix(1);
  return std::string(view);
}

bool ValidLabel(std::string_view label) {
  if (label.empty() || label.size() > kMaxLabelBytes) return false;
  if (label.front() == '-' || label.back() == '-') return false;
  return std::all_of(label.begin(), label.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

}  // namespace

bool IsIpAddress(std::string_view text) {
  // inet_pton needs a NUL-terminated string, which a string_view does not promise. The buffer has
  // the IPv6 size, so it holds either result.
  const std::string address(text);
  unsigned char buffer[sizeof(in6_addr)];
  return inet_pton(AF_INET, address.c_str(), buffer) == 1 ||
         inet_pton(AF_INET6, address.c_str(), buffer) == 1;
}

bool ValidName(std::string_view name) {
  if (IsIpAddress(name)) return true;
  if (name.size() > kMaxNameBytes) return false;
  std::vector<std::string_view> labels;
  for (size_t start = 0;;) {
    const size_t dot = name.find('.', start);
    // Empty labels are kept, so "a..b" yields "a", "" and "b" and fails on the middle one.
    labels.push_back(
        name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  for (size_t index = 0; index < labels.size(); ++index) {
    // "*.example.com" has three labels and passes; in "*.com" the star reaches ValidLabel and is
    // refused.
    if (labels[index] == "*" && index == 0 && labels.size() >= kMinWildcardLabels) continue;
    if (!ValidLabel(labels[index])) return false;
  }
  return true;
}

CleanedNames CleanNames(const std::vector<std::string>& texts) {
  CleanedNames result;
  for (const std::string& text : texts) {
    std::string_view rest = text;
    while (!rest.empty()) {
      const size_t end = std::min(rest.find_first_of(kSeparators), rest.size());
      const std::string_view piece = rest.substr(0, end);
      // Skips the separator too, clamped because the last piece has none after it. "a, b" gives
      // "a", an empty piece and "b".
      rest.remove_prefix(std::min(end + 1, rest.size()));
      if (piece.empty()) continue;
      std::string cleaned = CleanPiece(piece);
      if (cleaned.empty()) continue;
      if (!ValidName(cleaned)) {
        result.rejected.emplace_back(piece);
      } else if (std::find(result.cleaned.begin(), result.cleaned.end(), cleaned) ==
                 result.cleaned.end()) {
        result.cleaned.push_back(std::move(cleaned));
      }
    }
  }
  return result;
}

}  // namespace ks::certs
