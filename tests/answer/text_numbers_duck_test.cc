// Figures kept as text: which columns read as numbers, and the SQL written over them, run on
// DuckDB, so that a cell without a figure is left out of the figure rather than guessed.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "answer/check.h"
#include "answer/duck_vocab_fixture.h"
#include "answer/sql_writer.h"
#include "answer/text_number_forms.h"

namespace ks::answer {
namespace {

TEST(TextNumberUnit, ReadsPlainFiguresWithStrayWordsLeftOut) {
  struct Case {
    std::vector<std::string> values;
    std::optional<std::string> unit;  // nullopt: not surely figures
  };
  const Case cases[] = {
      {{"71,317", "65,134", "49,970", "Bye"}, ""},
      {{"2,892", "6,973", "—", "4,919"}, ""},
      {{"–", "–", "1", "2", "3"}, ""},
      {{"1,234", "12", "13"}, ""},
      {{"1,234,567", "-12", "3.5"}, ""},
      {{"1,370 tons", "870 tons", "1,200 Tons"}, "tons"},
      {{"23.9%", "30.2 %", "—", "31.6%"}, "percent"},
      {{"12%", "12 percent", "9.5%"}, "percent"},
      // A change written with its plus sign.
      {{"+5.2%", "-3.1%", "+0.5%"}, "percent"},
      {{"+1,204", "-310", "+88", "+12"}, ""},
      // Among scores against a mark, "E" (even) is a score: the cells are not surely figures.
      {{"-5", "+2", "E", "-3"}, std::nullopt},
      {{"+12.5", "+1 Lap", "+2 Laps"}, std::nullopt},
      {{"23.9%", "30.2%", "31.6"}, std::nullopt},
      {{"1,370 tons", "23.9%", "31.6%"}, std::nullopt},
      {{"102 municipalities", "44 municipalities", "75 municipalities"}, "municipalities"},
      // A figure of one names its unit in the singular; any other figure, or a shorter word, not.
      {{"1 stroke", "3 strokes", "2 strokes", "5 strokes"}, "strokes"},
      {{"4 goals", "1 goal", "12 goals"}, "goals"},
      {{"2 goal", "3 goals", "4 goals"}, std::nullopt},
      {{"1.5 goal", "3 goals", "4 goals"}, std::nullopt},
      {{"1 act", "3 acts", "1 act", "2 acts"}, "acts"},
      {{"1 m", "2 ms", "3 ms"}, std::nullopt},
      {{"1 goal", "2 goal", "3 goals"}, std::nullopt},
      // A second number in the cell: which one is the figure is not clear.
      {{"947 (289)", "12", "13", "14"}, std::nullopt},
      {{"1.81 m (5 ft 11 in)", "1.75 m", "1.90 m"}, std::nullopt},
      // The same figure restated in another unit on every cell: the first is the cell's own.
      {{"223 lb (101 kg)", "263 lb (119 kg)", "197 lb (89 kg)"}, "lb"},
      {{"1.81 m (5 ft 11 1⁄4 in)", "1.75 m (5 ft 9 in)", "—", "1.90 m (6 ft 3 in)"}, "m"},
      {{"21.5 m (71 ft)", "29 m (95 ft)", "10.2 m (33.5 ft.)"}, "m"},
      {{"1,766.2 feet (538.3 m)", "912 feet (278 m)", "640 feet (195 m)"}, "feet"},
      // Not a restatement: no unit before it, the same unit, no figure, or words after it.
      {{"947 (289)", "950 (300)", "960 (310)"}, std::nullopt},
      {{"12 tons (13 tons)", "14 tons (15 tons)", "16 tons (17 tons)"}, std::nullopt},
      {{"12 tons (est.)", "14 tons (est.)", "16 tons (est.)"}, std::nullopt},
      {{"12 tons (2010)", "14 tons (2011)", "16 tons (2012)"}, std::nullopt},
      {{"12 tons (13 kg) each", "14 tons (15 kg)", "16 tons (17 kg)"}, std::nullopt},
      // A bracket of one number after every figure, saying something of it: a signed change, a
      // share, or the figure restated at one rate in a unit the heading names.
      {{"12.21 (+0.7)", "12.25 (+1.4)", "12.40 (\u22120.3)", "12.26 (0)"}, "()"},
      {{"274 (\u201318)", "266 (\u201314)", "330 (\u201330)"}, "()"},
      {{"850 (50.2%)", "3,312 (50.2%)", "844 (49.8%)", "Female"}, "()"},
      {{"947 (289)", "723 (220)", "658 (201)", "529 (161)"}, "()"},
      {{"93 (36)", "123 (48)", "62 (24)", "0 (0)", "109\n(42)"}, "()"},
      {{"12.5 s (+0.2)", "12.7 s (\u22120.1)", "13.1 s (+1.0)"}, "s()"},
      // Pairs at no one rate (goals and behinds, then points), kinds that differ, a bare number
      // after a named unit, or more after the bracket: which number is the figure is not clear.
      {{"11.17 (83)", "11.10 (76)", "10.14 (74)", "13.16 (94)", "14.9 (93)"}, std::nullopt},
      // Points falling as penalties rise: a second figure, not the first restated.
      {{"168 (1032)", "112 (1088)", "84 (1116)", "140 (1060)"}, std::nullopt},
      {{"12 (+1)", "13 (5%)", "14 (+2)"}, std::nullopt},
      {{"12 (+1)", "13 (5)", "14 (+2)"}, std::nullopt},
      {{"12 s (13)", "14 s (15)", "16 s (17)"}, std::nullopt},
      {{"12 (+1) est.", "13 (+2)", "14 (+3)"}, std::nullopt},
      {{"12 (+-1)", "13 (+2)", "14 (+3)"}, std::nullopt},
      // Feet and inches are two numbers before the aside: which is the figure is not one plain
      // number.
      {{"6 ft 2 in (1.88 m)", "6 ft 5 in (1.96 m)", "5 ft 11 in (1.80 m)"}, std::nullopt},
      // Times, scores, ranges, ordinals and codes are not one plain number.
      {{"3:50.61", "3:51.02", "3:52.00"}, std::nullopt},
      {{"2–3", "7–0", "1–5"}, std::nullopt},
      {{"1st", "2nd", "3rd"}, std::nullopt},
      {{"08-0AV", "12", "13", "14"}, std::nullopt},
      {{"56654", "56324", "56643/56645"}, std::nullopt},
      // Codes: leading zeros, or plain numbers the loader kept as text with nothing to say why.
      {{"09", "37", "50", "Bye"}, std::nullopt},
      // A total row's mark: the column tells that row from the others.
      {{"2005", "2006", "2013", "Total"}, std::nullopt},
      {{"1,694", "6,638", "1,823", "All"}, std::nullopt},
      {{"1", "2", "3", "4"}, std::nullopt},
      {{"0", "0.5", "12", "Bye"}, ""},
      // Bad grouping.
      {{"1,23", "45", "67"}, std::nullopt},
      {{"1234,567", "45", "67"}, std::nullopt},
      // Units that differ, or more than one word after the number ("2001 A Space Odyssey").
      {{"1,370 tons", "870 kg", "900 tons"}, std::nullopt},
      {{"12 tons", "13", "14"}, std::nullopt},
      {{"18.14 metres OR", "17.61 metres", "17.45 metres"}, std::nullopt},
      {{"2001 A Space Odyssey", "1984 Nights", "1999 Nights"}, std::nullopt},
      // Footnote marks after figures say nothing of their size, and are reason enough for the
      // loader to have kept plain numbers as text.
      {{"1958*", "1961", "1964", "1970"}, ""},
      {{"2013†", "2009†", "2011"}, ""},
      {{"12,345*", "9,870", "Bye", "11,002 ‡"}, ""},
      {{"1974[a]", "1980", "1992[12]", "1995"}, ""},
      {{"1,370 tons*", "870 tons", "1,200 tons"}, "tons"},
      {{"223 lb (101 kg)*", "263 lb (119 kg)", "197 lb (89 kg)"}, "lb"},
      // Marks do not make figures of codes, scores, ranges or notes in words.
      {{"02134*", "02139", "02141"}, std::nullopt},
      {{"1-2*", "3-0", "2-2"}, std::nullopt},
      {{"1958-62*", "1961", "1964"}, std::nullopt},
      {{"12[citation needed]", "13", "14"}, std::nullopt},
      {{"1st*", "2nd", "3rd"}, std::nullopt},
      // A bracket of words after some figures says something of them: the figure is the number
      // before it. Beside a bracket of a bare number, or with more after it, it is not clear.
      {{"18.9", "20.2", "2 (5 broadcasts)", "22"}, "(note)"},
      {{"18 (Mensheviks)", "136", "27", "\u2013"}, "(note)"},
      {{"4\n(last: 1958)", "1\n(last: 1958)", "5\n(last: 1958)"}, "(note)"},
      {{"1990(?)", "1966", "1967", "Unknown"}, "(note)"},
      {{"18 (est.)*", "47", "52"}, "(note)"},
      {{"12 (20)", "12 (est.)", "14"}, std::nullopt},
      {{"1.0 (2009)", "62.4 (2009)", "8,233 (nominal)"}, std::nullopt},
      {{"12.21 (+0.7)", "12.25 (wind n/a)", "12.30 (+1.1)"}, std::nullopt},
      {{"5 (est.) more", "6", "7"}, std::nullopt},
      {{"5 (a (b))", "6", "7"}, std::nullopt},
      // Grouped thousands after a leading zero are a figure; a code is never grouped.
      {{"17,204", "09,380", "08,073"}, ""},
      {{"0123,456", "45", "67"}, std::nullopt},
      // A share in brackets may be written with a decimal comma.
      {{"16,223 (2,9%)", "17,595 (3.2%)", "17,900 (2,1%)"}, "()"},
      {{"12 (2,9)", "13 (3,1)", "14 (3,3)"}, std::nullopt},
      // Too few figures, or too many cells without one.
      {{"12", "13"}, std::nullopt},
      {{"12", "13", "14", "Bye", "N/A", "Unknown"}, std::nullopt},
      {{"Bye", "N/A", "12", "13"}, std::nullopt},
      {{"", "", ""}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextNumberUnit(c.values), c.unit) << c.values.front();
  }
  EXPECT_TRUE(KnownTextNumberUnit(""));
  EXPECT_TRUE(KnownTextNumberUnit("tons"));
  EXPECT_TRUE(KnownTextNumberUnit("(note)"));
  EXPECT_TRUE(KnownTextNumberUnit("()(note)"));
  EXPECT_FALSE(KnownTextNumberUnit("tons') --"));
}

class TextNumbersOnDuck : public testing::DuckVocabTest {
 protected:
  TextNumbersOnDuck() {
    Exec(
        "CREATE TABLE games AS SELECT * FROM (VALUES "
        "('Miami', '71,317', '1,370 tons', '223 lb (101 kg)'), "
        "('Buffalo', '9,485', '870 tons', '1,040 lb (472 kg)'), ('Denver', 'Bye', '—', '—'), "
        "('Dallas', '52,613', '2,100 TONS', '263 lb'), ('Boston', '947 (289)', '3 kg', '300 kg')) "
        "t(opponent, attendance, displacement, weight)");
    VTable table;
    table.ref = table.name = "games";
    table.AddColumn({.name = "opponent", .db_type = "VARCHAR", .kind = "text"});
    table.AddColumn(
        {.name = "attendance", .db_type = "VARCHAR", .kind = "number", .text_number = ""});
    table.AddColumn(
        {.name = "displacement", .db_type = "VARCHAR", .kind = "number", .text_number = "tons"});
    table.AddColumn(
        {.name = "weight", .db_type = "VARCHAR", .kind = "number", .text_number = "lb"});
    vocab_.AddTable(std::move(table));
  }
};

TEST_F(TextNumbersOnDuck, ExtremesAndConditionsReadTheFigureAndLeaveOtherCellsOut) {
  // As text, "9,485" would sort above "71,317", and "Bye" above both.
  const Choices range{.table = "games",
                      .measures = {{.name = "low", .column = "attendance", .agg = "min"},
                                   {.name = "high", .column = "attendance", .agg = "max"},
                                   {.name = "n", .column = "attendance", .agg = "count"}},
                      .output = "number"};
  EXPECT_EQ(Run(range), (std::vector<std::vector<std::string>>{{"9485.0", "71317.0", "3"}}));

  Choices above{.table = "games",
                .measures = {{.name = "n", .column = "*", .agg = "count"}},
                .output = "number"};
  above.filters = {{.column = "attendance", .op = ">", .values = {50000}}};
  EXPECT_EQ(Run(above), (std::vector<std::vector<std::string>>{{"2"}}));

  // Only figures in the column's own unit count: "3 kg" is left out, not read as 3 tons.
  const Choices lightest{.table = "games",
                         .measures = {{.name = "low", .column = "displacement", .agg = "min"}},
                         .output = "number"};
  EXPECT_EQ(Run(lightest), (std::vector<std::vector<std::string>>{{"870.0"}}));

  // The figure in the cell's own unit, not the one restated in brackets; "300 kg" is not in
  // pounds and is left out.
  const Choices weights{.table = "games",
                        .measures = {{.name = "low", .column = "weight", .agg = "min"},
                                     {.name = "high", .column = "weight", .agg = "max"},
                                     {.name = "n", .column = "weight", .agg = "count"}},
                        .output = "number"};
  EXPECT_EQ(Run(weights), (std::vector<std::vector<std::string>>{{"223.0", "1040.0", "3"}}));
}

TEST_F(TextNumbersOnDuck, AFigureOfOneInTheSingularAddsUpWithTheOthers) {
  Exec(
      "CREATE TABLE scorers AS SELECT * FROM (VALUES ('Ana', '1 goal'), ('Bo', '3 goals'), "
      "('Cy', '12 GOALS'), ('Di', 'none'), ('Ed', '2 goalies')) t(player, scored)");
  VTable table;
  table.ref = table.name = "scorers";
  table.AddColumn({.name = "player", .db_type = "VARCHAR", .kind = "text"});
  table.AddColumn(
      {.name = "scored", .db_type = "VARCHAR", .kind = "number", .text_number = "goals"});
  vocab_.AddTable(std::move(table));
  // "2 goalies" is no figure of goals: left out.
  const Choices total{.table = "scorers",
                      .measures = {{.name = "all", .column = "scored", .agg = "sum"},
                                   {.name = "n", .column = "scored", .agg = "count"}},
                      .output = "number"};
  EXPECT_EQ(Run(total), (std::vector<std::vector<std::string>>{{"16.0", "3"}}));
}

TEST_F(TextNumbersOnDuck, FootnoteMarksAfterAFigureAreLeftOutOfIt) {
  Exec(
      "CREATE TABLE clubs AS SELECT * FROM (VALUES ('Avon', '1958*'), ('Brent', '2,013 †'), "
      "('Cray', '1961[a]'), ('Dove', '1964 *[2]'), ('Esk', '1970'), ('Fal', '19*58'), "
      "('Gade', '1-2*'), ('Hull', '*')) t(club, joined)");
  VTable table;
  table.ref = table.name = "clubs";
  table.AddColumn({.name = "club", .db_type = "VARCHAR", .kind = "text"});
  table.AddColumn({.name = "joined", .db_type = "VARCHAR", .kind = "number", .text_number = ""});
  vocab_.AddTable(std::move(table));
  // A mark inside the figure, a score or a mark alone gives no figure: left out, not guessed.
  const Choices range{.table = "clubs",
                      .measures = {{.name = "low", .column = "joined", .agg = "min"},
                                   {.name = "high", .column = "joined", .agg = "max"},
                                   {.name = "n", .column = "joined", .agg = "count"}},
                      .output = "number"};
  EXPECT_EQ(Run(range), (std::vector<std::vector<std::string>>{{"1958.0", "2013.0", "5"}}));
}

TEST_F(TextNumbersOnDuck, ANoteInBracketsAfterAFigureLeavesTheFigureBeforeIt) {
  Exec(
      "CREATE TABLE awards AS SELECT * FROM (VALUES ('1991', '18.9', '09,380', '566 (2,9%)'), "
      "('1992', '2 (5 broadcasts)', '17,204', '580 (3.2%)'), ('1993', '1990(?)', 'Bye', '—'), "
      "('1994', '—', '08,073', '12 (note)'), ('1995', '22\n(last: 1958)', '010,000', '7 (1%)'), "
      "('1996', '3 (a (b))', '1', '9')) t(season, viewers, crowd, people)");
  VTable table;
  table.ref = table.name = "awards";
  table.AddColumn({.name = "season", .db_type = "VARCHAR", .kind = "text"});
  table.AddColumn({.name = "viewers",
                   .db_type = "VARCHAR",
                   .kind = "number",
                   .text_number = "",
                   .text_number_noted = true});
  table.AddColumn({.name = "crowd", .db_type = "VARCHAR", .kind = "number", .text_number = ""});
  table.AddColumn({.name = "people",
                   .db_type = "VARCHAR",
                   .kind = "number",
                   .text_number = "",
                   .text_number_bracketed = true});
  vocab_.AddTable(std::move(table));
  // The dash and a bracket inside a bracket give no figure: left out, never read as 0. A
  // figure without the bracket of a share beside the shares is left out too.
  const Choices range{.table = "awards",
                      .measures = {{.name = "low", .column = "viewers", .agg = "min"},
                                   {.name = "high", .column = "viewers", .agg = "max"},
                                   {.name = "n", .column = "viewers", .agg = "count"},
                                   {.name = "crowd", .column = "crowd", .agg = "min"},
                                   {.name = "people", .column = "people", .agg = "sum"}},
                      .output = "number"};
  EXPECT_EQ(Run(range),
            (std::vector<std::vector<std::string>>{{"2.0", "1990.0", "4", "1.0", "1153.0"}}));
}

TEST_F(TextNumbersOnDuck, PercentFiguresAreTheNumberAsWrittenAndNeverAddUp) {
  Exec(
      "CREATE TABLE towns AS SELECT * FROM (VALUES ('Avon', '0.51%'), ('Brent', '12 %'), "
      "('Cray', '9 percent'), ('Dove', '—'), ('Esk', '1-2%'), ('Fen', '+4.5%'), "
      "('Gare', '-0.2%'), ('Hove', '+-3%')) t(town, water)");
  VTable table;
  table.ref = table.name = "towns";
  table.AddColumn({.name = "town", .db_type = "VARCHAR", .kind = "text"});
  table.AddColumn(
      {.name = "water", .db_type = "VARCHAR", .kind = "number", .text_number = "percent"});
  vocab_.AddTable(std::move(table));
  // "—", a range and two signs give no figure; 12 % is twelve, not 0.12; "+4.5%" is 4.5.
  const Choices range{.table = "towns",
                      .measures = {{.name = "low", .column = "water", .agg = "min"},
                                   {.name = "high", .column = "water", .agg = "max"},
                                   {.name = "n", .column = "water", .agg = "count"},
                                   {.name = "sum", .column = "water", .agg = "sum"}},
                      .output = "number"};
  EXPECT_EQ(Run(range), (std::vector<std::vector<std::string>>{{"-0.2", "12.0", "5", "25.81"}}));
  const VColumn* water = vocab_.Table("towns")->Column("water");
  ASSERT_NE(water, nullptr);
  // Shares of different wholes say nothing added together, and are shown with their sign.
  EXPECT_FALSE(FiguresAddUp(*water));
  EXPECT_EQ(water->ColumnFormat().format, "percent");
}

TEST(TextNumbersSql, OnlyDuckDBReadsTheTextAndOnlyWithAUnitOfLetters) {
  struct Case {
    std::string engine, unit;
    bool read;
  };
  const Case cases[] = {
      {"duckdb", "tons", true},
      {"duckdb", "tons') --", false},
      {"postgres", "tons", false},
  };
  for (const Case& c : cases) {
    Vocab vocab;
    vocab.dialect = {.engine = c.engine};
    VTable table;
    table.ref = table.name = "ships";
    table.AddColumn(
        {.name = "displacement", .db_type = "VARCHAR", .kind = "number", .text_number = c.unit});
    vocab.AddTable(std::move(table));
    const Choices heaviest{.table = "ships",
                           .measures = {{.name = "high", .column = "displacement", .agg = "max"}},
                           .output = "number"};
    const std::string sql = Generate(heaviest, vocab, Calendar{}).sql;
    EXPECT_EQ(sql.find("regexp_extract") != std::string::npos, c.read) << c.engine << c.unit;
    EXPECT_EQ(sql.find("--"), std::string::npos) << sql;
  }
}

TEST_F(TextNumbersOnDuck, ABracketAfterTheFigureIsLeftOutOfIt) {
  Exec(
      "CREATE TABLE heats AS SELECT * FROM (VALUES ('Avon', '12.21 (+0.7)', '947 (289)'), "
      "('Brent', '11.98 (\u22121.2)', '723\n(220)'), ('Cray', '12.40 (\u20130.3)', '1,030 (314)'), "
      "('Dove', 'DNS', '658 (201) approx'), ('Esk', '12.05 (0.4%)', '(201)')) t(runner, time, "
      "height)");
  VTable table;
  table.ref = table.name = "heats";
  table.AddColumn({.name = "runner", .db_type = "VARCHAR", .kind = "text"});
  for (const char* name : {"time", "height"}) {
    table.AddColumn({.name = name,
                     .db_type = "VARCHAR",
                     .kind = "number",
                     .text_number = "",
                     .text_number_bracketed = true});
  }
  vocab_.AddTable(std::move(table));
  // The leading figure, not the change or the restatement; words after the bracket or a bracket
  // alone give no figure.
  const Choices range{.table = "heats",
                      .measures = {{.name = "fast", .column = "time", .agg = "min"},
                                   {.name = "n", .column = "time", .agg = "count"},
                                   {.name = "tall", .column = "height", .agg = "max"},
                                   {.name = "m", .column = "height", .agg = "count"}},
                      .output = "number"};
  EXPECT_EQ(Run(range), (std::vector<std::vector<std::string>>{{"11.98", "4", "1030.0", "3"}}));
}

}  // namespace
}  // namespace ks::answer
