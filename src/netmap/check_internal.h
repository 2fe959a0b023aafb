// File: netmap/check_internal.h
//
// What the TCP and HTTPS checks share inside the area: failures from the system's error
// numbers.
#pragma once

#include "netmap/check.h"

namespace ks::netmap {

// The failure of a connection attempt that ended with `error` (an errno value).
NetFailure FailureFromErrno(int error);
// The failure of an attempt that ran out of time.
NetFailure TimedOut();

}  // namespace ks::netmap
