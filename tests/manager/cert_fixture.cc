/*
 * Prepares certificate files, CA-signed certificates and a locked folder for tests, using real
 * files and the real openssl program. The signing helper keeps its CA in the caller's folder, so
 * later calls with the same folder reuse it, while the request, extension and result files are
 * overwritten each time. Failures are thrown as exceptions, except while the folder is being
 * unlocked, where they are ignored so that cleanup can go on.
 */
#include "manager/cert_fixture.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "base/files.h"
#include "certs/generate.h"

namespace ks::manager::testing {
namespace fs = std::filesystem;

PairFiles WritePairFiles(const fs::path& dir, std::string_view stem, const certs::Bundle& bundle) {
  PairFiles files{(dir / (std::string(stem) + ".pem")).string(),
                  (dir / (std::string(stem) + ".key")).string()};
  WriteFileAtomic(files.cert, certs::CertPem(bundle), fs::perms(0644));
  WriteFileAtomic(files.key, certs::KeyPem(bundle.key.get()));
  return files;
}

certs::CertPtr SignedByTestCa(const fs::path& dir, EVP_PKEY* key,
                              const std::vector<std::string>& names, int days) {
  const fs::path ca_cert = dir / "test-ca.pem";
  const fs::path ca_key = dir / "test-ca.key";
  const std::string quiet = " >/dev/null 2>&1";
  // Only the certificate is looked for, and the key is taken to be beside it.
  if (!fs::exists(ca_cert) &&
      std::system(("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 30 "
                   "-subj /CN=Test-CA -keyout " +
                   ca_key.string() + " -out " + ca_cert.string() + quiet)
                      .c_str()) != 0) {
    throw std::runtime_error("openssl could not make the test CA");
  }
  const fs::path csr = dir / "request.csr";
  const fs::path signed_cert = dir / "signed.pem";
  const fs::path extensions = dir / "extensions.cnf";
  std::string sans = "subjectAltName=";
  // For the names a and b this gives "subjectAltName=DNS:a,DNS:b". The names go through an
  // extension file because `openssl x509 -req` does not by default copy the extensions a request
  // asks for.
  for (size_t index = 0; index < names.size(); ++index) {
    sans += (index ? ",DNS:" : "DNS:") + names[index];
  }
  WriteFileAtomic(csr, certs::NewCsr(key, names, {}));
  WriteFileAtomic(extensions, sans + "\n");
  const std::string sign = "openssl x509 -req -in " + csr.string() + " -CA " + ca_cert.string() +
                           " -CAkey " + ca_key.string() + " -CAcreateserial -days " +
                           std::to_string(days) + " -extfile " + extensions.string() + " -out " +
                           signed_cert.string() + quiet;
  if (std::system(sign.c_str()) != 0) throw std::runtime_error("openssl could not sign: " + sign);
  // The result is parsed into memory, so the caller's certificate stays valid when a later call
  // overwrites signed.pem.
  std::vector<certs::CertPtr> out = certs::ParseCertificates("cert", ReadFile(signed_cert));
  if (out.empty()) throw std::runtime_error("the test CA signed nothing");
  return std::move(out.front());
}

UnwritableFolder::UnwritableFolder(fs::path dir) : dir_(std::move(dir)) {
  fs::permissions(dir_, fs::perms(0555), fs::perm_options::replace);
  if (::geteuid() != 0) return;
  UniqueFd fd(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  int flags = 0;
  if (!fd.valid() || ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0) {
    throw std::runtime_error("cannot read the flags of " + dir_.string());
  }
  // The flag is added to those already set, because FS_IOC_SETFLAGS replaces the whole set.
  flags |= FS_IMMUTABLE_FL;
  if (::ioctl(fd.get(), FS_IOC_SETFLAGS, &flags) != 0) {
    throw std::runtime_error("cannot make " + dir_.string() + " immutable for root");
  }
  immutable_ = true;
}

UnwritableFolder::~UnwritableFolder() {
  // The flag must go first: an immutable folder refuses a mode change, and the temporary folder
  // around it could not be deleted.
  if (immutable_) {
    UniqueFd fd(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int flags = 0;
    if (fd.valid() && ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd.get(), FS_IOC_SETFLAGS, &flags);
    }
  }
  // The error_code overload keeps a failure from throwing out of the destructor.
  std::error_code ignored;
  fs::permissions(dir_, fs::perms(0700), fs::perm_options::replace, ignored);
}

}  // namespace ks::manager::testing
