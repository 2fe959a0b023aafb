// File: desktop/run.h
//
// The desktop command: finds the data folder, hands over to a copy already serving it, or
// starts the desktop edition, opens the browser signed in (or prints the link) and runs until
// it is told to stop, then shuts down. Without a display it serves on 127.0.0.1 only, prints
// the link and a fresh one for every line typed, and opens no browser and no tray.
//
// REQUIRES: one call per process (the program's one desktop edition).
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "base/context.h"

namespace ks::desktop {

struct RunFlags {
  bool no_browser = false;
  bool no_tray = false;
  std::string version;
  std::string release_key;  // the built-in release key text; empty in a development build
};

// KS_DATA_DIR when set, else the desktop edition's folder; created with owner-only rights.
// Throws "data folder <dir>: <cause>".
std::filesystem::path DesktopDataFolder();

// Runs the desktop edition until `stop` ends or it stops by itself; throws when the start
// failed. Returns after everything has shut down.
void RunDesktop(RunFlags flags, std::ostream& out, std::ostream& err, const Context& stop);

// Asks a live copy on `data_dir` for a sign-in link and opens or prints it; false when none
// took over (a record that gave no link is deleted).
bool HandOver(const std::filesystem::path& data_dir, bool no_browser, std::ostream& out);

}  // namespace ks::desktop
