/*
 * Checks the steps that turn a document's raw settings into what the writers use: defaults, paper
 * size, paragraphs, byline, how-made lines, properties and colours. Where a date matters the
 * document goes through Defaults first, because the byline, the how-made line and the created
 * stamp all read the time it fills in. The fixed UTC time keeps the expected texts independent of
 * the day and place of the run.
 */
#include "docs/document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "brand/brand.h"

namespace ks::docs {
namespace {

using ::testing::ElementsAre;

const absl::Time kMarch5 =
    absl::FromCivil(absl::CivilSecond(2026, 3, 5, 14, 7, 9), absl::UTCTimeZone());

TEST(DocModel, DefaultsFillTitleAndTimeOnACopy) {
  const Doc blank{.title = " \t\n"};
  const Doc filled = Defaults(blank, kMarch5);
  EXPECT_EQ(filled.title, "Executive brief");
  EXPECT_EQ(filled.generated, kMarch5);
  EXPECT_EQ(blank.title, " \t\n");
  EXPECT_FALSE(blank.generated);

  // Two days before the default time, so that an overwritten time could not go unnoticed.
  const absl::Time earlier = kMarch5 - absl::Hours(48);
  const Doc kept =
      Defaults(Doc{.title = "Q3", .generated = earlier, .page_size = "letter"}, kMarch5);
  EXPECT_EQ(kept.title, "Q3");
  EXPECT_EQ(kept.generated, earlier);
  EXPECT_EQ(kept.page_size, "letter");
}

TEST(DocModel, PaperSizes) {
  // Case and outer blanks do not matter, and an unknown or empty size falls back to A4: "legal"
  // gives 11906 and no error.
  const std::pair<std::string, int> cases[] = {
      {"A4", 11906}, {" letter ", 12240}, {"LETTER", 12240}, {"legal", 11906}, {"", 11906}};
  for (const auto& [size, width] : cases) EXPECT_EQ(PaperOf(size).w, width) << size;
  EXPECT_EQ(PaperOf("Letter").h, 15840);
  EXPECT_EQ(PaperOf("a4").h, 16838);
}

TEST(DocModel, ParasAreTrimmedNonBlankLines) {
  // Lines break at \n alone. A \r before it goes with the trimming, while one inside a line stays
  // in the text.
  EXPECT_THAT(Paras("  First line \r\n\r\n  \nSecond\rline\n\tThird\t"),
              ElementsAre("First line", "Second\rline", "Third"));
  EXPECT_TRUE(Paras(" \n\r\n").empty());
}

TEST(DocModel, BylineAndHowMade) {
  Doc doc = Defaults(Doc{}, kMarch5);
  EXPECT_EQ(Byline(doc), "5 March 2026");
  doc.prepared_for = "The board";
  doc.prepared_by = "Asha";
  EXPECT_EQ(Byline(doc), "Prepared for The board · Prepared by Asha · 5 March 2026");
  doc.prepared_for.clear();
  EXPECT_EQ(Byline(doc), "Prepared by Asha · 5 March 2026");

  doc.how_made = {"Figures from sales.csv"};
  const std::vector<std::string> lines = HowMade(doc);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Figures from sales.csv");
  EXPECT_EQ(lines[1], "Made with " + brand::Product() + " on 5 March 2026.");
}

TEST(DocModel, PropsAndColoursComeFromTheDocAndTheBrand) {
  Doc doc = Defaults(Doc{.subtitle = "Sales", .accent = " #abc "}, kMarch5);
  const DocProps props = PropsOf(doc);
  EXPECT_EQ(props.title, "Executive brief");
  EXPECT_EQ(props.subject, "Sales");
  EXPECT_EQ(props.creator, "");
  EXPECT_EQ(props.product, brand::Product());
  EXPECT_EQ(props.created, "2026-03-05T14:07:09Z");
  // Each of three hex digits is doubled, so "#abc" becomes AABBCC. A word that is not a hex
  // colour, like the one set next, gives the same accent as an empty setting.
  EXPECT_EQ(ColoursOf(doc).accent, "AABBCC");
  doc.accent = "teal";
  EXPECT_EQ(ColoursOf(doc).accent, Colours(brand::Current().colours.light, "").accent);
}

}  // namespace
}  // namespace ks::docs
