// File: live/answerkit/assess.h
//
// The assessment of a connected server: what a connector found (version, edition, cloud
// service, topology, sign-in, encryption, character set, time zone) and the login's privilege
// audit, turned into display lines, each matched against the support matrix for its tier,
// evidence and advice.
//
// Example:
//   std::vector<support::Line> lines = AssessEnvironment("postgres", &info, &privileges);
//   nlohmann::json shown = EnvironmentJson(*info.env, lines);
//
// Pure functions over the fixed support matrix; safe from any thread.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "live/connectors/types.h"
#include "live/support/matrix.h"

namespace ks::live::answerkit {

// The privilege audit in short.
struct LoginSummary {
  std::string login;
  std::string verdict;
  int blocking = 0;
  int warnings = 0;
};

// The lines for `env` on `engine`'s matrix entry, in the order Version, Edition, Service,
// Topology, Connected with, Sign-in, Encryption, Character set, Time zone, Login.
std::vector<support::Line> Assess(const support::Matrix& matrix, std::string_view engine,
                                  const connectors::Environment& env,
                                  const std::optional<LoginSummary>& login);

// The lines of a connection test's server; empty without server information or environment.
std::vector<support::Line> AssessEnvironment(std::string_view engine,
                                             const connectors::ServerInfo* info,
                                             const connectors::PrivilegeReport* privileges);

// The environment as the connection test's report carries it, with its lines.
nlohmann::ordered_json EnvironmentJson(const connectors::Environment& env,
                                       const std::vector<support::Line>& lines);

}  // namespace ks::live::answerkit
