/*
 * Checks the hints added to a failed query's message. PromptNames first reduces a catalog to the
 * names the prompt text shows; RepairNotes then takes the shown message, the raw database error,
 * the SQL and those names, and appends a note when it recognises the error. The tests hold that
 * names outside the prompt stay out of the notes and that the shown message is cut to a fixed
 * length.
 */
#include "answer/repair.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::answer {
namespace {

// secret_col and hidden_table are in the catalog but not in kPrompt, so either one turning up in a
// result means a name has leaked.
const plugin::Catalog kCatalog{
    .tables = {
        {.name = "Orders",
         .columns = {{.name = "order_date"}, {.name = "Amount"}, {.name = "secret_col"}}},
        {.name = "hidden_table", .columns = {{.name = "x"}}},
    }};
constexpr char kPrompt[] = "Tables:\norders(order_date date, amount number)";

TEST(PromptNames, OnlyNamesThePromptShows) {
  // The catalog spells them "Orders" and "Amount"; the names come back in lower case.
  EXPECT_EQ(PromptNames(&kCatalog, kPrompt), (RepairNames{"amount", "order_date", "orders"}));
  EXPECT_TRUE(PromptNames(nullptr, kPrompt).empty());
}

TEST(RepairNotes, Notes) {
  const RepairNames names = PromptNames(&kCatalog, kPrompt);
  struct Case {
    std::string name;
    std::string raw;
    std::string sql;
    std::string want;  // after the shown message "M"
  };
  // In the candidate case order_date is suggested twice but noted once, Amount is dropped because
  // the query already has AMOUNT, and secret_col because the prompt never showed it. A date format
  // is repeated only when the SQL contains it: '%d-%m-%Y' is, "%Y/%m" is not.
  const Case cases[] = {
      {"overflow with a type",
       "Out of Range Error: Overflow in addition of INT32 (2147483647 + 1)!", "",
       "\nA number did not fit INT32: cast to DOUBLE or DECIMAL before the arithmetic or the sum."},
      {"overflow without a type", "value out of range", "",
       "\nA number was too large for its type: cast to DOUBLE or DECIMAL before the arithmetic."},
      {"conversion, quoted value blanked", "invalid input syntax for type integer: \"abc DATE\"",
       "",
       "\nSome values of the data cannot be converted to INTEGER: use TRY_CAST (or CASE) so those "
       "give NULL, or compare as text."},
      {"conversion is not a date-format error",
       "Conversion Error: Could not convert string 'N/A' to DATE", "",
       "\nSome values of the data cannot be converted to DATE: use TRY_CAST (or CASE) so those "
       "give NULL, or compare as text."},
      {"types only", "operator does not exist: text + bigint", "",
       "\nTypes named by the database: TEXT, BIGINT."},
      {"date format the query used",
       "Invalid Input Error: Could not parse string \"x\" according to format specifier "
       "\"%d-%m-%Y\"",
       "SELECT strptime(d, '%d-%m-%Y') FROM t",
       "\nSome values do not match the date format '%d-%m-%Y': use try_strptime or TRY_CAST so "
       "those give NULL, or check which column holds the dates."},
      {"date format the query lacks",
       "Could not parse string \"x\" according to format specifier \"%Y/%m\"",
       "SELECT strptime(d, '%d-%m-%Y') FROM t",
       "\nSome values do not match the date format: use try_strptime or TRY_CAST so those give "
       "NULL, or check which column holds the dates."},
      {"a candidate the prompt showed",
       "Binder Error: Referenced column \"orderdate\" not found in FROM clause!\nCandidate "
       "bindings: \"orders.order_date\", \"Orders.Amount\", \"orders.order_date\", "
       "\"secret_col\"",
       "SELECT SUM(AMOUNT), orderdate FROM orders",
       "\nNames in the tables listed that the database suggested: \"order_date\"."},
      {"an unknown relation without names", "relation \"foo\" does not exist", "SELECT 1", ""},
      {"nothing recognised", "syntax error at or near \"FORM\"", "SELECT", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RepairNotes("M", c.raw, c.sql, names), "M" + c.want) << c.name;
  }
  // With no names to offer, a missing relation adds nothing, even though the error itself names
  // orders.
  EXPECT_EQ(RepairNotes("M", "relation \"orders\" does not exist", "SELECT 1", {}), "M");
}

TEST(RepairNotes, CutsTheShownMessage) {
  // 500 bytes are cut to 400.
  const std::string long_message(500, 'a');
  EXPECT_EQ(RepairNotes(long_message, "", "", {}), std::string(400, 'a'));
  // Never in the middle of a character.
  const std::string accented = std::string(399, 'a') + "é";
  // The "é" takes two bytes in UTF-8, so the text is 401 bytes long and a cut at 400 would split
  // it; the whole character goes and 399 remain.
  EXPECT_EQ(RepairNotes(accented, "", "", {}), std::string(399, 'a'));
}

// The overflow stands on the second line and gives no note. Candidate bindings are different: in
// the case above they are read from the line after the first.
TEST(RepairNotes, ReadsPatternsFromTheFirstLineOnly) {
  EXPECT_EQ(RepairNotes("M", "some error\nOverflow of INT64", "", {}), "M");
}

}  // namespace
}  // namespace ks::answer
