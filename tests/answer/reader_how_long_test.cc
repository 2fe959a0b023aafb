// "How long" over the years of named rows: the years a row held its place with a team or a
// place said beside it ("how long was X with the hawks"), and the years from one row's year to
// another's event ("how long was A used before B was introduced").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

struct HowLongCase {
  std::string question;
  // Empty for a question the reader must leave incomplete.
  std::vector<std::string> measures, groupings, filters;
  std::string output;
  // The cells shown, for a reading that shows a row's cell.
  std::vector<std::string> columns = {};
};

void ExpectHowLong(const std::vector<HowLongCase>& cases) {
  const Vocab vocab = reader::VocabFromFile(KS_FIXTURES_DIR "/reader/file_years_named_rows.json");
  const Calendar calendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};
  for (const HowLongCase& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = Parse(vocab, c.question, calendar);
    if (c.output.empty()) {
      EXPECT_FALSE(parsed.complete) << parsed.choices.Json();
      continue;
    }
    ASSERT_TRUE(parsed.complete) << parsed.choices.Json();
    EXPECT_EQ(testing::MeasureTexts(parsed.choices), c.measures);
    EXPECT_EQ(testing::GroupingTexts(parsed.choices), c.groupings);
    EXPECT_EQ(testing::FilterTexts(parsed.choices), c.filters);
    EXPECT_EQ(parsed.choices.output, c.output);
    EXPECT_EQ(parsed.choices.columns, c.columns);
  }
}

// The team or place said after "with the", "of the" is the one other text column whose cells
// hold those words (the one cell that holds them, where every cell is seen); the row must also
// stand there, or no row is kept. Words that no cell holds,
// that cells of two columns hold, or that name a column stay unread. A year of coming into
// service and one of leaving it bound the time in service as a first and a last year do.
TEST(ReaderHowLong, YearsHeldWithTheTeamSaid) {
  const std::vector<std::string> held = {"max(Until)", "max(From)"};
  ExpectHowLong({
      {"how long was Ines Varga a coach of the strikers?",
       held,
       {},
       {"Club = Dunmore Strikers", "Name = Ines Varga"},
       "difference"},
      {"how long was Tomas Rehn with the bay hawks?",
       held,
       {},
       {"Club = Alder Bay Hawks", "Name = Tomas Rehn"},
       "difference"},
      {"how long was the Merlin A in service?",
       {"max(Withdrawn)", "max(Introduced)"},
       {},
       {"Type = Merlin A"},
       "difference"},
      {"how long was Osprey 3 used by Nordair?"},
      {"how long was Ada Kwan with the lions?"},
      {"how long was Ada Kwan at the kessel?"},
      {"how long was Lena Oduya with the hawks?"},
  });
}

// From the first named row's year to the second's event: "before" must stand between the two,
// the first only said to be in use, and the second's verb the event of the year column.
TEST(ReaderHowLong, YearsLastedBeforeAnotherRowsEvent) {
  const std::vector<std::string> gap = {"max(Date)"};
  const std::vector<std::string> by_name = {"Name"};
  ExpectHowLong({
      {"how long was the Alder-class used for before the Birch-class was introduced?",
       gap,
       by_name,
       {"Name in Alder-class|Birch-class"},
       "difference"},
      {"how long was Cedar-class in service until Rowan-class was introduced?",
       gap,
       by_name,
       {"Name in Cedar-class|Rowan-class"},
       "difference"},
      {"how long was the Alder-class sold before the Birch-class was introduced?"},
      {"how long was the Alder-class used before the Birch-class was scrapped?"},
      {"how long was the Alder-class used before the Birch-class?"},
      {"how long was the Alder-class and the Birch-class used before 1960?"},
  });
}

// "How long did X live": the age cell beside a column of deaths, else the year of death less the
// year of birth. An age with no deaths beside it is the age today, and a verb of something else
// than living asks another question.
TEST(ReaderHowLong, YearsLivedOfTheRowNamed) {
  ExpectHowLong({
      {"how long did Amos Pike live?", {}, {}, {"Member = Amos Pike"}, "list", {"Age"}},
      {"how long was Greta Lund alive?", {}, {}, {"Member = Greta Lund"}, "list", {"Age"}},
      {"how long did Karel Brun live for?",
       {"max(Died)", "max(Born)"},
       {},
       {"Painter = Karel Brun"},
       "difference"},
      {"how many years did Ilse Tamm live?",
       {"max(Died)", "max(Born)"},
       {},
       {"Painter = Ilse Tamm"},
       "difference"},
      {"how long did Karel Brun paint?"},
      {"how long did Noor Haddad live?"},
      {"how long did Realism painters live?"},
  });
}

}  // namespace
}  // namespace ks::answer
