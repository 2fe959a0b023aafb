// The Manager's page server: the one console page for every page address, its bundled assets,
// and the answers for paths that belong to no route.
#include <string>
#include <string_view>

#include "api/public_pages.h"
#include "api/reply.h"
#include "api/router.h"
#include "manager/console_internal.h"

namespace ks::manager {
namespace {

// Picks the answer for a path by elimination, and the first check that matches ends the request:
// API prefixes, then the method, then bundled files, then names that look like files. Whatever is
// left gets the console page, so that the page's own addresses survive a reload. The order of the
// checks in ServePage is what keeps these cases apart.
constexpr std::string_view kPage = "manager.html";
constexpr std::string_view kNotFound = "404 page not found";

void WriteFile(api::Call& call, std::string_view content_type, std::string_view cache,
               std::string body) {
  call.response.result(api::http::status::ok);
  call.response.set(api::http::field::content_type, content_type);
  call.response.set(api::http::field::cache_control, cache);
  call.response.body() = std::move(body);
}

std::string_view LastSegment(std::string_view name) {
  const size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace

void ServePage(const Console& c, api::Call& call) {
  const std::string& path = call.path();
  // Checked before the method, so that a POST to an unknown API path gets a coded error and not
  // the plain 405 below. The slash in the prefix keeps a path such as /manager/apix out.
  if (path.starts_with("/manager/api/") || path == "/manager/api") {
    return c.WriteError(call, Fail("KS3-5004"));
  }
  if (path.starts_with("/api/") || path == "/api") {
    return c.WriteError(call,
                        Fail("KS3-5004", "this is the Manager; the app's API is on its own port"));
  }
  if (call.method() != "GET" && call.method() != "HEAD") {
    return api::PlainText(call, api::http::status::method_not_allowed, "method not allowed");
  }
  const PageTree& tree = c.manager().options().web;
  if (!tree) return api::PlainText(call, api::http::status::not_found, kNotFound);
  const std::string name = api::CleanPageName(path);
  if (name.starts_with("assets/") || name == "fonts-LICENSE.txt") {
    const std::optional<std::string_view> file = tree(name);
    if (!file) return api::PlainText(call, api::http::status::not_found, kNotFound);
    // Bundle names carry a content hash; the licence text does not.
    const std::string_view cache =
        name.starts_with("assets/") ? "public, max-age=31536000, immutable" : "no-store";
    // The tree hands out a view, so the body gets a copy of its own.
    return WriteFile(call, api::ContentTypeOf(name), cache, std::string(*file));
  }
  // Only the last segment counts: logo.png gets a 404 rather than HTML under an image's name,
  // while v1.2/users still gets the page.
  if (LastSegment(name).find('.') != std::string_view::npos) {
    return api::PlainText(call, api::http::status::not_found, kNotFound);
  }
  const std::optional<std::string_view> page = tree(kPage);
  if (!page) {
    return api::PlainText(call, api::http::status::internal_server_error,
                          "the Manager's page is missing from this build");
  }
  // With no-cache the browser must revalidate the page before reusing it, so a new build's asset
  // names are picked up even though the assets themselves are cached for a year.
  WriteFile(call, "text/html; charset=utf-8", "no-cache", api::BrandPage(*page));
}

}  // namespace ks::manager
