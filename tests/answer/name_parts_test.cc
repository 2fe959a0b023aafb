/*
 * Checks which shorter words of a column's name can stand for that column, and which words name
 * the event of a date column. Each case lists columns, the nouns for the table's rows and the two
 * expected results. The columns become a table, the table's column names become name forms, and
 * both go with the row nouns into WorkOutNameParts. The parts that come back are turned into
 * "column: words" strings and compared as ordered lists, so a change in order fails a case just as
 * a missing or extra part does.
 */
#include "answer/name_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "answer/table_terms.h"

namespace ks::answer {
namespace {

// One column of a case, filled by position in the order name, kind, samples, heading. Only heading
// has a default, so cases whose file heading adds nothing leave it out.
struct ColumnSpec {
  std::string name;
  std::string kind;
  std::vector<std::string> samples;
  std::string heading = {};  // the file's own heading, when the loaded name differs
};

// Copies the specs into a table in the order given, which fixes the column indexes the parts refer
// to. Row and distinct counts are not set, so the samples are the only cell values a case
// supplies.
VTable TableOf(const std::vector<ColumnSpec>& specs) {
  VTable table;
  table.ref = table.name = "things";
  for (const ColumnSpec& spec : specs) {
    VColumn column;
    column.name = spec.name;
    column.kind = spec.kind;
    column.samples = spec.samples;
    column.heading = spec.heading;
    table.AddColumn(std::move(column));
  }
  return table;
}

// Each part as "column: words", in the order worked out.
std::vector<std::string> Said(const VTable& table, const std::vector<NamePart>& parts) {
  std::vector<std::string> out;
  for (const NamePart& part : parts) {
    // A part holds its column as an index, so it must be shown against the same table it was
    // worked out from.
    out.push_back(table.Columns()[part.column].name + ": " + part.words);
  }
  return out;
}

// A case's input is columns and row_nouns; parts and date_events are the expected output, and an
// empty list there means that nothing may be offered. The text in what is printed when the case
// fails.
struct PartCase {
  const char* what;
  std::vector<ColumnSpec> columns;
  std::vector<std::string> row_nouns;
  std::vector<std::string> parts;
  std::vector<std::string> date_events;
};

// A part is useful only while it points to one column. With Cost Repair, Cost Other and Cost
// Total, "cost" fits all three and is dropped, and "repair" is the only part expected.
TEST(NamePartsTest, OffersOnlyPartsThatNameOneColumn) {
  const std::vector<PartCase> cases = {
      {"a kind word closing the name leaves the word before it; a measuring 'of' the rest",
       {{"Education Level", "text", {"PhD"}},
        {"Job Title", "text", {"Data Analyst"}},
        {"Years of Experience", "number", {}},
        {"Salary", "number", {}}},
       {"salary data"},
       {"Education Level: education", "Job Title: job", "Years of Experience: experience",
        "Years of Experience: years experience"},
       {}},
      {"a qualifier many columns share names none of them",
       {{"Cost Repair", "number", {}}, {"Cost Other", "number", {}}, {"Cost Total", "number", {}}},
       {},
       {"Cost Repair: repair"},
       {}},
      {"the kind of a lesser kind's column is the other column's",
       {{"productCategory", "text", {"Bikes"}}, {"subCategory", "text", {"Road Bikes"}}},
       {},
       {"productCategory: category"},
       {}},
      {"a part that is a cell of another column is that cell",
       {{"office_region", "text", {"North"}}, {"queue", "text", {"Region", "Billing"}}},
       {},
       {},
       {}},
      {"a part that is what the rows are called names the rows",
       {{"order_total", "number", {}}, {"delivery_status", "text", {"Late"}}},
       {"orders"},
       {"delivery_status: delivery"},
       {}},
      {"a unit after the name is passed over; a rate and an identifier give no part",
       {{"wait_minutes", "number", {}},
        {"Cases per 100K", "number", {}},
        {"customer_id", "text", {}}},
       {},
       {"wait_minutes: wait"},
       {}},
      {"a name whose part would lose what it says keeps it whole",
       {{"average_price", "number", {}},
        {"is_default", "number", {}},
        {"exception_type", "number", {}},
        {"score_2019", "number", {}},
        {"Status at signing", "text", {"Signed"}},
        {"trading_hours", "number", {}}},
       {},
       {},
       {}},
      {"a short form in capitals is passed over, also when only the file's heading shows it",
       {{"speed_ias_in_knots", "number", {}, "Speed IAS in knots"}, {"Height AGL", "number", {}}},
       {},
       {"speed_ias_in_knots: speed", "Height AGL: height"},
       {}},
      {"each word a heading joins by slashes names its column, save one the column holds",
       {{"college_junior_club_team", "text", {"Oshawa Generals (OHA)"}, "College/Junior/Club Team"},
        {"city_county", "text", {"St. Louis"}, "City/county"},
        {"home_away", "text", {"Home", "Away"}, "Home/Away"},
        {"time_retired", "text", {"+1 Lap"}, "Time/Retired"}},
       {},
       {"college_junior_club_team: team", "college_junior_club_team: college",
        "college_junior_club_team: junior", "college_junior_club_team: junior club team",
        "college_junior_club_team: club team", "city_county: county", "city_county: city",
        "home_away: away", "time_retired: retired"},
       {}},
      {"a date's event, when no other date is of it",
       {{"Order ID", "text", {}},
        {"Order Date", "date", {}},
        {"Ship Date", "date", {}},
        {"Ship Mode", "text", {"Second Class"}}},
       {},
       {},
       {"Order Date: order", "Ship Date: ship"}},
      {"two dates of one event name neither",
       {{"start_date", "date", {}}, {"start_time", "date", {}}, {"end_date", "date", {}}},
       {},
       {},
       {"end_date: end"}},
  };
  for (const PartCase& c : cases) {
    const VTable table = TableOf(c.columns);
    std::vector<NameForms> forms;
    // Forms are added in column order, so forms[i] belongs to column i. They come from the loaded
    // name alone; a heading such as "Speed IAS in knots" reaches WorkOutNameParts only through the
    // table.
    for (const VColumn& column : table.Columns()) forms.push_back(NameFormsOf(column.name));
    const NameParts parts = WorkOutNameParts(table, forms, c.row_nouns);
    EXPECT_EQ(Said(table, parts.parts), c.parts) << c.what;
    // Date events are kept apart from the parts: with Order Date and Ship Date, parts must be
    // empty while "order" and "ship" appear here.
    EXPECT_EQ(Said(table, parts.date_modifiers), c.date_events) << c.what;
  }
}

}  // namespace
}  // namespace ks::answer
