// A driver program for the tests of ProcessDriver: the scripted driver in a child process,
// with statements that crash it the way a C client library can.
#include <unistd.h>

#include <csignal>

#include "fake_driver.h"
#include "live/connectors/driver_host.h"

namespace ks::live::connectors::testing {
namespace {

// Passes statements to the scripted connection; one holding "CRASH" kills the process, one
// holding "HANG" never returns (a library call that ignores its time limit).
class CrashingConnection : public DriverConnection {
 public:
  explicit CrashingConnection(std::unique_ptr<DriverConnection> inner) : inner_(std::move(inner)) {}
  void Exec(const Context& ctx, std::string_view sql,
            const std::vector<std::string>& args) override {
    CrashOn(sql);
    inner_->Exec(ctx, sql, args);
  }
  std::unique_ptr<DriverRows> Query(const Context& ctx, std::string_view sql,
                                    const std::vector<std::string>& args) override {
    CrashOn(sql);
    return inner_->Query(ctx, sql, args);
  }
  bool Broken() const override { return inner_->Broken(); }

 private:
  static void CrashOn(std::string_view sql) {
    if (sql.find("CRASH") != std::string_view::npos) std::raise(SIGSEGV);
    while (sql.find("HANG") != std::string_view::npos) ::pause();
  }
  std::unique_ptr<DriverConnection> inner_;
};

class CrashingDriver : public Driver {
 public:
  explicit CrashingDriver(std::shared_ptr<FakeState> state) : inner_(std::move(state)) {}
  std::unique_ptr<DriverConnection> Connect(const Context& ctx) override {
    return std::make_unique<CrashingConnection>(inner_.Connect(ctx));
  }

 private:
  FakeDriver inner_;
};

}  // namespace
}  // namespace ks::live::connectors::testing

int main() {
  using namespace ks::live::connectors;
  auto state = std::make_shared<testing::FakeState>();
  state->results["FROM t"] = {
      .columns = {{"n", "NUMBER", 10, 0}, {"name", "VARCHAR2"}, {"at", "DATE"}, {"raw", "RAW"}},
      .rows = {{std::string("42"), std::string("a\0b", 3), absl::FromUnixSeconds(86400),
                Bytes{"\x01\x02"}},
               {std::monostate{}, 1.5, true, int64_t{-7}}}};
  state->failures["FROM hidden"] = "ORA-00942: table or view does not exist";
  testing::CrashingDriver driver(state);
  return ServeDriver(driver, kDriverHostFd);
}
