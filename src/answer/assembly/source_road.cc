#include "answer/assembly/source_road.h"

#include "base/errors.h"
#include "plugin/errors.h"

namespace ks::answer {

nlohmann::ordered_json ToJson(const Column& column) {
  nlohmann::ordered_json out = {
      {"name", column.name}, {"kind", column.kind}, {"db_type", column.db_type}};
  if (column.masked) out["masked"] = true;
  return out;
}

Error QueryError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // Every failure is mapped to a coded error; this is what the function answers.
    if (const auto* refused = As<plugin::Refused>(e)) {
      if (refused->IsCost()) return Fail("KS3-2002", refused->reason()).WithCause(error);
      return Fail("KS3-2001", refused->reason())
          .WithCause(error)
          .WithExtra("rule", refused->rule());
    }
    if (Is<plugin::NotTestedError>(e)) return Fail("KS3-3004").WithCause(error);
    if (Is<plugin::NotReadOnlyError>(e)) return Fail("KS3-3003").WithCause(error);
    if (Is<plugin::QueryTimeoutError>(e)) return Fail("KS3-2003", e.what()).WithCause(error);
    if (Is<plugin::SourceBusyError>(e)) return Fail("KS3-2005").WithCause(error);
    if (const Error* coded = FindError(e)) return *coded;
    return Fail("KS3-2004", e.what()).WithCause(error);
  } catch (...) {
    // Whatever was thrown, the person gets a coded failure; the original stays as the cause.
    return Fail("KS3-2004").WithCause(error);
  }
}

}  // namespace ks::answer
