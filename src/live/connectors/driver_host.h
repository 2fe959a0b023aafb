// File: live/connectors/driver_host.h
//
// The child's side of a driver run in a process of its own (process_driver.h): a small program
// links the client library's Driver and hands it to ServeDriver with the socket it was given, so
// that a crash inside the library ends only that child and the one connection it served.
//
// Example (the whole main of such a program):
//   int main() { MyDriver driver(...); return ServeDriver(driver, kDriverHostFd); }
#pragma once

#include "live/connectors/driver.h"

namespace ks::live::connectors {

// The descriptor a driver child finds its socket on.
inline constexpr int kDriverHostFd = 3;

// Opens one connection of `driver` when asked, then runs the statements that arrive on `fd`
// until the server closes it. Returns the exit status for the child: 0, or 2 when the first
// message was not a request to connect.
int ServeDriver(Driver& driver, int fd);

}  // namespace ks::live::connectors
