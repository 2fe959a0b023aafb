// File: manager/cert_cli.h
//
// The certificate operations of `manage cert`, run from a console on the server in a process of
// their own, as the account the Manager runs as: `Show` prints the certificate state, `Install`
// checks, stores and starts applying a certificate (the Manager finishes the change at its next
// start), `Csr` makes a key and a request that wait on the server, and `LastRun` follows the
// change. Each operation opens the Manager's database and closes it before it returns; no busy
// slot is taken (the running Manager's slot lives in its own process).
//
// Not thread-safe: one command uses one CertCli.
//
// Example:
//   CertCli cli(settings, "/etc/kestrane/kestrane.env", template_text, "kestrane manage cert
//   show"); cli.Show(std::cout);
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "certs/describe.h"
#include "certs/validate.h"
#include "manager/cert_request.h"
#include "manager/cert_store.h"
#include "settings/settings.h"

namespace ks::manager {

// What `install` is given; paths not given are empty.
struct CertInput {
  std::string cert;
  std::string chain;
  std::string key;
  std::string pfx;
  std::string password;  // the PFX's password or the key's passphrase
  std::string names;
};

class CertCli {
 public:
  // `actor` labels the audit rows and records: the executable name, " manage cert " and the
  // verb. `program` is named in the advice for an unwritable settings file.
  CertCli(settings::Settings s, std::string config_file, std::string settings_template,
          std::string actor, std::string program = "");

  // Prints the certificate state. Throws a reload or open failure.
  void Show(std::ostream& out) const;
  // Checks, stores and starts applying the certificate; the new run. `report` receives the
  // check's report once the check ran, also when the install is then refused. Throws the
  // refusal texts of the command line (see the header of cert_cli.cc).
  CertRun Install(const CertInput& input, certs::Report* report = nullptr) const;
  // Makes a waiting request; its PEM and record.
  MadeRequest Csr(const std::string& names, const std::string& key_type) const;
  // The run of the state file, or nothing. Opens no database.
  std::optional<CertRun> LastRun() const;

 private:
  settings::Settings s_;
  std::string config_file_;
  std::string settings_template_;
  std::string actor_;
  std::string program_;
};

// The certificate lines of `show`: subject, names, issuer, validity, key and chain.
void DescribeCert(std::ostream& out, const certs::Info& info);

}  // namespace ks::manager
