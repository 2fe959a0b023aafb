#include <gtest/gtest.h>

#include <string>

#include "answer/engine/card.h"
#include "briefs/service.h"
#include "briefs/settings.h"

namespace ks::briefs {
namespace {

TEST(BriefTextTest, FileNamesKeepLettersDigitsAndSingleHyphens) {
  struct Case {
    std::string title;
    std::string name;
  };
  for (const Case& c : {
           Case{"Monthly sales review", "Monthly-sales-review"},
           Case{"North · South", "North--South"},  // three hyphens lose one pair
           Case{"Q1. Results", "Q1-Results"},
           Case{"  Ünïcode!? ", "ncode"},
           Case{"%%%", "brief"},
           Case{"", "brief"},
           Case{std::string(100, 'a'), std::string(80, 'a')},
       }) {
    EXPECT_EQ(SafeName(c.title), c.name) << c.title;
  }
}

TEST(BriefTextTest, FirstSentenceStopsAtTheFirstFullStopFollowedByABlank) {
  EXPECT_EQ(FirstSentence("  Sales rose. Then fell. "), "Sales rose.");
  EXPECT_EQ(FirstSentence("Up 3.5% on May"), "Up 3.5% on May");
  EXPECT_EQ(FirstSentence(". Leading stop"), ". Leading stop");
}

TEST(BriefTextTest, WordsLeaveOutALongSupportingText) {
  answer::Card card;
  card.headline = " Sales rose ";
  card.supporting = "In the north.";
  EXPECT_EQ(WordsOf(card), "Sales rose. In the north.");
  card.supporting = std::string(240, 'x');
  EXPECT_EQ(WordsOf(card).size(), std::string("Sales rose. ").size() + 240);
  card.supporting = std::string(241, 'x');
  EXPECT_EQ(WordsOf(card), "Sales rose");
  card.headline = "";
  card.supporting = "Only this.";
  EXPECT_EQ(WordsOf(card), "Only this.");
}

TEST(BriefTextTest, SettingsThatDoNotReadAreEmptyAndChartsAreChecked) {
  const Settings bad = SettingsOf("not json");
  EXPECT_TRUE(bad.pages.empty());
  EXPECT_TRUE(HowMade(bad));
  EXPECT_FALSE(HowMade(SettingsOf(R"({"how_made":false,"pages":"wrong type"})")));
  EXPECT_EQ(PageTitle(SettingsOf(R"({"pages":["A",""]})"), 2), "Page 2");
  EXPECT_EQ(ValidChart("bars"), "bars");
  EXPECT_EQ(ValidChart("sparkline"), "");
  EXPECT_EQ(Truncate("  " + std::string(250, 'a')), std::string(200, 'a'));
  EXPECT_EQ(TemplateByID("nope"), nullptr);
  EXPECT_EQ(ToJson(*TemplateByID("blank"))["pages"][0]["kinds"], nullptr);
}

}  // namespace
}  // namespace ks::briefs
