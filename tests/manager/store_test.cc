// The Manager's account store: first start, the password rules, sign-in and its locks,
// sessions under an injected clock, and the audit trail's search.
#include "manager/store.h"

#include <absl/strings/match.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/files.h"
#include "manager/password.h"
#include "store/sqlite.h"
#include "support/error_text.h"
#include "support/temp_dir.h"

namespace ks::manager {
namespace {

using ks::testing::ErrorOf;

// Passes the password rules: 20 characters with capitals, small letters, digits and hyphens, and
// neither the user name nor a common word in it.
constexpr std::string_view kStrong = "Tall-Harbour-Lamp-42";
// From a range reserved for documentation. It must not be a loopback address, because those are
// exempt from the lock that several tests provoke.
constexpr std::string_view kRemote = "203.0.113.7";

class StoreTest : public ::testing::Test {
 protected:
  std::string Path() const { return (dir_ / "manager" / "manager.db").string(); }
  std::string PasswordFile() const { return (dir_ / "manager" / "initial.txt").string(); }
  // Calling it again opens the new Store before the old one is destroyed, and references from the
  // earlier call then dangle. A test that needs the database closed resets `store_` itself.
  Store& Open() {
    store_ = Store::Open(Path(), clock_);
    return *store_;
  }
  // The first account, its one-time password replaced so that it is no longer due a change.
  Account SignedUp(Store& s) {
    // Needs a database without an account, since the one-time password comes back from the call
    // that creates it.
    const std::string first = s.EnsureAdmin(PasswordFile()).password;
    Account a = s.Authenticate("manager", first, kRemote);
    s.SetPassword(a.id, first, kStrong);
    // Signs in again because `a` was read before the change and would still say that a new
    // password is due.
    return s.Authenticate("manager", kStrong, kRemote);
  }

  // Members are destroyed in reverse order, so the Store goes first, while the clock it was given
  // and the folder with its database still exist.
  ks::testing::TempDir dir_;
  FakeClock clock_;
  std::unique_ptr<Store> store_;
};

TEST_F(StoreTest, FirstStartMakesTheAccountOnce) {
  Store& s = Open();
  AccountStore::FirstAccount first = s.EnsureAdmin(PasswordFile());
  ASSERT_TRUE(first.created);
  EXPECT_EQ(first.password.size(), 20u);
  // The file ends with a newline that is not part of the password, so whoever reads it has to
  // trim.
  EXPECT_EQ(ReadFile(PasswordFile()), first.password + "\n");
  struct stat st {};
  ASSERT_EQ(::stat(PasswordFile().c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for the group or others. The database has to meet the same rule.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  EXPECT_FALSE(s.EnsureAdmin(PasswordFile()).created);
  std::vector<AuditEntry> rows = s.AuditRows("", "", 10);
  // One row after two calls: the second found the account and recorded nothing.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].actor, "system");
  EXPECT_EQ(rows[0].action, "account.create");
  EXPECT_EQ(rows[0].target, "manager");

  // The name is trimmed and its case ignored before the lookup, and the account comes back under
  // its stored spelling.
  Account a = s.Authenticate("  Manager ", first.password, kRemote);
  EXPECT_EQ(a.username, "manager");
  EXPECT_TRUE(a.must_change_password);
}

TEST_F(StoreTest, RefusesADatabaseNewerThanTheProgram) {
  Open();
  // Closes the Store so that the raw connection below has the database to itself. That connection
  // ends with its block, before the Store is opened again.
  store_.reset();
  {
    store::Conn c = store::Conn::Open(store::FileUri(Path()), store::Conn::Mode::kReadWriteCreate);
    // One more row with a higher number is enough for the database to count as version 2, which a
    // program that knows version 1 has to refuse.
    c.Exec("INSERT INTO schema_version (version) VALUES (2)");
  }
  const std::string error = ErrorOf([&] { Store::Open(Path(), clock_); });
  EXPECT_TRUE(absl::StrContains(error, "manager.db is version 2, newer than this program (1)"))
      << error;
  EXPECT_TRUE(absl::StrContains(error, Path())) << error;
}

TEST_F(StoreTest, ResetGivesANewOneTimePasswordAndEndsSessions) {
  Store& s = Open();
  Account a = SignedUp(s);
  // Opened before the reset, so that there is a live session for it to end.
  const std::string token = s.NewSession(a.id, kRemote, "test");
  const std::string fresh = s.ResetPassword(PasswordFile(), "root");
  EXPECT_EQ(ReadFile(PasswordFile()), fresh + "\n");
  EXPECT_FALSE(s.SessionAccount(token));
  // The replaced password gets the same plain refusal as a mistyped one, with no hint that a reset
  // took place.
  EXPECT_EQ(ErrorOf<WrongCredentials>([&] { s.Authenticate("manager", kStrong, kRemote); }),
            "wrong user name or password");
  EXPECT_TRUE(s.Authenticate("manager", fresh, kRemote).must_change_password);
  EXPECT_EQ(s.AuditRows("password_reset", "", 10).at(0).actor, "root");
}

TEST_F(StoreTest, ResetOnAnEmptyDatabaseMakesTheAccount) {
  Store& s = Open();
  const std::string password = s.ResetPassword(PasswordFile(), "root");
  EXPECT_EQ(password.size(), 20u);
  // With no account to reset, the call creates one instead, and so no reset is recorded.
  EXPECT_TRUE(s.AuditRows("password_reset", "", 10).empty());
  EXPECT_EQ(s.Authenticate("manager", password, kRemote).username, "manager");
}

TEST(PasswordRules, RefuseTheFirstRuleBroken) {
  struct Case {
    std::string_view user, current, next, reason;
  };
  // The order of the rules shows in the table. "xxMANAGERxx-12" breaks the user name rule first,
  // and with no user name it falls through to the common words. The first entry has 13 characters,
  // one too few; the third has 14 but just two classes, and the fourth passes by turning its last
  // letter into a digit.
  const Case cases[] = {
      {"manager", "", "Abcdefgh1234!", "at least 14 characters"},
      {"manager", "", "abcdefghijklmnop", "at least three of"},
      {"manager", "", "abcdefgHIJKLMN", "at least three of"},
      {"manager", "", "abcdefgHIJKLM7", ""},
      {"manager", "", "xxMANAGERxx-12", "it must not contain the user name"},
      {"", "", "xxMANAGERxx-12", "it must not be built around a common word (manager)"},
      {"manager", "", "Welcome-to-the-9th", "it must not be built around a common word (welcome)"},
      {"manager", "", "ADMIN-password-7", "it must not be built around a common word (password)"},
      {"manager", "Tall-Harbour-Lamp-42", "Tall-Harbour-Lamp-42",
       "it must differ from the current password"},
      {"manager", "Tall-Harbour-Lamp-42", "tall-Harbour-Lamp-42", ""},
      // Fourteen code points, more bytes: length counts characters.
      {"manager", "", "ééééééééééÉÉ1x", ""},
  };
  for (const Case& c : cases) {
    const std::string error =
        ErrorOf<WeakPassword>([&] { CheckPasswordRules(c.user, c.current, c.next); });
    // An empty reason marks a password that must pass. It needs its own branch, because every text
    // starts with an empty string.
    if (c.reason.empty()) {
      EXPECT_EQ(error, "no error") << c.next;
    } else {
      EXPECT_TRUE(error.starts_with(c.reason)) << c.next << ": " << error;
    }
  }
}

TEST(OneTimePassword, HoldsEveryClass) {
  // The password is random, so one draw could hold every class by luck; twenty make a missing
  // guarantee likely to show.
  for (int i = 0; i < 20; ++i) {
    const std::string p = OneTimePassword();
    ASSERT_EQ(p.size(), 20u);
    EXPECT_NE(p.find_first_of("abcdefghijkmnpqrstuvwxyz"), std::string::npos) << p;
    EXPECT_NE(p.find_first_of("ABCDEFGHJKLMNPQRSTUVWXYZ"), std::string::npos) << p;
    EXPECT_NE(p.find_first_of("23456789"), std::string::npos) << p;
    EXPECT_NE(p.find_first_of("-_.+!@"), std::string::npos) << p;
    // Letters and digits that are easily confused when read from a screen or a printout are left
    // out: l, I, 1, o, O and 0.
    EXPECT_EQ(p.find_first_of("lIoO01"), std::string::npos) << p;
  }
}

TEST_F(StoreTest, TheTenthFailureLocksTheAccountForThatAddressOnly) {
  Store& s = Open();
  SignedUp(s);
  // Starts at 1, so the loop makes one failure fewer than the limit, and these still read as wrong
  // credentials. The next failure reaches the limit and is itself answered as locked.
  for (int i = 1; i < kLockAfterFailures; ++i) {
    EXPECT_THROW(s.Authenticate("manager", "wrong", kRemote), WrongCredentials) << i;
  }
  EXPECT_THROW(s.Authenticate("manager", "wrong", kRemote), AccountLocked);
  EXPECT_THROW(s.Authenticate("manager", kStrong, kRemote), AccountLocked)
      << "the right password is refused while locked";
  EXPECT_EQ(s.Authenticate("manager", kStrong, "198.51.100.2").username, "manager")
      << "another address is not locked out";
  EXPECT_EQ(s.Authenticate("manager", kStrong, "127.0.0.1").username, "manager")
      << "the computer itself is never locked out";

  // One second past the lock time keeps the check clear of the exact boundary.
  clock_.Advance(kLockTime + absl::Seconds(1));
  EXPECT_EQ(s.Authenticate("manager", kStrong, kRemote).username, "manager");
  // The old failures no longer count: it again takes the full number to lock the account.
  for (int i = 1; i < kLockAfterFailures; ++i) {
    EXPECT_THROW(s.Authenticate("manager", "wrong", kRemote), WrongCredentials) << i;
  }
  EXPECT_THROW(s.Authenticate("manager", "wrong", kRemote), AccountLocked);
}

TEST_F(StoreTest, TheOneTimePasswordGetsThroughALock) {
  Store& s = Open();
  SignedUp(s);
  for (int i = 0; i < kLockAfterFailures; ++i) {
    // The last of these throws a different type from the others, so the loop accepts either.
    EXPECT_ANY_THROW(s.Authenticate("manager", "wrong", kRemote));
  }
  const std::string fresh = s.ResetPassword(PasswordFile(), "root");
  // The clock has not moved since the failures, so the lock time has not run out when this sign-in
  // succeeds.
  EXPECT_EQ(s.Authenticate("manager", fresh, kRemote).username, "manager");
}

TEST_F(StoreTest, UnknownNamesAreWrongCredentials) {
  Store& s = Open();
  SignedUp(s);
  // The same error as for a wrong password, so the answer does not tell which names exist.
  EXPECT_THROW(s.Authenticate("nobody", kStrong, kRemote), WrongCredentials);
}

TEST_F(StoreTest, SessionsEndWhenIdleOrOld) {
  Store& s = Open();
  Account a = SignedUp(s);
  struct Step {
    absl::Duration wait;
    bool valid;
  };
  struct Case {
    std::string name;
    std::vector<Step> steps;
  };
  // Two 29-minute waits make 58 minutes, which passes because each use starts the idle time
  // afresh. Sixteen waits of 30 minutes make exactly eight hours: both limits still hold when just
  // reached, and one more second ends the session however busy it was.
  const Case cases[] = {
      {"used within the idle time", {{absl::Minutes(29), true}, {absl::Minutes(29), true}}},
      {"idle too long", {{absl::Minutes(31), false}}},
      {"past eight hours though used often",
       [] {
         std::vector<Step> steps(16, {absl::Minutes(30), true});
         steps.push_back({absl::Seconds(1), false});
         return steps;
       }()},
  };
  for (const Case& c : cases) {
    // The clock runs on from case to case, so each one needs a session that starts now.
    const std::string token = s.NewSession(a.id, kRemote, "test");
    for (const Step& step : c.steps) {
      clock_.Advance(step.wait);
      // The look-up is itself the use that renews the idle time; there is no separate call for it.
      EXPECT_EQ(s.SessionAccount(token).has_value(), step.valid) << c.name;
    }
  }
  EXPECT_FALSE(s.SessionAccount(""));
  const std::string token = s.NewSession(a.id, kRemote, "test");
  s.EndSession(token);
  EXPECT_FALSE(s.SessionAccount(token));
}

TEST_F(StoreTest, SetPasswordEndsTheAccountsSessions) {
  Store& s = Open();
  Account a = SignedUp(s);
  const std::string token = s.NewSession(a.id, kRemote, "test");
  // A refused password has to leave everything as it was, sessions included. The accepted one
  // below ends them.
  EXPECT_THROW(s.SetPassword(a.id, kStrong, "short"), WeakPassword);
  EXPECT_TRUE(s.SessionAccount(token)) << "a refused change leaves the sessions";
  s.SetPassword(a.id, kStrong, "Other-Harbour-Lamp-43");
  EXPECT_FALSE(s.SessionAccount(token));
}

TEST_F(StoreTest, AuditSearchTakesWordsLiterally) {
  Store& s = Open();
  struct Row {
    std::string_view actor, action, target;
  };
  // The rows come in near pairs. In an SQL LIKE pattern, "50%" would also find "500 done" and
  // "a_b" would also find "axb". For "upgrade FAILED" both words must occur, in any case and in
  // different columns, so "fine" and "failed alone" drop out.
  const Row rows[] = {
      {"ops", "upgrade.start", "50% done"},
      {"ops", "upgrade.start", "500 done"},
      {"ops", "note", "a_b"},
      {"ops", "note", "axb"},
      {"ops", "upgrade.done", "it failed"},
      {"ops", "upgrade.done", "fine"},
      {"ops", "note", "failed alone"},
      {"ops", "note", "back\\slash"},
  };
  for (const Row& r : rows) s.Audit(r.actor, r.action, r.target, nullptr, "10.0.0.1");
  struct Case {
    std::string_view words;
    std::vector<std::string_view> targets;  // newest first
  };
  const Case cases[] = {
      {"50%", {"50% done"}},   {"a_b", {"a_b"}},          {"upgrade FAILED", {"it failed"}},
      {"\\", {"back\\slash"}}, {"nothing-like-this", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string_view> got;
    for (const AuditEntry& e : s.AuditRows(c.words, "", 100)) got.push_back(e.target);
    std::vector<std::string_view> want(c.targets.begin(), c.targets.end());
    std::vector<std::string> got_text(got.begin(), got.end());
    std::vector<std::string> want_text(want.begin(), want.end());
    EXPECT_EQ(got_text, want_text) << c.words;
  }
  // The second argument is the start of the action: two "upgrade.start" and two "upgrade.done"
  // rows make four.
  EXPECT_EQ(s.AuditRows("", "upgrade.", 100).size(), 4u);
  std::vector<AuditEntry> newest = s.AuditRows("", "", 3);
  ASSERT_EQ(newest.size(), 3u);
  // The limit keeps the newest rows, so the row written last comes first.
  EXPECT_EQ(newest[0].target, "back\\slash");
}

TEST_F(StoreTest, AuditReadsEveryRowAcrossPages) {
  Store& s = Open();
  for (int i = 0; i < 1203; ++i) s.Audit("ops", "bulk", std::to_string(i), nullptr, "");
  std::vector<int64_t> ids;
  // The limit is far above the 1203 rows, so the walk ends because the rows run out. The result is
  // the number of rows handed to the callback.
  EXPECT_EQ(s.EachAuditRow("", "", 1000000, [&](const AuditEntry& e) { ids.push_back(e.id); }),
            1203);
  ASSERT_EQ(ids.size(), 1203u);
  // Read backwards the ids ascend, so they arrived newest first, with the order unbroken where one
  // page follows another.
  EXPECT_TRUE(std::is_sorted(ids.rbegin(), ids.rend()));
  EXPECT_EQ(s.AuditRows("", "", 700).size(), 700u);
}

TEST_F(StoreTest, AuditCutsTheActorOnACharacterBoundary) {
  Store& s = Open();
  std::string actor;
  for (int i = 0; i < 150; ++i) actor += "é";  // 300 bytes
  std::vector<AuditEntry> forwarded;
  s.set_audit_sink([&](const AuditEntry& e) { forwarded.push_back(e); });
  s.Audit(actor, "login.failed", "", nlohmann::json{{"k", "v"}}, kRemote);
  const AuditEntry stored = s.AuditRows("", "", 1).at(0);
  // The limit is 200 bytes, not characters: here exactly 100 two-byte letters, so the cut falls
  // between two of them.
  EXPECT_EQ(stored.actor.size(), 200u);
  EXPECT_EQ(stored.actor, actor.substr(0, 200));
  EXPECT_EQ(stored.detail, (nlohmann::json{{"k", "v"}}));
  ASSERT_EQ(forwarded.size(), 1u);
  // The sink receives the entry as stored, after the cut, so forwarded and stored rows agree.
  EXPECT_EQ(forwarded[0].actor, stored.actor);

  std::string odd(199, 'a');
  odd += "é";  // 201 bytes: the last character does not fit
  s.Audit(odd, "login.failed", "", nullptr, kRemote);
  // Cutting at 200 bytes would leave half of the last letter, so the cut moves back to 199.
  EXPECT_EQ(s.AuditRows("", "", 1).at(0).actor, std::string(199, 'a'));
}

}  // namespace
}  // namespace ks::manager
