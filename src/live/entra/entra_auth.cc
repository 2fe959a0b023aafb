#include "live/entra/entra_auth.h"

#include <absl/strings/str_format.h>
#include <absl/strings/str_replace.h>

#include <utility>

#include "base/files.h"
#include "base/strings.h"

namespace ks::live::entra {
namespace {

// The scope of the Azure SQL database resource (its identifier ends with a slash).
constexpr std::string_view kAzureSqlScope = "https://database.windows.net//.default";
constexpr std::string_view kDefaultTenant = "organizations";
constexpr absl::Duration kQuietSignInWait = absl::Seconds(10);
constexpr absl::Duration kBrowserSignInWait = absl::Minutes(2);
constexpr size_t kMaxCertificateBytes = 262144;
constexpr size_t kShortestMaskedSecret = 3;

struct SignInMark {};

std::string Or(const std::string& text, std::string_view fallback) {
  return text.empty() ? std::string(fallback) : text;
}

std::shared_ptr<const llm::HttpClient> DefaultClient() {
  static const auto kClient = std::make_shared<const llm::HttpClient>(llm::HttpClient::Options{
      .connect_timeout = absl::Seconds(10), .total_timeout = absl::Seconds(30)});
  return kClient;
}

// The last path segment of the server's STS address, when it can name a tenant.
std::string TenantOfAuthority(std::string_view authority) {
  const size_t slash = authority.rfind('/');
  if (slash == std::string_view::npos) return "";
  const std::string_view segment = authority.substr(slash + 1);
  return ValidTenant(segment) ? std::string(segment) : "";
}

ClientCertificate ReadClientCertificate(const std::string& path, std::string_view password) {
  std::string bytes;
  try {
    bytes = ReadFile(path, kMaxCertificateBytes);
  } catch (const std::runtime_error&) {
    // Missing, unreadable or too large: each is said the same way, with its own reason.
    Wrap("reading the certificate file");
  }
  try {
    return LoadClientCertificate(bytes, password);
  } catch (const InvalidArgument& e) {
    Errorf<InvalidArgument>(
        "the certificate file %s: %s (it must hold the certificate and its private key, PEM or "
        "PKCS#12; the password field unlocks it)",
        path, e.what());
  }
}

}  // namespace

Context WithSignIn(const Context& ctx) {
  return ctx.WithValue<SignInMark>(std::make_shared<const SignInMark>());
}

bool SignInAllowed(const Context& ctx) { return ctx.Value<SignInMark>() != nullptr; }

EntraAuth::EntraAuth(EntraSettings settings)
    : settings_(std::move(settings)), tenant_(settings_.tenant_id) {
  if (!settings_.mode.starts_with("entra-")) {
    Errorf<InvalidArgument>("%s is not a Microsoft Entra mode",
                            settings_.mode.empty() ? "sql" : settings_.mode);
  }
  if (settings_.mode != "entra-interactive") return;
  if (!settings_.desktop) {
    throw InvalidArgument(
        "browser sign-in needs the desktop edition: on a server nobody is at the machine to "
        "sign in; use a service principal or a managed identity");
  }
  interactive_ = std::make_shared<BrowserCredential>(
      Options(Or(settings_.tenant_id, kDefaultTenant), Or(settings_.app_id, kPublicClientId)),
      settings_.user, settings_.open_browser);
  cred_ = interactive_;
}

std::vector<std::string> EntraAuth::Allowed() const {
  if (settings_.tenant_id.empty()) return {"*"};
  return {};
}

ClientOptions EntraAuth::Options(std::string tenant, std::string client_id) const {
  return {.endpoints = settings_.endpoints,
          .http = settings_.http ? settings_.http : DefaultClient(),
          .tenant = std::move(tenant),
          .client_id = std::move(client_id),
          .allowed_tenants = Allowed()};
}

std::shared_ptr<Credential> EntraAuth::CredentialLocked() {
  if (cred_) return cred_;
  const std::string& mode = settings_.mode;
  if (mode == "entra-password") {
    cred_ = NewUsernamePasswordCredential(
        Options(Or(tenant_, kDefaultTenant), Or(settings_.app_id, kPublicClientId)), settings_.user,
        settings_.password);
  } else if (mode == "entra-managed-identity") {
    cred_ = NewManagedIdentityCredential(settings_.endpoints, Options("", "").http, settings_.user);
  } else if (mode == "entra-service-principal") {
    if (tenant_.empty()) {
      throw InvalidArgument("the server did not name its directory (tenant); enter the tenant ID");
    }
    if (settings_.certificate_path.empty()) {
      cred_ = NewClientSecretCredential(Options(tenant_, settings_.user), settings_.password);
    } else {
      cred_ = NewClientCertificateCredential(
          Options(tenant_, settings_.user),
          ReadClientCertificate(settings_.certificate_path, settings_.password));
    }
  } else {
    Errorf<InvalidArgument>("%s is not a Microsoft Entra mode", mode);
  }
  return cred_;
}

std::string EntraAuth::Token(const Context& ctx, std::string_view resource,
                             std::string_view authority) {
  std::string tenant;
  std::shared_ptr<Credential> cred;
  try {
    std::lock_guard lock(mu_);
    if (tenant_.empty()) tenant_ = TenantOfAuthority(authority);
    tenant = tenant_;
    cred = CredentialLocked();
  } catch (const std::exception&) {  // passed on as the failure of this step
    // A credential that cannot be made may name what it was given: the password is masked.
    std::rethrow_exception(Redact(std::current_exception()));
  }
  const std::string scope =
      resource.ends_with("/.default") ? std::string(resource) : ks::StrCat(resource, "/.default");
  const bool managed = settings_.mode == "entra-managed-identity";
  try {
    return cred->GetToken(ctx, {.scopes = {scope}, .tenant = managed ? "" : tenant}).token;
  } catch (const AuthenticationRequired&) {
    throw SignInNeeded();
  } catch (const std::exception&) {  // passed on as the failure of this step
    // Whatever the token service answered may echo the password or secret: masked.
    std::rethrow_exception(Redact(std::current_exception()));
  }
}

void EntraAuth::SignIn(const Context& ctx) {
  if (!interactive_ || !SignInAllowed(ctx)) return;
  const TokenRequest request{.scopes = {std::string(kAzureSqlScope)},
                             .tenant = settings_.tenant_id};
  try {
    interactive_->GetToken(ctx.WithTimeout(kQuietSignInWait), request);
    return;
  } catch (const AuthenticationRequired&) {
    // Nobody has signed in yet: the browser opens below.
  } catch (const std::exception&) {  // any other failure shows at the login itself
    // Any other failure of the quiet request shows at the login itself, with its own words.
    return;
  }
  try {
    interactive_->Authenticate(ctx.WithTimeout(kBrowserSignInWait), request);
  } catch (const std::exception&) {  // names the step; the cause travels with it
    Wrap("browser sign-in with Microsoft did not complete", Redact(std::current_exception()));
  }
}

std::exception_ptr EntraAuth::Redact(std::exception_ptr error) const {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {  // any text may carry the password: masked
    const std::string masked = MaskSecret(e.what(), settings_.password);
    if (masked == e.what()) return error;
    return std::make_exception_ptr(std::runtime_error(masked));
  }
}

std::unique_ptr<EntraAuth> NewEntraAuth(EntraSettings settings) {
  return std::make_unique<EntraAuth>(std::move(settings));
}

void SignIn(EntraAuth* auth, const Context& ctx) {
  if (auth != nullptr) auth->SignIn(ctx);
}

std::string MaskSecret(std::string_view text, std::string_view secret) {
  if (secret.size() < kShortestMaskedSecret) return std::string(text);
  constexpr std::string_view kMask = "\u2022\u2022\u2022\u2022\u2022\u2022";
  return absl::StrReplaceAll(absl::StrReplaceAll(ToAbsl(text), {{ToAbsl(secret), ToAbsl(kMask)}}),
                             {{FormEscape(secret), ToAbsl(kMask)}});
}

}  // namespace ks::live::entra
