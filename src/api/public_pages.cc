// Public pages: the brand record and files, the web client and the help site.
#include "api/public_pages.h"

#include <absl/strings/str_replace.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <vector>

#include "api/html.h"
#include "api/reply.h"
#include "api/server.h"
#include "base/json.h"
#include "base/strings.h"
#include "brand/brand.h"

namespace ks::api {
namespace {

constexpr std::string_view kNotFound = "404 page not found";

// The body is copied into the response, so the view passed in need not outlive the call.
void File(Call& call, std::string_view content_type, std::string_view cache,
          std::string_view body) {
  call.response.result(http::status::ok);
  call.response.set(http::field::content_type, content_type);
  call.response.set(http::field::cache_control, cache);
  call.response.body() = std::string(body);
}

// A relative path of non-empty elements, none "." or "..".
bool ValidTreePath(std::string_view name) {
  if (name.empty()) return false;
  // A leading, trailing or doubled slash shows up as an empty part: "a//b" splits into "a", "" and
  // "b" and is refused.
  for (absl::string_view part : absl::StrSplit(ToAbsl(name), '/')) {
    if (part.empty() || part == "." || part == "..") return false;
  }
  return true;
}

std::string_view LastElement(std::string_view name) {
  size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace

// Kept parts form a stack that ".." pops. On an empty stack ".." does nothing, so a name cannot
// climb above the root: "/../x/./y" gives "x/y". The root path gives an empty string.
std::string CleanPageName(std::string_view path) {
  std::vector<std::string_view> parts;
  for (absl::string_view part : absl::StrSplit(ToAbsl(path), '/')) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(ToStd(part));
  }
  std::string out;
  for (std::string_view part : parts) StrAppend(&out, out.empty() ? "" : "/", part);
  return out;
}

// Only the last element is searched for a dot, so "v1.2/readme" has no extension and becomes
// application/octet-stream. The comparison is exact, so ".PNG" falls back to that type too.
std::string ContentTypeOf(std::string_view name) {
  std::string_view last = LastElement(name);
  size_t dot = last.rfind('.');
  std::string_view ext = dot == std::string_view::npos ? "" : last.substr(dot);
  static const std::map<std::string_view, std::string_view> kTypes = {
      {".html", "text/html; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".json", "application/json; charset=utf-8"},
      {".webp", "image/webp"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".woff2", "font/woff2"},
      {".txt", "text/plain; charset=utf-8"},
      {".ico", "image/vnd.microsoft.icon"},
  };
  auto it = kTypes.find(ext);
  return std::string(it == kTypes.end() ? "application/octet-stream" : it->second);
}

std::string BrandPage(std::string_view page) {
  const brand::Brand& b = brand::Current();
  std::string out(page);
  static const RE2 kTitle("<title>[^<]*</title>");
  // The name is escaped for HTML first; the doubling of backslashes below is for RE2 alone, which
  // would otherwise read a "\1" in a product name as a group reference.
  std::string title = StrCat("<title>", EscapeHtml(b.product), "</title>");
  // In a rewrite only the backslash is special.
  RE2::GlobalReplace(&out, kTitle, absl::StrReplaceAll(title, {{"\\", "\\\\"}}));
  // Searched after the titles are replaced, because a product name of another length shifts the
  // position.
  size_t head = out.find("</head>");
  if (head == std::string::npos) return out;
  // JSON is full of double quotes, so it is escaped before it stands inside a quoted attribute.
  std::string element =
      StrCat("<meta name=\"ks-brand\" content=\"", EscapeHtml(b.Public().ToJson()), "\" />");
  if (!b.CSS().empty()) element += "\n    <link rel=\"stylesheet\" href=\"/brand/colours.css\" />";
  // 7 is the length of "</head>"; the replacement text writes the tag back after the new elements.
  out.replace(head, 7, StrCat("  ", element, "\n  </head>"));
  return out;
}

void Server::BrandInfo(Call& call) {
  call.response.result(http::status::ok);
  call.response.set(http::field::content_type, "application/json; charset=utf-8");
  call.response.body() = brand::Current().Public().ToJson() + "\n";
}

void Server::RegisterBrandFiles(Router& router) {
  auto logo = [](Call& call) { File(call, "image/svg+xml", "no-cache", brand::Asset("logo.svg")); };
  router.Add("GET", "/favicon.svg", logo);
  router.Add("GET", "/brand/logo.svg", logo);
  router.Add("GET", "/brand/colours.css", [](Call& call) {
    File(call, "text/css; charset=utf-8", "no-cache", brand::Current().CSS());
  });
}

// The order of the checks decides the reply. A name in the web tree is served as a file, a missing
// name with a dot in its last element is a 404, and everything else gets the start page so that
// the client can handle the address itself. A missing "/assets/old.js" therefore does not come
// back as HTML, while "/sources/12" opens the client.
void Server::Pages(Call& call) {
  const std::string& path = call.path();
  if (path == "/api" || path.starts_with("/api/")) throw ks::Fail("KS3-5004");
  std::string name = CleanPageName(path);
  // Compared after cleaning, so "/x/../manager.html" is refused as well, even if the web tree
  // holds the file.
  if (name == "manager.html") return PlainText(call, http::status::not_found, kNotFound);
  // "index.html" skips the file lookup and falls through to the end, where the brand is written
  // in; served as a plain file it would lack it.
  if (!name.empty() && name != "index.html") {
    if (std::optional<std::string_view> file = options_.web(name)) {
      // Browsers may keep these for 31536000 seconds (365 days) without asking again, so changed
      // content under assets/ needs a new file name.
      std::string_view cache =
          name.starts_with("assets/") ? "public, max-age=31536000, immutable" : "no-store";
      return File(call, ContentTypeOf(name), cache, *file);
    }
    if (LastElement(name).find('.') != std::string_view::npos) {
      return PlainText(call, http::status::not_found, kNotFound);
    }
  }
  std::optional<std::string_view> index = options_.web("index.html");
  if (!index) {
    return PlainText(call, http::status::internal_server_error,
                     "the web interface is missing from this build");
  }
  File(call, "text/html; charset=utf-8", "no-cache", BrandPage(*index));
}

void Server::HelpRoot(Call& call) {
  if (!brand::Current().IsDefault()) return PlainText(call, http::status::not_found, kNotFound);
  call.response.result(http::status::moved_permanently);
  // The trailing slash matters: relative links in the help pages resolve against it.
  call.response.set(http::field::location, "/help/");
}

void Server::HelpFile(Call& call) {
  if (!brand::Current().IsDefault() || !options_.help) {
    return PlainText(call, http::status::not_found, kNotFound);
  }
  std::string name = call.Param("path");
  if (name.empty()) name = "index.html";
  // Unlike Pages, a path with "." or ".." is refused here, not resolved. A last element starting
  // with a dot is refused too.
  if (!ValidTreePath(name) || LastElement(name).starts_with('.')) {
    return PlainText(call, http::status::not_found, kNotFound);
  }
  std::optional<std::string_view> file = options_.help(name);
  if (!file) return PlainText(call, http::status::not_found, kNotFound);
  // The tree hands out a read-only view, so the version is filled into a copy.
  std::string body(*file);
  if (name.ends_with(".html")) {
    std::string version = app().version.empty() ? "development" : app().version;
    absl::StrReplaceAll({{"{{KS_VERSION}}", EscapeHtml(version)}}, &body);
  }
  File(call, ContentTypeOf(name),
       name.starts_with("images/") ? "public, max-age=86400" : "no-cache", body);
}

}  // namespace ks::api
