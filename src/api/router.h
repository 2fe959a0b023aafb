// File: api/router.h
//
// The API's router: method-and-path patterns with literal segments, named parts ("{id}") that
// match one segment, and a trailing part ("{path...}") that takes the rest of the path. When
// several patterns match a path, the most specific wins: at each segment a literal beats a
// named part, which beats a trailing part. A GET pattern also answers HEAD. A path that some
// pattern matches but not with this method gets a plain 405; a path that no pattern matches
// goes to the fallback handler for GET and HEAD (405 for other methods), or a plain 404 when
// no fallback is set.
//
// Built once, then only read: Serve may run on many threads at once.
//
// Example:
//   Router router;
//   router.Add("GET", "/api/answers/{id}", GetAnswer);
//   router.Serve(call);   // sets call.params["id"] and runs GetAnswer
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "api/call.h"

namespace ks::api {

class Router {
 public:
  Router();
  ~Router();
  Router(Router&&) noexcept;
  Router& operator=(Router&&) noexcept;

  // Registers `handler` for `method` and `pattern`. Throws InvalidArgument for a malformed
  // pattern or a pattern already registered for that method.
  void Add(std::string_view method, std::string_view pattern, Handler handler);
  // The handler for GET and HEAD requests that no pattern takes.
  void SetFallback(Handler handler);

  void Serve(Call& call) const;
  // Whether a pattern (not the fallback) serves `method` at `path`.
  bool Serves(std::string_view method, std::string_view path) const;

  struct Node;  // the pattern tree; opaque outside router.cc

 private:
  std::unique_ptr<Node> root_;
  Handler fallback_;
};

// Writes a plain-text reply ("404 page not found").
void PlainText(Call& call, http::status status, std::string_view text);

}  // namespace ks::api
