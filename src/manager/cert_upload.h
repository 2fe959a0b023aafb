// File: manager/cert_upload.h
//
// Reading a certificate upload of the Manager's certificates page: a multipart form of at most
// 4 MiB whose `mode` says PEM (`cert`, `chain`, `key`, `passphrase`) or PFX (`pfx`,
// `password`), each field at most 256 KiB, read into a certificate bundle. A PEM upload without
// a key takes the key of the waiting request that made the certificate. Every refusal is coded:
// broken framing or a body too large KS3-5002, a field too large or bad input KS3-5013, a wrong
// or missing password KS3-5014.
//
// Pure apart from reading the waiting requests; any thread.
//
// Example:
//   CertUpload upload = ReadCertUpload(call, PendingRequests(PendingRequests::DirOf(s)));
//   certs::Report report = certs::Validate(upload.bundle, upload.names, absl::Now());
#pragma once

#include <string>
#include <vector>

#include "api/call.h"
#include "certs/certs.h"
#include "manager/cert_pending.h"

namespace ks::manager {

// The largest request body of an upload.
inline constexpr size_t kMaxUploadBytes = 4 << 20;

struct CertUpload {
  certs::Bundle bundle;
  std::vector<std::string> names;  // the one `names` text
  std::string request;             // the waiting request whose key completed the bundle
  std::string mode;                // "pem" or "pfx"
};

// Reads the upload of `call`. Throws the coded refusals above; other errors pass unchanged.
CertUpload ReadCertUpload(const api::Call& call, const PendingRequests& pending);

// The coded form of a certificate reader's refusal: a password or passphrase refusal is
// KS3-5014 with its message, any other input error KS3-5013 with "field: message". Other
// errors are rethrown unchanged. REQUIRES: called inside a catch block.
[[noreturn]] void ThrowCertInputError();

}  // namespace ks::manager
