/*
 * Binds listeners and turns a failed bind into a message that names the setting behind the
 * address. Listen tries the bind once, and AddressInUse sorts the failure: a held port becomes a
 * PortError, whose text PortText writes, and anything else is wrapped with the setting and
 * address. SamePort compares two configured addresses as text, without binding anything. The
 * functions here keep no state between calls.
 */
#include "manager/listen.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_format.h>

#include <cerrno>
#include <system_error>

#include "base/strings.h"
#include "brand/brand.h"
#include "syslogfwd/config.h"

namespace ks::manager {
namespace {

std::string PortText(const std::string& addr, const std::string& setting, const std::string& file) {
  std::string port;
  // An address that does not split is shown whole in place of the port, so the message is never
  // left with a gap.
  if (!syslogfwd::SplitHostPort(addr, nullptr, &port)) port = addr;
  return absl::StrFormat(
      "port %s is in use by another program (%s=%s): stop that program, or set %s to another "
      "host:port in %s and start again",
      port, setting, addr, setting, file);
}

bool AnyHost(std::string_view host) { return host.empty() || host == "0.0.0.0" || host == "::"; }

// The system's address-in-use error, however the listener reported it.
bool AddressInUse(const std::exception& e) {
  // Three tests, from exact to loose: the listener's own type, the system error code, and last the
  // message text, lowered first so that its case does not matter.
  if (Is<api::AddressInUse>(e)) return true;
  if (const auto* system = dynamic_cast<const std::system_error*>(&e);
      system != nullptr && system->code().value() == EADDRINUSE) {
    return true;
  }
  return absl::StrContains(absl::AsciiStrToLower(e.what()), "address already in use");
}

}  // namespace

// PortText reads the three strings in the base initialiser, which runs before the members take
// them over by move.
PortError::PortError(std::string addr, std::string setting, std::string file)
    : Unavailable(PortText(addr, setting, file)),
      addr_(std::move(addr)),
      setting_(std::move(setting)),
      file_(std::move(file)) {}

std::unique_ptr<api::HttpServer> Listen(const ListenAddress& where, api::Handler handler,
                                        api::ListenerLimits limits,
                                        const std::optional<api::TlsFiles>& tls) {
  try {
    if (tls) {
      return std::make_unique<api::HttpServer>(where.address, std::move(handler), std::move(limits),
                                               *tls);
    }
    return std::make_unique<api::HttpServer>(where.address, std::move(handler), std::move(limits));
  } catch (const std::exception& e) {  // told as the port in use, or named by the setting
    if (AddressInUse(e)) throw PortError(where.address, where.setting, where.file);
    throw WrappedError(absl::StrFormat("%s=%s: %s", where.setting, where.address, e.what()));
  }
}

bool SamePort(std::string_view a, std::string_view b) {
  std::string host_a, port_a, host_b, port_b;
  if (!syslogfwd::SplitHostPort(a, &host_a, &port_a) ||
      !syslogfwd::SplitHostPort(b, &host_b, &port_b)) {
    return false;
  }
  if (port_a != port_b || port_a == "0") return false;
  return host_a == host_b || AnyHost(host_a) || AnyHost(host_b);
}

std::string SettingsFileName(const settings::Settings& s) {
  if (!s.file.empty()) return s.file;
  return StrCat("the settings file (", brand::Current().SettingsFile(), ") or the environment");
}

}  // namespace ks::manager
