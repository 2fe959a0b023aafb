// File: manager/upload.h
//
// Receiving a server package on the Manager's upgrade page: POST
// /manager/api/upgrade/package?name=<file name> with the zip as the raw body. The listener
// admits the request over its head (`FitUploadLimits`): the state-change header, the
// session, the name, the release key, the declared length, the schedule and the busy slot are
// settled before a byte of the body is read, and the body then goes straight to a file in the
// staging folder, never into memory. The route (`UploadPackage`) hashes the file, checks it
// with the upgrade run's own checks (a dry run) and keeps it as the waiting package; a refused
// or failed upload leaves nothing behind.
//
// Thread safety: the busy slot keeps uploads one at a time.
#pragma once

#include "api/listener.h"
#include "manager/console_internal.h"

namespace ks::manager {

// `limits` with the upload route's body limit (300 MiB) and its admission over the head.
api::ListenerLimits FitUploadLimits(Manager& m, api::ListenerLimits limits);

// The upload route (see above): 201 {"staged": ...} or the coded refusal.
void UploadPackage(Console& c, api::Call& call, const Account& who);

}  // namespace ks::manager
