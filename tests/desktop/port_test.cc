/*
 * Checks how the port is chosen and awaited: WantedPort reads the setting, FreePort finds a
 * substitute when that port is taken, and WaitUntilServing blocks until something listens or the
 * time runs out. Real loopback listeners supply the busy and silent ports.
 */
#include "desktop/port.h"

#include <gtest/gtest.h>

#include "api/listener.h"
#include "base/errors.h"

namespace ks::desktop {
namespace {

TEST(WantedPort, TakesOnlyAPortAboveTheReservedRange) {
  // 1024 is still refused and 1025 is the first port taken. Signs, spaces, trailing letters and
  // overflowing numbers fall back to 8930; nothing is clamped or partly read.
  const std::pair<std::optional<std::string_view>, int> cases[] = {
      {std::nullopt, 8930}, {"", 8930},       {"abc", 8930},   {"1024", 8930},
      {"1025", 1025},       {"65535", 65535}, {"65536", 8930}, {"-2000", 8930},
      {"+2000", 8930},      {" 2000", 8930},  {"2000x", 8930}, {"99999999999", 8930},
  };
  for (const auto& [setting, port] : cases) {
    EXPECT_EQ(WantedPort(setting), port) << (setting ? *setting : "(unset)");
  }
}

int PortOf(const api::HttpServer& http) {
  const std::string address = http.LocalAddress();
  return std::stoi(address.substr(address.rfind(':') + 1));
}

TEST(FreePort, GivesAnotherBindablePortWhenTheWantedOneIsTaken) {
  api::HttpServer taken("127.0.0.1:0", [](api::Call&) {});
  const int busy = PortOf(taken);
  const int port = FreePort(busy);
  EXPECT_NE(port, busy);
  EXPECT_GT(port, 0);
  // Binding the port while the busy one is still held proves that it is usable, not merely
  // different.
  api::HttpServer bound("127.0.0.1:" + std::to_string(port), [](api::Call&) {});
  EXPECT_EQ(PortOf(bound), port);
}

TEST(WaitUntilServing, ReturnsForAListenerAndNamesThePortOtherwise) {
  int port;
  {
    api::HttpServer http("127.0.0.1:0", [](api::Call&) {});
    http.Start();
    port = PortOf(http);
    WaitUntilServing(port, absl::Seconds(20));
  }
  try {
    // The server above is gone by now, so the same port that answered a moment ago runs into the
    // time limit.
    WaitUntilServing(port, absl::Milliseconds(300));
    ADD_FAILURE() << "nothing listens there";
  } catch (const Unavailable& e) {
    EXPECT_EQ(std::string(e.what()),
              "the server did not start listening on port " + std::to_string(port));
  }
}

}  // namespace
}  // namespace ks::desktop
