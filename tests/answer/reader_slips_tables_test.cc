// A slip is weighed against the words of every table of a vocabulary at once: a word two tables
// hold is one word, a word is taken if any table takes it, and words of two tables one slip
// away each leave the slip as typed.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_slips.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

Vocab SlipTablesVocab(std::string_view tables) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 9, "tables": [)") + std::string(tables) + "]}"));
}

// A table of one wholly sampled text column of venues, beside a figure.
std::string VenuesTable(std::string_view ref, std::string_view venues) {
  return std::string(R"({"ref": ")") + std::string(ref) +
         R"(", "rows": 3, "columns": [{"name": "Venue", "kind": "text", "distinct": 3, "samples": )" +
         std::string(venues) +
         R"(}, {"name": "Points", "kind": "number", "samples": ["3", "1"], "distinct": 2}]})";
}

TEST(SlipsOverTables, WeighsTheWordsOfEveryTableTogether) {
  struct Case {
    const char* what;
    std::string tables;
    const char* typed;
    const char* fixed;  // empty when the slip is left as typed
  };
  const Case cases[] = {
      {"a word two tables hold is one word",
       VenuesTable("matches", R"(["Heathfield", "Westmoor", "Ashdown"])") + "," +
           VenuesTable("fixtures", R"(["Heathfield", "Kelso", "Ashdown"])"),
       "heathfeild", "how many points at heathfield?"},
      {"a word of the other table only",
       VenuesTable("matches", R"(["Westmoor", "Kelso", "Ashdown"])") + "," +
           VenuesTable("fixtures", R"(["Heathfield", "Kelso", "Ashdown"])"),
       "heathfeild", "how many points at heathfield?"},
      {"taken where one table takes it, though a code of another holds it",
       VenuesTable("matches", R"(["Heathfield", "Westmoor", "Ashdown"])") + "," +
           VenuesTable("fixtures", R"(["Heathfield2", "Kelso", "Ashdown"])"),
       "heathfeild", "how many points at heathfield?"},
      {"one slip from a word of each table",
       VenuesTable("matches", R"(["Westmoor", "Kelso", "Ashdown"])") + "," +
           VenuesTable("fixtures", R"(["Eastmoor", "Kelso", "Ashdown"])"),
       "eestmoor", ""},
      {"the word typed is another table's own",
       VenuesTable("matches", R"(["Heathfield", "Westmoor", "Ashdown"])") + "," +
           VenuesTable("fixtures", R"(["Heathfeild", "Kelso", "Ashdown"])"),
       "heathfeild", ""},
  };
  for (const Case& c : cases) {
    const Vocab vocab = SlipTablesVocab(c.tables);
    const std::string question = std::string("how many points at ") + c.typed + "?";
    std::string fixed;
    std::vector<std::string> notes;
    const bool mended = internal::MendSlips(vocab, question, {c.typed}, fixed, notes);
    EXPECT_EQ(mended, *c.fixed != '\0') << c.what;
    if (mended) {
      EXPECT_EQ(fixed, c.fixed) << c.what;
    }
  }
}

}  // namespace
}  // namespace ks::answer
