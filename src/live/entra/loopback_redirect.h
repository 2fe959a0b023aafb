// File: live/entra/loopback_redirect.h
//
// The end of a browser sign-in: a listener on 127.0.0.1 that the directory's sign-in page sends
// the browser back to with an authorisation code. It answers each browser request with a short
// page, ignores requests that carry no answer (a favicon), and hands over the code only when the
// answer carries this sign-in's `state`. Requests are read up to 8 KiB each, under the
// context's deadline.
//
// Example:
//   LoopbackRedirect redirect;
//   OpenBrowser(AuthorizeUrl(..., redirect.uri(), state, ...));
//   std::string code = redirect.AwaitCode(ctx.WithTimeout(absl::Minutes(2)), state);
//
// One sign-in at a time per listener; not for use from several threads.
#pragma once

#include <string>
#include <string_view>

#include "base/context.h"

namespace ks::live::entra {

class LoopbackRedirect {
 public:
  // Listens on a free port of 127.0.0.1. Throws IoError when no socket can be opened.
  LoopbackRedirect();
  ~LoopbackRedirect();
  LoopbackRedirect(const LoopbackRedirect&) = delete;
  LoopbackRedirect& operator=(const LoopbackRedirect&) = delete;

  // "http://localhost:<port>", the redirect address a public client registers.
  std::string uri() const;

  // The code of the first answer. Throws PermissionDenied when the answer carries another
  // state (a page this sign-in did not start), PermissionDenied with the directory's reason
  // when it reports an error, and the context's Timeout or Canceled when it ends first.
  std::string AwaitCode(const Context& ctx, std::string_view state);

 private:
  int listener_ = -1;
  int port_ = 0;
};

}  // namespace ks::live::entra
