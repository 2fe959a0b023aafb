/*
 * Checks the monthly figures computed from stored questions, answers and feedback, and the JSON
 * made from them. Answers writes rows at a chosen time, then MetricsOf compares the calendar month
 * holding the given time with the month before it. The month's limits follow the given time zone,
 * so the same instant can fall in different months.
 */
#include "learn/metrics.h"

#include <gtest/gtest.h>

#include <string>

#include "learn_fixture.h"

namespace ks::learn {
namespace {

// 7 of 9 is 77.77..., rounded to 77.8. With `of` at 0 the share is 0 whatever the count, so
// nothing is divided by zero.
TEST(Share, IsAPercentageWithOneDecimal) {
  const struct {
    int64_t count, of;
    double share;
  } cases[] = {{7, 9, 77.8}, {2, 3, 66.7}, {1, 8, 12.5}, {0, 0, 0}, {3, 0, 0}, {9, 9, 100}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(Share(c.count, c.of), c.share) << c.count << " of " << c.of;
  }
}

class MetricsTest : public testing::LearnTest {
 protected:
  // Noon by default, well away from the month boundaries that the zone tests set by hand.
  static absl::Time Utc(int year, int month, int day, int hour = 12) {
    return absl::FromCivil(absl::CivilSecond(year, month, day, hour, 0, 0), absl::UTCTimeZone());
  }

  // `answered` typed questions answered at `at`, of which the first `wrong` were marked down.
  void Answers(absl::Time at, int answered, int wrong) {
    store().Write([&](store::Conn& conn) {
      // One time for the question, its answer and its feedback, so that all three count in the
      // same month.
      const std::string when = store::FormatStoredTime(at);
      for (int index = 0; index < answered; ++index) {
        conn.Run("INSERT INTO questions (text, created_at) VALUES ('q', ?)", when);
        conn.Run("INSERT INTO answers (question_id, status, created_at) VALUES (?, 'ok', ?)",
                 conn.LastInsertId(), when);
        // The last inserted id is now the answer's, no longer the question's, so the feedback has
        // to go in before the next question does.
        if (index < wrong) {
          conn.Run("INSERT INTO feedback (answer_id, verdict, created_at) VALUES (?, 'down', ?)",
                   conn.LastInsertId(), when);
        }
      }
    });
  }
};

TEST_F(MetricsTest, ThisMonthAgainstTheMonthBefore) {
  Answers(Utc(2026, 2, 10), 10, 5);  // February: 50.0 right first time
  Answers(Utc(2026, 3, 5), 9, 2);    // March: 7 of 9
  store::ReviewItem waiting{.tapped = R"({"verdict":"down"})"};
  store::AddReviewItem(store(), waiting);
  std::unique_ptr<Learner> learner = MakeLearner();

  const Metrics metrics = MetricsOf(*learner, Utc(2026, 3, 20), absl::UTCTimeZone());
  EXPECT_EQ(metrics.from, "2026-03-01");
  // The end is exclusive: the first day of the following month.
  EXPECT_EQ(metrics.to, "2026-04-01");
  EXPECT_EQ(metrics.waiting, 1);
  EXPECT_DOUBLE_EQ(metrics.right_first_time.value, 77.8);
  EXPECT_DOUBLE_EQ(metrics.right_first_time.previous, 50.0);
  // A difference in percentage points, 77.8 - 50.0, not a relative change. The JSON below expects
  // a plain 27.8, without the stray digits that subtracting doubles can leave.
  EXPECT_DOUBLE_EQ(metrics.right_first_time.change, 27.8);
  EXPECT_EQ(metrics.right_first_time.count, 7);
  EXPECT_EQ(metrics.right_first_time.of, 9);
  EXPECT_DOUBLE_EQ(metrics.answered.change, -1);
  EXPECT_DOUBLE_EQ(metrics.marked_wrong.change, -3);

  const nlohmann::ordered_json json = ToJson(metrics);
  EXPECT_EQ(json["right_first_time"].dump(),
            R"({"value":77.8,"previous":50.0,"change":27.8,"unit":"percent","count":7,"of":9})");
  // No answer came from a verified one, so the zero `count` is left out while `of` stays.
  EXPECT_EQ(json["answered_from_verified"].dump(),
            R"({"value":0.0,"previous":0.0,"change":0.0,"unit":"percent","of":9})");
  EXPECT_EQ(json["marked_wrong"].dump(),
            R"({"value":2.0,"previous":5.0,"change":-3.0,"unit":"count"})");
  EXPECT_EQ(json["notes"][0],
            "Right first time: answers to new questions that nobody marked wrong (a Yes, or no "
            "feedback).");
}

TEST_F(MetricsTest, AMonthWithNoAnswersLeavesTheCountsOut) {
  Answers(Utc(2026, 2, 10), 4, 0);
  std::unique_ptr<Learner> learner = MakeLearner();
  const Metrics metrics = MetricsOf(*learner, Utc(2026, 3, 2), absl::UTCTimeZone());
  EXPECT_DOUBLE_EQ(metrics.answered.change, -4);
  // March has no answers, so its share is 0 against February's 4 of 4, which is 100.
  EXPECT_DOUBLE_EQ(metrics.right_first_time.change, -100);
  EXPECT_EQ(ToJson(metrics)["right_first_time"].dump(),
            R"({"value":0.0,"previous":100.0,"change":-100.0,"unit":"percent"})");
}

TEST_F(MetricsTest, TheMonthIsTheCalendarMonthOfTheGivenTimeInItsZone) {
  std::unique_ptr<Learner> learner = MakeLearner();
  const absl::TimeZone plus_five = absl::FixedTimeZone(5 * 3600);
  const struct {
    absl::Time now;
    absl::TimeZone zone;
    const char* from;
    const char* to;
  } cases[] = {
      {Utc(2026, 1, 31, 23), absl::UTCTimeZone(), "2026-01-01", "2026-02-01"},
      {Utc(2026, 3, 1, 0), absl::UTCTimeZone(), "2026-03-01", "2026-04-01"},
      {Utc(2026, 12, 31, 20), plus_five, "2027-01-01", "2027-02-01"},  // already January there
  };
  // The cases sit at the edges: 23:00 on 31 January is still January, 00:00 on 1 March is already
  // March, and 20:00 UTC on 31 December is 01:00 on 1 January in UTC+5.
  for (const auto& c : cases) {
    const Metrics metrics = MetricsOf(*learner, c.now, c.zone);
    EXPECT_EQ(metrics.from, c.from);
    EXPECT_EQ(metrics.to, c.to);
  }
  // The month before 1 March, at 00:00 in UTC+5, starts on 1 February in that zone.
  Answers(absl::FromCivil(absl::CivilSecond(2026, 2, 1, 0, 30, 0), plus_five), 1, 0);
  // The answer was given at 00:30 on 1 February in UTC+5, which is 19:30 on 31 January in UTC. It
  // counts for February only if the previous month's start is also taken in the given zone.
  const Metrics march = MetricsOf(*learner, Utc(2026, 3, 1, 0), plus_five);
  EXPECT_DOUBLE_EQ(march.answered.previous, 1);
}

}  // namespace
}  // namespace ks::learn
