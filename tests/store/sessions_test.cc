/*
 * Exercises the session functions against a database, with a clock that the tests move by hand so
 * that lifetimes and idle limits are met to the nanosecond. NewSession hands out a plain token,
 * and SessionUser turns it back into a user or throws NotFound. The table holds the token's hash,
 * so direct queries and EndSessionById go through HashToken. SessionUser is more than a read: it
 * may renew the last-seen time or delete an expired row, so the order of checks and clock steps
 * matters. The idle limit is state of the store and applies to sessions that already exist.
 */
#include "store/sessions.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/errors.h"
#include "store/random.h"
#include "store/store_fixture.h"

namespace ks::store {
namespace {

class SessionsTest : public testing::StoreTest {
 protected:
  // Counts expired and refused rows too, which tells a session that was deleted from one that is
  // merely refused.
  int64_t Rows() { return QueryInt("SELECT COUNT(*) FROM sessions"); }
};

TEST_F(SessionsTest, OnlyTheTokenHashIsStored) {
  const User ann = AddUser("ann");
  const std::string token = NewSession(store(), ann.id, absl::Hours(1), "10.0.0.1", "Firefox");
  // 64 hex digits stand for 32 bytes. The hash is taken over this text, not over the bytes it
  // stands for.
  ASSERT_EQ(token.size(), 64u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(QueryText("SELECT token_hash FROM sessions"), Sha256Hex(token));
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM sessions WHERE token_hash = ?", token), 0);
  EXPECT_EQ(QueryText("SELECT ip || '|' || user_agent FROM sessions"), "10.0.0.1|Firefox");
  EXPECT_EQ(SessionUser(store(), token).id, ann.id);
  // A well-formed token that was never stored gets the same error as an ended one, so the caller
  // can't tell them apart.
  EXPECT_THROW(SessionUser(store(), NewToken()), NotFound);
  EndSession(store(), token);
  EndSession(store(), token);  // already gone: no error
  EXPECT_THROW(SessionUser(store(), token), NotFound);
}

// The session's user comes back whole, with only its own groups, both when the last-seen time is
// fresh and when the check refreshes it; a switched-off user's session answers nothing.
TEST_F(SessionsTest, SessionUserIsTheWholeUser) {
  struct Case {
    const char* name;
    absl::Duration wait;
  };
  const Case cases[] = {{"fresh", absl::Seconds(1)}, {"refreshed", absl::Minutes(5)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases run in one database, so the suffix keeps their user and group names apart.
    const User ann = AddUser(std::string("ann-") + c.name);
    const User bob = AddUser(std::string("bob-") + c.name);
    const Group g2 = CreateGroup(store(), std::string("g2-") + c.name, "");
    const Group g1 = CreateGroup(store(), std::string("g1-") + c.name, "");
    // Bob shares g1 with ann, so a group query that forgot to filter by user would return g1
    // twice.
    SetUserGroups(store(), ann.id, {g2.id, g1.id});
    SetUserGroups(store(), bob.id, {g1.id});
    const std::string token = NewSession(store(), ann.id, absl::Hours(1), "", "");
    clock_.Advance(c.wait);
    const User got = SessionUser(store(), token);
    // The ordinary lookup is the yardstick: the session path must build the same user as FindUser
    // does.
    const User want = FindUser(store(), ann.id);
    EXPECT_EQ(got.id, ann.id);
    EXPECT_EQ(got.username, want.username);
    EXPECT_EQ(got.role, want.role);
    EXPECT_EQ(got.created_at, want.created_at);
    // Groups are expected in id order, whatever order they were assigned in.
    std::vector<int64_t> groups = {g1.id, g2.id};
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ(got.groups, groups);
    EXPECT_EQ(want.groups, groups);

    // The other fields are passed on as they were, so that switching off is the one change.
    UpdateUser(
        store(), ann.id,
        {.display_name = ann.display_name, .email = ann.email, .role = ann.role, .disabled = true});
    // At most 10 minutes of the hour have gone by here, so the refusal comes from the disabled
    // user and not from expiry.
    clock_.Advance(c.wait);
    EXPECT_THROW(SessionUser(store(), token), NotFound);
  }
}

TEST_F(SessionsTest, ExpiresExactlyAfterItsLifetime) {
  const User ann = AddUser("ann");
  const std::string token = NewSession(store(), ann.id, absl::Hours(8), "", "");
  clock_.Advance(absl::Hours(8));
  EXPECT_EQ(SessionUser(store(), token).id, ann.id);  // at the expiry instant: still live
  clock_.Advance(absl::Nanoseconds(1));
  EXPECT_THROW(SessionUser(store(), token), NotFound);
  // The refusing call has deleted the row itself; no purge ran.
  EXPECT_EQ(Rows(), 0);
}

TEST_F(SessionsTest, IdleLimit) {
  store().set_session_idle(absl::Hours(2));
  const User ann = AddUser("ann");
  const std::string busy = NewSession(store(), ann.id, absl::Hours(5), "", "");
  // Each hourly visit is within the two-hour idle limit and restarts it. The fifth falls exactly
  // on the end of the lifetime, which still counts as live.
  for (int hour = 1; hour <= 5; ++hour) {
    clock_.Advance(absl::Hours(1));
    EXPECT_EQ(SessionUser(store(), busy).id, ann.id) << hour;
  }
  clock_.Advance(absl::Nanoseconds(1));
  EXPECT_THROW(SessionUser(store(), busy), NotFound);  // the lifetime is absolute

  // The second half starts from a fixed instant instead of wherever the loop left the clock.
  clock_.Set(absl::FromUnixSeconds(1767225600) + absl::Hours(2));
  const std::string later = NewSession(store(), ann.id, absl::Hours(5), "", "");
  clock_.Advance(absl::Hours(2));
  EXPECT_EQ(SessionUser(store(), later).id, ann.id);  // exactly the idle limit is allowed
  // The check above renewed the last-seen time, so idling starts again from there. In all 4 hours
  // and 1 ns have passed of a 5-hour lifetime, so it is the idle limit that ends this session.
  clock_.Advance(absl::Hours(2) + absl::Nanoseconds(1));
  EXPECT_THROW(SessionUser(store(), later), NotFound);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM sessions WHERE token_hash = ?", HashToken(later)), 0);
}

TEST_F(SessionsTest, LastSeenIsWrittenAtMostOncePerRefreshStep) {
  store().set_session_idle(absl::Minutes(30));  // refresh step: one minute
  const User ann = AddUser("ann");
  const std::string token = NewSession(store(), ann.id, absl::Hours(5), "", "");
  const std::string created = QueryText("SELECT last_seen_at FROM sessions");
  clock_.Advance(absl::Seconds(59));
  EXPECT_EQ(SessionUser(store(), token).id, ann.id);
  EXPECT_EQ(QueryText("SELECT last_seen_at FROM sessions"), created);  // no write
  // 59 s + 1 s makes exactly one step, and that is enough for a write.
  clock_.Advance(absl::Seconds(1));
  EXPECT_EQ(SessionUser(store(), token).id, ann.id);
  EXPECT_NE(QueryText("SELECT last_seen_at FROM sessions"), created);
  // Activity inside the step still counts as activity within a step of its time.
  clock_.Advance(absl::Seconds(30));
  EXPECT_EQ(SessionUser(store(), token).id, ann.id);
  clock_.Advance(absl::Minutes(29) + absl::Seconds(30));
  EXPECT_EQ(SessionUser(store(), token).id, ann.id);  // 30 minutes after the last write
  // The previous check came more than a step after the last write, so it stored a new time and the
  // idle limit runs from there. The session is about 61 minutes old, far from its five hours.
  clock_.Advance(absl::Minutes(30) + absl::Nanoseconds(1));
  EXPECT_THROW(SessionUser(store(), token), NotFound);
}

TEST_F(SessionsTest, NoIdleLimitOnTheDesktop) {
  const User ann = AddUser("ann");
  const std::string token = NewSession(store(), ann.id, absl::Hours(24 * 30), "", "");
  // No visit for 29 days of a 30-day lifetime: without a call to set_session_idle, the lifetime is
  // the one limit.
  clock_.Advance(absl::Hours(24 * 29));
  EXPECT_EQ(SessionUser(store(), token).id, ann.id);
}

TEST_F(SessionsTest, SwitchedOffUserIsRefusedButTheRowStays) {
  const User ann = AddUser("ann");
  const std::string token = NewSession(store(), ann.id, absl::Hours(1), "", "");
  // The flag is set by plain SQL, so the refusal must come from SessionUser reading it and not
  // from anything UpdateUser might do to sessions.
  store().Write(
      [&](Conn& conn) { conn.Run("UPDATE users SET disabled = 1 WHERE id = ?", ann.id); });
  EXPECT_THROW(SessionUser(store(), token), NotFound);
  EXPECT_EQ(Rows(), 1);
  // Deleting the user takes the user's sessions along.
  DeleteUser(store(), ann.id);
  EXPECT_EQ(Rows(), 0);
}

TEST_F(SessionsTest, UserAgentIsCutOnACharacterBoundary) {
  const User ann = AddUser("ann");
  struct Case {
    std::string agent;
    std::string want;
  };
  const std::string a199(199, 'a');
  // The limit is 200 bytes, not characters. In the third case a199 plus the two-byte character is
  // 201 bytes, so a plain cut would keep half of it; in the fourth the cut falls between "z" and
  // that character, and all 200 bytes stay.
  const Case cases[] = {
      {std::string(300, 'x'), std::string(200, 'x')},
      {std::string(200, 'y'), std::string(200, 'y')},
      // A two-byte character on bytes 199 and 200 is left out whole.
      {a199 + "\u00e9" + std::string(99, 'z'), a199},
      {a199 + "z\u00e9", a199 + "z"},
  };
  for (const Case& c : cases) {
    const std::string token = NewSession(store(), ann.id, absl::Hours(1), "", c.agent);
    EXPECT_EQ(QueryText("SELECT user_agent FROM sessions WHERE token_hash = ?", HashToken(token)),
              c.want);
  }
}

TEST_F(SessionsTest, Purge) {
  const User ann = AddUser("ann");
  const std::string keep = NewSession(store(), ann.id, absl::Hours(10), "", "");
  NewSession(store(), ann.id, absl::Hours(1), "", "");
  EXPECT_EQ(PurgeExpiredSessions(store()), 0);
  clock_.Advance(absl::Hours(1) + absl::Seconds(1));
  EXPECT_EQ(PurgeExpiredSessions(store()), 1);
  EXPECT_EQ(Rows(), 1);

  store().set_session_idle(absl::Hours(2));
  clock_.Advance(absl::Minutes(30));
  // Without this visit the session would already be idle for over three hours at the next purge,
  // and the expected 0 would be 1.
  EXPECT_EQ(SessionUser(store(), keep).id, ann.id);  // refreshes its last-seen time
  NewSession(store(), ann.id, absl::Hours(10), "", "");
  clock_.Advance(absl::Hours(2));
  EXPECT_EQ(PurgeExpiredSessions(store()), 0);  // idle exactly as long as allowed
  clock_.Advance(absl::Seconds(1));
  // Both sessions were last seen at the same instant and have hours of lifetime left, so both go
  // by the idle limit.
  EXPECT_EQ(PurgeExpiredSessions(store()), 2);
  EXPECT_EQ(Rows(), 0);
}

TEST_F(SessionsTest, ActiveSessionsListsTheLiveOnes) {
  const User admin = AddUser("Root", "admin");
  const User ann = AddUser("ann");
  const std::string old = NewSession(store(), ann.id, absl::Hours(48), "1.1.1.1", "Old");
  clock_.Advance(absl::Hours(24));
  const std::string mine = NewSession(store(), admin.id, absl::Hours(48), "2.2.2.2", "Mine");
  // Nothing looks this session up or purges it, so the listing itself has to skip expired rows.
  NewSession(store(), ann.id, absl::Minutes(1), "", "");
  clock_.Advance(absl::Minutes(2));  // the short one has expired

  // Desktop: no idle limit, so the session last seen a day ago is listed.
  std::vector<SessionInfo> list = ActiveSessions(store(), mine);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].username, "Root");
  EXPECT_TRUE(list[0].current);
  // The id shown in the list is the hash, which EndSessionById accepts; the token itself is not
  // given out.
  EXPECT_EQ(list[0].id, HashToken(mine));
  EXPECT_EQ(list[0].role, "admin");
  EXPECT_EQ(list[0].browser, "Mine");
  EXPECT_EQ(list[0].ip, "2.2.2.2");
  EXPECT_EQ(list[1].username, "ann");
  EXPECT_FALSE(list[1].current);
  EXPECT_EQ(ToJson(list[0])["current"], true);

  // Server: 2 hours idle ends the old one.
  store().set_session_idle(absl::Hours(2));
  list = ActiveSessions(store(), mine);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].username, "Root");
  (void)old;
}

TEST_F(SessionsTest, ActiveSessionsStopsAt200MostRecent) {
  const User ann = AddUser("ann");
  std::vector<std::string> tokens;
  for (int i = 0; i < 250; ++i) {
    tokens.push_back(NewSession(store(), ann.id, absl::Hours(100), "", ""));
    // A second between sessions gives each its own time, so the expected order has no ties.
    clock_.Advance(absl::Seconds(1));
  }
  const std::vector<SessionInfo> list = ActiveSessions(store(), "");
  ASSERT_EQ(list.size(), 200u);
  EXPECT_EQ(list.front().id, HashToken(tokens[249]));
  // The newest 200 of 250 are indexes 249 down to 50; the 50 oldest are left out.
  EXPECT_EQ(list.back().id, HashToken(tokens[50]));
}

TEST_F(SessionsTest, EndingSessions) {
  const User root = AddUser("Root", "admin");
  const User ann = AddUser("ann");
  const std::string mine = NewSession(store(), root.id, absl::Hours(1), "", "");
  const std::string other_mine = NewSession(store(), root.id, absl::Hours(1), "", "");
  NewSession(store(), ann.id, absl::Hours(1), "", "");
  NewSession(store(), ann.id, absl::Hours(1), "", "");

  EXPECT_EQ(EndUserSessions(store(), "nobody", mine), 0);
  // The user name is matched without regard to case, and the session of the token passed in is
  // spared.
  EXPECT_EQ(EndUserSessions(store(), "rOOT", mine), 1);  // not the caller's own
  EXPECT_EQ(SessionUser(store(), mine).id, root.id);
  EXPECT_THROW(SessionUser(store(), other_mine), NotFound);

  const std::string ann_token = NewSession(store(), ann.id, absl::Hours(1), "", "");
  EndSessionById(store(), HashToken(ann_token));
  // Ending by id is strict about a missing session, whereas EndSession accepts a token that is
  // already gone.
  EXPECT_THROW(EndSessionById(store(), HashToken(ann_token)), NotFound);
  EXPECT_THROW(EndSessionById(store(), "unknown"), NotFound);

  // Ann's first two sessions are left, since her third was ended by id and root's other one by
  // name.
  EXPECT_EQ(EndOtherSessions(store(), mine), 2);
  EXPECT_EQ(SessionUser(store(), mine).id, root.id);
  EXPECT_EQ(EndOtherSessions(store(), mine), 0);
  EndAllSessions(store());
  EXPECT_EQ(Rows(), 0);
}

}  // namespace
}  // namespace ks::store
