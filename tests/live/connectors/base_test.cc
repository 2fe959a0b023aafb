// The pooled core: pool sizes and lifetimes, query slots, row reading, value normalising and
// the small shared helpers.
#include "live/connectors/base.h"

#include <gtest/gtest.h>

#include <future>
#include <limits>
#include <thread>

#include "base/clock.h"
#include "errcodes/error.h"
#include "live/connectors/errors.h"
#include "live/connectors/fake_driver.h"

namespace ks::live::connectors {
namespace {

using testing::CannedResult;
using testing::FakeDriver;
using testing::FakeRows;
using testing::FakeState;

// Pool tests run against a scripted driver and a clock moved by hand, and judge reuse by counting
// connects in the FakeState shared with that driver. Idle time and connection age grow through
// clock.Advance, while waits for a lease or slot run in real time: a second thread blocks, and the
// test thread frees the place after a short sleep. Row reading needs no pool, since it takes any
// DriverRows, canned or generated. PoolFixture declares state and clock before pool, so the pool,
// which is handed the clock's address, is destroyed first.
struct PoolFixture {
  std::shared_ptr<FakeState> state = std::make_shared<FakeState>();
  FakeClock clock;
  std::unique_ptr<Pool> pool;
  explicit PoolFixture(int max_open, PoolOptions options = {}) {
    options.max_open = max_open;
    options.max_idle = max_open;
    options.clock = &clock;
    pool = std::make_unique<Pool>(std::make_unique<FakeDriver>(state), std::move(options));
  }
};

// Each lease goes back at the closing brace of its block, so the second Take finds an idle
// connection. One connect and one recorded statement show that the hook ran for the new connection
// and not again on reuse.
TEST(PoolTest, ReusesIdleConnectionsAndRunsTheHookOnNewOnes) {
  PoolFixture f(2, PoolOptions{.on_connect = [](DriverConnection& c, const Context& ctx) {
                  c.Exec(ctx, "SET standard_conforming_strings = on");
                }});
  { Pool::Lease a = f.pool->Take(Context()); }
  { Pool::Lease b = f.pool->Take(Context()); }
  EXPECT_EQ(f.state->connects, 1);
  EXPECT_EQ(f.state->statements, std::vector<std::string>{"SET standard_conforming_strings = on"});
}

TEST(PoolTest, WaitsWhileAllConnectionsAreOutAndGivesUpWithTheContext) {
  PoolFixture f(1);
  Pool::Lease held = f.pool->Take(Context());
  EXPECT_THROW(f.pool->Take(Context().WithTimeout(absl::Milliseconds(50))), Timeout);
  // This context has no deadline, so Take blocks until the held lease is given up. The temporary
  // lease ends with the lambda, so the returned pointer is good only for the null check and must
  // not be dereferenced.
  auto waiter =
      std::async(std::launch::async, [&] { return f.pool->Take(Context()).operator->(); });
  // Gives the waiter time to block before the lease is released. If the thread starts later than
  // that, Take still succeeds, so a slow machine cannot fail the test.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  { Pool::Lease gone = std::move(held); }
  EXPECT_NE(waiter.get(), nullptr);
  EXPECT_EQ(f.state->connects, 1);
}

TEST(PoolTest, DiscardsIdleExpiredAndBrokenConnections) {
  struct Case {
    std::string name;
    std::function<void(Pool::Lease&)> while_leased;
    absl::Duration idle;
    bool reused;
  };
  const auto nothing = [](Pool::Lease&) {};
  // The two idle cases pin the limit from both sides: 4 minutes is still reused, 5 minutes exactly
  // is not. The broken cases leave the clock alone, so age cannot be what discards them.
  const Case cases[] = {
      {"fresh", nothing, absl::ZeroDuration(), true},
      {"idle 4 minutes", nothing, absl::Minutes(4), true},
      {"idle 5 minutes", nothing, absl::Minutes(5), false},
      {"marked broken", [](Pool::Lease& l) { l.MarkBroken(); }, absl::ZeroDuration(), false},
      {"driver says broken",
       [](Pool::Lease& l) { static_cast<testing::FakeConnection&>(*l).broken = true; },
       absl::ZeroDuration(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PoolFixture f(2);
    {
      Pool::Lease lease = f.pool->Take(Context());
      c.while_leased(lease);
    }
    // Advanced after the lease has ended, so the time counts as idle time and not as time in use.
    f.clock.Advance(c.idle);
    { Pool::Lease again = f.pool->Take(Context()); }
    // Compares two truths: one connect in total means the connection was reused, two means it was
    // replaced.
    EXPECT_EQ(f.state->connects == 1, c.reused);
    // The pool has room for two, so a discarded connection that was still counted would show up
    // here as 2.
    EXPECT_LE(f.pool->open_count(), 1);
  }
}

TEST(PoolTest, ClosesConnectionsPastTheirLifeEvenWhenBusy) {
  PoolFixture f(2);
  for (int i = 0; i < 10; ++i) {
    Pool::Lease lease = f.pool->Take(Context());
    // Ages when given back run 4, 8, ... 28, 32 minutes. The eighth round is the first to pass 30,
    // so the ninth Take opens the second connection, which is only 8 minutes old at the end.
    f.clock.Advance(absl::Minutes(4));  // used every 4 minutes: never idle too long
  }
  // 40 minutes of life in all: the first connection was replaced once at 30 minutes.
  EXPECT_EQ(f.state->connects, 2);
}

TEST(PoolTest, ClosedPoolRefusesAndFailedConnectsFreeTheirPlace) {
  // With a single place, a failed connect that kept it would leave the next Take waiting for good,
  // as its context has no deadline.
  PoolFixture f(1);
  f.state->refuse_connect = true;
  EXPECT_THROW(f.pool->Take(Context()), Unavailable);
  f.state->refuse_connect = false;
  { Pool::Lease ok = f.pool->Take(Context()); }  // the failed attempt gave its place back
  f.pool->Close();
  EXPECT_THROW(f.pool->Take(Context()), Closed);
  EXPECT_EQ(f.pool->open_count(), 0);
}

TEST(QuerySlotsTest, ThirdCallerWaitsThenRunsOrFailsBusy) {
  QuerySlots slots(2, absl::Milliseconds(200));
  const QuerySlots::Slot first = slots.Acquire(Context());
  const QuerySlots::Slot second = slots.Acquire(Context());
  try {
    slots.Acquire(Context());
    FAIL() << "a third slot was given";
  } catch (const BusyError& e) {
    EXPECT_EQ(std::string(e.what()),
              std::string(kBusyText) + ": no query slot came free within 200ms");
  }
  // A caller that waits gets the slot given back meanwhile. The wait is long here so that a
  // busy machine pausing this thread cannot run it out.
  QuerySlots patient(1, absl::Seconds(60));
  // Held by pointer so that reset() can give the slot back at a chosen moment, before the end of
  // the scope.
  auto held = std::make_unique<QuerySlots::Slot>(patient.Acquire(Context()));
  auto waiter =
      std::async(std::launch::async, [&] { QuerySlots::Slot s = patient.Acquire(Context()); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  held.reset();
  // An exception thrown in the waiter is kept in the future and rethrown by get(), so a BusyError
  // there fails the test here.
  EXPECT_NO_THROW(waiter.get());
}

TEST(QuerySlotsTest, EndedContextIsBusyNotTimeout) {
  // The slot wait of 30 seconds is far longer than the test, so what ends each wait below is the
  // context, and the message must name it.
  QuerySlots slots(1, absl::Seconds(30));
  QuerySlots::Slot held = slots.Acquire(Context());
  std::stop_source stop;
  auto waiter = std::async(std::launch::async, [&] {
    try {
      slots.Acquire(Context(stop.get_token()));
      return std::string("acquired");
    } catch (const std::exception& e) {
      EXPECT_TRUE(Is<BusyError>(e));
      EXPECT_FALSE(Is<Timeout>(e));
      return std::string(e.what());
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  stop.request_stop();
  EXPECT_EQ(waiter.get(), std::string(kBusyText) + ": context canceled");
  // Already cancelled before asking: refused at once, never hanging.
  EXPECT_THROW(slots.Acquire(Context(stop.get_token())), BusyError);
  try {
    slots.Acquire(Context().WithTimeout(absl::Milliseconds(20)));
  } catch (const std::exception& e) {
    EXPECT_TRUE(Is<BusyError>(e));
    EXPECT_FALSE(Is<Timeout>(e));
    EXPECT_EQ(std::string(e.what()), std::string(kBusyText) + ": context deadline exceeded");
  }
}

// One INT4 column counting from 0 to n-1. A late failure is thrown by the Next() call after the
// last row, so only a reader that goes that far meets it.
CannedResult Numbers(int n, std::string late_failure = "") {
  CannedResult r;
  r.columns = {{"n", "INT4"}};
  for (int i = 0; i < n; ++i) r.rows.push_back({static_cast<int32_t>(i)});
  r.late_failure = std::move(late_failure);
  return r;
}

TEST(ReadRowsTest, KeepsAtMostTheCapAndMarksTruncation) {
  struct Case {
    int rows;
    bool truncated;
    size_t kept;
  };
  // Exactly 5000 rows is a complete result. Only a row beyond the cap sets the flag, and that row
  // is dropped: 5001 gives 5000 kept. Columns are reported even when there are no rows.
  for (const Case& c : {Case{0, false, 0}, Case{5000, false, 5000}, Case{5001, true, 5000}}) {
    FakeRows rows(Numbers(c.rows));
    const Result r = ReadRows(rows, 5000);
    EXPECT_EQ(r.truncated, c.truncated) << c.rows;
    EXPECT_EQ(r.rows.size(), c.kept) << c.rows;
    ASSERT_EQ(r.columns.size(), 1u);
    EXPECT_EQ(r.columns[0].db_type, "INT4");
  }
}

// Rows of one text column, each value made only when it is read.
class GeneratedText : public DriverRows {
 public:
  // Holding the rows of the largest case ready-made would take about 500 MB, hence a size and a
  // count instead.
  GeneratedText(int rows, size_t bytes) : rows_(rows), bytes_(bytes) {}
  const std::vector<DriverColumn>& Columns() override { return columns_; }
  bool Next() override {
    if (read_ == rows_) return false;
    ++read_;
    return true;
  }
  DriverValue Get(size_t) override { return std::string(bytes_, 'x'); }
  int read() const { return read_; }

 private:
  std::vector<DriverColumn> columns_ = {{"v", "TEXT"}};
  int rows_;
  size_t bytes_;
  int read_ = 0;
};

TEST(ReadRowsTest, TheByteCapEndsTheReadWhereItIsPassed) {
  struct Case {
    std::string name;
    int rows;
    size_t bytes;
    std::string detail;  // empty: all rows read
    int most_read;
  };
  // Half-megabyte values reach 50 MB at the 100th, so reading must stop by the 101st, far short of
  // the 1000 on offer. A single value one byte over 1 MB must stop the read at the first row.
  const Case cases[] = {
      {"one value too large", 5, (1 << 20) + 1, "a value in the result is larger than 1 MB", 1},
      {"values too large together", 1000, 512 << 10, "the result is larger than 50 MB", 101},
      {"under the cap", 20, 512 << 10, "", 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GeneratedText rows(c.rows, c.bytes);
    // Declared inside the loop so that each case starts with a budget of its own.
    resultarea::RowBudget budget;
    try {
      const Result read = ReadRows(rows, 5000, &budget);
      // Reached only when the read succeeds, so a case that expected a refusal fails here.
      EXPECT_EQ(c.detail, "");
      EXPECT_EQ(read.rows.size(), static_cast<size_t>(c.rows));
    } catch (const Error& e) {
      EXPECT_EQ(e.id(), "KS3-2002");
      EXPECT_EQ(e.detail(), c.detail);
    }
    EXPECT_LE(rows.read(), c.most_read);
  }
  // The catalogue's own statements are read without a budget.
  GeneratedText catalogue(3, (1 << 20) + 1);
  EXPECT_EQ(ReadRows(catalogue, 5000).rows.size(), 3u);
}

TEST(ReadRowsTest, LateCursorFailureCountsOnlyWithoutTruncation) {
  // Under a cap of 5 the reader asks for a fourth row and meets the failure. Under a cap of 2 the
  // third row already proves truncation, so the read stops before the cursor can fail.
  FakeRows failing(Numbers(3, "connection lost"));
  EXPECT_THROW(ReadRows(failing, 5), Unavailable);
  FakeRows truncated(Numbers(3, "connection lost"));
  const Result r = ReadRows(truncated, 2);
  EXPECT_TRUE(r.truncated);
  EXPECT_EQ(r.rows.size(), 2u);
}

TEST(NormaliseTest, DriverValuesBecomePlainKinds) {
  const absl::Time t = absl::FromUnixSeconds(1000);
  struct Case {
    std::string name;
    DriverValue in;
    std::string db_type;
    Value want;
  };
  // Integers widen to int64_t, and a uint64_t beyond its range becomes decimal text. Bytes are
  // parsed by the column type, matched whole and without regard to case; what does not parse stays
  // text, and NUMERIC stays text to keep its exact digits.
  const Case cases[] = {
      {"null", std::monostate(), "INT4", std::monostate()},
      {"text", std::string("x"), "TEXT", std::string("x")},
      {"int8", int8_t{-8}, "", int64_t{-8}},
      {"int16", int16_t{-16}, "", int64_t{-16}},
      {"int32", int32_t{-32}, "", int64_t{-32}},
      {"uint32", uint32_t{4'000'000'000u}, "", int64_t{4'000'000'000}},
      {"uint64 fits", uint64_t{42}, "", int64_t{42}},
      {"uint64 too big", std::numeric_limits<uint64_t>::max(), "",
       std::string("18446744073709551615")},
      {"float32", 1.5f, "", 1.5},
      {"time", t, "", t},
      {"bool", true, "", true},
      {"bytes in lower-case int4", Bytes{"42"}, "int4", int64_t{42}},
      {"bytes not a number", Bytes{"4x"}, "int4", std::string("4x")},
      {"bytes in numeric", Bytes{"3.5"}, "NUMERIC", std::string("3.5")},
      {"bytes in double", Bytes{"3.5"}, "DOUBLE", 3.5},
      {"bytes in a name only containing a type", Bytes{"7"}, "UNSIGNED BIGINT", std::string("7")},
  };
  for (const Case& c : cases) EXPECT_EQ(Normalise(c.in, c.db_type), c.want) << c.name;
}

// Only the closing character is doubled, so a name holding it stays one identifier: a]b becomes
// [a]]b]. Each part is quoted on its own and the parts are joined with dots.
TEST(HelpersTest, QuoteIdentDoublesTheClosingCharacter) {
  EXPECT_EQ(QuoteIdent('[', ']', {"dbo", "a]b"}), "[dbo].[a]]b]");
  EXPECT_EQ(QuoteIdent('`', '`', {"a`b"}), "`a``b`");
  EXPECT_EQ(QuoteIdent('"', '"', {"sales", "Order"}), "\"sales\".\"Order\"");
  EXPECT_EQ(QuoteIdent('"', '"', {"x\"; DROP TABLE t; --"}), "\"x\"\"; DROP TABLE t; --\"");
}

TEST(HelpersTest, SummariseListsFiveThenCounts) {
  EXPECT_EQ(Summarise({}), "");
  EXPECT_EQ(Summarise({"a", "b", "c", "d", "e"}), "a, b, c, d, e");
  // Seven names give five listed and 7 - 5 = 2 counted; exactly five get no tail.
  EXPECT_EQ(Summarise({"a", "b", "c", "d", "e", "f", "g"}), "a, b, c, d, e and 2 more");
}

TEST(HelpersTest, TableIndexMatchesSchemaAndNameExactly) {
  Catalog catalog;
  TableIndex index(catalog);
  Table t;
  t.schema = "s";
  t.name = "Orders";
  index.Add(t);
  t.name = "orders";
  index.Add(t);
  ASSERT_NE(index.Get("s", "Orders"), nullptr);
  // Compares addresses: Get returns the entry inside the catalog itself, not a copy, and names
  // differing only in case remain two tables.
  EXPECT_EQ(index.Get("s", "orders"), &catalog.tables[1]);
  EXPECT_EQ(index.Get("S", "orders"), nullptr);
}

}  // namespace
}  // namespace ks::live::connectors
