// Routes for the desktop program's own page only: the request must come from that page
// (same origin) and from a tab whose key is bound to a live session.
#include "api/reply.h"
#include "api/server.h"
#include "base/errors.h"
#include "store/sessions.h"

namespace ks::api {

bool SameOrigin(const Call& call) {
  if (call.HasHeader("Sec-Fetch-Site")) return call.Header("Sec-Fetch-Site") == "same-origin";
  if (!call.HasHeader("Origin")) return false;
  const std::string origin = call.Header("Origin");
  const std::string host = call.Header("Host");
  return origin == "http://" + host || origin == "https://" + host;
}

bool Server::TabSession(const Call& call) {
  if (!app().desktop || app().tab_keys == nullptr) return false;
  const std::string token = call.Cookie("ks3_session");
  if (token.empty() || !app().tab_keys->Check(token, TabValue(call, true))) return false;
  try {
    store::SessionUser(*app().store, token);
    return true;
  } catch (const NotFound&) {
    return false;
  }
}

Handler Server::DesktopPageOnly(Handler inner) {
  return [this, inner = std::move(inner)](Call& call) {
    if (!SameOrigin(call) || !TabSession(call)) {
      call.response.set(http::field::cache_control, "no-store");
      return WriteError(log(), call, "KS3-1003");
    }
    inner(call);
  };
}

}  // namespace ks::api
