/*
 * Parses the request target once, at construction, into a decoded path and a list of query pairs
 * that the lookups scan. Headers and cookies are read from the request itself at each call, so the
 * request must outlive the Call.
 */
#include "api/call.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_split.h>

#include <boost/url/parse.hpp>

#include "base/strings.h"

namespace ks::api {

Call::Call(HttpRequest& request, Peer peer) : request_(request), peer_(std::move(peer)) {
  method_ = std::string(request.method_string());
  auto target = boost::urls::parse_origin_form(request.target());
  if (!target) {
    bad_target_ = true;
    return;
  }
  path_ = std::string(target->path());
  if (path_.empty()) path_.push_back('/');
  for (const auto& param : target->params()) {
    // "?q" and "?q=" both store an empty value, so Query cannot tell them apart from a missing
    // key.
    query_.emplace_back(param.key, param.has_value ? param.value : std::string());
  }
}

std::string Call::Header(std::string_view name) const {
  auto it = request_.find(name);
  return it == request_.end() ? std::string() : std::string(it->value());
}

bool Call::HasHeader(std::string_view name) const { return request_.find(name) != request_.end(); }

std::string Call::Query(std::string_view key) const {
  for (const auto& [k, v] : query_) {
    if (k == key) return v;
  }
  return {};
}

std::string Call::Cookie(std::string_view name) const {
  // A request may carry several Cookie headers; they are searched in order and the first match
  // wins.
  auto range = request_.equal_range(http::field::cookie);
  for (auto it = range.first; it != range.second; ++it) {
    for (absl::string_view part : absl::StrSplit(ToAbsl(it->value()), ';')) {
      part = absl::StripAsciiWhitespace(part);
      size_t eq = part.find('=');
      if (eq == absl::string_view::npos || ToStd(part.substr(0, eq)) != name) continue;
      absl::string_view value = part.substr(eq + 1);
      // One pair of enclosing quotes is dropped: "abc" in quotes gives abc. The size test keeps a
      // lone quote from matching as both ends.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      }
      return std::string(value);
    }
  }
  return {};
}

std::string Call::Param(std::string_view name) const {
  auto it = params.find(name);
  return it == params.end() ? std::string() : it->second;
}

}  // namespace ks::api
