/*
 * Feeds JSON texts to ParsePatch and compares the Summary or the error's text in full, so a change
 * of wording there needs the same change here.
 */
#include "release/patch.h"

#include <gtest/gtest.h>

#include "support/error_text.h"

namespace ks::release {
namespace {

using ks::testing::ErrorOf;

TEST(ParsePatch, ReadsAndSummarisesAPatch) {
  // A change without "from" is shown as "(new)". GHSA-1 appears under its first CVE alias,
  // CVE-2026-1, passing over OSV-9; OSV-7 has no alias and keeps its own id, which is read from
  // "ID" as well as "id".
  const Patch patch = ParsePatch(R"({"format":1,"base":"3.0.0","version":"3.0.0-patch.1",
      "date":"2026-05-01","changes":[{"name":"libzip","ecosystem":"deb","from":"1.2.0","to":"1.2.1"},
      {"name":"newlib","to":"0.1"}],
      "fixes":[{"id":"GHSA-1","aliases":["OSV-9","CVE-2026-1","CVE-2026-2"],"severity":"high"},
      {"ID":"OSV-7","severity":"not_rated"}]})");
  EXPECT_EQ(patch.Summary(),
            "Patch for 3.0.0: libzip 1.2.0 → 1.2.1, newlib (new) → 0.1; fixes CVE-2026-1 (high), "
            "OSV-7 (not rated)");
  Patch quiet = patch;
  quiet.fixes.clear();
  EXPECT_EQ(quiet.Summary(),
            "Patch for 3.0.0: libzip 1.2.0 → 1.2.1, newlib (new) → 0.1; fixes no known "
            "vulnerability");
}

TEST(ParsePatch, RefusesEachFaultWithItsMessage) {
  // {"format":2} lacks the other fields too, yet gets the format message: the format is judged
  // before the base and version are missed. The last case is complete and guards against refusing
  // too much.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"format":1,"base":"3.0.0","version":"v","changes":[{"name":"a","to":"1"}],"extra":1})",
       R"(PATCH.json cannot be read: json: unknown field "extra")"},
      {R"({"format":2})", "PATCH.json is format 2; this program reads format 1"},
      {R"({"format":1,"version":"v"})", "PATCH.json lacks the base release or the version"},
      {R"({"format":1,"base":"3.0.0","version":"v","changes":[]})",
       "PATCH.json lists no changed component"},
      {R"({"format":1,"base":"3.0.0","version":"v","changes":[{"name":"a"}]})",
       "PATCH.json lists a change without a component or its new version"},
      {R"({"format":1,"base":"3.0.0","version":"v","changes":[{"name":"a","to":"1"}]})",
       "no error"},
  };
  for (const auto& [json, error] : cases) {
    EXPECT_EQ(ErrorOf([&] { ParsePatch(json); }), error) << json;
  }
}

}  // namespace
}  // namespace ks::release
