// Which of two options has the larger figure, over the figures a table holds: the options counted
// by a tally column, two numbered values said each after their column's word, a comparative
// naming its figure among columns that qualify it, and a figure named by a short form.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::ExpectReadings;

Vocab EitherFiguresTable(std::string_view table) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 9, "tables": [)") + std::string(table) + "]}"));
}

Parsed ReadEitherFigures(const Vocab& vocab, const char* question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

// How many passengers of each deck and gender were rescued, the outcome kept as yes or no.
const Vocab& RescueTallies() {
  static const Vocab kTallies = EitherFiguresTable(R"({"ref": "rescue_tallies", "rows": 8,
      "columns": [
      {"name": "deck", "kind": "text", "db_type": "VARCHAR", "distinct": 2,
       "samples": ["Upper", "Lower"]},
      {"name": "gender", "kind": "text", "db_type": "VARCHAR", "distinct": 2,
       "samples": ["Male", "Female"]},
      {"name": "rescued", "kind": "text", "db_type": "VARCHAR", "distinct": 2,
       "samples": ["No", "Yes"]},
      {"name": "count", "kind": "number", "db_type": "BIGINT", "distinct": 8}]})");
  return kTallies;
}

// The options said by words of their values ("men" for Male) are counted by the tally column,
// the flag the verb names kept, whether the question asks which or yes or no.
TEST(EitherFigures, OptionsCountedByTheTallyColumn) {
  ExpectReadings(RescueTallies(), {
                                      {.question = "were more men or women rescued?",
                                       .table = "rescue_tallies",
                                       .measures = {"sum(count)"},
                                       .groupings = {"gender"},
                                       .filters = {"gender in Male|Female", "rescued = Yes"},
                                       .complete = true,
                                       .top = "1"},
                                      {.question = "were fewer women or men rescued?",
                                       .table = "rescue_tallies",
                                       .measures = {"sum(count)"},
                                       .groupings = {"gender"},
                                       .filters = {"gender in Female|Male", "rescued = Yes"},
                                       .complete = true,
                                       .top = "1 asc"},
                                      {.question = "were more women than men rescued?",
                                       .table = "rescue_tallies",
                                       .measures = {"sum(count)"},
                                       .groupings = {"gender"},
                                       .filters = {"gender in Female|Male", "rescued = Yes"},
                                       .complete = true,
                                       .top = "1"},
                                  });
  const Parsed yes_or_no = ReadEitherFigures(RescueTallies(), "were more women than men rescued?");
  EXPECT_EQ(yes_or_no.choices.output, "yes_no");
}

// Claims and policies of each district and band, districts numbered and held as text.
const Vocab& DistrictClaims() {
  static const Vocab kClaims = EitherFiguresTable(R"({"ref": "district_claims", "rows": 16,
      "columns": [
      {"name": "district", "kind": "text", "db_type": "VARCHAR", "distinct": 4,
       "samples": ["1", "2", "3", "4"]},
      {"name": "band", "kind": "text", "db_type": "VARCHAR", "distinct": 4,
       "samples": ["a", "b", "c", "d"]},
      {"name": "policies", "kind": "number", "db_type": "BIGINT", "distinct": 16},
      {"name": "claims", "kind": "number", "db_type": "BIGINT", "distinct": 15}]})");
  return kClaims;
}

// "District 1 or district 4": both numbers are the options, and each district's claims are its
// rows' claims added up.
TEST(EitherFigures, NumberedValuesSaidEachAfterTheirWord) {
  ExpectReadings(DistrictClaims(),
                 {
                     {.question = "did district 1 or district 4 have more claims?",
                      .table = "district_claims",
                      .measures = {"sum(claims)"},
                      .groupings = {"district"},
                      .filters = {"district in 1|4"},
                      .complete = true,
                      .top = "1"},
                     {.question = "which had fewer claims, district 3 or district 2?",
                      .table = "district_claims",
                      .measures = {"sum(claims)"},
                      .groupings = {"district"},
                      .filters = {"district in 3|2"},
                      .complete = true,
                      .top = "1 asc"},
                     // The word said once: the bare second number is a district too.
                     {.question = "which had more claims, district 1 or 4?",
                      .table = "district_claims",
                      .measures = {"sum(claims)"},
                      .groupings = {"district"},
                      .filters = {"district in 1|4"},
                      .complete = true,
                      .top = "1"},
                 });
}

// A different word before the second number, or one number said twice, offers no two values of
// one column.
TEST(EitherFigures, NumbersNotOfferedAsTwoValuesAreNotJoined) {
  for (const char* question : {"did district 1 or band 4 have more claims?",
                               "did district 2 or district 2 have more claims?",
                               // No district 7; and a number before another noun counts it.
                               "which had more claims, district 1 or 7?",
                               "which had more claims, district 1 or 4 policies?"}) {
    const Parsed parsed = ReadEitherFigures(DistrictClaims(), question);
    for (const Filter& filter : parsed.choices.filters) {
      EXPECT_NE(filter.op, "in") << question;
    }
    EXPECT_FALSE(parsed.complete) << question;
  }
}

// Cars, one per row, with the price beside its low and high bounds and a weight.
const Vocab& CarPrices(bool plain_price) {
  const auto table = [](bool with_plain) {
    return EitherFiguresTable(
        std::string(R"({"ref": "car_prices", "rows": 3, "columns": [
        {"name": "label", "kind": "text", "db_type": "VARCHAR", "distinct": 3,
         "samples": ["Oak Sprite", "Elm Ranger", "Ash Cruiser"]},
        {"name": "Low.Price", "kind": "number", "db_type": "DOUBLE", "distinct": 3},)") +
        (with_plain ? R"({"name": "Price", "kind": "number", "db_type": "DOUBLE", "distinct": 3},)"
                    : "") +
        R"({"name": "High.Price", "kind": "number", "db_type": "DOUBLE", "distinct": 3},
        {"name": "wt", "kind": "number", "db_type": "DOUBLE", "distinct": 3}]})");
  };
  static const Vocab kWithPlain = table(true);
  static const Vocab kBoundsOnly = table(false);
  return plain_price ? kWithPlain : kBoundsOnly;
}

// The column named by the comparative's word alone is its figure where the others only qualify
// it, and a short form ("wt") names the figure it stands for.
TEST(EitherFigures, ComparativeNamesItsFigure) {
  ExpectReadings(CarPrices(true),
                 {
                     {.question = "which is more expensive, the oak sprite or the elm ranger?",
                      .table = "car_prices",
                      .measures = {"sum(Price)"},
                      .groupings = {"label"},
                      .filters = {"label in Oak Sprite|Elm Ranger"},
                      .complete = true,
                      .top = "1"},
                     {.question = "which is cheaper, elm ranger or ash cruiser?",
                      .table = "car_prices",
                      .measures = {"sum(Price)"},
                      .groupings = {"label"},
                      .filters = {"label in Elm Ranger|Ash Cruiser"},
                      .complete = true,
                      .top = "1 asc"},
                     {.question = "which is heavier, the oak sprite or the ash cruiser?",
                      .table = "car_prices",
                      .measures = {"sum(wt)"},
                      .groupings = {"label"},
                      .filters = {"label in Oak Sprite|Ash Cruiser"},
                      .complete = true,
                      .top = "1"},
                 });
  // Only bounds of the price: which of them is meant is not said.
  const Parsed bounds = ReadEitherFigures(
      CarPrices(false), "which is more expensive, the oak sprite or the elm ranger?");
  EXPECT_FALSE(bounds.complete);
}

}  // namespace
}  // namespace ks::answer
