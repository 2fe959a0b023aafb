/*
 * Checks the activity log as a chain: each entry's hash covers its own fields and the hash before
 * it, so a change made directly in the database shows up when the chain is recomputed. Tests
 * append entries through AppendActivity, sometimes alter rows with plain SQL, and then run
 * CheckActivityChain, either in full or from the stored checkpoint. When old entries are removed,
 * an anchor in the settings keeps the last removed hash so that the rest can still be checked. The
 * later tests cover reading by time, trace and filter, including page limits.
 */
#include "store/activity.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "store/store_fixture.h"

namespace ks::store {
namespace {

class ActivityTest : public testing::StoreTest {
 protected:
  // Moves the clock 1.5 seconds after each entry, so entries made here never share a time and can
  // serve as limits of a period. The username is made from the id and need not match the one in
  // the users table. The returned entry has its id, time, raw detail and hash filled in.
  ActivityEntry Append(std::string kind = "question", int64_t user_id = 0,
                       nlohmann::json detail = nullptr, std::string text = "") {
    ActivityEntry entry;
    entry.kind = std::move(kind);
    entry.user_id = user_id;
    entry.username = user_id == 0 ? "" : "user" + std::to_string(user_id);
    entry.text = std::move(text);
    entry.detail = std::move(detail);
    AppendActivity(store(), entry);
    clock_.Advance(absl::Milliseconds(1500));
    return entry;
  }

  // Writes past AppendActivity, so no hash is recomputed: this is how the tests produce rows that
  // no longer fit their hash.
  void Sql(const std::string& sql) {
    store().Write([&](Conn& conn) { conn.Exec(sql); });
  }

  // A full check starts from the oldest entry, ignores the checkpoint and then stores a new one.
  ChainCheck Full() { return CheckActivityChain(store(), true); }
};

// Fixed digests hold the hashed form still. A change to field order, time format or escaping would
// keep the other tests passing, as they compute both sides with ActivityHash, but entries already
// stored would no longer check.
TEST(ActivityHashTest, KnownValues) {
  absl::Time at;
  std::string err;
  ASSERT_TRUE(absl::ParseTime(absl::RFC3339_full, "2025-03-04T09:15:02.1234567Z", &at, &err));
  EXPECT_EQ(ActivityHash("", at, 7, "analyst", "question", "t1", 42, "Sales", "total sales",
                         R"({"status":"ok"})"),
            "f617f07b9159d40f1e68be7426c5d64152ae5562c0a08a4811145bfa9e1d45b9");
  // Whole seconds carry no fraction; "<" and U+2028 are escaped, other
  // characters stay as their UTF-8 bytes.
  EXPECT_EQ(ActivityHash("p", absl::FromUnixSeconds(1741079702), 0, "a<b", "view", "", 0, "",
                         "\u00e9\u2028", "{}"),
            "9e21626c2ad8c7442f2822063c2202060329a5e2e636e2e684bee56306eaa98a");
}

TEST_F(ActivityTest, AppendsAChainThatChecks) {
  const User ann = AddUser("ann");
  // The keys are given as status, a but stored as a, status: the JSON object sorts them, and the
  // hash is taken over that stored text.
  const ActivityEntry first = Append("question", ann.id, {{"status", "ok"}, {"a", 1}}, "sales");
  const ActivityEntry second = Append("view");
  EXPECT_EQ(first.id, 1);
  EXPECT_EQ(first.raw_detail, R"({"a":1,"status":"ok"})");
  EXPECT_EQ(first.hash, ActivityHash("", first.at, ann.id, "user" + std::to_string(ann.id),
                                     "question", "", 0, "", "sales", first.raw_detail));
  // The first hash starts from an empty previous hash, the second from the first entry's hash. A
  // null detail is hashed as "{}".
  EXPECT_EQ(second.hash, ActivityHash(first.hash, second.at, 0, "", "view", "", 0, "", "", "{}"));
  // User id 0 means no user and is stored as NULL.
  EXPECT_EQ(QueryText("SELECT COALESCE(user_id, 'null') || detail FROM activity WHERE id = 2"),
            "null{}");
  // Fields that are zero or empty, such as user_id, trace and text, are left out, though username
  // stays. The fraction of the time is cut to ".5".
  EXPECT_EQ(
      ToJson(ActivityEntryById(store(), 2)).dump(),
      R"({"id":2,"at":"2026-01-01T00:00:01.5Z","username":"","kind":"view","detail":{},"hash":")" +
          second.hash + R"("})");
  EXPECT_THROW(ActivityEntryById(store(), 99), NotFound);
  // Gives the hash an entry was built on: that of the entry before, or an empty string when there
  // is neither an earlier entry nor an anchor.
  EXPECT_EQ(ActivityBefore(store(), 2), first.hash);
  EXPECT_EQ(ActivityBefore(store(), 1), "");

  const ChainCheck check = Full();
  EXPECT_TRUE(check.ok);
  EXPECT_TRUE(check.full);
  EXPECT_EQ(check.entries, 2);
  EXPECT_EQ(check.checked, 2);
  EXPECT_EQ(check.first, first.at);
  EXPECT_EQ(check.last, second.at);
  EXPECT_EQ(check.last_full, clock_.Now());
  EXPECT_TRUE(check.last_full_ok);
  // The checkpoint names the last checked entry by both id and hash.
  EXPECT_EQ(QueryText("SELECT value FROM settings WHERE key = 'activity.checked'"),
            R"({"hash":")" + second.hash + R"(","id":2})");

  // From the checkpoint with nothing new: reads nothing and stays good.
  const ChainCheck again = CheckActivityChain(store(), false);
  // A check that finds nothing new still reports good, with 0 entries checked.
  EXPECT_FALSE(again.full);
  EXPECT_TRUE(again.ok);
  EXPECT_EQ(again.checked, 0);
  Append("download");
  const ChainCheck resumed = CheckActivityChain(store(), false);
  // Three entries exist by now, but just the one after the checkpoint is read.
  EXPECT_EQ(resumed.checked, 1);
  EXPECT_TRUE(resumed.ok);
}

// Every case changes one thing in a fresh chain of three entries and expects the check to name the
// entry where recomputing first fails.
TEST_F(ActivityTest, ChangesOutsideTheProgramAreNamed) {
  struct Case {
    std::string name;
    std::string sql;
    int64_t broken_at;
  };
  // A changed field breaks the entry itself. The detail spacing case keeps the same JSON value,
  // yet fails because the stored text is hashed. A removed row cannot be named, so the break shows
  // at the next one: without entry 2, entry 3 follows the wrong hash; without entry 1 and with no
  // anchor, entry 2 does.
  const Case cases[] = {
      {"at", "UPDATE activity SET at = '2026-01-01T00:00:01.600000000Z' WHERE id = 2", 2},
      {"user_id",
       "UPDATE activity SET user_id = (SELECT id FROM users WHERE username = 'bob') WHERE id = 2",
       2},
      {"username", "UPDATE activity SET username = 'eve' WHERE id = 2", 2},
      {"kind", "UPDATE activity SET kind = 'view' WHERE id = 2", 2},
      {"trace", "UPDATE activity SET trace = 't' WHERE id = 2", 2},
      {"question_id", "UPDATE activity SET question_id = 5 WHERE id = 2", 2},
      {"source_name", "UPDATE activity SET source_name = 'S' WHERE id = 2", 2},
      {"text", "UPDATE activity SET text = 'other' WHERE id = 2", 2},
      {"detail spacing", R"(UPDATE activity SET detail = '{"n": 2}' WHERE id = 2)", 2},
      {"hash", "UPDATE activity SET hash = (SELECT hash FROM activity WHERE id = 1) WHERE id = 2",
       2},
      {"middle removed", "DELETE FROM activity WHERE id = 2", 3},
      {"oldest removed without anchor", "DELETE FROM activity WHERE id = 1", 2},
      {"first entry's user cleared", "UPDATE activity SET user_id = NULL WHERE id = 1", 1},
  };
  AddUser("bob");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the sqlite_sequence row makes the ids start at 1 again. Without it the fixed ids in
    // the cases would miss from the second case on.
    Sql("DELETE FROM activity; DELETE FROM sqlite_sequence WHERE name = 'activity'");
    // Users stay from case to case, so each needs a new name; the index of the case at the end
    // makes it unique.
    const User ann = AddUser("ann" + c.name.substr(0, 3) + std::to_string(c.broken_at) +
                             std::to_string(&c - cases));
    Append("question", ann.id, {{"n", 1}});
    Append("question", ann.id, {{"n", 2}});
    Append("question", 0, {{"n", 3}});
    ASSERT_TRUE(Full().ok);
    Sql(c.sql);
    const ChainCheck check = Full();
    EXPECT_FALSE(check.ok);
    EXPECT_EQ(check.broken_at, c.broken_at);
    EXPECT_FALSE(check.last_full_ok);
    // The check does not stop at the first break: it reads on to the last entry and keeps the
    // first broken id.
    EXPECT_EQ(check.checked, check.entries);
  }
}

// A hash points backwards only. No later entry was built on number 3, so entries 1 and 2 still
// form a complete chain.
TEST_F(ActivityTest, RemovingTheNewestEntriesDoesNotShow) {
  Append();
  Append();
  Append();
  Sql("DELETE FROM activity WHERE id = 3");
  EXPECT_TRUE(Full().ok);
}

// The user id is part of the hash, yet deleting a user clears it in that user's entries. The check
// has to accept this for a deleted user and for no one else.
TEST_F(ActivityTest, DeletingAUserKeepsTheChainCheckable) {
  const User ann = AddUser("ann");
  const User bob = AddUser("bob");
  Append("question", ann.id);
  Append("question", bob.id);
  Append("question", ann.id);
  DeleteUser(store(), ann.id);
  // Entries 1 and 3 were ann's. Their hashes were made with her id and still have to check without
  // it.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM activity WHERE user_id IS NULL"), 2);
  EXPECT_TRUE(Full().ok);
  // Clearing the id of a user who still exists is not a deletion.
  Sql("UPDATE activity SET user_id = NULL WHERE id = 2");
  // bob still exists, so an entry of his without its id counts as changed.
  const ChainCheck check = Full();
  EXPECT_FALSE(check.ok);
  EXPECT_EQ(check.broken_at, 2);
  // Neither is moving a deleted user's entry to someone else.
  Sql("UPDATE activity SET user_id = " + std::to_string(bob.id) + " WHERE id = 2");
  // Entry 2 is back as it was, so the first break moves on to entry 3, whose hash was made with
  // ann's id.
  Sql("UPDATE activity SET user_id = " + std::to_string(bob.id) + " WHERE id = 3");
  EXPECT_EQ(Full().broken_at, 3);
}

// Removing old entries takes away the hash that the oldest remaining entry was built on, so that
// hash is kept as the anchor.
TEST_F(ActivityTest, RetentionMovesTheAnchor) {
  const ActivityEntry a = Append();
  const ActivityEntry b = Append();
  const ActivityEntry c = Append();
  // One row at the time of the first entry and one at the time of the third, in both side tables,
  // show that they are cut at the same limit as the log.
  store().Write([&](Conn& conn) {
    conn.Run("INSERT INTO ai_calls (at, provider) VALUES (?, 'p'), (?, 'p')",
             FormatStoredTime(a.at), FormatStoredTime(c.at));
    conn.Run("INSERT INTO activity_flags (at) VALUES (?), (?)", FormatStoredTime(a.at),
             FormatStoredTime(c.at));
  });
  EXPECT_EQ(RemoveActivityBefore(store(), a.at), 0);  // nothing older
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ai_calls"), 2);
  // The limit itself is kept: a and b go, c stays. The result counts activity entries alone, not
  // the call and the flag removed with them.
  EXPECT_EQ(RemoveActivityBefore(store(), c.at), 2);
  EXPECT_EQ(QueryText("SELECT value || updated_by FROM settings WHERE key = 'activity.anchor'"),
            b.hash + "retention");
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM ai_calls"), 1);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM activity_flags"), 1);
  // Entry b is gone, so its hash now comes from the anchor.
  EXPECT_EQ(ActivityBefore(store(), c.id), b.hash);
  EXPECT_TRUE(Full().ok);

  // Everything gone: the next entry follows the anchor.
  EXPECT_EQ(RemoveActivityBefore(store(), clock_.Now()), 1);
  const ActivityEntry d = Append();
  // Built on c's hash although no row is left in the table. Starting again from an empty hash
  // would break the chain at this entry.
  EXPECT_EQ(d.hash, ActivityHash(c.hash, d.at, 0, "", "question", "", 0, "", "", "{}"));
  EXPECT_TRUE(CheckActivityChain(store(), false).ok);
  EXPECT_TRUE(Full().ok);
}

// The checkpoint points at entry 2, which is then removed, so a check from there has nothing to
// start on. It reads everything left and reports itself as full.
TEST_F(ActivityTest, ACheckpointOnARemovedRowFallsBackToFull) {
  Append();
  Append();
  ASSERT_TRUE(Full().ok);
  RemoveActivityBefore(store(), clock_.Now());
  Append();
  const ChainCheck check = CheckActivityChain(store(), false);
  EXPECT_TRUE(check.full);
  EXPECT_TRUE(check.ok);
  EXPECT_EQ(check.checked, 1);
}

// Each append has to read the last hash and write its own row as one step. If two threads built on
// the same entry, the check after the join would report a break.
TEST_F(ActivityTest, ConcurrentAppendsKeepOneChain) {
  constexpr int kThreads = 8;
  constexpr int kEach = 1250;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        ActivityEntry entry{.kind = "view", .text = std::to_string(t) + "/" + std::to_string(i)};
        AppendActivity(store(), entry);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const ChainCheck check = Full();
  EXPECT_TRUE(check.ok);
  // 8 threads with 1250 entries each make 10000, so none was lost.
  EXPECT_EQ(check.entries, kThreads * kEach);
  // The ids run from 1 without gaps, so 4321 exists whichever thread wrote it.
  Sql("UPDATE activity SET text = 'x' WHERE id = 4321");
  EXPECT_EQ(Full().broken_at, 4321);
}

// Periods include their start and exclude their end. The entries lie at 0, 1.5 and 2.5 seconds.
TEST_F(ActivityTest, ReadsByTimeAndTrace) {
  const ActivityEntry a = Append();
  ActivityEntry traced{.kind = "ai_call", .trace = "t1"};
  AppendActivity(store(), traced);
  clock_.Advance(absl::Seconds(1));
  const ActivityEntry c = Append();
  // Holds a and the traced entry; c lies exactly on the end and is left out.
  EXPECT_EQ(ActivityRange(store(), a.at, c.at).size(), 2u);
  // One nanosecond more brings c into the period.
  EXPECT_EQ(CountActivity(store(), traced.at, c.at + absl::Nanoseconds(1)), 2);
  EXPECT_EQ(OldestActivity(store(), c.at), a.at);
  // Looks strictly before the given time, so the oldest entry has none before it.
  EXPECT_EQ(OldestActivity(store(), a.at), std::nullopt);
  ASSERT_EQ(ActivityTrace(store(), "t1").size(), 1u);
  EXPECT_EQ(ActivityTrace(store(), "t1")[0].id, traced.id);
  // Entries a and c have an empty trace, but asking for an empty trace does not return them.
  EXPECT_TRUE(ActivityTrace(store(), "").empty());
  int seen = 0;
  // An exception from the callback reaches the caller and ends the reading: three entries lie in
  // the period, two are seen.
  EXPECT_THROW(EachActivity(store(), a.at, c.at + absl::Seconds(1),
                            [&](const ActivityEntry&) {
                              if (++seen == 2) throw Internal("stop");
                            }),
               Internal);
  EXPECT_EQ(seen, 2);
}

// Filters the question entries. The texts differ just where a LIKE pattern would go wrong if "%"
// or "_" worked as wildcards: "100%" would also match "1000", and "sales_2024" also "salesX2024".
TEST_F(ActivityTest, QuestionPage) {
  const User ann = AddUser("ann");
  ActivityEntry e1{.user_id = ann.id,
                   .username = "Ann",
                   .kind = "question",
                   .source_name = "Sales",
                   .text = "Total 100% of sales_2024",
                   .detail = {{"answered_by", "model"}}};
  AppendActivity(store(), e1);
  clock_.Advance(absl::Seconds(1));
  ActivityEntry e2{.username = "bob",
                   .kind = "question",
                   .source_name = "Stock",
                   .text = "Total 1000 of salesX2024",
                   .detail = {{"answered_by", "reader"}}};
  AppendActivity(store(), e2);
  // A view entry whose text would match "total"; it must not appear in any result.
  ActivityEntry other{.kind = "view", .text = "Total"};
  AppendActivity(store(), other);
  // Has the same time as e2, so the higher id puts it first.
  ActivityEntry e3{.username = "carl", .kind = "question", .text = "\u00c9t\u00e9 total"};
  AppendActivity(store(), e3);

  struct Case {
    std::string name;
    ActivityFilter filter;
    std::vector<int64_t> ids;
  };
  // Words are looked for in text, source and user name together: "TOTAL sales stock" finds e2
  // because "stock" is in its source. Since includes its time and until does not, so e2 is in the
  // first result and not in the second.
  const Case cases[] = {
      {"all, newest first", {}, {e3.id, e2.id, e1.id}},
      {"user", {.user_id = ann.id}, {e1.id}},
      {"source", {.source = "Stock"}, {e2.id}},
      {"answered by", {.by = "model"}, {e1.id}},
      {"percent is literal", {.text = "100%"}, {e1.id}},
      {"underscore is literal", {.text = "sales_2024"}, {e1.id}},
      {"all words must match", {.text = "TOTAL sales stock"}, {e2.id}},
      {"words may hit the user name", {.text = "ann total"}, {e1.id}},
      {"stored capital outside ASCII is not lowered", {.text = "\u00e9t\u00e9"}, {}},
      {"limit", {.limit = 1}, {e3.id}},
      {"offset", {.limit = 1, .offset = 1}, {e2.id}},
      {"since", {.since = e2.at}, {e3.id, e2.id}},
      {"until", {.until = e2.at}, {e1.id}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ActivityPage page = ActivityQuestions(store(), c.filter);
    std::vector<int64_t> ids;
    for (const ActivityEntry& entry : page.entries) ids.push_back(entry.id);
    EXPECT_EQ(ids, c.ids);
    // With a limit, ids holds one page while total counts every match, so the two agree only
    // without one.
    if (c.filter.limit == 0) {
      EXPECT_EQ(page.total, static_cast<int64_t>(c.ids.size()));
    }
  }
  EXPECT_EQ(ActivityQuestions(store(), {.limit = 1}).total, 3);
}

TEST_F(ActivityTest, PagesHoldAHundredWhenTheLimitIsOutOfRange) {
  // Rows go in directly with an empty hash, as reading pages does not check the chain.
  store().Write([](Conn& conn) {
    for (int i = 0; i < 120; ++i) {
      conn.Run(
          "INSERT INTO activity (at, kind, hash) VALUES ('2026-01-01T00:00:00Z', "
          "'question', '')");
    }
  });
  // Values below 1 or above 500 fall back to 100 instead of being cut to the nearest limit; 500
  // itself is accepted and returns all 120 rows.
  for (int limit : {0, -1, 501}) {
    EXPECT_EQ(ActivityQuestions(store(), {.limit = limit}).entries.size(), 100u) << limit;
  }
  EXPECT_EQ(ActivityQuestions(store(), {.limit = 500}).entries.size(), 120u);
}

}  // namespace
}  // namespace ks::store
