// File: manager/health.h
//
// The verdict of the public health endpoint: "ok", "degraded" or "down" with the check of each
// part, from the Supervisor's state, the data folder's disk, the certificate in use and the
// syslog forwarder. Reads states only: no call to the application, no program run. Pure; any
// thread.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "manager/cert_page.h"
#include "manager/manager.h"
#include "manager/supervisor.h"
#include "settings/settings.h"
#include "syslogfwd/forwarder.h"

namespace ks::manager {

struct HealthInputs {
  Status app;
  std::optional<DiskSpace> disk;    // absent when the free-space query failed
  std::optional<CertSummary> cert;  // absent when no certificate is in use
  syslogfwd::Stats syslog;
};

struct HealthVerdict {
  int http_status = 503;
  std::string status;     // "ok", "degraded" or "down"
  nlohmann::json checks;  // check name to text, keys in ascending order
};

HealthVerdict HealthOf(const HealthInputs& in);

}  // namespace ks::manager
