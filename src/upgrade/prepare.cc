// The run's entry points: completing the options, the checked handle and the console's run.
#include <filesystem>
#include <system_error>

#include "brand/brand.h"
#include "release/key.h"
#include "release/package.h"
#include "upgrade/run.h"

namespace ks::upgrade {
namespace {

// Builds the state of a run, checks the package and hands both on as a Prepared, which owns the
// work folder until it is closed or destroyed. Run is the console's path: prepare, then show the
// plan or confirm and install. Prepare completes its own copy of the options, where a zero
// duration means the default.
void Complete(Options& opt) {
  // An empty system means this computer's: a package built for another one is refused.
  if (opt.target_os.empty()) {
    // Both are set together, so an architecture given without a system is replaced too.
    opt.target_os = std::string(release::ThisOs());
    opt.target_arch = std::string(release::ThisArch());
  }
  if (opt.wait == absl::ZeroDuration()) opt.wait = absl::Seconds(60);
  if (opt.poll == absl::ZeroDuration()) opt.poll = absl::Seconds(1);
  if (opt.stop_wait == absl::ZeroDuration()) opt.stop_wait = absl::Seconds(180);
  if (opt.manager) {
    opt.allow_unsigned = false;
    opt.force = false;
  }
}

void RemoveWorkDir(RunState& state) {
  if (state.work_dir.empty()) return;
  std::error_code ignored;  // a folder already gone needs nothing more
  std::filesystem::remove_all(state.work_dir, ignored);
  // Clearing the path makes a second call do nothing, so Close followed by the destructor is
  // harmless.
  state.work_dir.clear();
}

}  // namespace

Prepared Prepare(const Context& ctx, const Options& options) {
  auto state = std::make_unique<RunState>();
  state->opt = options;
  Complete(state->opt);
  // This points into the state itself, which stays at its heap address when the Prepared is moved.
  if (state->opt.out == nullptr) state->opt.out = &state->dropped;
  state->brand = &brand::Current();
  state->ctx = ctx;
  state->previous = state->opt.program + ".previous";
  try {
    state->Where();
    state->CheckPackage();
  } catch (...) {  // nothing may stay behind but what the caller is told
    RemoveWorkDir(*state);
    throw;
  }
  return Prepared(std::move(state));
}

void Run(const Context& ctx, const Options& options) {
  Prepared prepared = Prepare(ctx, options);
  // The package has been checked by now, and leaving here or by Canceled removes the work folder
  // through the destructor.
  if (options.dry_run) {
    prepared.state().Plan();
    return;
  }
  prepared.state().Confirm();
  prepared.Install();
}

Prepared::Prepared(std::unique_ptr<RunState> state) : state_(std::move(state)) {}
Prepared::~Prepared() {
  // A moved-from Prepared holds no state; the other methods must not be called on it.
  if (state_) Close();
}
Prepared::Prepared(Prepared&&) noexcept = default;

std::string Prepared::Backup() const { return state_->backup; }
void Prepared::Close() { RemoveWorkDir(*state_); }
int Prepared::Files() const {
  return state_->manifest ? static_cast<int>(state_->manifest->files.size()) : 0;
}
std::string Prepared::Fingerprint() const {
  if (!state_->opt.release_key || state_->is_unsigned) return "";
  return release::Fingerprint(*state_->opt.release_key);
}
void Prepared::Install() { state_->Install(); }
const std::string& Prepared::NewVersion() const { return state_->new_ver; }
const std::string& Prepared::Notes() const { return state_->notes; }
const std::optional<release::Patch>& Prepared::Patch() const { return state_->patch; }

}  // namespace ks::upgrade
