// File: manager/components.h
//
// The console's components page: what the running program is made of, its vulnerability
// report, the downloads of both, the licence notices (open without sign-in) and the upload of
// a signed security advisory, which the Manager keeps in the folder "advisory" of its own.
//
// Thread safety: the routes only read the inventory loaded once per process; keeping an
// advisory is serialised by the advisory store.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "api/call.h"
#include "api/router.h"
#include "inventory/advisory.h"
#include "manager/console_internal.h"

namespace ks::manager {

using SignedRoute = std::function<void(Console&, api::Call&, const Account&)>;
using AddSignedRoute = std::function<void(std::string_view, std::string_view, SignedRoute)>;

// `route` with its failures answered as the coded error body (KS3-5001 for an uncoded one,
// its text logged).
SignedRoute Answered(void (*route)(const Console&, api::Call&, const Account&));

// Adds the five routes: the notices to `r` itself, the others through `closed` (signed in, no
// password change due).
void AddComponentRoutes(api::Router& r, Console& c, const AddSignedRoute& closed);

// The Manager's advisory store: its folder, the release key built in and the brand.
inventory::AdvisoryStore AdvisoryStoreOf(const Manager& m);

}  // namespace ks::manager
