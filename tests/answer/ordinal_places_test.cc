// Which text columns hold places written as ordinals, ranked by their leading number.
#include "answer/ordinal_places.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::answer {
namespace {

VColumn Column(std::string name, std::vector<std::string> samples) {
  return VColumn{.name = std::move(name), .kind = "text", .samples = std::move(samples)};
}

TEST(OrdinalPlaces, ReadsColumnsWhoseCellsAreAllOrdinalPlaces) {
  struct Case {
    const char* name;
    std::vector<std::string> samples;
    bool places;
  };
  const Case cases[] = {
      {"Place", {"4th", "20th", "9th", "2nd", "—"}, true},
      {"Position", {"1st", "9th (sf)", "18th (h)", "3rd"}, true},
      {"Finish", {"21st", "12th", "13th", "DNF"}, true},
      // Not named a place.
      {"Round", {"1st", "2nd", "3rd"}, false},
      // Too few places, or too many cells without one.
      {"Place", {"2nd", "4th"}, false},
      {"Place", {"2nd", "4th", "5th", "DNF", "—"}, false},
      // Another shape leaves the leading number unsure: a range, two places, a wrong ending,
      // a figure in the note, a bare number.
      {"Place", {"2nd", "3rd-4th", "5th", "6th"}, false},
      {"Place", {"2nd", "3rd/4th", "5th", "6th"}, false},
      {"Place", {"2nd", "3th", "5th", "6th"}, false},
      {"Place", {"2nd", "3rd (of 12)", "5th", "6th"}, false},
      {"Place", {"2nd", "3", "5th", "6th"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrittenAsOrdinalPlaces(Column(c.name, c.samples)), c.places)
        << c.name << " " << c.samples[1];
  }
}

TEST(OrdinalPlaces, NeedsEveryValueSampled) {
  VColumn looked_up = Column("Place", {"2nd", "4th", "5th"});
  looked_up.looked_up = true;
  EXPECT_FALSE(WrittenAsOrdinalPlaces(looked_up));
  VColumn partly = Column("Place", {"2nd", "4th", "5th"});
  partly.distinct = 40;
  EXPECT_FALSE(WrittenAsOrdinalPlaces(partly));
  VColumn number = Column("Place", {"2nd", "4th", "5th"});
  number.kind = "number";
  EXPECT_FALSE(WrittenAsOrdinalPlaces(number));
}

TEST(OrdinalPlaces, LeadingNumberOfACell) {
  EXPECT_EQ(OrdinalPlaceOf("9th (sf)"), 9);
  EXPECT_EQ(OrdinalPlaceOf(" 112th "), 112);
  EXPECT_EQ(OrdinalPlaceOf("11th"), 11);
  EXPECT_EQ(OrdinalPlaceOf("11st"), std::nullopt);
  EXPECT_EQ(OrdinalPlaceOf("DNF"), std::nullopt);
  EXPECT_EQ(OrdinalPlaceOf("02nd"), std::nullopt);
}

}  // namespace
}  // namespace ks::answer
