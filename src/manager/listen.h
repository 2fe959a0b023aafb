// File: manager/listen.h
//
// Listening on a configured address with a message people can act on when another program
// holds the port (`Listen`, `PortError`), the check that the application's and the Manager's
// addresses do not collide (`SamePort`), and how a settings file is named in such messages.
// Used by the Manager for its own listener and its preflight of the application's, and by the
// application's `serve` for KS_LISTEN.
//
// Example:
//   auto http = Listen({.address = s.listen, .setting = "KS_LISTEN",
//                       .file = SettingsFileName(s)}, handler, limits, std::nullopt);
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "api/listener.h"
#include "base/errors.h"
#include "settings/settings.h"

namespace ks::manager {

// A listen address that another program holds. Its text names the port, the setting to change
// and the file to change it in.
class PortError : public Unavailable {
 public:
  PortError(std::string addr, std::string setting, std::string file);
  const std::string& addr() const { return addr_; }
  const std::string& setting() const { return setting_; }
  const std::string& file() const { return file_; }

 private:
  std::string addr_;
  std::string setting_;
  std::string file_;
};

// Where an address comes from: its text, the setting's name and the settings file's name as
// SettingsFileName gives it.
struct ListenAddress {
  std::string address;
  std::string setting;
  std::string file;
};

// Binds and listens on `where.address` (not yet serving: call Start). Throws PortError when the
// address is in use, and any other failure wrapped as "SETTING=ADDRESS: cause".
std::unique_ptr<api::HttpServer> Listen(const ListenAddress& where, api::Handler handler,
                                        api::ListenerLimits limits,
                                        const std::optional<api::TlsFiles>& tls);

// Whether two listen addresses name the same port on overlapping hosts: never when either
// does not split into host and port, the ports differ or the port is "0"; else when the hosts
// are equal or either is empty, "0.0.0.0" or "::".
bool SamePort(std::string_view a, std::string_view b);

// The settings file's path when there is one, else "the settings file (STEM.env) or the
// environment".
std::string SettingsFileName(const settings::Settings& s);

}  // namespace ks::manager
