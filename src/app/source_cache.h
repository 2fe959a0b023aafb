// File: app/source_cache.h
//
// The open data sources of the application: each stored source opened through its plug-in
// once and shared until the source or its last test changes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/context.h"

namespace ks::app {

class App;

class SourceCache {
 public:
  explicit SourceCache(App& app) : app_(app) {}
  void CloseAll() {}
  void Test(const Context& ctx, int64_t source_id, std::string_view actor, std::string_view ip);

 private:
  App& app_;
};

}  // namespace ks::app
