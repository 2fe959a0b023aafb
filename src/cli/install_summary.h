// File: cli/install_summary.h
//
// What the installer prints once the service answers: where to reach the application, the
// Manager and its network page, the first sign-in of each, and how to uninstall.
#pragma once

#include <ostream>
#include <string>

namespace ks::cli {

// How the installed service is reached, as its settings file says.
struct Reach {
  std::string scheme;  // "https" when KS_TLS_CERT is set, else "http"
  std::string app_listen;
  std::string manager_listen;
};

// The addresses of `settings_file` (the environment first): KS_LISTEN or the default
// application address, KS_MANAGER_LISTEN or `manager_listen`, and the scheme.
Reach ReachFor(const std::string& settings_file, const std::string& manager_listen);

struct SummaryFacts {
  Reach reach;
  std::string host;      // this computer's address for links
  std::string data_dir;  // where the first passwords are written
  std::string program;   // the installed program
};

void PrintSummary(const SummaryFacts& facts, std::ostream& out);

}  // namespace ks::cli
