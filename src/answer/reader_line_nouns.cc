// The rows of a table of an order's details are its lines: "order lines", "lines" and "line
// items" over OrderDetail, order_details, invoice_items or sales_lines, or over a table where
// several rows share one Order ID, where no column is called so.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {

namespace {

// True when no column is called by the noun or its singular.
bool NoColumnCalled(const VTable& table, const std::string& noun) {
  return std::none_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return Words(column.name) == noun || Words(column.name) == Singular(noun);
  });
}

// "order lines" where several rows share one Order ID: each row is one line of an order. Each
// thing whose identifier repeats over the rows gives its lines where the question says them.
void AddLinesOfRepeatedIds(const VTable& table, const QuestionText& in_question,
                           std::vector<Term>& terms) {
  static const RE2 kId(R"(^([a-z]{3,}) (?:id|number|no)$)");
  for (const VColumn& column : table.Columns()) {
    std::string owner;
    if (column.hidden || column.distinct <= 0 || column.distinct >= table.rows ||
        !RE2::FullMatch(Words(column.name), kId, &owner) ||
        !in_question.Holds(StrCat(owner, " line"))) {
      continue;
    }
    for (const std::string& noun : {StrCat(owner, " lines"), StrCat(owner, " line items")}) {
      if (NoColumnCalled(table, noun)) AddNoun(table, noun, terms);
    }
  }
}

}  // namespace

void AddLineNouns(const VTable& table, const QuestionText& in_question, std::vector<Term>& terms) {
  if (!in_question.MayHold("line")) return;
  AddLinesOfRepeatedIds(table, in_question, terms);
  std::string joined;
  for (const std::string& word : TableNameWords(table)) joined += word;
  // The thing detailed ("order", "invoice"), run together with the ending or not.
  static const RE2 kDetails(R"(^([a-z]{3,}?)(?:details?|items?|lines?|lineitems?)$)");
  std::string owner;
  if (!RE2::FullMatch(joined, kDetails, &owner)) return;
  for (const std::string& noun : {StrCat(owner, " lines"), std::string("lines"),
                                  std::string("line items"), StrCat(owner, " line items")}) {
    if (NoColumnCalled(table, noun)) AddNoun(table, noun, terms);
  }
}

}  // namespace ks::answer::internal
