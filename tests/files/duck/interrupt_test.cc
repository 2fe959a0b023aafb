// Statements stopped when their context ends: by a stop, by a deadline, begun after the
// context ended, and left alone when it never does.
#include "files/duck/interrupt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>

#include "files/duck/duck.h"

namespace ks::files::duck {
namespace {

// Runs for hours unless interrupted.
constexpr const char* kEndless =
    "SELECT COUNT(*) FROM range(1000000000000) a WHERE a.range % 7 = 8";

// The failure of `sql` on `conn`, or "" when it ran to its end.
std::string FailureOf(const Connection& conn, const std::string& sql) {
  try {
    Exec(conn.get(), sql);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST(Interrupter, StopsTheStatementsOfWatchedConnectionsOnceTheContextEnds) {
  struct Case {
    const char* name;
    bool by_deadline;  // else by a stop requested a moment after the statements began
  };
  const Case cases[] = {{"its stop is requested", false}, {"its deadline passes", true}};
  Database db("");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::stop_source stop;
    std::jthread stopper;
    if (!c.by_deadline) {
      stopper = std::jthread([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop.request_stop();
      });
    }
    Interrupter interrupter(c.by_deadline ? Context().WithTimeout(absl::Milliseconds(100))
                                          : Context(stop.get_token()));
    Connection first(db);
    Connection second(db);
    Interrupter::Watched watched_first = interrupter.Watch(first.get());
    std::thread other([&] {
      Interrupter::Watched watched_second = interrupter.Watch(second.get());
      EXPECT_NE(FailureOf(second, kEndless).find("Interrupted"), std::string::npos);
    });
    EXPECT_NE(FailureOf(first, kEndless).find("Interrupted"), std::string::npos);
    other.join();
    EXPECT_TRUE(interrupter.Fired());
    // A statement begun after the context ended is stopped too.
    EXPECT_NE(FailureOf(first, kEndless).find("Interrupted"), std::string::npos);
  }
}

TEST(Interrupter, LeavesStatementsAloneWhileTheContextLasts) {
  Database db("");
  Connection conn(db);
  std::stop_source stop;
  {
    Interrupter interrupter{Context(stop.get_token())};
    Interrupter::Watched watched = interrupter.Watch(conn.get());
    EXPECT_EQ(QueryText(conn.get(), "SELECT SUM(range) FROM range(1000)"), "499500");
    EXPECT_FALSE(interrupter.Fired());
  }
  // A stop after the Interrupter is gone touches the connection no more.
  stop.request_stop();
  EXPECT_EQ(QueryText(conn.get(), "SELECT 1"), "1");
  // A context that can never end starts no watch at all.
  Interrupter never{Context()};
  Interrupter::Watched watched = never.Watch(conn.get());
  EXPECT_EQ(QueryText(conn.get(), "SELECT 2"), "2");
}

}  // namespace
}  // namespace ks::files::duck
