// File: live/entra/fake_entra.h
//
// A fake Microsoft Entra ID on 127.0.0.1 for the token client's tests: the token endpoint of
// every tenant (client secret, client certificate assertion checked with the certificate's
// public key, user name and password, authorisation code with PKCE, refresh token) and the
// instance metadata endpoint. It records what each request carried.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "live/entra/entra_auth.h"
#include "support/http_server.h"

namespace ks::testing {

struct SeenRequest {
  std::string method;
  std::string path;                           // without the query
  std::map<std::string, std::string> fields;  // the form's or the query's
  std::string metadata_header;
};

class FakeEntra {
 public:
  static constexpr const char* kSecret = "s3cret value&more";
  static constexpr const char* kClientId = "app-1234";
  static constexpr const char* kUser = "ada@example.org";
  static constexpr const char* kPassword = "pa55 word";

  FakeEntra();

  // Endpoints pointing at this server.
  live::entra::Endpoints endpoints() const;
  // A client that never goes through a proxy.
  static std::shared_ptr<const llm::HttpClient> Client();

  // The certificate (PEM) whose key signs the assertions the server accepts.
  void TrustCertificate(const std::string& pem);
  // The seconds every token is said to last.
  void SetExpiresIn(int seconds);
  // Makes every token request fail with this OAuth error and description.
  void RefuseWith(std::string error, std::string description);

  std::vector<SeenRequest> seen() const;

 private:
  HttpResponse Handle(const HttpRequest& request);
  HttpResponse Token(const SeenRequest& seen);

  mutable std::mutex mu_;
  std::vector<SeenRequest> seen_;                  // guarded by mu_
  std::string trusted_pem_;                        // guarded by mu_
  int expires_in_ = 3600;                          // guarded by mu_
  std::string refuse_error_;                       // guarded by mu_
  std::string refuse_description_;                 // guarded by mu_
  std::map<std::string, std::string> challenges_;  // code -> PKCE challenge; guarded by mu_
  int issued_ = 0;                                 // guarded by mu_
  std::unique_ptr<LoopbackHttpServer> server_;
};

// A self-signed RSA certificate made with the openssl command, in the forms a service
// principal's certificate file may take.
struct TestCertificate {
  static constexpr const char* kPassword = "pfx-pass";
  std::string cert_pem;
  std::filesystem::path pem;            // certificate and key, key unencrypted
  std::filesystem::path encrypted_pem;  // certificate and key encrypted with kPassword
  std::filesystem::path p12;            // PKCS#12 locked with kPassword
  std::filesystem::path cert_only;      // the certificate without its key
};
TestCertificate MakeTestCertificate(const std::filesystem::path& dir);

// A text's S256 PKCE challenge.
std::string PkceChallenge(const std::string& verifier);

}  // namespace ks::testing
