/*
 * Holds the table of error codes to a second, hand-kept list of ids and statuses, and checks the
 * form of its ids and meanings. Find looks an id up and may return nothing, Get returns the code
 * itself, and All walks the table. Some meanings contain the product name, which SetProductName
 * changes for the whole process. A test that renames the product therefore has to put the brand's
 * name back before it ends.
 */
#include "errcodes/errcodes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "brand/brand.h"

namespace ks::errcodes {
namespace {

// One row of the expected table. A new code needs a row here as well, or the comparison of the id
// sets fails.
struct IdStatus {
  std::string_view id;
  int status;
};

// Every code the system returns or documents, with its reply status.
constexpr IdStatus kExpected[] = {
    {"KS3-1001", 401}, {"KS3-1002", 401}, {"KS3-1003", 403}, {"KS3-1004", 403}, {"KS3-1005", 400},
    {"KS3-1006", 409}, {"KS3-1007", 429}, {"KS3-1008", 429}, {"KS3-1009", 404}, {"KS3-1010", 409},
    {"KS3-1011", 409}, {"KS3-1012", 404}, {"KS3-1013", 401}, {"KS3-1014", 403}, {"KS3-1015", 429},
    {"KS3-1016", 429}, {"KS3-1017", 401}, {"KS3-1018", 401}, {"KS3-1019", 403}, {"KS3-2001", 422},
    {"KS3-2002", 422}, {"KS3-2003", 504}, {"KS3-2004", 422}, {"KS3-2005", 503}, {"KS3-2006", 400},
    {"KS3-2007", 422}, {"KS3-2008", 410}, {"KS3-2009", 422}, {"KS3-2010", 400}, {"KS3-2011", 409},
    {"KS3-2012", 409}, {"KS3-2013", 422}, {"KS3-3001", 404}, {"KS3-3002", 502}, {"KS3-3003", 409},
    {"KS3-3004", 409}, {"KS3-3005", 400}, {"KS3-3006", 409}, {"KS3-3007", 409}, {"KS3-3008", 400},
    {"KS3-3009", 422}, {"KS3-3010", 413}, {"KS3-3011", 403}, {"KS3-3012", 404}, {"KS3-3013", 409},
    {"KS3-3014", 409}, {"KS3-3015", 422}, {"KS3-3016", 409}, {"KS3-3017", 409}, {"KS3-4001", 502},
    {"KS3-4002", 400}, {"KS3-4003", 400}, {"KS3-4004", 422}, {"KS3-5001", 500}, {"KS3-5002", 400},
    {"KS3-5003", 500}, {"KS3-5004", 404}, {"KS3-5005", 500}, {"KS3-5006", 409}, {"KS3-5007", 503},
    {"KS3-5008", 400}, {"KS3-5009", 409}, {"KS3-5010", 400}, {"KS3-5011", 409}, {"KS3-5013", 400},
    {"KS3-5014", 400}, {"KS3-5020", 400}, {"KS3-5021", 502}, {"KS3-5022", 503}, {"KS3-5023", 507},
};

// Works in both directions: the loop finds expected codes that are missing or have another status,
// and comparing the sets finds codes in the table that nobody listed.
TEST(ErrcodesTable, HoldsEveryCodeWithItsStatusAndNothingElse) {
  std::set<std::string_view> expected_ids;
  for (const IdStatus& row : kExpected) {
    expected_ids.insert(row.id);
    std::optional<Code> code = Find(row.id);
    ASSERT_TRUE(code.has_value()) << row.id;
    EXPECT_EQ(code->status, row.status) << row.id;
  }
  std::set<std::string_view> table_ids;
  for (const Code& code : All()) table_ids.insert(code.id);
  EXPECT_EQ(table_ids, expected_ids);
}

TEST(ErrcodesTable, IdsAreUniqueAscendingAndWellFormed) {
  // Starts empty, which sorts before any id. The strict comparison then rejects duplicates as well
  // as a wrong order, and with equal lengths the order of the text is the order of the numbers.
  std::string_view previous;
  for (const Code& code : All()) {
    ASSERT_EQ(code.id.size(), 8u) << code.id;
    EXPECT_EQ(code.id.substr(0, 4), "KS3-");
    for (char c : code.id.substr(4)) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)));
    EXPECT_LT(previous, code.id);
    previous = code.id;
  }
}

TEST(ErrcodesTable, MeaningsAreShortPhrasesWithoutFullStop) {
  for (const Code& code : All()) {
    // back() is undefined on an empty view, so an empty meaning has to stop the test here.
    ASSERT_FALSE(code.meaning.empty()) << code.id;
    EXPECT_NE(code.meaning.back(), '.') << code.id;
    EXPECT_NE(code.meaning.back(), ' ') << code.id;
  }
  EXPECT_EQ(Get("KS3-2008").meaning, "this answer's result is no longer kept; ask again");
  EXPECT_EQ(Get("KS3-1019").meaning,
            "the licence agreement and terms must be accepted before continuing");
}

TEST(ErrcodesTable, FindRefusesUnknownIds) {
  // The match is exact: lower case or a trailing space is refused, and so is KS3-5012, a gap in
  // the numbering.
  for (std::string_view id : {"", "KS3-5012", "KS3-0000", "ks3-1001", "KS3-1001 "}) {
    EXPECT_FALSE(Find(id).has_value()) << id;
  }
}

TEST(ErrcodesTable, ProductNameReachesExactlyThreeMeanings) {
  SetProductName("Acme Answers");
  EXPECT_EQ(Get("KS3-1010").meaning, "this would leave nobody who can manage Acme Answers");
  EXPECT_EQ(Get("KS3-2009").meaning,
            "the question asks to change data; Acme Answers only reads it");
  EXPECT_EQ(Get("KS3-3003").meaning,
            "the account can change data; Acme Answers needs a read-only account");
  int with_product = 0;
  for (const Code& code : All()) {
    if (code.meaning.find("Acme Answers") != std::string_view::npos) ++with_product;
  }
  EXPECT_EQ(with_product, 3);
  EXPECT_EQ(Get("KS3-1001").meaning, "not signed in, or the session has expired");

  // Puts the shared name back for the tests that follow, and shows that a second rename takes
  // effect as well.
  SetProductName(brand::Product());
  EXPECT_EQ(Get("KS3-2009").meaning,
            "the question asks to change data; " + brand::Product() + " only reads it");
}

TEST(ErrcodesTable, MeaningsCarryTheBrandsProductName) {
  EXPECT_EQ(Get("KS3-1010").meaning, "this would leave nobody who can manage " + brand::Product());
}

// A Code holds its meaning as a view, not as a copy. A rename must therefore leave the earlier
// text in memory, unchanged, for as long as such a Code may be in use.
TEST(ErrcodesTable, CodeHandedOutEarlierStaysValidAfterRename) {
  const Code before = Get("KS3-1010");
  // An owned copy, taken before the rename, so that there is something independent to compare the
  // view with.
  const std::string before_text(before.meaning);
  SetProductName("Other");
  EXPECT_EQ(before.meaning, before_text);
  SetProductName(brand::Product());
}

}  // namespace
}  // namespace ks::errcodes
