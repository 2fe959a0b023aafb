#include "files/quality/file_analysis.h"

#include <memory>

#include "files/quality/analyse.h"
#include "files/quality/profile.h"

namespace ks::files::quality {

FileAnalysis ProfileAndAnalyse(core::Parsed& parsed, core::Progress* progress,
                               std::optional<core::Date> today) {
  // The evidence reads parsed.rows in place rather than keeping a second copy
  // of every cell, and lets go of them on the way out: `parsed` may be moved
  // afterwards, which would leave a pointer to its rows dangling.
  const std::shared_ptr<const core::Rows> borrowed(std::shared_ptr<const void>(), &parsed.rows);
  ProfileResult profiled =
      ProfileRows(borrowed, parsed.columns, &parsed.missing_tokens,
                  parsed.native_types ? &*parsed.native_types : nullptr, progress, today);
  parsed.profile = std::move(profiled.profile);
  auto evidence = std::make_shared<Evidence>();
  evidence->internals = std::move(profiled.internals);
  struct ReturnRows {
    Evidence& evidence;
    ~ReturnRows() { evidence.internals.rows = std::make_shared<const core::Rows>(); }
  } return_rows{*evidence};
  parsed.internal = evidence;

  std::vector<std::string> numeric;
  for (const core::ColumnGuess& guess : parsed.columns) {
    if (guess.duck_db_type == "BIGINT" || guess.duck_db_type == "DOUBLE")
      numeric.push_back(guess.original_name);
  }
  FileAnalysis analysis;
  analysis.totals = load::FindTotalRows(parsed.rows, numeric);
  Json findings = Json::array();
  for (const load::TotalRow& total : analysis.totals) findings.push_back(total.ToJson());
  analysis.report = Analyse(parsed, findings, nullptr, nullptr, nullptr, progress, today);
  return analysis;
}

}  // namespace ks::files::quality
