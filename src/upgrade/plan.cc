// What the upgrade will do, shown as the dry run's plan or before the question.
#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>

#include <filesystem>
#include <iostream>

#include "base/errors.h"
#include "base/strings.h"
#include "upgrade/run.h"

namespace ks::upgrade {
namespace {

// Shows what the upgrade is about to do and asks for consent. Plan and Confirm print the same
// lines from What, so the dry run and the question cannot drift apart. Confirm either returns,
// which means go ahead, or throws Canceled.
constexpr std::streamsize kAnswerLimit = 4096;

}  // namespace

std::vector<std::string> RunState::What() const {
  std::vector<std::string> lines = {
      absl::StrFormat("version:   %s → %s", opt.version, new_ver),
      StrCat("package:   ", SignatureWord()),
      absl::StrFormat("program:   %s (the current one kept as %s)", opt.program,
                      std::filesystem::path(previous).filename().string()),
      absl::StrFormat("settings:  %s", cfg_file),
      absl::StrFormat("data:      %s (backed up first, into %s)", cfg.data_dir,
                      (std::filesystem::path(cfg.data_dir) / "backups").string()),
  };
  // Without a service the run cannot stop the application for the user, so the text asks for that.
  if (svc) {
    lines.push_back(absl::StrFormat("service:   %s (%s): stopped, then started again", svc->name,
                                    svc->manager));
  } else {
    lines.push_back(StrCat("service:   none installed: stop ", Product(),
                           " yourself first; the new version is started once to check it, "
                           "then stopped"));
  }
  return lines;
}

void RunState::Plan() {
  Say("\nDry run: nothing was changed. The upgrade would do this:");
  for (const std::string& line : What()) Say("   %s", line);
  Say("Run it without -dry-run to upgrade.");
}

void RunState::Confirm() {
  Step(2, "Confirm");
  for (const std::string& line : What()) Say("   %s", line);
  // Returns before any input is read, so a run with -yes needs no terminal.
  if (opt.yes) {
    Say("   Going ahead (-yes).");
    return;
  }
  *opt.out << absl::StrFormat(
                  "Upgrade now? People using %s are signed out while it restarts. [y/N] ",
                  Product())
           << std::flush;
  std::istream& in = opt.in != nullptr ? *opt.in : std::cin;
  std::string answer(kAnswerLimit, '\0');
  in.getline(answer.data(), kAnswerLimit);
  // gcount includes the newline, which getline replaces with a null character: "Y" and Enter give
  // 2, and c_str() below cuts the text back to "Y". At the end of input the count is 0, the answer
  // is empty and nothing is upgraded.
  answer.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  answer = absl::AsciiStrToLower(absl::StripAsciiWhitespace(answer.c_str()));
  if (answer != "y" && answer != "yes") {
    throw Canceled("not upgraded: not confirmed (add -yes to upgrade without being asked)");
  }
}

}  // namespace ks::upgrade
