// File: cli/recording_console.h
//
// A console for command tests that keeps what a command printed on each stream.
#pragma once

#include <sstream>
#include <string_view>

#include "cli/dispatch.h"

namespace ks::cli {

class RecordingConsole : public Console {
 public:
  std::ostream& Out() override { return out; }
  std::ostream& Err() override { return err; }
  void ShowStartError(std::string_view, std::string_view) override {}
  void PauseBeforeExit() override {}
  std::ostringstream out, err;
};

}  // namespace ks::cli
