// Everyday questions over real public files the reader was never written against (cars, stock
// prices, a city's weather, films, airports; each cut to a few hundred rows), asked through the
// whole road of a question with no language model. The expected figures were worked out from
// the files before the questions were ever asked. Each answer is right (the card's figure or
// winner is the data's), wrong (a card whose figure is not the data's, or "no data" where there
// is some) or declined; the figures are held to floors: few wrong, and most right.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "answer/assembly/vocab_source.h"
#include "answer/engine/engine.h"
#include "app/app.h"
#include "app/engine_services.h"
#include "app/source_cache.h"
#include "engine_fixture.h"
#include "errcodes/error.h"
#include "plugins/files/source.h"
#include "store/sources.h"
#include "store/users.h"
#include "support/temp_dir.h"

namespace ks::answer {
namespace {

using nlohmann::json;

// Measured when the set was last changed, with no wrong answer left. Ratings and rates
// grouped without "average" are averaged: their totals mean nothing.
constexpr double kRightFloor = 0.9;
constexpr double kWrongCeiling = 0.04;
// A figure counts as the data's when it differs by no more than the card's rounding.
constexpr double kRelativeTolerance = 0.002;
constexpr double kAbsoluteTolerance = 0.006;

enum class Outcome { kRight, kWrong, kDeclined };

std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  EXPECT_TRUE(file) << "missing fixture " << path;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The first figure of the card's table: the single figure, or the first group's.
std::optional<double> FirstFigure(const Card& card) {
  if (!card.table || card.table->rows.empty()) return std::nullopt;
  const std::vector<json>& row = card.table->rows.front();
  for (size_t column = 0; column < card.table->columns.size() && column < row.size(); ++column) {
    if (card.table->columns[column].role == "measure" && row[column].is_number()) {
      return row[column].get<double>();
    }
  }
  return std::nullopt;
}

bool CloseTo(double got, double want) {
  return std::fabs(got - want) <=
         std::max(kAbsoluteTolerance, kRelativeTolerance * std::fabs(want));
}

// Whether `label` stands in `text` as a whole word or phrase (not inside a longer word).
bool NamesLabel(const std::string& text, const std::string& label) {
  // A hyphen joins: the year 2014 is not named by "FY 2014-15".
  const auto is_word = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-';
  };
  for (size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + 1)) {
    const size_t end = at + label.size();
    if ((at == 0 || !is_word(text[at - 1])) && (end == text.size() || !is_word(text[end]))) {
      return true;
    }
  }
  return false;
}

Outcome Grade(const json& entry, const Card& card, std::string& why) {
  why = card.headline;
  if (card.status == "unanswerable") return Outcome::kDeclined;
  if (card.status != "ok") return Outcome::kWrong;  // "no data" where the data has some
  if (entry.contains("v")) {
    const std::optional<double> got = FirstFigure(card);
    if (!got || !CloseTo(*got, entry["v"].get<double>())) {
      why += " [figure " + (got ? std::to_string(*got) : std::string("none")) + " want " +
             entry["v"].dump() + "]";
      return Outcome::kWrong;
    }
  }
  if (entry.contains("label")) {
    const json labels = entry["label"].is_array() ? entry["label"] : json::array({entry["label"]});
    bool named = false;
    for (const json& label : labels) named = named || NamesLabel(card.headline, label);
    if (!named) {
      why += " [want " + labels.dump() + "]";
      return Outcome::kWrong;
    }
  }
  if (entry.contains("says") &&
      card.headline.find(entry["says"].get<std::string>()) == std::string::npos) {
    why += " [want it to say " + entry["says"].dump() + "]";
    return Outcome::kWrong;
  }
  return Outcome::kRight;
}

class PublicFilesTest : public ::testing::Test {
 protected:
  PublicFilesTest()
      : cfg_(settings::Parse(
            {{"KS_DATA_DIR", (dir_ / "data").string()}, {"KS_QUESTIONS_PER_HOUR_USER", "1000"}})),
        clock_(absl::FromCivil(absl::CivilSecond(2026, 1, 15, 12, 0, 0), absl::LocalTimeZone())) {
    testing::RegisterFilesOnce();
    app_ = app::App::Open({.settings = &cfg_});
    app_->store().SetSetting("model.provider", "none", "test");
    engine_ = std::make_unique<Engine>(app::EngineServicesOf(*app_));
    engine_->SetClock(clock_);
    user_ = store::CreateUser(app_->store(),
                              {.username = "ann", .password = "password-123456", .role = "user"});
  }

  // Loads tests/fixtures/public_files/<name>.csv as a source of its own, once.
  int64_t SourceOf(const std::string& name) {
    if (auto found = sources_.find(name); found != sources_.end()) return found->second;
    return AddSource(name,
                     ReadFile(std::string(KS_FIXTURES_DIR) + "/public_files/" + name + ".csv"));
  }

  int64_t AddSource(const std::string& name, const std::string& csv) {
    store::SourceSave form{.name = name, .enabled = true};
    form.visibility.min_role = "user";
    const store::Source source =
        app_->sources().AddFile(Context(), csv, name + ".csv", "", form, "admin").first;
    EXPECT_EQ(source.status, "healthy") << name << ": " << source.status_detail;
    // As the server does after each test of a file source.
    engine_->vocab().GuessRoles(Context(), source.id, false);
    sources_[name] = source.id;
    return source.id;
  }

  // Asks every question of tests/answer_engine/<set_file>, prints what was not right and holds
  // the shares to the floor and the ceiling (at least `min_asked` asked). An entry with "declines"
  // is right when declined.
  void AskSet(const std::string& set_file, int min_asked, double right_floor,
              double wrong_ceiling) {
    std::ifstream set(std::string(KS_SOURCE_DIR) + "/tests/answer_engine/" + set_file);
    ASSERT_TRUE(set) << "the question set " << set_file << " is missing";
    std::map<Outcome, int> counts;
    int asked = 0;
    std::string line;
    while (std::getline(set, line)) {
      if (line.empty()) continue;
      const json entry = json::parse(line);
      std::string why;
      Outcome outcome = AskAndGrade(entry, why);
      if (entry.value("declines", false)) {
        outcome = outcome == Outcome::kDeclined ? Outcome::kRight : Outcome::kWrong;
      }
      ++counts[outcome];
      ++asked;
      if (outcome != Outcome::kRight) {
        std::printf("%s: %s (%s) -> %s\n", outcome == Outcome::kWrong ? "wrong" : "declined",
                    entry["q"].get<std::string>().c_str(), entry["f"].get<std::string>().c_str(),
                    why.c_str());
      }
    }
    std::printf("%s: %d asked, %d right, %d wrong, %d declined\n", set_file.c_str(), asked,
                counts[Outcome::kRight], counts[Outcome::kWrong], counts[Outcome::kDeclined]);
    ASSERT_GE(asked, min_asked);
    EXPECT_GE(double(counts[Outcome::kRight]) / asked, right_floor);
    EXPECT_LE(double(counts[Outcome::kWrong]) / asked, wrong_ceiling);
  }

  Outcome AskAndGrade(const json& entry, std::string& why) {
    const Request request{.user = user_,
                          .session_key = "s1",
                          .question = entry.at("q").get<std::string>(),
                          .source_id = SourceOf(entry.at("f").get<std::string>())};
    try {
      return Grade(entry, engine_->Ask(Context(), request), why);
    } catch (const Error& declined) {
      why = declined.detail();
      return Outcome::kDeclined;
    }
  }

  ::ks::testing::TempDir dir_;
  settings::Settings cfg_;
  FakeClock clock_;
  std::unique_ptr<app::App> app_;
  std::unique_ptr<Engine> engine_;
  store::User user_;
  std::map<std::string, int64_t> sources_;
};

TEST_F(PublicFilesTest, AnswersAreRightOrDeclinedOnFilesNobodyWroteTheCodeAgainst) {
  AskSet("public_files.jsonl", 50, kRightFloor, kWrongCeiling);
}

// Verbs of how orders came about ("placed in 2013", "going to France", "received the most"), a
// kind noun after a figure ("freight charge"), ordinal quarters and empty cells said in words
// ("not shipped yet", "no fax number"); other verbs are declined.
TEST_F(PublicFilesTest, VerbsOfHowRowsCameAboutAndEmptyCellsAreRead) {
  AskSet("public_event_verbs.jsonl", 10, 1.0, 0.0);
}

// Dates a file keeps as text ("Jan 1 2000"): periods, the day of an extreme and trends by year
// read them as dates; a year asked of days and months without one is declined.
TEST_F(PublicFilesTest, DatesKeptAsTextAreReadAsDates) {
  AskSet("public_text_dates.jsonl", 10, 1.0, 0.0);
}

// The winner of "which X had the most" is one of the Xs, never the rows that name none; and its
// figure is shown even when the table also holds a personal column.
TEST_F(PublicFilesTest, TheTopGroupIsANamedOneAndKeepsItsFigureBesidePersonalColumns) {
  const int64_t source = AddSource("orders",
                                   "order_id,region,contact_email,amount\n"
                                   "1,North,a@example.com,10\n"
                                   "2,North,b@example.com,20\n"
                                   "3,,c@example.com,5\n"
                                   "4,,d@example.com,6\n"
                                   "5,,e@example.com,7\n"
                                   "6,South,f@example.com,30\n");
  const Card card = engine_->Ask(Context(), {.user = user_,
                                             .session_key = "s1",
                                             .question = "which region has the most orders",
                                             .source_id = source});
  ASSERT_EQ(card.status, "ok") << card.headline;
  EXPECT_TRUE(NamesLabel(card.headline, "North")) << card.headline;
  EXPECT_EQ(FirstFigure(card), std::optional<double>(2)) << card.headline;
}

// The rows named by a file's own noun ("bird strikes" over birdstrikes.csv), a table of counts
// added up for what it counts ("flights" over flights-airport.csv), and the oldest row asked
// where the names are personal: right, or declined where the data cannot say.
TEST_F(PublicFilesTest, RowsNamedByTheFilesOwnNounAreCountedAsTheFileCountsThem) {
  AskSet("public_row_nouns.jsonl", 10, 1.0, 0.0);
}

// Counts, shares and rankings in everyday words over real files: a top N of a label leaves out
// the rows without one, "which stock" ranks the symbols, a percentage of the rows is one share,
// "how many different ... are in the list" counts the values, dates written "2001/01/01 06:55"
// are the file's dates, "the price of wheat" is the wheat column, "the biggest drop in payroll"
// ranks the months by payroll_change (a year of months is declined), and a count of months of a
// figure is declined.
TEST_F(PublicFilesTest, CountsSharesAndRankingsInEverydayWordsAreRightOrDeclined) {
  AskSet("public_counts_shares.jsonl", 15, 1.0, 0.0);
}

// Figures asked by their event or over one row: a bound with no column on the only figure, the
// rows' noun before a figure, one flight, and departures and arrivals counted by their side.
TEST_F(PublicFilesTest, FiguresAskedByTheirEventOrOverOneRowAreRightOrDeclined) {
  AskSet("public_figure_events.jsonl", 5, 1.0, 0.0);
}

// A month said without its year over the days of two years, compass words over the state
// capitals, signs of the only figure and flags read by their adjective: right, or declined where
// the words do not say surely what is kept.
TEST_F(PublicFilesTest, MonthsCompassWordsSignsAndFlagsAreRightOrDeclined) {
  AskSet("public_months_compass.jsonl", 15, 1.0, 0.0);
}

// Figures named the way people say them over real and small files: a wide file's column kept
// for the year asked ("population in 2015" over pop_1980 and pop_2015), "value" as the column of
// that name, and "wind speed" over wind. A year no column holds and two years are declined.
TEST_F(PublicFilesTest, FiguresNamedTheWayPeopleSayThemAreRightOrDeclined) {
  AskSet("public_period_columns.jsonl", 10, 1.0, 0.0);
}

// Different things counted by a column's name ("counties" over county_id, "budget years" over a
// camel-case budgetYear), the days of hourly times, and one text value of the many rows a name
// picks, answered only where those rows hold one value.
TEST_F(PublicFilesTest, DistinctCountsAndOneValueOfManyRowsAreRightOrDeclined) {
  AskSet("public_distinct_counts.jsonl", 10, 1.0, 0.0);
}

// Two named values set against each other over real files: their rows counted, compared or
// added together; a figure that does not build up over rows (a price, horsepower) is declined.
TEST_F(PublicFilesTest, TwoNamedValuesAreSetAgainstEachOtherOrDeclined) {
  AskSet("public_differences.jsonl", 5, 1.0, 0.0);
}

// Figures named by their head words, business short forms, a period run into the name
// ("1 week performance" over perf1w) and the event before them ("call duration") over cut real
// files; a period no column holds is declined.
TEST_F(PublicFilesTest, FiguresNamedByTheirHeadWordsAreRightOrDeclined) {
  AskSet("public_head_words.jsonl", 10, 1.0, 0.0);
}

// The earliest or latest day of a file's dates, over all rows or the ones picked, is that day,
// never "no data".
TEST_F(PublicFilesTest, TheFirstOrLastDayIsTheDay) {
  AskSet("public_first_last.jsonl", 5, 1.0, 0.0);
}

// Conditions said in words over small files: a yes or no column named by a noun had, an age
// bound after a noun of people, a verb of change over the one column of its span, a price bound
// in dollars, a net loss had and a bound in degrees on the one temperature. A flag word said
// twice, a span no column is over, a scale the header does not say and degrees beside a column
// of angles are declined.
TEST_F(PublicFilesTest, ConditionsSaidInWordsAreRightOrDeclined) {
  AskSet("public_word_conditions.jsonl", 9, 1.0, 0.0);
}

// A log of journeys whose sides are headed From and To, its codes typed in mixed case: "flights
// from ORD" keeps the rows leaving ORD, "which destination" names the To side and "flights" are
// the rows of a file named "... log"; "more flights from A or B" counts the side said of both,
// and two codes said with no side are declined.
TEST_F(PublicFilesTest, JourneysLoggedFromAndToAreReadBySide) {
  AskSet("public_journey_logs.jsonl", 14, 1.0, 0.0);
}

// What a thing needs, said where "has" would be, before the figure ranked or compared: "which
// needs less tetracycline, A or B", "which strain needs the highest ampicillin dose".
TEST_F(PublicFilesTest, VerbsOfNeedingBeforeARankedFigureSayOnlyThatTheRowsHaveIt) {
  AskSet("public_need_verbs.jsonl", 5, 1.0, 0.0);
}

// Nouns whose plural is irregular, said in the other number than their column's name: "genera"
// counts the different values of Genus and "fungus" is one of the Fungi. An irregular plural no
// column holds is no slip of a regular one ("criteria" is never "criterias" counted as the
// rows), and is declined.
TEST_F(PublicFilesTest, NounsOfIrregularPluralNameTheirColumnInEitherNumber) {
  AskSet("public_other_numbers.jsonl", 4, 1.0, 0.0);
}

// A wide table keeping its one figure in a column per year named by the year alone ("FY2021")
// asks that year's column when a year is said with no figure named ("brought in the most in
// FY2022"); a calendar year over financial years, and a table keeping two figures a year, are
// declined.
TEST_F(PublicFilesTest, AYearSaidOverColumnsNamedByYearAloneAsksThatColumn) {
  AskSet("public_year_column_figures.jsonl", 7, 1.0, 0.0);
}

// Things listed one a row but for a name on two rows, asked as listed, are counted only when said
// to be different: the entries and the different names give two counts. Asked of the things, or
// over a column of few names, the different names are counted.
TEST_F(PublicFilesTest, NamesListedOneARowButForARepeatAreCountedOnlyWhenSaidDifferent) {
  AskSet("public_listed_names.jsonl", 4, 1.0, 0.0);
}

// Reports of routes between places: a title line over the table that its commas split wider
// than the table is no header, the counts of each route are added up by the side said (a place's
// name may come before its code in brackets, "from Dover (DOV)", and a verb of its way may be
// typed a letter short, "departng"), and "routes" are its rows.
TEST_F(PublicFilesTest, RouteReportsAreReadBySideUnderTheirTitle) {
  AskSet("public_route_reports.jsonl", 7, 1.0, 0.0);
}

// Tables of matches keep each side's team and score in columns named by the side (home_team and
// home_score, Visitor Team and Visitor Goals): a team's home wins, its goals scored or let in on
// one side, its goals away at a named team, and the team with the most goals on one side, with a
// division or a year said after. A team named with no side, or with two sides, is declined.
TEST_F(PublicFilesTest, MatchesAreReadFromTheSideEachTeamStoodOn) {
  AskSet("public_match_tables.jsonl", 17, 1.0, 0.0);
}

// Shapes of everyday business files: the total yield of a crop over its varieties (a yield of
// money, a dividend's or a bond's beside its price, is not added up), and a month's close said by
// its verb over a report of closes written as money ("closed above $1,500"), "of any forecast" over
// the rows dated by forecastYear, the albums of albums-2019-report.csv as its rows, a death toll
// over Deaths, the away goals of away_score, and a vendor said without the full stop that closes
// its name ("birch bros"), "films" as the rows of movies.csv and "got the most" as "had the most".
// "The most money" beside a US gross, a worldwide gross and DVD sales names none of them and
// declines, unless a word after it names one alone ("the most money worldwide"); "gross in the
// US" is the US Gross, while a place with no gross of its own declines.
TEST_F(PublicFilesTest, EverydayBusinessShapesAreRightOrDeclined) {
  AskSet("public_business_shapes.jsonl", 31, 1.0, 0.0);
}

// Two options set against each other in one period: two shares' closes in a month, each one
// row there, name the higher (a year of several closes each, or a share with no close in the
// month, declines), and two years' precipitation, which adds up over the days, names the year
// that had more.
TEST_F(PublicFilesTest, OptionsInOnePeriodNameTheOneAboveOrDecline) {
  AskSet("public_periods_offered.jsonl", 8, 1.0, 0.0);
}

// A figure whose heading puts a scale before its unit in brackets ("Net Output (thousand MWh)")
// is named by the words before them: "hydro output in 2021", a total over years, the average of
// each year and the fuel with the most.
TEST_F(PublicFilesTest, AScaleBeforeAHeadingsUnitGoesWithTheUnit) {
  AskSet("public_unit_scales.jsonl", 4, 1.0, 0.0);
}

// A word of the file's own name typed with a slip ("lizrads" over lizards.csv) names its rows
// where the mended question reads whole; words left over still decline.
TEST_F(PublicFilesTest, TheFilesNameTypedWithASlipNamesItsRows) {
  AskSet("public_name_slips.jsonl", 3, 1.0, 0.0);
}

// A column holding codes alone is named with the word "code" after its name however the name
// is typed: "the crs code for Lewes Junction" over crs.
TEST_F(PublicFilesTest, AColumnOfCodesIsNamedWithCodeAfterIt) {
  AskSet("public_code_columns.jsonl", 2, 1.0, 0.0);
}

// A superlative said of the rows' own noun names the group of the one row at its extreme ("the
// most significant quake", "the film with the most imdb votes"), while a total asked still adds
// up each group. "Which month" over a log of two years, whose months of the year and months of
// one year both read, and "the most home score" over matches, a team's total or its best game,
// are declined; a monthly series names its month. "On a single flight" ranks the origins by
// their one longest delay, as "ever recorded" and "at any time" do; "the biggest bird strike", a
// size of one row, is no count of strikes.
TEST_F(PublicFilesTest, SuperlativesOfOneRowAndOfGroupsAreToldApartOrDeclined) {
  AskSet("public_superlative_rows.jsonl", 18, 1.0, 0.0);
}

// Places among the rows of small business files: the first or last on the list shown by the
// column that labels the rows, the row after or before one named by its whole cell or by a part
// of it ("fuller"), and the only row that meets a condition. A value of many rows, or a part of
// the label no row holds alone, is declined.
TEST_F(PublicFilesTest, PlacesAmongTheListedRowsAreRightOrDeclined) {
  AskSet("public_list_places.jsonl", 10, 1.0, 0.0);
}

// The rows' noun said after a value, after the "of" of a figure or after "the most" of the
// file's own name; the doers of what a cell says ("swimmers" beside swimming) are declined.
TEST_F(PublicFilesTest, TheRowsNounSaidAnywhereIsTheRowsOrDeclined) {
  AskSet("public_free_row_nouns.jsonl", 10, 1.0, 0.0);
}

// The top one of the rows asked by their own noun (the file's name, or a noun the file says
// nowhere beside a title column) and "of any element" over every row are right; a noun of a
// group, one a cell says, or rows named by a column guessed to hold people's names is declined.
TEST_F(PublicFilesTest, TheTopOneOfTheRowsIsRightOrDeclined) {
  AskSet("public_top_rows.jsonl", 12, 1.0, 0.0);
}

// Shop and accounts words over small files: the price, the most expensive, units in stock and
// out of stock, a discount had or not, a title with a colon and an ampersand, the earliest
// release date, a fiscal year on the year-of-results column and a value said with its column.
TEST_F(PublicFilesTest, ShopWordsAndLookupsAreRight) {
  AskSet("public_products_lookups.jsonl", 12, 1.0, 0.0);
}

// Who the rows are where the file's name does not say it, over small made-up files: the
// employees of a list of people, the noun of a column named for its id, and one order named by
// its number, and the different customers of each country counted over their sales. People of
// another kind and a date no column is named for are declined.
TEST_F(PublicFilesTest, RowsNamedByTheirPeopleIdsOrNumbersAreRightOrDeclined) {
  AskSet("public_row_subjects.jsonl", 12, 1.0, 0.0);
}

// Regions written as slugs (south_asia) said in their words; a part of one is declined.
TEST_F(PublicFilesTest, SlugValuesSaidInWordsAreRightOrDeclined) {
  AskSet("public_said_names.jsonl", 7, 1.0, 0.0);
}

// A value's share of a figure's total over a real file, the part's figure and the headline's
// share from the same sums; a share of an average or of no figure named is declined.
TEST_F(PublicFilesTest, SharesOfAFiguresTotalAreRightOrDeclined) {
  AskSet("public_figure_shares.jsonl", 7, 1.0, 0.0);
}

// The day a figure was highest or lowest and the first or last day with a value of a figure
// (empty cells left out) or past a bound are those days, with the day's figure shown; a figure
// said as a "rate" with no value word is declined.
TEST_F(PublicFilesTest, TheDayOfAnExtremeOrOfTheFirstValueIsThatDay) {
  AskSet("public_date_edges.jsonl", 7, 1.0, 0.0);
}

// Two swimmers set against each other on their times: the faster is the one with less
// time (kept as "1:56.42" or as seconds), the gap is shown as a time, and a swimmer who did not
// finish has no time to compare.
TEST_F(PublicFilesTest, TwoRowsComparedOnTimesTakeTheLessTimeAsFaster) {
  AskSet("public_time_pairs.jsonl", 15, 1.0, 0.0);
}

// Figures a file keeps as text with their unit and the same figure restated in another unit in
// brackets ("412 kg (908 lb)"): extremes, totals and bounds in the cells' own unit are read from
// the first figure; a bound said in the bracketed unit is declined.
TEST_F(PublicFilesTest, FiguresRestatedInAnotherUnitAreReadInTheirOwn) {
  AskSet("public_kept_units.jsonl", 8, 1.0, 0.0);
}

// Figures no one column holds: the medals a nation won over its gold, silver and bronze with no
// total, and who served longest or shortest over the first and last year of each term.
TEST_F(PublicFilesTest, FiguresOfSeveralColumnsOfARowAreAddedOrTakenApart) {
  AskSet("public_row_figures.jsonl", 7, 1.0, 0.0);
}

// Where people are from, said by the place over a column of nationalities kept as adjectives
// ("from France" over French): counted, or declined where the place's people may stand under
// another cell too (Canadian-American, English beside British) or under none.
TEST_F(PublicFilesTest, PlaceSaidOverNationalitiesNamesItsAdjectiveOrDeclines) {
  AskSet("public_nationals.jsonl", 7, 1.0, 0.0);
}

// Columns named by one letter (points' X and Y) are said by that letter alone, beside a
// condition on a short code ("batch II"); a lone letter that is no coordinate names its column
// only written as the column is. A category kept as a number is ranked by its rows when said to
// be the most or least common, "the single highest" is the extreme of the rows, and "Y when X
// is 8" keeps the rows whose X is 8. A setting said right after another ("at longitude 2.5
// latitude 51.5", "and latitude 52.5") takes its preposition, and a bound may be said by its
// sign ("X > 7", "Y <= 4.4").
TEST_F(PublicFilesTest, ColumnsNamedByOneLetterOrCodedByNumberAreRead) {
  AskSet("public_lettered_columns.jsonl", 18, 1.0, 0.0);
}

// A figure kept per person ("Income per person") is said by its bare noun: "districts with
// income over $50,000", "the highest income"; a rate of another kind ("goals per game") is not.
TEST_F(PublicFilesTest, FiguresKeptPerPersonAreSaidByTheirNoun) {
  AskSet("public_per_person_figures.jsonl", 4, 1.0, 0.0);
}

// "Where" asked of a figure at its extreme ("where is the nurses share highest", "where were
// there the most clinics") is the place of the table whose own figure it is; where each place
// stands on many rows, their total is no figure of one place, and the question is declined.
TEST_F(PublicFilesTest, WhereAFigureIsHighestIsThePlaceHoldingIt) {
  AskSet("public_places_asked.jsonl", 6, 1.0, 0.0);
}

// "The poorest", "the richest" rank by the table's figure of wealth (a net worth before an
// income), also when that figure is said after "by"; another figure said after "by" is declined.
TEST_F(PublicFilesTest, WealthSuperlativesRankByWealthOrIncome) {
  AskSet("public_wealth_superlatives.jsonl", 6, 1.0, 0.0);
}

// A column's name in brackets after the words that describe it ("happiness score (wellbeing)")
// is one name with them, so that "average" before them is said of it; words that name another
// column ("rent") are no such description, and a text column in brackets describes no figure.
TEST_F(PublicFilesTest, WordsDescribingABracketedColumnNameAreItsName) {
  AskSet("public_described_names.jsonl", 4, 1.0, 0.0);
}

// Victims over a table of people (names, ages, genders) are its rows: "how many black male
// victims" counts the rows of both values, and a bound said of them ("victims under 20") is on
// their age. Over incidents that are not people, the victims are no rows and decline.
TEST_F(PublicFilesTest, VictimsOverATableOfPeopleAreItsRows) {
  AskSet("public_people_counted.jsonl", 8, 1.0, 0.0);
}

// A bound below zero is said with its minus sign ("a payroll change below -50"): the rows are
// kept by that negative figure, never by the figure without its sign.
TEST_F(PublicFilesTest, BoundsBelowZeroKeepTheirSign) {
  AskSet("public_negative_bounds.jsonl", 4, 1.0, 0.0);
}

// Spans of years before those read as periods, over a year column reaching back that far: "between
// 1600 and 1700" and "from 1600 to 1700" keep both ends, "before" and "after" neither; "the year
// after 1700" is the next row, no span, and a bare "what were the wages" over a span would add up
// levels: both decline.
TEST_F(PublicFilesTest, SpansOfEarlyYearsKeepTheirYears) {
  AskSet("public_early_year_spans.jsonl", 8, 1.0, 0.0);
}

// A bound said after a verb of takings ("grossed over $100 million") is on the figure of takings:
// the one gross of a box-office list, or the US or worldwide gross of films that keep both, picked
// by the place said after it. A gross said with no place beside two, and a gross said not to
// have been reached, decline.
TEST_F(PublicFilesTest, BoundsOnMoneyTakenAreOnTheFigureOfTakings) {
  AskSet("public_takings_bounds.jsonl", 8, 1.0, 0.0);
}

// A total of the listed things themselves ("total budget of films" over one row per film) adds
// up the rows kept, where before each film was ranked by its own budget; "of each film" still
// ranks them.
TEST_F(PublicFilesTest, TotalsOfTheListedThingsAddUpTheirRows) {
  AskSet("public_totals_of_listed_rows.jsonl", 4, 1.0, 0.0);
}

// A share of things one a row but for a name on two rows ("what percentage of grants are for St
// Anne" over grants, two of one name) is unsure whether the rows or the different names are
// shared out, and declines; a share of a figure, or of names each on a row of its own, is
// answered.
TEST_F(PublicFilesTest, SharesOfNamesNearlyOneARowDecline) {
  AskSet("public_near_key_shares.jsonl", 3, 1.0, 0.0);
}

}  // namespace
}  // namespace ks::answer
