// Placeholder until the analysis lands.
#include "files/quality/analyse.h"

#include <memory>

namespace ks::files::quality {

Evidence* EvidenceOf(core::Parsed& parsed) {
  auto* held = std::any_cast<std::shared_ptr<Evidence>>(&parsed.internal);
  return held ? held->get() : nullptr;
}

Json Analyse(core::Parsed& parsed, const Json&, const Json*, const Json*, const Json*,
             core::Progress*) {
  Json report = {{"rows", 0}, {"columns", parsed.columns.size()}, {"issues", Json::array()}};
  parsed.quality = report;
  return report;
}

}  // namespace ks::files::quality
