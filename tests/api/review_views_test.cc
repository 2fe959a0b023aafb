/*
 * Checks three text helpers on fixed inputs, with no server or store: shortening SQL, digesting
 * it, and comparing names regardless of case. The cases sit at the edges, such as a cut inside a
 * two-byte letter or a letter that folds to two.
 */
#include "api/review_views.h"

#include <gtest/gtest.h>

#include <string>

namespace ks::api {
namespace {

TEST(AuditedSql, CutsAtACharacterBoundaryPast2000Bytes) {
  const std::string ascii(2000, 'a');
  EXPECT_EQ(AuditedSql(ascii), ascii);
  // The limit counts the bytes kept, not the mark: 2000 letters plus the three bytes of "…" make
  // 2003.
  EXPECT_EQ(AuditedSql(ascii + "b"), ascii + "…");
  // "é" is two bytes: byte 2000 falls inside the one starting at byte 1999.
  const std::string split = std::string(1999, 'a') + "éé";
  EXPECT_EQ(AuditedSql(split), std::string(1999, 'a') + "…");
}

TEST(SqlSha, IsTheDigestOfTheTrimmedSqlAsSixteenHexDigits) {
  const std::string sha = SqlSha("SELECT 1");
  EXPECT_EQ(sha, "e004ebd5b5532a4b");  // sha256("SELECT 1"), first 8 bytes
  EXPECT_EQ(SqlSha("  SELECT 1\n"), sha);
  EXPECT_NE(SqlSha("SELECT 2"), sha);
}

TEST(SameFolded, ComparesUnderSimpleCaseFolding) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {{"Regions", "REGIONS", true},
               {"Ünits", "ünits", true},
               {"ΣΟΦΙΑ", "σοφια", true},
               {"Straße", "STRASSE", false},  // full folding only
               {"Regions", "Region", false}};
  for (const auto& c : cases) EXPECT_EQ(SameFolded(c.a, c.b), c.same) << c.a << " " << c.b;
}

}  // namespace
}  // namespace ks::api
