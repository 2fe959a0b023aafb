/*
 * Provides four kinds of credentials that obtain access tokens, each object keeping its tokens in
 * its own cache. Three of them share one path: settle the tenant, look in the cache, ask the
 * subclass for its grant fields, post the form and keep the reply. The managed identity asks the
 * metadata endpoint instead and has no tenant. Callers get them from the factory functions as
 * Credential pointers. The cache has its own lock, and the other members are const.
 */
#include "live/entra/credentials.h"

#include <absl/algorithm/container.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_join.h>
#include <absl/time/clock.h>

#include <utility>

#include "base/strings.h"

namespace ks::live::entra {
namespace {

// The grants of the token endpoint share everything but their own fields.
class AuthorityCredential : public Credential {
 public:
  explicit AuthorityCredential(ClientOptions options) : options_(std::move(options)) {}

  AccessToken GetToken(const Context& ctx, const TokenRequest& request) override {
    const std::string tenant = TenantFor(options_, request.tenant);
    const std::string key = TokenCache::KeyOf(tenant, request.scopes);
    if (std::optional<AccessToken> kept = cache_.Find(key)) return *kept;
    const std::string url = TokenUrl(options_.endpoints, tenant);
    // Reached only on a cache miss, so the subclass builds its fields, and a certificate signs,
    // once per real request.
    FormFields fields = GrantFields(url);
    fields.emplace_back("client_id", options_.client_id);
    fields.emplace_back("scope", absl::StrJoin(request.scopes, " "));
    AccessToken token = PostTokenForm(ctx, *options_.http, url, fields);
    // A request that throws leaves the cache as it was. No lock spans the request, so threads that
    // miss together each fetch a token, and the last one stored stays.
    cache_.Keep(key, token);
    return token;
  }

 protected:
  // The grant's own fields for the token endpoint `url`.
  virtual FormFields GrantFields(const std::string& url) const = 0;

 private:
  const ClientOptions options_;
  TokenCache cache_;
};

class ClientSecretCredential : public AuthorityCredential {
 public:
  ClientSecretCredential(ClientOptions options, std::string secret)
      : AuthorityCredential(std::move(options)), secret_(std::move(secret)) {}

 protected:
  FormFields GrantFields(const std::string&) const override {
    return {{"grant_type", "client_credentials"}, {"client_secret", secret_}};
  }

 private:
  const std::string secret_;
};

class ClientCertificateCredential : public AuthorityCredential {
 public:
  // The base gets a copy of options, not a move, because it is initialised first and client_id is
  // still taken from options afterwards.
  ClientCertificateCredential(ClientOptions options, ClientCertificate certificate)
      : AuthorityCredential(options),
        client_id_(std::move(options.client_id)),
        certificate_(std::move(certificate)) {}

 protected:
  // The token URL doubles as the assertion's audience. Signing anew at each call starts the
  // ten-minute lifetime at the moment of the request.
  FormFields GrantFields(const std::string& url) const override {
    return {{"grant_type", "client_credentials"},
            {"client_assertion_type", "urn:ietf:params:oauth:client-assertion-type:jwt-bearer"},
            {"client_assertion", SignedAssertion(certificate_, client_id_, url, absl::Now())}};
  }

 private:
  const std::string client_id_;
  const ClientCertificate certificate_;
};

class UsernamePasswordCredential : public AuthorityCredential {
 public:
  UsernamePasswordCredential(ClientOptions options, std::string user, std::string password)
      : AuthorityCredential(std::move(options)),
        user_(std::move(user)),
        password_(std::move(password)) {}

 protected:
  FormFields GrantFields(const std::string&) const override {
    return {{"grant_type", "password"}, {"username", user_}, {"password", password_}};
  }

 private:
  const std::string user_;
  const std::string password_;
};

class ManagedIdentityCredential : public Credential {
 public:
  ManagedIdentityCredential(Endpoints endpoints, std::shared_ptr<const llm::HttpClient> http,
                            std::string client_id)
      : endpoints_(std::move(endpoints)),
        http_(std::move(http)),
        client_id_(std::move(client_id)) {}

  AccessToken GetToken(const Context& ctx, const TokenRequest& request) override {
    if (!request.tenant.empty()) {
      throw InvalidArgument(
          "ManagedIdentityCredential: a managed identity has no tenant to choose");
    }
    if (request.scopes.size() != 1) {
      throw InvalidArgument("ManagedIdentityCredential: a token is asked for exactly one scope");
    }
    // The tenant part is empty because a request that names a tenant was refused above.
    const std::string key = TokenCache::KeyOf("", request.scopes);
    if (std::optional<AccessToken> kept = cache_.Find(key)) return *kept;
    // The metadata endpoint names the resource, not the scope.
    std::string_view resource = request.scopes.front();
    // For example, "api/.default" becomes "api"; a scope without that ending is passed on
    // unchanged.
    if (resource.ends_with("/.default"))
      resource.remove_suffix(std::string_view("/.default").size());
    AccessToken token = GetMetadataToken(ctx, *http_, endpoints_, resource, client_id_);
    cache_.Keep(key, token);
    return token;
  }

 private:
  const Endpoints endpoints_;
  const std::shared_ptr<const llm::HttpClient> http_;
  const std::string client_id_;
  TokenCache cache_;
};

}  // namespace

// An empty request means the configured tenant, which needs no entry in allowed_tenants; another
// one must be listed there exactly or be covered by "*". With tenant "a" and "b" allowed, an empty
// request and "a" give "a", "b" gives "b", and "c" throws.
std::string TenantFor(const ClientOptions& options, std::string_view requested) {
  if (requested.empty() || requested == options.tenant) {
    if (options.tenant.empty()) throw InvalidArgument("no directory (tenant) to sign in to");
    return options.tenant;
  }
  const bool allowed = absl::c_any_of(options.allowed_tenants, [&](const std::string& tenant) {
    return tenant == "*" || tenant == requested;
  });
  if (!allowed) {
    throw InvalidArgument(ks::StrCat("the credential may not sign in to the directory ", requested,
                                     "; enter that tenant ID"));
  }
  return std::string(requested);
}

std::optional<AccessToken> TokenCache::Find(const std::string& key) const {
  std::lock_guard lock(mu_);
  const auto it = tokens_.find(key);
  // A token counts as gone kRenewBefore ahead of its expiry, that exact moment included, so
  // callers get one with time left to use. The stale entry stays in the map until Keep overwrites
  // it.
  if (it == tokens_.end() || it->second.expires_at - kRenewBefore <= absl::Now()) {
    return std::nullopt;
  }
  return it->second;
}

void TokenCache::Keep(const std::string& key, const AccessToken& token) {
  std::lock_guard lock(mu_);
  tokens_[key] = token;
}

// Tenant "t" with scopes "a" and "b" gives "t", a line break, then "a b". The order of the scopes
// counts, so "b" and "a" make a separate entry.
std::string TokenCache::KeyOf(std::string_view tenant, const std::vector<std::string>& scopes) {
  return ks::StrCat(tenant, "\n", absl::StrJoin(scopes, " "));
}

// The concrete classes live in the unnamed namespace, so other code creates them through these
// functions; the caller owns the result.
std::unique_ptr<Credential> NewClientSecretCredential(ClientOptions options, std::string secret) {
  return std::make_unique<ClientSecretCredential>(std::move(options), std::move(secret));
}

std::unique_ptr<Credential> NewClientCertificateCredential(ClientOptions options,
                                                           ClientCertificate certificate) {
  return std::make_unique<ClientCertificateCredential>(std::move(options), std::move(certificate));
}

std::unique_ptr<Credential> NewUsernamePasswordCredential(ClientOptions options, std::string user,
                                                          std::string password) {
  return std::make_unique<UsernamePasswordCredential>(std::move(options), std::move(user),
                                                      std::move(password));
}

std::unique_ptr<Credential> NewManagedIdentityCredential(
    Endpoints endpoints, std::shared_ptr<const llm::HttpClient> http, std::string client_id) {
  return std::make_unique<ManagedIdentityCredential>(std::move(endpoints), std::move(http),
                                                     std::move(client_id));
}

}  // namespace ks::live::entra
