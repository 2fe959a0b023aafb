// The certificates routes: reading what is sent, the checks before a change, and the change
// through the store and the apply sequence.
#include "manager/cert_routes.h"

#include <absl/strings/str_join.h>
#include <absl/time/clock.h>

#include "api/reply.h"
#include "base/files.h"
#include "base/strings.h"
#include "base/time.h"
#include "brand/brand.h"
#include "certs/validate.h"
#include "manager/cert_page.h"
#include "manager/cert_request.h"
#include "manager/cert_upload.h"
#include "settings/settings.h"

namespace ks::manager {
namespace {

using Json = nlohmann::json;

constexpr int kDefaultSelfSignedDays = 90;

Certificates& Certs(const Console& c) { return *c.manager().certificates(); }
PendingRequests Pending(const Console& c) {
  return PendingRequests(PendingRequests::DirOf(c.manager().cfg()));
}

// Called by the four routes that change the certificate in use. Checking an upload and handling
// requests skip it, as they do not reach Apply.
void ThrowIfLocked(const Console& c) {
  if (std::optional<Error> locked = Certs(c).Locked()) throw *locked;
}

certs::Report Check(const CertUpload& upload) {
  return certs::Validate(upload.bundle, upload.names, absl::Now());
}

std::vector<std::string> Codes(const std::vector<certs::Problem>& problems) {
  std::vector<std::string> codes;
  for (const certs::Problem& p : problems) codes.push_back(p.code);
  return codes;
}

// Stores the bundle and applies it under the busy slot; the apply step answers the request.
void InstallBundle(const Console& c, api::Call& call, const Account& who, std::string_view kind,
                   const certs::Bundle& bundle, Json detail, const certs::Report& report) {
  // The slot is held until this function returns, so storing and Apply run under one hold; a
  // change that finds the slot taken gets KS3-5009.
  BusyHold hold(c.manager().busy(), kBusyCertificate);
  if (!hold) throw Fail("KS3-5009");
  StoredFiles files;
  try {
    // Storing comes first because Apply is handed the stored paths. If it fails, Apply is not
    // called and the certificate in use stays as it was.
    files = StoreCertificate(c.manager().cfg().data_dir, bundle, absl::Now());
  } catch (const std::exception&) {  // names the step; the cause travels with it
    Wrap("storing the certificate");
  }
  detail["names"] = report.certificate.names;
  detail["not_after"] = FormatRFC3339(report.certificate.not_after);
  if (!report.warnings.empty()) detail["warnings"] = Codes(report.warnings);
  Certs(c).Apply(call, {.kind = std::string(kind),
                        .by = who.username,
                        .cert = files.cert,
                        .key = files.key,
                        .sha256 = report.certificate.sha256,
                        .common_name = report.certificate.common_name,
                        .detail = std::move(detail)});
}

// Applies a change of paths only (going back, switching HTTPS off) under the busy slot.
void ApplyFiles(const Console& c, api::Call& call, const Account& who, std::string_view kind,
                const CertFiles& files) {
  // The same slot as in InstallBundle, but nothing is stored here: the paths are those of the pair
  // kept earlier, or empty when HTTPS goes off.
  BusyHold hold(c.manager().busy(), kBusyCertificate);
  if (!hold) throw Fail("KS3-5009");
  Certs(c).Apply(call, {.kind = std::string(kind),
                        .by = who.username,
                        .cert = files.cert,
                        .key = files.key,
                        .sha256 = files.sha256,
                        .common_name = files.subject});
}

void Page(const Console& c, api::Call& call, const Account&) {
  api::WriteJson(call, 200, ToJson(CertPageOf(c.manager(), Certs(c), &c.store(), absl::Now())));
}

void CheckUpload(const Console& c, api::Call& call, const Account&) {
  // Neither the lock nor the busy slot is consulted, and nothing is stored. A bundle with errors
  // still answers 200: the errors are in the report.
  const CertUpload upload = ReadCertUpload(call, Pending(c));
  api::WriteJson(call, 200,
                 {{"report", certs::ToJson(Check(upload))}, {"pending", upload.request}});
}

void Install(const Console& c, api::Call& call, const Account& who) {
  // Comes before the upload is read, so a locked server refuses without looking at the body.
  ThrowIfLocked(c);
  const CertUpload upload = ReadCertUpload(call, Pending(c));
  const certs::Report report = Check(upload);
  // The refusal is recorded before the throw ends the function. The row keeps the problem codes,
  // while the answer carries the report's error text.
  if (!report.Ok()) {
    c.Record(call, who.username, "certificate.refused", report.certificate.common_name,
             {{"sha256", report.certificate.sha256},
              {"problems", Codes(report.errors)},
              {"from", upload.mode}});
    throw Fail("KS3-5013", report.ErrorText());
  }
  // Apply writes the answer, so call.status() afterwards is how this function learns whether the
  // change started.
  InstallBundle(c, call, who, kKindInstall, upload.bundle,
                {{"from", upload.mode}, {"request", upload.request}}, report);
  // The request's key is in the store now; a change that did not start keeps the request.
  if (!upload.request.empty() && call.status() == 200) Pending(c).Remove(upload.request);
}

void SelfSigned(const Console& c, api::Call& call, const Account& who) {
  ThrowIfLocked(c);
  const Json body = DecodeBody(call, {"names", "days"});
  const std::string names = api::TextField(body, "names");
  int64_t days = api::IntField(body, "days");
  // 0 stands for the default, so a body with days 0 makes a 90-day certificate, and the detail
  // passed on below holds 90 rather than 0.
  if (days == 0) days = kDefaultSelfSignedDays;
  certs::Bundle bundle;
  try {
    bundle = certs::SelfSigned({names}, api::ToInt(days), absl::Now());
  } catch (const InvalidArgument& e) {
    throw Fail("KS3-5013", e.what());
  }
  // A generated bundle goes through the same check as an uploaded one before it is stored. Unlike
  // in Install, a refusal here writes no "certificate.refused" row.
  const certs::Report report = certs::Validate(bundle, {names}, absl::Now());
  if (!report.Ok()) throw Fail("KS3-5013", report.ErrorText());
  InstallBundle(c, call, who, kKindSelfSigned, bundle, {{"days", days}}, report);
}

bool Confirmed(const api::Call& call) {
  return api::BoolField(DecodeBody(call, {"confirm"}), "confirm");
}

void Rollback(const Console& c, api::Call& call, const Account& who) {
  if (!Confirmed(call)) throw Fail("KS3-5002", "confirm: true is needed");
  ThrowIfLocked(c);
  const std::optional<CertFiles> previous = Certs(c).LoadState().previous;
  if (!previous) {
    throw Fail("KS3-5004", "no previous certificate is kept: none was replaced here yet");
  }
  // A previous state without HTTPS has empty paths: there is no pair to load, and going back then
  // switches HTTPS off.
  if (!previous->cert.empty()) {
    try {
      // The result is thrown away: the call is made for its exceptions, to find a missing or
      // damaged pair before anything changes. Validate is not run here, so its errors do not block
      // going back.
      certs::FromPem(ReadFile(previous->cert, certs::kMaxInputBytes), "",
                     ReadFile(previous->key, certs::kMaxInputBytes), "");
    } catch (const KindError& e) {  // a pair that no longer loads is not gone back to
      throw Fail("KS3-5013",
                 StrCat("the previous certificate cannot be loaded any more: ", e.what()));
    } catch (const WrappedError& e) {
      throw Fail("KS3-5013",
                 StrCat("the previous certificate cannot be loaded any more: ", e.what()));
    }
  }
  ApplyFiles(c, call, who, kKindRollback, *previous);
}

void Remove(const Console& c, api::Call& call, const Account& who) {
  if (!Confirmed(call)) {
    throw Fail("KS3-5002",
               "confirm: true is needed: without HTTPS, passwords cross the network readable");
  }
  ThrowIfLocked(c);
  settings::Values file_vars;
  try {
    // The settings file itself is read here, not cfg(), so a KS_TLS_CERT that comes from the
    // environment alone does not count as set.
    settings::ReadEnvFile(c.manager().options().config_file, file_vars);
  } catch (const NotFound&) {  // a missing file sets nothing
  }
  // A missing entry and an empty value are treated alike; a missing file leaves the map empty and
  // is refused here too.
  if (auto it = file_vars.find("KS_TLS_CERT"); it == file_vars.end() || it->second.empty()) {
    throw Fail("KS3-5002", "HTTPS is not set in the settings file");
  }
  // The empty CertFiles gives Apply empty paths, the same form in which CertPrevious::https()
  // recognises a state without HTTPS.
  ApplyFiles(c, call, who, kKindRemove, {});
}

void MakeCsr(const Console& c, api::Call& call, const Account& who) {
  const Json body = DecodeBody(call, {"names", "key_type", "subject"});
  RequestAsk ask{.names = api::TextField(body, "names"),
                 .key_type = api::TextField(body, "key_type"),
                 .by = who.username};
  // An absent subject and a null one both leave ask.subject at its defaults.
  if (auto it = body.find("subject"); it != body.end() && !it->is_null()) {
    if (!it->is_object()) throw Fail("KS3-5002", "subject must be an object");
    // DecodeBody was given the top-level names, so the fields inside subject are checked here:
    // {"city": "x"} is refused with "unknown field subject.city". Without the loop a misspelt part
    // would be dropped silently.
    for (const auto& [key, value] : it->items()) {
      static constexpr std::string_view kParts[] = {"organisation", "unit", "locality", "province",
                                                    "country"};
      if (std::find(std::begin(kParts), std::end(kParts), key) == std::end(kParts)) {
        throw Fail("KS3-5002", StrCat("the request body is not valid JSON for this endpoint: ",
                                      "unknown field subject.", key));
      }
    }
    ask.subject = {.organisation = api::TextField(*it, "organisation"),
                   .unit = api::TextField(*it, "unit"),
                   .locality = api::TextField(*it, "locality"),
                   .province = api::TextField(*it, "province"),
                   .country = api::TextField(*it, "country")};
  }
  MadeRequest made;
  try {
    // InvalidArgument becomes KS3-5002; other failures pass through unchanged, and no
    // "certificate.csr" row is written for them.
    made = MakeRequest(Pending(c), ask);
  } catch (const InvalidArgument& e) {
    throw Fail("KS3-5002", e.what());
  }
  // The row and the answer hold the public key's hash, not the private key, which stays in the
  // request's folder.
  c.Record(call, who.username, "certificate.csr", made.record.id,
           {{"names", made.record.names},
            {"key_type", made.record.key_type},
            {"public_key_sha256", made.record.public_key_sha256}});
  api::WriteJson(call, 201, {{"pending", ToJson(made.record)}, {"csr", made.pem}});
}

void DownloadCsr(const Console& c, api::Call& call, const Account& who) {
  const std::string id = call.Param("id");
  std::string pem;
  try {
    pem = Pending(c).Csr(id);
  } catch (const std::exception&) {  // every failure to find the request reads the same
    throw Fail("KS3-5004", "no such request");
  }
  c.Record(call, who.username, "certificate.csr_download", id);
  // Csr() has accepted the id by now, so the file name is built from a well-formed one: the
  // prefix, then "-csr-20260305-143000-0a1b2c3d.csr".
  api::WriteAttachment(call, StrCat(brand::Current().file_prefix, "-", id, ".csr"),
                       "application/pkcs10; charset=utf-8", std::move(pem));
}

void DeleteCsr(const Console& c, api::Call& call, const Account& who) {
  const std::string id = call.Param("id");
  try {
    // The private key goes with the folder, so a certificate signed for this request later no
    // longer finds its key through KeyFor.
    Pending(c).Remove(id);
  } catch (const std::exception&) {  // every failure to find the request reads the same
    throw Fail("KS3-5004", "no such request");
  }
  c.Record(call, who.username, "certificate.csr_delete", id);
  api::WriteJson(call, 200, {{"ok", true}});
}

}  // namespace

void AddCertificateRoutes(const AddSignedRoute& closed) {
  constexpr std::string_view kBase = "/manager/api/certificates";
  closed("GET", kBase, Answered(&Page));
  closed("POST", StrCat(kBase, "/check"), Answered(&CheckUpload));
  closed("POST", StrCat(kBase, "/install"), Answered(&Install));
  closed("POST", StrCat(kBase, "/self-signed"), Answered(&SelfSigned));
  closed("POST", StrCat(kBase, "/rollback"), Answered(&Rollback));
  closed("POST", StrCat(kBase, "/remove"), Answered(&Remove));
  closed("POST", StrCat(kBase, "/csr"), Answered(&MakeCsr));
  // The name in braces must stay "id", the one call.Param asks for in DownloadCsr and DeleteCsr.
  closed("GET", StrCat(kBase, "/csr/{id}"), Answered(&DownloadCsr));
  closed("DELETE", StrCat(kBase, "/csr/{id}"), Answered(&DeleteCsr));
}

}  // namespace ks::manager
