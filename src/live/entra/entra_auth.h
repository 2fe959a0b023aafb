// File: live/entra/entra_auth.h
//
// The token source of one SQL Server connector whose source signs in with Microsoft Entra ID.
// At every login the driver asks Token for an access token for the resource the server names;
// the credential behind it is chosen by the sign-in kind, made once (for the browser kind at
// opening) and kept for the connector's life, so its own cache serves later logins. The browser
// sign-in needs a person: it opens only from SignIn, and only when the context was marked by
// WithSignIn (the connection test); elsewhere the browser kind fails with SignInNeeded.
// Neither a token nor the source's password ever appears in an error text.
//
// Example:
//   std::unique_ptr<EntraAuth> auth = NewEntraAuth(settings);
//   SignIn(auth.get(), WithSignIn(ctx));      // in the connection test
//   std::string token = auth->Token(ctx, "https://database.windows.net/", sts_url);
//
// Token may be called from several threads at once (the pool opens connections in parallel).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/errors.h"
#include "live/entra/browser.h"
#include "live/entra/credentials.h"

namespace ks::live::entra {

inline constexpr std::string_view kSignInNeededText =
    "sign-in with Microsoft is needed: open Connections and press Test connection, then sign in "
    "in the browser window that opens";

// What opening a source of an Entra kind reports: Debian's FreeTDS has no federated
// authentication login, so no token can reach the server.
inline constexpr std::string_view kDriverCannotSignInText =
    "this build's SQL Server driver cannot sign in with Microsoft Entra ID";

// The public client used for password and browser sign-in when the source names none.
inline constexpr std::string_view kPublicClientId = "04b07795-8ddb-461a-bbee-02f9e1bf7b46";

// The browser kind has no kept sign-in and nobody is there to sign in now.
class SignInNeeded : public FailedPrecondition {
 public:
  SignInNeeded() : FailedPrecondition(std::string(kSignInNeededText)) {}
};

// `ctx` marked so that a browser sign-in may open; SignInAllowed tells whether it is.
Context WithSignIn(const Context& ctx);
bool SignInAllowed(const Context& ctx);

// What a token source is made from: the source's sign-in settings and where to ask.
struct EntraSettings {
  std::string mode;  // one of the "entra-" kinds
  std::string tenant_id;
  std::string app_id;
  std::string certificate_path;
  std::string user;      // sign-in name, or client ID of an application or identity
  std::string password;  // password, client secret or the certificate file's password
  bool desktop = false;  // the browser sign-in exists only in the desktop edition
  Endpoints endpoints;
  std::shared_ptr<const llm::HttpClient> http;  // null: a client with the default limits
  BrowserOpener open_browser;                   // null: xdg-open
};

class EntraAuth {
 public:
  explicit EntraAuth(EntraSettings settings);

  // The access token for `resource` (the server's SPN). When no tenant is configured, the
  // last path segment of `authority` (the server's STS address) names it at the first login
  // and is kept. Throws SignInNeeded for the browser kind without a kept sign-in, otherwise the
  // credential's failure with the password masked.
  std::string Token(const Context& ctx, std::string_view resource, std::string_view authority);

  // The browser kind's sign-in, when `ctx` allows one: answers at once from a kept sign-in,
  // else opens the browser for up to 2 minutes. Throws "browser sign-in with Microsoft did not
  // complete: <reason>" when that fails; any other outcome returns.
  void SignIn(const Context& ctx);

  // The tenants a credential may use besides its own: "*" when none is configured.
  std::vector<std::string> Allowed() const;

 private:
  // REQUIRES: mu_ held.
  std::shared_ptr<Credential> CredentialLocked();
  ClientOptions Options(std::string tenant, std::string client_id) const;
  std::exception_ptr Redact(std::exception_ptr error) const;

  const EntraSettings settings_;
  std::mutex mu_;
  std::string tenant_;                              // guarded by mu_; set once, when blank at first
  std::shared_ptr<Credential> cred_;                // guarded by mu_; kept once made
  std::shared_ptr<BrowserCredential> interactive_;  // set at construction only
};

// The token source for `settings`. Throws InvalidArgument "<kind> is not a Microsoft Entra
// mode" for another kind, and for the browser kind outside the desktop edition.
std::unique_ptr<EntraAuth> NewEntraAuth(EntraSettings settings);

// EntraAuth::SignIn, doing nothing for a connector without a token source (null).
void SignIn(EntraAuth* auth, const Context& ctx);

// `text` with `secret` (3 bytes or more) masked, as typed and form-encoded.
std::string MaskSecret(std::string_view text, std::string_view secret);

}  // namespace ks::live::entra
