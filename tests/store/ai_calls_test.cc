/*
 * Checks the records of calls to AI providers and the flags raised on questions. Calls go in
 * through AddAiCall and are read back by id, trace or period; their texts can be blanked later
 * while sizes and digests stay. Totals and hosts are summed from the same records. Flags start
 * open, can be marked as coached and be opened again, and are listed or counted by status.
 */
#include "store/ai_calls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "store/activity.h"
#include "store/store_fixture.h"

namespace ks::store {
namespace {

class AiCallsTest : public testing::StoreTest {
 protected:
  // Takes a copy because AddAiCall writes the id, and the time when none was given, into its
  // argument.
  AiCall Add(AiCall call) {
    AddAiCall(store(), call);
    return call;
  }
};

TEST_F(AiCallsTest, RecordsAndReadsCalls) {
  // 1767225600 is midnight UTC on 1 January 2026, where the clock starts, so this is one minute
  // before it.
  const absl::Time given = absl::FromUnixSeconds(1767225600 - 60);
  const AiCall now = Add({.trace = "t1", .provider = "p", .request = "req", .status = 200});
  const AiCall earlier = Add({.at = given, .provider = "p", .status = 200});
  // A call without a time gets the clock's; the other keeps the time it was given.
  EXPECT_EQ(now.at, clock_.Now());
  EXPECT_EQ(QueryText("SELECT at FROM ai_calls WHERE id = ?", earlier.id),
            "2025-12-31T23:59:00.000000000Z");
  const AiCall read = AiCallById(store(), now.id);
  EXPECT_EQ(read.request, "req");
  EXPECT_EQ(read.user_id, 0);
  EXPECT_FALSE(read.purged_at.has_value());
  EXPECT_THROW(AiCallById(store(), 99), NotFound);
  EXPECT_EQ(AiCallsOfTrace(store(), "t1").size(), 1u);
  // The second call has no trace, and an empty trace does not find it.
  EXPECT_TRUE(AiCallsOfTrace(store(), "").empty());
  // The end of the period is excluded, so the call made at Now() is left out and just the earlier
  // one counts.
  EXPECT_EQ(AiCallsRange(store(), given, clock_.Now()).size(), 1u);
  // An empty error and a user id of 0 are left out of the JSON.
  EXPECT_FALSE(ToJson(read).contains("error"));
  EXPECT_FALSE(ToJson(read).contains("user_id"));
}

TEST_F(AiCallsTest, BlankingOldTexts) {
  const AiCall old = Add({.at = clock_.Now() - absl::Hours(2),
                          .provider = "p",
                          .request = "secret question",
                          .response = "answer",
                          .request_bytes = 15,
                          .request_sha256 = "abc"});
  // Lies exactly on the limit used below, and so keeps its text.
  Add({.provider = "p", .request = "new"});
  EXPECT_EQ(OldestAiCallText(store(), clock_.Now()), old.at);
  EXPECT_EQ(PurgeAiCallText(store(), clock_.Now()), 1);
  // A blanked call is not counted again, so running the purge twice does no harm to the count or
  // to purged_at.
  EXPECT_EQ(PurgeAiCallText(store(), clock_.Now()), 0);
  const AiCall blanked = AiCallById(store(), old.id);
  EXPECT_EQ(blanked.request, "");
  EXPECT_EQ(blanked.response, "");
  // Size and digest were stored when the call was made and outlive the text, so they still
  // describe what was sent.
  EXPECT_EQ(blanked.request_bytes, 15);
  EXPECT_EQ(blanked.request_sha256, "abc");
  EXPECT_EQ(blanked.purged_at, clock_.Now());
  // The newer call still has its text but is not older than the limit, so nothing is left to
  // blank.
  EXPECT_EQ(OldestAiCallText(store(), clock_.Now()), std::nullopt);
}

TEST_F(AiCallsTest, TotalsAndHosts) {
  struct Call {
    std::string host;
    bool cloud;
    std::string kind;
    int status;
  };
  // Statuses on both sides of success: 204 and 299 count as success, 0 and 503 as failed.
  const Call calls[] = {
      {"a", true, "chat", 200},  {"a", false, "chat", 0},   {"a", false, "embed", 204},
      {"b", false, "chat", 503}, {"b", false, "chat", 299},
  };
  for (const Call& c : calls) {
    Add({.kind = c.kind,
         .provider = "p",
         .host = c.host,
         .cloud = c.cloud,
         .request_bytes = 10,
         .response_bytes = 1,
         .status = c.status});
  }
  const AiCallSummary sum = AiCallTotals(store(), clock_.Now(), clock_.Now() + absl::Seconds(1));
  EXPECT_EQ(sum.calls, 5);
  EXPECT_EQ(sum.cloud, 1);
  EXPECT_EQ(sum.local, 4);
  EXPECT_EQ(sum.embeddings, 1);
  EXPECT_EQ(sum.failed, 2);  // status 0 and 503
  // Five calls of 10 bytes each; failed ones count too.
  EXPECT_EQ(sum.request_bytes, 50);
  EXPECT_EQ(sum.response_bytes, 5);
  const std::vector<AiHost> hosts = AiHosts(store(), clock_.Now(), clock_.Now() + absl::Seconds(1));
  ASSERT_EQ(hosts.size(), 2u);
  EXPECT_EQ(hosts[0].host, "a");
  // One cloud call out of three is enough to mark the host as cloud.
  EXPECT_TRUE(hosts[0].cloud);
  EXPECT_EQ(hosts[0].calls, 3);
  EXPECT_FALSE(hosts[1].cloud);
  // The period ends at the time of the calls and so holds none.
  EXPECT_EQ(AiCallTotals(store(), clock_.Now() - absl::Hours(1), clock_.Now()).calls, 0);
}

TEST_F(AiCallsTest, Flags) {
  const User ann = AddUser("ann");
  // "mail " takes 5 bytes and the address 6, so the find runs from 5 up to, but not including, 11.
  ActivityFlag first{.user_id = ann.id,
                     .username = "ann",
                     .trace = "t1",
                     .question = "mail a@b.co",
                     .found = {{"email", 5, 11}},
                     .status = "coached"};
  AddFlag(store(), first);
  // AddFlag overrides the status it is given: a new flag is open.
  EXPECT_EQ(first.status, "open");
  EXPECT_EQ(first.at, clock_.Now());
  ActivityFlag second{.username = "bob"};
  AddFlag(store(), second);
  // Puts text that is not JSON into the second flag; reading it must give an empty list of finds
  // and not fail the whole page.
  store().Write(
      [](Conn& conn) { conn.Exec("UPDATE activity_flags SET found = 'x' WHERE id = 2"); });

  SetFlagCoached(store(), first.id, true, "boss");
  FlagPage coached = Flags(store(), {.status = "coached"});
  ASSERT_EQ(coached.flags.size(), 1u);
  EXPECT_EQ(coached.flags[0].coached_by, "boss");
  EXPECT_EQ(coached.flags[0].found, (std::vector<FlagFound>{{"email", 5, 11}}));
  EXPECT_EQ(FlagCounts(store(), "coached"), (std::map<std::string, int64_t>{{"ann", 1}}));
  SetFlagCoached(store(), first.id, false, "boss");
  // A limit of 501 still returns both flags, newest first.
  const FlagPage all = Flags(store(), {.limit = 501});
  EXPECT_EQ(all.total, 2);
  ASSERT_EQ(all.flags.size(), 2u);
  EXPECT_EQ(all.flags[0].id, second.id);
  EXPECT_TRUE(all.flags[0].found.empty());
  // Opening a flag again clears who coached it and when, even though a name is passed with the
  // call.
  EXPECT_EQ(all.flags[1].coached_by, "");
  EXPECT_FALSE(all.flags[1].coached_at.has_value());
  EXPECT_EQ(Flags(store(), {.user_id = ann.id}).total, 1);
  EXPECT_THROW(SetFlagCoached(store(), 99, true, "boss"), NotFound);
}

}  // namespace
}  // namespace ks::store
