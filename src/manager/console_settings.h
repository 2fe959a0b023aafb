// File: manager/console_settings.h
//
// The console's settings routes: GET and PUT /manager/api/settings and the Manager's own
// restart (POST /manager/api/manager/restart), which answers first and restarts from a task of
// its own a moment later.
//
// Thread safety: the routes keep no state but the restart task, which the returned handler
// owns; it ends without restarting when the handler goes first.
#pragma once

#include <functional>

#include "api/call.h"
#include "manager/console_internal.h"

namespace ks::manager {

using ConsoleRoute = std::function<void(Console&, api::Call&, const Account&)>;

void SettingsGet(Console& c, api::Call& call, const Account& who);
void SettingsPut(Console& c, api::Call& call, const Account& who);
// The restart route; the Manager restarts 300 ms after the answer.
ConsoleRoute ManagerRestartRoute();

}  // namespace ks::manager
