// File: upgrade/run.h
//
// The record of one upgrade run and its inner steps, shared by the files of this folder only.
// `Prepare` fills it; the installing steps set `stopped`, `backup` and `replaced` in that order,
// and giving up and rolling back read them to undo exactly what was done.
#pragma once

#include <absl/strings/str_format.h>

#include <exception>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "brand/brand.h"
#include "release/manifest.h"
#include "release/package.h"
#include "release/patch.h"
#include "service/service.h"
#include "settings/settings.h"
#include "upgrade/upgrade.h"

namespace ks::upgrade {

struct RunState {
  Options opt;                    // completed by Prepare; `out` is never null
  std::ostream dropped{nullptr};  // where the lines go when no `out` was given
  const brand::Brand* brand = nullptr;
  Context ctx;
  std::optional<service::Installed> svc;
  std::string cfg_file;
  settings::Settings cfg;
  std::string new_ver;
  std::string new_prog;
  std::string work_dir;
  std::string previous;
  std::optional<release::Manifest> manifest;
  bool is_unsigned = false;
  std::string notes;
  std::optional<release::Patch> patch;
  bool stopped = false;
  std::string backup;
  bool replaced = false;

  // Printing: every line ends with a line break.
  template <class... Args>
  void Say(const absl::FormatSpec<Args...>& format, const Args&... args) {
    *opt.out << absl::StrFormat(format, args...) << '\n' << std::flush;
  }
  void Step(int number, std::string_view title) { Say("\n%d. %s", number, title); }
  void Tell(std::string_view step) const {
    if (opt.on_step) opt.on_step(step);
  }
  const std::string& Product() const { return brand->product; }
  bool Windows() const { return opt.target_os == "windows"; }
  std::string AdminWord() const { return Windows() ? "Administrator" : "root"; }
  std::string SignatureWord() const;
  // The command that runs this upgrade again with `program`.
  std::string Again(std::string_view program) const;
  std::string AppLog() const;

  // Steps of the check (where.cc, check_package.cc, highest.cc).
  void Where();
  void CheckPackage();
  void CheckProgramFile(const std::string& zip_name);
  void AskVersion();
  void CheckNames(const release::Package& pkg);
  // The release lines, the versions and the record of the highest version installed.
  void CheckStep();
  std::optional<std::string> Highest() const;
  void RecordHighest();
  std::string HighestPath() const { return opt.program + ".highest-version"; }
  std::string ParseVersionLine(std::string_view answer) const;

  // The plan and the question (plan.cc).
  std::vector<std::string> What() const;
  void Plan();
  void Confirm();

  // The installing steps (stop_backup.cc, install.cc, roll_back.cc).
  void Stop();
  void WaitFree();
  void BackUp();
  void Log(std::string_view message,
           std::initializer_list<std::pair<std::string_view, std::string>> attributes);
  void Install();
  void Replace();
  void StartAndCheck(const std::string& program, const std::string& version, int step);
  void WaitAnswer(absl::Time since, const std::string& version, const Running* started);
  [[noreturn]] void GiveUp(std::string_view words, const std::exception& error);
  void PutProgramBack();
  void Discard(const std::string& path);
  [[noreturn]] void RollBack(const std::exception& cause);
  void Done();
};

// Paths with a blank or a quote go between double quotes (nothing escaped inside).
std::string QuotePath(std::string_view path);

// An error whose text is `text` and that keeps the exception being handled inside it.
// REQUIRES: called inside a catch block.
std::exception_ptr NestedError(std::string text);

// Throws an error whose text is `text` and that keeps `cause` recognisable inside it.
[[noreturn]] void FailWith(std::string text, std::exception_ptr cause);

// Creates and deletes ".upgrade-check-<digits>" in `folder`; throws when either fails.
void Writable(const std::string& folder);

// Whether two paths name the same file: made absolute, links resolved, cleaned, and compared
// by Unicode case folding.
bool SamePath(std::string_view a, std::string_view b);

// The last line of the file in the log folder that is not blank, cut to 300 bytes on a
// character boundary ("…" added); empty when the file cannot be read.
std::string LastLine(const std::string& path);

// "1m0s": a span in hours, minutes and seconds with unit letters.
std::string SpanText(absl::Duration d);

// Random decimal digits for the names of work files.
std::string RandomDigits();

}  // namespace ks::upgrade
