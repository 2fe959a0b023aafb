/*
 * Builds one set of choices, edits a fresh copy for each case, and compares the text CardSignature
 * makes of it. Edits that leave the question the same must give the same signature, and edits that
 * ask something else must change it. The expected strings are written out in full, so the order of
 * the parts, their separators and the empty fields are fixed as well.
 */
#include "brief/signature.h"

#include <gtest/gtest.h>

#include <string>

namespace ks::brief {
namespace {

// Source 3, the sum of Amount by Region over last quarter, the top 5.
answer::Choices Ranking() {
  // Table, column and phrase are in mixed case on purpose: the signature must show them in lower
  // case.
  answer::Choices choices{.v = 1, .source_id = 3, .table = "Sales", .output = "ranking"};
  choices.measures = {{.name = "Sales", .column = "Amount", .agg = "sum", .format = "money"}};
  choices.groupings = {{.column = "Region"}};
  choices.period = answer::Period{
      .phrase = "Last Quarter", .start = "2026-07-01", .end = "2026-10-01", .relative = true};
  choices.top = answer::Top{.n = 5};
  return choices;
}

TEST(CardSignatureTest, Forms) {
  struct Case {
    std::string name;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*edit)(answer::Choices&);
    std::string signature;
  };
  // Source, lower-cased table and output come first, split by bars. Then follow parts split by
  // semicolons: m for a measure (its id, 0 when unpublished, then column and aggregate), g for a
  // grouping and p for the period with its comparison, where a dash means none.
  const std::string ranking = "3|sales|ranking|m:0:amount:sum::;g:region:;p:last quarter:-";
  const Case cases[] = {
      {"ranking", [](answer::Choices&) {}, ranking},
      {"top 10 is the same question", [](answer::Choices& c) { c.top->n = 10; }, ranking},
      {"names, formats, origins and the date column do not count",
       [](answer::Choices& c) {
         c.measures[0].name = "Revenue";
         c.measures[0].format = "number";
         c.measures[0].from = "user";
         c.date_column = "sold_on";
         c.chart = "bars";
         c.notes = {"a note"};
       },
       ranking},
      {"the bottom is another question", [](answer::Choices& c) { c.top->asc = true; },
       "3|sales|ranking|m:0:amount:sum::;g:region:;t:asc;p:last quarter:-"},
      {"filters with their values",
       [](answer::Choices& c) {
         // Column names are lower-cased but text values keep their case, as in Paid and Closed.
         // The number 1e6 is written 1e+06, and an operator without values still gets empty
         // brackets.
         c.filters = {{.column = "Status", .op = "not_in", .values = {"Paid", "Closed"}},
                      {.column = "qty", .op = ">=", .values = {1e6}},
                      {.column = "open", .op = "=", .values = {true}},
                      {.column = "x", .op = "is_null"}};
       },
       "3|sales|ranking|m:0:amount:sum::;g:region:;f:status:not_in:[Paid Closed];"
       "f:qty:>=:[1e+06];f:open:=:[true];f:x:is_null:[];p:last quarter:-"},
      {"share of, grain, ratio and a published measure",
       [](answer::Choices& c) {
         c.share_of = {{.column = "Region", .op = "=", .values = {2.5}}};
         c.groupings[0].grain = "month";
         c.measures.push_back({.column = "Amount", .agg = "sum", .per = "Customer"});
         // A published measure is known by its id, so its other fields stay empty: m:12::::.
         c.measures.push_back({.measure_id = 12});
       },
       "3|sales|ranking|m:0:amount:sum::;m:0:amount:sum:customer:;m:12::::;g:region:month;"
       "s:region:=:[2.5];p:last quarter:-"},
      {"fixed periods by their dates",
       [](answer::Choices& c) {
         // A relative period is written as its phrase, a fixed one as its two dates, so "last
         // quarter" keeps one signature whatever dates it stands for.
         c.period->relative = false;
         c.compare = answer::Period{.start = "2026-04-01", .end = "2026-07-01"};
       },
       "3|sales|ranking|m:0:amount:sum::;g:region:;p:2026-07-01..2026-10-01:2026-04-01..2026-07-"
       "01"},
      {"no period",
       [](answer::Choices& c) {
         // A missing period still leaves its part, as p:-:-, whereas a missing grouping leaves no
         // part at all.
         c.period.reset();
         c.groupings.clear();
       },
       "3|sales|ranking|m:0:amount:sum::;p:-:-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer::Choices choices = Ranking();
    c.edit(choices);
    EXPECT_EQ(CardSignature(choices), c.signature);
  }
  // Without choices there is nothing to identify, and the signature is empty.
  EXPECT_EQ(CardSignature(std::nullopt), "");
}

}  // namespace
}  // namespace ks::brief
