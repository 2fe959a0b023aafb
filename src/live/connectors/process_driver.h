// File: live/connectors/process_driver.h
//
// A Driver whose connections each live in a child process running a driver program (one that
// ends in ServeDriver, driver_host.h). A client library written in C can crash on a malformed
// server reply, and a crash cannot be caught: in a child it ends only that child. Its death
// becomes DriverFailedError and a connection that is Broken, so the pool drops it and the
// server goes on. When a call's context ends, the child is killed, which also stops a call the
// library itself would not interrupt.
//
// Example:
//   Base base(std::make_unique<ProcessDriver>(std::vector<std::string>{"/usr/lib/ks/ora-host"}),
//             cfg);
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "live/connectors/driver.h"

namespace ks::live::connectors {

class ProcessDriver : public Driver {
 public:
  // `argv`: the driver program (an absolute path) and its arguments.
  explicit ProcessDriver(std::vector<std::string> argv) : argv_(std::move(argv)) {}
  // Starts a child and has it connect. Throws IoError when the program cannot be started,
  // DriverFailedError when it dies, and the driver's failure to connect.
  std::unique_ptr<DriverConnection> Connect(const Context& ctx) override;

 private:
  const std::vector<std::string> argv_;
};

}  // namespace ks::live::connectors
