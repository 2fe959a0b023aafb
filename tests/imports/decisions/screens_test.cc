/*
 * Checks the screens BuildScreen makes for single issues: first the frame they share (position,
 * next issue, standing decision, hint), then the evidence, samples and checks for several kinds of
 * issue. Each test builds an Analysis with one column of cells, sets the issue's figures by hand
 * and passes an Item holding the decisions so far. Texts and Becomes flatten checks and samples
 * into strings for comparison. Some figures come from the cells and others from the issue, so the
 * fixtures often let the two differ to show which one is used.
 */
#include "imports/screens.h"

#include <gtest/gtest.h>

#include "analyses.h"

namespace ks::imports {
namespace {

using testing::MakeIssue;
using testing::Opt;
using testing::WithColumn;

// Puts "+ " before a check that holds and "- " before one that doesn't, so a comparison covers
// both the flag and the text.
std::vector<std::string> Texts(const std::vector<Check>& checks) {
  std::vector<std::string> texts;
  for (const Check& check : checks) texts.push_back((check.ok ? "+ " : "- ") + check.text);
  return texts;
}

// An action without samples gives an empty vector. The [0] and [2] used below therefore rely on
// the list being there.
std::vector<std::string> Becomes(const std::optional<std::vector<Sample>>& samples) {
  std::vector<std::string> out;
  if (!samples) return out;
  for (const Sample& sample : *samples)
    out.push_back(sample.now + " => " + sample.become + " / " + sample.why);
  return out;
}

// Three issues to decide (A, B, C), one without options among them (N), and one optional (D).
Analysis FourIssues() {
  // N counts towards the position although it can't be decided, so A, N, B, C are 1 to 4. D is
  // optional and lies outside the count.
  return WithColumn("Col", {"1", "2"},
                    {MakeIssue("A", "other", "needs", {Opt("x"), Opt("y")}, "x"),
                     MakeIssue("N", "other", "needs", {}),
                     MakeIssue("B", "other", "needs", {Opt("x"), Opt("y")}, "x"),
                     MakeIssue("C", "other", "needs", {Opt("x"), Opt("y")}, "x"),
                     MakeIssue("D", "other", "optional", {Opt("keep"), Opt("trim")}, "trim")});
}

TEST(ScreenFrame, PositionAndNextGoOnceAroundTheIssuesToDecide) {
  const Analysis analysis = FourIssues();
  struct Case {
    std::string issue;
    Decisions decided;
    int64_t position;
    std::string next;
  };
  // The search for the next issue starts after the current one, skips N and those decided, and
  // wraps round: from C it reaches A. It stops before coming back to the issue itself, so with B
  // and C decided, A has no next.
  const std::vector<Case> cases = {
      {"B", {}, 3, "C"},
      {"C", {}, 4, "A"},
      {"D", {}, 0, "B"},  // as from position 1: B, C, then A
      {"A", {{"B", Decision("x", {}, "you")}}, 1, "C"},
      {"A", {{"B", Decision("", {}, "you")}}, 1, "B"},  // an empty action waits again
      {"A", {{"B", Decision("x", {}, "you")}, {"C", Decision("y", {}, "you")}}, 1, ""},
  };
  for (const Case& c : cases) {
    Item item;
    item.decisions = c.decided;
    Screen screen = BuildScreen(analysis, item, c.issue, {});
    EXPECT_EQ(screen.position, c.position) << c.issue;
    EXPECT_EQ(screen.of, 4) << c.issue;
    EXPECT_EQ(screen.next, c.next) << c.issue;
  }
}

TEST(ScreenFrame, TheStandingDecision) {
  const Analysis analysis = FourIssues();
  Item item;
  EXPECT_FALSE(BuildScreen(analysis, item, "A", {}).decision);  // waits for the person
  Screen optional = BuildScreen(analysis, item, "D", {});
  ASSERT_TRUE(optional.decision);
  EXPECT_EQ(optional.decision->action, "trim");
  EXPECT_EQ(optional.decision->by, "auto");
  // Without options there is nothing to wait for, so the decision is present but its action is
  // empty. This differs from A, which has no decision at all.
  Screen none = BuildScreen(analysis, item, "N", {});
  ASSERT_TRUE(none.decision);
  EXPECT_EQ(none.decision->action, "");
  // Empty samples and checks must be written as {} and not as null.
  EXPECT_EQ(ToJson(none)["samples"], Json::object());
  EXPECT_EQ(ToJson(none)["checks"], Json::object());

  // An undo's empty record counts as no decision, and its link is not shown on what it implies.
  Decision undone("", {}, "you");
  // This is the shape an undo leaves: an empty action with the earlier decision behind it.
  undone.undone = std::make_unique<Decision>("trim", std::map<std::string, std::string>{}, "auto");
  item.decisions["D"] = undone;
  Screen after_undo = BuildScreen(analysis, item, "D", {});
  ASSERT_TRUE(after_undo.decision);
  EXPECT_EQ(after_undo.decision->action, "trim");
  // StandingDecision itself can carry the link along with an implied decision, as the item view's
  // tests show; the screen is expected to drop it.
  EXPECT_EQ(after_undo.decision->undone, nullptr);
  item.hints["D"] = "You chose trim last time.";
  EXPECT_EQ(ToJson(BuildScreen(analysis, item, "D", {}))["hint"], "You chose trim last time.");
}

TEST(PersonalScreen, MasksEverySampleAndCountsOtherValues) {
  Issue issue = MakeIssue("Phone.personal_data", "personal_data", "needs",
                          {Opt("protect"), Opt("drop"), Opt("mask"), Opt("keep")}, "protect");
  issue.column = "Phone";
  // Set by hand and not counted from the cells. Six cells are not blank, so the bar of other
  // values shows 6 - 4 = 2; the blank is in neither bar.
  issue.rows = 4;
  const Analysis analysis = WithColumn(
      "Phone",
      {"98765 43210", "", "98765 43211", "n/a", "98765 43212", "98765 43213", "98765 43214"},
      {issue});
  Screen screen = BuildScreen(analysis, Item{}, issue.id, {});
  ASSERT_EQ(screen.evidence.bars.size(), 2u);
  EXPECT_EQ(screen.evidence.bars[1].label, "Other values");
  EXPECT_EQ(screen.evidence.bars[1].rows, 2);
  EXPECT_EQ(screen.evidence.question, "How should I keep Phone?");
  EXPECT_EQ(screen.sample_title, "How 4 sample values will look");
  // The mask keeps the last four characters once separators are gone: "98765 43210" becomes
  // XXXXXX3210.
  EXPECT_EQ(Becomes(screen.samples["drop"])[0],
            "XXXXXX3210 => (left out) / The column is not loaded");
  // Blanks are skipped when samples are picked, so index 2 is "n/a". It goes through the same
  // mask, which takes out the slash but leaves so short a value readable.
  EXPECT_EQ(Becomes(screen.samples["protect"])[2],
            "na => na / Kept; masked for non-admins; never sent to a model");
  EXPECT_EQ(Texts(screen.checks["drop"]),
            std::vector<std::string>{"+ Phone is not stored at all."});
  EXPECT_EQ(Texts(screen.checks["mask"]),
            (std::vector<std::string>{"+ Phone is never sent to an AI model, local or cloud.",
                                      "+ Everyone but admins sees it masked."}));
  EXPECT_EQ(Texts(screen.checks["keep"]),
            std::vector<std::string>{
                "- Phone could be sent to an AI model in a question's description."});
  // Searches the whole JSON, not just the samples, for the last five digits of the first number.
  // The masked form shows only 3210, so a match would mean that a raw value got through somewhere.
  EXPECT_EQ(ToJson(screen).dump().find("43210"), std::string::npos);
}

TEST(InvalidScreen, ThreeExamplesOnTheBarAndFiveSamples) {
  Issue issue = MakeIssue("Amount.invalid_values", "invalid_values", "needs",
                          {Opt("blank"), Opt("quarantine"), Opt("text")}, "quarantine");
  issue.column = "Amount";
  issue.rows = 7;
  // Seven examples, to show two separate limits: three on the bar and five in the samples. The
  // cells are all "1", so the samples can only come from this list.
  issue.examples = {"a", "b", "c", "d", "e", "f", "g"};
  issue.impact = Impact{"Amount", 3.25};
  const Analysis analysis = WithColumn("Amount", std::vector<std::string>(20, "1"), {issue});
  Screen screen = BuildScreen(analysis, Item{}, issue.id, {});
  EXPECT_EQ(screen.evidence.text,
            "Detail of Amount.invalid_values. These rows carry 3.25% of the total Amount.");
  // The readable rows are the rest of the column: 20 - 7 = 13.
  EXPECT_EQ(screen.evidence.bars[0].rows, 13);
  EXPECT_EQ(screen.evidence.bars[1].example, "a, b, c");
  EXPECT_EQ(screen.samples["text"]->size(), 5u);
  EXPECT_EQ(Becomes(screen.samples["blank"])[0], "a => (empty) / Row kept, value left blank");
  EXPECT_EQ(Texts(screen.checks["quarantine"]),
            (std::vector<std::string>{"+ Every total uses readable values only.",
                                      "- 7 rows are set aside."}));
}

TEST(BlanksScreen, TwoSamplesAndChecksUnderAllThreeActions) {
  // Only "keep" is offered, yet the screen has checks for three actions: they don't depend on the
  // option list.
  Issue issue = MakeIssue("City.blanks", "blanks", "optional", {Opt("keep", "Left empty")}, "keep");
  issue.column = "City";
  issue.rows = 1;
  issue.examples = {"Pune"};
  const Analysis analysis = WithColumn("City", {"Pune", "", "Delhi"}, {issue});
  Screen screen = BuildScreen(analysis, Item{}, issue.id, {});
  EXPECT_EQ(screen.evidence.headline, "Headline of City.blanks.");
  // One filled and one blank row are shown. The reason beside the blank is the option's own effect
  // text, "Left empty".
  EXPECT_EQ(Becomes(screen.samples["keep"]),
            (std::vector<std::string>{"Pune => Pune / Filled: unchanged",
                                      "(empty) => (empty) — shown as “Not set” / Left empty"}));
  // One row is worded in the singular.
  EXPECT_EQ(Texts(screen.checks["set_aside"]),
            std::vector<std::string>{"- 1 row is left out of every total."});
  EXPECT_EQ(screen.checks.size(), 3u);
  EXPECT_FALSE(ToJson(screen).contains("why"));
}

TEST(GenericScreen, BarsOnlyWhenSomeRowsAreConcerned) {
  Issue issue = MakeIssue("X.other", "whitespace", "auto", {Opt("trim", "Trimmed")}, "trim");
  // Two of three rows are concerned, so the second bar holds the remaining 1. Once `rows` is
  // raised to 3 there is no rest to compare with, and both bars go.
  issue.rows = 2;
  issue.examples = {" a", "b "};
  Analysis analysis = WithColumn("X", {" a", "b ", "c"}, {issue});
  Screen screen = BuildScreen(analysis, Item{}, issue.id, {});
  ASSERT_EQ(screen.evidence.bars.size(), 2u);
  EXPECT_EQ(screen.evidence.bars[1].rows, 1);
  // The generic screen can't work out a result, so it shows the option's effect as the outcome and
  // its label as the reason.
  EXPECT_EQ(Becomes(screen.samples["trim"])[0], " a => Trimmed / Label of trim");
  analysis.issues[0].rows = 3;
  EXPECT_TRUE(BuildScreen(analysis, Item{}, issue.id, {}).evidence.bars.empty());
}

TEST(DateScreen, ReadsTheColumnAndLeavesTheAnalysisAlone) {
  Issue issue = MakeIssue("Ordered.date_order", "date_order", "needs",
                          {Opt("day_first", "as analysed"), Opt("month_first", "as analysed"),
                           Opt("set_aside", "as analysed")},
                          "day_first");
  issue.column = "Ordered";
  // The marker text makes it visible which strings are worked out again from the cells. The screen
  // must replace it, while the analysis must still hold it at the end.
  issue.reason = "as analysed";
  const Analysis analysis = WithColumn(
      "Ordered", {"2024-03-05", "25/03/2024", "03/04/2024", "04/05/2024", "", "soon"}, {issue});
  // The cells cover each case: one ISO date, one that can only be day first (there is no month
  // 25), two that fit both orders, a blank and a word.
  Screen screen = BuildScreen(analysis, Item{}, issue.id, {});
  EXPECT_EQ(screen.evidence.headline, "2 dates could be read two ways.");
  EXPECT_EQ(screen.evidence.question, "How should I read the 2 “could be either” dates?");
  ASSERT_EQ(screen.evidence.bars.size(), 4u);
  EXPECT_EQ(screen.evidence.bars[0].label, "2024-03-05");
  EXPECT_TRUE(screen.evidence.bars[0].mono);
  EXPECT_EQ(screen.evidence.bars[3].label, "Not a date either way.");
  // The ISO date is not counted here, which leaves 25/03/2024 as the only one. Just the first 64
  // characters, the length of this sentence, are compared.
  EXPECT_EQ(screen.issue.reason.substr(0, 64),
            "Of the 1 dates that can only be read one way, all are day first.");
  EXPECT_EQ(screen.sample_title, "How 4 sample rows will look");
  // The example is the first ambiguous cell, read with the option's own order.
  EXPECT_EQ(screen.issue.options[0].effect, "03/04/2024 → 3 Apr 2024");
  EXPECT_EQ(screen.issue.options[2].effect, "2 rows held back");
  EXPECT_EQ(Texts(screen.checks["set_aside"]).back(),
            "- 3 rows are set aside; you can download them after adding.");
  // The screen works on its own copy of the issue. The analysis may serve later views, so texts
  // written into it would leak into them.
  EXPECT_EQ(analysis.issues[0].reason, "as analysed");
  EXPECT_EQ(analysis.issues[0].options[0].effect, "as analysed");
}

}  // namespace
}  // namespace ks::imports
