// File: api/routes.h
//
// The route table: every route of the API and the help site with its least role, its handler
// and the route sets it belongs to. The table is the access policy; Server registers each row
// wrapped in its guards (sign-in with terms and password checks, the role, the work counter
// of the drain, the desktop's refusal of team features). Fixed at start; read-only.
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/context.h"
#include "store/users.h"

namespace ks::activity {
class Recorder;
}

namespace ks::api {

enum RouteFlags : uint32_t {
  kNoFlags = 0,
  kWork = 1,           // starts long-running work: counted in flight, refused while draining
  kServerOnly = 2,     // a team feature: refused on the desktop edition
  kBeforeTerms = 4,    // allowed before the current legal terms are accepted
  kWhilePassword = 8,  // allowed while the user must change the password
};

struct Route {
  std::string_view method;
  std::string_view path;
  std::string_view role;     // "" public, "user", "power_user", "admin" or "auditor"
  std::string_view handler;  // the handler's name
  uint32_t flags = kNoFlags;
  std::string_view hourly;  // the hourly-limit kind its handler applies, or ""

  // "POST /api/ask".
  std::string Key() const;
};

std::span<const Route> Routes();

// Most uses of `kind` per user per hour; 0 when the kind has no limit.
int HourlyLimit(std::string_view kind);

// Uses per user within a sliding hour. Thread-safe.
class HourlyLimiter {
 public:
  explicit HourlyLimiter(const Clock& clock) : clock_(clock) {}
  // Admits and counts one use of `user_id` unless `limit` uses lie within the last hour; a
  // limit of 0 or less always admits. A refused attempt is not counted.
  bool Allow(int64_t user_id, int limit);

 private:
  const Clock& clock_;
  std::mutex mu_;
  std::map<int64_t, std::deque<absl::Time>> uses_;  // guarded by mu_
};

// The context the sign-in check gives a signed-in request: `ctx` with the user's name, the
// user for the activity record of model calls, and, given a recorder, the observer that
// records every model call made under it in that recorder (which must outlive the context).
Context SignedInContext(const Context& ctx, const store::User& user, activity::Recorder* recorder);

// The limiter of (application generation, kind), made on first use.
HourlyLimiter& LimiterFor(uint64_t generation, std::string_view kind, const Clock& clock);

}  // namespace ks::api
