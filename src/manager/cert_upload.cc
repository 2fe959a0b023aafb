/*
 * Reads a certificate upload in two stages: the multipart body becomes a map of named parts, then
 * the wanted parts are copied out under a size limit and given to the PEM or PFX reader. The map
 * holds views, not copies, so the request must stay alive and unchanged while it is in use.
 * Refusals of the certificate reader are turned into coded errors inside the catch blocks that
 * receive them.
 */
#include "manager/cert_upload.h"

#include <absl/strings/str_format.h>

#include <map>

#include "api/form_fields.h"
#include "base/strings.h"
#include "errcodes/error.h"

namespace ks::manager {
namespace {

constexpr std::string_view kFormRefused =
    "send the certificate as multipart/form-data (at most 4 MB): ";

struct Field {
  std::string_view content;
  bool file = false;
};
using Form = std::map<std::string, Field, std::less<>>;

// The parts of the body by form name; the first part of a name wins.
Form ReadForm(const api::Call& call) {
  const std::string& body = call.request().body();
  if (call.body_too_large || body.size() > kMaxUploadBytes) {
    throw Fail("KS3-5002", StrCat(kFormRefused, "the request body is too large"));
  }
  const std::string boundary = api::MultipartBoundary(call.Header("Content-Type"));
  if (boundary.empty()) {
    throw Fail("KS3-5002", StrCat(kFormRefused, "the request is not multipart/form-data"));
  }
  Form form;
  try {
    api::ForEachPart(body, boundary, [&form](const api::FormPart& part) {
      form.try_emplace(part.form_name, Field{part.content, part.has_file_name});
    });
  } catch (const Error& e) {
    // Only the framing refusal gets the hint on what to send; an error with another code goes on
    // as it was thrown.
    if (!e.Is("KS3-5002")) throw;
    throw Fail("KS3-5002", StrCat(kFormRefused, e.detail()));
  }
  return form;
}

// A field's bytes: a file part or a plain value, at most 256 KiB; absent gives "".
std::string Value(const Form& form, std::string_view name) {
  auto it = form.find(name);
  if (it == form.end()) return "";
  const Field& field = it->second;
  // The limit itself is allowed: 262,144 bytes pass, 262,145 are refused with "larger than 256
  // KB".
  if (field.content.size() > certs::kMaxInputBytes) {
    constexpr int kKiB = static_cast<int>(certs::kMaxInputBytes / 1024);
    throw Fail("KS3-5013",
               field.file
                   ? absl::StrFormat("%s: the file is larger than %d KB", std::string(name), kKiB)
                   : absl::StrFormat("%s: larger than %d KB", std::string(name), kKiB));
  }
  return std::string(field.content);
}

}  // namespace

void ThrowCertInputError() {
  try {
    // Rethrows the exception being handled so that the catch below can sort it by type; with none
    // in flight, a bare throw ends the process.
    throw;
  } catch (const certs::InputError& e) {
    if (e.password()) throw Fail("KS3-5014", e.message());
    throw Fail("KS3-5013", StrCat(e.field(), ": ", e.message()));
  }
}

CertUpload ReadCertUpload(const api::Call& call, const PendingRequests& pending) {
  const Form form = ReadForm(call);
  CertUpload upload;
  upload.mode = Value(form, "mode");
  // An absent and an empty mode both arrive as "", so both mean PEM.
  if (upload.mode.empty()) upload.mode = "pem";
  upload.names = {Value(form, "names")};
  if (upload.mode == "pfx") {
    const std::string pfx = Value(form, "pfx");
    const std::string password = Value(form, "password");
    try {
      upload.bundle = certs::FromPfx(pfx, password);
    } catch (const certs::InputError&) {
      ThrowCertInputError();
    }
    return upload;
  }
  if (upload.mode != "pem") throw Fail("KS3-5002", "mode is pem or pfx");
  const std::string cert = Value(form, "cert");
  const std::string chain = Value(form, "chain");
  const std::string key = Value(form, "key");
  const std::string passphrase = Value(form, "passphrase");
  try {
    upload.bundle = certs::FromPem(cert, chain, key, passphrase);
  } catch (const certs::InputError&) {
    ThrowCertInputError();
  }
  // A key sent with the upload wins over a waiting one. Without a match the bundle is returned
  // keyless and `request` stays empty; that is not refused here.
  if (!upload.bundle.key && upload.bundle.leaf) {
    if (std::optional<PendingKey> found = pending.KeyFor(upload.bundle.leaf.get())) {
      upload.bundle.key = std::move(found->key);
      upload.request = found->id;
    }
  }
  return upload;
}

}  // namespace ks::manager
