// File: manager/console.h
//
// The Manager's web console: its JSON API under "/manager/api/" and the answers outside it.
// `OpenAccountStore` and `ConsoleHandler` fill the hooks of manager::Options (open_store and
// handler), so that Run opens manager.db and serves the console over it.
//
// Example:
//   options.open_store = manager::OpenAccountStore;
//   options.handler = manager::ConsoleHandler;
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "api/call.h"
#include "manager/manager.h"

namespace ks::manager {

// Opens manager.db at `db_path` (see manager/store.h).
std::unique_ptr<AccountStore> OpenAccountStore(const std::string& db_path);

// The console over the record. REQUIRES: the record's account store is the one
// OpenAccountStore opened, or absent (then every API request is answered KS3-5001).
api::Handler ConsoleHandler(Manager& m);

// The application's address for people, from its listen setting: an any-address host becomes
// this computer's name, an IPv6 host goes in brackets; empty when `listen` does not split.
std::string PublicAppUrl(std::string_view listen, bool tls);

// The overview: the application, the Manager, the resources, what the running application
// says of itself. Never fails; a part that cannot be had stays empty or null.
nlohmann::ordered_json OverviewData(Manager& m, const Context& ctx);

}  // namespace ks::manager
