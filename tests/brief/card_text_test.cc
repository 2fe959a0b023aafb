// The words of home cards.
#include "brief/card_text.h"

#include <gtest/gtest.h>

#include <string>

namespace ks::brief {
namespace {

// Pins down the wording of home cards: filling templates, shortening periods, naming row counts,
// and turning column names into words that fit a sentence. Each test runs a table of inputs
// against the exact text expected. The helpers build on each other, as the plural is formed from a
// name already lower-cased, so a change in one can alter the text of several cards.
TEST(FillCardTest, PlaceholdersAndTidying) {
  struct Case {
    std::string name, card_template;
    CardParams params;
    std::string want;
  };
  // A parameter that is missing counts as empty, and the punctuation around it is then tidied:
  // "Amount past its due date, , by x" becomes "Amount past its due date, by x". Only lower-case
  // letters between braces make a placeholder, so "{Group}", "{}", "{a1}" and an unclosed "{x"
  // come through untouched.
  const Case cases[] = {
      {"every placeholder filled",
       "Top {groups} by {measure}, {period}",
       {{"groups", "regions"}, {"measure", "Amount"}, {"period", "Jul–Sep 2025"}},
       "Top regions by Amount, Jul–Sep 2025"},
      {"an empty period leaves no trailing comma",
       "Total {measure}, {period}",
       {{"measure", "amount"}},
       "Total amount"},
      {"a comma before vs goes",
       "{measure}, vs {compare}",
       {{"measure", "Sales"}, {"compare", "Apr–Jun"}},
       "Sales vs Apr–Jun"},
      {"a blank before a comma goes",
       "{measure} {period}, by {group}",
       {{"measure", "Sales"}, {"group", "region"}},
       "Sales, by region"},
      {"a comma left before another",
       "{measure} past its {due}, {group}, by x",
       {{"measure", "Amount"}, {"due", "due date"}},
       "Amount past its due date, by x"},
      {"the first character upper-cased",
       "{measure} by month",
       {{"measure", "net sales"}},
       "Net sales by month"},
      {"a non-ASCII first letter stays whole",
       "{measure}",
       {{"measure", "émigré sales"}},
       "Émigré sales"},
      {"braces that are no placeholder stay", "{Group} {} {a1} {x", {}, "{Group} {} {a1} {x"},
      {"surrounding blanks and trailing commas go", "  {measure}, {a},  ", {{"measure", "x"}}, "X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FillCard(c.card_template, c.params), c.want);
  }
}

TEST(ShortPeriodTest, TheWordsATitleShows) {
  struct Case {
    std::string label, phrase, want;
  };
  // A blank label falls back to the phrase. Brackets in the wrong order do not count as a pair, so
  // that label is shown whole.
  const Case cases[] = {
      {"Last quarter (Jan–Mar 2025)", "last quarter", "Jan–Mar 2025"},
      {"This FY so far (1 Apr 2025 to 10 Nov 2025)", "this FY so far", "This FY so far"},
      {"Jul–Sep 2025", "q2", "Jul–Sep 2025"},  // no parentheses: the whole label
      {"  ", "last month", "last month"},
      {"odd ) order (", "", "odd ) order ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ShortPeriod(answer::Period{.phrase = c.phrase, .label = c.label}), c.want);
  }
  EXPECT_EQ(ShortPeriod(std::nullopt), "");
}

TEST(CountNameTest, PluralTableNamesOnly) {
  struct Case {
    std::string label, source, want;
  };
  // The table's label is tried first, then the source name: "sales_2024" gives no usable plural,
  // but "Invoices" does. When neither fits, the count is of plain rows.
  const Case cases[] = {
      {"Orders", "Shop", "Number of orders"},
      {"sales_2024", "Shop data", "Number of rows"},
      {"sales_2024", "Invoices", "Number of invoices"},
      {"open purchase orders", "Shop", "Number of rows"},  // three words
      {"stock", "Shop", "Number of rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    answer::VTable table;
    table.label = c.label;
    EXPECT_EQ(CountName(table, c.source), c.want);
  }
}

TEST(CardWordsTest, NamesInASentence) {
  struct Case {
    std::string text, lower, plural;
  };
  // Capitals alone do not decide: "CUSTOMER NAME" is lowered while "SKU" stays, "gst" is raised,
  // and the mixed case of "McDonald" is kept.
  const Case cases[] = {
      {"Order Id", "order ID", "order IDs"},
      {"CUSTOMER NAME", "customer name", "customer names"},
      {"SKU", "SKU", "SKUs"},
      {"gst rate", "GST rate", "GST rates"},
      {"McDonald outlet", "McDonald outlet", "McDonald outlets"},
      {"City", "city", "cities"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LowerName(c.text), c.lower);
    EXPECT_EQ(PluralWords(LowerName(c.text)), c.plural);
  }
  // Repeated blanks also shrink to one.
  EXPECT_EQ(WithAcronyms("net  sales in inr"), "net sales in INR");
}

TEST(CardWordsTest, GroupingColumns) {
  struct Case {
    std::string chat, group, groups;
  };
  // A trailing "name" or "id" is dropped, because the card speaks of customers and not of their
  // names. In "Type of sale" the plural goes on the first word, giving "types of sale".
  const Case cases[] = {
      {"Customer Name", "customer", "customers"},
      {"product id", "product", "products"},
      {"Name", "name", "names"},  // nothing left to cut to
      {"Type of sale", "type of sale", "types of sale"},
      {"SKU", "SKU", "SKUs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chat);
    const answer::VColumn column{.name = "x", .chat = c.chat};
    EXPECT_EQ(GroupWord(column), c.group);
    EXPECT_EQ(GroupsWord(column), c.groups);
  }
}

}  // namespace
}  // namespace ks::brief
