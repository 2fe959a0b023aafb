/*
 * Covers timestamp formatting and parsing, then the deadline and cancellation checks of Context,
 * using a fake clock so that time moves when the test advances it.
 */
#include "base/time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/clock.h"
#include "base/context.h"
#include "base/errors.h"

namespace ks {
namespace {

TEST(Time, StampsSortAsTextInTimeOrder) {
  const absl::Time base = absl::FromUnixSeconds(1767225600);
  const std::vector<absl::Time> times = {base, base + absl::Nanoseconds(1),
                                         base + absl::Milliseconds(5), base + absl::Seconds(1),
                                         base + absl::Hours(24 * 400)};
  std::vector<std::string> stamps;
  for (absl::Time t : times) stamps.push_back(FormatStamp(t));
  // Text order needs the fixed nine-digit fraction. With zeros trimmed, 00.005Z would sort before
  // 00Z, because a dot comes before Z in ASCII.
  EXPECT_TRUE(std::is_sorted(stamps.begin(), stamps.end()));
  EXPECT_EQ(stamps[0], "2026-01-01T00:00:00.000000000Z");
  EXPECT_EQ(stamps[2], "2026-01-01T00:00:00.005000000Z");
  EXPECT_EQ(FormatRFC3339(times[2]), "2026-01-01T00:00:00Z");
  EXPECT_EQ(FormatRFC3339Nano(times[2]), "2026-01-01T00:00:00.005Z");
}

TEST(Time, ParsesRfc3339Forms) {
  const absl::Time want = absl::FromUnixSeconds(1767225600);
  EXPECT_EQ(ParseRFC3339("2026-01-01T00:00:00Z"), want);
  // 01:30 at an offset of +01:30 is midnight UTC, the same instant as above.
  EXPECT_EQ(ParseRFC3339("2026-01-01T01:30:00+01:30"), want);
  EXPECT_EQ(ParseRFC3339("2026-01-01T00:00:00.000000000Z"), want);
  EXPECT_EQ(ParseRFC3339("2026-01-01T00:00:00.25Z"), want + absl::Milliseconds(250));
  for (const char* bad : {"", "2026-01-01", "2026-01-01 00:00:00Z", "2026-13-01T00:00:00Z",
                          "2026-01-01T00:00:00", "yesterday"}) {
    EXPECT_EQ(ParseRFC3339(bad), std::nullopt) << bad;
  }
}

TEST(Context, DeadlineAndCancellation) {
  FakeClock clock;
  std::stop_source stop;
  const Context ctx =
      Context(stop.get_token()).WithTimeout(absl::Seconds(10), clock).WithUser("ann");
  EXPECT_NO_THROW(ctx.Check(clock));
  EXPECT_EQ(ctx.Remaining(clock), absl::Seconds(10));
  // A later deadline never extends an earlier one.
  EXPECT_EQ(ctx.WithTimeout(absl::Hours(1), clock).deadline(), ctx.deadline());
  // Advancing by exactly the timeout lands on the deadline, which already counts as expired.
  clock.Advance(absl::Seconds(10));
  EXPECT_THROW(ctx.Check(clock), Timeout);
  stop.request_stop();
  // The deadline is still past here, so this also fixes the precedence: cancellation is reported
  // ahead of the timeout.
  EXPECT_THROW(ctx.Check(clock), Canceled);
  EXPECT_EQ(ctx.user(), "ann");
  // Without a deadline the remaining time is infinite, not zero.
  EXPECT_EQ(Context().Remaining(), absl::InfiniteDuration());
}

}  // namespace
}  // namespace ks
