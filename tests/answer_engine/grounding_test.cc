// Holding a model's reading to the question's own words.
#include "answer/engine/grounding.h"

#include <gtest/gtest.h>

#include "answer/value_policy.h"

namespace ks::answer {
namespace {

// One table that all the Grounded tests share, and its gaps matter as much as its columns: status
// and region list samples while customer_code has none, two date columns compete with order_date
// marked as main, and order_no is declared as repeating. Changing any of these alters the expected
// problem texts below.
Vocab Lines() {
  VTable lines;
  lines.ref = lines.name = "order_lines";
  lines.repeats = {"order_no"};
  lines.AddColumn({.name = "order_no", .kind = "text", .role = "id"});
  lines.AddColumn({.name = "customer_code", .kind = "text"});
  lines.AddColumn({.name = "status", .kind = "text", .samples = {"Shipped", "Cancelled"}});
  lines.AddColumn({.name = "region", .kind = "text", .samples = {"North", "South"}});
  lines.AddColumn({.name = "order_date", .kind = "date", .role = "date", .is_main = true});
  lines.AddColumn({.name = "invoice_date", .kind = "date"});
  lines.AddColumn({.name = "amount", .kind = "number"});
  Vocab vocab;
  vocab.AddTable(std::move(lines));
  return vocab;
}

// A reading that raises no problem by itself, a plain sum of amount, so whatever a test reports
// comes from the part it adds.
Choices Base() {
  Choices choices{.v = 1, .table = "order_lines", .output = "number"};
  choices.measures.push_back({.column = "amount", .agg = "sum", .from = "model"});
  return choices;
}

// Takes the choices by non-const reference because Grounded may rewrite them as well as judge
// them; tests look at the same object afterwards. An empty result means the reading was accepted.
// Each problem is closed with "|", so an unexpected second one would break the comparison.
std::string ProblemsOf(Choices& choices, std::string_view question,
                       const Vocab::ValueFilter& policy = AllValues()) {
  const std::optional<Invalid> invalid = Grounded(Lines(), choices, question, policy);
  if (!invalid) return "";
  std::string out;
  for (const std::string& problem : invalid->Problems()) out += problem + "|";
  return out;
}

TEST(GroundedTest, FilterValuesComeFromTheQuestionOrTheColumnsValues) {
  struct Case {
    std::string column;
    std::string value;
    std::string question;
    std::string problems;
  };
  // With no samples for customer_code, only the question can vouch for C042, and letter case does
  // not matter. For status a listed sample is enough even when the question never says it, and
  // "shipped " still matches "Shipped" despite its case and trailing space.
  const std::vector<Case> cases = {
      {"customer_code", "C042", "sales of customer c042", ""},
      {"customer_code", "C042", "sales of our best customer",
       "the value C042 of customer_code is not in the question: filter on a name the question "
       "gives, not on an id|"},
      {"status", "Shipped", "sales that went out", ""},
      {"status", "shipped ", "sales that went out", ""},
      {"status", "Sent", "sales that went out",
       "\"Sent\" is not a value of status (its values are \"Shipped\", \"Cancelled\")|"},
  };
  for (const Case& c : cases) {
    Choices choices = Base();
    choices.filters.push_back(
        {.column = c.column, .op = "=", .values = {c.value}, .from = "model"});
    EXPECT_EQ(ProblemsOf(choices, c.question), c.problems) << c.value << " / " << c.question;
  }
  // A model that may not see the values is not shown them in a problem either.
  Choices hidden = Base();
  hidden.filters.push_back({.column = "status", .op = "=", .values = {"Sent"}, .from = "model"});
  EXPECT_EQ(ProblemsOf(hidden, "sales that went out", ValuesInQuestion("sales that went out")),
            "\"Sent\" is not a value of status: filter only on a value the question names|");
}

TEST(GroundedTest, ShareOfFiltersThatBelongToTheWholeMoveOut) {
  Choices choices = Base();
  choices.output = "share";
  choices.share_of.push_back(
      {.column = "status", .op = "!=", .values = {"Cancelled"}, .from = "model"});
  choices.filters.push_back({.column = "region", .op = "=", .values = {"North"}, .from = "model"});
  // The question puts "excluding" before cancelled, so that condition narrows the whole and the
  // two filters trade places: region = North becomes the share, status != Cancelled the filter on
  // everything.
  EXPECT_EQ(ProblemsOf(choices, "share of north in sales excluding cancelled orders"), "");
  ASSERT_EQ(choices.share_of.size(), 1u);
  EXPECT_EQ(choices.share_of[0].column, "region");
  ASSERT_EQ(choices.filters.size(), 1u);
  EXPECT_EQ(choices.filters[0].column, "status");

  Choices lone = Base();
  lone.share_of.push_back(
      {.column = "order_date", .op = ">=", .values = {"2025-01-01"}, .from = "model"});
  // The year only bounds the whole, so nothing is left to be the part and the share is refused.
  EXPECT_EQ(ProblemsOf(lone, "what share came in 2025"),
            "share_of must say which part of the whole the share is of|");
}

TEST(GroundedTest, AnUnnamedDateColumnGivesWayToTheDefault) {
  Choices choices = Base();
  choices.date_column = "invoice_date";
  choices.date_column_from = "model";
  choices.groupings.push_back({.column = "invoice_date", .grain = "month", .from = "model"});
  // Nothing in the question says "invoice", so both the date column and the monthly grouping on it
  // move to order_date; moving only one would group by a different date than the reading names.
  EXPECT_EQ(ProblemsOf(choices, "sales by month"), "");
  EXPECT_EQ(choices.date_column, "order_date");
  EXPECT_EQ(choices.date_column_from, "default");
  EXPECT_EQ(choices.groupings[0].column, "order_date");

  Choices named = Base();
  named.date_column = "invoice_date";
  named.date_column_from = "model";
  EXPECT_EQ(ProblemsOf(named, "sales by invoice month"), "");
  EXPECT_EQ(named.date_column, "invoice_date");
}

TEST(GroundedTest, CountingRowsOfRepeatedKeysIsRefusedForThoseThings) {
  Choices choices = Base();
  choices.measures = {{.column = "*", .agg = "count", .from = "model"}};
  EXPECT_EQ(ProblemsOf(choices, "how many orders"),
            "order_lines has several rows per order_no, so counting rows does not count orders: "
            "use count_distinct of order_no|");
  // A line is what one row holds, so the same count of rows is right here.
  EXPECT_EQ(ProblemsOf(choices, "how many lines"), "");
}

TEST(NegatedInTest, ValuesAfterAWordOfExclusion) {
  EXPECT_TRUE(NegatedIn("sales excluding cancelled", {"Cancelled"}));
  EXPECT_TRUE(NegatedIn("sales other than the cancelled ones", {"cancelled"}));
  EXPECT_FALSE(NegatedIn("cancelled sales", {"Cancelled"}));
  // Six words stand between "excluding" and "cancelled", against one after "other than" above: a
  // word of exclusion does not reach that far.
  EXPECT_FALSE(
      NegatedIn("sales excluding returns and then a long stretch cancelled", {"Cancelled"}));
}

}  // namespace
}  // namespace ks::answer
