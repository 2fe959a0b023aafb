/*
 * Pins which cell texts get a leading apostrophe, which makes a spreadsheet show them as text and
 * not run them as formulas. Cell spares signed text that reads as a number, StrictCell guards that
 * too, and Cells applies the rule of Cell to a list.
 */
#include "csvsafe/csvsafe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::csvsafe {
namespace {

// Only the first character triggers the guard, so " =1" and "1=1" stay. After a sign the whole
// text must be a number: hex needs an exponent (-0x1p4 passes, -0x10 does not), and underscores
// must stand singly between digits or after 0x. Overflow as in -1e400 is guarded, while -1e-400,
// too small to represent, passes.
TEST(Cell, GuardsFormulasButNotNumbers) {
  struct Case {
    std::string_view in, want;
  } cases[] = {
      {"=SUM(A1:A3)", "'=SUM(A1:A3)"},
      {"@cmd", "'@cmd"},
      {"+x", "'+x"},
      {"\tx", "'\tx"},
      {"\rx", "'\rx"},
      {"-12.5", "-12.5"},
      {"-3", "-3"},
      {"+3", "+3"},
      {"-1e5", "-1e5"},
      {"-0x1p4", "-0x1p4"},
      {"-0x1.8P-2", "-0x1.8P-2"},
      {"-inf", "-inf"},
      {"+Infinity", "+Infinity"},
      {"-12.", "-12."},
      {"-.5", "-.5"},
      {"-nan", "'-nan"},
      {"-12,5", "'-12,5"},
      {"-1 000", "'-1 000"},
      {"- 5", "'- 5"},
      {"-0x10", "'-0x10"},
      {"-1e400", "'-1e400"},
      {"-1e-400", "-1e-400"},
      {"-1_000", "-1_000"},
      {"-0x_1p4", "-0x_1p4"},
      {"-_1000", "'-_1000"},
      {"-1000_", "'-1000_"},
      {"-1__000", "'-1__000"},
      {"-1e", "'-1e"},
      {"-", "'-"},
      {"=", "'="},
      {"", ""},
      {" =1", " =1"},
      {"a-b", "a-b"},
      {"1=1", "1=1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cell(c.in), c.want) << c.in;
}

// Here a sign alone is enough, so -3 is guarded, while JSON text starting with a brace is left as
// it is.
TEST(StrictCell, GuardsEveryTriggerNumbersIncluded) {
  struct Case {
    std::string_view in, want;
  } cases[] = {
      {"=SUM(A1)", "'=SUM(A1)"},
      {"-3", "'-3"},
      {"+3", "'+3"},
      {"@x", "'@x"},
      {"\tx", "'\tx"},
      {"\rx", "'\rx"},
      {" -3", " -3"},
      {"", ""},
      {"{\"a\":1}", "{\"a\":1}"},
  };
  for (const Case& c : cases) EXPECT_EQ(StrictCell(c.in), c.want) << c.in;
}

TEST(Cells, NewListInOrder) {
  std::vector<std::string> in = {"=1+1", "x", "-3"};
  EXPECT_THAT(Cells(in), ::testing::ElementsAre("'=1+1", "x", "-3"));
  // The input list must stay unchanged; the guarded cells are in the returned one.
  EXPECT_THAT(in, ::testing::ElementsAre("=1+1", "x", "-3"));
}

}  // namespace
}  // namespace ks::csvsafe
