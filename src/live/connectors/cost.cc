/*
 * Holds a plan estimate against the configured limits and words the refusal, using HumanCount for
 * the row numbers. The full-scan rule comes first because its message can name the table to
 * narrow.
 */
#include "live/connectors/cost.h"

#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>

#include "base/strings.h"
#include "live/connectors/errors.h"

namespace ks::live::connectors {

void CheckPlan(const Limits& limits, const std::optional<PlanEstimate>& estimate) {
  if (!estimate) return;
  const Limits l = limits.WithDefaults();
  // A limit still not above zero after defaulting, such as a negative one, switches its rule off.
  // A scan of exactly the limit passes.
  if (l.full_scan_row_limit > 0) {
    for (const FullScan& scan : estimate->full_scans) {
      if (scan.rows > l.full_scan_row_limit) {
        throw CostRefusal(absl::StrFormat(
            "this would read all of %s (about %s rows); narrow the question — a date range, a "
            "customer, a product — so the database can use an index",
            scan.object, HumanCount(scan.rows)));
      }
    }
  }
  if (l.max_estimated_rows > 0 && estimate->rows_read > l.max_estimated_rows) {
    throw CostRefusal(absl::StrFormat(
        "this is estimated to read about %s rows, more than the %s allowed on this connection; "
        "narrow the question",
        HumanCount(estimate->rows_read), HumanCount(l.max_estimated_rows)));
  }
}

// Thousands are cut, not rounded: 12,999 gives "12 thousand". Numbers below 10,000, negatives
// included, are printed in full.
std::string HumanCount(int64_t n) {
  if (n >= 1'000'000'000) return absl::StrFormat("%.1f billion", static_cast<double>(n) / 1e9);
  if (n >= 1'000'000) return absl::StrFormat("%.1f million", static_cast<double>(n) / 1e6);
  if (n < 10'000) return ks::StrCat(n);
  return ks::StrCat(n / 1000, " thousand");
}

}  // namespace ks::live::connectors
