// Questions whose answer or whose named row stands in a personal column (the names of the
// runners): one who may see personal values gets the card, one whose role masks them is
// declined as before, and no name of the column reaches the text of a declined question.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "answer/engine/personal_reading.h"
#include "engine_fixture.h"
#include "errcodes/error.h"
#include "store/users.h"

namespace ks::answer {
namespace {

// One row per runner in finishing order; the Name column is personal by its name.
constexpr char kRaceCsv[] =
    "Rank,Name,Country,Points\n"
    "1,Esther Ndiema,Kenya,120\n"
    "2,Mekdes Weldu,Ethiopia,98\n"
    "3,Oriol Servia,Spain,85\n"
    "4,John Andretti,United States,80\n"
    "5,Dara O'Brien,Ireland,70\n";

class PersonalAnswersTest : public testing::LoadedFilesTest {
 protected:
  PersonalAnswersTest()
      : admin_(AddUser("ada", "admin")),
        user_(AddUser("ann", "user")),
        source_id_(AddCsv(kRaceCsv, "race.csv", "race")) {}

  std::string Ask(const std::string& question, const store::User& user) {
    return AskedHeadline(question, source_id_, user);
  }

  store::User admin_;
  store::User user_;
  int64_t source_id_ = 0;
};

TEST_F(PersonalAnswersTest, ShowsThePersonalColumnOnlyToWhoMaySeeIt) {
  const struct {
    std::string question;
    std::string answer;  // a text the administrator's headline holds
  } cases[] = {
      // The row beside a named one: the name shown is another row's.
      {"who finished right after John Andretti", "Dara O'Brien"},
      {"who finished directly before mekdes weldu?", "Esther Ndiema"},
      // No name said: the answer is a cell of the personal column.
      {"who is the first name listed?", "Esther Ndiema"},
      {"who had the most points?", "Esther Ndiema"},
      {"who had the fewest points?", "Dara O'Brien"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    // One whose role masks the column is declined or shown the name masked.
    const std::string masked = Ask(c.question, user_);
    EXPECT_EQ(masked.find(c.answer), std::string::npos) << masked;
    const std::string headline = Ask(c.question, admin_);
    EXPECT_NE(headline.find(c.answer), std::string::npos) << headline;
  }
}

// Masking hides a figure worked out beside the names as well: the card must not show it as 0.
TEST_F(PersonalAnswersTest, AFigureHiddenFromTheAskerIsNoFigureOfTheCard) {
  for (const char* question : {"who had the most points?", "who had the fewest points?"}) {
    SCOPED_TRACE(question);
    const std::string masked = Ask(question, user_);
    EXPECT_EQ(masked.find("with 0"), std::string::npos) << masked;
    EXPECT_EQ(masked, "declined");
  }
}

TEST_F(PersonalAnswersTest, DeclinesWhatTheNamesDoNotSettle) {
  for (const char* question : {
           // Nobody of that name: nothing beside it.
           "who finished right after zola budd?",
           // The first row has no row before it.
           "who finished directly before esther ndiema?",
       }) {
    SCOPED_TRACE(question);
    EXPECT_EQ(Ask(question, admin_), "declined");
  }
}

TEST_F(PersonalAnswersTest, ADeclinedQuestionShowsNoNameOfTheColumn) {
  for (const store::User* user : {&admin_, &user_}) {
    for (const char* question :
         {"who finished right after zola budd?", "which name sounds the most like a river?"}) {
      SCOPED_TRACE(question);
      try {
        const Card card = engine_->Ask(
            Context(),
            {.user = *user, .session_key = "s1", .question = question, .source_id = source_id_});
        ADD_FAILURE() << "answered: " << card.headline;
      } catch (const Error& error) {
        const std::string text = std::string(error.what()) + error.detail() + error.extra().dump();
        for (const char* name : {"Esther", "Weldu", "Servia", "Andretti", "Brien"}) {
          EXPECT_EQ(text.find(name), std::string::npos) << name << " in " << text;
        }
      }
    }
  }
}

// A vocabulary of one table with a personal text column and a personal number column.
std::shared_ptr<const Vocab> StaffVocab() {
  VTable staff;
  staff.ref = staff.name = "staff";
  staff.AddColumn({.name = "Name", .db_type = "VARCHAR", .kind = "text", .personal = true});
  staff.AddColumn({.name = "Phone", .db_type = "BIGINT", .kind = "number", .personal = true});
  staff.AddColumn({.name = "Team", .db_type = "VARCHAR", .kind = "text"});
  auto vocab = std::make_shared<Vocab>();
  vocab->AddTable(std::move(staff));
  return vocab;
}

TEST(VocabReadFor, OpensPersonalTextColumnsToWhoMaySeeThemOnly) {
  const std::shared_ptr<const Vocab> vocab = StaffVocab();
  store::User admin;
  admin.role = "admin";
  store::User user;
  user.role = "user";
  // One whose role masks personal columns, or nobody, reads the kept vocabulary itself.
  EXPECT_EQ(VocabReadFor(vocab, &user), vocab);
  EXPECT_EQ(VocabReadFor(vocab, nullptr), vocab);

  const std::shared_ptr<const Vocab> opened = VocabReadFor(vocab, &admin);
  ASSERT_NE(opened, vocab);
  const VTable& table = opened->Tables().front();
  EXPECT_FALSE(table.Column("Name")->personal);
  EXPECT_TRUE(table.Column("Phone")->personal);
  EXPECT_TRUE(table.Column("Name")->samples.empty());
  // The kept vocabulary, shared by every question, stays as it was.
  EXPECT_TRUE(vocab->Tables().front().Column("Name")->personal);

  // Nothing personal to open: no copy.
  VTable teams;
  teams.ref = teams.name = "teams";
  teams.AddColumn({.name = "Team", .db_type = "VARCHAR", .kind = "text"});
  auto plain = std::make_shared<Vocab>();
  plain->AddTable(std::move(teams));
  EXPECT_EQ(VocabReadFor(plain, &admin), plain);
}

// Victims named in two personal columns, most first names with a middle initial ("Cesar A."),
// more of them than a sample holds.
std::string VictimsCsv() {
  std::string csv = "first_name,last_name,age,race\n";
  for (int index = 0; index < 120; ++index) {
    csv += "Name" + std::to_string(index) + " B.,Surname" + std::to_string(index) + "," +
           std::to_string(20 + index % 40) + ",Latino\n";
  }
  csv += "Cesar A.,Aguilar,18,Latino\nLouis A.,Watson,31,Black\n";
  return csv;
}

TEST_F(PersonalAnswersTest, ANameSaidWithItsMiddleInitialIsLookedUpAcrossItsColumns) {
  const int64_t victims = AddCsv(VictimsCsv(), "victims.csv", "victims");
  const auto ask = [&](const std::string& question, const store::User& user) {
    return AskedHeadline(question, victims, user);
  };
  EXPECT_NE(ask("how old was Cesar A. Aguilar?", admin_).find("18"), std::string::npos);
  EXPECT_NE(ask("what was the race of Louis A. Watson", admin_).find("Black"), std::string::npos);
  // The cell holds the initial; a name said without it names nobody.
  EXPECT_EQ(ask("how old was Cesar Aguilar?", admin_), "declined");
  // One whose role masks the names gets no look-up of them.
  EXPECT_EQ(ask("how old was Cesar A. Aguilar?", user_), "declined");
}

}  // namespace
}  // namespace ks::answer
