/*
 * Signs a person in through the web browser and then hands out access tokens without it.
 * Authenticate opens the authorization page, waits on a loopback listener for the code and redeems
 * it. GetToken tries the cache first, then the refresh token left by an earlier redemption, and
 * otherwise reports that a sign-in is needed. Both paths end in Redeem, which fills the cache and
 * the refresh token. The cache is keyed by tenant and scopes, while one refresh token serves the
 * whole credential.
 */
#include "live/entra/browser.h"

#include <absl/strings/escaping.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_join.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <utility>

#include "base/errors.h"
#include "base/run_command.h"
#include "live/entra/loopback_redirect.h"

namespace ks::live::entra {
namespace {

// 32 random bytes give a 43-character verifier, the shortest PKCE allows.
constexpr size_t kVerifierBytes = 32;
constexpr size_t kStateBytes = 16;

// The escape is URL-safe and unpadded, so the result can go into a query as it is: 16 bytes give
// 22 characters, 32 give 43.
std::string RandomText(size_t bytes) {
  std::string raw(bytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1) {
    throw Internal("no random bytes for the sign-in");
  }
  return absl::WebSafeBase64Escape(raw);
}

// Hashes the verifier's text, not the random bytes behind it, because the server repeats this hash
// on the text it is sent.
std::string S256(std::string_view verifier) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
  return absl::WebSafeBase64Escape(
      absl::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

}  // namespace

void OpenWithXdgOpen(const std::string& url) {
  const CommandResult result = RunCommand({"xdg-open", url});
  if (result.exit_code != 0) {
    Errorf<IoError>("xdg-open could not open a browser (exit status %d)", result.exit_code);
  }
}

BrowserCredential::BrowserCredential(ClientOptions options, std::string login_hint,
                                     BrowserOpener open_browser)
    : options_(std::move(options)),
      login_hint_(std::move(login_hint)),
      open_browser_(open_browser ? std::move(open_browser) : BrowserOpener(&OpenWithXdgOpen)) {}

AccessToken BrowserCredential::GetToken(const Context& ctx, const TokenRequest& request) {
  const std::string tenant = TenantFor(options_, request.tenant);
  if (std::optional<AccessToken> kept = cache_.Find(TokenCache::KeyOf(tenant, request.scopes))) {
    return *kept;
  }
  std::string refresh;
  {
    // The lock covers only the copy, so a slow token request does not hold up other threads.
    std::lock_guard lock(mu_);
    refresh = refresh_token_;
  }
  if (refresh.empty()) {
    throw AuthenticationRequired("authentication required: nobody has signed in in the browser");
  }
  try {
    return Redeem(ctx, tenant, {{"grant_type", "refresh_token"}, {"refresh_token", refresh}},
                  request);
  } catch (const TokenRefused& e) {
    // An expired or revoked sign-in needs the browser again.
    if (e.code() == "invalid_grant" || e.code() == "interaction_required") {
      throw AuthenticationRequired(absl::StrCat("authentication required: ", e.what()));
    }
    // Other refusals keep their own type, since they do not say that a new sign-in is needed.
    throw;
  }
}

void BrowserCredential::Authenticate(const Context& ctx, const TokenRequest& request) {
  const std::string tenant = TenantFor(options_, request.tenant);
  // The listener must exist first, as its address goes into the authorization URL.
  LoopbackRedirect redirect;
  const std::string state = RandomText(kStateBytes);
  const std::string verifier = RandomText(kVerifierBytes);
  open_browser_(AuthorizeUrl(tenant, request, redirect.uri(), state, S256(verifier)));
  const std::string code = redirect.AwaitCode(ctx, state);
  // The redirect address must equal the one in the authorization request, and the verifier, sent
  // here for the first time, shows that both requests come from the same client.
  Redeem(ctx, tenant,
         {{"grant_type", "authorization_code"},
          {"code", code},
          {"redirect_uri", redirect.uri()},
          {"code_verifier", verifier}},
         request);
}

std::string BrowserCredential::AuthorizeUrl(std::string_view tenant, const TokenRequest& request,
                                            std::string_view redirect_uri, std::string_view state,
                                            std::string_view challenge) const {
  FormFields query = {{"client_id", options_.client_id},
                      {"response_type", "code"},
                      {"redirect_uri", std::string(redirect_uri)},
                      {"response_mode", "query"},
                      {"scope", absl::StrJoin(request.scopes, " ") + " offline_access"},
                      {"state", std::string(state)},
                      {"code_challenge", std::string(challenge)},
                      {"code_challenge_method", "S256"}};
  if (!login_hint_.empty()) query.emplace_back("login_hint", login_hint_);
  std::string url = TokenUrl(options_.endpoints, tenant);
  // Relies on the token URL ending in "token", which is cut off and replaced: ".../token" becomes
  // ".../authorize".
  url.replace(url.size() - std::string_view("token").size(), std::string::npos, "authorize");
  return absl::StrCat(url, "?", FormEncode(query));
}

AccessToken BrowserCredential::Redeem(const Context& ctx, std::string_view tenant, FormFields grant,
                                      const TokenRequest& request) {
  grant.emplace_back("client_id", options_.client_id);
  grant.emplace_back("scope", absl::StrJoin(request.scopes, " ") + " offline_access");
  AccessToken token =
      PostTokenForm(ctx, *options_.http, TokenUrl(options_.endpoints, tenant), grant);
  // A reply without a refresh token leaves the earlier one in use; a new one replaces it.
  if (!token.refresh_token.empty()) {
    std::lock_guard lock(mu_);
    refresh_token_ = token.refresh_token;
  }
  cache_.Keep(TokenCache::KeyOf(tenant, request.scopes), token);
  return token;
}

}  // namespace ks::live::entra
