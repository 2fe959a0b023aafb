// File: live/entra/browser.h
//
// The browser sign-in of a public client: an authorisation code with PKCE (S256), sent back to a
// loopback listener and checked against this sign-in's random `state`, then exchanged for tokens.
// The sign-in is kept (its refresh token, in memory only) for the credential's life, so a later
// GetToken answers quietly; without one, GetToken never opens a browser: it throws
// AuthenticationRequired, and only Authenticate starts the browser.
//
// Example:
//   BrowserCredential cred(options, login_hint, OpenWithXdgOpen);
//   cred.Authenticate(ctx.WithTimeout(absl::Minutes(2)), request);
//   AccessToken t = cred.GetToken(ctx, request);   // from the kept sign-in
//
// Thread-safe; one Authenticate at a time is the caller's rule (the connection test).
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "live/entra/credentials.h"

namespace ks::live::entra {

// Shows `url` to the person at this computer; throws IoError when no browser can be started.
using BrowserOpener = std::function<void(const std::string& url)>;

// Opens `url` with xdg-open, the desktop's own choice of browser.
void OpenWithXdgOpen(const std::string& url);

class BrowserCredential : public Credential {
 public:
  BrowserCredential(ClientOptions options, std::string login_hint, BrowserOpener open_browser);

  // A kept token, or one from the kept sign-in; AuthenticationRequired when there is none.
  AccessToken GetToken(const Context& ctx, const TokenRequest& request) override;

  // Runs the browser sign-in for `request` within the context and keeps it.
  void Authenticate(const Context& ctx, const TokenRequest& request);

 private:
  std::string AuthorizeUrl(std::string_view tenant, const TokenRequest& request,
                           std::string_view redirect_uri, std::string_view state,
                           std::string_view challenge) const;
  AccessToken Redeem(const Context& ctx, std::string_view tenant, FormFields grant,
                     const TokenRequest& request);

  const ClientOptions options_;
  const std::string login_hint_;
  const BrowserOpener open_browser_;
  TokenCache cache_;
  std::mutex mu_;
  std::string refresh_token_;  // guarded by mu_; a secret, kept in memory only
};

}  // namespace ks::live::entra
