// "The amount of" things, counted or added up, and the highest or lowest single figure, read over
// a file of games and a file of payments with a money column that no word of a question names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

Vocab Files() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 9,
    "tables": [
      {"ref": "games", "rows": 6, "columns": [
        {"name": "Opponent", "kind": "text", "samples": ["Lions", "Hawks", "Bears"]},
        {"name": "Venue", "kind": "text", "samples": ["Home", "Away"]},
        {"name": "Attendance", "kind": "number", "role": "measure"},
        {"name": "Points", "kind": "number"}]},
      {"ref": "payments", "rows": 4, "columns": [
        {"name": "payer", "kind": "text", "samples": ["Acme", "Borealis"]},
        {"name": "method", "kind": "text", "samples": ["Card", "Wire"]},
        {"name": "amount_usd", "kind": "number", "role": "measure", "main": true}]},
      {"ref": "olympics", "rows": 3, "columns": [
        {"name": "Nation", "kind": "text", "samples": ["Norway", "Japan", "Chile"]},
        {"name": "Gold", "kind": "number", "role": "measure"},
        {"name": "Silver", "kind": "number"}]}]})"));
}

void ExpectReadings(const std::vector<testing::ReadingCase>& cases) {
  static const Vocab kFiles = Files();
  testing::ExpectReadings(kFiles, cases);
}

// "The amount of" once read as the money measure whatever followed it ("the total amount of
// games" gave no count, "the amount of payers" a sum of money), and "the total opponents" listed
// the opponents.
TEST(ReaderExtremes, ReadsTheAmountOfThingsAsACount) {
  ExpectReadings({
      {"what is the total amount of games", "games", {"count(*)"}, {}, {}, true, ""},
      {"the total amount of games at Home", "games", {"count(*)"}, {}, {"Venue = Home"}, true, ""},
      {"total amount of payers", "payments", {"count_distinct(payer)"}, {}, {}, true, ""},
      {"the amount of points against the Lions",
       "games",
       {"sum(Points)"},
       {},
       {"Opponent = Lions"},
       true,
       ""},
      // Money after "amount of", and "amount" alone, are still the money figure.
      {"the total amount of money by method",
       "payments",
       {"sum(amount_usd)"},
       {"method"},
       {},
       true,
       ""},
      {"the amount of revenues from Acme",
       "payments",
       {"sum(amount_usd)"},
       {},
       {"payer = Acme"},
       true,
       ""},
      {"total amount by payer", "payments", {"sum(amount_usd)"}, {"payer"}, {}, true, ""},
      // "Total" before a text column in the plural counts its values, as "number of" does.
      {"what is the total opponents listed",
       "games",
       {"count_distinct(Opponent)"},
       {},
       {},
       true,
       ""},
      {"total attendance by opponent", "games", {"sum(Attendance)"}, {"Opponent"}, {}, true, ""},
  });
}

// "What was the highest attendance" once added the attendance up; "what X has the most Y" once
// listed every X.
TEST(ReaderExtremes, ReadsTheHighestFigureAndTheTopOne) {
  ExpectReadings({
      {"what was the highest attendance", "games", {"max(Attendance)"}, {}, {}, true, ""},
      {"what is the lowest attendance at Home",
       "games",
       {"min(Attendance)"},
       {},
       {"Venue = Home"},
       true,
       ""},
      {"what was the least number of points", "games", {"min(Points)"}, {}, {}, true, ""},
      {"what opponent had the most points", "games", {"sum(Points)"}, {"Opponent"}, {}, true, "1"},
      {"what method had the least amount of money",
       "payments",
       {"sum(amount_usd)"},
       {"method"},
       {},
       true,
       "1 asc"},
      // An aggregation said, a grouping asked for and a question for who keep their readings;
      // a bare "highest" asks for the largest single figure, as "what was the highest" does.
      {"what was the highest average attendance", "games", {"avg(Attendance)"}, {}, {}, false, ""},
      {"what was the highest attendance by venue",
       "games",
       {"sum(Attendance)"},
       {"Venue"},
       {},
       true,
       ""},
      {"highest attendance", "games", {"max(Attendance)"}, {}, {}, true, ""},
      {"the lowest attendance against Hawks",
       "games",
       {"min(Attendance)"},
       {},
       {"Opponent = Hawks"},
       true,
       ""},
      {"who had the highest attendance", "games", {"sum(Attendance)"}, {}, {}, false, ""},
  });
}

// "The most common opponent" once listed every opponent; "what's" and "recorded" were words the
// reading had not used, so such questions were declined.
TEST(ReaderExtremes, ReadsTheMostCommonValueAndWordsThatSayNothingMore) {
  ExpectReadings({
      {"what is the most common opponent", "games", {"count(*)"}, {"Opponent"}, {}, true, "1"},
      {"which venue is the least frequent", "games", {"count(*)"}, {"Venue"}, {}, true, "1 asc"},
      {"what's the highest attendance", "games", {"max(Attendance)"}, {}, {}, true, ""},
      {"how many games are recorded", "games", {"count(*)"}, {}, {}, true, ""},
      // "Represented" says the different values of a column are counted, not the rows.
      {"how many venues are represented", "games", {"count_distinct(Venue)"}, {}, {}, true, ""},
      // Two columns leave open which one is the most common.
      {"the most common opponent by venue", "games", {}, {"Opponent", "Venue"}, {}, false, ""},
  });
}

// "Gold medals" over a Gold column once left "medals", and the "win" that goes with it, unread;
// "country" named no Nation column.
TEST(ReaderExtremes, ReadsWhatAFigureCounts) {
  ExpectReadings({
      {"how many gold medals did Japan win",
       "olympics",
       {"sum(Gold)"},
       {},
       {"Nation = Japan"},
       true,
       ""},
      {"which nation has the most silver medals",
       "olympics",
       {"sum(Silver)"},
       {"Nation"},
       {},
       true,
       "1"},
      {"how many nations won more than 2 gold medals",
       "olympics",
       {"count_distinct(Nation)"},
       {},
       {"Gold > 2"},
       true,
       ""},
      // The opponents scoring leaves the figure unread (a table of games holds one side's
      // points), and so does a negated verb.
      {"which opponent scored the most points", "games", {"sum(Points)"}, {"Opponent"}, {}, false},
      {"how many gold medals did Japan not win",
       "olympics",
       {"sum(Gold)"},
       {},
       {"Nation = Japan"},
       false},
      // "Country" names the Nation column when no column is called so.
      {"which country won the most gold medals",
       "olympics",
       {"sum(Gold)"},
       {"Nation"},
       {},
       true,
       "1"},
      // A verb other than getting, and a noun that follows no figure, stay unread.
      {"how many gold medals did Japan lose",
       "olympics",
       {"sum(Gold)"},
       {},
       {"Nation = Japan"},
       false,
       ""},
      {"how many medals did Chile win",
       "olympics",
       {"count(*)"},
       {},
       {"Nation = Chile"},
       false,
       ""},
  });
}

}  // namespace
}  // namespace ks::answer
