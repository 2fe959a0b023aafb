// File: manager/cert_request.h
//
// Making a certificate request that waits on this server: a new key of the kind asked for, the
// request for the names, read back into the record kept beside them (`MakeRequest`). The
// certificates page and `manage cert csr` both make requests this way.
//
// Example:
//   MadeRequest made = MakeRequest(pending, {.names = "host, 10.0.0.5", .by = "manager"});
//   std::cout << made.pem;
#pragma once

#include <absl/time/clock.h>
#include <absl/time/time.h>

#include <string>

#include "certs/generate.h"
#include "manager/cert_pending.h"

namespace ks::manager {

struct RequestAsk {
  std::string names;     // one text, as CleanNames takes it
  std::string key_type;  // empty: "ecdsa-p256"
  certs::Subject subject;
  std::string by;
  absl::Time now = absl::Now();
};

struct MadeRequest {
  std::string pem;
  PendingCsr record;  // filled as far as the making went
};

// Makes and saves the request. Throws ks::InvalidArgument for a key kind or names that the
// generator refuses; the save's failure with `partial` filled as far as it went.
MadeRequest MakeRequest(const PendingRequests& pending, const RequestAsk& ask,
                        PendingCsr* partial = nullptr);

}  // namespace ks::manager
