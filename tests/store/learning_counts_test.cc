/*
 * Checks how LearningCountsBetween tallies answers and verdicts between a start and an end. The
 * helpers insert rows with times chosen by the test, not taken from the clock, and the tests
 * compare the resulting counts. An answer is counted by its own time and a "down" by the time of
 * the verdict, so the two can fall into different ranges.
 */
#include "store/learning_counts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "store/store_fixture.h"
#include "store/verified.h"

namespace ks::store {
namespace {

class LearningCountsTest : public testing::StoreTest {
 protected:
  const absl::Time march_ = absl::FromCivil(absl::CivilSecond(2026, 3, 1), absl::UTCTimeZone());
  const absl::Time april_ = absl::FromCivil(absl::CivilSecond(2026, 4, 1), absl::UTCTimeZone());

  // The defaults describe an answer that counts: typed, ok, a first answer and not from a verified
  // one. A test names just the fields in which its row differs.
  struct AnswerRow {
    absl::Time at;
    std::string asked_by = "typed";
    std::string status = "ok";
    bool child = false;
    bool verified = false;
  };

  // One question with one answer; returns the answer's id.
  int64_t Answer(const AnswerRow& row) {
    std::optional<int64_t> verified;
    if (row.verified) {
      // Done before the Write below starts, because Source() and AddVerified write to the store
      // themselves. The answer is a named variable since its id is read from it after the call.
      VerifiedAnswer answer{
          .source_id = Source(), .question = "q", .question_norm = "q", .sql = "SELECT 1"};
      AddVerified(store(), answer);
      verified = answer.id;
    }
    return store().Write([&](Conn& conn) {
      const std::string at = FormatStoredTime(row.at);
      conn.Run("INSERT INTO questions (text, asked_by, created_at) VALUES ('q', ?, ?)",
               row.asked_by, at);
      // Taken at once: the next insert changes what LastInsertId() returns.
      const int64_t question = conn.LastInsertId();
      std::optional<int64_t> parent;
      if (row.child) {
        // The first answer came well before; only the further query falls in the range.
        conn.Run("INSERT INTO answers (question_id, status, created_at) VALUES (?, 'ok', ?)",
                 question, FormatStoredTime(row.at - absl::Hours(24 * 40)));
        parent = conn.LastInsertId();
      }
      conn.Run(
          "INSERT INTO answers (question_id, parent_answer_id, status, verified_answer_id, "
          "created_at) VALUES (?, ?, ?, ?, ?)",
          question, parent, row.status, verified, at);
      return conn.LastInsertId();
    });
  }

  int64_t Source() {
    // 0 stands for "not made yet", which works because SQLite numbers such rows from 1. Later
    // calls return the same source.
    if (source_ == 0) {
      source_ = store().Write([&](Conn& conn) {
        const std::string now = store().Now();
        conn.Run(
            "INSERT INTO sources (name, plugin, created_at, updated_at) VALUES ('s', 'files', ?, "
            "?)",
            now, now);
        return conn.LastInsertId();
      });
    }
    return source_;
  }

  void Verdict(int64_t answer_id, std::string_view verdict, absl::Time at) {
    store().Write([&](Conn& conn) {
      conn.Run("INSERT INTO feedback (answer_id, verdict, created_at) VALUES (?, ?, ?)", answer_id,
               verdict, FormatStoredTime(at));
    });
  }

  int64_t source_ = 0;
};

TEST_F(LearningCountsTest, CountsFirstAnswersOfAskedQuestionsInTheHalfOpenRange) {
  const absl::Time mid = march_ + absl::Hours(24 * 10);
  const int64_t wrong = Answer({.at = mid});
  Answer({.at = mid, .asked_by = "tap"});
  Answer({.at = mid, .asked_by = "build", .verified = true});
  Answer({.at = mid, .asked_by = "shortcut"});
  const int64_t still = Answer({.at = march_});  // the start is inside
  Answer({.at = mid, .asked_by = "chip"});       // a changed chip is no new question
  Answer({.at = mid, .status = "failed"});
  Answer({.at = mid, .child = true});  // a further query on an earlier answer
  Answer({.at = april_});              // the end is outside
  Verdict(wrong, "down", mid);
  Verdict(still, "still_wrong", mid);  // not a "down": still right first time

  // The five answers are typed, tap, build, shortcut and the one exactly at the start. One of them
  // got a "down", which leaves four right first time, and the build one came from a verified
  // answer.
  const LearningCounts counts = LearningCountsBetween(store(), march_, april_);
  EXPECT_EQ(counts.answered, 5);
  EXPECT_EQ(counts.right_first_time, 4);
  EXPECT_EQ(counts.from_verified, 1);
  EXPECT_EQ(counts.marked_wrong, 1);
  // Comparing the dumped text fixes the order of the keys as well as the values.
  EXPECT_EQ(ToJson(counts).dump(),
            R"({"marked_wrong":1,"answered":5,"right_first_time":4,"from_verified":1})");
}

TEST_F(LearningCountsTest, ALaterDownCountsInItsOwnMonthAndTakesTheAnswerOutOfRightFirstTime) {
  const absl::Time february = march_ - absl::Hours(24 * 20);
  const int64_t old = Answer({.at = february});
  Verdict(old, "down", march_ + absl::Hours(1));

  const absl::Time feb_start = absl::FromCivil(absl::CivilSecond(2026, 2, 1), absl::UTCTimeZone());
  const LearningCounts before = LearningCountsBetween(store(), feb_start, march_);
  EXPECT_EQ(before.answered, 1);
  // The answer dates from 9 February and its "down" from 1 March, after the end of this range, yet
  // it no longer counts as right. Figures for a past month can therefore still fall.
  EXPECT_EQ(before.right_first_time, 0);
  EXPECT_EQ(before.marked_wrong, 0);
  const LearningCounts now = LearningCountsBetween(store(), march_, april_);
  EXPECT_EQ(now.answered, 0);
  EXPECT_EQ(now.marked_wrong, 1);
}

TEST_F(LearningCountsTest, RangeEndsGivenInAnotherZoneAreComparedInUtc) {
  Answer({.at = march_ - absl::Minutes(30)});
  // 00:00 of 1 March in UTC+1 is 23:00 of 28 February in UTC.
  const absl::TimeZone plus_one = absl::FixedTimeZone(3600);
  const absl::Time local_march = absl::FromCivil(absl::CivilSecond(2026, 3, 1), plus_one);
  // The answer is from 23:30 on 28 February in UTC: inside a range that starts at 23:00, outside
  // one that starts at midnight.
  EXPECT_EQ(LearningCountsBetween(store(), local_march, april_).answered, 1);
  EXPECT_EQ(LearningCountsBetween(store(), march_, april_).answered, 0);
}

}  // namespace
}  // namespace ks::store
