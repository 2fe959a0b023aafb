// Questions about the order of a loaded file's rows ("which driver is listed first", "who
// finished right after X"), asked through the whole road of a question with no language model:
// the card names the row at that place in the file, says it went by the file's order, and a
// value standing on several rows with different neighbours, or a neighbour past the file's edge,
// is declined rather than answered with one of their neighbours or with "nothing matched".
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"
#include "errcodes/error.h"

namespace ks::answer {
namespace {

// A race in finishing order; Lotus stands on two rows.
constexpr char kRaceCsv[] =
    "pos,driver,team\n"
    "1,Graham Hill,Lotus\n"
    "2,Chris Amon,Ferrari\n"
    "3,Jacques Laffite,Ligier\n"
    "4,Neel Jani,Lotus\n"
    "5,Robert Doornbos,Minardi\n";

class RowOrderTest : public testing::OneFileTest {
 protected:
  RowOrderTest() : OneFileTest(kRaceCsv, "race") {}
};

TEST_F(RowOrderTest, NamesTheRowAtItsPlaceInTheFile) {
  const struct {
    std::string question;
    std::string row;
  } cases[] = {
      {"which driver is listed first", "Graham Hill"},
      {"which driver is listed last", "Robert Doornbos"},
      {"who finished right after Chris Amon", "Jacques Laffite"},
      {"who finished before Neel Jani", "Jacques Laffite"},
      {"which team finished directly behind Graham Hill", "Ferrari"},
      // Teams repeat, but Ligier stands on one row.
      {"which driver is listed after Ligier", "Neel Jani"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Card card = Ask(c.question);
    ASSERT_EQ(card.status, "ok") << card.headline;
    EXPECT_NE(card.headline.find(c.row), std::string::npos) << card.headline;
    EXPECT_NE(card.how.find("in the file's order"), std::string::npos) << card.how;
  }
}

TEST_F(RowOrderTest, DeclinesTheNeighbourOfAValueOnSeveralRows) {
  for (const char* question :
       {"which driver is listed after Lotus", "which driver is listed before Lotus",
        "who finished right after Robert Doornbos", "who finished before Graham Hill"}) {
    ExpectDeclined(question);
  }
}

// "First" after a row and "last" before it name the row right beside it; said the other way
// round they name the file's edge, "next" before a row says two ways at once, and "the second
// driver after X" steps past the row beside X: no neighbour answers those.
TEST_F(RowOrderTest, ReadsAnEdgeWordOnlyOnTheSideAsked) {
  const struct {
    std::string question;
    std::string row;
  } cases[] = {
      {"what was the first driver after Chris Amon?", "Jacques Laffite"},
      {"what was the last driver before Neel Jani?", "Jacques Laffite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Card card = Ask(c.question);
    ASSERT_EQ(card.status, "ok") << card.headline;
    EXPECT_NE(card.headline.find(c.row), std::string::npos) << card.headline;
  }
  for (const char* question :
       {"what was the first driver before Neel Jani?", "what was the last driver after Chris Amon?",
        "what was the next driver before Neel Jani?",
        "what was the second driver after Graham Hill?"}) {
    ExpectDeclined(question);
  }
}

// An album whose tracks are numbered in a column of their own.
constexpr char kAlbumCsv[] =
    "track,title,length\n"
    "1,Blue Morning,3:10\n"
    "2,Night Drive,4:02\n"
    "3,Paper Boats,2:55\n"
    "4,Slow River,3:40\n";

class NumberedRowsTest : public testing::OneFileTest {
 protected:
  NumberedRowsTest() : OneFileTest(kAlbumCsv, "album") {}
};

TEST_F(NumberedRowsTest, NamesTheNeighbourOfARowNamedByItsNumber) {
  const Card after = Ask("what title comes after track 3?");
  ASSERT_EQ(after.status, "ok") << after.headline;
  EXPECT_NE(after.headline.find("Slow River"), std::string::npos) << after.headline;
  const Card before = Ask("which title is listed right before track 2?");
  ASSERT_EQ(before.status, "ok") << before.headline;
  EXPECT_NE(before.headline.find("Blue Morning"), std::string::npos) << before.headline;
  // Past the file's edge, and a number no row holds.
  for (const char* question :
       {"which title is listed before track 1?", "what title comes after track 4?",
        "what title comes after track 9?"}) {
    ExpectDeclined(question);
  }
}

// A soundtrack numbered under "#", as lists copied from a page often are.
constexpr char kSoundtrackCsv[] =
    "#,title,film\n"
    "1,Blue Morning,Harbour Lights\n"
    "2,Night Drive,Salt Road\n"
    "3,Paper Boats,Iron Coast\n"
    "4,Slow River,Glass City\n";

class NumberedUnderHashTest : public testing::OneFileTest {
 protected:
  NumberedUnderHashTest() : OneFileTest(kSoundtrackCsv, "soundtrack") {}
};

TEST_F(NumberedUnderHashTest, NamesTheNeighbourOfARowNamedByNumberOrByTheRowsNoun) {
  const struct {
    std::string question;
    std::string row;
  } cases[] = {
      {"what song comes after song 3?", "Slow River"},
      {"what song comes consecutively after song 2?", "Paper Boats"},
      {"which title is listed right before number 2?", "Blue Morning"},
      {"what is the next film after no. 2?", "Iron Coast"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Card card = Ask(c.question);
    ASSERT_EQ(card.status, "ok") << card.headline;
    EXPECT_NE(card.headline.find(c.row), std::string::npos) << card.headline;
  }
  // Past the file's edge, a number no row holds, and a number said with more after it, which may
  // bound it rather than name a row.
  for (const char* question : {"what song comes before song 1?", "what song comes after song 9?",
                               "what song comes after song 2 in the film salt road?"}) {
    ExpectDeclined(question);
  }
}

// A race whose retired runners share the word of their place, and two runners tied second.
constexpr char kRetiredCsv[] =
    "pos,rider,team\n"
    "1,Manuel Vale,Gilera\n"
    "2,Dani Ross,Honda\n"
    "2,Steve Kent,Aprilia\n"
    "4,Lucio Berg,Aprilia\n"
    "Ret,Gino Bors,Aprilia\n"
    "Ret,Andrea Dova,Honda\n";

class RetiredRowsTest : public testing::OneFileTest {
 protected:
  RetiredRowsTest() : OneFileTest(kRetiredCsv, "race") {}
};

// A place that words of retiring share with numbers still names the row of its number; one
// held by two tied rows names both, whose neighbours differ.
TEST_F(RetiredRowsTest, NamesTheNeighbourOfAPlaceAmongRetiredRows) {
  const struct {
    std::string question;
    std::string row;
  } cases[] = {
      {"who came before pos 4?", "Steve Kent"},
      {"who came after pos 4?", "Gino Bors"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Card card = Ask(c.question);
    ASSERT_EQ(card.status, "ok") << card.headline;
    EXPECT_NE(card.headline.find(c.row), std::string::npos) << card.headline;
  }
  for (const char* question : {"who came after pos 2?", "who came before pos 1?"}) {
    ExpectDeclined(question);
  }
}

// A season where each opponent is met twice; both games against Comets follow one against
// Herons.
constexpr char kSeasonCsv[] =
    "date,opponent,result\n"
    "May 3,Herons,L\n"
    "May 10,Comets,L\n"
    "May 17,Falcons,W\n"
    "May 31,Herons,W\n"
    "June 7,Comets,L\n"
    "June 14,Badgers,W\n";

class RepeatedRowsTest : public testing::OneFileTest {
 protected:
  RepeatedRowsTest() : OneFileTest(kSeasonCsv, "season") {}
};

TEST_F(RepeatedRowsTest, AnswersBesideAValueOnSeveralRowsOnlyWhereTheNeighboursAgree) {
  const Card card = Ask("who was the opponent before Comets?");
  ASSERT_EQ(card.status, "ok") << card.headline;
  EXPECT_NE(card.headline.find("Herons"), std::string::npos) << card.headline;
  // After Comets come Falcons once and Badgers once.
  ExpectDeclined("who was the opponent after Comets?");
}

// A verb of the game said between the place and the opponent names the same row.
TEST_F(RepeatedRowsTest, NamesTheRowOfAnActSaidBeforeItsValue) {
  const struct {
    std::string question;
    std::string row;
  } cases[] = {
      {"who was the opponent after beating Falcons?", "Herons"},
      {"who was the opponent right before playing Badgers?", "Comets"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Card card = Ask(c.question);
    ASSERT_EQ(card.status, "ok") << card.headline;
    EXPECT_NE(card.headline.find(c.row), std::string::npos) << card.headline;
  }
}

// A schedule that meets Oklahoma at home and Oklahoma State away.
constexpr char kScheduleCsv[] =
    "date,opponent,result\n"
    "October 7,Kansas,W 42-7\n"
    "October 14,at Oklahoma State,W 48-23\n"
    "October 21,Iowa State,W 49-17\n"
    "October 28,Oklahoma,W 42-25\n"
    "November 4,vs. Florida State*,L 17-41\n";

class ScheduleTest : public testing::OneFileTest {
 protected:
  ScheduleTest() : OneFileTest(kScheduleCsv, "schedule") {}
};

// The words said after the place name the away game's cell, not the home game's shorter one.
TEST_F(ScheduleTest, NamesTheRowOfAnOpponentMetAway) {
  const struct {
    std::string question;
    std::string row;
  } cases[] = {
      {"who was the opponent after oklahoma state?", "Iowa State"},
      {"what was the result before oklahoma state?", "W 42-7"},
      {"who was the opponent after oklahoma?", "Florida State"},
      {"who was the opponent before florida state?", "Oklahoma"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Card card = Ask(c.question);
    ASSERT_EQ(card.status, "ok") << card.headline;
    EXPECT_NE(card.headline.find(c.row), std::string::npos) << card.headline;
  }
}

// Finals of one player, each tournament once but the Swedish Open, named by a part of the cell.
constexpr char kFinalsCsv[] =
    "outcome,date,tournament\n"
    "Winner,2010-05-09,\"Estoril Open, Estoril, Portugal\"\n"
    "Runner-up,2010-07-18,\"Swedish Open, Bastad, Sweden\"\n"
    "Winner,2011-09-25,\"Romania Open, Bucharest, Romania\"\n"
    "Runner-up,2011-10-23,\"Kremlin Cup, Moscow, Russia\"\n"
    "Winner,2012-02-05,\"Zagreb Indoors, Zagreb, Croatia\"\n"
    "Winner,2012-07-22,\"Swedish Open, Bastad, Sweden\"\n";

constexpr char kFinalsOnceEachCsv[] =
    "outcome,date,tournament\n"
    "Winner,2010-05-09,\"Estoril Open, Estoril, Portugal\"\n"
    "Winner,2011-09-25,\"Romania Open, Bucharest, Romania\"\n"
    "Runner-up,2011-10-23,\"Kremlin Cup, Moscow, Russia\"\n"
    "Winner,2012-02-05,\"Zagreb Indoors, Zagreb, Croatia\"\n";

class FinalsTest : public testing::LoadedFilesTest {
 protected:
  FinalsTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

// A year said after a row named by a part of its cell is that row's time: let go where each
// tournament stands once, kept where it may tell two rows of one cell apart.
TEST_F(FinalsTest, AYearAfterTheNamedRowIsItsTime) {
  ExpectFirstCells(
      user_,
      {{kFinalsOnceEachCsv, "what tournament came after the kremlin cup in 2011?",
        "Zagreb Indoors, Zagreb, Croatia"},
       {kFinalsOnceEachCsv, "what tournament was listed previous to the kremlin cup in 2011?",
        "Romania Open, Bucharest, Romania"},
       {kFinalsCsv, "what tournament was listed previous to the kremlin cup in 2011?",
        "Romania Open, Bucharest, Romania"},
       // The 2012 final follows one of 2012, the 2010 final none: no one row is asked.
       {kFinalsCsv, "what tournament came before the swedish open in 2012?", ""}});
}

// Ships in the file's order of their names, not of when they were launched.
constexpr char kShipsCsv[] =
    "ship,launched,completed\n"
    "Jackal,1938-10-25,1939-04-13\n"
    "Jaguar,1938-11-22,1939-09-12\n"
    "Jervis,1938-09-09,1939-05-12\n";

class ShipsTest : public testing::OneFileTest {
 protected:
  ShipsTest() : OneFileTest(kShipsCsv, "ships") {}
};

// "First launched" orders the ships by their launch, which the file's order need not follow:
// the top row of the two named is no answer.
TEST_F(ShipsTest, FirstByADateIsNotTheFilesFirstRow) {
  try {
    const Card card = Ask("which ship was first launched, jervis or jackal?");
    if (card.status == "ok") {
      EXPECT_NE(card.headline.find("Jervis"), std::string::npos) << card.headline;
    } else {
      EXPECT_EQ(card.status, "unanswerable") << card.headline;
    }
  } catch (const Error& declined) {
    SUCCEED() << declined.detail();
  }
}

}  // namespace
}  // namespace ks::answer
