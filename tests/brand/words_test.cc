/*
 * Checks how a brand rewrites text written for the default product: Words swaps names within a
 * string, and Document also handles default-only blocks and the blank support line. The default
 * brand from Current() has to leave names alone, while the partner brand, parsed afresh from
 * PartnerJson() on each use, has to replace them. Tests that need other support contacts overwrite
 * them on their own Brand copy.
 */
#include <gtest/gtest.h>

#include "brand/brand.h"
#include "brand/partner.h"

namespace ks::brand {
namespace {

Brand Partner() { return Parse(PartnerJson().dump()); }

TEST(BrandWords, DefaultBrandAndEmptyTextAreUnchanged) {
  const char* text =
      "Kestrane 3 by Tarnholt Feldway Pty Ltd keeps kestrane.env in /etc/kestrane-3.";
  EXPECT_EQ(Current().Words(text), text);
  EXPECT_EQ(Partner().Words(""), "");
}

TEST(BrandWords, PartnerNamesReplaceTheDefaultBrands) {
  struct Case {
    std::string in, out;
  };
  // Near misses matter as much as the hits. "Kestrane 30 days" must not be read as version 3
  // followed by a 0, "mykestrane" does not start a word at the name, and a line break or a doubled
  // blank inside a name still matches. A lower-case stem depends on what follows it:
  // "kestrane.env" takes the file stem, "kestrane_support_bundle" the file prefix.
  const Case cases[] = {
      // Product and maker names.
      {"Welcome to Kestrane.", "Welcome to Acme Answers."},
      {"Kestrane 3 is running", "Acme Answers 3 is running"},
      {"Kestrane\n3 is running", "Acme Answers 3 is running"},
      {"Kestrane 3.0.1-rc.2 is out", "Acme Answers 3.0.1-rc.2 is out"},
      {"open Kestrane 3.app now", "open Acme Answers 3.app now"},
      {"moved from Kestrane Insight 2", "moved from Insight 2"},
      {"the Kestrane Insight family", "the Acme Answers family"},
      {"Kestrane 30 days", "Acme Answers 30 days"},
      {"(c) Tarnholt Feldway Pty Ltd.", "(c) Acme Data Ltd."},
      {"Tarnholt  Feldway staff", "Acme Data Ltd staff"},
      // Lower-case stems.
      {"copy to kestrane.env", "copy to acme-answers.env"},
      {"logs in kestrane.jsonl", "logs in acme-answers.jsonl"},
      {"see kestrane.example", "see acme.example"},
      {"kestrane3-backup-20260101", "acme-backup-20260101"},
      {"kestrane_support_bundle", "acme_support_bundle"},
      {"runs as kestrane here", "runs as acme here"},
      {"mykestrane stays", "mykestrane stays"},
      // Fixed pairs.
      {"run Kestrane.exe", "run AcmeAnswers.exe"},
      {"Kestrane3-server-3.0.0.zip", "AcmeAnswers3-server-3.0.0.zip"},
      {"Kestrane3-desktop.zip", "AcmeAnswers3-desktop.zip"},
      {"C:\\ProgramData\\Kestrane3\\app.db", "C:\\ProgramData\\AcmeAnswers3\\app.db"},
      {"kestrane-3 passes", "acme-answers-3 passes"},
      {"/etc/kestrane-3/kestrane.env", "/etc/acme-answers-3/acme-answers.env"},
      {"systemctl restart kestrane-3.service", "systemctl restart acme-answers-3.service"},
      {"kestrane-environment-20260101.zip", "acme-environment-20260101.zip"},
      {"example.tarnholt-feldway.kestrane3.server", "com.acme.answers.server"},
      {"example.tarnholt-feldway.kestrane3", "com.acme.answers"},
  };
  Brand b = Partner();
  for (const Case& c : cases) EXPECT_EQ(b.Words(c.in), c.out) << c.in;
}

TEST(BrandDocument, DefaultBrandKeepsBlocksAndPlaceholder) {
  // The marker lines go even for the default brand; only the text between them stays.
  const std::string text =
      "a\n# brand:default-only\nonly for us\n# /brand:default-only\nSupport: ___ (your supplier "
      "fills this in)\n";
  EXPECT_EQ(Current().Document(text),
            "a\nonly for us\nSupport: ___ (your supplier fills this in)\n");
}

TEST(BrandDocument, PartnerDropsBlocksAndFillsSupport) {
  Brand b = Partner();
  // With the first and last contacts empty, the phone number alone must fill the blank.
  b.support = {"", "+1 555 0100", ""};
  EXPECT_EQ(b.Document("Kestrane\n# brand:default-only\nours\n# /brand:default-only\n"
                       "Support: ____ (your supplier fills this in)\nend"),
            "Acme Answers\nSupport: +1 555 0100\nend");
  // A block that is never closed runs to the end of the text, and a marker counts without its
  // leading "#".
  EXPECT_EQ(b.Document("a\nbrand:default-only\nb\nc\n"), "a\n");
  // With no contact at all the line stays as it was, rather than ending in nothing.
  b.support = {};
  EXPECT_EQ(b.Document("Support: _ (your supplier fills this in)\n"),
            "Support: _ (your supplier fills this in)\n");
  // The backslash and digit would be a group reference in a regex replacement; they must come out
  // literally.
  b.support = {"a\\1@acme.example", "", ""};
  EXPECT_EQ(b.Document("Support: _ (your supplier fills this in)"), "Support: a\\1@acme.example");
}

TEST(BrandDocument, TheSettingsTemplateWordsFitAPartner) {
  Brand b = Partner();
  std::string out =
      b.Document("# copy it to kestrane.env beside Kestrane.exe; data in /var/lib/kestrane-3\n");
  EXPECT_EQ(
      out,
      "# copy it to acme-answers.env beside AcmeAnswers.exe; data in /var/lib/acme-answers-3\n");
}

}  // namespace
}  // namespace ks::brand
