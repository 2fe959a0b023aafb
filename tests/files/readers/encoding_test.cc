/*
 * Checks how the bytes of an upload become text: which encoding is named, how sure the guess is,
 * and what happens when the bytes do not fit it. A byte order mark or valid UTF-8 settles the
 * name; otherwise an installed detector is asked, and windows-1252 is the unsure fallback. The
 * detector is shared state, so tests that replace it do so through WithDetector. Several tests go
 * on through Parse, to see the decoded cells and the error a user would read.
 */
#include "files/readers/encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/readers/errors.h"
#include "files/readers/parse.h"

namespace ks::files::readers {
namespace {

// Installs a detector for one test and puts the default back afterwards.
class WithDetector {
 public:
  explicit WithDetector(EncodingDetector detector) { SetEncodingDetector(std::move(detector)); }
  // Puts back the default, not whatever was installed before, so two of these should not be
  // nested. As a destructor it also runs when a failed assertion returns early or an exception
  // leaves the test.
  ~WithDetector() { SetEncodingDetector(DefaultEncodingDetector()); }
};

// A detector that cannot place any file.
EncodingDetector Undecided() {
  // Starts from the default so that decoding still works; only detection is replaced, by an answer
  // with no names in it.
  EncodingDetector detector = DefaultEncodingDetector();
  detector.detect = [](std::string_view) { return DetectedEncoding{}; };
  return detector;
}

TEST(DetectEncoding, SignatureAndValidUtf8) {
  EXPECT_EQ(DetectEncoding("\xEF\xBB\xBFx").name, "utf-8-sig");
  EXPECT_EQ(DetectEncoding("caf\xC3\xA9").name, "utf-8");
  // The spelling tells the two paths apart: the detector answers "Windows-1252" with a capital,
  // the fallback below "windows-1252" without.
  EXPECT_EQ(DetectEncoding("caf\xE9").name, "Windows-1252");  // the staged detector's answer
  WithDetector scope(Undecided());
  EncodingGuess fallback = DetectEncoding("caf\xE9");
  EXPECT_EQ(fallback.name, "windows-1252");
  EXPECT_FALSE(fallback.confident);
}

TEST(DetectEncoding, LargeTextsAreCheckedWhole) {
  // Three-byte characters throughout, so that pieces must start past
  // continuation bytes; large enough to be checked in pieces.
  std::string text;
  while (text.size() < (9 << 20)) text += "\u20AC";
  EXPECT_EQ(DetectEncoding(text).name, "utf-8");
  // From here no detector can name an encoding, so the fallback's name shows that the UTF-8 check
  // itself failed.
  WithDetector scope(Undecided());
  std::string broken = text;
  // The text is 9,437,184 bytes of three-byte characters, so this index, 5,898,241, is the second
  // byte of one. 0xFF is not valid anywhere in UTF-8, and a check of the start alone would miss
  // it.
  broken[broken.size() * 5 / 8 + 1] = '\xFF';
  EXPECT_EQ(DetectEncoding(broken).name, "windows-1252");
  // Dropping one byte leaves the last character incomplete, which has to count as invalid at the
  // very end of the text.
  std::string cut = text.substr(0, text.size() - 1);
  EXPECT_EQ(DetectEncoding(cut).name, "windows-1252");
}

TEST(Parse, UndecodableAfterAValidStartIsRefused) {
  // The detector sees only the start of a file; the whole must decode.
  EncodingDetector detector = DefaultEncodingDetector();
  detector.detect = [](std::string_view) { return DetectedEncoding{"utf-8", "utf-8"}; };
  WithDetector scope(detector);
  std::string text = "name\n";
  while (text.size() < 300000) text += "caf\xC3\xA9\n";
  // In UTF-8, E9 opens a three-byte character, but a newline follows. It is the only invalid spot,
  // some 300,000 bytes in, after text that bears out the detector's answer.
  text += "Jos\xE9\n";
  try {
    Parse(text, "x.csv", "");
    FAIL() << "no error";
  } catch (const ParseError& e) {
    EXPECT_STREQ(e.what(),
                 "The file's text looks like utf-8, but parts of it are not valid in that "
                 "encoding. Save the file "
                 "again as UTF-8 and upload it.");
  }
}

TEST(Parse, DetectsAndDecodesOtherCodePages) {
  // Russian in Windows-1251: not UTF-8, placed by the staged detector.
  std::string cp1251 = "\xE3\xEE\xF0\xEE\xE4,\xF1\xF3\xEC\xEC\xE0\n";
  const char* towns[] = {
      "\xCC\xEE\xF1\xEA\xE2\xE0",                                   // Москва
      "\xD1\xE0\xED\xEA\xF2-\xCF\xE5\xF2\xE5\xF0\xE1\xF3\xF0\xE3",  // Санкт-Петербург
      "\xCD\xEE\xE2\xEE\xF1\xE8\xE1\xE8\xF0\xF1\xEA",               // Новосибирск
      "\xC5\xEA\xE0\xF2\xE5\xF0\xE8\xED\xE1\xF3\xF0\xE3"};          // Екатеринбург
  // Forty rows give the detector enough Cyrillic to judge by. The header takes the first line, so
  // row 0 below is the first town.
  for (int i = 0; i < 40; ++i)
    cp1251 += std::string(towns[i % 4]) + "," + std::to_string(100 + i) + "\n";
  core::Parsed p = Parse(cp1251, "towns.csv", "");
  EXPECT_EQ(p.encoding, "Windows-1251");
  EXPECT_EQ(p.rows.cols[0], "\u0433\u043e\u0440\u043e\u0434");
  EXPECT_EQ(p.rows.Get(0, p.rows.cols[0]), "\u041c\u043e\u0441\u043a\u0432\u0430");
}

// The text of files that were once read in a DOS code page or refused.
TEST(DecodeText, ReadsShortWesternAndLateNonAsciiText) {
  std::string ascii_start;
  while (ascii_start.size() < 300'000) ascii_start += "1024,item,3.50\n";
  struct Case {
    std::string label;
    std::string data;
    std::string expected;  // the text decoded, or its last line when it is long
    std::string encoding;
  };
  const std::vector<Case> cases = {
      {"pound prices",
       "item;price\nCoffee;\xA3"
       "3.50\nTea;\xA3"
       "2.00\n",
       "item;price\nCoffee;\u00A3"
       "3.50\nTea;\u00A3"
       "2.00\n",
       "Windows-1252"},
      {"accents and euro", "name;price\nCaf\xE9;3,50 \x80\nTh\xE9;2,00 \x80\n",
       "name;price\nCaf\u00E9;3,50 \u20AC\nTh\u00E9;2,00 \u20AC\n", "Windows-1252"},
      {"accent after 300 KB of ASCII", ascii_start + "7,caf\xE9,1\n", "7,caf\u00E9,1\n",
       "Windows-1252"},
      {"copyright after 300 KB of ASCII", ascii_start + "\xA9 2024\n", "\u00A9 2024\n",
       "Windows-1252"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const DecodedText decoded = DecodeText(c.data);
    EXPECT_EQ(decoded.encoding.name, c.encoding);
    EXPECT_TRUE(decoded.encoding.confident);
    // Guards the subtraction on the next line: with a shorter text it would wrap around and substr
    // would throw.
    ASSERT_GE(decoded.text.size(), c.expected.size());
    EXPECT_EQ(decoded.text.substr(decoded.text.size() - c.expected.size()), c.expected);
  }
}

// 0x81 has no character in this code page and becomes U+FFFD, while its neighbours 0x80 and 0x9F
// do have one. Decoding never stops at such a byte.
TEST(DecodeWindows1252, UndefinedBytesAreReplaced) {
  EXPECT_EQ(DecodeWindows1252("\x80\x81\x9F\xE9"), "\u20AC\uFFFD\u0178\u00E9");
}

TEST(DecodeText, DecodesWithTheCodecOfTheEncodingDetected) {
  std::string used;
  EncodingDetector detector = DefaultEncodingDetector();
  detector.detect = [](std::string_view) { return DetectedEncoding{"Windows-1251", "cp1251"}; };
  // The default decoder is copied out before the wrapper takes its place; a wrapper that called
  // detector.decode would call itself.
  auto library_decode = detector.decode;
  detector.decode = [&](std::string_view data, std::string_view codec) {
    used = codec;
    return library_decode(data, codec);
  };
  // The installed wrapper refers to used and library_decode, so both are declared before this
  // scope, which ends first and removes the wrapper while they still exist.
  WithDetector scope(detector);
  core::Parsed p = Parse("name\n\xCF\xF0\xE8\xE2\xE5\xF2\n", "ru.csv", "");
  // A detected encoding carries two names: the codec goes to the decoder, the other is reported in
  // p.encoding.
  EXPECT_EQ(used, "cp1251");
  EXPECT_EQ(p.encoding, "Windows-1251");
  EXPECT_EQ(p.rows.Get(0, "name"), "\u041F\u0440\u0438\u0432\u0435\u0442");
}

TEST(DecodeText, RefusesTextThatDoesNotDecodeInTheEncodingDetected) {
  EncodingDetector detector = DefaultEncodingDetector();
  detector.detect = [](std::string_view) { return DetectedEncoding{"Big5", "big5hkscs"}; };
  // An empty result is how a decoder says that the bytes do not fit. The error then names Big5,
  // the reported name, and not the codec.
  detector.decode = [](std::string_view, std::string_view) { return std::optional<std::string>(); };
  WithDetector scope(detector);
  try {
    Parse("a\n\xFF\xFF\n", "x.csv", "");
    FAIL() << "no error";
  } catch (const ParseError& e) {
    EXPECT_STREQ(e.what(),
                 "The file's text looks like Big5, but parts of it are not valid in that encoding. "
                 "Save the file "
                 "again as UTF-8 and upload it.");
  }
}

}  // namespace
}  // namespace ks::files::readers
