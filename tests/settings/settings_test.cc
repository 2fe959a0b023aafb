/*
 * Pins down how texts become typed settings and which source wins. Parse works on a map of texts,
 * fills in defaults and reports all problems in one InvalidArgument. Load starts from an env file,
 * lets the environment win over it and the caller's overrides win over both. CheckAddress and
 * ParseProxies are tested by themselves as well, with the odd forms of hosts and ranges. The
 * environment belongs to the whole process, so tests whose result depends on a variable set or
 * clear it through ScopedEnv before they call.
 */
#include "settings/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "base/errors.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace ks::settings {
namespace {

using ks::testing::ScopedEnv;

// Returns an empty text when Parse accepts the values. Exceptions of another type are not caught,
// so they fail the test that called.
std::string ParseError(const Values& values) {
  try {
    Parse(values);
  } catch (const InvalidArgument& e) {
    return e.what();
  }
  return "";
}

TEST(SettingsParse, EmptyMapGivesEveryDefault) {
  // ServerDataDir prefers this variable over the Linux folder, so a value left in the environment
  // would change both data_dir and log_dir below.
  ScopedEnv no_program_data("ProgramData", nullptr);
  Settings s = Parse({});
  EXPECT_EQ(s.listen, "127.0.0.1:8930");
  EXPECT_EQ(s.manager_listen, "127.0.0.1:8931");
  EXPECT_FALSE(s.manager_plain_http);
  EXPECT_TRUE(Parse({{"KS_MANAGER_PLAIN_HTTP", "1"}}).manager_plain_http);
  // The flag takes "True" as well as 1, though the message for a refused value such as "yes" names
  // just 1 and 0.
  EXPECT_TRUE(Parse({{"KS_MANAGER_PLAIN_HTTP", "True"}}).manager_plain_http);
  EXPECT_FALSE(Parse({{"KS_MANAGER_PLAIN_HTTP", "0"}}).manager_plain_http);
  EXPECT_EQ(s.data_dir, "/var/lib/kestrane-3");
  EXPECT_EQ(s.data_dir, ServerDataDir());
  EXPECT_EQ(s.log_dir, "/var/lib/kestrane-3/logs");
  EXPECT_EQ(s.ollama_url, "http://127.0.0.1:11434");
  EXPECT_EQ(s.model, "qwen3-coder-next:latest");
  EXPECT_EQ(s.embed_model, "nomic-embed-text");
  EXPECT_EQ(s.session_ttl, absl::Hours(12));
  // The three KS_QUESTIONS_PER_HOUR_ settings end up in one map, under the role's name in lower
  // case.
  EXPECT_EQ(s.questions_per_hour,
            (std::map<std::string, int64_t>{{"user", 60}, {"power_user", 200}, {"admin", 0}}));
  EXPECT_EQ(s.max_upload_bytes, 209715200);
  EXPECT_EQ(s.result_ttl, absl::Minutes(60));
  EXPECT_EQ(s.result_max_bytes, 512LL * 1048576);
  EXPECT_EQ(s.desktop_idle, absl::Minutes(10));
  EXPECT_EQ(s.backup_every, absl::Hours(24));
  EXPECT_EQ(s.backup_keep, 7);
  EXPECT_TRUE(s.trusted_proxies.empty());
  EXPECT_EQ(s.syslog_transport, "tls");
  EXPECT_EQ(s.syslog_facility, "local0");
  EXPECT_EQ(s.syslog_level, "info");
  EXPECT_EQ(s.tls_cert, "");
  EXPECT_EQ(s.syslog_addr, "");
}

TEST(SettingsParse, ConvertsUnitsAndPaths) {
  // The data folder is put into normal form first: "/srv/k/./data/" becomes /srv/k/data. The paths
  // below are built on that form, and so is log_dir, as KS_LOG_DIR is not given.
  Settings s = Parse({{"KS_DATA_DIR", "/srv/k/./data/"},
                      {"KS_SESSION_HOURS", "+3"},
                      {"KS_RESULT_TTL_MINUTES", "5"},
                      {"KS_RESULT_MAX_MB", "16"},
                      {"KS_DESKTOP_IDLE_MINUTES", "0"},
                      {"KS_BACKUP_HOURS", "0"},
                      {"KS_QUESTIONS_PER_HOUR_ADMIN", "0"},
                      {"KS_TRUSTED_PROXIES", "10.0.0.1, 192.168.7.9/16"}});
  EXPECT_EQ(s.session_ttl, absl::Hours(3));
  EXPECT_EQ(s.result_ttl, absl::Minutes(5));
  // The setting counts in units of 1048576 bytes, so 16 gives 16777216.
  EXPECT_EQ(s.result_max_bytes, 16 * 1048576);
  // Zero is a value of its own here and must not be taken for "not set", which would bring back
  // the defaults of 10 minutes and 24 hours.
  EXPECT_EQ(s.desktop_idle, absl::ZeroDuration());
  EXPECT_EQ(s.backup_every, absl::ZeroDuration());
  EXPECT_EQ(s.questions_per_hour.at("admin"), 0);
  EXPECT_EQ(s.log_dir, "/srv/k/data/logs");
  EXPECT_EQ(s.DbPath(), "/srv/k/data/app.db");
  EXPECT_EQ(s.VaultKeyPath(), "/srv/k/data/vault.key");
  EXPECT_EQ(s.FilesDir(), "/srv/k/data/files");
  EXPECT_EQ(s.ResultsDir(), "/srv/k/data/results");
  EXPECT_EQ(s.BackupDir(), "/srv/k/data/backups");
  EXPECT_EQ(s.TempDir(), "/srv/k/data/tmp");
  EXPECT_EQ(s.ManagerDir(), "/srv/k/data/manager");
  EXPECT_EQ(s.FirstAdminPasswordFile(), "/srv/k/data/initial-admin-password.txt");
  ASSERT_EQ(s.trusted_proxies.size(), 2u);
  EXPECT_EQ(s.trusted_proxies[0].String(), "10.0.0.1/32");
  EXPECT_EQ(s.trusted_proxies[1].String(), "192.168.0.0/16");
}

// All problems are joined with "; " in the order in which Parse makes its checks, so moving a
// check changes the message. The words differ from those of the editor's Check, which says "is out
// of range: from 1 to 720" where Parse says "must be at most 720".
TEST(SettingsParse, CollectsEveryProblemInOrder) {
  struct Case {
    Values values;
    std::string error;
  };
  // A number beyond 64 bits is reported as "not a whole number", while the largest 64-bit value
  // still parses and fails at the cap of 720. A minus sign is refused in the same words for the
  // question limit, even though ParseWholeNumber itself reads "-7". The pairs of certificate and
  // key are checked together: either one alone is a problem.
  const Case cases[] = {
      {{{"KS_SESSION_HOURS", "abc"}}, "settings: KS_SESSION_HOURS=\"abc\" is not a whole number"},
      {{{"KS_SESSION_HOURS", "0"}}, "settings: KS_SESSION_HOURS must be at least 1"},
      // The same cap as the settings editor's, from the file or the environment alike.
      {{{"KS_SESSION_HOURS", "721"}}, "settings: KS_SESSION_HOURS must be at most 720"},
      {{{"KS_SESSION_HOURS", "70000000"}}, "settings: KS_SESSION_HOURS must be at most 720"},
      {{{"KS_SESSION_HOURS", "9223372036854775807"}},
       "settings: KS_SESSION_HOURS must be at most 720"},
      {{{"KS_QUESTIONS_PER_HOUR_ADMIN", "-1"}},
       "settings: KS_QUESTIONS_PER_HOUR_ADMIN=\"-1\" is not a whole number"},
      {{{"KS_MAX_UPLOAD_BYTES", "99999999999999999999"}},
       "settings: KS_MAX_UPLOAD_BYTES=\"99999999999999999999\" is not a whole number"},
      {{{"KS_RESULT_TTL_MINUTES", "0"}, {"KS_BACKUP_KEEP", "0"}},
       "settings: KS_RESULT_TTL_MINUTES must be at least 1; KS_BACKUP_KEEP must be at least 1"},
      {{{"KS_BACKUP_KEEP", "1.5"}, {"KS_SESSION_HOURS", "x y"}},
       "settings: KS_SESSION_HOURS=\"x y\" is not a whole number; KS_BACKUP_KEEP=\"1.5\" is not a "
       "whole number"},
      {{{"KS_SYSLOG_TRANSPORT", "TLS"}},
       "settings: KS_SYSLOG_TRANSPORT=\"TLS\": one of tls, tcp, udp"},
      {{{"KS_SYSLOG_LEVEL", "debug"}},
       "settings: KS_SYSLOG_LEVEL=\"debug\": one of info, warn, error"},
      {{{"KS_SYSLOG_FACILITY", "local8"}},
       "settings: KS_SYSLOG_FACILITY=\"local8\": one of local0, local1, local2, local3, local4, "
       "local5, "
       "local6, local7, user, daemon, auth, authpriv"},
      {{{"KS_SYSLOG_ADDR", "collector"}},
       "settings: KS_SYSLOG_ADDR=\"collector\" must be host:port (for example 0.0.0.0:8930)"},
      {{{"KS_SYSLOG_CERT", "/c.pem"}},
       "settings: KS_SYSLOG_CERT and KS_SYSLOG_KEY must be set together"},
      {{{"KS_TLS_KEY", "/k.pem"}}, "settings: KS_TLS_CERT and KS_TLS_KEY must be set together"},
      {{{"KS_MANAGER_PLAIN_HTTP", "yes"}}, "settings: KS_MANAGER_PLAIN_HTTP=\"yes\": one of 1, 0"},
      {{{"KS_TRUSTED_PROXIES", "10.0.0.1,proxy.local"}},
       "settings: KS_TRUSTED_PROXIES: \"proxy.local\" is not an IP address or CIDR range"},
      {{{"KS_LISTEN", "host:70000"}, {"KS_MANAGER_LISTEN", "a b:1"}},
       "settings: KS_LISTEN=\"host:70000\": the port must be a number from 1 to 65535; "
       "KS_MANAGER_LISTEN=\"a b:1\": \"a b\" is not a host name or IP address"},
      // Problems keep the order of the checks, not of the map.
      {{{"KS_LISTEN", "nope"},
        {"KS_SESSION_HOURS", "0"},
        {"KS_TLS_CERT", "/c.pem"},
        {"KS_SYSLOG_LEVEL", "x"}},
       "settings: KS_SYSLOG_LEVEL=\"x\": one of info, warn, error; KS_TLS_CERT and KS_TLS_KEY must "
       "be set "
       "together; KS_LISTEN=\"nope\" must be host:port (for example 0.0.0.0:8930); "
       "KS_SESSION_HOURS must be "
       "at least 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(ParseError(c.values), c.error);
  }
}

TEST(SettingsParse, HugeNumbersDoNotWrapAround) {
  // Parse sets no upper limit for these two keys. The first value times 1048576 does not fit into
  // 64 bits and must stop at the largest int64_t; the backup interval must stay long, where a
  // wrapped product could turn out negative or tiny.
  Settings s = Parse(
      {{"KS_RESULT_MAX_MB", "9223372036854775807"}, {"KS_BACKUP_HOURS", "9223372036854775807"}});
  EXPECT_EQ(s.result_max_bytes, std::numeric_limits<int64_t>::max());
  EXPECT_GT(s.backup_every, absl::Hours(1));
}

TEST(SettingsCheckAddress, HostAndPort) {
  struct Case {
    std::string value;
    std::string problem;  // empty: accepted
  };
  // The port follows the one colon outside brackets, so an IPv6 address needs brackets: "::1:80"
  // could be split in several places and is refused for its form. An empty host is allowed, and so
  // is port 0. A backslash is doubled in the message because the value is shown quoted and
  // escaped.
  const Case cases[] = {
      {"127.0.0.1:8930", ""},
      {":8930", ""},
      {"localhost:0", ""},
      {"[::1]:8930", ""},
      {"[fe80::1%eth0]:443", ""},
      {"host:70000", "KS_LISTEN=\"host:70000\": the port must be a number from 1 to 65535"},
      {"host:", "KS_LISTEN=\"host:\": the port must be a number from 1 to 65535"},
      {"host:http", "KS_LISTEN=\"host:http\": the port must be a number from 1 to 65535"},
      {"host", "KS_LISTEN=\"host\" must be host:port (for example 0.0.0.0:8930)"},
      {"::1:80", "KS_LISTEN=\"::1:80\" must be host:port (for example 0.0.0.0:8930)"},
      {"[::1]", "KS_LISTEN=\"[::1]\" must be host:port (for example 0.0.0.0:8930)"},
      {"[::1:80", "KS_LISTEN=\"[::1:80\" must be host:port (for example 0.0.0.0:8930)"},
      {"[::1]:80:90", "KS_LISTEN=\"[::1]:80:90\" must be host:port (for example 0.0.0.0:8930)"},
      {"[::1]x:80", "KS_LISTEN=\"[::1]x:80\" must be host:port (for example 0.0.0.0:8930)"},
      {"my host:80", "KS_LISTEN=\"my host:80\": \"my host\" is not a host name or IP address"},
      {"a/b:80", "KS_LISTEN=\"a/b:80\": \"a/b\" is not a host name or IP address"},
      {"a\\b:80", "KS_LISTEN=\"a\\\\b:80\": \"a\\\\b\" is not a host name or IP address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The key given as first argument appears in the message, which is why each expected text
    // starts with KS_LISTEN.
    EXPECT_EQ(CheckAddress("KS_LISTEN", c.value).value_or(""), c.problem);
  }
}

TEST(ParseProxies, AddressesAndRanges) {
  struct Case {
    std::string text;
    std::vector<std::string> want;
  };
  // Empty pieces between commas are skipped, so an empty list is valid. An IPv4 address in IPv6
  // form becomes plain IPv4, and a zone such as %eth0 is dropped from a single address. With /60
  // the first three groups (48 bits) stay and 12 bits of the fourth, which are three hex digits:
  // 12ff becomes 12f0.
  const Case cases[] = {
      {"10.0.0.1, 192.168.0.0/16", {"10.0.0.1/32", "192.168.0.0/16"}},
      {"10.0.0.1,,", {"10.0.0.1/32"}},
      {"", {}},
      {" , ", {}},
      {"10.1.2.3/8", {"10.0.0.0/8"}},
      {"::ffff:10.0.0.5", {"10.0.0.5/32"}},
      {"fe80::1%eth0", {"fe80::1/128"}},
      {"2001:db8::77/32", {"2001:db8::/32"}},
      {"2001:db8:abcd:12ff::/60", {"2001:db8:abcd:12f0::/60"}},
      {"0.0.0.0/0", {"0.0.0.0/0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> got;
    for (const Prefix& p : ParseProxies(c.text)) got.push_back(p.String());
    EXPECT_EQ(got, c.want);
  }
  // Refused are a host name, a prefix longer than 32, an address of three parts, a leading zero,
  // an empty zone, a zone on IPv4, a zone together with a range, and a slash without a length. One
  // bad piece throws; it is not skipped as an empty one is.
  for (const char* bad : {"proxy.local", "10.0.0.1/33", "10.0.0/8", "10.0.0.01", "fe80::1%",
                          "10.0.0.1%eth0", "fe80::1%eth0/64", "1.2.3.4/"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ParseProxies(bad), InvalidArgument);
  }
}

// GoogleTest builds a new fixture for each test, so no test sees the env file of another.
class SettingsLoadTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& text) {
    std::string path = (dir_ / "kestrane.env").string();
    // Binary mode keeps line endings as given. The stream is a temporary and closes at the end of
    // this statement, so the text is on disk before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  ks::testing::TempDir dir_;
};

// A file that does not exist is no error: the defaults apply, and the path is still recorded in
// the result. The variable is cleared because it would win over the default.
TEST_F(SettingsLoadTest, MissingFileGivesDefaultsAndKeepsPath) {
  ScopedEnv no_listen("KS_LISTEN", nullptr);
  std::string path = (dir_ / "absent.env").string();
  Settings s = Load(path, {});
  EXPECT_EQ(s.file, path);
  EXPECT_EQ(s.listen, "127.0.0.1:8930");
}

// KS_MODEL shows the difference between empty and absent in the environment: the empty variable
// still hides "from-file", and the empty text then gives way to the default. KS_EMBED_MODEL is
// absent there, so the file's value stands. The unknown key KS_OTHER in the file causes no error.
TEST_F(SettingsLoadTest, EnvironmentWinsOverFileAndOverridesWinOverBoth) {
  std::string path =
      Write("KS_LISTEN=10.0.0.1:1\nKS_MODEL=from-file\nKS_EMBED_MODEL=file-embed\nKS_OTHER=x\n");
  ScopedEnv listen("KS_LISTEN", "10.0.0.2:2");
  ScopedEnv model("KS_MODEL", "");  // set but empty: hides the file's value
  ScopedEnv embed("KS_EMBED_MODEL", nullptr);
  // Names are matched with their case, so this variable must have no effect on KS_MODEL.
  ScopedEnv lower("ks_model", "ignored");
  Settings s = Load(path, {});
  EXPECT_EQ(s.listen, "10.0.0.2:2");
  EXPECT_EQ(s.model, "qwen3-coder-next:latest");
  EXPECT_EQ(s.embed_model, "file-embed");
  EXPECT_EQ(Load(path, {{"KS_LISTEN", "127.0.0.1:9"}}).listen, "127.0.0.1:9");
}

TEST_F(SettingsLoadTest, BadLinesAndBadValuesFail) {
  std::string path = Write("# fine\nKS_LISTEN=:1\nnot a setting\n");
  try {
    Load(path, {});
    FAIL() << "no error";
  } catch (const InvalidArgument& e) {
    EXPECT_EQ(std::string(e.what()), path + " line 3: expected KEY=value");
  }
  ScopedEnv hours("KS_SESSION_HOURS", "abc");
  // With an empty path no file is read, so the failure can come only from the variable set above.
  EXPECT_THROW(Load("", {}), InvalidArgument);
}

TEST_F(SettingsLoadTest, FileValueAndLookup) {
  std::string path = Write("KS_DATA_DIR=/srv/file\nKS_EMPTY=\n");
  ScopedEnv data_dir("KS_DATA_DIR", nullptr);
  EXPECT_EQ(FileValue(path, "KS_DATA_DIR"), "/srv/file");
  // An empty value in the file counts as no value, just like an absent key, a missing file or a
  // folder in its place.
  EXPECT_EQ(FileValue(path, "KS_EMPTY"), std::nullopt);
  EXPECT_EQ(FileValue(path, "KS_ABSENT"), std::nullopt);
  EXPECT_EQ(FileValue((dir_ / "absent").string(), "KS_DATA_DIR"), std::nullopt);
  EXPECT_EQ(FileValue(dir_.path().string(), "KS_DATA_DIR"), std::nullopt);  // a folder
  EXPECT_EQ(Lookup(path, "KS_DATA_DIR"), "/srv/file");
  EXPECT_EQ(Lookup("", "KS_DATA_DIR"), std::nullopt);
  // Set only now, so that the same Lookup call is seen to answer from the file before and from the
  // environment after.
  ScopedEnv env("KS_DATA_DIR", "/srv/env");
  EXPECT_EQ(Lookup(path, "KS_DATA_DIR"), "/srv/env");
}

TEST(SettingsMaxUploadBytes, EnvironmentOnlyWithFallback) {
  // A null pointer stands for an unset variable. Texts that are no number, zero and negative
  // numbers all fall back to the default without an error, whereas Parse throws on a text that is
  // no number.
  const std::pair<const char*, int64_t> cases[] = {{nullptr, 209715200}, {"", 209715200},
                                                   {"abc", 209715200},   {"0", 209715200},
                                                   {"-5", 209715200},    {"1048576", 1048576}};
  for (const auto& [value, want] : cases) {
    SCOPED_TRACE(value == nullptr ? "(unset)" : value);
    ScopedEnv env("KS_MAX_UPLOAD_BYTES", value);
    EXPECT_EQ(MaxUploadBytes(), want);
  }
}

TEST(SettingsDataDirs, WindowsVariablesThenLinuxFolders) {
  ScopedEnv local("LOCALAPPDATA", "/win/local");
  ScopedEnv program_data("ProgramData", "/win/programdata");
  EXPECT_EQ(DesktopDataDir(), "/win/local/Kestrane3");
  EXPECT_EQ(ServerDataDir(), "/win/programdata/Kestrane3");
  // The Windows variables come first in the search, so they have to be cleared before the Linux
  // folders can show. Objects are destroyed in reverse order, so these inner guards end before the
  // outer ones for the same names.
  ScopedEnv no_local("LOCALAPPDATA", nullptr);
  ScopedEnv no_program_data("ProgramData", nullptr);
  ScopedEnv xdg("XDG_DATA_HOME", "/home/u/.data");
  EXPECT_EQ(DesktopDataDir(), "/home/u/.data/kestrane-3");
  EXPECT_EQ(ServerDataDir(), "/var/lib/kestrane-3");
  // A relative XDG_DATA_HOME is ignored, and the folder is built from HOME with .local/share
  // instead.
  ScopedEnv relative_xdg("XDG_DATA_HOME", "relative");
  ScopedEnv home("HOME", "/home/u");
  EXPECT_EQ(DesktopDataDir(), "/home/u/.local/share/kestrane-3");
}

TEST(SettingsSyslog, CarriesTheSevenFieldsAndTheAppName) {
  Settings s =
      Parse({{"KS_SYSLOG_ADDR", "siem:6514"}, {"KS_SYSLOG_CERT", "/c"}, {"KS_SYSLOG_KEY", "/k"}});
  SyslogOptions o = s.Syslog("kestrane-app");
  EXPECT_EQ(o.addr, "siem:6514");
  EXPECT_EQ(o.transport, "tls");
  EXPECT_EQ(o.cert_file, "/c");
  EXPECT_EQ(o.key_file, "/k");
  EXPECT_EQ(o.facility, "local0");
  EXPECT_EQ(o.level, "info");
  EXPECT_EQ(o.app_name, "kestrane-app");
  EXPECT_EQ(o.hostname, "");
}

}  // namespace
}  // namespace ks::settings
