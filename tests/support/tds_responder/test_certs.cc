/*
 * Runs the openssl command line to fill a temporary folder with keys and certificates. The
 * constructor makes the two self-signed CAs first, because Sign needs the "ca" key and certificate
 * on disk. Each file is named by a stem plus an extension, which is how the header's accessors
 * find it again.
 */
#include "support/tds_responder/test_certs.h"

#include <fstream>
#include <stdexcept>
#include <vector>

#include "base/run_command.h"

namespace ks::testing {
namespace {

void Openssl(std::vector<std::string> args) {
  args.insert(args.begin(), "openssl");
  const CommandResult result = RunCommand(args);
  if (result.exit_code != 0) throw std::runtime_error("openssl failed: " + result.output);
}

// A new P-256 key, unencrypted, for `req`.
std::vector<std::string> WithNewKey(std::vector<std::string> args) {
  args.insert(args.end(), {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"});
  return args;
}

}  // namespace

const TestCerts& TestCerts::Shared() {
  // Destroyed at exit, which removes the folder.
  static const TestCerts certs;
  return certs;
}

TestCerts::TestCerts() {
  for (const std::string ca : {"ca", "stranger"}) {
    Openssl(WithNewKey({"req", "-x509", "-days", "2", "-subj", "/CN=" + ca, "-keyout",
                        Path(ca) + ".key", "-out", Path(ca) + ".pem"}));
  }
  Sign("loopback", "IP:127.0.0.1");
  Sign("other", "DNS:db.other.test");
}

// Makes a key and a request, then the certificate. The alternative names come from the .cnf file
// at the signing step; the request carries only the subject.
void TestCerts::Sign(const std::string& stem, const std::string& names) const {
  std::ofstream(Path(stem) + ".cnf") << "subjectAltName=" << names << "\n";
  Openssl(WithNewKey({"req", "-subj", "/CN=" + stem, "-keyout", Path(stem) + ".key", "-out",
                      Path(stem) + ".csr"}));
  Openssl({"x509", "-req", "-days", "2", "-in", Path(stem) + ".csr", "-CA", ca(), "-CAkey",
           Path("ca") + ".key", "-CAcreateserial", "-extfile", Path(stem) + ".cnf", "-out",
           Path(stem) + ".pem"});
}

}  // namespace ks::testing
