// Conditions set against one named row's figure ("how many canals are longer than the Monkland
// Canal"), asked through the whole road of a question with no language model: the engine looks
// the row's figure up, the card says what it was, the stored reading holds the figure itself,
// "the same as" leaves the named row out, and a name standing on two rows is declined.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "answer/engine/row_figures.h"
#include "engine_fixture.h"
#include "errcodes/error.h"
#include "store/conversations.h"

namespace ks::answer {
namespace {

// Canals and their lengths in miles; Bude Canal stands on two rows, and one name holds a quote.
constexpr char kCanalsCsv[] =
    "canal,length,locks\n"
    "Monkland Canal,12.5,18\n"
    "Forth and Clyde Canal,35,39\n"
    "Union Canal,31.5,3\n"
    "Crinan Canal,9,15\n"
    "Caledonian Canal,60,29\n"
    "Lord's Cut,35,2\n"
    "Bude Canal,20,0\n"
    "Bude Canal,22,1\n";

class NamedRowTest : public testing::OneFileTest {
 protected:
  NamedRowTest() : OneFileTest(kCanalsCsv, "canals") {}
};

TEST_F(NamedRowTest, CountsTheRowsPastTheNamedRowsFigure) {
  const struct {
    std::string question;
    int count = 0;
    std::string figure_of;
  } cases[] = {
      {"how many canals are longer than the monkland canal?", 6,
       "12.5, the length of Monkland Canal"},
      // The quote in the name reaches the look-up only as a literal.
      {"how many canals are longer than lord's cut?", 1, "35, the length of Lord's Cut"},
      {"how many canals have fewer locks than the crinan canal", 4,
       "15, the locks of Crinan Canal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Card card = Ask(c.question);
    ASSERT_EQ(card.status, "ok") << card.headline << " / " << card.supporting;
    ASSERT_EQ(card.rows.size(), 1u) << card.headline;
    EXPECT_EQ(card.rows[0].back(), c.count) << card.headline;
    EXPECT_NE(card.how.find(c.figure_of), std::string::npos) << card.how;
    // The stored reading holds the figure, so a follow-up or a rerun uses it as it was.
    ASSERT_TRUE(card.choices);
    EXPECT_FALSE(HasRowReference(*card.choices));
    const store::Answer stored = store::AnswerById(app_->store(), card.answer_id).first;
    EXPECT_EQ(stored.choices.find("\"row\""), std::string::npos) << stored.choices;
    EXPECT_EQ(ParseChoices(stored.choices), *card.choices);
  }
}

// A typed follow-up carries the figure that was looked up, not the row it came from.
TEST_F(NamedRowTest, AFollowUpKeepsTheResolvedFigure) {
  const Card first = Ask("how many canals are longer than the monkland canal?");
  ASSERT_EQ(first.status, "ok") << first.headline;
  Request request{.user = user_,
                  .session_key = "s1",
                  .question = "only those with more than 10 locks",
                  .source_id = source_id_,
                  .conversation_id = first.conversation_id};
  const Card card = engine_->Ask(Context(), request);
  ASSERT_EQ(card.status, "ok") << card.headline << " / " << card.supporting;
  ASSERT_EQ(card.rows.size(), 1u) << card.headline;
  EXPECT_EQ(card.rows[0].back(), 2) << card.headline;
  EXPECT_NE(card.how.find("12.5, the length of Monkland Canal"), std::string::npos) << card.how;
}

TEST_F(NamedRowTest, TheSameFigureLeavesTheNamedRowOut) {
  const Card card = Ask("which canals have the same length as the forth and clyde canal?");
  ASSERT_EQ(card.status, "ok") << card.headline << " / " << card.supporting;
  ASSERT_EQ(card.rows.size(), 1u) << card.headline;
  EXPECT_EQ(card.rows[0][0], "Lord's Cut");
}

TEST_F(NamedRowTest, DeclinesANameOnTwoRows) {
  const Card card = Ask("how many canals are longer than the bude canal?");
  EXPECT_EQ(card.status, "unanswerable") << card.headline;
  EXPECT_NE(card.supporting.find("“Bude Canal” stands on 2 rows"), std::string::npos)
      << card.supporting;
}

// Places and their zip codes: Glen Park stands on a row of each county it lies in, all with one
// zip code, and Oak Flat on two rows with different ones.
constexpr char kPlacesCsv[] =
    "place,county,zip code\n"
    "Glen Park,Madera,95389\n"
    "Glen Park,Mariposa,95389\n"
    "Glen Lodge,Mariposa,95389\n"
    "Glen Junction,Tuolumne,95389\n"
    "Yale,Riverside,92544\n"
    "Oak Flat,Butte,95965\n"
    "Oak Flat,Tuolumne,95310\n"
    "Hill Top,Butte,95965\n";

class PlacesTest : public testing::OneFileTest {
 protected:
  PlacesTest() : OneFileTest(kPlacesCsv, "places") {}
};

// Rows that agree on the figure name it, however many the name stands on; rows that disagree
// name none.
TEST_F(PlacesTest, ANameOnSeveralRowsNamesTheFigureTheyShare) {
  const Card card = Ask("how many places have the same zip code as glen park?");
  ASSERT_EQ(card.status, "ok") << card.headline << " / " << card.supporting;
  ASSERT_EQ(card.rows.size(), 1u) << card.headline;
  EXPECT_EQ(card.rows[0].back(), 2) << card.headline;
  EXPECT_NE(card.how.find("95389, the zip code of Glen Park"), std::string::npos) << card.how;

  const Card split = Ask("how many places have the same zip code as oak flat?");
  EXPECT_EQ(split.status, "unanswerable") << split.headline;
  EXPECT_NE(split.supporting.find("“Oak Flat” stands on 2 rows"), std::string::npos)
      << split.supporting;
}

// Peaks whose elevations are kept as text with their unit: the named row's figure is read as
// the number the condition compares.
constexpr char kPeaksCsv[] =
    "peak,elevation,range\n"
    "Mount Arlo,\"3,465 ft\",North\n"
    "Brenna Top,\"3,235 ft\",North\n"
    "Cold Fell,\"3,100 ft\",South\n"
    "Tor Elling,\"2,980 ft\",South\n"
    "Hask Hill,\"3,300 ft\",East\n";

class PeaksTest : public testing::OneFileTest {
 protected:
  PeaksTest() : OneFileTest(kPeaksCsv, "peaks") {}
};

TEST_F(PeaksTest, ComparesWithTheNamedRowsFigureKeptAsText) {
  const struct {
    std::string question;
    int count = 0;
  } cases[] = {
      {"how many peaks are taller than brenna top?", 2},
      {"how many peaks have a lower elevation than hask hill?", 3},
      {"how many peaks are not higher than 3,200 feet?", 2},
      {"how many peaks are higher than 3,200 ft?", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Card card = Ask(c.question);
    ASSERT_EQ(card.status, "ok") << card.headline << " / " << card.supporting;
    ASSERT_EQ(card.rows.size(), 1u) << card.headline;
    EXPECT_EQ(card.rows[0].back(), c.count) << card.headline;
  }
}

// Choices sent by the question builder (or a model) cannot carry a named row for the engine to
// look up: only the reader's own are.
TEST_F(NamedRowTest, RefusesAReferenceFromOutsideTheReader) {
  const Card read = Ask("how many canals are longer than the monkland canal?");
  ASSERT_TRUE(read.choices);
  Choices sent = *read.choices;
  ASSERT_EQ(sent.filters.size(), 1u);
  sent.filters[0].values = {RowReference("canal", "Monkland Canal")};
  try {
    const Card card = engine_->Ask(
        Context(), {.user = user_, .session_key = "s1", .source_id = source_id_, .choices = sent});
    ADD_FAILURE() << "answered: " << card.headline;
  } catch (const Error& refused) {
    EXPECT_EQ(refused.code().id, "KS3-2010");
    EXPECT_NE(refused.detail().find("named row"), std::string::npos) << refused.detail();
  }
}

// The look-up of a named row's figure, in each dialect: the name only as a literal (its quote
// doubled), a bounded number of rows, and one row back.
TEST(RowFigureSql, BoundsTheLookUpInEachDialect) {
  const struct {
    std::string engine;
    std::string sql;
  } cases[] = {
      {"duckdb",
       "SELECT COUNT(*) AS picked, MIN(figure) AS figure, COUNT(DISTINCT figure) AS figures, "
       "COUNT(figure) AS filled\nFROM (SELECT length AS figure\nFROM canals\nWHERE canal = "
       "'Lord''s Cut'\nLIMIT 20) named"},
      {"mssql",
       "SELECT COUNT(*) AS picked, MIN(figure) AS figure, COUNT(DISTINCT figure) AS figures, "
       "COUNT(figure) AS filled\nFROM (SELECT TOP 20 length AS figure\nFROM canals\nWHERE "
       "canal = 'Lord''s Cut') named"},
      {"oracle",
       "SELECT COUNT(*) AS picked, MIN(figure) AS figure, COUNT(DISTINCT figure) AS figures, "
       "COUNT(figure) AS filled\nFROM (SELECT \"length\" AS figure\nFROM \"canals\"\nWHERE "
       "\"canal\" = 'Lord''s Cut'\nFETCH FIRST 20 ROWS ONLY) named"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.engine);
    VocabInputs in;
    in.source_id = 1;
    in.dialect.engine = c.engine;
    in.snapshot.catalog.tables = {
        {.name = "canals",
         .columns = {{.name = "canal", .kind = "text"}, {.name = "length", .kind = "number"}}}};
    const Vocab vocab = BuildVocab(in);
    const VTable& table = vocab.Tables().front();
    EXPECT_EQ(
        RowFigureSql(vocab, table, *table.Column("canal"), *table.Column("length"), "Lord's Cut"),
        c.sql);
  }
}

}  // namespace
}  // namespace ks::answer
