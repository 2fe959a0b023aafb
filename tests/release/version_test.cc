/*
 * Checks how versions are ordered, which release line each belongs to, and which packages a
 * program of one line takes. Each test walks a table of texts and expected answers, with errors
 * turned into text by ErrorOf. CompareVersions accepts looser forms than CheckVersion: "v3.0.0"
 * and "3.0.0+build.5" can be ordered but are refused as release versions. Accepts compares a
 * package's line with the program's, and CheckProgram compares the program's version with the
 * lines it was built for.
 */
#include "release/version.h"

#include <gtest/gtest.h>

#include "support/error_text.h"

namespace ks::release {
namespace {

using ks::testing::ErrorOf;
using ks::testing::kNoError;

// The source line comes first, then the build line; some CheckProgram cases leave the first empty.
const BuildLines kIntl{"intl", "intl"};

TEST(CompareVersions, OrdersWithinALine) {
  // Numbers compare as numbers, so rc.9 is older than rc.10, and words byte by byte, so dev, rc
  // and test follow each other. A number comes before a word, and "rc" before the longer "rc.1". A
  // patch is newer than what it patches: 3.0.0-patch.1 follows 3.0.0, and rc.9.patch.1 lies
  // between rc.9 and the final 3.0.0.
  const std::pair<const char*, const char*> older_newer[] = {
      {"3.0.0-rc.9", "3.0.0"},
      {"3.0.0-intl-rc.8", "3.0.0-intl-rc.9"},
      {"3.0.0-rc.9", "3.0.0-rc.10"},
      {"3.0.0", "3.0.0-patch.1"},
      {"3.0.0-patch.1", "3.0.0-patch.2"},
      {"3.0.0-patch.2", "3.0.1"},
      {"3.0.0-rc.9", "3.0.0-rc.9.patch.1"},
      {"3.0.0-rc.9.patch.1", "3.0.0"},
      {"3.0.0-intl-rc.9", "3.0.0-rc.9"},
      {"3.0.0-rc.9", "3.0.0-vllm.5"},
      {"3.0.0-dev.3", "3.0.0-rc.1"},
      {"3.0.0-rc.1", "3.0.0-test.1"},
      {"3.0.0-rc", "3.0.0-rc.1"},
      {"3.0.0-1", "3.0.0-rc"},
      {"2.9.99", "10.0.0"},
      {"3.0.0-rc.4", "3.0.0-rc.+5"},
      // Too large for a number, so compared as texts, byte by byte.
      {"3.0.0-rc.100000000000000000000", "3.0.0-rc.20000000000000000000"},
  };
  // Both directions are asked, so an order that holds one way only would show. In the last pair
  // the older number is the larger one, yet its text starts with "1" and the other's with "2".
  for (const auto& [older, newer] : older_newer) {
    EXPECT_EQ(CompareVersions(older, newer), -1) << older << " < " << newer;
    EXPECT_EQ(CompareVersions(newer, older), 1) << newer << " > " << older;
  }
  // A leading "v", anything after "+" and leading zeros in a number make no difference to the
  // order.
  const std::pair<const char*, const char*> same[] = {
      {"3.0.0", "v3.0.0"}, {"3.0.0+build.5", "3.0.0"}, {"3.0.0-rc.01", "3.0.0-rc.1"}};
  for (const auto& [a, b] : same) EXPECT_EQ(CompareVersions(a, b), 0) << a << " = " << b;
}

TEST(ParseVersion, RefusesWhatCannotBeOrdered) {
  const std::pair<const char*, const char*> cases[] = {
      {"3.0", R"("3.0" is not a release version (like 3.0.0 or 3.0.0-rc.5))"},
      {"3.-1.0", R"("3.-1.0" is not a release version (like 3.0.0 or 3.0.0-rc.5))"},
      {"3.0.x", R"("3.0.x" is not a release version (like 3.0.0 or 3.0.0-rc.5))"},
      {"3.0.0-patch.0",
       R"("3.0.0-patch.0" is not a release version: a patch release is numbered from 1 (3.0.1-patch.1))"},
      {"3.0.0-rc.1.patch.x",
       R"("3.0.0-rc.1.patch.x" is not a release version: a patch release is numbered from 1 (3.0.1-patch.1))"},
  };
  for (const auto& [version, error] : cases) {
    EXPECT_EQ(ErrorOf([&] { ParseVersion(version); }), error);
  }
  // Zeros in front are dropped, so "01" is patch 1, while a plain 0 is refused above.
  EXPECT_EQ(ParseVersion("3.0.0-patch.01").patch, 1);
  // A "-" with nothing after it gives one empty part, not an empty list.
  EXPECT_EQ(ParseVersion("3.0.0-").pre_release, std::vector<std::string>{""});
  // Both texts are bad; the error names the first.
  EXPECT_EQ(ErrorOf([] { CompareVersions("x", "y"); }),
            R"("x" is not a release version (like 3.0.0 or 3.0.0-rc.5))");
}

TEST(VersionLine, NamesTheLineOfEachVersion) {
  constexpr char kNumbers[] = "its numbers are not plain numbers";
  constexpr char kPre[] = "its pre-release is not one of";
  const struct {
    const char* version;
    // Empty when the version names no line, "?" when it names more than one.
    const char* line;
    // The version's own line, or the build line, intl here, when it names none.
    const char* channel;
    const char* check;  // the start of CheckVersion's reason, or "" when it passes
  } cases[] = {
      {"3.0.0", "", "intl", ""},
      {"3.0.1-patch.1", "", "intl", ""},
      {"3.0.0-intl-rc.8", "intl", "intl", ""},
      {"3.0.0-vllm.5", "vllm", "vllm", ""},
      {"3.0.0-rc.9", "suite", "suite", ""},
      {"3.0.0-rc.9.patch.1", "suite", "suite", ""},
      {"3.0.0-test.1", "suite", "suite", ""},
      {"3.0.0-dev.3", "suite", "suite", ""},
      {"3.0.0+build.5", "", "intl", "build metadata (+…) is not used"},
      {"03.0.0", "", "intl", kNumbers},
      {"v3.0.0", "", "intl", kNumbers},
      {"3.0", "", "intl", "it needs three numbers"},
      {"3.0.0-rc.01", "suite", "suite", kPre},
      {"3.0.0-suite.1", "suite", "suite", kPre},
      {"3.0.0-intl.vllm", "?", "?", kPre},
      {"3.0.0-", "", "intl", kPre},
      {"3.0.0-rc.1+intl", "intl", "intl", "build metadata"},
      {"3.0.0-PATCH.1", "suite", "suite", kPre},
      {"3.0.0-INTL-rc.1", "intl", "intl", kPre},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    // Finding a line does not mean that the version is well formed: intl is found in
    // "3.0.0-INTL-rc.1" and even after the "+" in "3.0.0-rc.1+intl", and CheckVersion refuses
    // both.
    EXPECT_EQ(VersionLine(c.version), c.line);
    EXPECT_EQ(ChannelFor(c.version, kIntl), c.channel);
    const std::string error = ErrorOf([&] { CheckVersion(c.version); });
    if (std::string_view(c.check).empty()) {
      EXPECT_EQ(error, kNoError);
    } else {
      // Position 0 asks only that the message starts this way, so `check` can hold just the
      // beginning of the reason.
      EXPECT_EQ(error.find(std::string("\"") + c.version +
                           "\" is not a release version (like 3.0.0, 3.0.0-intl-rc.8, "
                           "3.0.0-vllm.5 or 3.0.0-rc.9): " +
                           c.check),
                0u)
          << error;
    }
  }
}

TEST(Accepts, InstallsOnlyTheProgramsLineAndFinalVersions) {
  // A final version names no line and counts as the build line's: 3.0.1 passes when signed as
  // intl, but signed as suite it contradicts itself. That contradiction is reported before the
  // question whether the line is the program's.
  const struct {
    const char* signed_line;
    const char* version;
    const char* error;
  } cases[] = {
      {"intl", "3.0.0-intl-rc.9", kNoError},
      {"intl", "3.0.1", kNoError},
      {"intl", "3.0.1-patch.1", kNoError},
      {"", "3.0.1", "it is signed as a package of a line from before 3.0.0 (it names none)"},
      {"suite", "3.0.1",
       "it is signed as the suite line's, but its version 3.0.1 is the intl line's"},
      {"intl", "3.0.0-vllm.5",
       "it is signed as the intl line's, but its version 3.0.0-vllm.5 is the vllm line's"},
      {"vllm", "3.0.0-vllm.5",
       "it is a package of another release line, the vllm line (version 3.0.0-vllm.5), not the "
       "intl line's"},
      {"suite", "3.0.0-rc.9",
       "it is a package of another release line, the suite line (version 3.0.0-rc.9), not the "
       "intl line's"},
      {"intl", "3.0",
       "\"3.0\" is not a release version (like 3.0.0, 3.0.0-intl-rc.8, "
       "3.0.0-vllm.5 or 3.0.0-rc.9): it needs three numbers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(ErrorOf([&] { Accepts("intl", c.signed_line, c.version, kIntl); }), c.error);
  }
}

TEST(CheckProgram, ComparesTheVersionWithTheBuildLines) {
  // An intl or vllm version is held against the source line ("built from"), a suite version
  // against the build line ("built as"). With no source line, the build line stands in for it, as
  // the vllm.1 case shows, and a suite version passes.
  const struct {
    const char* version;
    BuildLines lines;
    const char* error;
  } cases[] = {
      {"3.0.0-intl-rc.9", kIntl, kNoError},
      {"3.0.0", kIntl, kNoError},
      {"3.0.0-intl.vllm.1", kIntl,
       "its version 3.0.0-intl.vllm.1 names more than one release line"},
      {"3.0.0-intl-rc.9",
       {"vllm", "vllm"},
       "its version 3.0.0-intl-rc.9 is the intl line's, but it was built from the vllm line's "
       "source"},
      {"3.0.0-rc.9", kIntl,
       "its version 3.0.0-rc.9 is the suite line's, but it was built as the intl line's"},
      {"3.0.0-rc.9", {"", "intl"}, kNoError},  // no source line: the build line is not compared
      {"3.0.0-vllm.1",
       {"", "intl"},
       "its version 3.0.0-vllm.1 is the vllm line's, but it was built from the intl line's source"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(ErrorOf([&] { CheckProgram(c.version, c.lines); }), c.error);
  }
  EXPECT_EQ(ChannelFor("3.0.0", {"", "vllm"}), "vllm");
  // Holds only for tests built as the intl line's; a build for another line has to change it.
  EXPECT_EQ(ThisBuild().build, "intl");
}

}  // namespace
}  // namespace ks::release
