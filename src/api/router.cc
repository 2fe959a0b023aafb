/*
 * Keeps the route patterns as a tree with one level for each path segment. Add walks and grows the
 * tree and stores the handler where the pattern ends; Serve splits the request path the same way,
 * and Collect lists the matching patterns, most specific first. The first of them with a handler
 * for the method runs, so a specific pattern that lacks the method does not hide a more general
 * one that has it. Matching keeps its working state in local variables and leaves the tree
 * unchanged.
 */
#include "api/router.h"

#include <absl/strings/str_join.h>
#include <absl/strings/str_split.h>

#include <vector>

#include "base/errors.h"
#include "base/strings.h"

namespace ks::api {

struct Router::Node {
  std::map<std::string, std::unique_ptr<Node>, std::less<>> literals;
  // "{name}" segments by name: patterns of different methods may name one place differently.
  std::map<std::string, std::unique_ptr<Node>, std::less<>> named;
  std::map<std::string, Handler, std::less<>> handlers;       // patterns ending here
  std::string rest_name;                                      // a trailing "{name...}"
  std::map<std::string, Handler, std::less<>> rest_handlers;  // patterns ending in it
};

namespace {

// "/api/answers" gives "api" and "answers", "/" gives one empty segment, and a trailing slash adds
// an empty last one. The views point into the text behind `path`, which must outlive them.
std::vector<std::string_view> Segments(std::string_view path) {
  std::vector<std::string_view> out;
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  for (absl::string_view part : absl::StrSplit(ToAbsl(path), '/')) out.push_back(ToStd(part));
  return out;
}

bool IsName(std::string_view segment) {
  // "{}" is too short to hold a name and counts as a literal segment.
  return segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
}

// One pattern that matched the whole path, with the values of its named parts.
struct Match {
  const std::map<std::string, Handler, std::less<>>* handlers;
  std::map<std::string, std::string, std::less<>> params;
};

// Appends every pattern under `node` that matches segments[at..], most specific first.
void Collect(const Router::Node& node, const std::vector<std::string_view>& segments, size_t at,
             std::map<std::string, std::string, std::less<>>& params, std::vector<Match>& out) {
  if (at == segments.size()) {
    if (!node.handlers.empty()) out.push_back({&node.handlers, params});
  } else {
    std::string_view segment = segments[at];
    if (auto it = node.literals.find(segment); it != node.literals.end()) {
      Collect(*it->second, segments, at + 1, params, out);
    }
    for (const auto& [name, child] : node.named) {
      // A named part does not take an empty segment, so "/api/answers/" does not match
      // "/api/answers/{id}".
      if (segment.empty()) break;
      params[name] = std::string(segment);
      Collect(*child, segments, at + 1, params, out);
      // `params` is shared by the whole walk. Matches found below have copied it, and removing the
      // name keeps it out of the next branch.
      params.erase(name);
    }
  }
  // Runs after the deeper branches, so these patterns rank last, and also when no segment is left:
  // "/files/{path...}" gives "a/b" for "/files/a/b" and an empty path for "/files".
  if (!node.rest_handlers.empty()) {
    std::string rest;
    for (size_t i = at; i < segments.size(); ++i) StrAppend(&rest, i == at ? "" : "/", segments[i]);
    auto with_rest = params;
    with_rest[node.rest_name] = std::move(rest);
    out.push_back({&node.rest_handlers, std::move(with_rest)});
  }
}

}  // namespace

Router::Router() : root_(std::make_unique<Node>()) {}
Router::~Router() = default;
Router::Router(Router&&) noexcept = default;
Router& Router::operator=(Router&&) noexcept = default;

void Router::Add(std::string_view method, std::string_view pattern, Handler handler) {
  if (pattern.empty() || pattern.front() != '/') {
    Errorf<InvalidArgument>("route pattern %s does not begin with /", std::string(pattern));
  }
  std::vector<std::string_view> segments = Segments(pattern);
  Node* node = root_.get();
  std::map<std::string, Handler, std::less<>>* target = nullptr;
  for (size_t i = 0; i < segments.size(); ++i) {
    std::string_view segment = segments[i];
    if (IsName(segment) && segment.ends_with("...}")) {
      if (i + 1 != segments.size()) {
        Errorf<InvalidArgument>("route pattern %s: a trailing part must come last",
                                std::string(pattern));
      }
      // "{path...}" has 9 characters: skipping the first and taking 9 - 5 = 4 leaves "path".
      node->rest_name = std::string(segment.substr(1, segment.size() - 5));
      target = &node->rest_handlers;
      break;
    }
    if (IsName(segment)) {
      auto& child = node->named[std::string(segment.substr(1, segment.size() - 2))];
      if (!child) child = std::make_unique<Node>();
      node = child.get();
      continue;
    }
    auto& child = node->literals[std::string(segment)];
    if (!child) child = std::make_unique<Node>();
    node = child.get();
  }
  if (target == nullptr) target = &node->handlers;
  // emplace does not overwrite, so a repeated method and pattern shows up here and the first
  // handler stays.
  if (!target->emplace(std::string(method), std::move(handler)).second) {
    Errorf<InvalidArgument>("route %s %s is registered twice", std::string(method),
                            std::string(pattern));
  }
}

void Router::SetFallback(Handler handler) { fallback_ = std::move(handler); }

void Router::Serve(Call& call) const {
  std::vector<std::string_view> segments = Segments(call.path());
  std::vector<Match> matches;
  std::map<std::string, std::string, std::less<>> params;
  Collect(*root_, segments, 0, params, matches);
  std::string_view method = call.method();
  bool head = method == "HEAD";
  std::vector<std::string> allowed;
  for (Match& match : matches) {
    auto it = match.handlers->find(method);
    // A pattern's own HEAD handler comes first; its GET handler is only the substitute.
    if (it == match.handlers->end() && head) it = match.handlers->find("GET");
    if (it != match.handlers->end()) {
      call.params = std::move(match.params);
      it->second(call);
      return;
    }
    // Methods of matched patterns that cannot answer, kept for the Allow header of a 405.
    for (const auto& [known, handler] : *match.handlers) allowed.push_back(known);
  }
  bool get_like = method == "GET" || head;
  // The fallback needs an empty match list, so a wrong method on a known path ends in the 405
  // below and not in the fallback's reply.
  if (matches.empty() && fallback_ && get_like) {
    fallback_(call);
    return;
  }
  if (matches.empty() && !fallback_) {
    PlainText(call, http::status::not_found, "404 page not found");
    return;
  }
  // The list is empty when no pattern matched, as for a POST to an unknown path with a fallback
  // set; the 405 then has no Allow header.
  if (!allowed.empty()) call.response.set(http::field::allow, absl::StrJoin(allowed, ", "));
  PlainText(call, http::status::method_not_allowed, "Method Not Allowed");
}

bool Router::Serves(std::string_view method, std::string_view path) const {
  std::vector<Match> matches;
  std::map<std::string, std::string, std::less<>> params;
  Collect(*root_, Segments(path), 0, params, matches);
  // Applies the same method rules as Serve, including GET for HEAD, but runs nothing.
  for (const Match& match : matches) {
    if (match.handlers->contains(method)) return true;
    if (method == "HEAD" && match.handlers->contains("GET")) return true;
  }
  return false;
}

void PlainText(Call& call, http::status status, std::string_view text) {
  call.response.result(status);
  call.response.set(http::field::content_type, "text/plain; charset=utf-8");
  call.response.set("X-Content-Type-Options", "nosniff");
  call.response.body() = std::string(text) + "\n";
}

}  // namespace ks::api
