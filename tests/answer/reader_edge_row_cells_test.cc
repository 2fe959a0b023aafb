// "What was the status of the last ship": one column of the row at an edge, ordered by the
// table's time column, else its places, else the file's own order; declined where that order
// is unsure or the noun after the edge word names no rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::GroupingTexts;
using testing::MeasureTexts;
using testing::RowPlaceText;
using testing::TopText;

// Tables of a loaded file: ships in the file's order; notes numbered by their position; ships
// launched by year; voyages with two dates and no one time; racers with a year and a place;
// locomotives with the dates they entered service and were withdrawn.
constexpr const char* kTables = R"([
  {"ref": "fleet", "rows": 4, "columns": [
    {"name": "Ship", "kind": "text", "distinct": 4, "filled": 4,
     "samples": ["Aurora", "Endeavour", "Resolute", "Beagle"]},
    {"name": "Status", "kind": "text", "distinct": 2, "filled": 4, "samples": ["Sunk", "Afloat"]},
    {"name": "Berth", "kind": "text", "distinct": 3, "filled": 4,
     "samples": ["North pier", "Dry dock", "South pier"]}]},
  {"ref": "scale", "rows": 3, "columns": [
    {"name": "Position", "kind": "number", "db_type": "BIGINT", "distinct": 3, "filled": 3},
    {"name": "Note", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["Tonic", "Second", "Third"]},
    {"name": "Short name", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["Do", "Re", "Mi"]}]},
  {"ref": "launches", "rows": 3, "columns": [
    {"name": "Year", "kind": "number", "db_type": "BIGINT", "distinct": 3, "filled": 3},
    {"name": "Vessel", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["Kestrel", "Osprey", "Merlin"]},
    {"name": "Yard", "kind": "text", "distinct": 2, "filled": 3, "samples": ["Clyde", "Tyne"]}]},
  {"ref": "voyages", "rows": 3, "columns": [
    {"name": "Departed", "kind": "date", "distinct": 3, "filled": 3},
    {"name": "Returned", "kind": "date", "distinct": 3, "filled": 3},
    {"name": "Barque", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["Swift", "Gannet", "Petrel"]},
    {"name": "Captain", "kind": "text", "distinct": 2, "filled": 3, "samples": ["Hale", "Rook"]}]},
  {"ref": "racers", "rows": 3, "columns": [
    {"name": "Year", "kind": "number", "db_type": "BIGINT", "distinct": 3, "filled": 3},
    {"name": "Rank", "kind": "number", "db_type": "BIGINT", "distinct": 3, "filled": 3},
    {"name": "Racer", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["Ash", "Birch", "Cedar"]},
    {"name": "Stable", "kind": "text", "distinct": 2, "filled": 3, "samples": ["Elm", "Oak"]}]},
  {"ref": "depot", "rows": 3, "columns": [
    {"name": "Locomotive", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["BL10", "BL11", "BL12"]},
    {"name": "Serial No", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["80-101", "80-102", "80-103"]},
    {"name": "Entered service", "kind": "date", "distinct": 3, "filled": 3},
    {"name": "Withdrawn", "kind": "date", "distinct": 3, "filled": 3}]}
])";

// A file of one album's tracks, which no word of a question names.
constexpr const char* kTrackList = R"([
  {"ref": "tracklist", "rows": 3, "columns": [
    {"name": "No", "kind": "number", "db_type": "BIGINT", "distinct": 3, "filled": 3},
    {"name": "Title", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["Low Road", "Tin Roof", "Hush Now"]},
    {"name": "Producer", "kind": "text", "distinct": 2, "filled": 3,
     "samples": ["Vale", "Moss"]}]}
])";

Vocab FileVocab(const char* kind, const char* tables = kTables) {
  return reader::VocabFromJson(nlohmann::json::parse(std::string(R"({"source_id": 9, "kind": ")") +
                                                     kind + R"(", "engine": "duckdb", "tables": )" +
                                                     tables + "}"));
}

Parsed Read(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

TEST(CellOfEdgeRow, ShowsTheColumnOfTheRowAtTheEdge) {
  static const Vocab kFile = FileVocab("file");
  struct Case {
    const char* question;
    const char* table;
    std::vector<std::string> columns;  // shown at the file's place, when read so
    const char* place;
    std::vector<std::string> measures;  // the ordering, when ranked
    std::vector<std::string> groupings;
    const char* top;
  };
  const Case cases[] = {
      // No time and no places: the file's order.
      {"what was the status of the last ship?", "fleet", {"Status"}, "last", {}, {}, ""},
      {"what is the berth of the very first ship", "fleet", {"Berth"}, "first", {}, {}, ""},
      // A column of places orders the rows, the first the lowest.
      {"what is the short name of the last note?",
       "scale",
       {},
       "",
       {"max(Position)"},
       {"Short name"},
       "1"},
      {"what is the short name of the first note",
       "scale",
       {},
       "",
       {"min(Position)"},
       {"Short name"},
       "1 asc"},
      // A year orders them in time.
      {"what was the yard of the first vessel?",
       "launches",
       {},
       "",
       {"min(Year)"},
       {"Yard"},
       "1 asc"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = Read(kFile, c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.table, c.table) << c.question;
    EXPECT_EQ(parsed.choices.columns, c.columns) << c.question;
    EXPECT_EQ(RowPlaceText(parsed.choices), c.place) << c.question;
    EXPECT_EQ(MeasureTexts(parsed.choices), c.measures) << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), c.groupings) << c.question;
    EXPECT_EQ(TopText(parsed.choices), c.top) << c.question;
  }
}

TEST(CellOfEdgeRow, DeclinesWhereTheOrderOrTheRowsAreUnsure) {
  static const Vocab kFile = FileVocab("file");
  static const Vocab kDatabase = FileVocab("database");
  const struct {
    const Vocab* vocab;
    const char* question;
  } cases[] = {
      // Two dates and no one of them ordering the rows.
      {&kFile, "what was the captain of the last barque?"},
      // A year and a rank: the first in time or the best placed.
      {&kFile, "what was the stable of the first racer?"},
      // A part of an event, not the rows.
      {&kFile, "what was the status of the last round?"},
      // A database keeps no order of its own.
      {&kDatabase, "what was the status of the last ship?"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Read(*c.vocab, c.question);
    EXPECT_FALSE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_FALSE(parsed.choices.row_place.has_value()) << c.question;
  }
}

TEST(CellOfEdgeRow, RanksByTheTimeTheVerbNames) {
  static const Vocab kFile = FileVocab("file");
  struct Case {
    const char* question;
    const char* measure;
    const char* grouping;
    const char* top;
  };
  const Case cases[] = {
      {"what was the serial no of the last locomotive to enter service?", "max(Entered service)",
       "Serial No", "1"},
      {"what was the first locomotive to be withdrawn", "min(Withdrawn)", "Locomotive", "1 asc"},
      {"what has been the last locomotive to enter service", "max(Entered service)", "Locomotive",
       "1"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = Read(kFile, c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{c.measure})
        << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{c.grouping}) << c.question;
    EXPECT_EQ(TopText(parsed.choices), c.top) << c.question;
  }
  // A verb no time column is named for leaves the two dates unsure.
  for (const char* question : {"what was the last locomotive to be painted",
                               "what was the serial no of the first locomotive to be repaired"}) {
    const Parsed parsed = Read(kFile, question);
    EXPECT_FALSE(parsed.complete) << question << " " << parsed.Json().dump();
  }
}

// "Listed" and "listing" place the row in the file's list; the noun said with them names the rows
// where the label fits it, as any noun fits a bare Title.
TEST(CellOfEdgeRow, ReadsTheRowsNounBesideListWords) {
  static const Vocab kFile = FileVocab("file", kTrackList);
  const struct {
    const char* question;
    const char* place;
  } cases[] = {
      {"what is the last track listing?", "last"},
      {"what is the first track listed", "first"},
      {"which is the last song listing", "last"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Read(kFile, c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.table, "tracklist") << c.question;
    EXPECT_EQ(parsed.choices.columns, std::vector<std::string>{"Title"}) << c.question;
    EXPECT_EQ(RowPlaceText(parsed.choices), c.place) << c.question;
  }
  // "listing" before other words is no entry of the list; a noun of a part of the rows names
  // no row.
  for (const char* question :
       {"what is the last listing producer", "what is the first year listed"}) {
    const Parsed parsed = Read(kFile, question);
    EXPECT_FALSE(parsed.complete && parsed.choices.row_place.has_value())
        << question << " " << parsed.Json().dump();
  }
}

// Rows told apart only by their ids, which the noun names ("Invoice No" of invoices): invoices
// dated by day, tickets in the file's order.
constexpr const char* kIdRows = R"([
  {"ref": "invoices", "rows": 4, "columns": [
    {"name": "Invoice No", "kind": "text", "distinct": 4, "filled": 4,
     "samples": ["INV-001", "INV-002", "INV-003", "INV-004"]},
    {"name": "Date", "kind": "date", "distinct": 4, "filled": 4},
    {"name": "Customer", "kind": "text", "distinct": 2, "filled": 4, "samples": ["Acme", "Globex"]},
    {"name": "Product", "kind": "text", "distinct": 2, "filled": 4,
     "samples": ["Laptop", "Monitor"]},
    {"name": "Total", "kind": "number", "db_type": "DOUBLE", "filled": 4}]},
  {"ref": "tickets", "rows": 3, "columns": [
    {"name": "Ticket ID", "kind": "number", "db_type": "BIGINT", "distinct": 3, "filled": 3,
     "samples": ["5001", "5002", "5003"]},
    {"name": "Requester", "kind": "text", "distinct": 2, "filled": 3, "samples": ["Bob", "Ann"]},
    {"name": "Priority", "kind": "text", "distinct": 2, "filled": 3, "samples": ["High", "Low"]}]}
])";

// "What was the product of the latest invoice from Acme": the condition after the noun
// keeps the rows whose edge is asked; words of time alone need the table's time column.
TEST(CellOfEdgeRow, TakesTheEdgeAmongTheRowsPicked) {
  static const Vocab kFile = FileVocab("file", kIdRows);
  struct Case {
    const char* question;
    const char* table;
    std::vector<std::string> filters;
    std::vector<std::string> columns;  // shown at the file's place, when read so
    const char* place;
    std::vector<std::string> measures;  // the ordering, when ranked
    std::vector<std::string> groupings;
    const char* top;
  };
  const Case cases[] = {
      {"what was the product of the latest invoice from Acme?",
       "invoices",
       {"Customer = Acme"},
       {},
       "",
       {"max(Date)"},
       {"Product"},
       "1"},
      // "Most" read as the most invoices, counted, gives way to the edge.
      {"what was the product of the most recent invoice from Acme?",
       "invoices",
       {"Customer = Acme"},
       {},
       "",
       {"max(Date)"},
       {"Product"},
       "1"},
      {"who was the customer of the first invoice for a laptop",
       "invoices",
       {"Product = Laptop"},
       {},
       "",
       {"min(Date)"},
       {"Customer"},
       "1 asc"},
      {"what was the priority of the last ticket from Bob",
       "tickets",
       {"Requester = Bob"},
       {"Priority"},
       "last",
       {},
       {},
       ""},
  };
  for (const Case& c : cases) {
    const Parsed parsed = Read(kFile, c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.table, c.table) << c.question;
    EXPECT_EQ(testing::FilterTexts(parsed.choices), c.filters) << c.question;
    EXPECT_EQ(parsed.choices.columns, c.columns) << c.question;
    EXPECT_EQ(RowPlaceText(parsed.choices), c.place) << c.question;
    EXPECT_EQ(MeasureTexts(parsed.choices), c.measures) << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), c.groupings) << c.question;
    EXPECT_EQ(TopText(parsed.choices), c.top) << c.question;
  }
  // No time for "latest" to order the tickets by; a figure ranked by a time would show numbers
  // as names; a condition no word of the question reads leaves the question unread.
  for (const char* question : {"what is the priority of the latest ticket from Bob",
                               "what was the total of the last invoice from Acme",
                               "what was the product of the last invoice from the north"}) {
    const Parsed parsed = Read(kFile, question);
    EXPECT_FALSE(parsed.complete) << question << " " << parsed.Json().dump();
  }
}

}  // namespace
}  // namespace ks::answer
