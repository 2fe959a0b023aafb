/*
 * Keeps one process-wide callback in an atomic shared pointer and passes each report to the
 * context's own callback or, failing that, to the shared one.
 */
#include "llm/observer.h"

#include <atomic>
#include <boost/url/parse.hpp>
#include <memory>

namespace ks::llm {
namespace {

std::atomic<std::shared_ptr<const Observer>>& ProcessObserver() {
  static std::atomic<std::shared_ptr<const Observer>> observer;
  return observer;
}

}  // namespace

void SetObserver(Observer observer) {
  // An empty function is stored as null, so the pointer test in Observe is enough before the call.
  ProcessObserver().store(observer ? std::make_shared<const Observer>(std::move(observer))
                                   : nullptr);
}

Context WithObserver(const Context& ctx, Observer observer) {
  return ctx.WithValue(std::make_shared<const Observer>(std::move(observer)));
}

void Observe(const Context& ctx, const Sent& sent) {
  if (const Observer* own = ctx.Value<Observer>(); own != nullptr && *own) {
    (*own)(ctx, sent);
    return;
  }
  // The loaded pointer keeps the observer alive until its call ends, even when SetObserver
  // replaces it meanwhile.
  if (std::shared_ptr<const Observer> shared = ProcessObserver().load()) (*shared)(ctx, sent);
}

std::string HostOf(std::string_view url) {
  auto parsed = boost::urls::parse_uri_reference(url);
  if (!parsed) return "";
  return std::string(parsed->encoded_host_and_port());
}

}  // namespace ks::llm
