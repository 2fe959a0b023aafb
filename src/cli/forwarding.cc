/*
 * Builds a logger that writes to its old destinations and also hands records to a syslog
 * forwarder. SyslogConfig copies the settings into the configuration that Forward takes, and the
 * closer Forward returns undoes the process-wide registration.
 */
#include "cli/forwarding.h"

#include <exception>
#include <memory>

#include "logging/handlers.h"
#include "syslogfwd/forwarder.h"
#include "syslogfwd/handler.h"

namespace ks::cli {

syslogfwd::Config SyslogConfig(const settings::Settings& s, std::string app) {
  syslogfwd::Config cfg;
  cfg.addr = s.syslog_addr;
  cfg.transport = s.syslog_transport;
  cfg.ca_file = s.syslog_ca;
  cfg.cert_file = s.syslog_cert;
  cfg.key_file = s.syslog_key;
  cfg.facility = s.syslog_facility;
  cfg.level = s.syslog_level;
  cfg.app = std::move(app);
  return cfg;
}

Forwarding Forward(const slog::Logger& logger, const syslogfwd::Config& cfg) {
  Forwarding out;
  out.logger = logger;
  std::shared_ptr<syslogfwd::Forwarder> f;
  try {
    f = syslogfwd::Forwarder::New(cfg);
  } catch (const std::exception& e) {  // forwarding that cannot start is reported; serving goes on
    syslogfwd::SetProblem(e.what());
    out.error = e.what();
    return out;
  }
  // No forwarder and no exception leaves the given logger in place with an empty error.
  if (!f) return out;
  // State changes go to the file and console only, never to the collector.
  f->SetOnState([logger, addr = cfg.addr, transport = cfg.transport](bool connected,
                                                                     const std::string& error) {
    if (connected) {
      logger.Info("syslog: connected",
                  {slog::String("addr", addr), slog::String("transport", transport)});
    } else {
      logger.Warn("syslog: the collector cannot be reached; messages wait, then are dropped",
                  {slog::String("addr", addr), slog::String("error", error)});
    }
  });
  f->SetScrub(logging::ScrubRecord);
  syslogfwd::SetDefault(f);
  slog::HandlerPtr base = logger.handler();
  // An outer scrub handler is taken off here because the masking chain is wrapped around the
  // combined handler just below.
  if (const auto* s = dynamic_cast<const logging::ScrubHandler*>(base.get())) base = s->next();
  out.logger = slog::Logger(logging::MaskingChain(syslogfwd::Handler(base, f)));
  // The captured pointer keeps the forwarder alive until the closer is done with it. The default
  // is cleared first, so nobody can pick up a forwarder that is being closed.
  out.close = logging::Closer([f] {
    syslogfwd::SetDefault(nullptr);
    f->Close();
    return std::error_code();
  });
  return out;
}

}  // namespace ks::cli
