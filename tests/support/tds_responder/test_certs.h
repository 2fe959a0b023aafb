// File: support/tds_responder/test_certs.h
//
// Certificates for the scripted SQL Server's TLS, made with openssl in a temporary folder: two
// test CAs ("ca" and "stranger"), and server certificates the first signed for the loopback
// address ("loopback") and for another host name only ("other").
//
// Example:
//   const TestCerts& certs = TestCerts::Shared();
//   TdsResponder server("secret", certs.Server("loopback"));  // clients trust certs.ca()
#pragma once

#include <string>

#include "support/tds_responder/tds_responder.h"
#include "support/temp_dir.h"

namespace ks::testing {

class TestCerts {
 public:
  // Made once per test program, on first use; throws when openssl fails.
  static const TestCerts& Shared();

  std::string ca() const { return Path("ca") + ".pem"; }
  std::string stranger() const { return Path("stranger") + ".pem"; }
  TdsTls Server(const std::string& stem) const {
    return {Path(stem) + ".pem", Path(stem) + ".key"};
  }

 private:
  TestCerts();
  std::string Path(const std::string& stem) const { return (dir_ / stem).string(); }
  void Sign(const std::string& stem, const std::string& names) const;

  TempDir dir_;
};

}  // namespace ks::testing
