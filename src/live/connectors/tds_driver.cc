#include "live/connectors/tds_driver.h"

#include "base/errors.h"

namespace ks::live::connectors {

std::unique_ptr<DriverConnection> TdsDriver::Connect(const Context& ctx) {
  ctx.Check();
  throw Unavailable("this build cannot reach SQL Server yet: its client driver is not part of it");
}

}  // namespace ks::live::connectors
