// A table closing with a row of totals: rankings, counts and averages over it leave that row
// out where its label says surely that it adds up the others, a question that names the row
// reads it, and a label that may be a name of its own ("Total Recall") leaves the reading
// unsure rather than dropping a row.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/total_rows.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

VColumn TextColumn(std::string name, std::vector<std::string> samples) {
  VColumn column;
  column.name = std::move(name);
  column.kind = "text";
  column.distinct = static_cast<int64_t>(samples.size());
  column.samples = std::move(samples);
  return column;
}

TEST(SurelyLabelsTotalRow, TakesLabelsThatSayWhatTheyAddUp) {
  const struct {
    std::string column;
    std::vector<std::string> samples;
    std::string cell;
    bool sure;
  } cases[] = {
      {"Nation", {"Aldoria", "Brevia", "Total"}, "Total", true},
      {"Nation", {"Aldoria", "Brevia", "TOTALS"}, "TOTALS", true},
      {"Region", {"Harbour", "Inland", "Grand total"}, "Grand total", true},
      {"Team", {"Rovers", "United", "League total"}, "League total", true},
      {"Line", {"Rent", "Wages", "Sum"}, "Sum", true},
      {"Industry", {"Mining", "Farming", "All industries"}, "All industries", true},
      // "Total" before the column's name, one of its cells, or a plural says what it adds up.
      {"Mainland", {"Ardbeg", "Brora", "TOTAL MAINLAND"}, "TOTAL MAINLAND", true},
      {"Town", {"Ardbeg", "Brora", "Total towns"}, "Total towns", true},
      {"Area", {"North", "Islands", "Total islands"}, "Total islands", true},
      // A title, or a qualifier that says nothing of the rows, may be a name of its own.
      {"Film", {"Alien Shore", "Total Recall"}, "Total Recall", false},
      {"Song", {"Blue", "Total Eclipse"}, "Total Eclipse", false},
      {"Player", {"Ann Oakes", "Total Batting"}, "Total Batting", false},
      {"Film", {"Alien Shore", "Total Loss"}, "Total Loss", false},
      // Two labels of parts split the table: neither is surely the one row of all.
      {"Council", {"Ardbeg", "TOTAL MAINLAND", "Embo", "TOTAL ISLANDS"}, "TOTAL MAINLAND", false},
      {"Nation", {"Aldoria", "Brevia", "All"}, "All", false},
      // A count of the column's things may cover more than the rows listed.
      {"Opponent", {"Rovers", "United", "12 opponents*"}, "12 opponents*", false},
      {"Artist", {"3 Doors Down", "Blur"}, "3 Doors Down", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    const VColumn column = TextColumn(c.column, c.samples);
    EXPECT_EQ(SurelyLabelsTotalRow(column, c.cell), c.sure);
  }
}

TEST(SurelyLabelsTotalRow, TakesARowTheLoadFoundToAddUpTheRest) {
  VColumn column = TextColumn("Player", {"Ann Oakes", "Total Batting"});
  column.total_row_labels = {"Total Batting"};
  EXPECT_TRUE(SurelyLabelsTotalRow(column, "Total Batting"));
  EXPECT_FALSE(SurelyLabelsTotalRow(column, "Ann Oakes"));
}

TEST(TotalRowsSurelyLeftOut, NeedsEveryLabelKnownAndSure) {
  const auto table_of = [](VColumn column) {
    VTable table;
    table.ref = "t";
    table.rows = column.distinct;
    table.AddColumn(std::move(column));
    return table;
  };
  EXPECT_TRUE(TotalRowsSurelyLeftOut(table_of(TextColumn("Nation", {"Aldoria", "Total"}))));
  EXPECT_TRUE(TotalRowsSurelyLeftOut(table_of(TextColumn("Nation", {"Aldoria", "Brevia"}))));
  EXPECT_FALSE(
      TotalRowsSurelyLeftOut(table_of(TextColumn("Film", {"Alien Shore", "Total Recall"}))));
  // Samples that leave rows unseen may hide another label of totals.
  VColumn partly = TextColumn("Nation", {"Aldoria", "Total"});
  partly.distinct = 40;
  EXPECT_FALSE(TotalRowsSurelyLeftOut(table_of(std::move(partly))));
}

// True when `parsed` keeps `label` of `column` out of its rows with a not_in filter.
bool LeavesOut(const Parsed& parsed, const std::string& column, const std::string& label) {
  return std::any_of(
      parsed.choices.filters.begin(), parsed.choices.filters.end(), [&](const Filter& filter) {
        return filter.column == column && filter.op == "not_in" &&
               std::find(filter.values.begin(), filter.values.end(), nlohmann::json(label)) !=
                   filter.values.end();
      });
}

TEST(ReadingsOverTotalRows, LeaveTheRowOutOrNameIt) {
  const Vocab vocab = reader::VocabFromFile(KS_FIXTURES_DIR "/reader/file_total_rows.json");
  const Calendar calendar{.fy_start = 1, .today = absl::CivilDay(2025, 6, 15)};
  enum Want { kLeftOut, kNamed, kUnsure };
  const struct {
    std::string question;
    Want want;
    std::string column;
    std::string label;
  } cases[] = {
      // Rankings, counts and averages of the nations leave the Total row out.
      {"which nation has the most gold?", kLeftOut, "Nation", "Total"},
      {"which nation won the fewest silver medals?", kLeftOut, "Nation", "Total"},
      {"how many nations won more than 2 bronze medals?", kLeftOut, "Nation", "Total"},
      {"what is the average number of gold medals?", kLeftOut, "Nation", "Total"},
      {"which region had the highest revenue?", kLeftOut, "Region", "Grand total"},
      {"top 3 regions by revenue", kLeftOut, "Region", "Grand total"},
      {"how many regions had more than 100 orders?", kLeftOut, "Region", "Grand total"},
      {"which team had the highest attendance?", kLeftOut, "Team", "League total"},
      {"how many teams had an attendance above 5000?", kLeftOut, "Team", "League total"},
      // A row the load found to add up the others is left out whatever its label says.
      {"which player has the most runs?", kLeftOut, "Player", "Total Batting"},
      // The edge of the list is the edge of the rows without the total row.
      {"what is the last nation on the list?", kLeftOut, "Nation", "Total"},
      {"which film is last on the list?", kUnsure, "Film", ""},
      // The question that names the total row reads that row.
      {"what were the total orders?", kNamed, "Region", "Grand total"},
      {"what was the total gold?", kNamed, "Nation", "Total"},
      // A title that reads as a label of totals is not dropped: the reading stays unsure.
      {"which film had the highest takings?", kUnsure, "Film", ""},
      {"what is the average takings?", kUnsure, "Film", ""},
      // Rows of two parts, each with its total, are not ranked as one list.
      {"which council has the lowest density?", kUnsure, "Council", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = Parse(vocab, c.question, calendar);
    switch (c.want) {
      case kLeftOut:
        EXPECT_TRUE(parsed.complete) << parsed.Json().dump();
        EXPECT_TRUE(LeavesOut(parsed, c.column, c.label)) << parsed.Json().dump();
        break;
      case kNamed: {
        EXPECT_TRUE(parsed.complete) << parsed.Json().dump();
        const bool named = std::any_of(parsed.choices.filters.begin(), parsed.choices.filters.end(),
                                       [&](const Filter& f) {
                                         return f.column == c.column && f.op == "=" &&
                                                f.values == std::vector<nlohmann::json>{c.label};
                                       });
        EXPECT_TRUE(named) << parsed.Json().dump();
        break;
      }
      case kUnsure:
        EXPECT_FALSE(parsed.complete) << parsed.Json().dump();
        break;
    }
  }
}

}  // namespace
}  // namespace ks::answer
