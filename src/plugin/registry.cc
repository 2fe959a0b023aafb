/*
 * Holds plugins in a map keyed by the id each one describes, and lends out raw pointers while the
 * map keeps ownership. Registration takes the lock alone and lookups share it. Catalogue takes no
 * lock itself: it goes through All for a sorted copy of the pointers and describes each plugin
 * once that lock is released.
 */
#include "plugin/registry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "base/text.h"

namespace ks::plugin {

void Registry::Register(std::unique_ptr<Plugin> plugin) {
  std::unique_lock lock(mu_);
  std::string id = plugin->Describe().id;
  if (plugins_.contains(id)) {
    // A kind registered twice is a build mistake; starting with either one would hide it.
    std::fprintf(stderr, "plugin %s registered twice\n", Quote(id).c_str());
    std::abort();
  }
  plugins_.emplace(std::move(id), std::move(plugin));
}

const Plugin* Registry::Get(std::string_view id) const {
  std::shared_lock lock(mu_);
  auto it = plugins_.find(id);
  return it == plugins_.end() ? nullptr : it->second.get();
}

std::vector<const Plugin*> Registry::All() const {
  std::shared_lock lock(mu_);
  std::vector<const Plugin*> all;
  all.reserve(plugins_.size());
  for (const auto& [id, plugin] : plugins_) all.push_back(plugin.get());
  // The map already yields ids in order, so the sort is there for the order field; the id only
  // settles ties. Orders b:0, a:0, c:1 come out as a, b, c.
  std::sort(all.begin(), all.end(), [](const Plugin* a, const Plugin* b) {
    Description da = a->Describe();
    Description db = b->Describe();
    if (da.order != db.order) return da.order < db.order;
    return da.id < db.id;
  });
  return all;
}

std::vector<Description> Registry::Catalogue() const {
  std::vector<Description> descriptions;
  for (const Plugin* plugin : All()) descriptions.push_back(plugin->Describe());
  return descriptions;
}

Registry& Global() {
  static Registry* registry = new Registry;  // lives for the process; never destroyed
  return *registry;
}

}  // namespace ks::plugin
