// A file named for its figure in the plural ("heights" of a column height, "copper" of a column
// copper_ppm): the word names the figure, not the rows to count.
#include <gtest/gtest.h>

#include <string_view>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

using testing::ExpectReadings;

// The table's name ends in the plural of its own column "height", so "height" in a question could
// point at either. The x and y columns are numbers too, which leaves the name to pick the figure.
constexpr std::string_view kSurveyHeights = R"({"ref": "survey_heights", "rows": 52, "columns": [
    {"name": "x", "kind": "number", "db_type": "DOUBLE", "distinct": 40, "filled": 52,
     "least": 0.2, "most": 6.5, "samples": ["0.3", "1.4"]},
    {"name": "y", "kind": "number", "db_type": "DOUBLE", "distinct": 40, "filled": 52,
     "least": 0.2, "most": 6.5, "samples": ["6.1", "6.2"]},
    {"name": "height", "kind": "number", "db_type": "BIGINT", "distinct": 50, "filled": 52,
     "least": 690, "most": 960, "samples": ["870", "793"]}]})";

// Here "zinc" stands in both the table's name and zinc_ppm. The plot column has 24 distinct values
// over 24 rows and the role of an id, so it numbers the rows and is no figure to rank or average.
constexpr std::string_view kZincInSoil = R"({"ref": "zinc_in_soil", "rows": 24, "columns": [
    {"name": "plot", "kind": "number", "db_type": "BIGINT", "role": "id", "distinct": 24,
     "filled": 24, "least": 1, "most": 24, "samples": ["1", "2", "3"]},
    {"name": "zinc_ppm", "kind": "number", "db_type": "DOUBLE", "distinct": 20, "filled": 24,
     "least": 2.2, "most": 28.9, "samples": ["2.9", "3.1", "28.9"]}]})";

// The two empty lists expect no grouping and no condition: one figure over all 52 rows.
TEST(FigureNamedTable, ThePluralOfAFigureNamesTheFigure) {
  ExpectReadings(
      testing::FileVocab(kSurveyHeights, 1),
      {{"what is the highest height?", "survey_heights", {"max(height)"}, {}, {}, true},
       {"what was the average height?", "survey_heights", {"avg(height)"}, {}, {}, true}});
}

// Neither "reading" nor "level" is in the table, yet the question must still be read in full, with
// "zinc" alone reaching zinc_ppm.
TEST(FigureNamedTable, AFigureIsSaidWithoutItsUnit) {
  ExpectReadings(
      testing::FileVocab(kZincInSoil, 1),
      {{"what was the highest zinc reading?", "zinc_in_soil", {"max(zinc_ppm)"}, {}, {}, true},
       {"what was the average zinc level?", "zinc_in_soil", {"avg(zinc_ppm)"}, {}, {}, true}});
}

}  // namespace
}  // namespace ks::answer
