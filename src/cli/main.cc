// The one executable: every edition and every administrative command starts here.

#include <string>
#include <vector>

#include "cli/dispatch.h"

int main(int argc, char** argv) {
  ks::cli::StdConsole console;
  return ks::cli::Run(std::vector<std::string>(argv + 1, argv + argc), console);
}
