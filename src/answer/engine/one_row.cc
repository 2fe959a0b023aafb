#include "answer/engine/one_row.h"

#include <absl/strings/str_join.h>

#include <algorithm>

#include "base/strings.h"

namespace ks::answer {
namespace {

// The rows named in the reason, so that a person sees which ones meet the condition.
constexpr size_t kRowsNamed = 3;

std::string CellText(const nlohmann::json& cell) {
  if (cell.is_string()) return cell.get<std::string>();
  return cell.is_null() ? std::string("(empty)") : cell.dump();
}

}  // namespace

std::string OneRowClaimFails(const std::vector<plugin::Row>& rows) {
  if (rows.size() == 1) return "";
  if (rows.empty()) return "No row meets the condition, though the question says one does.";
  std::vector<std::string> named;
  for (size_t at = 0; at < std::min(rows.size(), kRowsNamed); ++at) {
    named.push_back(rows[at].empty() ? std::string("(empty)") : CellText(rows[at].front()));
  }
  if (rows.size() > kRowsNamed) named.emplace_back("…");
  return StrCat("More than one row meets it: ", rows.size(), " do (", absl::StrJoin(named, ", "),
                "), though the question says only one does.");
}

}  // namespace ks::answer
