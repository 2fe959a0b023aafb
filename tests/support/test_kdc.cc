/*
 * Builds a Kerberos realm from files in a temporary folder and runs krb5kdc on them as a child
 * process. The constructor picks a port, writes both configuration files, creates the database and
 * only then starts the KDC; a failed start is retried with a new port and rewritten files, while
 * the database is kept. Principals are added through kadmin.local, which opens the database itself
 * and does not go through the KDC's port. The destructor stops the child and waits for it.
 */
#include "support/test_kdc.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "support/loopback_port.h"

extern char** environ;

namespace ks::testing {
namespace {

namespace fs = std::filesystem;

constexpr auto kStartTimeout = std::chrono::seconds(60);
constexpr int kStartAttempts = 3;
constexpr const char* kKdc = "/usr/sbin/krb5kdc";

bool Accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
  ::close(fd);
  return ok;
}

// Makes one shell word of `s`. Between single quotes only the quote itself is special, so it is
// written as close, escaped quote, reopen: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A file that cannot be opened gives an empty string, so an error message can include a log that
// was never written.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file);
  out << text;
  // Flushing here brings a write error to light; the stream's destructor would swallow it.
  if (!out.flush()) throw KdcError("cannot write " + file.string());
}

}  // namespace

TestKdc::TestKdc(std::string realm) : realm_(std::move(realm)) {
  port_ = FreeLoopbackPort();
  WriteFiles();
  const fs::path log = dir() / "setup.log";
  // With -s the master key goes to a stash file, from which the KDC reads it at start without
  // asking for a password.
  const std::string create =
      Env() + "/usr/sbin/kdb5_util -r " + realm_ + " create -s -P ks-test-master";
  if (std::system((create + " >" + Quote(log.string()) + " 2>&1").c_str()) != 0) {
    throw KdcError("kdb5_util could not create the realm " + realm_ + ":\n" + ReadAll(log));
  }
  // Another process may take the free port before the KDC binds it: try a few ports.
  for (int attempt = 1;; ++attempt) {
    try {
      Start();
      return;
    } catch (const KdcError&) {
      // Attempts 1 and 2 are followed by a new port; the third failure is rethrown. A start that
      // timed out counts too, so giving up can take about three minutes.
      if (attempt == kStartAttempts) throw;
      port_ = FreeLoopbackPort();
      WriteFiles();
    }
  }
}

TestKdc::~TestKdc() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::string TestKdc::Env() const {
  return "KRB5_CONFIG=" + Quote(krb5_conf()) +
         " KRB5_KDC_PROFILE=" + Quote((dir() / "kdc.conf").string()) + " ";
}

// Both files carry the port, so they must be written again whenever port_ changes.
void TestKdc::WriteFiles() {
  const std::string d = dir().string();
  const std::string listen = "127.0.0.1:" + std::to_string(port_);
  WriteText(dir() / "kdc.conf", "[kdcdefaults]\n kdc_listen = " + listen +
                                    "\n kdc_tcp_listen = " + listen + "\n[realms]\n " + realm_ +
                                    " = {\n  database_name = " + d + "/principal\n" +
                                    "  key_stash_file = " + d + "/stash\n  acl_file = " + d +
                                    "/kadm5.acl\n }\n[logging]\n kdc = FILE:" + d + "/kdc.log\n");
  // TCP only: the test waits for the KDC's TCP port, and loopback TCP never loses a reply.
  WriteText(dir() / "krb5.conf",
            "[libdefaults]\n default_realm = " + realm_ +
                "\n dns_lookup_kdc = false\n dns_lookup_realm = false\n rdns = false\n" +
                " udp_preference_limit = 1\n[realms]\n " + realm_ + " = {\n  kdc = " + listen +
                "\n }\n");
}

void TestKdc::Admin(const std::string& query, const std::string& success) {
  const fs::path log = dir() / "admin.log";
  const std::string command = Env() + "/usr/sbin/kadmin.local -r " + realm_ + " -q " + Quote(query);
  const int status = std::system((command + " >" + Quote(log.string()) + " 2>&1").c_str());
  // The shell's ">" empties the log on each call, so this text belongs to the present query alone.
  const std::string output = ReadAll(log);
  // kadmin.local exits with 0 after a failed query: its output tells.
  if (status != 0 || output.find(success) == std::string::npos) {
    throw KdcError("kadmin.local failed in " + realm_ + " on \"" + query + "\":\n" + output);
  }
}

void TestKdc::AddWithKeytab(const std::string& name, const fs::path& keytab) {
  Admin("addprinc -randkey " + name, "\" created.");
  // This step fixes the final keys: ktadd without -norandkey gives the principal new random ones
  // as it exports them.
  Admin("ktadd -k " + keytab.string() + " " + name, "added to keytab");
}

void TestKdc::AddWithPassword(const std::string& name, const std::string& password) {
  Admin("addprinc -pw " + password + " " + name, "\" created.");
}

void TestKdc::Start() {
  // Everything the child needs is made before fork: after it only exec-safe calls are made.
  const std::string config = "KRB5_CONFIG=" + krb5_conf();
  const std::string profile = "KRB5_KDC_PROFILE=" + (dir() / "kdc.conf").string();
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  env.push_back(const_cast<char*>(config.c_str()));
  env.push_back(const_cast<char*>(profile.c_str()));
  // execve needs the closing null. The vector holds pointers only, so config and profile must live
  // until the child has called it.
  env.push_back(nullptr);
  const std::string realm_flag = realm_;
  const std::string out = (dir() / "kdc.out").string();
  // With -n krb5kdc stays in the foreground, so the forked pid is the KDC itself and can be
  // signalled and waited for.
  char* argv[] = {const_cast<char*>(kKdc), const_cast<char*>("-n"), const_cast<char*>("-r"),
                  const_cast<char*>(realm_flag.c_str()), nullptr};
  const pid_t pid = ::fork();
  if (pid < 0) throw KdcError("cannot start krb5kdc");
  if (pid == 0) {
    // The KDC goes with the test, even when the test is killed.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    ::execve(kKdc, argv, env.data());
    ::_exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (!Accepts(port_)) {
    int status = 0;
    // A child that has already exited, say because the port was taken or execve failed, ends the
    // wait at once instead of at the deadline.
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      throw KdcError("krb5kdc for " + realm_ + " stopped at start:\n" + ReadAll(out) +
                     ReadAll(dir() / "kdc.log"));
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      throw KdcError("krb5kdc for " + realm_ + " did not listen within a minute:\n" +
                     ReadAll(dir() / "kdc.log"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Set last: both failure paths above have already reaped their child, so a retry begins with
  // none left over.
  pid_ = pid;
}

}  // namespace ks::testing
