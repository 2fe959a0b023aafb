// File: certs/validate.h
//
// The check of a bundle before it is installed for HTTPS: every finding is a Problem with a
// stable code and a sentence for non-specialists, errors (which stop an installation) apart
// from warnings (which are only shown). Validate never throws for what it finds.
//
// Thread-safe: the system's trusted roots are loaded once, on first use, under a one-time guard.
//
// Example:
//   const Report report = Validate(bundle, {"intranet.example"}, absl::Now());
//   if (!report.Ok()) refuse(report.ErrorText());
#pragma once

#include <absl/time/time.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "certs/certs.h"
#include "certs/describe.h"

namespace ks::certs {

struct Problem {
  std::string code;  // "expired", "weak_key", "chain_incomplete", ...
  std::string message;
};

struct Report {
  Info certificate;  // the leaf's Info
  std::vector<Problem> errors;
  std::vector<Problem> warnings;
  std::vector<std::string> names;  // the cleaned names that were checked

  bool Ok() const { return errors.empty(); }
  // The error messages in order, joined with single blanks.
  std::string ErrorText() const;
};

// Checks `bundle` for serving HTTPS to `names` (free texts, as CleanNames takes them) at `now`
// (absl::InfinitePast() means the current time). `roots` replaces the system's trusted roots
// when given.
Report Validate(const Bundle& bundle, const std::vector<std::string>& names,
                absl::Time now = absl::InfinitePast(),
                const std::optional<std::vector<CertPtr>>& roots = std::nullopt);

// The chain findings (all warnings) for `bundle` at `now` against `roots`, else the system's.
std::vector<Problem> CheckChain(const Bundle& bundle, absl::Time now,
                                const std::optional<std::vector<CertPtr>>& roots);

// Whether `name` (cleaned) is covered by `cert` under RFC 6125: Subject Alternative Names only,
// a wildcard only as the whole leftmost label, IP addresses only against IP addresses.
bool CoversName(X509* cert, const std::string& name);

nlohmann::ordered_json ToJson(const Report& report);

}  // namespace ks::certs
