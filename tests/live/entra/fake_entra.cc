/*
 * Answers token, authorize and instance metadata requests over a loopback HTTP server, and makes
 * the certificates and PKCE challenges that tests need to call it. Handle decodes a request's
 * fields, records them and routes on the path, passing token requests to Token, which checks the
 * grant and then issues a token or refuses. The setters, seen() and Handle share one mutex, so a
 * test can change the answers while the server runs. An authorisation code has to be fetched from
 * the authorize path before it is exchanged, because that step stores the challenge its verifier
 * is checked against.
 */
#include "live/entra/fake_entra.h"

#include <absl/strings/escaping.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_split.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>

#include <boost/url/parse.hpp>
#include <nlohmann/json.hpp>

#include "base/files.h"
#include "base/run_command.h"
#include "base/strings.h"

namespace ks::testing {
namespace {

namespace http = boost::beast::http;

HttpResponse Json(const HttpRequest& request, http::status status, const nlohmann::json& body) {
  HttpResponse response{status, request.version()};
  response.set(http::field::content_type, "application/json");
  response.body() = body.dump();
  response.prepare_payload();
  return response;
}

// A form body has the same syntax as a query, so both are parsed as the query of a dummy URL. When
// a field is repeated, the last value wins.
std::map<std::string, std::string> Decode(std::string_view query) {
  std::map<std::string, std::string> fields;
  const std::string text = ks::StrCat("http://x/?", query);  // the view below points into it
  const auto url = boost::urls::parse_uri(text);
  // The first option reads "+" as a space, as form encoding requires: "s3cret+value%26more"
  // decodes to kSecret, "s3cret value&more".
  for (const auto& param : url->params(boost::urls::encoding_opts(true, false, false))) {
    fields[param.key] = param.value;
  }
  return fields;
}

std::string Unbase64Url(std::string_view text) {
  std::string out;
  absl::WebSafeBase64Unescape(absl::string_view(text.data(), text.size()), &out);
  return out;
}

// Why the assertion is not one the trusted certificate's key signed for `audience`; "" if it is.
std::string AssertionProblem(const std::string& jwt, const std::string& pem,
                             const std::string& audience) {
  const std::vector<std::string> parts = absl::StrSplit(jwt, '.');
  if (parts.size() != 3) return "not a JWT";
  // With exceptions turned off, bad JSON gives a discarded value, which fails the is_object()
  // tests below instead of throwing.
  const nlohmann::json header = nlohmann::json::parse(Unbase64Url(parts[0]), nullptr, false);
  const nlohmann::json claims = nlohmann::json::parse(Unbase64Url(parts[1]), nullptr, false);
  if (!header.is_object() || header.value("alg", "") != "RS256" || !header.contains("x5t")) {
    return "bad header";
  }
  // The assertion names the client as both issuer and subject, and the audience must match
  // exactly. For exp, presence is enough.
  if (!claims.is_object() || claims.value("aud", "") != audience ||
      claims.value("iss", "") != FakeEntra::kClientId ||
      claims.value("sub", "") != FakeEntra::kClientId || !claims.contains("exp")) {
    return "bad claims";
  }
  // The BIO reads pem's memory in place, so pem has to outlive it. An empty pem yields no
  // certificate and ends in "no trusted certificate".
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (cert == nullptr) return "no trusted certificate";
  const std::string signature = Unbase64Url(parts[2]);
  // A JWT signature covers the still encoded header and claims joined by a dot, not the decoded
  // JSON.
  const std::string input = parts[0] + "." + parts[1];
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // OpenSSL reports errors with values other than 1, some of them negative, so each result is
  // compared with 1. The public key is borrowed from cert, which is therefore freed only after the
  // check.
  const bool verified =
      EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, X509_get0_pubkey(cert)) == 1 &&
      EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.data()),
                       signature.size(), reinterpret_cast<const unsigned char*>(input.data()),
                       input.size()) == 1;
  EVP_MD_CTX_free(ctx);
  X509_free(cert);
  return verified ? "" : "signature does not verify";
}

void Openssl(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"openssl"};
  argv.insert(argv.end(), args.begin(), args.end());
  const CommandResult result = RunCommand(argv);
  if (result.exit_code != 0) throw std::runtime_error("openssl failed: " + result.output);
}

}  // namespace

// The directory also keeps key.pem and locked-key.pem, from which the bundles are built. A failing
// openssl command throws, so a returned value means that every form was written.
TestCertificate MakeTestCertificate(const std::filesystem::path& dir) {
  const std::string key = (dir / "key.pem").string();
  TestCertificate made;
  made.cert_only = dir / "cert.pem";
  made.pem = dir / "both.pem";
  made.encrypted_pem = dir / "locked.pem";
  made.p12 = dir / "both.p12";
  // This command has to run first: it writes the certificate and the key that the next two read.
  // -nodes leaves the key unencrypted, so they need no input password.
  Openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
           made.cert_only.string(), "-subj", "/CN=kestrane-test", "-days", "2"});
  Openssl({"pkcs8", "-topk8", "-in", key, "-out", (dir / "locked-key.pem").string(), "-passout",
           absl::StrCat("pass:", TestCertificate::kPassword)});
  Openssl({"pkcs12", "-export", "-in", made.cert_only.string(), "-inkey", key, "-out",
           made.p12.string(), "-passout", absl::StrCat("pass:", TestCertificate::kPassword)});
  made.cert_pem = ReadFile(made.cert_only);
  WriteFileAtomic(made.pem, made.cert_pem + ReadFile(key));
  WriteFileAtomic(made.encrypted_pem, made.cert_pem + ReadFile(dir / "locked-key.pem"));
  return made;
}

// The 32-byte digest becomes 43 characters of URL-safe base64 without padding.
std::string PkceChallenge(const std::string& verifier) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
  return absl::WebSafeBase64Escape(
      absl::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

// The handler captures this. server_ is declared last, so the state it uses is built before the
// server and destroyed after it.
FakeEntra::FakeEntra()
    : server_(std::make_unique<LoopbackHttpServer>(
          [this](const HttpRequest& request) { return Handle(request); })) {}

// Takes no lock, which lets Token call it while mu_ is already held. The authority has no trailing
// slash because paths that begin with one are appended to it.
live::entra::Endpoints FakeEntra::endpoints() const {
  const std::string base = absl::StrCat("http://127.0.0.1:", server_->port());
  return {.authority = base, .metadata = base + "/metadata/identity/oauth2/token"};
}

std::shared_ptr<const llm::HttpClient> FakeEntra::Client() {
  return std::make_shared<const llm::HttpClient>(llm::HttpClient::Options{.direct = true});
}

void FakeEntra::TrustCertificate(const std::string& pem) {
  std::lock_guard lock(mu_);
  trusted_pem_ = pem;
}

void FakeEntra::SetExpiresIn(int seconds) {
  std::lock_guard lock(mu_);
  expires_in_ = seconds;
}

// An empty error turns the refusal off again. Metadata requests are not affected.
void FakeEntra::RefuseWith(std::string error, std::string description) {
  std::lock_guard lock(mu_);
  refuse_error_ = std::move(error);
  refuse_description_ = std::move(description);
}

std::vector<SeenRequest> FakeEntra::seen() const {
  std::lock_guard lock(mu_);
  return seen_;
}

HttpResponse FakeEntra::Handle(const HttpRequest& request) {
  const std::string target(request.target());
  const size_t question = target.find('?');
  SeenRequest seen{
      .method = std::string(request.method_string()),
      .path = target.substr(0, question),
      .fields = Decode(
          request.method() == http::verb::post
              ? request.body()
              : (question == std::string::npos ? std::string() : target.substr(question + 1))),
      .metadata_header = std::string(request["Metadata"])};
  std::lock_guard lock(mu_);
  // Recorded before routing, so refused and unknown requests show up in seen() too. The copy is
  // taken before the lookups below, which add an empty entry for a missing field.
  seen_.push_back(seen);
  if (seen.path.ends_with("/oauth2/v2.0/authorize")) {
    // Where a browser would be redirected: the body names it, since the test client follows
    // no redirects.
    const std::string code = absl::StrCat("code-", ++issued_);
    challenges_[code] = seen.fields["code_challenge"];
    HttpResponse response{http::status::ok, request.version()};
    response.body() =
        absl::StrCat(seen.fields["redirect_uri"], "/?code=", code, "&state=", seen.fields["state"]);
    response.prepare_payload();
    return response;
  }
  if (seen.path == "/metadata/identity/oauth2/token") {
    if (seen.metadata_header != "true") {
      return Json(request, http::status::bad_request, {{"error", "invalid_request"}});
    }
    // Here expires_in is a string, "3600", while Token sends the number 3600, so a client has to
    // read both. Codes and tokens share one counter: after code-1 comes token-2.
    return Json(request, http::status::ok,
                {{"access_token", absl::StrCat("token-", ++issued_)},
                 {"expires_in", std::to_string(expires_in_)}});
  }
  if (request.method() == http::verb::post && seen.path.ends_with("/oauth2/v2.0/token")) {
    HttpResponse response = Token(seen);
    // Token never sees the HTTP request, so the version it answered with is replaced by the
    // caller's.
    response.version(request.version());
    return response;
  }
  return Json(request, http::status::not_found, {{"error", "not_found"}});
}

// REQUIRES: mu_ held.
HttpResponse FakeEntra::Token(const SeenRequest& seen) {
  HttpRequest request;
  auto refuse = [&](const std::string& error, const std::string& description) {
    return Json(request, http::status::unauthorized,
                {{"error", error}, {"error_description", description + "\r\nTrace ID: 1"}});
  };
  // A refusal set by the test comes before any check of the grant, so even correct credentials
  // fail.
  if (!refuse_error_.empty()) return refuse(refuse_error_, refuse_description_);
  const std::map<std::string, std::string>& f = seen.fields;
  const std::string grant = f.count("grant_type") ? f.at("grant_type") : "";
  std::string problem;
  if (grant == "client_credentials" && f.count("client_assertion")) {
    // The expected audience is the full URL this request was sent to, tenant path included.
    problem = AssertionProblem(f.at("client_assertion"), trusted_pem_,
                               absl::StrCat(endpoints().authority, seen.path));
  } else if (grant == "client_credentials") {
    if (f.count("client_secret") == 0 || f.at("client_secret") != kSecret) problem = "bad secret";
  } else if (grant == "password") {
    if (f.at("username") != kUser || f.at("password") != kPassword) problem = "bad password";
  } else if (grant == "authorization_code") {
    const auto it = challenges_.find(f.at("code"));
    if (it == challenges_.end() || PkceChallenge(f.at("code_verifier")) != it->second) {
      problem = "bad code or verifier";
    }
  } else if (grant != "refresh_token" || f.at("refresh_token") != "refresh-1") {
    problem = "unknown grant";
  }
  if (!problem.empty()) return refuse("invalid_grant", "AADSTS50126: " + problem);
  nlohmann::json body = {{"access_token", absl::StrCat("token-", ++issued_)},
                         {"expires_in", expires_in_}};
  // Only a code exchange hands out a refresh token; a refresh answer carries just a new access
  // token.
  if (grant == "authorization_code") body["refresh_token"] = "refresh-1";
  return Json(request, http::status::ok, body);
}

}  // namespace ks::testing
