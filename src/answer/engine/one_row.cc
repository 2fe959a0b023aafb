/*
 * Turns the rows of a finished list into an empty string when they bear out the question's claim,
 * or else into a sentence saying why not. Each check goes by the row count first, and cells are
 * quoted through one shared helper.
 */
#include "answer/engine/one_row.h"

#include <absl/strings/str_join.h>

#include <algorithm>

#include "base/strings.h"

namespace ks::answer {
namespace {

// The rows named in the reason, so that a person sees which ones meet the condition.
constexpr size_t kRowsNamed = 3;

std::string CellText(const nlohmann::json& cell) {
  // dump() would put quotes around a string, so strings are taken bare.
  if (cell.is_string()) return cell.get<std::string>();
  return cell.is_null() ? std::string("(empty)") : cell.dump();
}

// The first cells of the first rows, joined, "…" after them when there are more.
std::string FirstCells(const std::vector<plugin::Row>& rows) {
  std::vector<std::string> named;
  for (size_t at = 0; at < std::min(rows.size(), kRowsNamed); ++at) {
    // A row without cells has no front() to read, so it is named like a null cell.
    named.push_back(rows[at].empty() ? std::string("(empty)") : CellText(rows[at].front()));
  }
  // Three rows give "A, B, C"; a fourth gives "A, B, C, …".
  if (rows.size() > kRowsNamed) named.emplace_back("…");
  return absl::StrJoin(named, ", ");
}

}  // namespace

std::string OneRowClaimFails(const std::vector<plugin::Row>& rows) {
  if (rows.size() == 1) return "";
  if (rows.empty()) return "No row meets the condition, though the question says one does.";
  return StrCat("More than one row meets it: ", rows.size(), " do (", FirstCells(rows),
                "), though the question says only one does.");
}

std::string RowCountClaimFails(const std::vector<plugin::Row>& rows, int claimed) {
  // A claim of 0 over no rows passes here, before the empty case below.
  if (rows.size() == static_cast<size_t>(claimed)) return "";
  if (rows.empty()) {
    return StrCat("No row meets the condition, though the question says ", claimed, " do.");
  }
  return StrCat(rows.size(), rows.size() == 1 ? " row meets it (" : " rows meet it (",
                FirstCells(rows), "), though the question says ", claimed, " do.");
}

std::string OneValueFails(const std::vector<plugin::Row>& rows) {
  if (rows.empty()) return "No row holds what the question names.";
  if (rows.size() == 1) {
    // The list holds different values, so a lone null means that every picked row is empty here.
    return rows.front().empty() || rows.front().front().is_null()
               ? "The rows the question names leave this column empty."
               : "";
  }
  return StrCat("The rows the question names hold ", rows.size(), " different values here (",
                FirstCells(rows), "), not one.");
}

}  // namespace ks::answer
