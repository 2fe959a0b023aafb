// Starting a certificate change, the preflight of the restarted Manager, the roll-back and the
// expiry notices, on a Manager record over a temporary data folder (no application runs).
#include "manager/cert_apply.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "base/files.h"
#include "certs/generate.h"
#include "manager/cert_fixture.h"
#include "manager/store.h"
#include "settings/editing.h"
#include "support/error_text.h"
#include "support/memory_log.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace ks::manager {
namespace {

namespace fs = std::filesystem;
using ks::testing::CodeOf;
using ks::testing::ErrorOf;
using ks::testing::kNoError;
using ks::testing::ScopedEnv;
using manager::testing::PairFiles;
using manager::testing::UnwritableFolder;
using manager::testing::WritePairFiles;

const absl::Time kNow =
    absl::FromCivil(absl::CivilSecond(2026, 3, 5, 9, 0, 0), absl::UTCTimeZone());

// A settings file in its own folder, a data folder, and the Manager record each "start" builds
// from what the file then says.
class ApplyBed {
 public:
  explicit ApplyBed(const std::string& tls_lines = "") {
    fs::create_directories(dir_ / "etc");
    fs::create_directories(dir_ / "data" / "manager");
    fs::create_directories(dir_ / "files");
    config_ = (dir_ / "etc" / "kestrane.env").string();
    WriteFileAtomic(config_, "# settings\nKS_DATA_DIR=" + (dir_ / "data").string() +
                                 "\nKS_MANAGER_LISTEN=127.0.0.1:8931\n" + tls_lines);
    store_ = Store::Open((dir_ / "data" / "manager" / "manager.db").string());
    Start();
  }

  // A new Manager over the settings file as it stands, as after a restart.
  void Start(std::string config_file = "use the bed's") {
    certificates_.reset();
    Options o;
    o.settings = settings::Load(config_, {});
    o.config_file = config_file == "use the bed's" ? config_ : config_file;
    o.program = "/usr/bin/kestrane";
    o.out = &out_;
    manager_ = std::make_unique<Manager>(std::move(o), log_.logger());
    certificates_ = std::make_unique<Certificates>(*manager_, store_.get(), clock_);
  }

  PairFiles Pair(std::string_view stem, const std::vector<std::string>& names, int days = 90) {
    return WritePairFiles(dir_ / "files", stem, certs::SelfSigned(names, days, clock_.Now()));
  }
  ApplyRequest Install(const PairFiles& pair) const {
    const certs::Info info = certs::ReadFile(ReadFile(pair.cert), kNow);
    return {.kind = "install",
            .by = "manager",
            .ip = "10.0.0.9",
            .cert = pair.cert,
            .key = pair.key,
            .sha256 = info.sha256,
            .common_name = info.common_name};
  }
  std::vector<AuditEntry> Audit(std::string_view prefix) const {
    return store_->AuditRows("", prefix, 100);
  }

  const std::string& config() const { return config_; }
  std::string Settings() const { return ReadFile(config_); }
  fs::path operator/(std::string_view name) const { return dir_ / name; }
  Certificates& certs() { return *certificates_; }
  FakeClock& clock() { return clock_; }
  std::string LogText() const { return log_.text(); }

 private:
  ks::testing::TempDir dir_;
  FakeClock clock_{kNow};
  ks::testing::MemoryLog log_;
  std::ostringstream out_;
  std::string config_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<Manager> manager_;
  std::unique_ptr<Certificates> certificates_;
};

TEST(CertLocked, RefusesWithoutASettingsFileOrWhenTheEnvironmentSetsThePair) {
  ApplyBed bed;
  EXPECT_FALSE(bed.certs().Locked().has_value());
  {
    ScopedEnv key("KS_TLS_KEY", "");
    const std::optional<Error> locked = bed.certs().Locked();
    ASSERT_TRUE(locked.has_value());
    EXPECT_EQ(locked->id(), "KS3-5011");
    EXPECT_TRUE(locked->detail().starts_with("KS_TLS_KEY is set in the environment of the "))
        << locked->detail();
    const std::string before = bed.Settings();
    EXPECT_EQ(CodeOf([&] {
                bed.certs().StartApply(bed.Install(bed.Pair("new", {"a.example"})));
              }).substr(0, 8),
              "KS3-5011");
    EXPECT_EQ(bed.Settings(), before);
    EXPECT_EQ(bed.certs().LoadState(), CertState{});
  }
  bed.Start("");
  EXPECT_EQ(CodeOf([&] { throw *bed.certs().Locked(); }),
            "KS3-5010 the Manager was started without a settings file; start it with -config "
            "<file> to change the certificate here");
}

TEST(AddressOf, LeavesTheHostOutWhenTheManagerListensEverywhere) {
  struct Case {
    const char* listen;
    bool tls;
    ManagerAddress expected;
  };
  const Case cases[] = {
      {"127.0.0.1:8931", true, {"https", "127.0.0.1", 8931}},
      {":8931", true, {"https", "", 8931}},
      {"0.0.0.0:8931", false, {"http", "", 8931}},
      {"[::]:8931", true, {"https", "", 8931}},
      {"manager.example:9000", false, {"http", "manager.example", 9000}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AddressOf(c.listen, c.tls), c.expected) << c.listen;
  }
}

TEST(StartApply, RecordsTheChangeWritesExactlyThePairAndAudits) {
  ApplyBed bed;
  const PairFiles old_pair = bed.Pair("old", {"old.example"});
  // The file names the old pair; the values in effect (none) differ, and `from` is the file's.
  settings::WriteFile(bed.config(), "",
                      {{"KS_TLS_CERT", old_pair.cert}, {"KS_TLS_KEY", old_pair.key}});
  const std::string before = bed.Settings();
  const PairFiles pair = bed.Pair("new", {"new.example"});
  const ApplyRequest request = bed.Install(pair);
  const CertRun run = bed.certs().StartApply(request);

  EXPECT_EQ(run.state, "restarting");
  EXPECT_EQ(run.from.cert, old_pair.cert);
  EXPECT_EQ(run.from.subject, "old.example");
  EXPECT_EQ(run.to, (CertFiles{pair.cert, pair.key, request.sha256, "new.example"}));
  EXPECT_EQ(run.next, (ManagerAddress{"https", "127.0.0.1", 8931}));
  EXPECT_EQ(run.id, std::to_string(absl::ToUnixNanos(kNow)));
  EXPECT_EQ(bed.certs().LoadState().run, run);
  EXPECT_EQ(ReadFile(bed.config() + ".bak"), before);
  EXPECT_EQ(settings::Rewrite(before, {{"KS_TLS_CERT", pair.cert}, {"KS_TLS_KEY", pair.key}}),
            bed.Settings());
  const std::vector<AuditEntry> rows = bed.Audit("certificate.install");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].actor, "manager");
  EXPECT_EQ(rows[0].target, "new.example");
  EXPECT_EQ(rows[0].ip, "10.0.0.9");
  EXPECT_EQ(rows[0].detail["from_cert_file"], old_pair.cert);
  EXPECT_EQ(rows[0].detail["settings_file"], bed.config());

  // Removing HTTPS: both values emptied, the Manager answers over plain HTTP next.
  std::ofstream(old_pair.cert, std::ios::trunc) << "damaged";
  const CertRun removal = bed.certs().StartApply({.kind = "remove", .by = "manager"});
  EXPECT_EQ(removal.next.scheme, "http");
  EXPECT_EQ(removal.from.cert, pair.cert);
  EXPECT_EQ(settings::FileValue(bed.config(), "KS_TLS_CERT"), std::nullopt);
}

TEST(StartApply, AStateThatCannotBeRecordedRefusesTheChangeBeforeTheSettingsFile) {
  ApplyBed bed;
  const std::string before = bed.Settings();
  const PairFiles pair = bed.Pair("new", {"new.example"});
  {
    UnwritableFolder read_only(bed / "data" / "manager");
    const std::string error = ErrorOf([&] { bed.certs().StartApply(bed.Install(pair)); });
    EXPECT_NE(error.find("cannot be recorded"), std::string::npos) << error;
  }
  EXPECT_EQ(bed.Settings(), before);
  EXPECT_FALSE(fs::exists(bed.config() + ".bak"));
  EXPECT_EQ(bed.certs().LoadState(), CertState{});
  EXPECT_TRUE(bed.Audit("certificate.").empty());
}

TEST(StartApply, ASettingsFileThatCannotBeWrittenFailsTheRun) {
  ApplyBed bed;
  const std::string before = bed.Settings();
  std::string code;
  {
    UnwritableFolder read_only(bed / "etc");
    code = CodeOf([&] { bed.certs().StartApply(bed.Install(bed.Pair("new", {"a.example"}))); });
  }
  EXPECT_TRUE(code.starts_with("KS3-5002 the Manager cannot write the settings file " +
                               bed.config() + " ("))
      << code;
  EXPECT_NE(code.find("Run \"kestrane service install\" again"), std::string::npos) << code;
  EXPECT_EQ(bed.Settings(), before);
  const CertState state = bed.certs().LoadState();
  ASSERT_TRUE(state.run.has_value());
  EXPECT_EQ(state.run->state, "failed");
  EXPECT_FALSE(state.run->error.empty());
  EXPECT_TRUE(state.run->finished_at.has_value());
}

TEST(CertPreflight, FourStartsWithoutAFinishedCheckRollBack) {
  ApplyBed bed;
  bed.certs().StartApply(bed.Install(bed.Pair("new", {"new.example"})));
  for (int start = 1; start <= 3; ++start) {
    bed.Start();
    EXPECT_FALSE(bed.certs().Preflight()) << start;
    const CertState state = bed.certs().LoadState();
    EXPECT_EQ(state.run->state, "checking");
    EXPECT_EQ(state.run->attempts, start);
  }
  bed.Start();
  EXPECT_TRUE(bed.certs().Preflight());
  const CertState state = bed.certs().LoadState();
  EXPECT_EQ(state.run->state, "rolled_back");
  EXPECT_EQ(state.run->error, "the Manager restarted three times without finishing the check");
  EXPECT_EQ(state.run->attempts, 4);
  // HTTPS was off before: the pair is written back empty, which leaves no value in effect.
  EXPECT_EQ(settings::FileValue(bed.config(), "KS_TLS_CERT"), std::nullopt);
  EXPECT_EQ(settings::FileValue(bed.config(), "KS_TLS_KEY"), std::nullopt);
  EXPECT_EQ(bed.Audit("certificate.rolled_back").size(), 1u);
  // The next start finds a final state and does nothing.
  bed.Start();
  EXPECT_FALSE(bed.certs().Preflight());
  EXPECT_EQ(bed.certs().LoadState(), state);
}

TEST(CertPreflight, ReasonsToGoBackBeforeListening) {
  struct Case {
    const char* name;
    // Changes the files between the change and the restart; gives the expected reason.
    std::function<std::string(ApplyBed&, const PairFiles&)> meanwhile;
  };
  const Case cases[] = {
      {"KS_TLS_CERT edited by hand",
       [](ApplyBed& bed, const PairFiles& pair) {
         const std::string by_hand = (bed / "files" / "by-hand.pem").string();
         settings::WriteFile(bed.config(), "",
                             {{"KS_TLS_CERT", by_hand}, {"KS_TLS_KEY", pair.key}});
         return "the settings in effect are not the ones written (" + by_hand +
                "): was the settings file changed meanwhile?";
       }},
      {"a key of another certificate",
       [](ApplyBed& bed, const PairFiles& pair) {
         const PairFiles other = bed.Pair("other", {"other.example"});
         fs::copy_file(other.key, pair.key, fs::copy_options::overwrite_existing);
         return std::string("the certificate and key cannot be loaded: loading the TLS key ") +
                pair.key + ": key values mismatch";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ApplyBed bed;
    const PairFiles pair = bed.Pair("new", {"new.example"});
    bed.certs().StartApply(bed.Install(pair));
    const std::string why = c.meanwhile(bed, pair);
    bed.Start();
    EXPECT_TRUE(bed.certs().Preflight());
    const CertState state = bed.certs().LoadState();
    EXPECT_EQ(state.run->state, "rolled_back");
    EXPECT_TRUE(state.run->error.starts_with(why)) << state.run->error;
    EXPECT_EQ(settings::FileValue(bed.config(), "KS_TLS_CERT"), std::nullopt);
    EXPECT_NE(bed.LogText().find("certificate change rolled back"), std::string::npos);
  }
}

TEST(CertRollback, AFailedWriteBackLeavesTheRunFailedWithBothReasons) {
  ApplyBed bed;
  const PairFiles pair = bed.Pair("new", {"new.example"});
  const CertRun run = bed.certs().StartApply(bed.Install(pair));
  bool rolled_back = true;
  {
    UnwritableFolder read_only(bed / "etc");
    rolled_back = bed.certs().Rollback(run, "the app does not answer");
  }
  EXPECT_FALSE(rolled_back);
  const CertState state = bed.certs().LoadState();
  EXPECT_EQ(state.run->state, "failed");
  EXPECT_TRUE(state.run->error.starts_with(
      "the app does not answer; the previous settings could not be written back either: "))
      << state.run->error;
  EXPECT_EQ(settings::FileValue(bed.config(), "KS_TLS_CERT"), pair.cert);
  EXPECT_EQ(bed.Audit("certificate.failed").size(), 1u);
}

TEST(CertWatch, OneExpiryNoticeADayNotOneAnHour) {
  struct Case {
    const char* name;
    int days_valid;  // from a minute before kNow
    const char* action;
  };
  const Case cases[] = {
      {"20 days left", 20, "certificate.expiring"},
      {"29 days left", 30, "certificate.expiring"},
      {"30 days left and more", 33, ""},
      {"ended", 1, "certificate.expired"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ApplyBed bed;
    const PairFiles pair = bed.Pair("in-use", {"in-use.example"}, c.days_valid);
    settings::WriteFile(bed.config(), "", {{"KS_TLS_CERT", pair.cert}, {"KS_TLS_KEY", pair.key}});
    bed.Start();
    // The ended certificate is looked at two days on.
    const absl::Time first = kNow + (c.days_valid == 1 ? absl::Hours(48) : absl::ZeroDuration());
    std::set<std::string> days;
    for (int hour = 0; hour < 60; ++hour) {
      const absl::Time at = first + absl::Hours(hour);
      bed.certs().ExpiryCheck(at);
      days.insert(absl::FormatTime("%Y-%m-%d", at, absl::LocalTimeZone()));
      if (hour == 5) {
        bed.Start();  // a restart on the same day gives no second notice
      }
    }
    const std::vector<AuditEntry> rows = bed.Audit("certificate.");
    if (std::string_view(c.action).empty()) {
      EXPECT_TRUE(rows.empty());
      continue;
    }
    EXPECT_EQ(rows.size(), days.size());
    for (const AuditEntry& row : rows) {
      EXPECT_EQ(row.action, c.action);
      EXPECT_EQ(row.actor, "manager");
      EXPECT_EQ(row.target, "in-use.example");
    }
    EXPECT_EQ(bed.certs().LoadState().expiry_logged,
              absl::FormatTime("%Y-%m-%d", first + absl::Hours(59), absl::LocalTimeZone()));
  }
}

}  // namespace
}  // namespace ks::manager
