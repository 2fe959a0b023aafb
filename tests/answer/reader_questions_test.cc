// The reader over two sets of questions written with their expected readings: one over three
// fixture schemas (retail orders, HR and payroll, service tickets and shipments), one held out
// over a billing schema (and a second, fresh one over a marketing schema). Reports coverage (the
// share of answerable questions read completely) and precision (the share of complete readings
// that are right), and holds both above floors measured when the set was written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "answer/period_phrases.h"
#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using nlohmann::json;

constexpr double kCoverageFloor = 0.84;
constexpr double kPrecisionFloor = 0.99;
constexpr double kHeldOutCoverageFloor = 0.91;
constexpr double kHeldOutPrecisionFloor = 0.99;
constexpr double kFreshCoverageFloor = 0.97;
constexpr double kFreshPrecisionFloor = 0.97;
constexpr double kFilesCoverageFloor = 0.9;
constexpr double kFilesPrecisionFloor = 1.0;
constexpr double kLookupCoverageFloor = 0.9;
constexpr double kLookupPrecisionFloor = 1.0;
constexpr double kCountsCoverageFloor = 0.9;
constexpr double kCountsPrecisionFloor = 1.0;
constexpr double kYearsCoverageFloor = 0.93;
constexpr double kYearsPrecisionFloor = 1.0;
constexpr double kYesNoCoverageFloor = 0.85;
constexpr double kYesNoPrecisionFloor = 1.0;
constexpr double kEventsCoverageFloor = 0.9;
constexpr double kEventsPrecisionFloor = 1.0;
constexpr double kExtremesCoverageFloor = 0.9;
constexpr double kExtremesPrecisionFloor = 1.0;
constexpr double kUnitNamesCoverageFloor = 1.0;
constexpr double kUnitNamesPrecisionFloor = 1.0;
constexpr double kVerbsCoverageFloor = 1.0;
constexpr double kVerbsPrecisionFloor = 1.0;
constexpr double kPublicCoverageFloor = 0.95;
constexpr double kShortNamesCoverageFloor = 1.0;
constexpr double kShortNamesPrecisionFloor = 1.0;
constexpr double kPublicPrecisionFloor = 1.0;
constexpr double kValuesCoverageFloor = 1.0;
constexpr double kValuesPrecisionFloor = 1.0;
constexpr double kRowOrderCoverageFloor = 1.0;
constexpr double kRowOrderPrecisionFloor = 1.0;
constexpr double kTwoRowsCoverageFloor = 0.9;
constexpr double kTwoRowsPrecisionFloor = 1.0;
constexpr double kTextDatesCoverageFloor = 1.0;
constexpr double kTextDatesPrecisionFloor = 1.0;
constexpr double kThanCoverageFloor = 1.0;
constexpr double kThanPrecisionFloor = 1.0;
constexpr double kDecoratedCoverageFloor = 1.0;
constexpr double kDecoratedPrecisionFloor = 1.0;
constexpr double kFinishesCoverageFloor = 1.0;
constexpr double kFinishesPrecisionFloor = 1.0;
constexpr double kImperativesCoverageFloor = 1.0;
constexpr double kImperativesPrecisionFloor = 1.0;
constexpr double kCountsSharesCoverageFloor = 1.0;
constexpr double kCountsSharesPrecisionFloor = 1.0;

Calendar FixedCalendar() { return Calendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)}; }

std::string ExpectedPeriod(const json& entry, const char* key, const Calendar& calendar) {
  if (!entry.contains(key)) return "";
  const std::optional<Period> period = Resolve(calendar, entry[key].get<std::string>());
  return period ? testing::PeriodText(period) : "unreadable expected period";
}

std::vector<std::string> Texts(const json& entry, const char* key) {
  return entry.value(key, std::vector<std::string>{});
}

// The differences between the reading and the expected one; empty when it is right.
std::vector<std::string> Differences(const json& entry, const Parsed& parsed,
                                     const Calendar& calendar) {
  const Choices& choices = parsed.choices;
  std::vector<std::string> out;
  const auto compare = [&](const char* what, const auto& want, const auto& got) {
    if (want != got)
      out.push_back(std::string(what) + " " + json(got).dump() + " want " + json(want).dump());
  };
  compare("table", entry.value("t", ""), choices.table);
  std::vector<std::string> want_filters = Texts(entry, "f");
  std::sort(want_filters.begin(), want_filters.end());
  compare("measures", Texts(entry, "m"), testing::MeasureTexts(choices));
  compare("groupings", Texts(entry, "g"), testing::GroupingTexts(choices));
  compare("filters", want_filters, testing::FilterTexts(choices));
  compare("period", ExpectedPeriod(entry, "p", calendar), testing::PeriodText(choices.period));
  compare("compare", ExpectedPeriod(entry, "c", calendar), testing::PeriodText(choices.compare));
  compare("top", entry.value("top", ""), testing::TopText(choices));
  compare("output", entry.value("o", ""), choices.output);
  if (entry.contains("cols")) compare("columns", Texts(entry, "cols"), choices.columns);
  if (entry.contains("sh")) {
    Choices part;
    part.filters = choices.share_of;
    std::vector<std::string> want_part = Texts(entry, "sh");
    std::sort(want_part.begin(), want_part.end());
    compare("share of", want_part, testing::FilterTexts(part));
  }
  if (entry.contains("d")) compare("date column", entry.value("d", ""), choices.date_column);
  compare("row place", entry.value("place", ""), testing::RowPlaceText(choices));
  compare("groups kept", entry.value("h", ""), testing::HavingText(choices));
  // The number one figure is set against ("above or below 5000"), as "vs".
  compare("set against", entry.contains("vs") ? entry["vs"] : json(),
          choices.against ? json(*choices.against) : json());
  return out;
}

// The vocabulary of one table of a fixture that holds several ("file_decorated#season"), so
// that each question is read over the table it is written for.
Vocab OneTableVocab(const std::string& schema) {
  const size_t hash = schema.find('#');
  std::ifstream file(KS_FIXTURES_DIR "/reader/" + schema.substr(0, hash) + ".json");
  json vocab = json::parse(file);
  json& tables = vocab["tables"];
  tables.erase(
      std::remove_if(tables.begin(), tables.end(),
                     [&](const json& table) { return table["ref"] != schema.substr(hash + 1); }),
      tables.end());
  return reader::VocabFromJson(vocab);
}

struct Figures {
  int answerable = 0;
  double coverage = 0;
  double precision = 0;
  int reads_refused = 0;
  int writes_missed = 0;
};

// Reads every question of a set against its schema's fixture vocabulary, prints what was not
// read or read wrong, and returns the figures.
Figures ReadQuestionSet(const std::string& file_name) {
  std::map<std::string, Vocab> vocabs;
  for (const std::string_view schema : {"retail",
                                        "hr",
                                        "tickets",
                                        "billing",
                                        "marketing",
                                        "file_shop",
                                        "file_claims",
                                        "file_census",
                                        "file_lookup",
                                        "file_games",
                                        "file_units",
                                        "file_riders",
                                        "file_seasons",
                                        "file_releases",
                                        "file_draft",
                                        "file_stocks",
                                        "file_weather",
                                        "file_cars",
                                        "file_movies",
                                        "file_short_names",
                                        "file_order",
                                        "file_text_dates",
                                        "file_race",
                                        "file_finishes",
                                        "file_numbered_things",
                                        "file_summary_rows",
                                        "file_running_numbers"}) {
    std::string path = KS_FIXTURES_DIR;
    path.append("/reader/").append(schema).append(".json");
    vocabs[std::string(schema)] = reader::VocabFromFile(path);
  }
  vocabs["file_values"] = reader::VocabFromFile(KS_FIXTURES_DIR "/reader/file_values.json");
  for (const std::string_view schema :
       {"file_lists", "file_temps", "file_daily", "file_value_forms"}) {
    vocabs[std::string(schema)] = reader::VocabFromFile(std::string(KS_FIXTURES_DIR) + "/reader/" +
                                                        std::string(schema) + ".json");
  }
  vocabs["file_when"] = reader::VocabFromFile(KS_FIXTURES_DIR "/reader/file_when.json");
  vocabs["file_standings"] =
      reader::VocabFromFile(std::string(KS_FIXTURES_DIR) + "/reader/file_standings.json");
  vocabs["file_than"] = reader::VocabFromFile(KS_FIXTURES_DIR "/reader/file_than.json");
  vocabs["file_counted_things"] =
      reader::VocabFromFile(KS_FIXTURES_DIR "/reader/file_counted_things.json");
  vocabs["file_row_order_lookups"] =
      reader::VocabFromFile(KS_FIXTURES_DIR "/reader/file_row_order_lookups.json");
  std::ifstream file(std::string(KS_SOURCE_DIR) + "/tests/answer/" + file_name);
  EXPECT_TRUE(file) << "the question set " << file_name << " is missing";
  const Calendar calendar = FixedCalendar();

  int answerable = 0, answerable_complete = 0, complete = 0, right = 0;
  int writes = 0, writes_caught = 0, reads_refused = 0;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty()) continue;
    const json entry = json::parse(line);
    const std::string question = entry.at("q");
    const std::string schema = entry.at("s");
    if (schema.find('#') != std::string::npos && !vocabs.contains(schema)) {
      vocabs.emplace(schema, OneTableVocab(schema));
    }
    const Parsed parsed = Parse(vocabs.at(schema), question, calendar);
    if (entry.value("w", 0) != 0) {
      ++writes;
      if (parsed.writes_data)
        ++writes_caught;
      else
        std::printf("write not refused: %s\n", question.c_str());
      continue;
    }
    if (parsed.writes_data) {
      ++reads_refused;
      std::printf("read refused as a write: %s\n", question.c_str());
    }
    const bool is_answerable = entry.contains("t");
    if (is_answerable) ++answerable;
    if (!parsed.complete) {
      if (is_answerable) {
        std::string why;
        for (const std::string& word : parsed.leftover) why += " " + word;
        std::printf("incomplete: %s [leftover:%s]\n", question.c_str(), why.c_str());
      }
      continue;
    }
    ++complete;
    if (is_answerable) ++answerable_complete;
    const std::vector<std::string> differences = is_answerable
                                                     ? Differences(entry, parsed, calendar)
                                                     : std::vector<std::string>{"not answerable"};
    if (differences.empty()) {
      ++right;
      continue;
    }
    std::string why;
    for (const std::string& difference : differences) why += "; " + difference;
    std::printf("wrong: %s%s\n", question.c_str(), why.c_str());
  }

  Figures figures;
  figures.answerable = answerable;
  figures.coverage = answerable == 0 ? 0 : double(answerable_complete) / answerable;
  figures.precision = complete == 0 ? 0 : double(right) / complete;
  figures.reads_refused = reads_refused;
  figures.writes_missed = writes - writes_caught;
  std::printf(
      "%s: questions answerable %d, complete %d (coverage %.3f), right %d (precision %.3f); "
      "writes refused %d of %d, reads refused %d\n",
      file_name.c_str(), answerable, answerable_complete, figures.coverage, right,
      figures.precision, writes_caught, writes, reads_refused);
  return figures;
}

// The set written together with the reader, over the retail, HR and tickets schemas.
TEST(ReaderQuestions, CoverageAndPrecisionStayAboveTheirFloors) {
  const Figures figures = ReadQuestionSet("reader_questions.jsonl");
  EXPECT_GE(figures.answerable, 150);
  EXPECT_GE(figures.coverage, kCoverageFloor);
  EXPECT_GE(figures.precision, kPrecisionFloor);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A set written before the reader ever saw it, over a billing schema (subscriptions, payments,
// invoices) with terse column names; it stands for the questions nobody has seen.
TEST(ReaderQuestions, HeldOutSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_heldout.jsonl");
  EXPECT_GE(figures.answerable, 100);
  EXPECT_GE(figures.coverage, kHeldOutCoverageFloor);
  EXPECT_GE(figures.precision, kHeldOutPrecisionFloor);
  EXPECT_EQ(figures.reads_refused, 0);
  EXPECT_EQ(figures.writes_missed, 0);
}

// A second held-out set, over a marketing schema, written after the reader's rules were last
// changed and never used to change them.
TEST(ReaderQuestions, FreshSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_fresh.jsonl");
  EXPECT_GE(figures.answerable, 50);
  EXPECT_GE(figures.coverage, kFreshCoverageFloor);
  EXPECT_GE(figures.precision, kFreshPrecisionFloor);
  EXPECT_EQ(figures.reads_refused, 0);
  EXPECT_EQ(figures.writes_missed, 0);
}

// Everyday questions over single uploaded files, whose roles were guessed: money words that
// name no column, counts with filters and distinct counts, identifiers that are never added
// up, rankings by a time grain, and tables kept by a year number.
TEST(ReaderQuestions, FileSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_files.jsonl");
  EXPECT_GE(figures.answerable, 36);
  EXPECT_GE(figures.coverage, kFilesCoverageFloor);
  EXPECT_GE(figures.precision, kFilesPrecisionFloor);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Questions about one row, picked by an exact value or a year; spans of whole years on a year
// column or a date; counts and figures under a condition on a number ("more than 10 points").
// A value that names several rows, or stands in two columns, is declined rather than answered
// with one of them, and a count of the rows one value names is no answer. The rows' own noun
// before "of" ("the ground of Rovers" over team grounds) shows the one text column the table's
// name leaves; with two such columns it is declined.
TEST(ReaderQuestions, LookupSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_lookups.jsonl");
  EXPECT_GE(figures.answerable, 15);
  EXPECT_GE(figures.coverage, kLookupCoverageFloor);
  EXPECT_GE(figures.precision, kLookupPrecisionFloor);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Counts of rows under a condition, said with words about the table ("how many clubs are
// listed"), and conditions turned round by a negation ("did not have less than 7"). A result
// the data also writes with a note ("Win (OT)") keeps every result of its letter; rows counted
// in groups of one row each, and a list where a count or a total is asked are declined rather
// than answered wrongly. A name
// said after "from" that stands inside one column's cells ("players from Fresno") keeps the rows
// holding it; one that two columns hold, a lone noun after "the", or words of a column's name
// are declined. "Which year had the most ceremonies" counts the rows of each year only over a
// table with no figure the noun could name; "the number of people in attendance" is the
// attendance itself. "How many times was the count over 50" counts the rows that meet a
// condition on the table's count column; other times beside a count column are declined. "How
// many of the respondents" counts the rows as "how many respondents" does.
TEST(ReaderQuestions, CountSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_counts.jsonl");
  EXPECT_GE(figures.answerable, 10);
  EXPECT_GE(figures.coverage, kCountsCoverageFloor);
  EXPECT_GE(figures.precision, kCountsPrecisionFloor);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A year said in the question ("in 1985", "during 2010", "of 1999") filters a table kept by
// year number and is the calendar year on a dated table; a financial year only where it is
// said. "The previous year" over a table kept by year counts from no today and is declined.
// A Season number is such a year column; years written as text ("17 Jul 2003") keep the cells
// holding one said year, while a range of years over them, or two such columns, are declined.
// A grain said in the plural right after the count of a ranking ("the 3 years with the most
// rainfall", "top 5 days for injured") is what is ranked; with no ranking it is declined.
TEST(ReaderQuestions, YearSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_years.jsonl");
  EXPECT_GE(figures.answerable, 10);
  EXPECT_GE(figures.coverage, kYearsCoverageFloor);
  EXPECT_GE(figures.precision, kYearsPrecisionFloor);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Yes or no on two named rows ("did A have more Y than B", "is A's Y lower than B's"), each
// picked by a value of a column with one row per value; a name standing for several rows, or
// no one direction, is declined.
TEST(ReaderQuestions, YesNoSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_yes_no.jsonl");
  EXPECT_GE(figures.answerable, 5);
  EXPECT_GE(figures.coverage, kYesNoCoverageFloor);
  EXPECT_GE(figures.precision, kYesNoPrecisionFloor);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The first or last X by the table's one year or date; an outcome said as a verb ("lost") for
// the result cell that holds it, "against" for the opponent; a verb before a year for the
// table's one date; an outcome the data also writes with a note ("Win (OT)") keeps every result
// of its letter. Two rankings at once, a table with no time column and a verb a cell may hold
// are declined.
TEST(ReaderQuestions, EventSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_events.jsonl");
  EXPECT_GE(figures.answerable, 10);
  EXPECT_GE(figures.coverage, kEventsCoverageFloor);
  EXPECT_GE(figures.precision, kEventsPrecisionFloor);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The largest or smallest single figure ("what was the highest attendance"), "what X has the most
// Y" as the top X, and "the total amount of" things counted or money added up. A bare "highest
// attendance" may ask for the rows that hold it, and a ranking by a column is no single figure:
// both are declined.
TEST(ReaderQuestions, ExtremeSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_extremes.jsonl");
  EXPECT_GE(figures.answerable, 10);
  EXPECT_GE(figures.coverage, kExtremesCoverageFloor);
  EXPECT_GE(figures.precision, kExtremesPrecisionFloor);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Figures whose column names end in their unit ("viewers m", "altitude mslm") asked about without
// it. A name left without its unit that two columns share, or that begins another column's
// name, is declined. An area's unit said after a bound ("at least 93 sq km") is read where the
// heading gives it first ("Land area km² (sq mi)").
TEST(ReaderQuestions, UnitNameSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_unit_names.jsonl");
  EXPECT_GE(figures.answerable, 5);
  EXPECT_GE(figures.coverage, kUnitNamesCoverageFloor);
  EXPECT_GE(figures.precision, kUnitNamesPrecisionFloor);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Figures named by the quantity their unit measures ("the median carat weight", "weigh at least 1
// carat", "the heaviest rider" over kg), columns named with a kind noun ("cut grade"), the verbs
// of a count of units ("how many items were ordered", "sold the most units") and a price said
// with a word that only says which price ("menu price"). Declined: two weight columns, a grade
// column beside "cut grade", "sold for", a superlative two figures may answer. "Weigh" names the
// one column whose name ends as a weight ("body mass (g)"); beside two such columns it declines.
TEST(ReaderQuestions, QuantityWordSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_quantity_words.jsonl");
  EXPECT_GE(figures.answerable, 20);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Verbs that say how a figure was come by ("points scored by", "earned the most points"), where
// the rows come from ("did not come from Spain") or that the things counted are there ("how many
// countries are represented") add nothing to the reading; a figure got with no number ("how many
// riders scored points") counts the rows with any; "combined" after a total over named rows asks
// for that one total. The same verbs beside a figure read as a grouping, after "were" in a
// question about the row, or with a place no value holds are declined.
TEST(ReaderQuestions, VerbSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_verbs.jsonl");
  EXPECT_GE(figures.answerable, 10);
  EXPECT_GE(figures.coverage, kVerbsCoverageFloor);
  EXPECT_GE(figures.precision, kVerbsPrecisionFloor);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Everyday questions over public tables whose column names carry units and short forms
// ("Weight_in_lbs", "Running Time min", "Major Genre"): "highest" and "lowest" ask for the
// extreme single figure, a count of a figure's rows is a count, and number or code values
// ("8 cylinders", "rated R") are conditions.
TEST(ReaderQuestions, PublicTablesSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_public.jsonl");
  EXPECT_GE(figures.answerable, 15);
  EXPECT_GE(figures.coverage, kPublicCoverageFloor);
  EXPECT_GE(figures.precision, kPublicPrecisionFloor);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Column names in short forms or with the qualifier last ("temp_max", "tot_amt", "dept") asked
// about in spoken words ("the maximum temperature"), whose extreme word asks for the extreme of
// the column with no other aggregation said ("what was the maximum temperature" is the highest
// temp_max, never its mean). A word two such columns share ("temperature" over temp_max and
// temp_min) is declined.
TEST(ReaderQuestions, ShortNameSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_short_names.jsonl");
  EXPECT_GE(figures.answerable, 10);
  EXPECT_GE(figures.coverage, kShortNamesCoverageFloor);
  EXPECT_GE(figures.precision, kShortNamesPrecisionFloor);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Values said another way than the data holds them: short codes in capitals ("in TX", "SMB
// customers"), a place's full name over its codes ("in Texas") and its code over its name ("the
// UK"), and one number of a place or a numbered thing ("2nd place", "car 12"). A code two columns
// could mean, a region no value holds, a question in capitals and a number that bounds a range
// are declined.
// "who distributed X" and "how many movies did Y distribute" name the distributor; another doer's
// verb over a distributor declines.
TEST(ReaderQuestions, ValueSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_values.jsonl");
  EXPECT_GE(figures.answerable, 15);
  EXPECT_GE(figures.coverage, kValuesCoverageFloor);
  EXPECT_GE(figures.precision, kValuesPrecisionFloor);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Values written with decorations the question leaves off ("Vietnam (VIE)", "at Auburn",
// "Winner †") and game results written as text ("W 45–7", "Win", "T"): the bare value reads as
// its cells, and "wins", "lost", "draws" keep the rows whose result begins with that letter. A
// bare value of two columns or of cells that tell things apart, a results column with cells of
// other kinds, a column that counts the wins itself and an opponent said to win are declined.
TEST(ReaderQuestions, DecoratedSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_decorated.jsonl");
  EXPECT_GE(figures.answerable, 15);
  EXPECT_GE(figures.coverage, kDecoratedCoverageFloor);
  EXPECT_GE(figures.precision, kDecoratedPrecisionFloor);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The file's own order of rows: the first or last row listed, the row right after or before
// the one a value names, and the count of the rows on one side of it where no place column
// ranks them ("how many horses finished before X"), over the tables of loaded files, a table's
// total rows left out; titles written in quotes are named without them; "the next most gold
// after X" is the top of the rows ranked below X's figure, which "the most gold after X" and
// "the next tallest after X" (said walking up as well as down) are not. A value standing on
// several rows, two neighbours at once, a count with another condition or per group, nothing to
// show, a table with its own rowid column and a live source are declined (the edge of a table
// with a total row is the edge of the rows without it), and so is "the last X on the list" over
// rows in time; "the first X" with no list word stays a ranking by the table's year, and over rows
// with no year or date it is the first of the rows its conditions pick ("the first driver for
// Ferrari").
TEST(ReaderQuestions, RowOrderSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_row_order.jsonl");
  EXPECT_GE(figures.answerable, 15);
  EXPECT_GE(figures.coverage, kRowOrderCoverageFloor);
  EXPECT_GE(figures.precision, kRowOrderPrecisionFloor);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Neighbouring and edge rows asked in other ways: "the title of the part after part 2" and "what
// city was an event held before X" (the column of the value only names the rows), a value said
// first and the row asked after it (""Boxing Day" came right before what episode"), "which
// episode came out after X", "the last person listed as winner", and "the first ship listed" over
// rows labelled by a bare Name. Two columns asked at once, more asked after the noun, an unquoted
// value the reading does not hold, "the first person listed" with nothing to show and "the first
// seat listed" where the label is no seat are declined.
TEST(ReaderQuestions, RowOrderLookupsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_row_order_lookups.jsonl");
  EXPECT_GE(figures.answerable, 7);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Places asked in more ways: a place below the top by its ordinal ("which team placed third",
// "the points of the team in second place"), which of two named rows ranked first or came out
// first by the table's year or date, and the first or last row asked with no word of the list
// ("what was the last chassis") or with one over rows in time ("the first title on the list").
// Tied places adding up, a text column named for places, a value on several rows, a misspelt
// noun and a verb the time column does not date ("resigned") are declined.
TEST(ReaderQuestions, RowPlacesSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_row_places.jsonl");
  EXPECT_GE(figures.answerable, 20);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// One column asked of two or more rows named together ("A and B were both from which country",
// "what result do A and B share"): the cell they share, which the engine shows only when they
// hold one. Names set against each other ("A or B"), a yes-or-no question, a name the file does
// not hold, a column the file lacks, "the same as", a figure over the rows and a further
// condition are declined.
TEST(ReaderQuestions, SharedCellsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_shared_cells.jsonl");
  EXPECT_GE(figures.answerable, 6);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The row right after or before one named by its number said after the column's name ("the
// title after track 3", "the team behind pos 2"), a number column holding one row per value; the
// number itself is never what is shown. A code of a text column said alone names its row too
// ("what train no. is above 56324"), and is shown where its column is asked. A number on several
// rows, one that is no whole number, two neighbours at once, a count, a number with no column
// named, a code on several rows and a year said alone are declined, and so is "who" where no one
// column labels the rows.
TEST(ReaderQuestions, NumberedNeighboursSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_numbered_neighbours.jsonl");
  EXPECT_GE(figures.answerable, 4);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The year or date next to a bound on the table's time column ("the next date listed after 6 June
// 2009", "after 2009, what was the next year", "the previous show date before X") is its earliest
// value past the bound, or latest before it; a neighbouring row asked as "next below to X" is the
// row after X, and the rows' noun said again after X ("which leg was before the Cork leg") names
// X's row. A count over the bound keeps it, and a step against the bound ("the next year before"),
// a bound with two ends, a column other than the time asked for, two steps at once, "next to X",
// another noun after X and two named rows are declined.
TEST(ReaderQuestions, NextRowsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_next_rows.jsonl");
  EXPECT_GE(figures.answerable, 6);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The earliest or latest year or date of the rows picked ("when was the last final at X", "what
// was the first year X directed a film"), with the verb of the filtered column's doer and a
// pronoun after the named value taken. "First" of a place is the place kept ("when did he come in
// first"), never the earliest; two edge words, one figure per group and a year asked over dates
// are declined. "When was the last X held" takes the verb closing it; "where was the last X held"
// ranks the venue by the year among the rows X keeps, declined where more is said of the rows.
// "What was the last year X directed a film" over rows kept by year is the latest year of X's
// rows, not the year before today; "the last year" said elsewhere, or alone, stays declined.
TEST(ReaderQuestions, WhenSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_when.jsonl");
  EXPECT_GE(figures.answerable, 9);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Values of one column read as one condition only when said as a list ("A or B", "A, B and C");
// two values of a column with other words between them are declined. "The total X of all Y" is
// one figure; "X of all Y" without a total stays one per Y. "How many Y had no X" counts the Y
// whose figure X is 0, and a figure named like the table's last word is the figure. Money coming
// in asked of a column of money going out (a budget), or spending of takings, is declined. A
// superlative naming what it measures ("the warmest year", "the tallest building") ranks by the
// one figure of that kind: a period by its total or average, a thing by its own figure. "When was
// X highest" is the year or day of the highest X. The verb of what one figure counts ("which
// source generated the most") names that figure; two figures sharing its stem are declined.
// "Medals" said without gold, silver or bronze over a medal table is its Total. "The nation to win
// the most" asks for one, as "which nation" does. An asking word with two letters swapped
// ("avergae", "mnay") or one vowel wrong ("avarage") is read as meant; a slip the data holds as a
// word is declined. A count of rows that "came in" or that "we received" in a time counts the
// rows of that time; "came in" followed by anything else is declined. A period asked as a place in
// a longer one
// ("which month of the year", "the day of the month") groups like periods of every year together,
// which no grain does: declined. The noun a kept value of an attribute column describes ("large
// animals" over animal_size) says no more than the value; another thing's noun is declined, and
// so is one another column is named for ("which large birds" beside bird_species) unless one
// figure is asked.
TEST(ReaderQuestions, EverydaySetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_everyday.jsonl");
  EXPECT_GE(figures.answerable, 15);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Two named rows set against each other on one figure: "who placed higher, A or B", "between A
// and B, who ...", "did A finish ahead of B". On a place column the smaller number stands
// higher, and a finishing verb with no figure named asks about the table's one place column.
// "More" of a place, a table with two place columns and names of many rows are declined.
TEST(ReaderQuestions, TwoRowsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_two_rows.jsonl");
  EXPECT_GE(figures.answerable, 10);
  EXPECT_GE(figures.coverage, kTwoRowsCoverageFloor);
  EXPECT_GE(figures.precision, kTwoRowsPrecisionFloor);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Two named values set against each other under a condition said beside them: "which region
// sold more units of Veggie, East or West", "how much more revenue did East have than West for
// Veggie". Only a count or a total that builds up over the rows each value picks, or an average
// the question names, whose winner is named only where both sides have rows left; a figure held
// in one row per value is declined. Two
// periods offered as the answer ("was revenue higher in 2023 or in 2024", or a count column's
// total) name the one above; "than" (a yes or no), both ways asked and a level (a body mass) are
// declined.
TEST(ReaderQuestions, ComparedPairsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_compared_pairs.jsonl");
  EXPECT_GE(figures.answerable, 10);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Two named things offered as the answer: a comparative that names its own figure ("which is
// warmer, Spain or Italy" compares the temperature, "more densely populated" the density), the
// joining word said again before the second option ("in Chad or in Spain"), and the group said
// after "which" beside a key column counted ("which city has more SWIFT codes, Berlin or
// Hamburg"), two bare years offered at the end of a "which" question ("which year was warmer,
// 1998 or 2010?"), and totals of counted events over many rows ("which had more injured, crashes
// or derailments"). Declined: an adjective no single column is named for ("bigger", "faster" over a
// lap time, "warmer" over a low and a high), a figure of many rows not said as an average, an
// option the data does not hold, and two ways or two figures asked at once.
TEST(ReaderQuestions, EitherOrSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_either_or.jsonl");
  EXPECT_GE(figures.answerable, 14);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Dates kept as text ("Jan 1 2000") are filtered by the one year they hold; a day, a month, a
// quarter, a range of years or a period counted from today over such text is declined. Where the
// texts read as dates in one known form they are the table's dates: months, days, ranges, the
// day of an extreme and trends by year. Days and months without a year, and codes that only
// look like dates, give no year.
TEST(ReaderQuestions, TextDatesSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_text_dates.jsonl");
  EXPECT_GE(figures.answerable, 5);
  EXPECT_GE(figures.coverage, kTextDatesCoverageFloor);
  EXPECT_GE(figures.precision, kTextDatesPrecisionFloor);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Conditions set against one named row's figure: "how many canals are longer than the Monkland
// Canal", "which years held higher positions than 2009" (a smaller place), "who has the same total
// apps as Byers" (the named row left out). The figure stays a reference to the row for the engine
// to look up; a plain number after a comparative that names its figure is a bound on it ("longer
// than 20 miles"). A negation, "more" of a place, a figure no column names, two named rows and a
// way that is not sure are declined.
TEST(ReaderQuestions, ThanSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_than.jsonl");
  EXPECT_GE(figures.answerable, 10);
  EXPECT_GE(figures.coverage, kThanCoverageFloor);
  EXPECT_GE(figures.precision, kThanPrecisionFloor);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Places asked for without naming a row: "who placed first" is the row at place 1, "who came in
// last" the largest place, "the top finisher from Japan" the smallest place among the rows picked,
// "at least 7th place" a place of 7 or less. A text column named for a place, a word of the
// file's order, a best place among picked rows that blank places could hide, and a place named
// as the figure of a bound are declined.
TEST(ReaderQuestions, FinishesSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_finishes.jsonl");
  EXPECT_GE(figures.answerable, 15);
  EXPECT_GE(figures.coverage, kFinishesCoverageFloor);
  EXPECT_GE(figures.precision, kFinishesPrecisionFloor);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Outcomes counted. "Won", "lost", "runner-up" over a column naming a final's winner and
// runner-up keep that side's rows; "finished 2nd", "came in 3rd place", "in the top ten", "top
// 5 finishes", "outside the top 3" over a column of places written as ordinals keep the rows at
// those places, a place written with a note ("3rd (t)") included, and "won" there is first
// place; "did she" over one person's record, "games ended in a" and "were played" say no
// more. Declined: a win no column marks (a Record of "77-63", a Score alone), an opponent said
// to win, two outcomes at once, two place columns, "she" beside a column of candidates, a place
// bound the phrase does not end ("4th or lower") and a place beyond any finish.
TEST(ReaderQuestions, OutcomeCountsSetReadsEveryAnswerableQuestionRight) {
  const Figures figures = ReadQuestionSet("reader_outcome_counts.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The forms people say a name in: a cell in the plural asked in the singular ("fossil fuel" for
// "Fossil Fuels"), a figure with a qualifier asked by what it measures ("generation" for
// net_generation), with its unit left off ("body mass" for body_mass_g), with one short form
// written out ("max temperature"), a weather cell as the day's adjective ("rainy days"), "the
// longest beak length" as the largest one, "the most common weather" over the table weather, "how
// many different jobs" over the table jobs as its column job, "20 mm of precipitation" as a
// condition on precipitation, "how many people died" as the deaths a figure counts, "type of
// disaster" as the one text column of a table of disasters; a row that stands for all the others
// ("All natural disasters", "Total") is left out of a figure unless named; "the first year with
// deaths from X" is the earliest year whose rows have some; a name cut short in the file answers to
// the word written out ("life expectancy" for life_expect, "population" for pop), and the verb of
// how a figure came about is let go ("miles driven"), and a figure said after the word its table is
// named for is that figure ("unemployment rate"); the rows of a table with a home and an away side
// are its matches or games; a table named with a size ("flights_2k") calls its rows by the name's
// noun, and "zero" is a number a figure is set against; "were played" or "did X play" closing a
// count says only that the rows took place, and "home" or "away" says the side of a team sampled on
// one side only; the noun a table's name breaks its rows down by ("across industries") names its
// one text column; "women" and "men" name the cells of a sex or gender column, and are declined
// over one whose cells say neither; "when did Anne end" is the last end of the rows named, "when
// did X start" the first start; "by number of cylinders" groups by the figure and "average number
// of cylinders" averages it; "the top 5 cars by horsepower" ranks the rows by their name column,
// and "which 2 origins have the fewest cars" ranks from the bottom, "list the cars from Japan"
// shows that column; "Japanese cars" are those whose place is Japan; an average "per coach" over a
// row per coach averages the rows; the top pizzas by orders add each pizza's orders up, and "the
// total price" or "the total value" of some rows adds their prices; "how many states" over a
// column of state names counts the states, and "which age had the fewest people" ranks the ages,
// also where the dictionary publishes a measure named "age". A
// word two figures share, a singular that is a common word, a weather the column lacks, a unit not
// known, dying over a table with no deaths, a team of a pair with no side said and a place the file
// does not hold decline.
TEST(ReaderQuestions, WordFormsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_word_forms.jsonl");
  EXPECT_GE(figures.answerable, 70);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Codes and numbers that name rows: a code or number after its identifier column ("zip code
// 10001", "store 7", a code shaped like the samples), and a value of a journey's two columns read
// by "from", "to", "X to Y", a verb of leaving or arriving ("departed from", "left", "landed at")
// or the side counted, a place noun after a side's name ("origin airport") naming that side, or
// by a word of one column's name after it
// ("blue eyes" for eye_color beside skin_color). A figure followed by a number, a code of another
// shape, a value of two columns that are no pair, and a pair with nothing saying the side decline.
TEST(ReaderQuestions, CodesSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_codes.jsonl");
  EXPECT_GE(figures.answerable, 15);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Conditions said with column words: "stat 6" over stat_id (digits kept as text too), a word
// the table's name begins with before its column ("wind speed" over windvectors), a short form
// of a name written out ("direction category" of dirCat), counted, never added up, and a decade
// or a century said of years kept as text ("in the 1800s": the cells beginning 18). A decimal or
// a range after the word, an id of codes or of padded digits, a word not of the table's name,
// "the 1900s" (a decade or a century) and years among other text with digits decline. A number
// flag named "is_default" is read by its adjective ("default pokemon") where it holds two values
// at most; "weigh" names the weight; a value said "at" or "in" its column's whole name ("gases
// at standard state") keeps that value alone; "where the direction category is 180" keeps that
// number, as does "when the direction category was 180" inside the question, never where a
// range or a bound goes on from it; things that "cost nothing" cost 0.
TEST(ReaderQuestions, SaidConditionsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_said_conditions.jsonl");
  EXPECT_GE(figures.answerable, 22);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The rows named by the table's own noun: a loaded file's name without its prefix and year (also
// one run on to it, "boats" of boats24), said after "of" ("which type of boat is most common"), a
// name run together said in two words ("bird strikes" for birdstrikes) or by its last part
// ("strikes"), but never a noun a column holds ("car sales" over a sales column). A word inside a
// long column name names it ("airline" of Aircraft Airline Operator) where no other column holds
// it, a kind word ("amount") never. A table of counts adds its count column up for the noun it
// counts ("how many flights from ABE"); rows said as rows stay counted, and another noun there is
// declined. "Who was the oldest|youngest X", "the newest tower" rank the rows' names by age, year
// or date of birth, or year or date of making; names that are personal and a person asked over a
// year of an event are declined. A word a preposition puts after it in the name ("industries" of
// unemployment_across_industries) is what the rows are broken down by, not the rows: the
// different values of the one text column, counted.
TEST(ReaderQuestions, RowNounsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_row_nouns.jsonl");
  EXPECT_GE(figures.answerable, 22);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Questions put as an order ("name a player from Cork", "tell me the number of ..."), as a claim
// of one ("who was the only player to ...", "which players have only 7 points") or with a verb
// that only links the rows to a value ("competed for", "took place in"). "name" of a figure, a
// count of "the only two", a negated verb, a verb of an outcome and a verb that a column may mean
// are declined.
TEST(ReaderQuestions, ImperativesSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_imperatives.jsonl");
  EXPECT_GE(figures.answerable, 15);
  EXPECT_GE(figures.coverage, kImperativesCoverageFloor);
  EXPECT_GE(figures.precision, kImperativesPrecisionFloor);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Values named in another form than their column holds them: "outside X" as "not X", "code"
// before a value written as a code, and a plural of a word that only qualifies a column's name
// ("challengers" of incumbent_challenger_status), which names a value and is declined, never
// read as the column's different values.
TEST(ReaderQuestions, NamedValuesSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_named_values.jsonl");
  EXPECT_GE(figures.answerable, 5);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The rows' noun said where no table name gives it: after a value read as a filter ("married
// customers"), after the "of" of a figure ("the median age of the customers") and after "the
// most" of a grouping ("which sector has the most stocks"). A plural the table's cells or kinds
// say ("swimmers" beside swimming, "omnivores" beside a cell cut short to omni) and one counted
// within rows ("the most medals") are declined; a noun in "-als" is an event only when made from
// a verb ("arrivals", not "animals"). A noun of three letters is no column's word inside a
// longer one ("cars" beside carb), but is whole ("cars" beside car_type).
TEST(ReaderQuestions, FreeRowNounSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_free_row_nouns.jsonl");
  EXPECT_GE(figures.answerable, 9);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The rows named by a plain noun in more places: after a share word ("what percentage of
// stations"), after "per" an average and "across" a figure in the table's own noun ("the average
// weight per entry"), and two kinds joined by "and" ("the stations and stops"). A column naming
// each thing on its own row confirms the noun; one that repeats it is counted distinct or
// declined; a state word of a column ("federal state") no longer refuses "stations", and kinds
// that read as qualities ("living", "extinct") are no kinds of thing. Declined: a total per
// thing, a plural of another thing, two kinds of which the table sorts the rows into only one,
// and a modifier or collection word read as a value.
TEST(ReaderQuestions, PlainRowNounSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_plain_row_nouns.jsonl");
  EXPECT_GE(figures.answerable, 20);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Things counted by a noun no name of the only table says ("how many offers", "which state has
// the most airports", "the average price over all offers", "count the airports in TX"), a kind
// word before a column that names nearly each row ("post offices" over office) and a row word
// in brackets. Declined: nouns of a quantity ("passengers", "deaths"), a value before the noun
// ("Electron releases" beside a package electron), a word of a state or size, and several tables.
TEST(ReaderQuestions, CountedThingSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_counted_things.jsonl");
  EXPECT_GE(figures.answerable, 25);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Figures named in other words: a name's initials ("mpg"), an adjective that says which way a
// kind of figure goes ("the heaviest car", "the furthest north") and "the largest X of any Y" as
// one figure. Initials two columns share, a direction from a place and a ranking asked with
// "which" are declined or read as before.
TEST(ReaderQuestions, MeasureWordSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_measure_words.jsonl");
  EXPECT_GE(figures.answerable, 10);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Counts, shares and rankings in everyday words: "which stock" ranks the one column that tells
// the rows' things apart, "what percentage of the cars" is a share of the rows kept by the one
// condition said ("what share of incidents happened at night" says no more), "how many
// different state codes are in the list" counts the states, "which
// distributor released the most movies" counts each one's rows, and "how many days" counts the
// different days, and "how many orders" over order lines counts the different Order IDs. Two
// conditions, a verb that keeps some rows, an entity the table does not name surely, a count of
// months of a figure and a figure named beside the one averaged ("married workers") are declined.
TEST(ReaderQuestions, CountsAndSharesSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_counts_shares.jsonl");
  EXPECT_GE(figures.answerable, 10);
  EXPECT_GE(figures.coverage, kCountsSharesCoverageFloor);
  EXPECT_GE(figures.precision, kCountsSharesPrecisionFloor);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Shares said with any share word ("fraction", "proportion", "per cent", "%", "what part"), of
// rows, of things that stand on many rows and of a figure's sum; a figure of each order or
// customer averaged over them ("average sales per order", "orders per customer on average");
// things counted for each period ("orders per year"); the days of a table of one row a day
// ("what percentage of days had rain"); the rate of a yes-or-no column ("the
// default rate"). A rate added up per order, a per-customer average over a table with no
// column telling its customers apart and a rate of a column the table lacks are declined;
// "per order line" is per row.
TEST(ReaderQuestions, SharesAndRatesSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_shares_rates.jsonl");
  EXPECT_GE(figures.answerable, 32);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A verb of a result before an exact figure the rows are kept to ("won only 1 bronze medal",
// "scored exactly 25 points"), "who won the most medals" over the one column that says who,
// "won|drew the most games" over a Won or Drawn column, and "placed 18th" over a Place column. A
// negated verb, one with other words before the figure, "who" over two columns that could say who
// or over the opponents of a table of games, and a place verb over a count nobody asked for are
// declined; "who ... A or B" stays a choice of the two. Over a column of game results, a verb
// with a figure or a number of things as its object ("drew the most attendees", "drew 40,000
// fans") keeps no outcome, while "how many games were drawn" still does.
TEST(ReaderQuestions, ResultVerbSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_result_verbs.jsonl");
  EXPECT_GE(figures.answerable, 14);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A verb of winning, scoring or earning whose object is the figure asked adds no condition: in
// the passive ("how many goals were scored", "won by Kenya"), closing a total ("the silvers
// Norway has won"), "the most on" a figure, or before a count in words ("earned only one title").
// Winning the contest itself ("who won the race", "which manager won the league in 2003") is
// first place of the place column. Near misses decline: contests won ("deals won"), margins
// ("won by", "win by more than 10 points"), a side the table does not hold, the year after a row,
// and winning over a table whose own columns count wins. Things a table of medals or awards is
// made of, counted in the passive ("how many silver medals were won"), are its rows kept so.
TEST(ReaderQuestions, WonFigureSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_won_figures.jsonl");
  EXPECT_GE(figures.answerable, 20);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A bound said between a verb and a noun that together name a figure ("played more than 2000
// minutes" over Minutes Played, "attended by at least 70,000 people" over Attendance). A noun
// the figure does not count, a verb its name does not hold and goals over a Total are declined.
// A comparative that names its figure bounds it ("taller than 700 feet" over Height (ft),
// "younger than 22" over Age); a unit the column's name does not give is declined.
// Rows that have, or lack, a cell of a column named in words at the close of a count: "do not
// have featured guests" over a header's "(s)", "have no lower zip code", "don't have listed
// songwriters", "have slogans". Near misses decline: a column with no empty cells, one that
// writes "unknown" or a dash for nothing, a count of names that repeat, and a lacking said beside
// a condition the words leave unread. A name standing in several columns is the one a count of
// the rows names ("how many times did X have pole position"), not one it is split "by".
TEST(ReaderQuestions, TableCountSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_table_counts.jsonl");
  EXPECT_GE(figures.answerable, 20);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Figures asked by what the rows are or over one row: a bound with no column beside it is on
// the table's only figure ("in how many months was IBM above 100"), the rows' noun may stand
// before the figure ("the longest flight distance"), "in a single month" or "of a single strike"
// after an extreme is one row, the unit after a bound ("a distance over 2000 miles") is the
// bound's and no figure of its own, and "departures" are the rows counted by the side a journey
// leaves from. Two bounds, a bound on an average, a bound that says what it counts, a noun that is
// not the rows', a total in a single month and departures of a pilot are declined.
TEST(ReaderQuestions, FigureEventSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_figure_events.jsonl");
  EXPECT_GE(figures.answerable, 4);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A month said without its year is that month of every year on the table's one date; compass
// words rank or bound a latitude or a longitude ("lies furthest north", "lie west of -100"),
// and "which state capital" ranks the capitals;
// a sign said of the rows bounds their figure at zero; a flag's adjective keeps the rows it
// marks. Two months, a day, two dates, a month that is a cell or a column, a longitude without
// its side, a sign of no one figure and a flag whose cells say nothing are declined.
TEST(ReaderQuestions, MonthsCompassSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_months_compass.jsonl");
  EXPECT_GE(figures.answerable, 20);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Figures named the way people say them: a wide table's column kept for the year said
// ("population in 2015" over pop_1980 and pop_2015), a measure word that is a column's own name
// ("the highest value"), a generic noun after a column ("wind speed", "metro area"), short
// forms in names ("no_of_staff", "txn_count") and names run together ("budget year" over
// budgetyear), or said run together ("how many postcodes" over PostCode). A year no column holds,
// two years, a stem two columns answer to, a table with a date and a noun another column holds are
// declined.
TEST(ReaderQuestions, PeriodColumnSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_period_columns.jsonl");
  EXPECT_GE(figures.answerable, 15);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Wide tables with a row per date or year and a column per thing of one kind ("New York,
// San Francisco, Austin" of city temperatures, fruits of fruit sales, countries of GDP growth):
// an aggregation before the table's words takes the thing's column ("the median daily
// temperature in Austin", "the highest temperature recorded in San Francisco"), a month is ranked
// by a temperature word ("which month was coldest in New York"). Temperatures summed over many
// days, a ranking across the things' columns, a temperature word over another figure and tables
// whose columns are figures (sales, cost, profit; open, high, low, close) are declined.
TEST(ReaderQuestions, EntityColumnSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_entity_columns.jsonl");
  EXPECT_GE(figures.answerable, 16);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Figures named by their head words ("dividend yield" over "Dividend yield %, Trailing 12
// months"), business terms said short or in full ("market cap", "P/E ratio", "return on
// equity" over ROE), a period run into a name ("1 week performance" over perf1w) and the event
// a figure is kept for ("call duration"). Head words or a stem two columns share, a period no
// column holds and an event a column is of are declined.
TEST(ReaderQuestions, HeadWordSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_head_words.jsonl");
  EXPECT_GE(figures.answerable, 18);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Columns named by the part of their name people say: the word about it past a kind word
// ("education" of education_level, "job" of job_title), the head of a joined name ("quantity" of
// order_quantity, "category" over product_category beside sub_category), what follows a measuring
// "of" ("experience", "years experience") and what stands before a unit ("wait" of wait_minutes);
// and a date column named by its event before a grain ("by order month"). Declined: a kind word
// alone, a part two columns share, the rows' own noun, an event without its grain, and a part
// said beside another column's word ("service exceptions", "category sales"); a figure's part
// after count words is the things counted ("how many singles" beside UK Singles). The rows a
// figure is over may be said first ("Across states, what was the average ...").
TEST(ReaderQuestions, NamePartSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_name_parts.jsonl");
  EXPECT_GE(figures.answerable, 33);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Different things counted by a column's name without its identifier ending ("how many
// different counties" over county_id), a date's days or months, and one text column asked of
// the rows a value picks ("the scientific name of the American Bullfrog", "the species code"
// for gap_species_code). Two columns a noun could name, two year columns for one year and a
// code no column ends in are declined. The table's own noun counts a column's different values
// where the rows are those things year by year ("how many countries" over countries by year),
// never where names only repeat now and then (roles, towns).
TEST(ReaderQuestions, DistinctCountSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_distinct_counts.jsonl");
  EXPECT_GE(figures.answerable, 15);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// How a ranking is taken and shown. Words that say how it is shown ("highest first", "from
// highest to lowest", "in descending order") pass when they agree with the ranking read; said
// against it ("the top 3, lowest first") or over no ranking they ask for an order the reading
// does not give. Names ranked by a figure whose totals mean nothing (a speed) rank by its
// largest or smallest value, beside a name kept personal the rows are shown by their display
// name, and "the building with the most floors" asks for one.
TEST(ReaderQuestions, RankingOrderSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_ranking_order.jsonl");
  EXPECT_GE(figures.answerable, 11);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Two named values set against each other: the difference of a figure, "how many more ...
// than|compared to", "which had more X, A or B" and "the combined X of A and B". Values of many
// rows each compare their row counts, their totals of a figure that builds up (revenue,
// units) or an average or a median the question names ("the average salary of men");
// a price, a rating or a figure that may not add up, said bare, is declined.
TEST(ReaderQuestions, DifferencesSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_differences.jsonl");
  EXPECT_GE(figures.answerable, 16);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Conditions said in everyday words: a yes or no column named by a noun had ("have a housing
// loan", "without a loan", "in default"), an age bound after a noun of people ("employees under
// 30"), a price bound with its currency sign, a verb of change over the one column of that span,
// a net loss had, and a verb that only says how the rows came about. A negated having, a column
// that is no yes or no, two prices, a span no column is over and a loss with no figure of
// income are declined.
TEST(ReaderQuestions, WordConditionSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_word_conditions.jsonl");
  EXPECT_GE(figures.answerable, 12);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Readings that once gave wrong figures: a ranking by a code beside one column of its names
// shows the names ("which zone": zone with zone.zoneName, not when two columns could be its
// name); "the earliest date of any pattern" is one date over all rows, not a ranking; "how many
// districts were selected" over a number named like a mark whose cells are unseen declines (a
// mark counted with two values still keeps its rows); "which state has the most ZIP codes"
// counts the ZIP codes of each state rather than grouping by them.
TEST(ReaderQuestions, WrongFixSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_wrong_fixes.jsonl");
  EXPECT_GE(figures.answerable, 16);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// "not" before a condition keeps the other rows: "which employees are not in London" (or "aren't",
// "never") lists the rest where each row names one employee, "a salary not over 50000" is at most
// 50000, "in London but not in Sales" keeps both conditions ("in London but in Sales" too, while
// "but who", "but so is" and "but no other" join no two conditions), "did not finish" keeps the
// rows a status column marks DNF or retired, and "have not won a single title" counts the rows
// whose titles are 0. Declines: a status column that also marks other ways of not finishing (DNS),
// no such column, a place after "finish", a grouping column that names many rows ("which department
// is not in York"), "whether or not", "A or B" set against each other, a count with blanks, and a
// count of names that stand on several rows each ("how many employees are not in London" over
// their shifts, "how many rounds were not against Rovers" over a round's games), which would count
// whoever has any other row; a number given to each row alone ("how many games were not at Mill
// Park") still counts the other rows.
TEST(ReaderQuestions, NegationSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_negation.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Plurals counted over rows that plainly repeat per thing: a state on ten rows of income groups,
// two text columns crossed, a name column with few names. Those decline; counts where the rows
// are the things, and figures over the repeating rows, still read. "The same X as Y" read as
// Y's own figure declines; set against Y's row it still reads. A kind value said in the plural
// ("accidents" for the kind "Accident") where a dated column says every row is one
// ("accident_date") declines; without such a date it keeps the kind. A plural that several
// columns are named for ("legs" beside "1st leg" and "2nd leg", "teams" beside "Team 1" and
// "Team 2") counts no rows. "Who served more years, A or B" over years kept as text ranks both
// with no top, which would list the two: it declines; over a figure it still reads as the top one.
TEST(ReaderQuestions, WrongGuardSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_wrong_guards.jsonl");
  EXPECT_GE(figures.answerable, 7);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Verbs that only say how the rows came about ("orders placed in 2013", "which city received the
// most orders", "the total quantity ordered", "which exchange is LGNS traded on"), a noun naming
// the kind of the column before it ("freight charge"), "the biggest single sale" as one row's
// figure, "in percent" after a share, ordinal quarters, "the exact job title X" and empty cells
// said in words ("not shipped yet", "no fax number"); a verb a date's name holds reads that date
// ("received" over received_date). Other verbs, a negated verb, "sold" over a catalogue with no
// date or over rows that hold counts, a column no name says or that writes "N/A", a single sale
// per group and "exact" beside a part of cells are declined.
TEST(ReaderQuestions, EventVerbSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_event_verbs.jsonl");
  EXPECT_GE(figures.answerable, 20);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The verb or the extreme that says which date is meant: a past participle whose word (or the
// noun of its deed) a date's name holds ("created" created_date, "updated" last_updated_date,
// "added" addition_date) picks it for a period, a ranking of its periods, a look-up ("on what date
// was X created") and its earliest or latest ("when was the latest policy created", "the most
// recent last updated date"). A verb naming no date, "created" beside a creator column, a negated
// verb, two edge words and an edge asked for each group are declined, and so is a name that
// begins other values of its column too ("electron" beside "electron-nightly").
// A release verb before a month names the date the month is of ("came out in March"), and may keep
// its preposition when it closes the question ("come out on"); a verb naming no date declines.
TEST(ReaderQuestions, DateVerbSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_date_verbs.jsonl");
  EXPECT_GE(figures.answerable, 23);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The year or date a named row began or ended, asked by the verb closing the question ("when
// did X start", "what year did X's term end", "when did X join", "when did X take office"): the
// one column named for that beginning or ending. A question naming no row, a verb the table has
// no column for, a verb saying neither ("serve", "was X president") and a verb followed by more
// words ("end up") are declined.
TEST(ReaderQuestions, RowTimeSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_row_times.jsonl");
  EXPECT_GE(figures.answerable, 8);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// How long one named row held its place, over a first-year and a last-year column: "how long
// did X serve", "how many years was X with the club" is the last year less the first; over a
// column that holds the length itself ("Time in office") it is the row's cell as written. A last
// year missing on a row, two rows named, no row named, and a word saying more than holding the
// place ("win", "take") are declined, as is a count of years over one named row that holds a
// single date ("how many years did X serve" over an appointment date). "The number of days X
// served" is a column of days alone, never a count of X's rows; "who served the most years as
// head coach" over rows of one season each ranks the coaches by their rows, and "how long was X
// the head coach" there counts X's seasons, though not those a score of the season keeps.
TEST(ReaderQuestions, YearsHeldSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_years_held.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// How long after one named row's event another's came, over the table's one year column: "how
// long after A opened did B open" is the gap between the two rows' years. A verb of another event
// than the column's ("close"), a figure in place of the years, a second condition, a kind of rows
// in place of a row, and a verb the reading does not know are declined.
TEST(ReaderQuestions, YearsApartSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_years_apart.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The span of the table's years ("how many years does the list span", "what is the time span of
// the list") is the latest year less the earliest, over the rows kept ("after 2000" keeps the
// later rows). "Cover" keeps counting the years, and a column named "Span" keeps being the span;
// one row named, a table with no year column, and "how long is the list" are declined.
TEST(ReaderQuestions, YearsSpannedSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_years_spanned.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// "In what year was X established" over a year column Established: the year of the row named,
// as "when was X established" reads it, not a breakdown by years. A verb the table has no column
// for, a second verb, and a table with two columns the verb names are declined.
TEST(ReaderQuestions, FoundingYearSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_founding_years.jsonl");
  EXPECT_GE(figures.answerable, 4);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Everyday words of shops and accounts: the one price column called price or cost, the most
// expensive ranked by it, the units in stock named and "out of stock" bound at zero, a discount
// had, and a fiscal year read on the year of results. Two prices, a denied bound and a cost
// column of its own are declined or kept apart.
TEST(ReaderQuestions, ProductsAndLookupsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_products_lookups.jsonl");
  EXPECT_GE(figures.answerable, 14);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Columns named in everyday words: a stock table's close and open as the closing and opening
// prices and its rows as trading days, a count of people as the population, "age group" for
// age, a figure's "price" where no column is one, and a name run together said apart
// ("year-round habitat share"). Tables that are no stock table or that hold a price or a cost
// of their own, a split the name does not hold, and things ranked by a code of theirs beside
// their names decline.
TEST(ReaderQuestions, EverydayColumnNameSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_everyday_column_names.jsonl");
  EXPECT_GE(figures.answerable, 12);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Places in the list asked without naming a column: the first, last or top row on the list (or
// album) shown by the column that labels the rows or asked of the row there ("the time of the
// last name listed"), and the row next to one named by the words its label begins or ends with
// ("before duval"). No label column, words that two cells hold, and a row named by a column
// whose values repeat ("the first nationality") are declined.
TEST(ReaderQuestions, ListPlaceSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_list_places.jsonl");
  EXPECT_GE(figures.answerable, 9);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Who the rows are where the table's name does not say it: the customers or employees of a table
// of people, the titles of a table of movies, the noun of a column named for its id ("which
// employee", "product 11"), a company named by its ticker, and a row named by the table's own noun
// and Id ("when was order 10250 placed"), and a verb of how the rows came about before "the
// most" ("took the most orders"). People of a table named for others, people sharing an id,
// a count the table lacks and a date no column is named for are declined.
TEST(ReaderQuestions, RowSubjectSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_row_subjects.jsonl");
  EXPECT_GE(figures.answerable, 15);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Rows kept to an exact count said after a verb of what they won ("the only nation to receive 2
// bronze medals"), the list of their label answering "the only" when one row holds it, and a
// total row left out of rows sifted by a figure; "appearances" said of an Apps column, as two
// named players are compared by it. A count of games played ("won 5 games" over Games) and a
// denied verb left unread are declined.
TEST(ReaderQuestions, OnlyRowsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_only_rows.jsonl");
  EXPECT_GE(figures.answerable, 5);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A row whose name counts the column's own things ("40 opponents*" under Opponent) sums up the
// others: figures added up or ranked over the column are declined, as it may cover more than
// the rows listed, while a row labelled "Sum" is left out of them; a row picked by name is still
// read. A number before another word is a name ("3 Doors Down", "12 Apostles").
TEST(ReaderQuestions, SummaryRowSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_summary_rows.jsonl");
  EXPECT_GE(figures.answerable, 3);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A running number ("No. in series") is never added up: "which performer was last in the
// series" declines where it would sum one; a count written "no. of votes" and the votes
// against ("No") are still added up.
TEST(ReaderQuestions, RunningNumberSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_running_numbers.jsonl");
  EXPECT_GE(figures.answerable, 3);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Conditions that must not be lost or misread: a bound in percent beside a figure that may hold
// fractions declines; an average "across all" the rows' things is one figure; cells said filled
// in ("have a fax number") or missing ("no IOC code"); a figure bounded by another on its row.
// "Director listed under the credit column" keeps the credit Director; under a column that does
// not hold the value it declines. A word of a column's name said before each of two values set
// against each other names their column ("between gram negative and gram positive").
TEST(ReaderQuestions, MoreConditionsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_conditions_more.jsonl");
  EXPECT_GE(figures.answerable, 7);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Superlative adjectives that say their figure: "which product is the most expensive" ranks the
// products by their largest price; "the highest price it traded at" over open, high, low and
// close prices is the largest high; beside a cost, the price is what is expensive. Two price
// columns, none, or a table of highs and lows that are no prices are declined.
TEST(ReaderQuestions, AdjectiveSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_adjectives.jsonl");
  EXPECT_GE(figures.answerable, 6);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The top one of the rows asked by their own noun: "which pokemon is the tallest", "which move
// is the most powerful" and "which element has the highest density" rank the rows by their name
// or identifier; "of any element"
// is every row; closing verbs of counts ("are used", "were introduced") add nothing. A noun of a
// group, one a cell says, or a verb that keeps some rows is declined.
// Which thing is at the top: "model year" names the year, not the model; "which city" over a
// table of cities is labelled by its city column; "which date" ranks the days of the date; a
// column named in brackets ("state (province)") says what the word before is called; "has the
// most" with nothing after counts rows. Isotopes named only by their element, with no time to
// tell their rows apart, are declined rather than adding up each element's masses. "Which team
// ground" over team grounds ranks the grounds by the one text column left, and is declined when
// two are left; "top 3 ... with the fewest" ranks from the lowest, and a count that opens the
// question before a plural ("5 players with the most goals") says how many.
// "the 5 lightest cars" ranks the plural rows rather than counting them, unless a count is asked;
// a film is longest by its running time, but "the longest title" is the length of words, declined.
// "the highest rated hotel" ranks by the table's one number rating; two ratings, a rating kept as
// text, or a count of the highest rated decline. "Top 3 cars by hp" ranks the rows by their own
// figure, named by the name column or by an export's row names (a blank, "X" or "Unnamed: 0"
// heading); another column that could name them, a total row, a noun the table says or a noun
// over people's names decline.
TEST(ReaderQuestions, TopRowsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_top_rows.jsonl");
  EXPECT_GE(figures.answerable, 44);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Rows of several kinds: beside a column of types that holds the rows' own name, a plural no
// cell says ("folders" beside a type of directory or file) may name one kind only and is
// declined, never counted as every row; words for any row ("entries", "items") still count them.
// A word said in a named text column ("dollar in their name") keeps the rows holding it, "how
// many different permission settings" counts that column's values, and "the most common number
// of decimals" ranks its values by their rows; a number column or an unknown name is declined.
TEST(ReaderQuestions, RowKindSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_row_kinds.jsonl");
  EXPECT_GE(figures.answerable, 12);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// One thing's cell asked in everyday words: "how many decimals does the dinar have" (its cell,
// never a count of different values), a code named by its letters or how it is dialled, a list
// column in the singular, "official name", "how old is Fred" for an age column, and "which
// owner does the file belong to". A code of letters no column holds and an adjective no column
// measures are declined.
TEST(ReaderQuestions, EntityCellSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_entity_cells.jsonl");
  EXPECT_GE(figures.answerable, 13);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A country, continent, currency or language said by its name over a column of its standard
// codes, the code sampled or not ("airports in Japan" over iso_country, "the euro" over EUR,
// "shows in English" over lang en). A name two columns of codes could mean, a name shared by
// many currencies and an unknown place or language decline; a column of language names keeps
// the name as written.
TEST(ReaderQuestions, PlaceCodesSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_place_codes.jsonl");
  EXPECT_GE(figures.answerable, 20);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

}  // namespace
// Cells written as slugs said in their words ("a master ball", "large airports", one joint of
// underscores said as a hyphen: "sub-saharan africa"), the price of a
// cost that is the only money, and a code said after its column and the noun "code". A part of a
// slug, words beyond it, a cost beside other money and a code no row holds are declined.
TEST(ReaderQuestions, SaidNamesSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_said_names.jsonl");
  EXPECT_GE(figures.answerable, 9);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
}

// A value's share of a figure's total ("what percentage of total sales came from the West
// region", "Furniture's share of profit"). A share of an average, of two values of different
// columns and of a figure said by no column are declined.
TEST(ReaderQuestions, FigureSharesSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_figure_shares.jsonl");
  EXPECT_GE(figures.answerable, 10);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
}

// Things a figure counts said after a bound or a total ("more than 10000 employees" over Employee
// Cnt, "10 million people" over pop), and a country said by its adjective before the rows' noun
// where the country column's samples miss it. A number that names accounts, and adjectives
// beside a language column or a column of adjectives, decline.
TEST(ReaderQuestions, CountedBoundSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_counted_bounds.jsonl");
  EXPECT_GE(figures.answerable, 10);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
}

// A noun that only says what a column's cells are, right after it: "UTC offsets" counted or
// grouped, "the noise level", "the rent amount". Declined where another column's name holds the
// noun, where the column is text and the question ranks it, and after a column of another kind.
TEST(ReaderQuestions, FigureWordSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_figure_words.jsonl");
  EXPECT_GE(figures.answerable, 5);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Currencies said by name over a wide table whose number columns are headed by their codes
// ("the euro rate" over EUR). A name many currencies share, a table with one code column, and
// headers not written in capitals decline.
TEST(ReaderQuestions, CodeColumnSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_code_columns.jsonl");
  EXPECT_GE(figures.answerable, 9);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
}

// Values written as the data writes codes and versions: a hyphenated code ("n2-standard-8"), a
// tag with its "v" and a version without ("v20.0.0", "20.0.0"), a name said with punctuation the
// cell leaves out ("Node.js" for nodejs), and a number said right after a name ("Safari 17") as
// the one text column of versions holding it. A count ("top 10"), a year, a figure ("3.5 stars")
// and a date keep their readings; a number no column holds, one parted from the name by a comma,
// one two text columns hold, and a punctuated name two cells could be decline.
TEST(ReaderQuestions, CodeValueSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_code_values.jsonl");
  EXPECT_GE(figures.answerable, 12);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
}

// Superlatives and words of aggregation: "the highest life value on any leader card" is one
// figure over the rows the noun names, not a ranking of their names; "the longest attack range"
// and "the most expensive" rank the rows one by one; "combined" adds up, a leading "on average"
// averages, "among NASDAQ stocks" keeps rows, "the largest net loss (lowest net income)" reads
// the figure in brackets, and "the date of the most recent sale" is the latest date. A
// superlative of another kind than its figure, a total or a count after "on average", "among" a
// grouped column, words restated around a condition and a table with two dates decline. "The
// three wettest years" ranks the column its plural names; with no count the plural declines.
// "How tall is the tallest building" asks for the largest height, as "the height of" does.
TEST(ReaderQuestions, SuperlativeWordSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_superlative_words.jsonl");
  EXPECT_GE(figures.answerable, 27);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Values and column names said in other forms than the data writes them: a short column name
// spelt out ("base agility" of base_agi, "cooldown" of cd, "sub-category" with its hyphen), a
// one-word kind column with its kind word ("job category"), the noun a figure goes with
// ("account balance", "ticker"), a pay column as the payroll, a code in brackets after the
// name of its thing ("Apple's (AAPL)"), a number said with "trillion", "a cost of 10 (or
// more)", a bound on what people "earn", "a non-zero cost", and an item of cells written as lists
// ("Red among their colors"). A name in lower case or a bracketed word that is no code, a second
// pay column, a kind word beside a column named for kinds, a number that goes on as a range or a
// percent, "earn" without a bound, an item no sampled list holds and a column not sampled or not
// written as lists decline. A figure headed "<thing> value" beside its unit answers to the
// thing ("carbon intensity"), and an average "across zones" is one figure over them all; a
// share of a median declines unless the unit beside the figure is "%" (the share is the figure).
TEST(ReaderQuestions, ValueFormSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_value_forms_more.jsonl");
  EXPECT_GE(figures.answerable, 25);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Verbs that only say how the rows came about or what they belong to: a figure added up over the
// things an id numbers ("total profit on orders placed in 2016"), a verb before or joined to a
// value the rows are kept to ("stocks listed on the NYSE", "NYSE-listed", "cards that belong to
// set A1", "customers who bought furniture"), right after it ("Clothing sold in France"), between
// the things ranked and the most of a figure or of the rows ("which ticker reported the highest
// net income", "which set contributes the most cards"), and of coming out or beginning before a
// period on the date it names ("began airing in 2018" on first_aired, "orders shipped in 2016" on
// ship_date).
// An average or the largest over the things, a condition said after them, a verb said with
// "not" that the reading did not negate, a verb that may name another date, a beginning without
// a date named for it and a release of things other than the rows decline.
TEST(ReaderQuestions, RowVerbSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_row_verbs.jsonl");
  EXPECT_GE(figures.answerable, 26);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A yes or no column named by a noun, said in the plural as what the rows are ("how many of
// them are cities", "how many territories are there") keeps the rows where it is yes; counted
// by the rows' own noun ("how many cities" beside a city flag), denied, or grouped by without
// "by", it is declined. Empty cells said with "no", "without", "missing" or "do not have" over a
// column named with or without its kind noun ("IATA code" over iata); an unread "without" or
// "not" declines. Over a column that writes its nothing as "None" ("no airbags" over AirBags
// holding None, Driver only, ...) the rows saying None; "N/A", "unknown" or two such words there
// decline. "which country" over a table of countries is named by its name column, not a
// nationality called a country. A yes or no column is named by the words after its "has" ("a
// taxi rank" over hasTaxiRank, "a DB Lounge" over hasDBLounge), also after "offer" or
// "support", and by the words run together after it ("a garage" over hasgarage, "metro
// counties" over inmetro); the negating "in" of inactive is no lead, so "active" names no flag.
TEST(ReaderQuestions, FlagNounSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_flag_nouns.jsonl");
  EXPECT_GE(figures.answerable, 40);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The subject a file's name gives every row, its words parted where the name as uploaded
// capitalised them ("bitcoinPrice.csv"), said before a figure ("the bitcoin price", "the Apple
// closing price"); a lone verb's figure said by its participle ("closing price" over close of
// a stock file); "the sum of", "the median" or "the average daily prices" and "how many daily
// prices" over a row a day.
// The subject said on its own after "the" ("the level of the lake" over lake-levels.csv, "the
// average temperature of the beaver") and before a figure named without its unit ("the lake
// level" over level_ft) is passed over too.
// Another subject, a figure the table lacks, a name word that a cell or a column says (the
// gold of a metal column, the lake of a lake column), and daily figures over many rows a day
// decline or stay conditions.
TEST(ReaderQuestions, TableSubjectsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_table_subjects.jsonl");
  EXPECT_GE(figures.answerable, 19);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The rows and the whole table named in words: a word of a file's name as the rows' noun
// ("cards" of cards.extra, "stocks" of stock-data, "hero" of heroes), the whole table said as a
// list or file ("in the bank marketing file", "in the screener") and a proper name before a
// plural row noun ("One Piece cards", "Dota 2 heroes"). A lone word a sampled cell says, with or
// without its accents, is a condition ("Pokémon cards" over a type of pokemon, "the Ranged
// list"); a name of several words holding it is still the collection's ("the Pokémon TCG Pocket
// cards"). A word a column says ("red cards", "the loan list"), a participle, a number standing
// alone and a name before a singular row noun decline.
TEST(ReaderQuestions, CollectionNamesSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_collection_names.jsonl");
  EXPECT_GE(figures.answerable, 28);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Files whose columns' numbers of different values are known: rows counted as entries or records
// however their names repeat, names that look repeated only beside blank rows, a year of dates
// ranked though each day stands on one row, a winner named by the name shown beside a key name,
// a sign said before a figure the rows have ("show a negative net income"), groups ranked by
// their rows of a value ("the most public holidays"), and a figure called by the words the
// file's name sets before it ("life expectancy" of country-by-life-expectancy). A grade's sign,
// a sign of what is added up, a value called highest, other words before the figure, rows said
// to be represented and groups kept by a count of figures written as text decline. Places
// said with their territories ("states and territories") are counted as the places, a key
// column beside a condition or two values set against each other is counted ("what percentage
// of all ZIP codes are in California"), "how many distinct station names" counts the names,
// "which seasons started in 2019" lists the rows, "how many makes" counts a column Make though
// "makes" is else a word passed over, "UK SWIFT codes" names the country a file holds on every
// row and counts the codes, a median "per country" over one row per country is the rows' median,
// a column of states' codes under a name that says no kind is read as states ("Florida" is
// FL), "the highest price of any model" is one figure, "the average temperature in New York"
// and "on which date was Austin hottest" take a city's column of a file of temperatures, and a
// value said before the rows of a share
// keeps the whole ("what percentage of NYSE-listed stocks ..."); a number of other rows per
// place ("how many countries have one university", where the universities are the rows)
// declines. "The spot price" over spot and price is the spot column, "total price" over
// prices.csv adds up its price column, and a number column of many values named without "by"
// or "per" ("the total spot for price") is no grouping: that declines. A change "from 2001 to
// 2017" or a year "vs 2001" compares the later year with the earlier one; a range said
// backwards declines. "The average number of deaths per year" over a column of years is one
// figure, the total over the number of years; "average deaths by year" stays a trend. "Total
// Q1 sales" over a file with a Total row reads that row, the file's own total; "total Q1 for
// North" adds up North's rows.
// "Total revenue" where the money column is called total is that column, said twice, and so is
// a verb of paying or spending ("which region spent the most"). Over gdp.csv with a column per
// year named by the year alone, "the GDP of Norway in 2010" is the 2010 column; another figure's
// name or a year no column holds declines. Over cpi.csv with a row per year and a column per
// month, "the CPI in March 2015" is the March column of the 2015 row, also where a Total row
// made the years text and the table is named in full ("consumer price index"); the table's
// singular name said alone ("cpi in 2015", "the gdp of Norway") counts no rows. "The average
// order value" averages the money of each order: over the rows of orders, or over order lines
// the total of each order number. Columns flattened from one record (life_birth_year beside
// life_death_year) answer to the rest of their name ("the birth year") unless another column
// ends in it (home_score beside away_score); "in what year was X born / did X die" asks for
// X's year of that kind. "Among the 4-star characters" keeps the rows of that condition. "The
// end date of the Season of Belonging" is that season's end date. A hyphen may join the words
// of a column's name ("the most recent last-updated date"). "Have Springfield as their city" is
// the value of that column. A text column named in the plural whose cells are not words
// ("Airports" holding "157 (2013)") is never counted as things. "How many dates have a USEU
// value" counts the dates whose USEU is filled in.
// "how many different car names" over cars counts the names, the table's own row noun saying what
// they are; capitalised, the word may be a value and the question is declined.
TEST(ReaderQuestions, FileCountsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_file_counts.jsonl");
  EXPECT_GE(figures.answerable, 87);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Groups kept by how many rows or different things they have ("which routes have fewer than
// 60 trips", "how many states have just one county") and text patterns on a named text column
// ("bank codes start with a zero", "a postal code starting with 75", "the word "Creole" in their
// name"). A number column named as the thing counted, a thing counted that is neither the rows
// nor a column, two columns said as the groups, an unread period, a plain word after "contain"
// and a pattern on a number column decline.
TEST(ReaderQuestions, GroupFilterSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_group_filters.jsonl");
  EXPECT_GE(figures.answerable, 15);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// One thing's attribute asked by its name or code: a column said by its name's words in
// another order ("postal code" for codePostal), cut elsewhere ("ISO 639-3" for iso6393), as
// "<b> of <a>" for a_b, by its initials ("molecular formula" for mf), or with "code" after a
// name written as a code ("the DS100 code") or of letters ("the one-letter code"); "who
// operates X" for an operator column, "when was X added" for addition_date, and "which bank
// has the slug X" for the label of the row. A name no cell holds, a column no name says ("the
// country code", "the station code"), a verb whose noun no column is and a name said in part
// decline.
TEST(ReaderQuestions, NameLookupSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_name_lookups.jsonl");
  EXPECT_GE(figures.answerable, 16);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Words that only say the rows are in the table: "appear in the bus stops list", "are
// represented", "appear under the operator column" of a value it holds, "according to the list",
// "does the file list", "do the stops run on" (over a route) and "run the stops" (over an
// operator), passed over; a list named by a word the table does not say, "not listed", "run" beside
// a column it says nothing of, a verb with an agent, a value said to appear under a column that
// does not hold it, "were used" of the rows and the different cells of a column of lists decline.
// Blank cells: "not counting blanks", "(ignoring blanks)", "that have a score", "counting only
// those with a figure" over a figure that leaves them out already; beside a grouping or a count of
// the rows they keep the filled-in ones; "have no email listed (blank)" and "no opened date
// recorded" count the empty ones. Blank words naming another column decline.
TEST(ReaderQuestions, PresenceWordsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_presence_words.jsonl");
  EXPECT_GE(figures.answerable, 24);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Words that say only which rows a figure is over, or that a cell is filled in: "(where
// population is given)", "have an elevation recorded", "have an airport code" keep the rows whose
// cell is filled in, dropping the figure or grouping read from the column's name there; "marked
// as primary", "flagged as highlighted" keep the value or flag named, a gloss in brackets between
// value and column included; "towns and cities" over the town column are the rows; "across the
// whole history", "in the price history" over a dated table of prices, "on record" and
// "located in" before a place kept pass over. "listed price" stays the name of its column. A
// negation, a column no name matches, a modifier the reading cannot place, a blank mark that says
// the opposite, a history of a named thing or of prices over a table without them, and another
// table said as the list decline. A question word typed without its apostrophe ("whats") says
// what "what's" says.
TEST(ReaderQuestions, FillerWordSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_filler_words.jsonl");
  EXPECT_GE(figures.answerable, 20);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Rankings and values said in words: how many to show as a number word ("the three countries",
// "top ten", "which twelve"), never a word joined by a hyphen ("three-letter") nor one past
// twenty; "most common" or "least frequent" said of a grouped column before it (with the rows
// noun between) or after it behind "is"; "5-star", "4-door" as a value of the number column the
// word names, or of the table's one small grade (rarity); a rating, two grades, a value past
// ten, a word no column holds and a text column named by the word decline. A verb in the passive
// said "most often" or "the most times" counts each value's rows; an outcome ("defeated") and a
// bare "the most" after such a verb decline.
// "6 cylinder cars", "4 star hotels" said with a space read as the hyphen does, only over a column
// of a few values: a figure of many values, a rating and a text column named by the word decline.
// A comparison before the number ("more than 3 star hotels", "under 5 star weapons") bounds
// the column.
TEST(ReaderQuestions, RankingWordsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_ranking_words.jsonl");
  EXPECT_GE(figures.answerable, 24);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Column names whose last word says only how the value is written: "element" for elementText,
// "main stat" for mainStatText, "base attack" for baseAtkValue, and the twin's "weapon type" for
// weaponText beside a weaponType of codes; "use", "wield" and "carry" before a value passed over;
// a start or an end verb asks for the date so named, or for the plain date beside an end date,
// also where the plain date is the table's main date. A stem two columns of words share, one too
// short, a stem that is a column's own name, a verb before no value and a date beside no end date
// decline.
TEST(ReaderQuestions, ColumnFormsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_column_forms.jsonl");
  EXPECT_GE(figures.answerable, 20);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A code column named by the length of its codes: "the three-letter code", "the one-letter
// short code", "the 5-digit code". A length no column's codes have, and one two columns share,
// decline.
TEST(ReaderQuestions, CodeLengthSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_code_lengths.jsonl");
  EXPECT_GE(figures.answerable, 5);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// People counted over a table whose whole population column has "total" in its name
// ("poptotal", "Total Population") as over one named population: "how many residents in WI",
// "how many inhabitants", "total people" sum it over the rows kept, not a male population beside
// it. Over a table of one row a person, people are its rows, counted; a place no column holds
// declines.
TEST(ReaderQuestions, PeopleWordSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_people_words.jsonl");
  EXPECT_GE(figures.answerable, 6);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// One figure asked of the rows a plural noun after "of" or "across" names: "the average rate of
// FL counties" is one average, "the lowest rate of the counties" the lowest of all, not a
// ranking of the counties one by one. "By county", "of each county", "for each county" and
// "which county" still group; one figure asked of a county said otherwise ("in the county list",
// "of the county") declines.
TEST(ReaderQuestions, PopulationNounSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_population_nouns.jsonl");
  EXPECT_GE(figures.answerable, 8);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The kind of the rows said with a plural noun of an entity column: "total sales for corporate
// customers", "profit on products in the chairs sub-category", "how many orders from home office
// customers" are one figure over the kept rows. "By", "per", "each" and rankings still group; a
// capitalised column noun right after a value of another column ("customers in New York City"
// over state and an unsampled city) may end a longer value, and declines.
TEST(ReaderQuestions, RowsKindSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_rows_kind.jsonl");
  EXPECT_GE(figures.answerable, 44);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Table questions read over tables uploaded as they are. The row right after or before the one a
// value names, where the value's column repeats some of its cells but every cell was sampled: the
// neighbour is read, and the card is declined where the value turns out to stand on several rows;
// over a table with a total row, among the rows that are not totals. A column sampled in part, two
// neighbours at once and a count of the rows after one that may stand on several rows decline.
TEST(ReaderQuestions, TableQuestionSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_table_questions.jsonl");
  EXPECT_GE(figures.answerable, 5);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Dates and values that a question names beside several candidates: a verb of an end, a start,
// a release or an addition puts the period on the date it names, and one naming none of several
// dates declines; a date named after "latest" ranks by that date, not the year; a code written in
// capitals ("US") is not passed over as a stop word; a column said twice groups once; a grain
// word over a table with no date makes no trend, and declines unless the table's name holds it.
TEST(ReaderQuestions, WrongDateSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_wrong_dates.jsonl");
  EXPECT_GE(figures.answerable, 12);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// "listed" after "all" and right before the rows' noun names every row: the figure (a total, a
// count, a share) is read as without it. Beside "first", or without "all", it is left as read
// and declines.
TEST(ReaderQuestions, AllListedSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_all_listed.jsonl");
  EXPECT_GE(figures.answerable, 5);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A figure named after an aggregation word in other words than its name: units ("per million
// tokens", "in tokens"), a synonym of a word of the name ("price" for a cost, "rate" for a
// percent or a count per 100K, "value" after a one-letter name), a word of the table's name, and
// a qualifier many columns share or a compound the table says nothing of ("base", "on-demand").
// Two figures that fit alike, a unit another column is named by, a plain word the table does not
// know ("national"), a word of a long name alone, and a ranking averaged "across" a second
// grouping decline.
TEST(ReaderQuestions, FigurePhraseSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_figure_phrases.jsonl");
  EXPECT_GE(figures.answerable, 11);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The rows called by a noun no table name gives: a column of an attribute each row has once
// ("voyage date") confirms the noun, and a subject before it that begins every value of a
// column ("Zephyr.js") names every row; the list named by them is the table. A subject that
// begins other values of its column too ("aurora" beside "aurora_ii"), a second dated thing
// (event and purchase dates), a column of the noun's kinds ("hire type"), a table named for
// other rows ("shares" over prices) and an order id on many rows decline or keep their reading.
// The participle of a figure's name ("priced") keeps the rows that have one.
TEST(ReaderQuestions, RowNounsNamedSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_row_nouns_named.jsonl");
  EXPECT_GE(figures.answerable, 16);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Flags and counts said in everyday words: a yes or no column named after "marked as" or
// "flagged as" in the plural, with its rows' noun or typed with O for 0 ("low CO2" over
// low_c02), "non-" before a flag (its no), a column of names or "false" had ("have an LTS
// codename", "LTS releases"), "a single version" over a count of versions, "priced" and "at
// least one price", "currently" before a state kept and plain words in brackets glossing a
// value. A bracket restating the condition before it is taken; one naming another column or
// value, "non-" before a word that is no flag, "single" as a marital status, a price bounded
// and a count that is no price decline or read as they would without the rule. A value said
// bare beside hyphened kinds of it ("electron" beside "electron-nightly") may name them all and
// declines.
TEST(ReaderQuestions, FlagWordsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_flag_words.jsonl");
  EXPECT_GE(figures.answerable, 29);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Questions about people in a staff list: "who earns the most" ranks the rows by the table's one
// figure of pay, named by the name column; "which employee" and "list the employees" show the
// rows by their names where the noun hit only the rows' ID. Two figures of pay, no name column,
// and names shared by several rows are declined.
TEST(ReaderQuestions, PeopleListSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_people_lists.jsonl");
  EXPECT_GE(figures.answerable, 10);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Everyday words around a count: the file said by its name or after a verb of presence ("in the
// literacy rate list", "appear in the post office data") leaves the count alone, a column's
// words alone ("in the state list") decline; "have a literacy rate figure" keeps the rows whose
// figure is filled in, with a condition after it declining; "at least one German SWIFT code"
// (counted or listed) keeps conditions on the rows beside the groups, other thresholds with
// them decline; "(by commune code)" names the column counted, unless more is asked of it; "post
// office entries" and "postal code and commune rows" count the rows, and compared or qualified
// rows ("more Kerala entries than", "duplicate records") decline.
TEST(ReaderQuestions, CountWordsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_count_words.jsonl");
  EXPECT_GE(figures.answerable, 15);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Look-ups over tables of one row per thing: "who had the most caps" and "which summit has the
// greatest height" rank the rows by their own figure, named by the name column, the one column of
// people's names (for "who" only) or the one column holding a value per row; "which opponent was
// played before X" takes the verb before a neighbouring row's words, leaving out a total row its
// label surely marks. Names shared by rows, codes, a figure that places the rows (grid), a noun of
// a group ("team", "country"), a noun over people's names and a verb of an outcome before the
// neighbour's words decline. An
// export's row names answer "which car" (beside a column carb, no word of car) and "which
// company" where no other text column could hold the companies the rows belong to. A figure's
// value ("a population of 1,618") picks the rows of a name column whose counts show a name per
// row, though not every name was seen; names shared by rows decline.
TEST(ReaderQuestions, TableLookupSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_table_lookups.jsonl");
  EXPECT_GE(figures.answerable, 11);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Words written with and without accents meet: a question typed in plain letters over a file's
// heads and cells in French or Spanish ("poblacion" for Población, "Malaga" for the cell
// Málaga, "by ano" for año), an accented question over a plain file ("Pokémon" over
// pokemon.csv, "Cádiz" for the cell Cadiz), and capitals with accents ("CÓRDOBA"). The filter
// keeps the cell as stored. Part of a cell ("Ile", "Cadi"), a misspelling ("Bretagna",
// "Cordova") and a cell with more words decline.
TEST(ReaderQuestions, AccentsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_accents.jsonl");
  EXPECT_GE(figures.answerable, 18);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Names typed as people type them: without the footnote marks a cell ends in ("Rosenborg*",
// "Viking[a]", "Vålerenga ‡"), without accents or letters of their own ("stromsgodset"), in
// capitals; one club written with a mark and without is both its cells. Of two cells that differ
// only by accents ("Sete", "Sète") the one typed is read; typed neither way, or a part of a name
// ("route" of "Route 66", "simon" of "Simon and Garfunkel"), declines. Numbers that are part
// of a name stay in it.
TEST(ReaderQuestions, TypedNamesSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_names.jsonl");
  EXPECT_GE(figures.answerable, 16);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Quotes and apostrophes typed curly, as phones and word processors put them, read as the
// straight ones: a value in curly quotes, a possessive ("King’s Head", "Peru’s total") and a
// quoted title; a cell stored with curly apostrophes meets the straight ones typed. A name
// that is no cell, curly or not, still declines.
TEST(ReaderQuestions, TypedQuotesSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_typed_quotes.jsonl");
  EXPECT_GE(figures.answerable, 11);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// "who" asks for the one column of whoever the rows are ("Player", "Name", else "Team") when the
// question names no column: "who had 3 goals" lists the players the conditions pick, as "which
// player had 3 goals" does, and "who had the most goals in 2008" ranks them among the rows
// picked. "what" and "whose" ask for no one; a table with two columns of names, none of people,
// or only a personal one declines, and so does a condition half read.
TEST(ReaderQuestions, WhoAskedSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_who_asked.jsonl");
  EXPECT_GE(figures.answerable, 12);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Questions every word of which was read, once given up on doubts the data settles: a share
// word after a figure whose unit column says "%", a value beside a longer name the column
// joins with a hyphen ("Sachsen" beside "Sachsen-Anhalt"), "all" before the rows' noun where a
// cell reads "all", a share of rows named after their collection's name ("of the Pokémon TCG
// Pocket cards") or by a value said as the noun ("of catalysts are"). A unit that is not "%"
// alone, a variant written with a mark ("electron-nightly", "Gold-Beta"), another "all", and a
// share whose whole is unsure still decline.
TEST(ReaderQuestions, ReadWholeSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_read_whole.jsonl");
  EXPECT_GE(figures.answerable, 10);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Rows said by the table's name or a plain word for them: "cars" over list-of-cars.csv, "depots"
// over depots_full.csv, and "entries" or "rows" beside the rows counted, in a ranking whatever
// scopes them ("the most entries for Audi"). A plain word whose column says it ("records" beside
// record_type), one after a value ("Audi entries than BMW entries") or in a name ("Power
// Records"), a number of rows no reading takes, and the table's noun after "each" or after "per"
// in a total decline. A word every cell of a wholly sampled column says ("measles" in each
// category) is passed over before a word read; said by one category only, it declines.
TEST(ReaderQuestions, RowWordsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_row_words.jsonl");
  EXPECT_GE(figures.answerable, 16);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A table of one row a day with a column of rates per currency, headed by its code: a rate is
// averaged, not added up, unless a total is said; the highest or lowest by weekday with no
// average said and two figures each at an extreme decline.
TEST(ReaderQuestions, RatesByDaySetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_rates_by_day.jsonl");
  EXPECT_GE(figures.answerable, 8);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The day a figure was at its highest or lowest ("on which date was the JPY rate highest", with
// "date" read as the table's own date column; "when was Boston coldest" over a file of
// temperatures), the first or last date of the rows with a value of one figure ("the first date
// with a JPY value", "with a value for SEK") or whose figure passed a bound said with a verb of
// that figure, and the earliest date with the rows' noun before it ("the earliest holiday date").
// A rate said without "value", two edge words, a month asked, a figure asked beside the edge
// date, two extremes, a column's name where the rows' noun would be and a date over a table of
// years decline.
TEST(ReaderQuestions, DateEdgesSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_date_edges.jsonl");
  EXPECT_GE(figures.answerable, 15);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Another form of a word of the table's name ("unemployed" over a table named for unemployment)
// says only what the table is about beside one figure; a word a cell also says stays a condition,
// and beside a breakdown the word is left unread.
TEST(ReaderQuestions, TableNameFormsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_name_forms.jsonl");
  EXPECT_GE(figures.answerable, 3);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Verbs that join the rows to what the reading keeps, ranks or counts: "which countries use the
// euro (EUR)", "models offered through OpenRouter", "cards evolve from Pikachu" over an
// evolves_from column, "which operator runs the most bots", "which postcode is shared by the most
// shops", "which school has the most players listed", "how many distinct locations do the zones
// cover", "how many accidents involved a bus", "what share of accidents involved a taxi". A verb
// said with "not" or "never", a verb that
// may name another column (user_agents), a value in two columns, a counted noun that names the
// grouping and a verb with no most or closing count decline.
TEST(ReaderQuestions, LinkingVerbSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_linking_verbs.jsonl");
  EXPECT_GE(figures.answerable, 12);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Verbs that say how the rows relate to a value they are kept to, before it ("SWIFT codes that
// use the bank code DEUT", "belong to COMMERZBANK AG", "entries called East District") or closing
// a look-up after it ("in which city is the SWIFT code X registered"). A negated verb, a verb
// that may name another column (registration_date, user_count) and a question asking more after
// the verb decline.
TEST(ReaderQuestions, ValueVerbSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_value_verbs.jsonl");
  EXPECT_GE(figures.answerable, 10);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The one column of web addresses ("link", "Url") asked as "the website", "the web address" or
// "the homepage" of a row. A table with two such columns, or a "link" column of things that are
// no addresses, declines.
TEST(ReaderQuestions, WebAddressSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_web_addresses.jsonl");
  EXPECT_GE(figures.answerable, 4);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The first or the last by the rows' year ("which venue was the last?") and the neighbours of
// that edge, which decline: "before the last", "next to last", "after the first" ask for the row
// beside the edge, not the edge itself.
TEST(ReaderQuestions, EdgeNeighbourSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_edge_neighbours.jsonl");
  EXPECT_GE(figures.answerable, 2);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// "The first pick", "the last pick of round 3": over a whole-number column holding one row per
// value, the row with its lowest (or highest) number. A column that repeats its numbers (picks
// counted within each round) orders nothing alone, and a neighbour of the edge or two edges
// decline.
TEST(ReaderQuestions, NumberedRowsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_numbered_rows.jsonl");
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// "Round three" is "round 3": a number word right after a whole-number column that names rows
// by number keeps the same one value the digits do. A word going on as a range, a choice, a
// part or a plural ("round three or four", "round three-quarters") declines as the digits do.
TEST(ReaderQuestions, NumberWordsAfterColumnsReadAsTheirDigits) {
  const Figures figures = ReadQuestionSet("reader_number_words.jsonl");
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Counts of the rows kept by a condition said with a verb: a verb of doing before a bound on the
// figure it names ("finished at least 50 laps"), a verb before a place or a column named for
// one ("take 2nd place", "rank fourth"), a verb of going or attending before a value ("went to
// Notre Dame"), a verb of founding, a bound after the verb that heads a year column ("created
// after 1900"), an age said in years ("over 25 years old") and a verb of getting before a bound
// in dollars. A negated verb, a verb that may name another column, a value in two columns, a
// column of counts that is no year, an age with no age column or two, a bound not in dollars
// and a count per group no group can reach decline.
TEST(ReaderQuestions, CountConditionSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_count_conditions.jsonl");
  EXPECT_GE(figures.answerable, 18);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Aggregation words said apart from their figure: across words read already ("the average share
// price", "the median NYSE price"), past the words of a figure's name that the file's own name
// gives ("the median yearly average temperature" over country-by-yearly-average-temperature),
// "on average" with a ranking by an extreme ("which city is the hottest on average"), "among"
// before the rows kept for a largest or smallest, and "named" or "called" before a value of the
// column of names. An average word no name holds, an average over a total, "share" as a
// percentage, "among" with an average or a ranking, and "named" before a value of another column
// or of two columns decline.
TEST(ReaderQuestions, ApartWordsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_apart_words.jsonl");
  EXPECT_GE(figures.answerable, 12);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The rows counted or measured said by their noun with words before it: "how many sea ports" over
// ports, "the average depth of the sea ports", "how many flight recorder makers", "intercommunal
// bodies (EPCI)" glossed by the table's name. A word a cell says ("recorder" beside SeeYou
// Recorder), a word of a size or a quality ("large", "rural", "active"), a place's people, a
// plural the table's name does not give its rows ("harbours" over ports) and a table with no
// value of its own on each row decline; so do a noun the name says only of what the rows have
// ("trains" of train_lines, "provinces" of municipalities with provinces).
TEST(ReaderQuestions, CountedRowPhraseSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_counted_row_phrases.jsonl");
  EXPECT_GE(figures.answerable, 13);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The one row or group at an extreme: a person asked by a noun of a person over rows named by
// people's names ("which player had the highest number of goals"), a figure never added up
// (altitude, density) taken at its extreme within each group ("which river has the least
// altitude"), a figure named without its unit ("density" for Density per km²), and two named rows
// asked "more/less" with a verb of how each came by its figure ("did A run more or less laps than
// B"), or their gap with the figure said for each ("the difference between the number of wins A
// has and the number of wins B has"), the top of whoever took part at first place ("who is the
// top driver") and the top scorer as the driver with the most points. Declining: one figure asked
// at its extreme but read as a ranking of every group ("what is the least number of reigns that
// each wrestler has"), a noun of no person over people's names, a name two columns share without
// their units, a verb that may keep some rows ("lose"), two different figures said for the two or
// one figure said twice before both, and the top driver "on the list".
TEST(ReaderQuestions, SuperlativeRowsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_superlative_rows.jsonl");
  EXPECT_GE(figures.answerable, 19);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// "Number" right after a one-word column's name ("the SIREN number of Strasbourg") names that
// column, not a count: such a question is never read as the number of rows. "The total number
// of communes" still counts. "Current" before the rows' noun keeps some of them and is left
// unread; before a period it says when.
TEST(ReaderQuestions, ColumnNumberSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_column_numbers.jsonl");
  EXPECT_GE(figures.answerable, 3);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The columns of a numbered series ("Run 1", "Run 2"; "1st stage", "2nd stage") are named by
// their place in it: "Tom Achebe's second run", "the third stage of Ferraz", "stage 2". A place
// the series does not hold, and a lone numbered column ("Route 1"), are not so named.
TEST(ReaderQuestions, OrdinalColumnSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_ordinal_columns.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A bound in seconds, minutes or hours with no column named ("songs under three minutes long")
// is on the table's one column of times kept as text, in seconds. Declined: a bound in weeks, a
// negated bound, two bounds, and a table of two such columns.
TEST(ReaderQuestions, DurationBoundSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_duration_bounds.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A distinct count named by the rows' noun before a plural that names a text column whole and is
// else passed over ("how many different car makes" over cars and a column Make), with or without
// "different" and with a filter beside it. Declining: a word before the plural that is not the
// rows' noun ("vehicle", "electric"), a plural that names no column, and one that names no column
// whole (make_name and make_code).
TEST(ReaderQuestions, RowNounColumnSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_row_noun_columns.jsonl");
  EXPECT_GE(figures.answerable, 7);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The row at the latest or earliest date: "which season has the latest start date" (a plain date
// beside an end date is the start), "which patch was released most recently" (the date named by
// the verb), "what is the most recent patch" (the one date, no year number) rank the rows' name
// by that date; "the start date of the very first season" is the earliest of it. Declining: a
// date no column names, a noun that is not the rows', "first" or "last" of the rows alone or "in
// the list" (the file's order), a year number beside the date, a date per group, two names
// that could show the rows, and a table with no date.
TEST(ReaderQuestions, RowDatesSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_row_dates.jsonl");
  EXPECT_GE(figures.answerable, 11);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Things counted by their different values, named by a plural: the groups ranked by how many
// they have ("the most customers" over Customer Name, "the most orders" over Order ID, a verb of
// how the rows came about before it) and the share of them a condition keeps ("what percentage
// of customers are in the Consumer segment"); a verb naming the column of the value after it
// ("shipped by Standard Class"), a verb of buying before it ("customers who bought furniture"),
// and what customers spent as the store's sales. A figure kept as text, "most" said twice, two
// conditions for one share, those who did not buy a thing, spending by anyone but the buyers,
// and a plural that may be a kind of job title too many to sample ("how many managers") are
// declined.
TEST(ReaderQuestions, ThingsCountedSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_things_counted.jsonl");
  EXPECT_GE(figures.answerable, 16);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A word said again in brackets: a value by its name and its code ("Microsoft (MSFT)", "IBM
// (International Business Machines)", "Georgia (GA)"), a column by another name ("province
// (state)"), a condition as the data states it ("male penguins (sex MALE)"), a ranking said twice
// ("the stormiest"), and the form of the answer ("(YYYY-MM)", "Give it as YYYY-MM."). Declining:
// a town beside its state's code ("Springfield (IL)"), two places ("Texas (Dallas)"), a name in
// lower case ("amazon (AMZN)"), a number or name the bracket would drop ("cars from 1970
// (American)", "Biscoe (island Dream)"), a name and code neither of which the data holds, and an
// answer form the reading does not give ("Give its latitude." after the airport's name, "Give a
// percentage." after a count).
TEST(ReaderQuestions, AsideSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_asides.jsonl");
  EXPECT_GE(figures.answerable, 21);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Shares of things that each stand on a row of their own kept by a figure ("what percentage of
// countries have an income above 20000"), the whole kept to the rows holding the figure where
// the question says so ("the countries with a figure"); the part of a figure's total that the
// things a condition keeps hold ("what share of the income is in countries with an expectancy
// above 70"), never each thing's share; two periods set against each other
// on a figure that stands alone on each row ("was the AUS rate higher in 2001-01 or in
// 2011-01", "was it colder in 1950 or in 1900" over a year number), read as its average; two
// options set against each other on the rows of one kind counted ("which had more public
// holidays in 2025, North or South", "were there more rain days in 2013 or in 2014").
// Declines: a figure named for the whole that is not the part's (or named as the figure shared
// out), things on many rows each kept by a figure (or by the figure shared out), a total said of a
// figure that stands alone, a kind said uncounted ("more rain", which may ask for rainfall), and
// the fewer of two counted options under a period or another condition, which may leave one of them
// with no row.
TEST(ReaderQuestions, SharesAndLevelsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_shares_and_levels.jsonl");
  EXPECT_GE(figures.answerable, 19);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A grain ranked by the words before it asks which one, as "which month" does: "the best month
// for sales", "the most profitable month" (never the largest single row), "the highest sales
// week". With no figure to rank by, the question is declined.
TEST(ReaderQuestions, RankedGrainSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_ranked_grains.jsonl");
  EXPECT_GE(figures.answerable, 5);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Values of one column set against each other with no second period ("compare sales in Canada
// and Australia", "Texas vs Ohio"): each value's figure, side by side. A change asked over them,
// and two lists of values, are declined.
TEST(ReaderQuestions, ValuesComparedSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_values_compared.jsonl");
  EXPECT_GE(figures.answerable, 3);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// How far apart two figures are. Between two named rows of one column: "difference|gap|margin
// ... between A and B", "what's the difference", "A vs B, what is the difference", "how many
// points separated A and B", "by how much did A exceed B", "by how many X was A lower than B",
// "how many gold medals higher is A than B". Between two number columns of one row picked by a
// whole cell ("for Yugoslavia") or by a number of a key column ("at age 100", "age 60"), or of
// figures that build up over the rows kept; "how many years were there between" two year numbers
// of one row. Between two periods of one figure ("in 2024 than in 2023", "between 2023 and
// 2024"), the first named less the other. Declines: a side the data does not hold, two columns
// with no row picked, a figure that stands on several rows of each name or period (a price, a
// rating not said as an average), a year set against a figure that is no year, and a figure
// set against one that is not its own row's ("floors than metres").
TEST(ReaderQuestions, GapsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_gaps.jsonl");
  EXPECT_GE(figures.answerable, 30);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The unit a figure is asked in and the rows with a figure. "in mm", "in millimetres", "(in mm)",
// "in ms", "in min", "as a percentage" over a name that carries that unit are read; a unit the
// name does not carry ("in kg" of body_mass_g, "in miles" of km_buddy_distance, "in seconds" of
// duration_ms), a unit of a figure whose name gives none, and "in percent" of a "pct" (kept as
// often as a fraction) decline. "How many penguins have a body mass listed", "have a value for",
// "with a running time value" count the rows whose figure is filled in, "have no ... figure" and
// "are without a ..." the empty ones; "among those with", "that report one", "(penguins with a
// figure)", "that have a price" after "input price" and "ignoring weapons without one" beside an
// average, an extreme or a count of different values restate what it leaves out; another
// figure's "with a body mass" keeps its filled-in rows. A bound in a unit the name does not
// carry ("over 4 kg", "above 20 cm") and a doubled negation decline. A speed kept in knots
// is asked "in knots" or "in kts", and by its head word past a short form in capitals ("Speed
// IAS in knots"); another unit and the short form alone decline.
TEST(ReaderQuestions, UnitsAndBlanksSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_units_blanks.jsonl");
  EXPECT_GE(figures.answerable, 37);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The words a bracket's restatement set aside are kept for the engine to look up among the
// cells it did not sample; words on the answer's form are not.
TEST(ReaderQuestions, AsideKeepsTheWordsItSetAsideForLookUp) {
  const Vocab stocks = OneTableVocab("file_asides#ds_10_stocks");
  const Parsed restated =
      Parse(stocks, "How many prices are listed for IBM (International Business Machines)?",
            FixedCalendar());
  ASSERT_TRUE(restated.complete);
  EXPECT_EQ(restated.passed_names,
            (std::vector<std::string>{"international", "business", "machines"}));
  const Vocab weather = OneTableVocab("file_asides#ds_9_seattle_weather");
  const Parsed form =
      Parse(weather, "Which month had the highest total precipitation? Give it as YYYY-MM.",
            FixedCalendar());
  ASSERT_TRUE(form.complete);
  EXPECT_TRUE(form.passed_names.empty());
}

// What each one is paid, asked with a pay verb ("the highest paid job title", "what do women
// earn on average"), is their pay averaged; "which job title pays the most" may ask for a total
// and declines. The lowest of a ranking with no single thing asked ("lowest profit by
// category") declines: the card would lead with the highest. A profit margin is the total
// profit over the total sales, never the profit alone ("profit margins by category"). A yield
// stands alone: "which sector has the highest dividend yield" ranks by its highest, never its sum.
TEST(ReaderQuestions, PayAndLowestSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_pay_and_lowest.jsonl");
  EXPECT_GE(figures.answerable, 12);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Words that name the table itself or its rows: the rows' noun said right before the table ("how
// many rain observations are in the file", "of any sighting in the log"), a place naming the whole
// list ("the American list") where no column holds places of its kind, the table called a log,
// columns joined before a word for the rows ("location/date records"), and the table named as the
// subject ("does the bird migration table have"). A free word before the noun, a noun the table's
// name calls otherwise, a noun a cell says and a place a column may hold decline.
TEST(ReaderQuestions, TableSubjectSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_table_subject.jsonl");
  EXPECT_GE(figures.answerable, 16);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The rows' noun passed over is kept for the engine to look up in the columns not sampled: a
// cell there that is the noun makes the reading unsure.
TEST(ReaderQuestions, TableSubjectKeepsTheNounForLookUp) {
  const Vocab weather = OneTableVocab("file_table_subject#ds_1_seattle_weather");
  const Parsed highest =
      Parse(weather, "What is the highest wind of any observation in the file?", FixedCalendar());
  ASSERT_TRUE(highest.complete);
  EXPECT_EQ(highest.passed_names, (std::vector<std::string>{"observation"}));
}

// Counts and averages whose last words only restate what the figure keeps to: "aged" before an
// age group's value, different values "in use", "reports that state one" and "those marked No
// Data"; and counts asked by a noun and verb that name a figure of each row ("how many terms did
// presidents serve").
// "on average" said after the figure averages it as the opening "On average," does; beside a count,
// a total or a grouping it is declined.
TEST(ReaderQuestions, CountsAndAveragesSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_counts_averages.jsonl");
  EXPECT_GE(figures.answerable, 14);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A column said to be blank ("have a blank code field", "whose province is blank", "have the
// notes field blank", "items whose cost is blank") keeps the rows whose cell is empty, "whose
// cost is given" those whose cell is filled in; two columns at once or no column at all
// decline. A count said after a verb of use ("tokens that use 6
// decimals", "need more than 8") or after "marked with" and the column's value ("wheelchair
// boarding value 1") is met exactly; two values there decline. A bound said in people over an
// area ("more than 1,000 people per square km", "500 people/km2") is one on the table's density
// column; an area unit the density's name or the table's area column contradicts, or a percent,
// declines. "the EUR rate above 1.5", "the EUR level below 1.3", "a stop lat reading above
// 52.5" bound the column named before the noun of its figure. "Which title did not have an
// album" lists the titles whose album is empty; beside a ranking, a yes-or-no column or a year,
// or asked as "name a title", which wants any one of them, it declines. "How many clubs have not
// won a single title" (or "have no titles") over a count in the plural counts the rows whose count
// is 0; where the count has empty cells, which may mean none or not known, it declines.
TEST(ReaderQuestions, BlankFieldsUsedCountsAndDensitiesSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_blank_fields.jsonl");
  EXPECT_GE(figures.answerable, 29);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Extremes of one figure said in other words. The first or last day of the rows kept: "the first
// day with snow", "the last day with sun in 2014", "the first day of the holiday in 2024" ask for
// the earliest or latest date, within a period said; after the edge word, the first word not read
// already may name the date's event ("the first SpaceX launch" over launch_date). A field's tail
// spelt out names it beside its record's other fields ("latitude" of station_lat). "among all
// ZIP codes", "across all funds" is every row where each row has its own value or the figure
// never adds up; "westernmost (lowest)" says the extreme again; "trailing dividend yield" is a
// word of the column's name said first; "takes the longest to complete" ranks by a duration.
// Declines: the day of the week, a date for each group, two edge words, an event no date is named
// by, a spelt-out tail two fields share, a bracket that disagrees, an average or a total among all
// groups, a word of another column's name, and a time taken over a figure that is no duration or
// for a verb that names a column.
TEST(ReaderQuestions, ExtremesSaidSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_extremes_said.jsonl");
  EXPECT_GE(figures.answerable, 22);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Groups ranked "by number of" a text column ("top 3 cities by number of SWIFT codes"), or by
// "the most" of one whose name ends in the plural ("the most ZIP codes"): each group's count of
// the column's different values, not a grouping by the column too; a column of figures after
// "by number of", or two columns counted, must not read so.
TEST(ReaderQuestions, RankedByCountSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_ranked_by_count.jsonl");
  EXPECT_GE(figures.answerable, 11);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Column names made of short parts ("life_exp", "gdp_percap", "hrs_wk", "precip_mm") said in
// full words in the name's order, with "per", "of" or a participle before "per" between them,
// a part said as two words ("per capita") or two parts as one ("lifeexp"), and a unit at the end
// left unsaid. Declines: a short part that begins another column's word ("life expenses"), a
// verb form ("expected"), two columns that differ only in their unit, and a unit said alone.
TEST(ReaderQuestions, ShortPartNameSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_short_parts.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Periods counted over rows kept by year and month with no date: "how many years" counts the
// different years, never the rows; "how many months" over several years would need pairs of year
// and month, so it declines rather than counting the twelve month names. Months over a single
// year's rows, and years of one team, still read.
TEST(ReaderQuestions, PeriodRowsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_period_rows.jsonl");
  EXPECT_GE(figures.answerable, 6);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A file named for its figure in the plural ("salaries" with a column salary, "wages" with wage):
// a figure of money so named is the figure, not the file's rows, so it is averaged, summed and
// ranked; "how many payments" still counts the rows. A number column named like rows that is no
// money ("season" of seasons) still leaves the word counting the rows, and its average is
// declined.
TEST(ReaderQuestions, NamedFigureSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_named_figures.jsonl");
  EXPECT_GE(figures.answerable, 11);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A figure said right after a superlative picks the row whose other figure is asked ("the energy
// of the snack with the most salt"); ranking the figure asked by groups of the other would name
// the wrong row, so it declines. A superlative of the figure asked, and groups by a number
// column said plainly, still read.
TEST(ReaderQuestions, RankedFigureSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_ranked_figures.jsonl");
  EXPECT_GE(figures.answerable, 2);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Rows described by what they have ("customers with more than 5 orders") with no word asking how
// many are asked for, not counted, so they are declined; said with "how many", broken down "by"
// a column or under a figure of their own, they are read as before.
TEST(ReaderQuestions, RowsDescribedSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_rows_described.jsonl");
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A doer counted beside a column of what the doers do ("smokers" beside smoke, "voters" beside
// vote intention) names only the rows whose cell says so, which the reading cannot pick: it
// declines rather than counting every row. The rows' own noun, and a column named for the doers
// themselves ("players" beside player), still read.
TEST(ReaderQuestions, DoerNounSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_doer_nouns.jsonl");
  EXPECT_GE(figures.answerable, 3);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A figure's singular name said in the plural after "how many" ("how many ages are recorded")
// counts its values: adding or averaging it declines. A figure named as it is called ("how many
// goals") is still added up, and its average still reads.
TEST(ReaderQuestions, PluralFigureSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_plural_figures.jsonl");
  EXPECT_GE(figures.answerable, 2);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A verb that names no figure asks for the one figure of its measure: what one costs is its
// price, weighs its weight, scores its points, earns its salary, makes its gross, sleeps its total
// sleep; a bound after the verb or a score said "on the" test bounds that figure. Short names
// run together ("bodywt", "foodexp", "Bwt") or told apart by a last letter ("SATV", "SATQ") are
// said by their parts. Declines: two figures of the verb's measure, a ranking of things the verb
// did ("scored the most goals", "made the most films" counts them), a verb of no amount ("where
// do people live"), and the shared beginning or one part said alone.
TEST(ReaderQuestions, VerbMeasureSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_verb_measures.jsonl");
  EXPECT_GE(figures.answerable, 20);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A figure headed by a word that otherwise asks for an aggregation ("Average" of a batting table,
// "Total" of a medal table) asked by that word alone: "who had the lowest average", "what is
// Peru's total". A figure named beside the word keeps it as the aggregation ("the average runs",
// "the total gold", and "the total silver of Laos" never becomes the Total); a word left over
// beside it ("the average age"), a count asked, or a table with no such column decline. A total
// asked of two or more named rows adds their figures up ("the total number of gold medals won by
// Peru and Chile"), where no total said leaves it unread. A count word after what the figure
// counts reads the figure ("the gold medal count"), unless the word before it names a column.
// "Add up" and "add together" ask for that total; "add" alone may ask to add a record.
TEST(ReaderQuestions, AggregateHeadedSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_aggregate_headed.jsonl");
  EXPECT_GE(figures.answerable, 10);
  EXPECT_GE(figures.coverage, 0.9);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Figures a file keeps already scaled: a bound said with a scale word is compared in the units
// the column's name or chat name says ("sales over 50 billion" of sales_bn is 50, "more than 10
// billion" of revenue_millions 10000, "5 million viewers" of viewers_m 5), a money sign before
// the number ("$50 billion") or a number word before the scale word ("one million") reads the
// same, and a scale word said after the number is never the column named again. A name that says
// no scale, or a rate "per million", keeps the bound as said; a bare "m" that may be metres takes
// only millions, so "over 2 thousand" and "over one thousand" of height_m and "500 thousand" of
// viewers_m decline.
TEST(ReaderQuestions, ScaledFiguresSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_scaled_figures.jsonl");
  EXPECT_GE(figures.answerable, 18);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Bounds said in everyday ways. A count of one takes its noun in the singular ("at least one
// point" over Points, "won at least one title"), but "at one point" says when. A comparative
// with a unit picks the one figure kept in that unit, by its name or by the unit its text cells
// carry ("higher than 3,000 feet" over an Elevation of "3,465 ft"); "taller" names a height or
// a peak's elevation, also against a named row. Two figures in the unit ("higher" over
// Elevation and Prominence, "taller" than a number over Height and Site elevation), a unit the
// figure is not kept in, and a negated verb decline; against a named row "taller" takes the
// figure whose name begins with the height. "Finished with" before a bound only says how the figure
// came. A count not got ("have not won a title", "did not score points") is 0 where every
// cell of the count is filled; a count with empty cells, a verb of winning over games played, a
// verb of playing, and a negated bound with its verb left over decline. "Or more" said after the
// column a count names ("10 points or more") makes it a bound, never the exact count, as it does
// after a form of "be" ("the attendance was 5,000 or more"); a second count after "or", games won
// over games played, and a number after "be" with no bound said, decline. People said in attendance
// ("at least 10,000 people in attendance") bound an Attendance; people elsewhere, or an attendance
// that is an average, decline. Games said after a bound on a column of games won or lost ("won 7
// or more games" over Won) are what it counts; points won, and games played, decline. People a
// place can hold or seat bound its Capacity; people it held, or an attendance, decline.
TEST(ReaderQuestions, ThresholdSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_thresholds.jsonl");
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// "Column" or "field" said right after the name of the column a figure is read from only says
// that it is a column ("the sum of the revenue column"); said with no name before it, or with a
// word after it that no step reads, the question declines. "The highest value in" a column is
// its largest cell, where the column holds figures.
TEST(ReaderQuestions, ColumnWordSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_column_word.jsonl");
  EXPECT_GE(figures.answerable, 3);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A value left out of the rows asked about: "besides X", "aside from X" and "other than X" before
// it, or "X and which other ..." after it (a list of values before "and what other" all left
// out). A value whose own name holds such words ("Besides You", "Other Than Words") stays the
// value; an excluded name no row has, and "besides" said of nothing, decline; values joined by
// "and" with no "other" asked stay the rows kept. A count of the rows asked ("which two teams")
// lists them, but not a part ("which two of the teams") or a bound ("two or more"); "only"
// before a number a condition holds says "just" ("had only 6 points"), and a column named
// before its value in quotes ("the album "Night Drive"") names the value's column.
TEST(ReaderQuestions, LeftOutSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_left_out.jsonl");
  EXPECT_GE(figures.answerable, 10);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

}  // namespace ks::answer

namespace ks::answer {
namespace {

// One figure in two years over a table kept by a year number with no date: "the difference in
// saves between 2003 and 2004", "saves in 2003 and saves in 2004", "how many more ... in 2005
// than 2003", the first named less the other. A cell is each year's own only where the year
// column holds each year once and no other condition could keep a year's row out; elsewhere a
// total that builds up or an average said. Two years joined by "and" ("saves in 2003 and 2004")
// are the two of a gap, or the rows of one total or average asked of both. Declines: a change
// asked, a third year, no figure named, a second figure, a rating kept on several rows of each
// year, two years joined with neither a gap nor a total asked.
TEST(ReaderQuestions, YearGapsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_year_gaps.jsonl");
  EXPECT_GE(figures.answerable, 8);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The gap between the number of different things two named values hold ("how many more males
// were candidates than females" over one candidate a row), the first named less the other; a
// value of one letter is found as a word of its own, never inside another ("M" is not the m of
// "many"). Which of the two had more stays a ranking; a yes or no and a third value decline.
TEST(ReaderQuestions, CountedGapsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_counted_gaps.jsonl");
  EXPECT_GE(figures.answerable, 5);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Rows named by a noun no column says, told apart by their date: "which game had the lowest
// attendance" over a list of games ranks the games by their dates, a date column by its day, also
// where a column's name begins with the noun ("game site"). Declines: rows numbered before the
// date ("#"), dates shared by two rows, a text column first (a name or a code), a noun of groups
// ("team", also where two columns answer to it), and a column that says the noun ("games"). A
// total row whose label says it surely is left out of the ranking.
TEST(ReaderQuestions, RowKeySetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_row_keys.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Places written with their code in brackets and a mark after ("Kenya (KEN)", "Japan (JPN)*")
// still name the column by the kind of place they are: "which country" or "which nation" ranks
// a medal table's NPC column, "which state" a column of states so written. Bracketed codes after
// names that are no places ("Harbour (HBR)"), or after too few places, name nothing.
TEST(ReaderQuestions, CodedPlaceSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_coded_places.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A verb of sending or supplying between the group and "the most" of what a count per group counts
// ("which country fielded the most riders", "which manufacturer supplied the fewest riders")
// ranks the groups by that count. Declines: a verb of doing ("won the most riders"), a figure
// after it ("fielded the most points"), a particle after the verb ("sent in") and a condition
// left after the noun.
TEST(ReaderQuestions, SendingVerbSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_sending_verbs.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The people who came, said as attendees, spectators or "people attending", are what an
// attendance column counts: "which game had the most attendees" ranks the games by attendance.
// A column that names attendees itself keeps the word, and a table with no attendance declines.
TEST(ReaderQuestions, AttendanceNameSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_attendance_names.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Two numbers of one number column set against each other ("how much more revenue did store 12
// make than store 7", "the difference in points between position 1 and position 3") are the two
// sides of a gap, never both kept at once. A total that builds up may stand on many rows of
// each number; a cell only where the column holds each number once, said alone or after the
// rows' noun ("the driver in position 1"). Declines: a price not said as an average, a position
// held by several rows (two conditions on it keep no row), two numbers said as a list
// ("position 1 and 3").
TEST(ReaderQuestions, NumberedGapsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_numbered_gaps.jsonl");
  EXPECT_GE(figures.answerable, 5);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// "When" (or "what year", opening the question or closing a statement) of rows named asks for
// the column of years or dates the question names itself, by its words ("first elected") or as a
// verb of its name ("gain" of Gained flagship status, "open" of Opened): that column's cell is
// shown, and "first" or "last" beside it is its earliest or latest. Declines: a verb naming no such
// column ("lose"), part of a name ("gain status"), a figure that holds no years (staff, votes,
// delivered orders), two dates with no verb choosing, a list said ("listed"), "when" inside a
// clause, and a "when" that only a name would answer.
TEST(ReaderQuestions, WhenAskedSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_when_asked.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Two rows set against each other, named or with their figure implied: places said as ordinals
// ("between the second and third rank"), only where the rank column holds each place once; two
// years of a table with one row a year, or one year split over two rows, on a figure that adds
// up; a verb read as the time column ("which route opened earlier, A or B"); a gap asked with a
// comparative ("how much longer is A than B" of the length, "how much older is A than B" of the
// years). Declines: the same ordinals as a list or a range, a rank shared by tied rows, most years
// on several rows, an adjective that names no column, "older" over a table with an age, a verb of
// another event ("close").
TEST(ReaderQuestions, PairsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_pairs.jsonl");
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A value that stands in two columns, said in a list with values of one of them ("Alder,
// Lowmoor and Brenton", Lowmoor a province and a capital), is of that column. Declined: a list
// whose sure values lie in two columns, the value alone, and a value beside another not joined
// as a list.
TEST(ReaderQuestions, ListMatesSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_list_mates.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The noun said right after "total" over a column called Total says what the total counts, and
// a bound beside the two is on the Total ("a total attendance above 8000"). Declined: a noun
// that names another column ("total high") or another figure ("total average"), and a word
// that only says a figure is asked ("total number").
TEST(ReaderQuestions, TotalNounsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_total_nouns.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The noun right after "which" or "what" names the rows when it names no column ("what name is
// last on the list", "which historic site is listed last"): their label is shown, where the
// noun fits it (a word of its name, a word for any row, any thing over a bare Name) or the
// table's name gives it. A noun that names a column keeps it ("which city is listed first"), as
// does one word of a column among the place words ("the first venue on the chart"). A noun
// that fits the label ends "the date of the last submarine", the latest date, and a year kept as
// a number is read so too, a closing verb of coming about said ("what year was the first film
// released"). Declined: an attribute ("what colour"), a noun the label does not fit, an event
// ("the last sinking"), a second column as fit to label the rows, and two columns asked at the
// place ("the first date and venue on the chart"), of which only one would be shown. A column of
// times at a place on the chart ("which is the first date on the chart") is its earliest over all
// rows. "Director is listed under Credit" counts the rows the value keeps, as "listed as the
// credit" does; under another column, or "not listed", is declined. The best of a column of places
// ("which film had the best rank") is its smallest.
TEST(ReaderQuestions, AnswerNounSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_answer_nouns.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Times kept as text ("1:56.42", "2:03:12"): the best, fastest and quickest are the least time,
// the worst and slowest the most, and "how long did the fastest take" the least time itself. A
// speed column keeps "fastest"; a column of times mixed with gaps and laps is text and declines,
// as do a kick-off time of day and a bound written as a time.
TEST(ReaderQuestions, DurationSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_durations.jsonl");
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Two rows set against each other on a column of times: faster is less time, slower more; a
// speed is faster when more, and a column of gaps, a name on several rows or two columns of
// times are left unread.
TEST(ReaderQuestions, TimePairSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_time_pairs.jsonl");
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Rows that share a cell with one named row: "who had the same nationality as X" lists the
// others whose Nationality is X's, "how many employees have the same department as X" counts
// them, and "the same year as X" is the table's one column of years, or the one a verb of its
// name says ("joined the same year" of Year joined). Said the other way round, "X is in the same
// class as which other school" is the same rows. Asking for X's own cell keeps its look-up.
// Declined: no column between "same" and "as", a verb that names no year column, two named rows,
// "different ... than", two year columns with nothing choosing, and more than a verb between X
// and "the same".
TEST(ReaderQuestions, SameAsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_same_as.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// "The number of times the depot was Leeds" counts the rows the conditions keep, with no
// breakdown by the column they hold; "each depot" still breaks it down. A ratio ("how many
// times more") and a column that already counts times on each row are declined.
TEST(ReaderQuestions, TimesCountedSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_times_counted.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Days written without a year ("October 3", "3 Mar"): a day said with its month in any common
// form ("oct. 5th", "12 September", "the 8th of march") keeps the texts that write it in the
// column's own form and case, with and without a leading zero; days the samples held keep
// their reading as values, and the others said join them. Declined: a day as the bound of a
// range, a day with a year, a day no month has, a day without its month, and the same days said
// of a column of mixed text or of years.
TEST(ReaderQuestions, YearlessDaySetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_yearless_days.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The longest run of rows in a row: "how many consecutive years", "how many straight seasons"
// over a table with one row per year, "how many games in a row" over one numbering its games,
// "consecutive weeks" over a week column, "consecutive times" over the one column numbering the
// rows; "the longest winning streak" and "consecutive losses" over a column of results, by a
// number of each game or, with none, a date of each. With no condition, a grouping, several rows
// to a year or a date, no column for the unit, two columns that could order the rows, a rank
// column alone, or a streak kept to one opponent they are declined;
// without "consecutive" the count of years is read as before.
TEST(ReaderQuestions, ConsecutiveSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_consecutive.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A file's heading that ends in an aside in brackets, on its own line or not ("Won\n(PG)",
// "Region (Area)", "Revenue\n(Thou.\n EUR)"): the head names the column. Declines: a head two
// headings share ("Staff (2023)", "Staff (2024)"); a head that is another column's own name
// ("Returns" beside "Returns (avg)") keeps that column.
TEST(ReaderQuestions, HeadingAsidesSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_heading_asides.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The sides of a gap said in other words: the second side saying its aggregate again without
// the figure ("the average revenue in Harbour and the average in Uptown", over rows named by a
// value, a period or a year row), and the two named as the ends of a move ("the difference in
// revenue from Harbour to Uptown"). Another aggregate on the second side, a figure that does not
// build up over rows, one end alone, a range of years, and no gap asked at all are declined.
TEST(ReaderQuestions, GapSidesSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_gap_sides.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A verb of an event is let go where it names the one column the reading already uses: "held"
// and "hosted" a venue or site, "represent" a nation, "finish", "placed" and "come in" a
// position, "play for" a club; "where did X finish" asks for the position, and "where is X
// from" for the land of a table with no column of places but one of nationalities. Declined: a
// table with two columns the verb may name (Venue and City, Position and Rank, Parent club and
// Loan team), a figure added up over a place, a verb naming a column the reading does not use,
// an unread negation, and a roster's position (Guard) asked where someone finished.
TEST(ReaderQuestions, EventColumnSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_event_columns.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Figures a file keeps as text with their unit ("223 lb (101 kg)", "1.88 m"): superlatives and
// bounds in the column's own unit read the figure; a bound said in another unit ("over 110 kg" of
// pounds, "over 20 pounds" of kilograms, "over 100 miles" of kilometres) is declined, since the
// cells do not hold it so.
TEST(ReaderQuestions, KeptUnitsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_kept_units.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A table of a side's games, dated and played against an opponent (or between a home and an away
// side), has its games, matches or fixtures for rows though no column says so: "the average
// attendance for the games in october" is over its rows. Kept: a column headed "match" or "game"
// names its own values, a table of records against each opponent, undated, is no list of games,
// and a word before the noun ("home games") that may keep some of the games is declined.
TEST(ReaderQuestions, GameRowsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_game_rows.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Both rows beside a named one: "who is above and below X", "before and after X" list the row
// right before X and the row right after it, in the file's order. Declined or read apart: the
// sides joined by "or" (which side X is on), a count of the rows beside, two rows named, no row
// named, and bounds on a figure.
TEST(ReaderQuestions, BesideRowsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_beside_rows.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// "he", "her", "the band" over the record of one person or group: the words stand for the
// table's subject and add no condition. Declined where a column could name the person meant (a
// player, an artist, a ticket's assignee).
TEST(ReaderQuestions, SubjectPronounSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_subject_pronouns.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// "How long did the runner in second place take": the entrants' column named right after the
// opening says whose time it is, and the table's one time column is shown for the row at that
// place, which may also be said before the noun ("the third-place runner", "the fourth place
// finisher"), named by the place column's word ("in the third position"), said as a count
// ("in the five position"), or said by "the winner" for first place; "how long is" a thing still
// shows its length, and "how long is the song X" its cell of a "Time" column of durations.
// Declined: no place or name picking a row, a grouping said with "by", "how long was" of an
// entrant, two time columns, a column of values that stand on many rows, a "Time" of day, a verb
// the time does not answer, and two places said as counts.
TEST(ReaderQuestions, HowLongSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_how_long.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The first or last of the rows a condition picks, named by a noun of the rows rather than a
// column ("the first film with a cameo role"): ranked by the one time column, else by a place
// column every row fills, else taken in the file's order; a count after the edge word shows that
// many rows. Declined: no condition, a place column with blanks, two dates, and both a time and
// places. A verb of coming about beside the edge word ("the last released album", "the first
// bridge built") is taken once the edge was read on the one time column; over two dates, the one
// the verb names orders the rows ("the last ship launched"). "The most recent order from Bob"
// ranks the noun's own ids ("Order ID") where no text labels the rows; words of time alone
// ("latest", "most recent") are declined without a time column, over places or the file's order.
TEST(ReaderQuestions, FirstOfPickedSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_first_of_picked.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// "How many different people": the different values of the one column naming the rows' people
// (Name, Employee Name), with the conditions said, not the rows. Declined: two columns that may
// name the people, no such column, "people" without "different" where nothing else reads it,
// and "a different name" that means another.
TEST(ReaderQuestions, DifferentPeopleSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_different_people.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A bound said with a unit over a figure whose heading carries one ("Weight (lb)", "Load (g)",
// "Break (min)"): the heading's own unit, or none, reads the bound; another unit ("over 110 kg" of
// pounds) is declined. Over times kept as text, compared in seconds, a bound said in hours,
// minutes or days is read in seconds; a bare number stays declined.
TEST(ReaderQuestions, BoundUnitsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_bound_units.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A count said with an edge word ("the first two employees in Sales", "the last 3 employees")
// shows that many rows at the edge of the one time column. Declined: a count joined on by a
// hyphen, a year in place of a count, a count over the file's own order, and a count beside a
// second ranking ("by salary").
TEST(ReaderQuestions, EdgeCountSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_edge_counts.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A file table closing with a row the load found to add up the others, under a name of its own
// ("Riverland" under its districts): counts, sums and rankings over the table leave that row
// out; a question naming it reads that row, and a table with no such row keeps every row.
TEST(ReaderQuestions, SumRowsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_sum_rows.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// "Wins", "win" and "won" name the one column that counts wins, whatever form heads it ("Won
// (PG)", "W" beside "L", "Victories", "Winners" beside "Runners-up" rather than the year of the
// last win): the team with the least wins, the wins of a named row, the
// games or races won in a season, and a verb of getting after a count of wins ("wins obtained").
// Declined: a lone "W" with no losses or draws beside it, two columns of wins (at home and away)
// that leave the one asked unsure, and the things counted doing the winning ("how many riders
// won races").
TEST(ReaderQuestions, WinCountSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_win_counts.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Verbs that keep no rows beyond what is said with them: "drafted", "taken" or "selected" over a
// table of draft picks (a Pick column, or a Round beside the players' college), "came after" a
// date, "play" closing a count of matches numbered one to a row, and "placed" before a finish the
// reading keeps, and "drafted from" closing a question that shows one row's cell ("what school
// did the last player get drafted from"). Declined: a draft verb over a roster that lists no
// picks, "drafted from" that names where players came from, a negation left unread, and a count
// of the different names of events held again and again.
TEST(ReaderQuestions, VerbConditionSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_verb_conditions.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// The best place of a results table: "the top competitor", "the top scorer", "the best
// performer" is the row at place 1, also where the places are ordinals ("1st") beside entrants
// who held none ("Ret", "DNF"). Declined there: the last place and the best among some rows,
// which may be such a row, and a best place asked as a figure over a results table; "the top
// scorer" beside a column of goals or points, which ranks scorers by its own figure, or over
// places left blank. Over one side's seasons, "the highest position" (also "in any division")
// is the cell of first place where a row holds it; where every cell is an ordinal, the lowest,
// or the best of some seasons, is the one place ranked by its leading number, and declined where
// another shape of cell leaves that number unsure or another column is asked.
TEST(ReaderQuestions, TopPlacesSetReadsEveryAnswerableQuestionRight) {
  const Figures figures = ReadQuestionSet("reader_top_places.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// "the next champion after 2009", "the previous host city before 2012": the column asked on the
// earliest row past a bound on the table's time column (the latest before it). Declined where a
// year stands on several rows, with no bound on the step's side, or for a figure.
TEST(ReaderQuestions, TimeStepSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_time_steps.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// "who was in office before X", "the next person to finish the race after X": words that only
// say how the rows follow each other, read as the row beside X. Declined where another column
// is shown, where the words are said of two rows, or where no row is named.
TEST(ReaderQuestions, SuccessionSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_successions.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}
// "The average number of games played": the plural noun between "number of" and the figure's
// name says what the figure counts, and the average is of that figure, with the conditions said.
// Declined: two words between ("away games"), a noun that is a word of another column's name
// ("goals" beside Goals for), a grouping said after it, a noun no column counts beside a figure
// not named, and a year.
TEST(ReaderQuestions, AverageCountsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_average_counts.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A claim of one asked by a noun for whoever takes part that no column is headed by ("who was
// the only swimmer not from Brazil", "name the only racer from Summit Motors"): the column "who"
// asks for, listed over the rows the conditions pick, even when it holds personal names; and
// the noun of the claimed row with no column of its own ("the only graduate student on the
// team"). Declined: a claim beside a ranking, a claim with no condition, a count of more than
// one, a table with two columns of names, a person noun over a column of sides, a participle
// after the noun and a second free word before it.
TEST(ReaderQuestions, OnlyDoersSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_only_doers.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A comparative said before the figure it bounds, with "than" and a number after it ("a higher
// capacity than 7000"), keeps the rows past the number; a place column, where higher is a smaller
// number, and a figure named only in part stay declined. "Who weighs the most" ranks the rows by
// the figure its verb names.
TEST(ReaderQuestions, LeastMostSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_least_most.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// "Who had the slowest time": the extreme of a column of times names its row by the rows' label,
// with any condition kept, while "what was the fastest time" stays the time. "Which event took
// the longest" with no figure named ranks by the one column of spans of time, a heading's unit
// of time included. Declined: two such columns, and "who" over a table with no label for rows.
TEST(ReaderQuestions, TimeExtremeSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_time_extremes.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A noun of the row's thing said where its column is headed otherwise: "country" or "nation"
// over NOC, or over the one column of country names; "team" over Franchise or that same column;
// "competitor", "athlete" and "player" over a Player column or a Name column of people's names;
// "party" over "Party/Electoral Alliance". Declined where no column or two columns fit: a Name
// column of ships, two party columns, a Driver beside a Rider, a Home beside an Away.
TEST(ReaderQuestions, EntityNounSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_entity_nouns.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// "Between the Labour party and the Green party, which ...": the noun of the names' own column
// said after the first of the two offered keeps them offered. Declined: another noun there, and
// both ways asked.
TEST(ReaderQuestions, NounPairsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_noun_pairs.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// "How many routes are listed as decommissioned", the column named closing the question, counts
// the rows whose cell of it is filled in. Declined: a column no cell of which is blank, one of
// yes or no, one that writes "none" as a dash, and more words after the column's name.
TEST(ReaderQuestions, ListedAsFilledColumnSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_listed_filled.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// "Wins" counted over a table with nothing that marks a game won stays unread, where counting
// the side's rows would count its games: a lone "W" with no losses or draws beside it, a share
// of wins ("Win %") beside a Record, or no wins column at all. "Victories" names the one column
// of wins, and a "W" beside an "L" counts them.
TEST(ReaderQuestions, WinFaultSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_win_faults.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

}  // namespace
}  // namespace ks::answer

namespace ks::answer {
namespace {

// Rows sharing a cell with one named row, said with more words than the cell's column: a verb
// of having before "the same" ("averaged", "received", "plays"), the words of the figure's own
// name around its term ("the same number of seats in their assembly"), a noun for any row
// ("which entry"), the same verbs after a named row said first ("Peru received the same rank as
// which other nation"), a name typed without its accents, and a "Year ..." column no list of verbs
// names, and a name said without its bracketed code ("Cuba" of "Cuba (CUB)") where no other cell
// has that head. A value left out ("besides Chile, how many ...", "other than Chile ... more
// than Peru") stays a condition beside them, as it does beside "who had the most gold medals".
// Declined: a verb that names another figure, two named rows, a word between "same" and "as"
// that is not the figure's, "different ... than", two "Year ..." columns, no named row, a head
// two cells share, and a left-out value the table lacks.
TEST(ReaderQuestions, SameRowsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_same_rows.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Rows labelled by a name column whose cells are never sampled (the names of people): its count
// of different values, one a row, says it labels the rows as sampled cells would ("who is the
// first player listed", "the last player to be inducted"). A name standing on two rows labels
// none of them, and the question is declined.
TEST(ReaderQuestions, FirstListedOverUnsampledNamesSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_first_listed.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Shapes of files read as people say them: a column of whole-number codes under the name of a
// group ("group" holding 1 to 3) is what "groups" and "group 3" name, not the rows, while a
// column numbering what each row is ("seasons") leaves them to the rows. Year columns of a table
// named for its rows and then its figure ("countries life expectancy") keep that figure, said
// with or without the rows' noun; a part of the figure's words alone names none of them. An
// average "of a state" over a row per state, or "of the bacteria", is one figure over the rows.
// Over deaths by cause, one column per cause, "more than 100 deaths from wounds" bounds the
// wounds and "how many soldiers died of disease" adds up the disease; where each row is a date of a
// series, a plural that is no period ("how many deaths in 1855") is no count of the rows, while a
// table of games, each on its own date, still counts them.
TEST(ReaderQuestions, FileShapeSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_file_shapes.jsonl");
  EXPECT_GE(figures.answerable, 8);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Series and lists of shapes the other sets lack, read as people say them: figures of fractions
// named in the plural, years too early to be periods, a figure that does not add up kept one
// cell a year, percentages written with their sign, a log of events, start and end years (also
// a reign begun or ended, "when did james ii end his reign"), and
// rows known only by a bare number. A question written without a reading must stay unread.
TEST(ReaderQuestions, SeriesShapeSetIsReadRight) {
  const Figures figures = ReadQuestionSet("reader_series_shapes.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

}  // namespace
}  // namespace ks::answer

namespace ks::answer {
namespace {

// Counts that once gave wrong figures. A count of the different values of a number column
// ("how many grids") under a condition that keeps the one row a cell names ("Ada Moss", on
// one row only) declines, as the count would be 1 whatever was asked; over a name on several
// rows ("the Valley Hawks' picks") it still counts them, and the row's own figure asked as
// such ("what grid") still reads. "How many people" beside a column "number of people" adds
// that column up under the conditions said, rather than counting the rows. A season kept by
// "not" over a career table closing on a "Total" row leaves that row out, which "not Belgium"
// would keep as one more season; where a title such as "Total Recall" stands beside the total
// row, so that its rows cannot surely be told apart, the question by "not" declines. "How many
// tsunamis" over a column of 0 and 1 counts the rows marked 1, not the two values, unless the
// different values are asked for; a running total is never added up or averaged. "How many
// trains" over a timetable whose train names are kinds of train counts the trains' numbers.
// Election results closing on "Eligible voters" and "Turnout" leave those rows out of the
// parties ranked and counted, and "how many eligible voters" declines rather than count the row.
// Planned, actual and wasted miles are no parts of one whole to add up; home and away goals are.
TEST(ReaderQuestions, WrongCardSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_wrong_cards.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// "How many times is X listed as the <column>" counts the rows whose cell of that column is X,
// or lists X among other items ("Lee Dunn and Ray Cole", "Director and writer"), with X read on
// the column named even where another column holds it too. Declined: X held by no cell of the
// column named, and a cell that holds X inside another word ("Studentship holder").
TEST(ReaderQuestions, ListedItemsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_listed_items.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A value said to be of its own column, "X is a sailor for which nation", "X and Y are sailors
// for ...": the column's name only says where the value is, so the other column named is looked
// up for the rows the value keeps. A noun no column is called, and a column the value is not
// of, stay declined.
TEST(ReaderQuestions, RestatedColumnSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_restated_columns.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A name no cell holds, said as the subject of a record of one team or player ("did the bombers
// win", "did jane o'donoghue win"), is that subject, with its verb in the past left unread right
// after it ("the last competition that david competed in"). Declined: a table whose rows are many
// nations' or teams', a word of the name in a sampled cell, a name beside a value said as well, a
// noun after "this", a verb the pronoun leaves unread too or not in the past, and a name after a
// preposition or right after a noun.
// win", "did jane o'donoghue win"), is that subject; a verb whose doer a column of credits holds
// ("did he produce" over Producer) keeps the rows of that credit. Declined: a table whose rows are
// many nations' or teams', a word of the name in a sampled cell, a name beside a value said as
// well, a noun after "this", and a doer's noun that also stands among other words of a cell.
TEST(ReaderQuestions, SubjectNameSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_subject_names.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Days said without a year over a date column whose values all fall in one year: a day with its
// month in any common form ("oct. 3rd", "12 November", "the 12th of november") or in figures
// after "on" ("9/19", "19/9", and "3/4" where the file's dates were read day first) keeps that
// month and day of the date. Declined: the same day over dates of several years or of years not
// measured, figures that could be either day or month, a day as the bound of a range, two
// days, a day no month has, and figures that are no day at all.
TEST(ReaderQuestions, DaysOfOneYearSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_one_year_days.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Questions typed in short: "no. of" for "number of", a bare year after the figure, a
// condition as "where <column> = <value>", a share as "% of", and "<thing> with most <figure>"
// without its "the", which asks for the one top thing (a plural thing still ranks them all),
// and an order to show right before the rows' noun ("show me trips from OSL"), which lists the
// rows by their name (declined where no column names them), and days said first ("days of
// storm") over a table of a row a day, which counts them. Declined: a "no" that negates, a year
// after a bound ("over 2015"), a negated condition as code, and a value the column does not hold.
TEST(ReaderQuestions, TerseSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_terse.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// One place below the top of a ranking, said as an ordinal right before its superlative ("the
// second highest revenue", "the 3rd-highest", "the second lowest", "the second most common", "the
// second tallest"). One figure asked at a place ("the second highest number of goals") over a
// table of one row per named thing ranks that figure's own values. Declined: one figure asked
// over rows of events such as sales, a place beside a top N, two places at once, and a place past
// the most read.
TEST(ReaderQuestions, RankedPlacesSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_ranked_places.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A text column's values asked for by its name alone, after an order to list ("list towns",
// "show all the destinations") or as "which|what <noun> are there|listed": its different values,
// under the conditions read. A grouping with a figure ("list towns by residents") or an extreme
// ("origin with most trips") keeps its ranking; the name alone, or a word the reading cannot
// place, is declined.
TEST(ReaderQuestions, ColumnValuesListedStayAboveTheirFloors) {
  const Figures figures = ReadQuestionSet("reader_column_values.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// "busiest" and "quietest" of a place over a table a row a departure rank the places by their
// rows, one in the singular or as many as a count says; over tallies of journeys (origin,
// destination, flights) by their one figure added up; a plural with no count, a table that keeps
// a figure of passengers, and journeys with two figures, are declined.
TEST(ReaderQuestions, BusiestSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_busiest.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A participle of the noun a figure is named ("delayed" of delay) keeps the rows whose figure is
// above 0, for a count or a share of the rows; a total of the figure stays a total, and a
// participle no figure is named for is declined.
TEST(ReaderQuestions, FigureAboveZeroSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_figure_above_zero.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// "Which month" is a month of the year where the dates fall in one year, where the month is
// placed within the year, or where it is asked as a habit ("in which month do ..."); over dates
// of several years, or of years not measured, it stays one month of one year. The day of the
// month is no grouping the reader makes, and is declined.
TEST(ReaderQuestions, MonthsOfYearSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_months_of_year.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// A number of medals said of the nations counted or asked for over a medal table ("only one
// medal", "more than 2 medals", "no medals") is a condition on each row's Total, never a count
// of each nation's rows, which is one for all of them, nor a ranking of all the nations ("which
// country won only one overall medal" lists those with a Total of 1); a kind of medal said keeps
// to its own column.
// Over one row per medal won, a nation's medals are its rows, never its kinds of medal; rows
// without a medal among them decline.
TEST(ReaderQuestions, MedalCountBoundSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_medal_bounds.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// "Q1" with no year over dates that all fall in one year is that quarter of that year, and two
// such quarters are compared; over dates of several years or of years not measured, and as a list
// of three, it is declined.
TEST(ReaderQuestions, QuartersOfOneYearSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_quarters_of_one_year.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Rows named by what they are about: a column's noun before "records" or "entries" counts the
// rows ("REP candidate records"), "different" before it still counts the names; "different
// years" over rows of years counts the years. "Raised" names the receipts or donations a table
// takes in where an amount is asked, and none in "raised in AZ". A log named for one thing, cut
// by a month or a year ("flight log jan", "call log 2019"), keeps one of them a row.
TEST(ReaderQuestions, CountedRecordsSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_counted_records.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

// Totals, averages, counts and rankings in the many ways people type them: a superlative
// before a value kept and a figure of prices ("lowest AMZN price") is the extreme single price
// there, not their average, while an average said with it leaves the question unread. A period
// opening the question before "with the most" ("year with the most precipitation") asks which
// one, as "which year" does, over a date column or a column of that name. A year typed first
// ("2015 total precipiation", with a slip) bounds the rows, and "# of" counts them. "Biggest"
// or "smallest" right before the one grouping's noun in the singular asks for one thing
// ("biggest source of net generation"); in the plural it ranks them all.
TEST(ReaderQuestions, EverydayPhrasingSetStaysAboveItsFloors) {
  const Figures figures = ReadQuestionSet("reader_everyday_phrasings.jsonl");
  EXPECT_GT(figures.answerable, 0);
  EXPECT_GE(figures.coverage, 1.0);
  EXPECT_GE(figures.precision, 1.0);
  EXPECT_EQ(figures.reads_refused, 0);
}

}  // namespace
}  // namespace ks::answer
