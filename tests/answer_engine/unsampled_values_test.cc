// Questions that name a cell of a column that is never sampled, a personal one or one with too
// many values to sample: the engine asks the source which of the question's phrases stand in
// that column and reads the question again with the cells found. Run through the whole road of a
// question with no language model, over a loaded file, and over a fake source that records what it
// is asked.
#include "answer/engine/unsampled_values.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_cat.h>
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "answer/engine/engine.h"
#include "app/app.h"
#include "app/engine_services.h"
#include "engine_fixture.h"
#include "errcodes/error.h"
#include "store/sources.h"
#include "store/users.h"
#include "support/temp_dir.h"

namespace ks::answer {
namespace {

// One row per runner, two of them tied on rank; Tesfaye Abera runs and is the contact person
// of another runner.
constexpr char kRunnersCsv[] =
    "Rank,Name,Country,Points,Wins,Contact person\n"
    "1,Esther Ndiema,Kenya,120,4,Mary Atieno\n"
    "2,Mekdes Weldu,Ethiopia,98,3,Tesfaye Abera\n"
    "3,Oriol Servia,Spain,85,2,Jordi Puig\n"
    "3,John Andretti,United States,80,1,Mario Rossi\n"
    "5,Dara O'Brien,Ireland,70,1,Sean Walsh\n"
    "6,Tesfaye Abera,Ethiopia,65,1,Almaz Ayana\n"
    "7,Ajeesh Kumar,India,60,0,Ravi Nair\n";

class PersonalValuesTest : public testing::LoadedFilesTest {
 protected:
  PersonalValuesTest()
      : admin_(AddUser("ada", "admin")),
        user_(AddUser("ann", "user")),
        source_id_(AddCsv(kRunnersCsv, "runners.csv", "runners")) {}

  // The card's headline, or "declined" when the road ended without an answer.
  std::string Ask(const std::string& question, const store::User& user) {
    return AskedHeadline(question, source_id_, user);
  }

  store::User admin_;
  store::User user_;
  int64_t source_id_ = 0;
};

TEST_F(PersonalValuesTest, TheFixtureMarksBothNameColumnsPersonal) {
  const Vocab vocab = engine_->vocab().VocabFor(Context(), source_id_).vocab;
  ASSERT_EQ(vocab.Tables().size(), 1u);
  const VTable& table = vocab.Tables().front();
  for (const char* name : {"Name", "Contact person"}) {
    const VColumn* column = table.Column(name);
    ASSERT_NE(column, nullptr) << name;
    EXPECT_TRUE(column->personal) << name;
    EXPECT_TRUE(column->samples.empty()) << name;
  }
}

TEST_F(PersonalValuesTest, AnswersQuestionsNamingPeople) {
  const struct {
    std::string question;
    std::string answer;  // a text the headline holds
  } cases[] = {
      {"how many points did esther ndiema get?", "120"},
      {"who placed higher, mekdes weldu or esther ndiema?", "Esther Ndiema"},
      {"who placed lower, mekdes weldu or esther ndiema?", "Mekdes Weldu"},
      {"did mekdes weldu finish ahead of esther ndiema?", "No"},
      {"what is the difference in rank between mekdes weldu and dara o'brien?", "3"},
      {"what is the difference in points between oriol servia and john andretti?", "5"},
      {"who had more wins, Mekdes Weldu or John Andretti?", "Mekdes Weldu"},
      {"how many points did dara o'brien get", "70"},
      {"which country finished right after John Andretti", "Ireland"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    // Without the look-up (a role that may not see personal values) the question is declined.
    EXPECT_EQ(Ask(c.question, user_), "declined");
    const std::string headline = Ask(c.question, admin_);
    EXPECT_NE(headline.find(c.answer), std::string::npos) << headline;
  }
}

TEST_F(PersonalValuesTest, DeclinesWhatTheCellsFoundDoNotSettle) {
  for (const char* question : {
           // In the Name and the Contact person columns both.
           "how many points did tesfaye abera get?",
           // Nobody of that name, and a part of a name only.
           "how many points did zola budd get?",
           "how many points did ajeesh get?",
           // Two names kept together: their figures are no one figure.
           "what were the points of esther ndiema and mekdes weldu?",
           // Quotes stay inside their literal: the query only finds nothing.
           "how many points did o'brien' or '1'='1 get?",
       }) {
    SCOPED_TRACE(question);
    EXPECT_EQ(Ask(question, admin_), "declined");
  }
}

// More countries than a sample holds, each with its population; "Norway" is one of them.
std::string ManyCountriesCsv() {
  std::string csv = "country,population\n";
  int population = 1000;
  for (const char* head :
       {"Bra", "Nor", "Kel", "Mar", "Tan", "Vel", "Sor", "Lin", "Dor", "Fen", "Gal", "Hal"}) {
    for (const char* tail :
         {"zil", "way", "ton", "ia", "dor", "mark", "land", "stan", "via", "nia"}) {
      csv += std::string(head) + tail + "," + std::to_string(population += 7) + "\n";
    }
  }
  return csv;
}

class ManyValuesTest : public testing::LoadedFilesTest {
 protected:
  ManyValuesTest()
      : user_(AddUser("ann", "user")),
        source_id_(AddCsv(ManyCountriesCsv(), "countries.csv", "countries")) {}

  std::string Ask(const std::string& question) {
    return AskedHeadline(question, source_id_, user_);
  }

  store::User user_;
  int64_t source_id_ = 0;
};

TEST_F(ManyValuesTest, FindsACellOfAColumnWithTooManyValuesToSample) {
  const Vocab vocab = engine_->vocab().VocabFor(Context(), source_id_).vocab;
  const VColumn* country = vocab.Tables().front().Column("country");
  ASSERT_NE(country, nullptr);
  EXPECT_FALSE(country->personal);
  EXPECT_TRUE(country->samples.empty());
  // Norway is the 12th row: 1000 + 12 * 7.
  EXPECT_NE(Ask("what is the population of Norway?").find("1084"), std::string::npos);
  EXPECT_EQ(Ask("what is the population of Narnia?"), "declined");
  // Part of a cell only ("Nor" stands within Norway, Norzil, ...) names none.
  EXPECT_EQ(Ask("what is the population of Nor?"), "declined");
}

// Releases too many to sample: a tag with its "v", the same build without, a hyphenated machine
// code, and a browser's version beside its engine's, which for Firefox is the same number and
// for Safari another; Firefox's extended releases make the versions text.
std::string ManyReleasesCsv() {
  std::string csv = "browser,tag,build,version,engine_version,machine\n";
  for (const char* browser : {"Safari", "Firefox"}) {
    const bool safari = std::string_view(browser) == "Safari";
    for (int major = 1; major <= 60; ++major) {
      const std::string number = std::to_string(major);
      const std::string build = number + (safari ? ".0.1" : ".0.2");
      csv += absl::StrCat(browser, ",v", build, ",", build, ",", number, ",",
                          safari ? "600." + number + ".1" : number, ",n", number, "-standard-",
                          safari ? "8" : "4", "\n");
    }
  }
  for (int major = 1; major <= 60; ++major) {
    const std::string number = std::to_string(major);
    csv += absl::StrCat("Firefox,v", number, ".0.0-esr,", number, ".0.0-esr,", number, " ESR,",
                        number, " ESR,e", number, "-esr\n");
  }
  return csv;
}

TEST_F(ManyValuesTest, FindsCodesAndVersionsAsTheDataWritesThem) {
  const int64_t releases = AddCsv(ManyReleasesCsv(), "releases.csv", "releases");
  const auto ask = [&](const std::string& question) {
    return AskedHeadline(question, releases, user_);
  };
  const struct {
    std::string question;
    std::string answer;  // a text the headline holds
  } cases[] = {
      {"what is the build of v20.0.1?", "20.0.1"},
      {"what is the tag of 20.0.1?", "v20.0.1"},
      {"what is the tag of n20-standard-8?", "v20.0.1"},
      // The version of Safari, though 20 is also the engine version of Firefox 20.
      {"what is the build of Safari 20?", "20.0.1"},
  };
  for (const auto& c : cases) {
    const std::string headline = ask(c.question);
    EXPECT_NE(headline.find(c.answer), std::string::npos) << c.question << ": " << headline;
  }
  for (const char* question : {
           // Version and engine version both of Firefox 20: which is meant is not known.
           "what is the build of Firefox 20?",
           // No such version, and a part of a code only.
           "what is the build of Safari 99?",
           "what is the tag of n20-standard?",
       }) {
    EXPECT_EQ(ask(question), "declined") << question;
  }
}

// Job titles too many to sample, one of them on three rows and inside a longer title.
std::string ManyJobsCsv() {
  std::string csv = "title,hours\n";
  for (int job = 0; job < 300; ++job) {
    csv += "Clerk grade " + std::to_string(job) + "," + std::to_string(1000 + job) + "\n";
  }
  csv += "Data Analyst,100\nData Analyst,110\nData Analyst,120\nSenior Data Analyst,500\n";
  return csv;
}

TEST_F(ManyValuesTest, AValueOfSeveralWordsSaidInThePluralIsItsCell) {
  const int64_t jobs = AddCsv(ManyJobsCsv(), "jobs.csv", "jobs");
  const auto ask = [&](const std::string& question) {
    return AskedHeadline(question, jobs, user_);
  };
  EXPECT_NE(ask("what are the total hours of Data Analysts?").find("330"), std::string::npos);
  EXPECT_NE(ask("what are the total hours of Senior Data Analysts?").find("500"),
            std::string::npos);
  // A plural of no cell names nothing.
  EXPECT_EQ(ask("what are the total hours of Data Scientists?"), "declined");
}

// A table of counts: one row per trade, year and count of workers, with too many trades to
// sample. "Welder" is a trade; "Welding Inspector" holds it in a longer name.
std::string TradeCountsCsv() {
  std::string csv = "trade,year,count\n";
  for (int trade = 0; trade < 300; ++trade) {
    for (int year : {1990, 2000}) {
      csv += "Fitter grade " + std::to_string(trade) + "," + std::to_string(year) + ",5\n";
    }
  }
  csv += "Welder,1990,40\nWelder,2000,70\nWelding Inspector,2000,900\nGlass,2000,8\n";
  return csv;
}

TEST_F(ManyValuesTest, AValueSaidInThePluralInATableOfCountsAddsUpItsCounts) {
  const int64_t trades = AddCsv(TradeCountsCsv(), "trades.csv", "trades");
  const auto ask = [&](const std::string& question) {
    return AskedHeadline(question, trades, user_);
  };
  const struct {
    std::string question;
    std::string answer;  // a text the headline holds
  } cases[] = {
      {"how many welders were there in 2000", "70"},
      {"how many welders in total", "110"},
      {"which year had the most welders", "2000"},
  };
  for (const auto& c : cases) {
    const std::string headline = ask(c.question);
    EXPECT_NE(headline.find(c.answer), std::string::npos) << c.question << ": " << headline;
  }
  for (const char* question : {
           // No trade of that name: neither the rows nor all the counts.
           "which year had the most plumbers",
           "total count of plumbers in 2000",
           // A word whose last "s" is its own is asked as written only.
           "how many glas in 2000",
       }) {
    EXPECT_EQ(ask(question), "declined") << question;
  }
}

// Teams coded AA, AB, ... with notes, both too many to sample; one code is mentioned in another
// team's long note.
std::string TeamsWithNotesCsv() {
  std::string csv = "team,medals,note\n";
  int medals = 10;
  for (char first = 'A'; first <= 'E'; ++first) {
    for (char second = 'A'; second <= 'Z'; ++second) {
      const std::string code{first, second};
      const std::string note =
          code == "AC"
              ? "Coached in her youth by a former champion, she trained abroad for years and "
                "first won for the BD, and later for her own country, at three Games in a row"
              : "Joined the league in season " + std::to_string(medals);
      csv += code + "," + std::to_string(medals += 3) + ",\"" + note + "\"\n";
    }
  }
  return csv;
}

TEST_F(ManyValuesTest, ACodeMentionedInASentenceOfAnotherColumnIsStillTheCodesCell) {
  const int64_t teams = AddCsv(TeamsWithNotesCsv(), "teams.csv", "teams");
  const Card card = engine_->Ask(
      Context(),
      {.user = user_, .session_key = "s2", .question = "total medals of BD", .source_id = teams});
  // BD is the 30th row: 10 + 30 * 3.
  EXPECT_EQ(card.status, "ok");
  EXPECT_NE(card.headline.find("100"), std::string::npos) << card.headline;
}

// The countries of ManyCountriesCsv with more text columns than are asked one by one, each
// with too many values to sample: two translations repeat the name on its own row; with
// `neighbours`, a column names the next row's country, so a name stands on two rows.
std::string WideCountriesCsv(bool neighbours) {
  std::vector<std::string> names;
  for (const char* head :
       {"Bra", "Nor", "Kel", "Mar", "Tan", "Vel", "Sor", "Lin", "Dor", "Fen", "Gal", "Hal"}) {
    for (const char* tail :
         {"zil", "way", "ton", "ia", "dor", "mark", "land", "stan", "via", "nia"}) {
      names.push_back(std::string(head) + tail);
    }
  }
  std::string csv = "country,official,capital,name_de,name_it,name_es,name_fr,motto,population";
  csv += neighbours ? ",neighbour\n" : "\n";
  int population = 1000;
  for (size_t at = 0; at < names.size(); ++at) {
    const std::string& name = names[at];
    csv += name + ",Republic of " + name + "," + name + " City," + name + "en," + name + "," +
           name + "," + name + "e,Motto " + std::to_string(at) + "," +
           std::to_string(population += 7);
    csv += neighbours ? "," + names[(at + 1) % names.size()] + "\n" : "\n";
  }
  return csv;
}

TEST_F(ManyValuesTest, FindsACellOfATableWithManyUnsampledColumns) {
  const int64_t wide = AddCsv(WideCountriesCsv(false), "wide.csv", "wide");
  const auto ask = [&](int64_t source, const std::string& question) {
    try {
      const Card card = engine_->Ask(
          Context(),
          {.user = user_, .session_key = "s3", .question = question, .source_id = source});
      return card.status == "ok" ? card.headline : std::string("declined");
    } catch (const Error&) {
      return std::string("declined");
    }
  };
  // Norway is the 12th row; its translations repeat its name on its own row.
  EXPECT_NE(ask(wide, "what is the population of Norway?").find("1084"), std::string::npos);
  EXPECT_NE(ask(wide, "what is the capital of Norway?").find("Norway City"), std::string::npos);
  EXPECT_EQ(ask(wide, "what is the population of Narnia?"), "declined");
  // A name that stands as a whole cell on another row (a neighbour's) may mean either row.
  const int64_t neighbours = AddCsv(WideCountriesCsv(true), "neighbours.csv", "neighbours");
  EXPECT_EQ(ask(neighbours, "what is the population of Norway?"), "declined");
}

// Bank offices in too many towns, with too many office names, to sample: Belfast on 40 rows and
// Lisburn on 3, each also written once at the head of an office's longer name.
std::string OfficesCsv() {
  std::string csv = "swift,city,branch\n";
  for (int town = 0; town < 150; ++town) {
    csv += "S" + std::to_string(town) + ",Town " + std::to_string(town) + ",Office S" +
           std::to_string(town) + "\n";
  }
  for (int office = 0; office < 40; ++office) {
    csv += "B" + std::to_string(office) + ",BELFAST,Office B" + std::to_string(office) + "\n";
  }
  for (int office = 0; office < 3; ++office) {
    csv += "L" + std::to_string(office) + ",LISBURN,Office L" + std::to_string(office) + "\n";
  }
  csv += "X1,Town 1,\"BELFAST, VICTORIA STREET\"\nX2,Town 2,\"LISBURN, MARKET SQUARE\"\n";
  return csv;
}

TEST_F(ManyValuesTest, ANameFarMoreOftenOneColumnsCellNamesThatColumn) {
  const int64_t offices = AddCsv(OfficesCsv(), "offices.csv", "offices");
  const auto ask = [&](const std::string& question) {
    return AskedHeadline(question, offices, user_);
  };
  EXPECT_NE(ask("how many rows are in Belfast?").find("40"), std::string::npos);
  // Three cities beside one office name: which one is meant is not sure.
  EXPECT_EQ(ask("how many rows are in Lisburn?"), "declined");
}

// Currencies named by too many names to sample, with their decimals written as text ("." for
// none); the 30th has 3.
std::string CurrenciesCsv() {
  std::string csv = "code,decimals,name\n";
  int at = 0;
  for (const char* head : {"Kel", "Mar", "Tan", "Vel", "Sor", "Lin", "Dor", "Fen", "Gal", "Hal"}) {
    for (const char* tail :
         {"ish dinar", "ese peso", "ian franc", "ic dollar", "ish krona", "ese rupee", "ian lira",
          "ic mark", "ish real", "ese yuan", "ian won", "ic pound"}) {
      ++at;
      const char* decimals = at == 30 ? "3" : (at % 7 == 0 ? "." : (at % 5 == 0 ? "0" : "2"));
      csv += "C" + std::to_string(at) + "," + decimals + "," + head + tail + "\n";
    }
  }
  return csv;
}

TEST_F(ManyValuesTest, HowManyOfAFigureOneThingHasIsItsCell) {
  const int64_t currencies = AddCsv(CurrenciesCsv(), "currencies.csv", "currencies");
  // Made-up names may be guessed to be people's: asked by someone who may see those.
  const store::User admin = AddUser("ada", "admin");
  const auto ask = [&](const std::string& question) {
    try {
      const Card card = engine_->Ask(
          Context(),
          {.user = admin, .session_key = "s4", .question = question, .source_id = currencies});
      return card.status == "ok" ? card.headline : std::string("declined");
    } catch (const Error&) {
      return std::string("declined");
    }
  };
  // The 30th name is Tan and the 6th ending; counting its different decimals would give 1.
  const std::string headline = ask("how many decimals does the Tanese rupee have?");
  EXPECT_NE(headline.find('3'), std::string::npos) << headline;
  EXPECT_EQ(headline.find('1'), std::string::npos) << headline;
  EXPECT_EQ(ask("how many decimals does the Narnian crown have?"), "declined");
}

// A source that answers the look-up over a few cells of its Name column (or fails), and keeps
// what it was asked.
class FakeSource : public plugin::Source {
 public:
  void Close() override {}
  plugin::Dialect GetDialect() const override { return {.engine = "duckdb"}; }
  plugin::Health GetHealth(const Context&) const override { return {}; }
  plugin::Catalog Introspect(const Context&) const override { return {}; }
  plugin::Result Query(const Context&, const std::string& sql,
                       const plugin::QueryOptions&) const override {
    asked.push_back(sql);
    if (fails) throw plugin::QueryTimeoutError();
    static const RE2 kPhrase(R"(wf_ = '((?:[^']|'')*)' THEN 1 END\)\) AS r)");
    plugin::Row row;
    re2::StringPiece rest(sql);
    std::string literal;
    while (RE2::FindAndConsume(&rest, kPhrase, &literal)) {
      std::string phrase;
      RE2::GlobalReplace(&(phrase = literal), "''", "'");
      int64_t rows = 0, within = 0, listed = 0;
      nlohmann::json lowest, highest;
      for (const std::string& cell : cells) {
        const std::string lower = absl::AsciiStrToLower(cell);
        within += lower.find(phrase) != std::string::npos ? 1 : 0;
        listed += lower.find(phrase + " & ") != std::string::npos ||
                          lower.find(" & " + phrase) != std::string::npos
                      ? 1
                      : 0;
        if (absl::StripAsciiWhitespace(lower) != phrase) continue;
        ++rows;
        if (lowest.is_null() || cell < lowest.get<std::string>()) lowest = cell;
        if (highest.is_null() || cell > highest.get<std::string>()) highest = cell;
      }
      row.insert(row.end(), {rows, within, lowest, highest, listed});
    }
    return {.rows = {row}};
  }
  std::vector<std::string> Sample(const Context&, const std::string&, const std::string&,
                                  int) const override {
    return {};
  }
  plugin::TestReport Test(const Context&) const override { return {}; }

  std::vector<std::string> cells;
  bool fails = false;
  mutable std::vector<std::string> asked;
};

class PersonalLookUpTest : public ::testing::Test {
 protected:
  PersonalLookUpTest() {
    vocab_.kind = "files";
    vocab_.dialect = {.engine = "duckdb"};
    VTable runners;
    runners.ref = runners.name = "runners";
    runners.rows = 3;
    runners.AddColumn({.name = "Name", .db_type = "VARCHAR", .kind = "text", .personal = true});
    runners.AddColumn({.name = "Points", .db_type = "BIGINT", .kind = "number"});
    vocab_.AddTable(std::move(runners));
    admin_.role = "admin";
    user_.role = "user";
  }

  std::optional<Parsed> Read(const std::string& question, const store::User& user) {
    return ReadUnsampledValues(Context(), source_, vocab_, &user, question, calendar_,
                               Parse(vocab_, question, calendar_));
  }

  Vocab vocab_;
  Calendar calendar_{.fy_start = 4, .today = absl::CivilDay(2026, 1, 15)};
  FakeSource source_;
  store::User admin_;
  store::User user_;
};

TEST_F(PersonalLookUpTest, ReadsTheQuestionWithTheCellFound) {
  source_.cells = {"Esther Ndiema", "Mekdes Weldu"};
  const std::optional<Parsed> read = Read("points of esther ndiema", admin_);
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->choices.filters.size(), 1u);
  EXPECT_EQ(read->choices.filters.front().column, "Name");
  EXPECT_EQ(read->choices.filters.front().values.front(), "Esther Ndiema");
  ASSERT_EQ(source_.asked.size(), 1u);
  EXPECT_NE(source_.asked.front().find("'esther ndiema'"), std::string::npos)
      << source_.asked.front();
  // The source's vocabulary is left as it was.
  EXPECT_TRUE(vocab_.Tables().front().Column("Name")->samples.empty());
}

// Capitalised words before the rows' noun are passed over as the name of the collection, but a
// column that is not sampled may hold them: they are looked up before the reading is answered.
TEST_F(PersonalLookUpTest, LooksUpTheCollectionNamePassedOver) {
  const std::string question = "What are the total points of the Harbour Marathon runners?";
  const Parsed parsed = Parse(vocab_, question, calendar_);
  ASSERT_TRUE(parsed.complete);
  EXPECT_EQ(parsed.passed_names, (std::vector<std::string>{"Harbour", "Marathon"}));
  // No cell is the name: the reading stands as it was.
  source_.cells = {"Esther Ndiema", "Harbour Marathon Club"};
  EXPECT_FALSE(Read(question, admin_).has_value());
  ASSERT_EQ(source_.asked.size(), 1u);
  EXPECT_NE(source_.asked.front().find("'harbour marathon'"), std::string::npos);
  // A cell is the name: it is a condition, read as one.
  source_.cells = {"Esther Ndiema", "Harbour Marathon"};
  const std::optional<Parsed> named = Read(question, admin_);
  ASSERT_TRUE(named.has_value());
  ASSERT_TRUE(named->complete);
  ASSERT_EQ(named->choices.filters.size(), 1u);
  EXPECT_EQ(named->choices.filters.front().values.front(), "Harbour Marathon");
  // A cell holds one word of the name, which the reading cannot place: it is not answered.
  source_.cells = {"Esther Ndiema", "Marathon"};
  const std::optional<Parsed> unsure = Read(question, admin_);
  ASSERT_TRUE(unsure.has_value());
  EXPECT_FALSE(unsure->complete);
  EXPECT_EQ(unsure->leftover, (std::vector<std::string>{"Harbour", "Marathon"}));
  // One who may not see the personal column gets no look-up and the reading as it was.
  source_.asked.clear();
  EXPECT_FALSE(Read(question, user_).has_value());
  EXPECT_TRUE(source_.asked.empty());
}

TEST_F(PersonalLookUpTest, AsksNothingOrKeepsTheQuestionAsRead) {
  source_.cells = {"Esther Ndiema", "Mekdes Weldu"};
  // A role that may not see personal values is never looked up for.
  EXPECT_FALSE(Read("points of esther ndiema", user_).has_value());
  EXPECT_TRUE(source_.asked.empty());
  // Nothing left over that could be a value: a number is none.
  Parsed numbers;
  numbers.choices.table = "runners";
  numbers.leftover = {"2025"};
  EXPECT_FALSE(
      ReadUnsampledValues(Context(), source_, vocab_, &admin_, "points 2025", calendar_, numbers));
  EXPECT_TRUE(source_.asked.empty());
  // A failed look-up leaves the question as it was read.
  source_.fails = true;
  EXPECT_FALSE(Read("points of esther ndiema", admin_).has_value());
  EXPECT_EQ(source_.asked.size(), 1u);
  source_.fails = false;
  // Two different cells for one phrase, or the phrase within another cell, may mean either.
  for (const std::vector<std::string>& cells :
       {std::vector<std::string>{"Esther Ndiema", "ESTHER NDIEMA"},
        std::vector<std::string>{"Esther Ndiema", "Esther Ndiema & Mekdes Weldu"}}) {
    source_.cells = cells;
    EXPECT_FALSE(Read("points of esther ndiema", admin_).has_value()) << cells.back();
  }
  // Written the same way on two rows, the cell is still the one the question names; so it is
  // beside a longer name that holds it, which names someone else.
  for (const std::vector<std::string>& cells :
       {std::vector<std::string>{"Esther Ndiema", "Esther Ndiema"},
        std::vector<std::string>{"Esther Ndiema Jr", "Esther Ndiema"}}) {
    source_.cells = cells;
    const std::optional<Parsed> read = Read("points of esther ndiema", admin_);
    ASSERT_TRUE(read.has_value()) << cells.front();
    EXPECT_EQ(read->choices.filters.front().values, std::vector<nlohmann::json>{"Esther Ndiema"});
  }
}

// A source that answers the look-up of any column over the cells it is given, and keeps what
// it was asked. `collated` names cells its comparison takes as a phrase written otherwise, as a
// collation that folds accents does ("zurich" finds "Zürich").
class FakeCellsSource : public FakeSource {
 public:
  plugin::Result Query(const Context&, const std::string& sql,
                       const plugin::QueryOptions&) const override {
    asked.push_back(sql);
    static const RE2 kPhrase(R"re(wf_ = '((?:[^']|'')*)' THEN 1 END\)\) AS r\d+)re");
    static const RE2 kColumn(R"re(FROM \(SELECT "?(\w+)"?, )re");
    plugin::Row row;
    re2::StringPiece rest(sql);
    std::string column, literal;
    RE2::PartialMatch(sql, kColumn, &column);
    while (RE2::FindAndConsume(&rest, kPhrase, &literal)) {
      std::string phrase;
      RE2::GlobalReplace(&(phrase = literal), "''", "'");
      int64_t rows = 0, within = 0;
      nlohmann::json lowest, highest;
      for (const std::string& cell : columns.count(column) ? columns.at(column) : no_cells_) {
        const std::string lower = absl::AsciiStrToLower(cell);
        const auto collated_as = collated.find(cell);
        const bool is =
            lower == phrase || (collated_as != collated.end() && collated_as->second == phrase);
        within += is || lower.find(phrase) != std::string::npos ? 1 : 0;
        if (!is) continue;
        ++rows;
        if (lowest.is_null() || cell < lowest.get<std::string>()) lowest = cell;
        if (highest.is_null() || cell > highest.get<std::string>()) highest = cell;
      }
      row.insert(row.end(), {rows, within, lowest, highest, 0});
    }
    return {.rows = {row}};
  }

  std::map<std::string, std::vector<std::string>> columns;  // cells by column, one per row
  std::map<std::string, std::string> collated;              // cell -> phrase it also equals

 private:
  std::vector<std::string> no_cells_;
};

// Cars whose makes are sampled in part (the commonest few of many) and whose models and
// countries are not sampled at all; the look-up answers over a few rows.
class LookedUpFilterTest : public ::testing::Test {
 protected:
  LookedUpFilterTest() {
    vocab_.kind = "files";
    vocab_.dialect = {.engine = "duckdb"};
    VTable cars;
    cars.ref = cars.name = "cars";
    cars.rows = 500;
    cars.AddColumn({.name = "make",
                    .db_type = "VARCHAR",
                    .kind = "text",
                    .samples = {"Ford", "Audi", "Toyota"},
                    .distinct = 40});
    cars.AddColumn({.name = "model", .db_type = "VARCHAR", .kind = "text", .distinct = 300});
    cars.AddColumn({.name = "country", .db_type = "VARCHAR", .kind = "text", .distinct = 60});
    cars.AddColumn({.name = "year", .db_type = "BIGINT", .kind = "number"});
    cars.AddColumn({.name = "price", .db_type = "DOUBLE", .kind = "number"});
    vocab_.AddTable(std::move(cars));
    source_.columns = {
        {"make", {"Ford", "Tesla", "Tesla", "Toyota", "Rivian", "Jaguar"}},
        {"model", {"Focus", "Model S", "Model 3", "Corolla", "R1T", "Jaguar"}},
        {"country", {"United States", "United States", "Japan", "Japan", "Zürich"}},
    };
    source_.collated = {{"Zürich", "zurich"}};
    user_.role = "user";
  }

  std::optional<Parsed> Read(const std::string& question) {
    return ReadUnsampledValues(Context(), source_, vocab_, &user_, question, calendar_,
                               Parse(vocab_, question, calendar_));
  }

  Vocab vocab_;
  Calendar calendar_{.fy_start = 4, .today = absl::CivilDay(2026, 1, 15)};
  FakeCellsSource source_;
  store::User user_;
};

TEST_F(LookedUpFilterTest, AValueFoundKeepsTheRowsOfAnyFigure) {
  const struct {
    std::string question;
    std::string agg;     // of the one measure; empty for a list of rows
    std::string column;  // the filter's
    std::string value;
    bool share = false;  // the value is the part a share is of
  } cases[] = {
      // Tesla is a make beyond the samples kept; Japan a country of a column with none.
      {"how many cars are made by Tesla?", "count", "make", "Tesla"},
      {"how many distinct models does Tesla have?", "count_distinct", "make", "Tesla"},
      {"what is the total price of cars from Japan?", "sum", "country", "Japan"},
      {"what is the average price of Tesla cars?", "avg", "make", "Tesla"},
      {"what is the median price of Tesla cars?", "median", "make", "Tesla"},
      {"what is the lowest price of a Tesla?", "min", "make", "Tesla"},
      {"what is the latest year of a Tesla?", "max", "make", "Tesla"},
      {"what share of cars are from Japan?", "count", "country", "Japan", true},
      {"which models are from Japan?", "", "country", "Japan"},
      // The collection's own name passed over is asked too, and found in no column.
      {"what is the total price of the Harbour Fleet cars from Japan?", "sum", "country", "Japan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const std::optional<Parsed> read = Read(c.question);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->complete);
    const Choices& choices = read->choices;
    if (c.agg.empty()) {
      EXPECT_TRUE(choices.measures.empty());
      EXPECT_EQ(choices.columns, std::vector<std::string>{"model"});
    } else {
      ASSERT_EQ(choices.measures.size(), 1u);
      EXPECT_EQ(choices.measures.front().agg, c.agg);
    }
    const std::vector<Filter>& filters = c.share ? choices.share_of : choices.filters;
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters.front().column, c.column);
    EXPECT_EQ(filters.front().op, "=");
    EXPECT_EQ(filters.front().values, std::vector<nlohmann::json>{c.value});
  }
  // The source's vocabulary keeps its own samples only.
  EXPECT_EQ(vocab_.Tables().front().Column("make")->samples,
            (std::vector<std::string>{"Ford", "Audi", "Toyota"}));
}

TEST_F(LookedUpFilterTest, DeclinesWhatTheCellsFoundDoNotSettle) {
  for (const char* question : {
           // A make and a model both: either may be meant.
           "how many cars are made by Jaguar?",
           // Two names kept together, found or sampled, are no one figure.
           "what is the total price of Tesla and Rivian cars?",
           "what is the total price of Tesla and Ford cars?",
           // Beside a name the data lacks, the cell found is not all that was asked.
           "what is the total price of Tesla and Lucid cars?",
           // No cell is the name.
           "what is the total price of cars from Narnia?",
       }) {
    SCOPED_TRACE(question);
    EXPECT_FALSE(Read(question).has_value());
  }
}

// Names said to be added up into one figure are one total over their rows.
TEST_F(LookedUpFilterTest, NamesSaidAddedUpAreOneTotal) {
  for (const char* question : {
           "what is the combined price of Tesla and Rivian cars?",
           "what is the added total price of Tesla and Ford cars?",
       }) {
    SCOPED_TRACE(question);
    const std::optional<Parsed> read = Read(question);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->complete);
    ASSERT_EQ(read->choices.measures.size(), 1u);
    EXPECT_EQ(read->choices.measures.front().agg, "sum");
    ASSERT_EQ(read->choices.filters.size(), 1u);
    EXPECT_EQ(read->choices.filters.front().op, "in");
  }
  // Beside a name the data lacks the sum would still be of part of what was asked.
  EXPECT_FALSE(Read("what is the combined price of Tesla and Lucid cars?").has_value());
}

TEST_F(LookedUpFilterTest, AColumnSampledWholeIsNotAsked) {
  // All forty makes sampled: a word none of them is is no make.
  for (VColumn& column : vocab_.MutableTables().front().MutableColumns()) {
    if (column.name == "make") column.distinct = static_cast<int64_t>(column.samples.size());
  }
  EXPECT_FALSE(Read("how many cars are made by Tesla?").has_value());
  ASSERT_FALSE(source_.asked.empty());
  for (const std::string& sql : source_.asked) {
    EXPECT_EQ(sql.find("TRIM(make)"), std::string::npos) << sql;
  }
}

TEST(CandidatePhrases, RunsOfWordsThatHoldALeftoverWord) {
  const std::vector<std::string> phrases = CandidatePhrases(
      "who placed higher, esther ndiema or mekdes weldu?", {"esther", "ndiema", "mekdes", "weldu"});
  const auto has = [&](const std::string& phrase) {
    return std::find(phrases.begin(), phrases.end(), phrase) != phrases.end();
  };
  EXPECT_TRUE(has("esther ndiema"));
  EXPECT_TRUE(has("mekdes weldu"));
  EXPECT_TRUE(has("esther ndiema or mekdes"));
  // No run reaches across the comma, none holds only words the reading used.
  EXPECT_FALSE(has("higher esther"));
  EXPECT_FALSE(has("higher, esther"));
  EXPECT_FALSE(has("who placed higher"));
  EXPECT_FALSE(has("or"));
  // A possessive is also asked without its ending; quotes around a name are no part of it.
  EXPECT_EQ(CandidatePhrases("total wins of \"Ajeesh's\"", {"Ajeesh's"}),
            (std::vector<std::string>{"ajeesh", "ajeesh's"}));
  EXPECT_TRUE(CandidatePhrases("points in 2025", {"2025"}).empty());
}

// A title is asked whole across its colon and ampersand and past the few words of a name; a
// run never reaches across other punctuation, nor opens on a word the reading took.
TEST(CandidatePhrases, TitlesRunOnAcrossColonsAndAmpersands) {
  const std::vector<std::string> phrases =
      CandidatePhrases("what is the IMDb rating of Mike Epps: Under Rated & Never Faded?",
                       {"Mike", "Epps", "Rated", "Never", "Faded"});
  const auto has = [&](const std::string& phrase) {
    return std::find(phrases.begin(), phrases.end(), phrase) != phrases.end();
  };
  EXPECT_TRUE(has("mike epps: under rated & never faded"));
  EXPECT_TRUE(has("mike epps"));
  EXPECT_FALSE(has("rating of mike epps: under rated & never faded"));
  const std::vector<std::string> cut =
      CandidatePhrases("sales of Alpha Beta, Gamma Delta Epsilon Zeta Eta",
                       {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta"});
  EXPECT_EQ(std::count(cut.begin(), cut.end(), "alpha beta, gamma"), 0);
  EXPECT_EQ(std::count(cut.begin(), cut.end(), "gamma delta epsilon zeta eta"), 1);
}

// A value written as the data writes codes and versions is asked whole, whatever the reader
// split it into; a number is asked as a cell only when said right after a value read.
TEST(CandidatePhrases, CodesAndVersionsAreAskedWhole) {
  struct Case {
    std::string question;
    std::vector<std::string> leftover;
    std::vector<std::string> read_values;
    std::vector<std::string> asked;
    std::vector<std::string> not_asked;
  };
  const std::vector<Case> cases = {
      {"What is the hourly price of n2-standard-8 in us-central1?",
       {"hourly", "n2", "standard", "8"},
       {},
       {"n2-standard-8"},
       {"8", "standard-8"}},
      {"On what date was Electron v20.0.0 published?",
       {"v20", "0", "0", "published"},
       {},
       {"v20.0.0", "20.0.0", "electron v20.0.0"},
       {"v20", "0"}},
      // A version whose numbers alone were left over is one value, with its tag's "v" too.
      {"Which Chrome version is bundled with Electron 20.0.0?",
       {"bundled", "20", "0", "0"},
       {},
       {"20.0.0", "v20.0.0"},
       {"20", "v20"}},
      // A call keeps its brackets; the question mark after it is no part of it.
      {"When did AbortSignal.timeout() become available?",
       {"AbortSignal", "timeout", "become"},
       {},
       {"abortsignal.timeout()"},
       {"abortsignal.timeout()?"}},
      {"When was the AmazonS3FullAccess policy created?",
       {"AmazonS3FullAccess"},
       {},
       {"amazons3fullaccess"},
       {}},
      {"price of e2 machines", {"e2"}, {}, {"e2"}, {}},
      {"What is the release date of Safari 17 (desktop)?", {"17"}, {"safari"}, {"17"}, {"v17"}},
      {"What is the LTS codename of the Node.js 20 line?",
       {"codename", "20", "line"},
       {"nodejs"},
       {"20"},
       {}},
      // Near misses: a number after no value read, or parted from it, a year and a figure.
      {"What is the release date of Safari 17?", {"17"}, {}, {}, {"17"}},
      {"What is the price of Safari, 17 of them?", {"17"}, {"safari"}, {}, {"17"}},
      {"top 10 products", {"10"}, {}, {}, {"10"}},
      {"sales of Toyota in 2020", {"2020"}, {"Toyota"}, {}, {"2020"}},
      {"films with 3.5 or more stars", {"3", "5"}, {}, {}, {"3.5", "v3.5"}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> phrases =
        CandidatePhrases(c.question, c.leftover, c.read_values);
    const auto has = [&](const std::string& phrase) {
      return std::find(phrases.begin(), phrases.end(), phrase) != phrases.end();
    };
    for (const std::string& phrase : c.asked)
      EXPECT_TRUE(has(phrase)) << c.question << ": " << phrase;
    for (const std::string& phrase : c.not_asked) {
      EXPECT_FALSE(has(phrase)) << c.question << ": " << phrase;
    }
  }
}

TEST(CandidatePhrases, AskAtMostAFewDozen) {
  std::string question;
  std::vector<std::string> leftover;
  for (int word = 0; word < 60; ++word) {
    question += "word" + std::to_string(word) + " ";
    leftover.push_back("word" + std::to_string(word));
  }
  EXPECT_EQ(CandidatePhrases(question, leftover).size(), kMaxLookUpPhrases);
}

TEST(LookUpValuesSql, WritesEveryPhraseAsALiteral) {
  VTable table;
  table.ref = table.name = "runners";
  const std::vector<std::string> phrases = {"o'brien' or '1'='1", "zoë_50%"};
  const std::string sql = LookUpValuesSql(SqlDialect::For("duckdb"), table, "Name", phrases);
  for (const char* part : {
           // A phrase in plain letters is asked of the cells as written first, and of the cells
           // folded only where none is written so. A slug is asked in its words.
           "SELECT COALESCE(NULLIF(COUNT(CASE WHEN (s_ <> w_ AND s_ IN ('o''brien'' or "
           "''1''=''1')) OR w_ = 'o''brien'' or ''1''=''1' THEN 1 END), 0), COUNT(CASE WHEN "
           "(sf_ <> wf_ AND sf_ IN ('o''brien'' or ''1''=''1')) OR wf_ = 'o''brien'' or "
           "''1''=''1' THEN 1 END)) AS r0,\n",
           "  COUNT(CASE WHEN lf_ LIKE '%o''brien'' or ''1''=''1%' ESCAPE '!' THEN 1 END) AS w0,\n",
           "  COALESCE(MIN(CASE WHEN (s_ <> w_ AND ",
           " OR wf_ = 'o''brien'' or ''1''=''1' THEN \"Name\" END)) AS l0,\n",
           " OR wf_ = 'o''brien'' or ''1''=''1' THEN \"Name\" END)) AS h0,\n",
           // A phrase of one word is asked as written only; typed with accents, it and the cells
           // are folded.
           "  MIN(CASE WHEN wf_ = 'zoe_50%' THEN \"Name\" END) AS l1,\n",
           "lf_ LIKE '%o''brien'' or ''1''=''1 & %' ESCAPE '!' OR ",
           "lf_ LIKE '%; zoe!_50!%%' ESCAPE '!')) THEN 1 END) AS j1\n",
           // A sentence that mentions a name lists nothing.
           "COUNT(CASE WHEN (LENGTH(\"Name\") <= 120 AND (lf_ LIKE '%zoe!_50!% & %'",
           "  COUNT(CASE WHEN lf_ LIKE '%zoe!_50!%%' ESCAPE '!' THEN 1 END) AS w1,\n",
           // The forms are worked out once a row: the whole cell without the footnote marks or
           // number at its end and the quotes around a title, that folded, and both with a
           // slug's joints as blanks.
           "\nFROM (SELECT \"Name\", "
           "regexp_replace(regexp_replace(regexp_replace(LOWER(TRIM(\"Name\")), "
           "'(?:\\s*(?:[*\u2020\u2021\u00a7]|\\[[0-9a-z]{1,3}\\]))+\\s*$', ''), "
           "'^(.*\\s.*[\\pL)])[1-9]$', '\\1'), "
           "'^[\"\u201c]\\s*([^\"\u201c\u201d]+?)\\s*[\"\u201d]$', '\\1') AS w_, "
           "strip_accents(regexp_replace(regexp_replace(regexp_replace(LOWER(TRIM(\"Name\")), ",
           "'_', ' '), '-', ' ') AS sf_, LOWER(\"Name\") AS l_, strip_accents(LOWER(\"Name\")) AS "
           "lf_ FROM runners) AS cells",
       }) {
    EXPECT_NE(sql.find(part), std::string::npos) << part << "\n" << sql;
  }
  const std::string plural =
      LookUpValuesSql(SqlDialect::For("duckdb"), table, "item", {"master balls"});
  EXPECT_NE(plural.find("IN ('master balls', 'master ball')) OR wf_ = "
                        "'master balls' THEN 1 END)) AS r0"),
            std::string::npos)
      << plural;
  // A phrase of several words in the plural is asked as the cell it is the plural of, and the
  // cells holding that singular are counted among those that hold the phrase.
  const std::string analysts =
      LookUpValuesSql(SqlDialect::For("duckdb"), table, "job", {"data analysts"});
  for (const char* part : {
           "COUNT(CASE WHEN w_ IN ('data analyst') OR (",
           "COUNT(CASE WHEN (lf_ LIKE '%data analysts%' ESCAPE '!' OR "
           "lf_ LIKE '%data analyst%' ESCAPE '!') THEN 1 END) AS w0",
       }) {
    EXPECT_NE(analysts.find(part), std::string::npos) << part << "\n" << analysts;
  }
  // A word alone that reads as a plural is asked as its singular too; one whose "s" is its own
  // is not.
  const std::string teachers =
      LookUpValuesSql(SqlDialect::For("duckdb"), table, "job", {"teachers", "status", "glass"});
  for (const char* part : {
           "COUNT(CASE WHEN w_ IN ('teacher') OR w_ = 'teachers' "
           "THEN 1 END), 0)",
           "COUNT(CASE WHEN w_ = 'status' THEN 1 END), 0)",
           "COUNT(CASE WHEN w_ = 'glass' THEN 1 END), 0)",
       }) {
    EXPECT_NE(teachers.find(part), std::string::npos) << part << "\n" << teachers;
  }
  // A column named as one of the forms is never taken for it.
  const std::string own = LookUpValuesSql(SqlDialect::For("duckdb"), table, "LF_", {"ann"});
  EXPECT_NE(own.find("COUNT(CASE WHEN w__ = 'ann' THEN 1 END), 0)"), std::string::npos) << own;
  EXPECT_NE(own.find("strip_accents(LOWER(\"LF_\")) AS lf__ FROM runners"), std::string::npos)
      << own;
  const std::string mssql =
      LookUpValuesSql(SqlDialect::For("mssql", "[", "]"), table, "Name", {"zoë"});
  EXPECT_NE(mssql.find("LOWER(LTRIM(RTRIM(Name))) = N'zoë'"), std::string::npos) << mssql;
}

}  // namespace
}  // namespace ks::answer
