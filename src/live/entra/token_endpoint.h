// File: live/entra/token_endpoint.h
//
// The two token services the Microsoft Entra credentials speak to: the directory's OAuth 2.0
// token endpoint (a form posted to <authority>/<tenant>/oauth2/v2.0/token) and the instance
// metadata endpoint of an Azure machine (a GET with "Metadata: true"). Both addresses are
// settings, so that tests point them at a server on 127.0.0.1. Replies are read up to 64 KiB
// under the HTTP client's time limits and the caller's context.
//
// Example:
//   AccessToken t = PostTokenForm(ctx, http, TokenUrl(endpoints, tenant),
//                                 {{"grant_type", "client_credentials"}, ...});
//
// Stateless; any thread may call at once.
#pragma once

#include <absl/time/time.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/context.h"
#include "base/errors.h"
#include "llm/http_client.h"

namespace ks::live::entra {

struct Endpoints {
  std::string authority = "https://login.microsoftonline.com";
  std::string metadata = "http://169.254.169.254/metadata/identity/oauth2/token";
};

struct AccessToken {
  std::string token;  // a secret: never logged or shown
  absl::Time expires_at;
  std::string refresh_token;  // only from the authorisation-code and refresh grants
};

using FormFields = std::vector<std::pair<std::string, std::string>>;

// No kept sign-in can answer: a person has to sign in in the browser.
class AuthenticationRequired : public FailedPrecondition {
  using FailedPrecondition::FailedPrecondition;
};

// The service answered with an OAuth error; `code()` is its "error" ("invalid_grant", ...).
class TokenRefused : public PermissionDenied {
 public:
  TokenRefused(std::string text, std::string code)
      : PermissionDenied(std::move(text)), code_(std::move(code)) {}
  const std::string& code() const { return code_; }

 private:
  std::string code_;
};

// Whether `tenant` can name a directory: a GUID or a domain name (letters, digits, "-", ".").
bool ValidTenant(std::string_view tenant);

// The token endpoint of `tenant`. Throws InvalidArgument when the tenant is not ValidTenant.
std::string TokenUrl(const Endpoints& endpoints, std::string_view tenant);

// `text` escaped as a form value: letters, digits and "-_.~" kept, a space as "+", any other
// byte as "%XX".
std::string FormEscape(std::string_view text);

// `fields` as an application/x-www-form-urlencoded body (or a URL's query).
std::string FormEncode(const FormFields& fields);

// Posts `fields` to the token endpoint `url`. Throws Unavailable when it cannot be reached or
// answers nonsense, TokenRefused with the service's first line of explanation when it refuses,
// and the context's own Timeout or Canceled when the context ended first.
AccessToken PostTokenForm(const Context& ctx, const llm::HttpClient& http, std::string_view url,
                          const FormFields& fields);

// Asks the instance metadata endpoint for a token for `resource`, for the user-assigned
// identity `client_id` (blank: the system-assigned one). Failures as PostTokenForm, each text
// starting "ManagedIdentityCredential: ".
AccessToken GetMetadataToken(const Context& ctx, const llm::HttpClient& http,
                             const Endpoints& endpoints, std::string_view resource,
                             std::string_view client_id);

}  // namespace ks::live::entra
