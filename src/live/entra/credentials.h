// File: live/entra/credentials.h
//
// The Microsoft Entra ID credentials of a token client: each gets an access token for a scope,
// and keeps it until shortly before it expires, so that every later login it serves costs no
// round trip. Client secret, client certificate (a signed JWT assertion) and user name and
// password speak to the directory's token endpoint; managed identity to the instance metadata
// endpoint. The browser sign-in is in browser.h.
//
// Example:
//   std::unique_ptr<Credential> cred = NewClientSecretCredential(options, secret);
//   AccessToken t = cred->GetToken(ctx, {.scopes = {"https://db.example/.default"}});
//
// A credential is safe for use from several threads at once; the token request itself runs
// without a lock held.
#pragma once

#include <absl/time/time.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "live/entra/certificate.h"
#include "live/entra/token_endpoint.h"

namespace ks::live::entra {

struct TokenRequest {
  std::vector<std::string> scopes;
  std::string tenant;  // blank: the credential's own tenant
};

class Credential {
 public:
  virtual ~Credential() = default;
  // A token for the request's scopes, from the kept ones or freshly asked for. Throws what the
  // token endpoint's calls throw (token_endpoint.h), and InvalidArgument for a tenant the
  // credential may not use.
  virtual AccessToken GetToken(const Context& ctx, const TokenRequest& request) = 0;
};

// What every credential that speaks to the directory's token endpoint is made with.
struct ClientOptions {
  Endpoints endpoints;
  std::shared_ptr<const llm::HttpClient> http;  // required
  std::string tenant;                           // the tenant asked when a request names none
  std::string client_id;
  // Tenants a request may name besides `tenant`; "*" allows every tenant.
  std::vector<std::string> allowed_tenants;
};

// The tenant a request goes to: its own, else the options' one. Throws InvalidArgument when
// neither names one, or the request names a tenant the options do not allow.
std::string TenantFor(const ClientOptions& options, std::string_view requested);

// Tokens kept by tenant and scopes until kRenewBefore their expiry. Thread-safe.
class TokenCache {
 public:
  static constexpr absl::Duration kRenewBefore = absl::Minutes(5);

  std::optional<AccessToken> Find(const std::string& key) const;
  void Keep(const std::string& key, const AccessToken& token);
  static std::string KeyOf(std::string_view tenant, const std::vector<std::string>& scopes);

 private:
  mutable std::mutex mu_;
  std::map<std::string, AccessToken> tokens_;  // guarded by mu_
};

std::unique_ptr<Credential> NewClientSecretCredential(ClientOptions options, std::string secret);
std::unique_ptr<Credential> NewClientCertificateCredential(ClientOptions options,
                                                           ClientCertificate certificate);
std::unique_ptr<Credential> NewUsernamePasswordCredential(ClientOptions options, std::string user,
                                                          std::string password);
// The system-assigned identity when `client_id` is blank, else the user-assigned one. Requests
// naming a tenant are refused: the machine's identity has its own.
std::unique_ptr<Credential> NewManagedIdentityCredential(
    Endpoints endpoints, std::shared_ptr<const llm::HttpClient> http, std::string client_id);

}  // namespace ks::live::entra
