// File: netmap/check.h
//
// Reachability checks of a network map's flows, from this computer: a TCP connection for plain
// services, a HEAD request for HTTPS ones (through the environment's web proxy, TLS 1.2 at
// least, redirects not followed), at most eight at a time and within twenty seconds in all.
// Each outcome carries a sentence saying what stands in the way, in words IT staff can act on.
//
// Thread-safe: a check run shares nothing with another; its tasks share only the result list,
// each writing its own place.
//
// Example:
//   std::vector<netmap::Result> results = netmap::Check(ctx, map.flows);
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/context.h"
#include "netmap/map.h"

namespace ks::netmap {

struct Result {
  std::string id;
  bool ok = false;
  int64_t ms = 1;            // how long the check took, at least 1
  std::string address;       // the remote address of the connection opened (a proxy's, through one)
  std::string detail;        // what was found, as a sentence
  bool intercepted = false;  // reached, but its certificate chain is not trusted here
};

nlohmann::ordered_json ToJson(const Result& result);
nlohmann::ordered_json ToJson(const std::vector<Result>& results);

struct CheckOptions {
  // PEM roots trusted in place of the system's; empty: the system's.
  std::string ca_file;
};

// One result per checkable flow, in the order of those flows; other flows are skipped. Never
// fails as a whole: a flow's failure is its result. Ends within about 20 seconds, or when `ctx`
// ends; a check that had not finished by then reads as timed out.
std::vector<Result> Check(const Context& ctx, const std::vector<Flow>& flows,
                          const CheckOptions& options = {});

// The check of one flow: HTTPS when its URL begins with "https://", else a TCP connection
// (5 seconds at most).
Result CheckOne(const Context& ctx, const Flow& flow, const CheckOptions& options = {});

// Why a connection attempt failed.
struct NetFailure {
  enum class Kind { kResolve, kRefused, kTimeout, kUnreachable, kNetwork, kOther };
  Kind kind = Kind::kOther;
  std::string text;  // the resolver's or network layer's own message
};

// The sentence for `failure` on `flow`.
std::string NetError(const NetFailure& failure, const Flow& flow);

// The HTTPS check (CheckOne uses it for https URLs).
Result CheckHttps(const Context& ctx, const Flow& flow, const CheckOptions& options);

}  // namespace ks::netmap
