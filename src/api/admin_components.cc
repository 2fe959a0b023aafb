// What the running program is made of, for administrators: the components page (bill of
// materials, vulnerability report and, on the desktop, the kept security advisory), downloads of
// the bill and the report in standard formats, the desktop's advisory upload, and the licence
// notices for anyone. On a server the Manager keeps the advisory; the page points there.
#include <filesystem>
#include <optional>
#include <string>

#include "api/reply.h"
#include "api/server.h"
#include "base/errors.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "errcodes/error.h"
#include "inventory/advisory.h"
#include "inventory/exports.h"
#include "inventory/runtime.h"
#include "inventory/view.h"
#include "netmap/map.h"
#include "release/key.h"
#include "release/version.h"

namespace ks::api {
namespace {

// ComponentsAdvisory sends this as the reason of its KS3-5020 refusal whenever the program is not
// the desktop edition, before it looks at the upload at all.
constexpr std::string_view kServerAdvisory =
    "on a server, an advisory is loaded in the Manager (its Components page)";
// The figure is written out in the text, while the check compares with
// inventory::kMaxAdvisoryBytes, so a change to that limit has to be made here as well.
constexpr std::string_view kTooLarge =
    "it is larger than 4 MB: an advisory is small; is it the right file?";

}  // namespace

// Built anew on every call from the options and settings in force, and holds nothing between
// calls. With no release key configured `key` stays empty, which ComponentsView reports as
// can_verify false.
inventory::AdvisoryStore Server::AdvisoryStore() const {
  std::optional<release::PublicKey> key;
  if (!options_.release_key.empty()) key = release::ParsePublicKey(options_.release_key);
  return {.dir = (std::filesystem::path(app().settings->data_dir) / "advisory").string(),
          .key = key,
          .brand = brand::Current().id};
}

// Gathers the page for ComponentsGet and also for the reply to a successful upload. The advisory
// is read from its store each time, and only on the desktop; on a server `kept` and `load_error`
// both stay empty.
nlohmann::ordered_json Server::ComponentsView() const {
  const inventory::AdvisoryStore store = AdvisoryStore();
  std::optional<inventory::LoadedAdvisory> kept;
  std::string load_error;
  if (app().desktop) {
    try {
      kept = store.Load();
    } catch (const KindError& e) {  // the page stands; it says why the advisory is missing
      load_error = e.what();
    }
  }
  // `kept` goes in as a bare pointer into the local optional, null when nothing was loaded, so it
  // is valid only until this function returns.
  nlohmann::ordered_json view =
      inventory::MakeView({.data = inventory::Current(app().version),
                           .version = app().version,
                           .kept = kept ? &*kept : nullptr,
                           .load_error = load_error,
                           .can_verify = app().desktop && store.key.has_value(),
                           .compare = [](std::string_view a, std::string_view b) {
                             return release::CompareVersions(a, b);
                           }});
  view["edition"] = app().desktop ? "desktop" : "server";
  if (!app().desktop) {
    // The port is taken from the Manager's listen address. When none can be read from it the field
    // is left out, rather than sent as 0.
    const netmap::HostPort manager = netmap::SplitHostPort(app().settings->manager_listen);
    if (manager.port > 0) view["manager_port"] = manager.port;
  }
  return view;
}

void Server::ComponentsGet(Call& call) { WriteJson(call, 200, ComponentsView()); }

// Shared by the two downloads, which differ only in `kind`; the format comes from the query. An
// InvalidArgument from Download becomes a KS3-5002 reply, and a refused download leaves no audit
// entry because Audit runs after the file is made.
void Server::ComponentsFile(Call& call, std::string_view kind) {
  inventory::DownloadFile file;
  try {
    file = inventory::Download(inventory::Current(app().version), brand::Current().package_prefix,
                               app().version, kind, call.Query("format"));
  } catch (const InvalidArgument& e) {
    throw ks::Fail("KS3-5002", e.what());
  }
  Audit(call, "components.download", file.name);
  WriteAttachment(call, file.name, file.content_type, std::move(file.body));
}

void Server::ComponentsSBOM(Call& call) { ComponentsFile(call, "sbom"); }

void Server::ComponentsReport(Call& call) { ComponentsFile(call, "report"); }

// Checks run from cheap to costly: the edition, the size, then Save. Each refusal after the
// edition check is audited before it is thrown.
void Server::ComponentsAdvisory(Call& call) {
  if (!app().desktop) throw ks::Fail("KS3-5020", std::string(kServerAdvisory));
  // Only the last part of the sent name is kept, so "a/b.json" becomes "b.json". It serves as the
  // audit target of a refusal and plays no part in where the advisory is stored.
  const std::string name = std::filesystem::path(call.Query("name")).filename().string();
  const std::string shown = name.empty() ? "." : name;
  // Always throws, so the code after a call to it runs only when nothing was refused.
  auto refuse = [&](const std::string& why) {
    Audit(call, "components.advisory_refused", shown, {{"reason", why}});
    throw ks::Fail("KS3-5020", why);
  };
  // Both tests must come before TakeBody: the flag tells of a body that was over the limit when
  // received, the size catches one that was received but exceeds the advisory's own limit.
  if (call.body_too_large || call.request().body().size() > inventory::kMaxAdvisoryBytes) {
    refuse(std::string(kTooLarge));
  }
  const std::string body = call.TakeBody();
  std::pair<inventory::LoadedAdvisory, std::optional<inventory::LoadedAdvisory>> saved;
  try {
    // Save gives back the advisory now kept and, if there was one, the advisory it replaced; the
    // second only feeds "replaced" in the audit detail.
    saved = AdvisoryStore().Save(body, call.user->username, app().clock->Now());
  } catch (const KindError& e) {  // not proved, older than the kept one, or not stored
    refuse(e.what());
  }
  const inventory::Advisory& a = saved.first.advisory;
  nlohmann::ordered_json detail = {
      {"id", a.id}, {"published", a.published}, {"findings", a.findings.size()}};
  if (saved.second) detail["replaced"] = saved.second->advisory.id;
  Audit(call, "components.advisory", a.id, detail);
  // The view is worked out after the save and loads the advisory from the store again, so the
  // reply shows what was really kept.
  WriteJson(call, 201, ComponentsView());
}

void Server::ThirdPartyNotices(Call& call) {
  call.response.result(http::status::ok);
  call.response.set(http::field::content_type, "text/plain; charset=utf-8");
  call.response.set(http::field::content_disposition,
                    "inline; filename=\"THIRD-PARTY-NOTICES.txt\"");
  // The body has to be in place before prepare_payload, which derives the Content-Length from it.
  call.response.body() = std::string(inventory::Notices(app().version));
  call.response.prepare_payload();
}

}  // namespace ks::api
