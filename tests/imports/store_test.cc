// The application database's import sessions and remembered import choices.
#include <gtest/gtest.h>

#include "base/errors.h"
#include "store/import_profiles.h"
#include "store/import_sessions.h"
#include "store/store_fixture.h"

namespace ks::store {
namespace {

using testing::StoreTest;

class ImportSessionsTest : public StoreTest {};

// Sets just the id, the owner and the expiry; the tests look at what the store makes of the fields
// left at their defaults.
ImportSession NewSession(int64_t user_id, absl::Time expires) {
  return ImportSession{.id = NewImportId(), .user_id = user_id, .expires_at = expires};
}

TEST_F(ImportSessionsTest, NewIdsAre32HexDigitsAndDiffer) {
  const std::string a = NewImportId();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, NewImportId());
}

TEST_F(ImportSessionsTest, CreateStoresEmptyStateAsBracesAndReadsBack) {
  const User user = AddUser("ann");
  ImportSession session = NewSession(user.id, clock_.Now() + absl::Hours(24));
  CreateImportSession(store(), session);
  EXPECT_EQ(session.status, "open");
  // The session is passed by reference and gets its creation time written back, so the caller's
  // object can be used without reading the row again.
  EXPECT_EQ(session.created_at, clock_.Now());

  const ImportSession read = GetImportSession(store(), session.id);
  EXPECT_EQ(read.state, "{}");
  EXPECT_EQ(read.user_id, user.id);
  EXPECT_EQ(read.expires_at, session.expires_at);
  EXPECT_THROW(GetImportSession(store(), "missing"), NotFound);
}

TEST_F(ImportSessionsTest, ListsTwentyMostRecentlyUpdatedOpenSessions) {
  const User user = AddUser("ann");
  std::vector<std::string> ids;
  // Of the 28 sessions the first 3 become "added", which leaves 25 open ones, more than the 20
  // that a listing returns.
  for (int i = 0; i < 28; ++i) {
    ImportSession session = NewSession(user.id, clock_.Now() + absl::Hours(24));
    CreateImportSession(store(), session);
    if (i < 3) {
      session.status = "added";
      SaveImportSession(store(), session);
    }
    ids.push_back(session.id);
    // Gives each session its own update time. With equal times the expectation that the last one
    // created is listed first would have no ground.
    clock_.Advance(absl::Seconds(1));
  }
  const std::vector<ImportSession> listed = ImportSessions(store(), user.id);
  ASSERT_EQ(listed.size(), 20u);
  EXPECT_EQ(listed.front().id, ids.back());
  for (const ImportSession& session : listed) EXPECT_EQ(session.status, "open");
  EXPECT_TRUE(ImportSessions(store(), user.id + 100).empty());
}

TEST_F(ImportSessionsTest, ExpiredIncludesEverySessionWhateverItsStatus) {
  const User user = AddUser("ann");
  ImportSession open = NewSession(user.id, clock_.Now() + absl::Hours(1));
  ImportSession added = NewSession(user.id, clock_.Now() + absl::Hours(1));
  ImportSession later = NewSession(user.id, clock_.Now() + absl::Hours(3));
  for (ImportSession* s : {&open, &added, &later}) CreateImportSession(store(), *s);
  added.status = "added";
  SaveImportSession(store(), added);

  // Asked at two hours, this finds the two sessions that end at one hour, open and added alike,
  // and leaves out the one that ends at three.
  std::vector<std::string> expired = ExpiredImportSessions(store(), clock_.Now() + absl::Hours(2));
  // The ids are random and the order of the result is not part of the check, so both lists are
  // sorted before they are compared.
  std::sort(expired.begin(), expired.end());
  std::vector<std::string> want = {open.id, added.id};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(expired, want);
  // The exact instant of expiry is not past it.
  EXPECT_TRUE(ExpiredImportSessions(store(), open.expires_at).empty());
  // Looking up expired sessions removes nothing: the three rows are still there.
  EXPECT_EQ(AllImportSessionIds(store()).size(), 3u);
}

// The ghost row was never created. Saving or deleting it must pass quietly, unlike deleting an
// unknown import profile, which throws NotFound.
TEST_F(ImportSessionsTest, SaveAndDeleteOfUnknownIdsAreNoErrors) {
  ImportSession ghost = NewSession(1, clock_.Now());
  EXPECT_NO_THROW(SaveImportSession(store(), ghost));
  EXPECT_NO_THROW(DeleteImportSession(store(), ghost.id));
}

TEST_F(ImportSessionsTest, DeletingTheUserRemovesTheirSessions) {
  const User user = AddUser("ann");
  ImportSession session = NewSession(user.id, clock_.Now() + absl::Hours(1));
  CreateImportSession(store(), session);
  // The user is deleted with plain SQL and no session function is called, so it is the database
  // itself that has to take the sessions along.
  store().Write([&](Conn& conn) { conn.Run("DELETE FROM users WHERE id = ?", user.id); });
  EXPECT_TRUE(AllImportSessionIds(store()).empty());
}

class ImportProfilesTest : public StoreTest {};

TEST_F(ImportProfilesTest, SecondSaveReplacesDecisionsAndKeepsUseFigures) {
  const User ann = AddUser("ann");
  const User bob = AddUser("bob");
  SaveImportProfile(store(), {.signature = "sig", .columns = {"A", "B"}, .decisions = ""}, ann.id);
  ImportProfile first = ImportProfileFor(store(), "sig");
  EXPECT_EQ(first.decisions, "{}");
  // The extra parentheses keep the commas inside the braces from being read as separators between
  // macro arguments.
  EXPECT_EQ(first.columns, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(first.source_id, 0);
  EXPECT_EQ(first.stored_by, ann.id);
  // The Unix epoch stands for "never used" until UseImportProfile is called.
  EXPECT_EQ(first.last_used_at, absl::UnixEpoch());

  UseImportProfile(store(), first.id);
  clock_.Advance(absl::Minutes(5));
  // The signature decides which row is meant, so this save updates the first one: columns,
  // decisions and stored_by change hands, while the id and the use count of 1 stay.
  SaveImportProfile(store(), {.signature = "sig", .columns = {"A"}, .decisions = R"({"x":1})"},
                    bob.id);
  const ImportProfile second = ImportProfileFor(store(), "sig");
  EXPECT_EQ(second.id, first.id);
  EXPECT_EQ(second.columns, (std::vector<std::string>{"A"}));
  EXPECT_EQ(second.decisions, R"({"x":1})");
  EXPECT_EQ(second.use_count, 1);
  EXPECT_NE(second.last_used_at, absl::UnixEpoch());
  // The decisions are now bob's: the wizard offers them to ann as suggestions only.
  EXPECT_EQ(second.stored_by, bob.id);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM import_profiles"), 1);
}

TEST_F(ImportProfilesTest, ListedMostRecentlyUsedFirstAndDeletedOnce) {
  SaveImportProfile(store(), {.signature = "used-yesterday"}, 0);
  const int64_t used = ImportProfileFor(store(), "used-yesterday").id;
  clock_.Advance(absl::Hours(1));
  UseImportProfile(store(), used);
  clock_.Advance(absl::Hours(1));
  SaveImportProfile(store(), {.signature = "updated-today"}, 0);

  const std::vector<ImportProfile> listed = ImportProfiles(store());
  ASSERT_EQ(listed.size(), 2u);
  // This profile has never been used, yet it comes first: its save at two hours is later than the
  // other one's use at one hour, so a save counts for the order too.
  EXPECT_EQ(listed[0].signature, "updated-today");
  EXPECT_EQ(listed[1].signature, "used-yesterday");

  DeleteImportProfile(store(), used);
  // Deleting a profile that is already gone is an error and not a quiet success.
  EXPECT_THROW(DeleteImportProfile(store(), used), NotFound);
  EXPECT_THROW(ImportProfileFor(store(), "used-yesterday"), NotFound);
}

}  // namespace
}  // namespace ks::store
