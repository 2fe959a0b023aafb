#include "certs/fixtures.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ks::certs::testing {
namespace {

std::filesystem::path Make() {
  const char* binary_dir = std::getenv("KS_TEST_BINARY_DIR");
  const std::filesystem::path base = binary_dir != nullptr ? std::filesystem::path(binary_dir)
                                                           : std::filesystem::temp_directory_path();
  const std::filesystem::path dir = base / "certs-fixtures";
  // Tests run in parallel processes: one makes the files while the others wait on the lock.
  const std::string lock_path = (base / "certs-fixtures.lock").string();
  const int lock = ::open(lock_path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  if (lock < 0 || ::flock(lock, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + lock_path);
  if (!std::filesystem::exists(dir / "done")) {
    std::filesystem::remove_all(dir);
    const std::string script = std::string(KS_SOURCE_DIR) + "/tests/certs/fixtures/make.sh";
    if (Run("'" + script + "' '" + dir.string() + "'") != 0) {
      ::close(lock);
      throw std::runtime_error("making the certificate fixtures failed");
    }
    std::ofstream(dir / "done") << "made\n";
  }
  ::close(lock);
  return dir;
}

}  // namespace

const std::filesystem::path& FixtureDir() {
  static const std::filesystem::path dir = Make();
  return dir;
}

std::string Fixture(std::string_view name) {
  std::ifstream in(FixtureDir() / name, std::ios::binary);
  if (!in) throw std::runtime_error("no fixture " + std::string(name));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int Run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace ks::certs::testing
