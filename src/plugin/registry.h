// File: plugin/registry.h
//
// The registry of data-source kinds, keyed by the id their Describe gives. Each kind's start-up
// code registers it once, before anything reads the registry; nothing is ever removed, so the
// pointers handed out stay valid for the life of the registry (the process, for Global()).
//
// Thread safety: Get, All and Catalogue take a read lock and may run from any number of threads
// at once; Register takes the write lock.
//
// Example:
//   ks::plugin::Register(std::make_unique<FilesPlugin>(...));   // at start
//   for (const auto& description : ks::plugin::Catalogue()) ...
#pragma once

#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/plugin.h"

namespace ks::plugin {

class Registry {
 public:
  // Stores the kind under its id. A second kind with an id already present is a programming
  // error: the program stops with "plugin %q registered twice"; the first stays registered.
  void Register(std::unique_ptr<Plugin> plugin);

  // The kind registered under `id`, or null when none is.
  const Plugin* Get(std::string_view id) const;

  // Every kind, sorted by order, then by id in byte order.
  std::vector<const Plugin*> All() const;

  // Fresh descriptions of All(), in the same order; the caller may change them.
  std::vector<Description> Catalogue() const;

 private:
  mutable std::shared_mutex mu_;
  std::map<std::string, std::unique_ptr<Plugin>, std::less<>> plugins_;  // guarded by mu_
};

// The process-wide registry and shorthands for it.
Registry& Global();
inline void Register(std::unique_ptr<Plugin> plugin) { Global().Register(std::move(plugin)); }
inline const Plugin* Get(std::string_view id) { return Global().Get(id); }
inline std::vector<const Plugin*> All() { return Global().All(); }
inline std::vector<Description> Catalogue() { return Global().Catalogue(); }

}  // namespace ks::plugin
