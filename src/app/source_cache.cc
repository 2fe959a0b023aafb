#include "app/source_cache.h"

#include "base/errors.h"

namespace ks::app {

void SourceCache::Test(const Context&, int64_t, std::string_view, std::string_view) {
  (void)app_;
  throw Unavailable("source tests are not available yet");
}

}  // namespace ks::app
