// The legal documents: the terms gate, the acceptance record, the documents as JSON and as
// public pages under "/legal/".
#include "api/html.h"
#include "api/reply.h"
#include "api/server.h"
#include "base/embedded.h"
#include "base/errors.h"
#include "base/json.h"
#include "base/strings.h"
#include "base/time.h"
#include "brand/brand.h"
#include "legal/legal.h"

namespace ks::api {
namespace {

// The page of one document.
std::string LegalPage(const legal::Doc& doc) {
  const brand::Brand& b = brand::Current();
  std::string nav;
  // Every document appears in the navigation; the one being shown is plain text marked as the
  // current page, the others are links.
  for (const legal::Doc& other : legal::All()) {
    if (other.id == doc.id) {
      StrAppend(&nav, "<span aria-current=\"page\">", EscapeHtml(other.title), "</span>");
    } else {
      StrAppend(&nav, "<a href=\"/legal/", other.id, "\">", EscapeHtml(other.title), "</a>");
    }
  }
  // Titles, company and version are escaped, but doc.html goes in as it is because it is markup.
  // The ids are not escaped either, so they must hold no quotes or tags, as they stand in
  // attributes and in link paths.
  return StrCat(
      "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n",
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n",
      "<meta name=\"color-scheme\" content=\"light dark\">\n", "<title>",
      EscapeHtml(StrCat(doc.title, " \u2014 ", b.product)), "</title>\n",
      "<link rel=\"icon\" type=\"image/svg+xml\" href=\"/favicon.svg\">\n",
      "<link rel=\"stylesheet\" href=\"/legal/assets/legal.css\">\n",
      "<script src=\"/legal/assets/theme.js\"></script>\n</head>\n<body>\n<main class=\"legal\">\n",
      "<nav class=\"legal-nav\">", nav, "</nav>\n", "<article class=\"legal-doc\" data-doc=\"",
      doc.id, "\">\n", doc.html, "\n</article>\n", "<footer class=\"legal-foot\">",
      EscapeHtml(b.company), " \u00b7 ", EscapeHtml(doc.title), " \u00b7 Version ",
      EscapeHtml(doc.version), "</footer>\n</main>\n</body>\n</html>\n");
}

void Fixed(Call& call, std::string_view content_type, std::string_view body) {
  call.response.result(http::status::ok);
  call.response.set(http::field::content_type, content_type);
  // "no-cache" lets a browser keep a copy but makes it ask again before using it, so a changed
  // document is not hidden by an old one.
  call.response.set(http::field::cache_control, "no-cache");
  // The reply needs its own copy, since `body` may view a temporary such as the page LegalPage
  // returns.
  call.response.body() = std::string(body);
}

// Starts from an explicit object, so an empty map gives {} and not null. The map's order puts the
// ids in sorted order.
nlohmann::ordered_json VersionsJson(const std::map<std::string, std::string>& versions) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& [id, version] : versions) out[id] = version;
  return out;
}

}  // namespace

// A record that is empty, malformed or of the wrong shape counts as no acceptance rather than as
// an error, so the person is asked again. {"versions": {"terms": "2"}} is kept, while a bare
// number 2 there gives nothing.
std::optional<nlohmann::ordered_json> AcceptanceFrom(std::string_view text) {
  if (text.empty()) return std::nullopt;
  try {
    nlohmann::ordered_json value = ParseOrderedJson(text);
    // The contains test must come before the index: on a value that is not const, operator[] would
    // add a missing "versions" as null.
    if (!value.is_object() || !value.contains("versions") || !value["versions"].is_object()) {
      return std::nullopt;
    }
    for (const auto& [id, version] : value["versions"].items()) {
      if (!version.is_string()) return std::nullopt;
    }
    return value;
  } catch (const InvalidArgument&) {
    return std::nullopt;
  }
}

bool AcceptanceCurrent(const std::optional<nlohmann::ordered_json>& accepted) {
  if (!accepted) return false;
  std::map<std::string, std::string> versions;
  // Relies on the shape that AcceptanceFrom has checked: "versions" exists and holds only strings.
  // A record built another way must keep to it.
  for (const auto& [id, version] : (*accepted)["versions"].items())
    versions[id] = version.get<std::string>();
  return legal::Current(versions);
}

std::string Server::AcceptanceKey(const store::User& user) const {
  // A desktop installation has one record shared by all its users; otherwise each user has one, so
  // id 7 reads "legal.accepted.user.7". Changing either form would make the stored acceptances
  // unfindable.
  return app().desktop ? "legal.accepted" : StrCat("legal.accepted.user.", user.id);
}

std::optional<nlohmann::ordered_json> Server::Acceptance(const store::User& user) {
  // A setting that was never stored reads as empty text, which AcceptanceFrom turns into no
  // acceptance.
  return AcceptanceFrom(app().store->Setting(AcceptanceKey(user), ""));
}

nlohmann::ordered_json Server::LegalState(const std::optional<nlohmann::ordered_json>& accepted) {
  nlohmann::ordered_json state = {{"required", !AcceptanceCurrent(accepted)},
                                  {"versions", VersionsJson(legal::Versions())}};
  // An outdated acceptance is reported too, so "required" can be true while the accepted versions
  // are present.
  if (accepted) {
    // AcceptanceFrom checks only "versions", so "at" and "user" may be missing and then become
    // null.
    state["accepted_at"] = accepted->value("at", nlohmann::ordered_json(nullptr));
    state["accepted_versions"] = (*accepted)["versions"];
    state["accepted_by"] = accepted->value("user", nlohmann::ordered_json(nullptr));
  }
  return state;
}

void Server::LegalTexts(Call& call) {
  nlohmann::ordered_json documents = nlohmann::ordered_json::array();
  // ToJson gives text; parsing it again nests the document as an object instead of a quoted
  // string.
  for (const legal::Doc& doc : legal::All()) documents.push_back(ParseOrderedJson(doc.ToJson()));
  WriteJson(call, 200, {{"documents", documents}, {"versions", VersionsJson(legal::Versions())}});
}

void Server::LegalAccept(Call& call) {
  nlohmann::json body = Decode(call, {"agree", "versions"});
  bool agree = BoolField(body, "agree");
  std::map<std::string, std::string> shown;
  // Missing or null versions leave `shown` empty, which the count check below refuses as long as
  // there are documents.
  if (body.contains("versions") && !body["versions"].is_null()) {
    if (!body["versions"].is_object()) throw BadBody("json: \"versions\" must be an object");
    for (const auto& [id, version] : body["versions"].items()) {
      if (!version.is_string()) throw BadBody("json: every version must be a string");
      shown[id] = version.get<std::string>();
    }
  }
  if (!agree) throw ks::Fail("KS3-5002", "tick the box to agree first");
  std::map<std::string, std::string> current = legal::Versions();
  // The versions the person saw must be current and equal in number to the documents: with two
  // documents, a request that names three is refused even if Current accepts it.
  if (!legal::Current(shown) || shown.size() != current.size()) {
    throw ks::Fail(
        "KS3-5002",
        "the documents have changed since the page was opened: reload it and read them again");
  }
  const store::User& user = *call.user;
  std::string scope = app().desktop ? "installation" : "user";
  // The record is built from the server's own versions, not from the text the client sent.
  nlohmann::ordered_json acceptance = {{"versions", VersionsJson(current)},
                                       {"at", FormatRFC3339Nano(app().clock->Now())},
                                       {"user", user.username},
                                       {"user_id", user.id},
                                       {"app_version", app().version},
                                       {"scope", scope}};
  // Stored before the audit entry is written, so a failed store leaves no entry claiming an
  // acceptance.
  app().store->SetSetting(AcceptanceKey(user), ToJson(acceptance, {.escape_html = false}),
                          user.username);
  Audit(call, "legal.accept", scope,
        {{"versions", acceptance["versions"]}, {"app_version", app().version}});
  WriteJson(call, 200, {{"ok", true}, {"acceptance", acceptance}});
}

void Server::RegisterLegalPages(Router& router) {
  router.Add("GET", "/legal/{id}", [](Call& call) {
    legal::Doc doc;
    // Get fills `doc` and returns false for an unknown id, which is answered with a plain 404.
    if (!legal::Get(call.Param("id"), doc)) {
      PlainText(call, http::status::not_found, "404 page not found");
      return;
    }
    Fixed(call, "text/html; charset=utf-8", LegalPage(doc));
  });
  router.Add("GET", "/legal/assets/legal.css", [](Call& call) {
    // If the embedded file is not found, the reply is still 200 with an empty style sheet, and the
    // page shows unstyled.
    Fixed(call, "text/css; charset=utf-8", Embedded("legal-pages/legal.css").value_or(""));
  });
  router.Add("GET", "/legal/assets/theme.js", [](Call& call) {
    Fixed(call, "text/javascript; charset=utf-8", Embedded("legal-pages/theme.js").value_or(""));
  });
}

}  // namespace ks::api
