// File: store/sessions.h
//
// Sign-in sessions in `sessions` of app.db. A browser holds a random token; the database holds
// only its SHA-256 (store/random.h HashToken), so a copy of app.db lets nobody sign in. A session
// ends at its absolute expiry, or earlier when it has been idle longer than the store's
// session_idle() (zero: no idle limit). Thread-safe.
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "store/store.h"
#include "store/users.h"

namespace ks::store {

inline constexpr size_t kMaxUserAgentBytes = 200;
inline constexpr int kMaxListedSessions = 200;

// Starts a session; returns its token (64 lowercase hex digits), which is never stored.
std::string NewSession(Store& store, int64_t user_id, absl::Duration lifetime, std::string_view ip,
                       std::string_view user_agent);
// The user of a live session, refreshing its last-seen time. Unknown, expired, idle and
// switched-off sessions all throw NotFound; a dead session's row is deleted.
User SessionUser(Store& store, std::string_view token);
// As above, and runs `also` with the user on the same connection before handing it back, so
// that a caller needing one more read about the user borrows one connection, not two. `also`
// runs only for a found session, possibly one found dead; it must not call into the store.
User SessionUser(Store& store, std::string_view token,
                 const std::function<void(Conn&, const User&)>& also);
void EndSession(Store& store, std::string_view token);
void EndAllSessions(Store& store);
// Deletes expired and idle sessions; returns how many.
int64_t PurgeExpiredSessions(Store& store);

// One live session as the administrators' session page shows it.
struct SessionInfo {
  std::string id;  // the token hash
  std::string username;
  std::string role;
  absl::Time created_at;
  absl::Time last_seen_at;
  absl::Time expires_at;
  std::string ip;
  std::string browser;
  bool current = false;
};
nlohmann::ordered_json ToJson(const SessionInfo& session);

// The live sessions, most recently seen first, at most 200; the caller's own is marked current.
std::vector<SessionInfo> ActiveSessions(Store& store, std::string_view caller_token);
// Throws NotFound when no session has that hash.
void EndSessionById(Store& store, std::string_view token_hash);
// Ends the named user's sessions except the caller's own; returns how many.
int64_t EndUserSessions(Store& store, std::string_view username, std::string_view caller_token);
// Ends every session except the caller's own; returns how many.
int64_t EndOtherSessions(Store& store, std::string_view caller_token);

}  // namespace ks::store
