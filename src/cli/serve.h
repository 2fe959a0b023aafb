// File: cli/serve.h
//
// The `serve` command: the server edition's application process. It loads the settings, sets
// up the log and syslog forwarding, opens the application, serves the web interface and the
// API on KS_LISTEN, and on a stop (interrupt, termination, or the Manager's "stop" line or the
// end of standard input when it is the Manager's child) shuts the HTTP server down within 10
// seconds, then closes the application, forwarding and the log, in that order.
#pragma once

#include <string>
#include <string_view>

#include "base/context.h"
#include "cli/dispatch.h"

namespace ks::cli {

// Runs the server until `stop` ends. `manager_token` is empty unless the Manager started the
// process. Throws what prevented the start or ended the serving.
void RunServer(const Context& stop, std::string_view config, std::string manager_token,
               Console& console);

// The Manager's token when this process is the Manager's child (KS_MANAGED is exactly "1"),
// else empty. Removes KS_MANAGED and KS_MANAGER_TOKEN from the environment either way, so
// that nothing this process starts inherits them.
std::string ChildToken();

// The `serve` command of the command table.
void ServeCommand(const Invocation& invocation, Console& console, const Context& stop);

}  // namespace ks::cli
