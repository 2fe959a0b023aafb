// The Manager's settings page over loopback: what it shows of each setting, the refusals that
// leave the file untouched, a save in place with its copy and audit rows, concurrent saves,
// and the Manager's own restart.
#include "manager/settings_page.h"

#include <absl/strings/match.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "base/files.h"
#include "brand/brand.h"
#include "manager/cert_apply.h"
#include "manager/signed_in_manager.h"
#include "support/eventually.h"
#include "support/scoped_env.h"
#include "syslogfwd/collector.h"

namespace ks::manager {
namespace {

using testing::ConsoleReply;
using testing::SignedInManager;

// The result points into `page`, so the parsed answer has to outlive it. A key the page lacks
// gives nullptr, and the tests dereference without a check, so they ask just for keys the page is
// known to list.
const nlohmann::json* SettingOf(const nlohmann::json& page, std::string_view key) {
  for (const nlohmann::json& s : page["settings"]) {
    if (s["key"] == key) return &s;
  }
  return nullptr;
}

// `changes` goes out as given, wrapped under one "changes" member, so a test can send a number or
// an empty object as easily as text. The call builds its own signed-in client, which lets several
// threads use it on one Manager.
ConsoleReply Put(SignedInManager& m, const nlohmann::json& changes) {
  return m.Client().Send("PUT", "/manager/api/settings",
                         nlohmann::json{{"changes", changes}}.dump());
}

// A socket that holds a loopback port for the life of the object.
class HeldPort {
 public:
  // The zeroed `sin_port` asks the kernel for a free port, and `getsockname` then reads back which
  // one it chose. Listening makes the port truly occupied, so a probe by another socket finds it
  // in use.
  HeldPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // `getsockname` reads this as the room it has and then writes the length used, so it must hold
    // the full size before the call.
    socklen_t size = sizeof a;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 1);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size);
    port_ = ntohs(a.sin_port);
  }
  ~HeldPort() { ::close(fd_); }
  int port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

TEST(SettingsPage, ShowsEachSettingWithItsSourceDefaultAndPendingChange) {
  // Set before the Manager is built, so that it is there when the settings are loaded, and
  // destroyed after it. The file gives the same key another value, which lets the test tell the
  // two sources apart.
  ks::testing::ScopedEnv env("KS_SYSLOG_LEVEL", "warn");
  SignedInManager m("# how many backups to keep\nKS_BACKUP_KEEP=9\nKS_SYSLOG_LEVEL=error\n");
  ASSERT_TRUE(m.Listening()) << m.run().console();
  ConsoleReply r = m.Client().Get("/manager/api/settings");
  ASSERT_EQ(r.status, 200) << r.body();
  const nlohmann::json page = r.Json();
  EXPECT_EQ(page["file"], m.file());
  EXPECT_TRUE(page["file_exists"].get<bool>());
  EXPECT_EQ(page["backup"], m.file() + ".bak");
  EXPECT_EQ(page["settings"].size(), settings::ServerItems().size());
  // Nothing is waiting yet, so no restart is asked for; the save at the end of this test changes
  // that.
  EXPECT_EQ(page["restart"], "");
  EXPECT_FALSE(page.contains("problem"));
  EXPECT_EQ(page["next"],
            (nlohmann::json{{"scheme", "http"},
                            {"host", "127.0.0.1"},
                            {"port", std::stoi(m.manager().cfg().manager_listen.substr(10))}}));

  const nlohmann::json& keep = *SettingOf(page, "KS_BACKUP_KEEP");
  EXPECT_EQ(keep["value"], "9");
  EXPECT_EQ(keep["source"], "file");
  EXPECT_EQ(keep["file_value"], "9");
  EXPECT_EQ(keep["group"], "backups");
  EXPECT_FALSE(keep["default"].get<std::string>().empty());
  const nlohmann::json& level = *SettingOf(page, "KS_SYSLOG_LEVEL");
  // The environment wins over the file: the value in force is "warn", while the file's "error" is
  // still reported beside it.
  EXPECT_EQ(level["source"], "environment");
  EXPECT_EQ(level["value"], "warn");
  EXPECT_EQ(level["file_value"], "error");
  const nlohmann::json& hours = *SettingOf(page, "KS_SESSION_HOURS");
  // This key is in neither the file nor the environment, so the page gives its default and leaves
  // `file_value` out instead of sending it empty.
  EXPECT_EQ(hours["source"], "default");
  EXPECT_FALSE(hours.contains("file_value"));
  EXPECT_FALSE(hours.contains("pending"));

  // One key of each kind of restart goes into a single save. The spaces around 24 are there to be
  // trimmed before the value is stored.
  ConsoleReply saved = Put(m, {{"KS_SESSION_HOURS", "  24 "}, {"KS_SYSLOG_FACILITY", "local3"}});
  ASSERT_EQ(saved.status, 200) << saved.body();
  const nlohmann::json after = saved.Json();
  EXPECT_EQ((*SettingOf(after, "KS_SESSION_HOURS"))["value"], "24");
  EXPECT_EQ((*SettingOf(after, "KS_SESSION_HOURS"))["pending"], "app");
  EXPECT_EQ((*SettingOf(after, "KS_SYSLOG_FACILITY"))["pending"], "manager");
  // One change waits for the app and one for the Manager. The page sums them up as a restart of
  // the Manager, not of the app alone.
  EXPECT_EQ(after["restart"], "manager");
}

// Each refusal names its reason, and the file stays as it was, with no copy made.
TEST(SettingsPage, RefusalsLeaveTheFileUntouched) {
  ks::testing::ScopedEnv env("KS_SYSLOG_ADDR", "127.0.0.1:6514");
  SignedInManager m("KS_BACKUP_KEEP=9\n");
  ASSERT_TRUE(m.Listening()) << m.run().console();
  const std::string before = ReadFile(m.file());
  // Must live until the loop below has ended, since the KS_LISTEN case relies on this port being
  // taken.
  HeldPort held;
  const std::string app_port = std::to_string(m.app_port());
  struct Case {
    nlohmann::json changes;
    std::string code;
    std::string detail;  // a part of it
  };
  // A braced list of pairs that start with a string becomes a JSON object, so {{"KS_NOPE", "1"}}
  // is an object with one member. The last case joins an acceptable facility with a bad transport:
  // one bad key refuses the whole request, and the good one is not written either.
  const Case cases[] = {
      {nlohmann::json::object(), "KS3-5002", "no change"},
      {{{"KS_NOPE", "1"}}, "KS3-5010", "KS_NOPE is not a server setting the Manager changes"},
      {{{"KS_DATA_DIR", "/elsewhere"}},
       "KS3-5010",
       "KS_DATA_DIR is not changed here: the files in it must move with it. Stop the service, "
       "move them, change KS_DATA_DIR in the settings file by hand"},
      {{{"KS_LOG_DIR", ""}}, "KS3-5010", "KS_LOG_DIR is not changed here"},
      {{{"KS_BACKUP_KEEP", "many"}}, "KS3-5010", ""},
      {{{"KS_BACKUP_KEEP", 3}}, "KS3-5002", "KS_BACKUP_KEEP must be a text"},
      // Refused even when the new value equals the environment's.
      {{{"KS_SYSLOG_ADDR", "127.0.0.1:6514"}},
       "KS3-5011",
       "KS_SYSLOG_ADDR is set in the environment of the "},
      {{{"KS_MANAGER_LISTEN", ":" + app_port}},
       "KS3-5010",
       "and KS_MANAGER_LISTEN (:" + app_port + ") name the same port: " + brand::Current().product +
           " and its Manager each need their own"},
      {{{"KS_LISTEN", "127.0.0.1:" + std::to_string(held.port())}},
       "KS3-5010",
       "KS_LISTEN=127.0.0.1:" + std::to_string(held.port()) + ": port " +
           std::to_string(held.port()) + " is in use by another program on this server"},
      {{{"KS_SYSLOG_FACILITY", "local3"}, {"KS_SYSLOG_TRANSPORT", "pigeon"}},
       "KS3-5010",
       "KS_SYSLOG_TRANSPORT"},
  };
  for (const Case& c : cases) {
    ConsoleReply r = Put(m, c.changes);
    EXPECT_EQ(r.Code(), c.code) << c.changes.dump() << " " << r.body();
    // An empty `detail` is contained in any text, so the case that sets KS_BACKUP_KEEP to "many"
    // checks the code alone.
    EXPECT_TRUE(absl::StrContains(r.Detail(), c.detail)) << r.Detail();
    // Compared after each case and not once at the end, so that a write is pinned on the request
    // that made it.
    EXPECT_EQ(ReadFile(m.file()), before) << c.changes.dump();
  }
  EXPECT_FALSE(std::filesystem::exists(m.file() + ".bak"));
  // "settings." is matched as the start of the action, so this covers every kind of settings row,
  // not just "settings.change".
  EXPECT_TRUE(m.store().AuditRows("", "settings.", 10).empty());
}

TEST(SettingsPage, SavesInPlaceWithACopyAndOneAuditRowPerKey) {
  // The comment line is part of the test: it has to keep its place above the key when the key is
  // edited.
  SignedInManager m("# how many backups to keep\nKS_BACKUP_KEEP=9\n");
  ASSERT_TRUE(m.Listening()) << m.run().console();
  const std::string before = ReadFile(m.file());

  // Values equal to the file's, and an empty value for a key the file lacks, are no change.
  ConsoleReply same = Put(m, {{"KS_BACKUP_KEEP", " 9"}, {"KS_SESSION_HOURS", ""}});
  ASSERT_EQ(same.status, 200) << same.body();
  // The request is answered with 200 though nothing was written. That no copy exists yet also
  // proves that the copy checked further down comes from the second save.
  EXPECT_FALSE(std::filesystem::exists(m.file() + ".bak"));

  // An empty value takes a key out of the file, back to its default. A key the file lacks is
  // added, here as 45 without the spaces around it.
  ConsoleReply r = Put(m, {{"KS_BACKUP_KEEP", ""}, {"KS_RESULT_TTL_MINUTES", " 45 "}});
  ASSERT_EQ(r.status, 200) << r.body();
  EXPECT_EQ(ReadFile(m.file() + ".bak"), before);
  const std::string now = ReadFile(m.file());
  // The line is commented out where it stands and not deleted, so the old value can still be read
  // and the note above it keeps its meaning.
  EXPECT_TRUE(absl::StrContains(now, "# how many backups to keep\n#KS_BACKUP_KEEP=9\n")) << now;
  EXPECT_TRUE(absl::StrContains(now, "\nKS_RESULT_TTL_MINUTES=45\n")) << now;

  // Two changed keys give two rows. The earlier save that changed nothing left none, or the count
  // would be higher.
  std::vector<AuditEntry> rows = m.store().AuditRows("", "settings.change", 10);
  ASSERT_EQ(rows.size(), 2u);
  // Newest first: the keys were written in ascending order.
  EXPECT_EQ(rows[1].target, "KS_BACKUP_KEEP");
  EXPECT_EQ(rows[0].target, "KS_RESULT_TTL_MINUTES");
  // "(default)" stands in for the missing value when a key leaves the file, and likewise as "from"
  // when a key is new to it. "apply" says which process has to restart before the change counts.
  EXPECT_EQ(
      rows[1].detail,
      (nlohmann::json{{"from", "9"}, {"to", "(default)"}, {"apply", "app"}, {"file", m.file()}}));
  EXPECT_EQ(rows[0].detail["from"], "(default)");
  EXPECT_EQ(rows[0].detail["to"], "45");
  EXPECT_EQ(rows[0].actor, "manager");
}

// Twenty saves at once, each of its own key, all reach the file.
TEST(SettingsPage, ConcurrentSavesOfDifferentKeysKeepEveryOne) {
  SignedInManager m;
  ASSERT_TRUE(m.Listening()) << m.run().console();
  // Certificate and key in one file, twice, so that every mix of the two is a valid pair.
  syslogfwd::testing::MakeSelfSigned(m.dir() / "c.pem", m.dir() / "k.pem");
  const std::string pair =
      ReadFile((m.dir() / "c.pem").string()) + ReadFile((m.dir() / "k.pem").string());
  WriteFileAtomic((m.dir() / "a.pem").string(), pair);
  WriteFileAtomic((m.dir() / "b.pem").string(), pair);
  const std::string a = (m.dir() / "a.pem").string(), b = (m.dir() / "b.pem").string();
  // Appended once the Manager is already listening, so it goes on running with the settings it
  // loaded, without TLS. The saves below then move one path at a time from a.pem to b.pem, in
  // whatever order the threads happen to run.
  std::ofstream(m.file(), std::ios::app)
      << "KS_TLS_CERT=" << a << "\nKS_TLS_KEY=" << a << "\nKS_SYSLOG_ADDR=127.0.0.1:6514\n"
      << "KS_SYSLOG_CERT=" << a << "\nKS_SYSLOG_KEY=" << a << "\n";
  // No entry repeats what the file already holds. Such a save would count as no change and write
  // no audit row, and the total of twenty at the end would fall short.
  const std::map<std::string, std::string> changes = {
      {"KS_BACKUP_HOURS", "6"},
      {"KS_BACKUP_KEEP", "4"},
      {"KS_QUESTIONS_PER_HOUR_USER", "11"},
      {"KS_QUESTIONS_PER_HOUR_POWER_USER", "22"},
      {"KS_QUESTIONS_PER_HOUR_ADMIN", "33"},
      {"KS_SESSION_HOURS", "5"},
      {"KS_MAX_UPLOAD_BYTES", "1048576"},
      {"KS_RESULT_TTL_MINUTES", "15"},
      {"KS_RESULT_MAX_MB", "64"},
      {"KS_TRUSTED_PROXIES", "10.0.0.0/8"},
      {"KS_SYSLOG_FACILITY", "local4"},
      {"KS_SYSLOG_LEVEL", "warn"},
      {"KS_SYSLOG_ADDR", "127.0.0.1:6515"},
      {"KS_SYSLOG_CA", b},
      {"KS_SYSLOG_CERT", b},
      {"KS_SYSLOG_KEY", b},
      {"KS_TLS_CERT", b},
      {"KS_TLS_KEY", b},
      {"KS_LISTEN", "127.0.0.1:" + std::to_string(testing::FreePort())},
      {"KS_MANAGER_LISTEN", "127.0.0.1:" + std::to_string(testing::FreePort())},
  };
  ASSERT_EQ(changes.size(), 20u);
  // Sized before the threads start, so nothing is reallocated under them. Each thread writes just
  // its own element, which needs no lock.
  std::vector<int> status(changes.size());
  {
    // The inner block matters: a `jthread` joins when it is destroyed, so all the saves have
    // finished before `status` and the file are read.
    std::vector<std::jthread> puts;
    size_t index = 0;
    for (const auto& [key, value] : changes) {
      // The index, key and value are copied into the lambda because the loop moves on to the next
      // entry while the thread may still be starting.
      puts.emplace_back([&m, &status, index, key = key, value = value] {
        status[index] = Put(m, {{key, value}}).status;
      });
      ++index;
    }
  }
  for (int s : status) EXPECT_EQ(s, 200);
  settings::Values file;
  settings::ReadEnvFile(m.file(), file);
  // If two saves both read the old file and then wrote it, the later one would drop the other's
  // key, and that key would show up here with a wrong value.
  for (const auto& [key, value] : changes) EXPECT_EQ(file[key], value) << key;
  // The limit of 50 lies above the expected 20, so surplus rows would be noticed too.
  EXPECT_EQ(m.store().AuditRows("", "settings.change", 50).size(), 20u);
}

TEST(SettingsPage, TheManagerRestartWaitsForTheBusySlotAndAValidFile) {
  SignedInManager m;
  ASSERT_TRUE(m.Listening()) << m.run().console();
  // The test takes the slot itself, as a running upgrade would, so the refusal can be checked
  // without one. Until `End` gives it back, the restart is refused.
  ASSERT_TRUE(m.manager().busy().Begin("upgrade"));
  EXPECT_EQ(m.Client().Post("/manager/api/manager/restart", nlohmann::json::object()).Code(),
            "KS3-5009");
  m.manager().busy().End();

  const std::string good = ReadFile(m.file());
  // The file is changed behind the running Manager's back. The restart has to check the file
  // first, because a Manager that stopped and could not load its settings again would leave no
  // page to mend them on.
  WriteFileAtomic(m.file(), good + "KS_BACKUP_KEEP=lots\n");
  ConsoleReply broken = m.Client().Post("/manager/api/manager/restart", nlohmann::json::object());
  EXPECT_EQ(broken.Code(), "KS3-5010");
  EXPECT_TRUE(absl::StartsWith(broken.Detail(),
                               "the Manager would not start with the settings file as it is: "
                               "settings: "))
      << broken.Detail();
  // The page is still served while the file is broken and reports what is wrong with it; with a
  // valid file the "problem" member is absent.
  EXPECT_TRUE(m.Client().Get("/manager/api/settings").Json().contains("problem"));

  WriteFileAtomic(m.file(), good);
  ConsoleReply r = m.Client().Post("/manager/api/manager/restart", nlohmann::json::object());
  ASSERT_EQ(r.status, 200) << r.body();
  EXPECT_TRUE(r.Json()["ok"].get<bool>());
  EXPECT_EQ(r.Json()["next"]["scheme"], "http");
  // The answer arrives while the Manager is still up, so it is checked first. `Join` then waits
  // for the run to end before its error is read.
  m.run().Join();
  EXPECT_TRUE(m.run().error() != nullptr);
  // A wanted restart leaves the run as an `ErrRestart`, so that type means success here and
  // another exception fails the test with its text.
  try {
    std::rethrow_exception(m.run().error());
  } catch (const ErrRestart&) {
  } catch (const std::exception& e) {
    ADD_FAILURE() << "Run ended with " << e.what();
  }
}

TEST(SettingsHelpers, AddressesAndAuditValues) {
  struct Case {
    std::string listen;
    bool tls;
    std::string scheme, host;
    int port;
  };
  const Case cases[] = {
      {"127.0.0.1:8931", false, "http", "127.0.0.1", 8931},
      {":8931", true, "https", "", 8931},
      {"0.0.0.0:1", false, "http", "", 1},
      {"[::]:443", false, "http", "", 443},
      {"not-an-address", false, "http", "", 0},
  };
  for (const Case& c : cases) {
    ManagerAddress a = AddressOf(c.listen, c.tls);
    EXPECT_EQ(a.scheme, c.scheme) << c.listen;
    EXPECT_EQ(a.host, c.host) << c.listen;
    EXPECT_EQ(a.port, c.port) << c.listen;
  }
  settings::Item plain, secret;
  secret.secret = true;
  // Three treatments: an empty value reads as the default, an item marked secret is masked whole,
  // and a plain item still has a password inside its text blanked while the name before it stays.
  EXPECT_EQ(AuditValue("", plain), "(default)");
  EXPECT_EQ(AuditValue("x", secret), "••••••••");
  EXPECT_EQ(AuditValue("PGPASSWORD=s3cret", plain), "PGPASSWORD=[REDACTED]");
  // The first argument is the program's full path, but the advice quotes just its last part,
  // "kestrane", as the command to type.
  EXPECT_EQ(SettingsNotWritable("/opt/ks/kestrane", "/etc/ks.env", "Permission denied"),
            "the Manager cannot write the settings file /etc/ks.env (Permission denied), so "
            "nothing was changed. Run \"kestrane service install\" again as root/Administrator "
            "(the settings and data are kept), or edit the file by hand");
}

}  // namespace
}  // namespace ks::manager
