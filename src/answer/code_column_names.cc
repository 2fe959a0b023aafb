#include "answer/code_column_names.h"

#include <algorithm>
#include <string_view>

#include "answer/code_names.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

// Three code-named columns make a table of currencies; one or two may be words by chance.
constexpr int kFewCodeColumns = 3;

bool IsCurrencyCodeColumn(const VColumn& column) {
  if (column.kind != "number" || column.name.size() != 3) return false;
  if (!std::all_of(column.name.begin(), column.name.end(),
                   [](char c) { return c >= 'A' && c <= 'Z'; })) {
    return false;
  }
  return InCodeList(CodeList::kCurrency, column.name);
}

// Stops at the few it needs: a table of 170 currencies is asked about column by column.
bool HoldsFewCodeColumns(const VTable& table) {
  int found = 0;
  for (const VColumn& other : table.Columns()) {
    if (IsCurrencyCodeColumn(other) && ++found >= kFewCodeColumns) return true;
  }
  return false;
}

}  // namespace

void AddCodeColumnNames(const VTable& table, const VColumn& column,
                        std::vector<std::string>& names) {
  if (!IsCurrencyCodeColumn(column) || !HoldsFewCodeColumns(table)) return;
  for (const std::string_view name : NamesOfCode(CodeList::kCurrency, column.name)) {
    names.emplace_back(name);
    // Each cell is the currency's rate: "the euro rate", "the yen exchange rate".
    names.push_back(StrCat(name, " rate"));
    names.push_back(StrCat(name, " exchange rate"));
  }
}

}  // namespace ks::answer
