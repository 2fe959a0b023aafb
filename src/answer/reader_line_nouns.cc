// The rows of a table of an order's details are its lines: "order lines", "lines" and "line
// items" over OrderDetail, order_details, invoice_items or sales_lines, where no column is
// called so.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {

void AddLineNouns(const VTable& table, const QuestionText& in_question, std::vector<Term>& terms) {
  if (!in_question.MayHold("line")) return;
  std::string joined;
  for (const std::string& word : TableNameWords(table)) joined += word;
  // The thing detailed ("order", "invoice"), run together with the ending or not.
  static const RE2 kDetails(R"(^([a-z]{3,}?)(?:details?|items?|lines?|lineitems?)$)");
  std::string owner;
  if (!RE2::FullMatch(joined, kDetails, &owner)) return;
  const auto free = [&](const std::string& noun) {
    return std::none_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
      return Words(column.name) == noun || Words(column.name) == Singular(noun);
    });
  };
  for (const std::string& noun : {StrCat(owner, " lines"), std::string("lines"),
                                  std::string("line items"), StrCat(owner, " line items")}) {
    if (free(noun)) AddNoun(table, noun, terms);
  }
}

}  // namespace ks::answer::internal
