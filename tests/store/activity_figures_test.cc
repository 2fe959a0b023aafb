/*
 * Checks the figures drawn from the activity log: counts of questions, answer trust, events of a
 * question, downloads and the usage of a period. A test appends entries through the fixture's
 * store, then calls the reading functions and compares their results with sums that can be done by
 * hand from those entries. The clock stands still while a test runs, so entries share one time and
 * their ids alone tell older from newer. The kind of an entry and the keys in its detail decide
 * which figures it enters.
 */
#include "store/activity_figures.h"

#include <gtest/gtest.h>

#include <vector>

#include "store/activity.h"
#include "store/store_fixture.h"

namespace ks::store {
namespace {

class ActivityFiguresTest : public testing::StoreTest {
 protected:
  // AppendActivity fills in the entry it is given, so the returned copy carries the new id that
  // later checks compare with.
  ActivityEntry Add(std::string kind, nlohmann::json detail, int64_t question_id = 0,
                    std::string text = "", int64_t user_id = 0) {
    ActivityEntry entry{.user_id = user_id,
                        .kind = std::move(kind),
                        .question_id = question_id,
                        .text = std::move(text),
                        .detail = std::move(detail)};
    AppendActivity(store(), entry);
    return entry;
  }
  // Entries are stamped with exactly Now(), so a period that should hold them has to end a little
  // after it.
  absl::Time Later() const { return clock_.Now() + absl::Seconds(1); }
};

TEST_F(ActivityFiguresTest, QuestionFigures) {
  Add("question", {{"answered_by", "model"},
                   {"ai_calls", {1, 2}},
                   {"sent_to_cloud", true},
                   {"result_values_checked", 3},
                   {"result_values_in_request", {"Pune"}}});
  // A value check that looked at 0 values still counts as a check, so ValueCheck gives 2 questions
  // below, not 1.
  Add("question", {{"answered_by", "model"},
                   {"ai_calls", {1}},
                   {"result_values_checked", 0},
                   {"result_values_in_request", nlohmann::json::array()}});
  // Has none of the keys: it is counted under the empty name and left out of the two pair figures.
  Add("question", nlohmann::json::object());
  // Has an answered_by but is no question, so the count for "model" stays at 2.
  Add("download", {{"answered_by", "model"}});
  EXPECT_EQ(QuestionCounts(store(), clock_.Now(), Later()),
            (std::map<std::string, int64_t>{{"", 1}, {"model", 2}}));
  // Both "model" questions list ai_calls; just the first has sent_to_cloud, and a missing key
  // counts as not sent.
  EXPECT_EQ(QuestionsWithAi(store(), clock_.Now(), Later()),
            std::make_pair(int64_t{2}, int64_t{1}));
  EXPECT_EQ(ValueCheck(store(), clock_.Now(), Later()), std::make_pair(int64_t{2}, int64_t{1}));
  // A period that starts after the entries gives zeros, not an error.
  EXPECT_EQ(QuestionsWithAi(store(), Later(), Later()), std::make_pair(int64_t{0}, int64_t{0}));
}

TEST_F(ActivityFiguresTest, TrustEventsAndDownloads) {
  const User ann = AddUser("ann");
  // Two entries share answer 4 and question 9, so the trust figures have to choose between them.
  const ActivityEntry older = Add("question", {{"answer_id", 4}, {"ai_calls", {1}}}, 9, "q one");
  const ActivityEntry newer =
      Add("question",
          {{"answer_id", 4}, {"ai_calls", {1, 2}}, {"sent_bytes", 70}, {"sent_to_cloud", true}}, 9,
          "q one");
  const ActivityEntry download = Add("download", {{"format", "csv"}}, 9, "", ann.id);
  Add("feedback", {{"verdict", "good"}}, 9);
  Add("download", {{"format", "pdf"}}, 0, "brief");

  EXPECT_TRUE(TrustOfAnswers(store(), {}).empty());
  // The newer entry wins, and ai_calls becomes the length of its list, here 2. Answer 5 has no
  // entry and is simply absent from the map.
  const auto trust = TrustOfAnswers(store(), {4, 5});
  ASSERT_EQ(trust.size(), 1u);
  EXPECT_EQ(trust.at(4).entry_id, newer.id);
  EXPECT_EQ(trust.at(4).ai_calls, 2);
  EXPECT_EQ(trust.at(4).sent_bytes, 70);
  EXPECT_TRUE(trust.at(4).cloud);
  // 600 ids in one call are accepted, and repeats of an id fold into one map entry.
  std::vector<int64_t> many(600, 4);
  EXPECT_EQ(TrustOfAnswers(store(), many).size(), 1u);

  // After the older entry, question 9 has a question, a download and a feedback entry. The result
  // is 2 because the question entry is left out. Starting from the download leaves just the
  // feedback, so the starting entry itself is not returned.
  EXPECT_EQ(ActivityQuestionEvents(store(), 9, older.id).size(), 2u);
  EXPECT_EQ(ActivityQuestionEvents(store(), 9, download.id).size(), 1u);

  // User 0 stands for everyone. The zero and negative page values still return both downloads,
  // newest first.
  const DownloadPage all = Downloads(store(), 0, 0, -3);
  ASSERT_EQ(all.total, 2);
  EXPECT_EQ(all.entries[0].question, "brief");
  EXPECT_EQ(all.entries[1].question, "q one");  // from its question entry
  EXPECT_EQ(all.entries[1].detail, R"({"format":"csv"})");
  EXPECT_EQ(Downloads(store(), ann.id, 10, 0).total, 1);
}

struct Asked {
  std::string text;
  std::string source;
  std::string answered_by;
  std::string status;
  int64_t user_id;
  std::string username;
};

TEST_F(ActivityFiguresTest, UsageOfAPeriod) {
  const Usage none = ActivityUsage(store(), clock_.Now(), Later());
  EXPECT_EQ(ToJson(none).dump(),
            R"({"often":[],"unanswered":[],"people":[],"sources":[],"by_day":[]})");

  const User ann = AddUser("ann");
  const User bob = AddUser("bob");
  // Questions group by source and by text without regard to case or outer spaces, so the first two
  // rows are one group and the third is not.
  const std::vector<Asked> asked = {
      {"Sales by region", "shop", "reader", "ok", ann.id, "ann"},
      {"sales by region ", "shop", "reader", "ok", bob.id, "bob"},
      {"sales by region", "other", "reader", "ok", ann.id, "ann"},  // another source
      {"Top stock", "shop", "verified", "ok", ann.id, "ann"},       // verified: not "often"
      {"top stock", "shop", "reader", "ok", ann.id, "ann"},
      {"margin?", "shop", "not_answered", "", bob.id, "bob"},
      {"Margin?", "shop", "refused", "", bob.id, "bob"},
      {"tax?", "shop", "not_answered", "", ann.id, "ann"},
      {"tax?", "shop", "reader", "ok", ann.id, "ann"},  // answered once: not unanswered
      {"", "", "", "", 0, ""},
  };
  int64_t source_id = 0;
  for (const Asked& q : asked) {
    // source_id runs from 1 to 10 in the order of the rows, which shows later which entry a group
    // took its id from.
    ActivityEntry entry{
        .user_id = q.user_id,
        .username = q.username,
        .kind = "question",
        .source_name = q.source,
        .text = q.text,
        .detail = {
            {"answered_by", q.answered_by}, {"status", q.status}, {"source_id", ++source_id}}};
    AppendActivity(store(), entry);
  }
  Add("download", {}, 0, "sales by region");

  const Usage usage = ActivityUsage(store(), clock_.Now(), Later());
  ASSERT_EQ(usage.often.size(), 2u);
  // The sales group holds source ids 1 and 2 and reports 2, the later one. Its spelling is the
  // capitalised one, here the first asked; "Margin?" below was the second, so entry order does not
  // choose the spelling.
  EXPECT_EQ(usage.often[0].question, "Sales by region");
  EXPECT_EQ(usage.often[0].source, "shop");
  EXPECT_EQ(usage.often[0].source_id, 2);
  EXPECT_EQ(usage.often[0].count, 2);
  EXPECT_EQ(usage.often[0].people, 2);
  // Listed because it was asked twice and answered once. "margin?" was also asked twice but never
  // answered, so it appears under unanswered instead.
  EXPECT_EQ(usage.often[1].question, "tax?");
  ASSERT_EQ(usage.unanswered.size(), 1u);
  EXPECT_EQ(usage.unanswered[0].question, "Margin?");
  // One not_answered and one refused add up to 2, both from bob, hence one person.
  EXPECT_EQ(usage.unanswered[0].count, 2);
  EXPECT_EQ(usage.unanswered[0].people, 1);
  ASSERT_EQ(usage.people.size(), 2u);
  EXPECT_EQ(usage.people[0].name, "ann");
  // Rows 1, 3, 4, 5, 8 and 9 are ann's. The row without a user adds no third person.
  EXPECT_EQ(usage.people[0].count, 6);
  ASSERT_EQ(usage.sources.size(), 3u);
  EXPECT_EQ(usage.sources[0].name, "shop");
  // The question without a source is shown under a dash instead of an empty name.
  EXPECT_EQ(usage.sources[2].name, "—");
  ASSERT_EQ(usage.by_day.size(), 1u);
  // All ten questions count, even the blank one; the download does not. Days are cut in UTC.
  EXPECT_EQ(usage.by_day[0].count, 10);
  EXPECT_EQ(usage.by_day[0].name, absl::FormatTime("%Y-%m-%d", clock_.Now(), absl::UTCTimeZone()));
}

}  // namespace
}  // namespace ks::store
