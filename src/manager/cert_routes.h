// File: manager/cert_routes.h
//
// The console's certificates routes under "/manager/api/certificates": the page, the check of
// an upload, installing one, a self-signed certificate, going back, switching HTTPS off, and
// certificate requests (make, download, delete). Every change takes the Manager's busy slot
// and goes through the store and the apply sequence (manager/cert_apply.h).
//
// Thread safety: the routes keep nothing; changes are kept apart by the busy slot.
#pragma once

#include "api/router.h"
#include "manager/components.h"
#include "manager/console_internal.h"

namespace ks::manager {

// Adds the nine routes through `closed` (signed in, no password change due).
void AddCertificateRoutes(const AddSignedRoute& closed);

}  // namespace ks::manager
