// Questions naming one row and asking for the others that meet the same conditions: the column
// of the value named is listed whatever noun the others are called by, the value is left out,
// and a count said of the rows is carried to the answer engine, which holds the list to it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/reader.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// Each filter as "column op value|value", in reading order.
std::vector<std::string> FiltersOf(const Choices& choices) {
  std::vector<std::string> out;
  for (const Filter& filter : choices.filters) {
    std::string text = filter.column + " " + filter.op + " ";
    for (size_t index = 0; index < filter.values.size(); ++index) {
      if (index > 0) text += "|";
      const nlohmann::json& value = filter.values[index];
      text += value.is_string() ? value.get<std::string>() : value.dump();
    }
    out.push_back(text);
  }
  return out;
}

TEST(ReadOtherRowsOfNamedValue, ListsTheColumnOfTheValueLeftOut) {
  const Vocab vocab = reader::VocabFromFile(KS_FIXTURES_DIR "/reader/file_other_rows.json");
  const Calendar calendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};
  const struct {
    std::string question;
    std::string column;  // the one column listed; empty when the question is left unread
    std::vector<std::string> filters;
    int claimed = 0;
  } cases[] = {
      {"ann vale and what other competitor is from northfield?",
       "Name",
       {"Name != Ann Vale", "Club = Northfield"}},
      {"besides ann vale, what other athlete is from northfield?",
       "Name",
       {"Name != Ann Vale", "Club = Northfield"}},
      {"ann vale and what other two athletes are from northfield?",
       "Name",
       {"Name != Ann Vale", "Club = Northfield"},
       2},
      {"which two company other than acme works sa had less than 10,000 employees?",
       "Firm",
       {"Employees < 10000", "Firm != Acme Works SA"},
       2},
      {"the two who are from northfield are ann vale and who?",
       "Name",
       {"Club = Northfield", "Name != Ann Vale"},
       1},
      {"three players were from riverside, bo lind and who?",
       "Name",
       {"Club = Riverside", "Name != Bo Lind"},
       2},
      {"the guards from northfield are ann vale and who?",
       "Name",
       {"Position = Guard", "Club = Northfield", "Name != Ann Vale"}},
      {"who else besides ann vale is from northfield?",
       "Name",
       {"Name != Ann Vale", "Club = Northfield"}},
      {"ann vale and who else is from northfield?",
       "Name",
       {"Name != Ann Vale", "Club = Northfield"}},
      {"other than ann vale, who is from northfield?",
       "Name",
       {"Name != Ann Vale", "Club = Northfield"}},
      {"ann vale was one of two from northfield, who was the other?",
       "Name",
       {"Name != Ann Vale", "Club = Northfield"},
       1},
      // "Other than" and "besides" are said of the value right after them, not of one after
      // the verb that follows it.
      {"which competitor other than ann vale was from northfield?",
       "Name",
       {"Name != Ann Vale", "Club = Northfield"}},
      {"what other athlete besides ann vale is from northfield?",
       "Name",
       {"Name != Ann Vale", "Club = Northfield"}},
      {"apart from ann vale, which athlete is from northfield?",
       "Name",
       {"Name != Ann Vale", "Club = Northfield"}},
      {"except for ann vale, who is from northfield?",
       "Name",
       {"Name != Ann Vale", "Club = Northfield"}},
      {"name an athlete other than ann vale from northfield.",
       "Name",
       {"Name != Ann Vale", "Club = Northfield"}},
      // Nothing but the value left out keeps the rows: there is no condition the others meet.
      {"ann vale and what other competitor?", ""},
      {"ann vale and who else?", ""},
      // "One of three" but "the other": the counts said disagree.
      {"ann vale was one of three from northfield, who was the other?", ""},
      // Two values left out: which of them the others share a kind with is not known.
      {"which two other than ann vale are from northfield?", ""},
      // A time or a figure after "what other" is not the kind of the value named.
      {"besides northfield, what other year had 5 points?", ""},
      // The value said before "and who?" must be the one a condition holds.
      {"the two from northfield are ann vale and who?",
       "Name",
       {"Club = Northfield", "Name != Ann Vale"},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = Parse(vocab, c.question, calendar);
    if (c.column.empty()) {
      EXPECT_FALSE(parsed.complete && parsed.choices.output == "list") << parsed.Json().dump();
      continue;
    }
    EXPECT_TRUE(parsed.complete) << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.output, "list");
    EXPECT_EQ(parsed.choices.columns, std::vector<std::string>{c.column});
    EXPECT_EQ(FiltersOf(parsed.choices), c.filters);
    EXPECT_EQ(parsed.rows_claimed, c.claimed);
  }
}

}  // namespace
}  // namespace ks::answer
