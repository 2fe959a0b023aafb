// The components page's routes.
#include "manager/components.h"

#include <absl/time/clock.h>

#include <filesystem>

#include "api/reply.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "errcodes/error.h"
#include "inventory/exports.h"
#include "inventory/view.h"
#include "release/key.h"
#include "release/version.h"

namespace ks::manager {
namespace {

// Builds the page's data anew on each call, so an advisory saved a moment ago is already in it. A
// failed load becomes text in the view instead of an error, which keeps the component list
// readable when the kept advisory is not.
nlohmann::ordered_json ComponentsView(const Manager& m) {
  const inventory::AdvisoryStore store = AdvisoryStoreOf(m);
  std::optional<inventory::LoadedAdvisory> kept;
  std::string load_error;
  try {
    kept = store.Load();
  } catch (const std::exception& e) {  // the page stands; it says why the advisory is not shown
    load_error = e.what();
  }
  const std::string& version = m.options().version;
  return inventory::MakeView({.data = inventory::Current(version),
                              .version = version,
                              .kept = kept ? &*kept : nullptr,
                              .load_error = load_error,
                              .can_verify = store.key.has_value(),
                              .compare = [](std::string_view a, std::string_view b) {
                                return release::CompareVersions(a, b);
                              }});
}

// Serves both the sbom and the report route, told apart by `kind`. An InvalidArgument is answered
// as a bad request with its own text; other exceptions leave the function and end in the
// middleware's crash answer.
void Download(const Console& c, api::Call& call, const Account& who, std::string_view kind) {
  const std::string& version = c.manager().options().version;
  inventory::DownloadFile file;
  try {
    file = inventory::Download(inventory::Current(version), brand::Current().package_prefix,
                               version, kind, call.Query("format"));
  } catch (const InvalidArgument& e) {
    return c.WriteError(call, Fail("KS3-5002", e.what()));
  }
  // The row is written before the answer, while `file` is still whole; the body is moved out in
  // the next statement.
  c.Record(call, who.username, "components.download", file.name);
  api::WriteAttachment(call, file.name, file.content_type, std::move(file.body));
}

// The one way out for a refused advisory: a log line, an audit row with the reason, then the coded
// answer, so all three carry the same `why`.
void RefuseAdvisory(const Console& c, api::Call& call, const Account& who, const std::string& name,
                    const std::string& why) {
  c.manager().log().Warn("advisory refused",
                         {slog::String("name", name), slog::String("err", why)});
  c.Record(call, who.username, "components.advisory_refused", name, {{"reason", why}});
  c.WriteError(call, Fail("KS3-5020", why));
}

void UploadAdvisory(const Console& c, api::Call& call, const Account& who) {
  // Keeps only the last part of the name the browser sent: "../a/adv.json" becomes "adv.json". A
  // name ending in a slash leaves nothing, and "." then stands in for it in the log and audit row.
  const std::string name = std::filesystem::path(call.Query("name")).filename().string();
  const std::string shown = name.empty() ? "." : name;
  // Size comes first, so an oversized body is never handed to the store.
  if (call.body_too_large || call.request().body().size() > inventory::kMaxAdvisoryBytes) {
    return RefuseAdvisory(c, call, who, shown,
                          "it is larger than 4 MB: an advisory is small; is it the right file?");
  }
  const std::string body = call.TakeBody();
  std::pair<inventory::LoadedAdvisory, std::optional<inventory::LoadedAdvisory>> saved;
  try {
    saved = AdvisoryStoreOf(c.manager()).Save(body, who.username, absl::Now());
  } catch (const KindError& e) {  // not proved, older than the kept one, or not stored
    return RefuseAdvisory(c, call, who, shown, e.what());
  }
  const inventory::Advisory& a = saved.first.advisory;
  nlohmann::json detail = {
      {"id", a.id}, {"published", a.published}, {"findings", a.findings.size()}};
  // Present only when the save took the place of an earlier advisory, whose id it names.
  if (saved.second) detail["replaced"] = saved.second->advisory.id;
  c.Record(call, who.username, "components.advisory", a.id, detail);
  api::WriteJson(call, 201, ComponentsView(c.manager()));
}

// Takes no account because it is served without sign-in, and so writes no audit row either.
void NoticesRoute(const Console& c, api::Call& call) {
  call.response.result(200);
  call.response.set(api::http::field::content_type, "text/plain; charset=utf-8");
  call.response.set(api::http::field::content_disposition,
                    "inline; filename=\"THIRD-PARTY-NOTICES.txt\"");
  call.response.body() = std::string(inventory::Notices(c.manager().options().version));
}

}  // namespace

inventory::AdvisoryStore AdvisoryStoreOf(const Manager& m) {
  std::optional<release::PublicKey> key;
  // With no release key in the options `key` stays empty, which the page reports as `can_verify`
  // false.
  if (!m.options().release_key.empty()) key = release::ParsePublicKey(m.options().release_key);
  return {.dir = (std::filesystem::path(m.cfg().ManagerDir()) / "advisory").string(),
          .key = key,
          .brand = brand::Current().id};
}

// The catch sits inside the wrapped route, so a failure is answered with its own code and does not
// reach the middleware, which would log it as "panic". Only a plain function pointer is captured,
// so the result can be copied and kept freely.
SignedRoute Answered(void (*route)(const Console&, api::Call&, const Account&)) {
  return [route](Console& c, api::Call& call, const Account& who) {
    try {
      route(c, call, who);
    } catch (const std::exception& e) {  // coded, or KS3-5001 with the text logged
      c.WriteError(call, e);
    }
  };
}

void AddComponentRoutes(api::Router& r, Console& c, const AddSignedRoute& closed) {
  // Added to the router directly, past the sign-in gate. The handler keeps a reference to the
  // console, which must outlive the router.
  r.Add("GET", "/manager/api/components/notices", [&c](api::Call& call) { NoticesRoute(c, call); });
  closed("GET", "/manager/api/components", [](Console& c, api::Call& call, const Account&) {
    api::WriteJson(call, 200, ComponentsView(c.manager()));
  });
  closed("GET", "/manager/api/components/sbom",
         [](Console& c, api::Call& call, const Account& who) { Download(c, call, who, "sbom"); });
  closed("GET", "/manager/api/components/report",
         [](Console& c, api::Call& call, const Account& who) { Download(c, call, who, "report"); });
  closed("POST", "/manager/api/components/advisory", &UploadAdvisory);
}

}  // namespace ks::manager
