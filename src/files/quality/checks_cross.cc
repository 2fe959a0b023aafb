// Filled in by the quality checks; until then this family finds nothing.
#include "files/quality/checks.h"

namespace ks::files::quality {

Issues CrossColumnChecks(const FileCheck&) { return {}; }

}  // namespace ks::files::quality
