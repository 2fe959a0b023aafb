#include "files/readers/chardet/detect/declared.h"

#include <gtest/gtest.h>

#include <string>

#include "files/readers/chardet/detect/detect.h"
#include "files/readers/chardet/detect/encode.h"

namespace ks::chardet {
namespace {

TEST(DetectMarkupCharset, Table) {
  struct Case {
    std::string sample;
    std::string want;
  };
  const Case cases[] = {
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>", "iso8859-1"},
      {"<?XML version='1.0' Encoding = 'utf-8'?><a/>", "utf-8"},
      {"<html><meta charset=\"windows-1252\"><p>caf\xE9", "cp1252"},
      {"<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=koi8-r\">\xF0\xD2",
       "koi8-r"},
      // A declaration that cannot decode the head is ignored...
      {"<meta charset=\"ascii\"><p>caf\xE9", ""},
      // ...and only the first tag of a pattern is examined.
      {"<meta charset=\"ascii\"><meta charset=\"latin-1\"><p>caf\xE9", ""},
      // The content pattern is still tried after the charset pattern failed.
      {"<meta charset=\"ascii\"><meta http-equiv=\"x\" content=\"text/html; "
       "charset=latin-1\">caf\xE9",
       "iso8859-1"},
      {"<meta charset=\"lat\xEDn-1\"><p>caf\xE9", ""},  // non-ASCII name
      {"<meta charset=\"no-such-thing\">", ""},
      {"# -*- coding: latin-1 -*-\nx = 'caf\xE9'\n", "iso8859-1"},
      {"#!/usr/bin/python\n# vim: set fileencoding=latin-1 :\nx = 1\n", "iso8859-1"},
      {"#!/usr/bin/python\n\n# coding: latin-1\n", ""},     // third line
      {std::string(250, ' ') + "# coding: latin-1\n", ""},  // '#' first at byte 250
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectMarkupCharset(c.sample), c.want) << c.sample;
}

TEST(DetectEbcdicDeclaration, AcceptsOnlyEbcdicNames) {
  const std::string ibm037 =
      testing::EncodeTo("<?xml version=\"1.0\" encoding=\"IBM037\"?><doc>Äpfel und Birnen</doc>",
                        "cp1140")
          ->bytes;
  EXPECT_EQ(DetectMarkupCharset(ibm037), "cp1140");
  EXPECT_EQ(Detect(ibm037).name, "CP1140");
  const std::string latin =
      testing::EncodeTo(
          "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><doc>Äpfel und Birnen</doc>", "cp1140")
          ->bytes;
  EXPECT_EQ(DetectEbcdicDeclaration(latin), "");
  // Mostly ASCII bytes: the EBCDIC reading is not tried.
  EXPECT_EQ(DetectEbcdicDeclaration("<?xml encoding=\"IBM037\"?>"), "");
}

TEST(PromoteMarkupSuperset, ShiftJisAndCp932) {
  const std::string head =
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">";
  const std::string plain = head + testing::EncodeTo("日本語のテキストです。", "cp932")->bytes;
  EXPECT_EQ(DetectMarkupCharset(plain), "shift_jis_2004");
  EXPECT_EQ(Detect(plain).name, "SHIFT_JIS");  // both decode, structure ties
  // A NEC special character (circled one) only the Windows page has.
  const std::string windows = plain + "\x87\x40";
  EXPECT_EQ(Detect(windows).name, "CP932");
  EXPECT_EQ(PromoteMarkupSuperset(windows, "cp1252"), "cp1252");
}

TEST(CaseInsensitive, Forms) {
  EXPECT_EQ(CaseInsensitive("xml"), "[xX][mM][lL]");
  EXPECT_EQ(CaseInsensitive("a.b"), "[aA]\\.[bB]");
  EXPECT_EQ(StripName(" \t\x1C latin-1\r\n"), "latin-1");
}

}  // namespace
}  // namespace ks::chardet
