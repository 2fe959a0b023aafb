/*
 * Fills in unset limits and keeps a privilege report's verdict in step with its findings.
 */
#include "live/connectors/types.h"

#include <utility>

namespace ks::live::connectors {

Limits Limits::WithDefaults() const {
  Limits out = *this;
  if (out.connect_timeout == absl::ZeroDuration()) out.connect_timeout = absl::Seconds(10);
  if (out.query_timeout == absl::ZeroDuration()) out.query_timeout = absl::Seconds(30);
  if (out.max_rows == 0) out.max_rows = 5000;
  if (out.max_concurrent == 0) out.max_concurrent = 2;
  // Only exact zero is replaced: -1 stays -1 and keeps the check off.
  if (out.full_scan_row_limit == 0) out.full_scan_row_limit = 1'000'000;
  return out;
}

void PrivilegeReport::Add(Finding finding) {
  // Compare before the move below, which may empty the severity.
  if (finding.severity == kSeverityBlock) verdict = std::string(kVerdictWriteCapable);
  findings.push_back(std::move(finding));
}

}  // namespace ks::live::connectors
