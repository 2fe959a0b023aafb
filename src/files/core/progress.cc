/*
 * Supplies one stateless hook, built on the first call to NullProgress, so jobs can report
 * progress without null checks.
 */
#include "files/core/progress.h"

namespace ks::files::core {
namespace {

class NullProgressHook final : public Progress {
 public:
  void LockIn() override {}
  void Stage(std::string_view, int64_t) override {}
  void Update(int64_t, std::string_view) override {}
};

}  // namespace

Progress& NullProgress() {
  static NullProgressHook hook;
  return hook;
}

}  // namespace ks::files::core
