/*
 * Reads files through POSIX descriptors and hashes streams with OpenSSL. OpenPlain and Sha256File
 * both open through OpenForReading and wrap the descriptor in a FileReader, which closes it;
 * Sha256Of pulls any Reader through a fixed buffer into a Sha256. Failures of the system calls
 * surface as IoError.
 */
#include "release/reader.h"

#include <absl/strings/str_format.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/errors.h"

namespace ks::release {
namespace {

constexpr size_t kChunk = 64 * 1024;

class FileReader : public Reader {
 public:
  FileReader(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~FileReader() override { ::close(fd_); }
  // The object owns its descriptor; a copy would close the same number twice.
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  size_t Read(char* buffer, size_t size) override {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, size);
      // May be fewer bytes than asked for; callers must loop until 0 and not take a short read for
      // the end.
      if (got >= 0) return static_cast<size_t>(got);
      if (errno != EINTR) Errorf<IoError>("read %s: %s", name_, std::strerror(errno));
    }
  }

 private:
  const int fd_;
  const std::string name_;
};

int OpenForReading(const std::filesystem::path& path) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) Errorf<IoError>("open %s: %s", path.string(), std::strerror(errno));
  return fd;
}

}  // namespace

std::unique_ptr<Reader> OpenPlain(const std::filesystem::path& path) {
  const int fd = OpenForReading(path);
  // The reader takes over the descriptor before the checks, so the throw below also closes it.
  auto reader = std::make_unique<FileReader>(fd, path.filename().string());
  struct stat opened {};
  struct stat named {};
  // fstat describes what was opened, lstat what the name stands for now. A link fails S_ISREG, and
  // a file swapped in under the same name differs in device or inode.
  if (::fstat(fd, &opened) != 0 || ::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
      opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
    Errorf<IoError>("%s is no longer a plain file", path.filename().string());
  }
  return reader;
}

struct Sha256::State {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~State() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  // If this throws, state_ is already built and its destructor frees the context.
  if (state_->ctx == nullptr || EVP_DigestInit_ex(state_->ctx, EVP_sha256(), nullptr) != 1) {
    throw Internal("SHA-256 is not available");
  }
}

Sha256::~Sha256() = default;

void Sha256::Add(std::string_view bytes) {
  EVP_DigestUpdate(state_->ctx, bytes.data(), bytes.size());
}

std::string Sha256::Hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(state_->ctx, digest, &size);
  std::string hex;
  // Two digits for each byte, zero-padded: 10 becomes "0a", so 32 bytes give 64 digits.
  for (unsigned int i = 0; i < size; ++i) hex += absl::StrFormat("%02x", digest[i]);
  return hex;
}

std::string Sha256Of(Reader& reader) {
  Sha256 sha;
  std::string buffer(kChunk, '\0');
  for (;;) {
    const size_t got = reader.Read(buffer.data(), buffer.size());
    if (got == 0) break;
    sha.Add(std::string_view(buffer.data(), got));
  }
  return sha.Hex();
}

std::string Sha256File(const std::filesystem::path& path) {
  // Follows links and accepts what open accepts, unlike OpenPlain; errors carry the full path.
  FileReader reader(OpenForReading(path), path.string());
  return Sha256Of(reader);
}

}  // namespace ks::release
