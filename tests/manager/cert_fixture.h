// File: manager/cert_fixture.h (tests)
//
// Certificates for the certificate-store and apply tests: pairs written to files, a private
// test CA (made and used with the openssl command line) that signs what a request asked for,
// and a folder made unwritable even for root.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "certs/certs.h"

namespace ks::manager::testing {

struct PairFiles {
  std::string cert;
  std::string key;
};

// Writes the bundle's certificate and key as `dir`/`stem`.pem and `dir`/`stem`.key.
PairFiles WritePairFiles(const std::filesystem::path& dir, std::string_view stem,
                         const certs::Bundle& bundle);

// The certificate that a private CA made in `dir` signs for a request made with `key` for
// `names`, valid for `days`.
certs::CertPtr SignedByTestCa(const std::filesystem::path& dir, EVP_PKEY* key,
                              const std::vector<std::string>& names, int days = 30);

// Makes `dir` refuse new entries while the object lives: its mode drops to 0555 and, for root
// (whom modes do not stop), the file system's immutable flag is set. Throws when neither holds.
class UnwritableFolder {
 public:
  explicit UnwritableFolder(std::filesystem::path dir);
  ~UnwritableFolder();
  UnwritableFolder(const UnwritableFolder&) = delete;
  UnwritableFolder& operator=(const UnwritableFolder&) = delete;

 private:
  std::filesystem::path dir_;
  bool immutable_ = false;
};

}  // namespace ks::manager::testing
