// File: upgrade/upgrade.h
//
// The upgrade run: replaces the installed server program by the program of a server package
// and keeps the data safe. `Prepare` finds the installation and checks the package and its
// program thoroughly, changing nothing but a work folder that holds the unpacked program;
// `Install` stops the application, backs the data folder up, swaps the program (keeping the
// installed one as "<program>.previous"), starts the new version and waits until it answers
// as that version, and rolls program and data back when it does not. `Run` is the console
// command's whole run: prepare, show the plan or ask, install. Every line the run prints goes
// to `Options::out`: step titles as "\n<n>. <title>", details indented by three blanks.
//
// Example:
//   std::unique_ptr<System> sys = NewOsSystem(*services);
//   Run(ctx, {.zip = zip, .program = exe, .version = kVersion, .release_key = key,
//             .sys = sys.get(), .out = &std::cout, .in = &std::cin});
//
// Thread safety: a run and its Prepared handle belong to one task.
#pragma once

#include <absl/time/time.h>

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/context.h"
#include "base/errors.h"
#include "release/key.h"
#include "release/patch.h"
#include "upgrade/system.h"

namespace ks::upgrade {

// Every error of a roll-back wraps this one, whatever the rest of its text says:
// Is<RolledBack>(e) tells a rolled-back upgrade from any other failure.
class RolledBack : public KindError {
 public:
  RolledBack() : KindError("the upgrade was rolled back") {}
};

struct Options {
  std::string zip;      // the server package
  std::string program;  // the installed program to replace
  std::string version;  // the running program's version
  std::string config;   // the settings file; empty: the service's, else beside the program
  bool yes = false;     // install without asking
  bool dry_run = false;
  // Go ahead where the versions do not compare, where the new one is the running one, or
  // where it is older than the highest version installed here before.
  bool force = false;
  std::optional<release::PublicKey> release_key;
  bool allow_unsigned = false;
  System* sys = nullptr;        // REQUIRES: set, and outlives the run
  std::ostream* out = nullptr;  // none: the printed lines are dropped
  std::istream* in = nullptr;   // none: standard input
  // The system and processor the new program must be built for; empty: this computer's.
  std::string target_os;
  std::string target_arch;
  absl::Duration wait = absl::ZeroDuration();       // zero: 60 s for a start to answer
  absl::Duration poll = absl::ZeroDuration();       // zero: 1 s between checks
  absl::Duration stop_wait = absl::ZeroDuration();  // zero: 180 s for the data to be free
  bool manager = false;  // driven by the Manager: never unsigned, never forced
  // Told the id of each installing step as the run enters it ("stopping", "backing_up",
  // "swapping", "starting", "checking", "rolling_back").
  std::function<void(std::string_view step)> on_step;
};

struct RunState;
void Run(const Context& ctx, const Options& options);

// A checked upgrade. Closing it (or destroying it) removes the work folder.
class Prepared {
 public:
  explicit Prepared(std::unique_ptr<RunState> state);
  ~Prepared();
  Prepared(Prepared&&) noexcept;
  Prepared& operator=(Prepared&&) = delete;

  // The backup Install took; empty before, and when there was no data to back up.
  std::string Backup() const;
  // Removes the work folder with what it holds; again does nothing.
  void Close();
  // How many files the package's manifest lists; 0 without a manifest.
  int Files() const;
  // The release key's fingerprint; empty without a key or for a package going in unsigned.
  std::string Fingerprint() const;
  // Carries the upgrade out. Throws "not upgraded: ..." when it gave up before the new
  // program ran, an error wrapping RolledBack when it rolled back.
  void Install();
  const std::string& NewVersion() const;
  const std::string& Notes() const;
  const std::optional<release::Patch>& Patch() const;

 private:
  friend void Run(const Context& ctx, const Options& options);
  RunState& state() { return *state_; }

  std::unique_ptr<RunState> state_;
};

// Completes the options, finds the installation and checks the package. Changes nothing on
// the computer but the work folder. Throws with the operator's whole message.
Prepared Prepare(const Context& ctx, const Options& options);

// The console command's run: Prepare; with dry_run the plan; else confirm and Install.
void Run(const Context& ctx, const Options& options);

}  // namespace ks::upgrade
