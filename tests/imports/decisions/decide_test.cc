/*
 * Checks how typed parameters are validated and how decisions on an item are taken, undone, redone
 * and refused. CheckParams is tested on bare options; ApplyDecision changes an Item in place, and
 * Standing then reads the result back through StandingDecision, so the tests see what holds and
 * not just what is stored. Refusal turns a thrown Error into one string with its id, detail and
 * field. Within a test the calls build on each other, so their order matters.
 */
#include <gtest/gtest.h>

#include "analyses.h"
#include "errcodes/error.h"
#include "imports/decisions.h"
#include "imports/item_view.h"

namespace ks::imports {
namespace {

using testing::MakeIssue;
using testing::Opt;
using testing::WithColumn;

// Gives "" when `fn` returns normally. Only Error is caught; another exception leaves the helper
// and fails the test. The field is added in brackets when the error's extra data names one, as in
// "KS3-5002 ... [rate]".
std::string Refusal(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const Error& e) {
    std::string field = e.extra().contains("field") ? e.extra()["field"].get<std::string>() : "";
    return std::string(e.id()) + " " + e.detail() + (field.empty() ? "" : " [" + field + "]");
  }
  return "";
}

TEST(CheckParams, NamesAndRates) {
  const Option reshape =
      Opt("apply", "",
          {Param{.name = "period_name", .default_value = "period"}, Param{.name = "value_name"}});
  const Option convert = Opt("convert", "", {Param{.name = "rate"}});
  const std::string kName = "give the new column a short name";
  const std::string kRate = "type the rate as a number above zero, for example 83.20";
  // Twenty euro signs are 60 bytes in UTF-8. They pass and a twenty-first (63 bytes) is refused,
  // which shows that the limit of 60 counts bytes, not characters.
  std::string three_bytes;
  for (int i = 0; i < 20; i++) three_bytes += "€";
  // `stored` is compared only where `refusal` is empty. `option` points at the locals above, which
  // outlive the table.
  struct Case {
    const Option* option;
    std::map<std::string, std::string> typed;
    std::map<std::string, std::string> stored;
    std::string refusal;
  };
  // Besides length, the cases fix these rules: a quote in a name is refused, a blank name takes
  // the default, and a name with no default must be typed. Values are trimmed but otherwise kept,
  // so " 1,234.5 " is stored as "1,234.5" with its comma. A parameter the option doesn't have,
  // such as `rate` on the reshape, is dropped without a refusal.
  const std::vector<Case> cases = {
      {&reshape,
       {{"period_name", std::string(60, 'p')}, {"value_name", "v"}},
       {{"period_name", std::string(60, 'p')}, {"value_name", "v"}},
       ""},
      {&reshape,
       {{"period_name", std::string(61, 'p')}, {"value_name", "v"}},
       {},
       "KS3-5002 " + kName + " [period_name]"},
      {&reshape,
       {{"period_name", three_bytes}, {"value_name", "v"}},
       {{"period_name", three_bytes}, {"value_name", "v"}},
       ""},
      {&reshape,
       {{"period_name", three_bytes + "€"}, {"value_name", "v"}},
       {},
       "KS3-5002 " + kName + " [period_name]"},
      {&reshape,
       {{"period_name", "a\"b"}, {"value_name", "v"}},
       {},
       "KS3-5002 " + kName + " [period_name]"},
      {&reshape,
       {{"period_name", "  "}, {"value_name", " Sales "}, {"rate", "3"}},
       {{"period_name", "period"}, {"value_name", "Sales"}},
       ""},
      {&reshape, {{"period_name", "p"}}, {}, "KS3-5002 " + kName + " [value_name]"},
      {&convert, {{"rate", " 1,234.5 "}}, {{"rate", "1,234.5"}}, ""},
      {&convert, {{"rate", "0"}}, {}, "KS3-5002 " + kRate + " [rate]"},
      {&convert, {}, {}, "KS3-5002 " + kRate + " [rate]"},
      {&convert, {{"rate", "10,000,001"}}, {}, "KS3-5002 " + kRate + " [rate]"},
  };
  for (size_t index = 0; index < cases.size(); index++) {
    const Case& c = cases[index];
    std::map<std::string, std::string> stored;
    // When CheckParams throws, the assignment never happens and `stored` stays empty.
    EXPECT_EQ(Refusal([&] { stored = CheckParams(*c.option, c.typed); }), c.refusal) << index;
    if (c.refusal.empty()) {
      EXPECT_EQ(stored, c.stored) << index;
    }
  }
  // An option without parameters ignores whatever was typed.
  EXPECT_TRUE(CheckParams(Opt("drop"), {{"rate", "5"}}).empty());
}

// One issue for each way a decision can stand: D and R wait for the person, T and O are settled by
// their recommendation, and N has no options at all. The rate of R has no default.
Analysis Issues() {
  Issue date =
      MakeIssue("D", "date_order", "needs", {Opt("day_first"), Opt("month_first")}, "day_first");
  Issue trim = MakeIssue("T", "whitespace", "auto", {Opt("trim"), Opt("keep")}, "trim");
  // Undoing T lands on this action. D names none, so undoing D makes it wait again.
  trim.no_change = "keep";
  Issue rate =
      MakeIssue("R", "mixed_currency", "needs",
                {Opt("convert", "", {Param{.name = "rate"}}), Opt("add_column")}, "convert");
  Issue note = MakeIssue("N", "notes_rows", "needs", {});
  Issue optional = MakeIssue("O", "variants", "optional", {Opt("merge"), Opt("keep")}, "merge");
  return WithColumn("C", {"1"}, {date, trim, rate, note, optional});
}

// The id must belong to the analysis, because the result of Find is dereferenced unchecked.
// "waits" stands for no decision.
std::string Standing(const Analysis& analysis, const Item& item, const std::string& id) {
  std::optional<Decision> decision = StandingDecision(*analysis.Find(id), item.decisions);
  if (!decision) return "waits";
  return decision->action + " by " + decision->by;
}

TEST(Decide, UndoAndRedo) {
  const Analysis analysis = Issues();
  Item item;
  ApplyDecision(analysis, item, {.issue = "D", .action = "day_first"});
  ApplyDecision(analysis, item, {.issue = "D", .undo = true});
  EXPECT_EQ(Standing(analysis, item, "D"), "waits");
  ApplyDecision(analysis, item, {.issue = "D", .undo = true});  // nothing left to take back
  // Whichever of the two flags is followed here, the plain redo after it must still end at
  // day_first.
  ApplyDecision(analysis, item, {.issue = "D", .undo = true, .redo = true});
  ApplyDecision(analysis, item, {.issue = "D", .redo = true});
  EXPECT_EQ(Standing(analysis, item, "D"), "day_first by you");
  // Once redone, the record keeps no link, so there is nothing left to redo.
  EXPECT_EQ(item.decisions["D"].undone, nullptr);

  // T has no stored decision at this point, only the implied one. The undo must record "keep" as
  // the person's own and link it to the implied "trim by auto", which the redo then restores.
  ApplyDecision(analysis, item, {.issue = "T", .undo = true});
  EXPECT_EQ(Standing(analysis, item, "T"), "keep by you");
  ASSERT_NE(item.decisions["T"].undone, nullptr);
  EXPECT_EQ(item.decisions["T"].undone->by, "auto");
  ApplyDecision(analysis, item, {.issue = "T", .redo = true});
  EXPECT_EQ(Standing(analysis, item, "T"), "trim by auto");

  // A plain decision after an undo drops the link: redo then changes nothing.
  ApplyDecision(analysis, item, {.issue = "T", .undo = true});
  ApplyDecision(analysis, item, {.issue = "T", .action = "keep"});
  ApplyDecision(analysis, item, {.issue = "T", .redo = true});
  EXPECT_EQ(Standing(analysis, item, "T"), "keep by you");
}

TEST(Decide, AllRecommendedTakesOnlyWhatWaits) {
  const Analysis analysis = Issues();
  Item item;
  item.hints["D"] = "last time: day first";
  // The flag covers the whole file, so the issue id is not looked up and an unknown one is not
  // refused.
  ApplyDecision(analysis, item, {.issue = "nonexistent", .all_recommended = true});
  EXPECT_EQ(Standing(analysis, item, "D"), "day_first by you");
  EXPECT_EQ(Standing(analysis, item, "R"), "convert by you");
  EXPECT_TRUE(item.decisions["R"].params.empty());  // no default rate is made up
  // T and O already stand by their recommendation and get no record. count is used because
  // operator[] would insert an empty one.
  EXPECT_EQ(item.decisions.count("T"), 0u);
  EXPECT_EQ(item.decisions.count("O"), 0u);
  // Taking all recommendations leaves the hint in place; a decision on D itself removes it.
  EXPECT_EQ(item.hints.count("D"), 1u);
  ApplyDecision(analysis, item, {.issue = "D", .action = "month_first"});
  EXPECT_EQ(item.hints.count("D"), 0u);
}

TEST(Decide, Refusals) {
  const Analysis analysis = Issues();
  Item item;
  EXPECT_EQ(Refusal([&] { ApplyDecision(analysis, item, {.issue = "Z", .action = "x"}); }),
            "KS3-5002 no such issue in this file: Z [issue]");
  // "x" is not a choice of N either, but having nothing to decide is reported first.
  EXPECT_EQ(Refusal([&] { ApplyDecision(analysis, item, {.issue = "N", .action = "x"}); }),
            "KS3-5002 there is nothing to decide about this one [issue]");
  // The quote inside the action is escaped in the message, which reads "a\"b".
  EXPECT_EQ(Refusal([&] { ApplyDecision(analysis, item, {.issue = "D", .action = "a\"b"}); }),
            "KS3-5002 \"a\\\"b\" is not one of the choices for this [action]");
  // A refused call must leave no trace, not even an empty record for D.
  EXPECT_TRUE(item.decisions.empty());
}

}  // namespace
}  // namespace ks::imports
