// A long word of the data typed with one slip is read as that word, and the card says so; a
// slip that could mean two words, a short word, a code, a word the reader knows and a cell word
// of a table that may hold the word as typed are all left as typed.
#include "answer/reader_slips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;

Parsed ReadSlipsOver(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

Vocab OneSlipsTable(std::string_view table) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 8, "tables": [)") + std::string(table) + "]}"));
}

// Every text column wholly sampled: a cell's word may stand for a slip.
const Vocab& Matches() {
  static const Vocab kMatches = OneSlipsTable(R"({"ref": "matches", "rows": 4, "columns": [
      {"name": "Round", "kind": "number", "samples": ["1", "2", "3", "4"], "distinct": 4},
      {"name": "Opponent", "kind": "text", "distinct": 4,
       "samples": ["Harbour City", "Valley Rovers", "Northgate", "Ashford Town"]},
      {"name": "Venue", "kind": "text", "distinct": 3,
       "samples": ["Heathfield", "Westmoor", "Ashdown"]},
      {"name": "Points", "kind": "number", "samples": ["3", "1", "0"], "distinct": 3}]})");
  return kMatches;
}

// The same rows with a player column that is never sampled.
const Vocab& MatchesWithScorers() {
  static const Vocab kMatches = OneSlipsTable(R"({"ref": "matches", "rows": 4, "columns": [
      {"name": "Round", "kind": "number", "samples": ["1", "2", "3", "4"], "distinct": 4},
      {"name": "Opponent", "kind": "text", "distinct": 4,
       "samples": ["Harbour City", "Valley Rovers", "Northgate", "Ashford Town"]},
      {"name": "Scorer", "kind": "text", "personal": true},
      {"name": "Points", "kind": "number", "samples": ["3", "1", "0"], "distinct": 3}]})");
  return kMatches;
}

bool NotesSay(const Parsed& parsed, std::string_view note) {
  return std::find(parsed.choices.notes.begin(), parsed.choices.notes.end(), note) !=
         parsed.choices.notes.end();
}

TEST(OneSlipApart, TellsOneSlipFromNoneOrTwo) {
  struct Case {
    const char* a;
    const char* b;
    bool apart;
  };
  const Case cases[] = {
      {"heath", "health", true},        // one put in
      {"opponenet", "opponent", true},  // one too many
      {"poinrs", "points", true},       // one changed
      {"opponetn", "opponent", true},   // neighbours swapped
      {"points", "points", false},      // the same word
      {"pionst", "points", false},      // two slips
      {"point", "points", true},       {"poin", "points", false},
      {"abcdef", "abcdfe", true},      {"abcdef", "bacdfe", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(internal::OneSlipApart(c.a, c.b), c.apart) << c.a << " / " << c.b;
    EXPECT_EQ(internal::OneSlipApart(c.b, c.a), c.apart) << c.b << " / " << c.a;
  }
}

TEST(Slips, AWordOfTheDataTypedWithOneSlipIsReadAsIt) {
  struct Case {
    const char* question;
    std::vector<std::string> filters;
    const char* note;
  };
  const Case cases[] = {
      // A column's name.
      {"total poinrs in round 2?", {"Round = 2"}, "“poinrs” read as “points”"},
      // A cell's word, one letter too many.
      {"how many points at heathfeild?",
       {"Venue = Heathfield"},
       "“heathfeild” read as “heathfield”"},
      // A vowel of a cell's name misspelt.
      {"how many points at heathfiald?",
       {"Venue = Heathfield"},
       "“heathfiald” read as “heathfield”"},
      // The last two letters swapped.
      {"how many points at heathfiedl?",
       {"Venue = Heathfield"},
       "“heathfiedl” read as “heathfield”"},
      {"how many points against Northgatte?",
       {"Opponent = Northgate"},
       "“Northgatte” read as “northgate”"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadSlipsOver(Matches(), c.question);
    EXPECT_TRUE(parsed.complete) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
    EXPECT_TRUE(NotesSay(parsed, c.note)) << c.question;
  }
}

TEST(Slips, LeavesAsTypedWhatOneSlipCannotSettle) {
  const char* const cases[] = {
      // One slip from two words of the data: "westmoor" and "eastmoor" alike.
      "how many points at eestmoor?",
      // Too short to say.
      "how many points at kleso?",
      // Two slips.
      "how many points at haethfeild?",
      // A code glued to digits.
      "how many points at heathfeild2?",
      // A consonant of a cell's name changed may make another name.
      "how many points at heathfiend?",
      // A slip at either end more often makes another word.
      "how many points at eastmoot?",
      "how many points at feathfield?",
  };
  const Vocab vocab = OneSlipsTable(R"({"ref": "matches", "rows": 4, "columns": [
      {"name": "Venue", "kind": "text", "distinct": 4,
       "samples": ["Heathfield", "Westmoor", "Eastmoor", "Kelso"]},
      {"name": "Points", "kind": "number", "samples": ["3", "1", "0"], "distinct": 3}]})");
  for (const char* question : cases) {
    const Parsed parsed = ReadSlipsOver(vocab, question);
    EXPECT_FALSE(parsed.complete) << question;
    EXPECT_TRUE(parsed.choices.notes.empty()) << question;
  }
}

TEST(Slips, AShortWordOfAColumnWithTwoInnerLettersSwappedIsRead) {
  const Vocab vocab = OneSlipsTable(R"({"ref": "trials", "rows": 6, "columns": [
      {"name": "site", "kind": "text", "distinct": 2, "samples": ["Morris", "Waseca"]},
      {"name": "variety", "kind": "text", "distinct": 3, "samples": ["Trebi", "Velvet", "Kelso"]},
      {"name": "yield", "kind": "number", "samples": ["27.5", "48.9"], "distinct": 2}]})");
  const Parsed mended = ReadSlipsOver(vocab, "avg yeild at morris");
  EXPECT_TRUE(mended.complete);
  EXPECT_EQ(testing::MeasureTexts(mended.choices), std::vector<std::string>{"avg(yield)"});
  EXPECT_TRUE(NotesSay(mended, "“yeild” read as “yield”"));
  const char* const kept[] = {
      // The last two letters swapped, or a letter changed: too near other short words.
      "avg yiedl at morris",
      "avg yielt at morris",
      // A cell's short word is a name of its own.
      "avg yield of kleso",
  };
  for (const char* question : kept) {
    const Parsed parsed = ReadSlipsOver(vocab, question);
    EXPECT_FALSE(parsed.complete) << question;
    EXPECT_TRUE(parsed.choices.notes.empty()) << question;
  }
}

TEST(Slips, ACellWordIsNotTakenWhereAColumnIsNotWhollySampled) {
  // "northgatte" may be a scorer's name, typed right.
  const Parsed cell = ReadSlipsOver(MatchesWithScorers(), "how many points against northgatte?");
  EXPECT_FALSE(cell.complete);
  EXPECT_TRUE(cell.choices.notes.empty());
  // A column's name is still mended.
  const Parsed column = ReadSlipsOver(MatchesWithScorers(), "total poinrs in round 2?");
  EXPECT_TRUE(column.complete);
  EXPECT_TRUE(NotesSay(column, "“poinrs” read as “points”"));
}

TEST(Slips, AReadingThatIsWholeAsTypedIsKept) {
  // "valley" is the data's own word; nothing is mended.
  const Parsed parsed = ReadSlipsOver(Matches(), "how many points against valley rovers?");
  EXPECT_TRUE(parsed.complete);
  EXPECT_EQ(FilterTexts(parsed.choices), std::vector<std::string>{"Opponent = Valley Rovers"});
  EXPECT_TRUE(parsed.choices.notes.empty());
}

// Expense claims with a short-form column, a British column name and an American cell.
const Vocab& Claims() {
  static const Vocab kClaims = OneSlipsTable(R"({"ref": "claims", "rows": 6, "columns": [
      {"name": "Employee", "kind": "text", "distinct": 3,
       "samples": ["Ann Lee", "Bo Chan", "Cy Diaz"]},
      {"name": "Expense Type", "kind": "text", "distinct": 3,
       "samples": ["Travel", "Meals", "Lodging"]},
      {"name": "Status", "kind": "text", "distinct": 2, "samples": ["Canceled", "Paid"]},
      {"name": "Colour", "kind": "text", "distinct": 2, "samples": ["Grey", "Red"]},
      {"name": "Qty", "kind": "number", "samples": ["1", "2", "5"], "distinct": 3},
      {"name": "Revenue", "kind": "number", "samples": ["10.5", "99"], "distinct": 2}]})");
  return kClaims;
}

TEST(Slips, EverydaySlipsOfAskingWordsPluralsAndSpellingsAreRead) {
  struct Case {
    const char* question;
    std::vector<std::string> measures;
    std::vector<std::string> filters;
    const char* note;
  };
  const Case cases[] = {
      // A vowel of an asking word wrong.
      {"avarage revenue", {"avg(Revenue)"}, {}, "“avarage” read as “average”"},
      // A silent final "e" left out.
      {"total revenu", {"sum(Revenue)"}, {}, "“revenu” read as “revenue”"},
      // A plural weighed by its singular.
      {"how many travel expences",
       {"count(*)"},
       {"Expense Type = Travel"},
       "“expences” read as “expenses”"},
      // The other side's spelling of a cell and of a column's name.
      {"how many were cancelled",
       {"count(*)"},
       {"Status = Canceled"},
       "“cancelled” read as “canceled”"},
      {"how many are gray", {"count(*)"}, {"Colour = Grey"}, "“gray” read as “grey”"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadSlipsOver(Claims(), c.question);
    EXPECT_TRUE(parsed.complete) << c.question;
    EXPECT_EQ(testing::MeasureTexts(parsed.choices), c.measures) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
    EXPECT_TRUE(NotesSay(parsed, c.note))
        << c.question << " " << ::testing::PrintToString(parsed.choices.notes);
  }
}

TEST(Slips, LeavesAsTypedWhatIsAnotherWordOrSpelledBothWays) {
  const char* const cases[] = {
      // A doer is not the thing done: "smokers" is not a slip of a column "Smoke".
      "how many smokers are there?",
      // An ending added is another word, not a slip.
      "how many smoked?",
  };
  const Vocab vocab = OneSlipsTable(R"({"ref": "members", "rows": 3, "columns": [
      {"name": "smoke", "kind": "text", "distinct": 3, "samples": ["Never", "Sometimes", "Daily"]},
      {"name": "age", "kind": "number", "samples": ["30", "41"], "distinct": 2}]})");
  for (const char* question : cases) {
    const Parsed parsed = ReadSlipsOver(vocab, question);
    EXPECT_TRUE(parsed.choices.notes.empty()) << question;
  }
  // Both spellings in the data: the one typed is read as typed.
  const Vocab both = OneSlipsTable(R"({"ref": "orders", "rows": 3, "columns": [
      {"name": "Status", "kind": "text", "distinct": 3,
       "samples": ["Canceled", "Cancelled", "Paid"]}]})");
  const Parsed parsed = ReadSlipsOver(both, "how many were cancelled");
  EXPECT_EQ(FilterTexts(parsed.choices), std::vector<std::string>{"Status = Cancelled"});
  EXPECT_TRUE(parsed.choices.notes.empty());
}

}  // namespace
}  // namespace ks::answer
