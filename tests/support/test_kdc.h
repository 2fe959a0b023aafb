// File: support/test_kdc.h
//
// A Kerberos realm for tests: Debian's MIT krb5-kdc with a fresh database in a temporary
// folder, listening on a free loopback port, with its own krb5.conf for clients. The realm's
// principals are added with kadmin.local; keys of principals made with a random key can be
// written to keytab files. A KDC that cannot be set up or started throws KdcError with its
// log, so the asking test fails loudly; nothing is skipped.
//
// The KDC and the admin tools run as child processes whose own environment names the realm's
// files; the test process's environment is never changed.
//
// Example:
//   ks::testing::TestKdc kdc("ALPHA.TEST");
//   kdc.AddWithKeytab("alice", kdc.dir() / "alice.keytab");
//   kdc.AddWithPassword("bob", "secret");
//   std::string conf = kdc.krb5_conf();   // kdc = 127.0.0.1:<port>, default_realm ALPHA.TEST
//
// Thread-safety: set a realm up from one thread; its files may then be read from any.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/temp_dir.h"

namespace ks::testing {

class KdcError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TestKdc {
 public:
  explicit TestKdc(std::string realm);
  ~TestKdc();
  TestKdc(const TestKdc&) = delete;
  TestKdc& operator=(const TestKdc&) = delete;

  const std::string& realm() const { return realm_; }
  int port() const { return port_; }
  const std::filesystem::path& dir() const { return dir_.path(); }
  // The clients' krb5.conf of this realm.
  std::string krb5_conf() const { return (dir() / "krb5.conf").string(); }

  // A principal (written without the realm) with a random key, its keys written to `keytab`.
  void AddWithKeytab(const std::string& name, const std::filesystem::path& keytab);
  // A principal (written without the realm) with a password.
  void AddWithPassword(const std::string& name, const std::string& password);

 private:
  void WriteFiles();
  // Runs one kadmin.local query; its output must hold `success`.
  void Admin(const std::string& query, const std::string& success);
  void Start();
  std::string Env() const;

  std::string realm_;
  TempDir dir_;
  int port_ = 0;
  pid_t pid_ = 0;
};

}  // namespace ks::testing
