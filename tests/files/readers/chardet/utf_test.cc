/*
 * Pins the Unicode decoders: UTF-8 with and without signature, UTF-16, UTF-32 and UTF-7. Each is
 * tried on whole input through Decode and in pieces through Inc, where the final flag decides
 * whether a cut-off tail waits for more bytes or is an error. Flush then judges the tail that a
 * partial call left behind. Whole-input and incremental decoding differ in a few cases, and the
 * rows hold those differences in place.
 */
#include "files/readers/chardet/codecs/utf.h"

#include <gtest/gtest.h>

#include "files/readers/chardet/decode.h"
#include "test_util.h"

namespace ks::chardet {
namespace {

using testing::Flush;
using testing::Hex;
using testing::Inc;
using testing::U;

// The rows are filled in by position, so the field order matters. In rows that must fail, the last
// two values are fillers.
struct IncCase {
  std::string_view name;
  std::string in;
  bool final;
  bool ok;
  size_t consumed;   // checked when ok
  std::string text;  // checked when ok
};

void RunIncCases(const std::vector<IncCase>& cases) {
  for (const auto& c : cases) {
    const auto got = Inc(c.name, c.in, c.final);
    const std::string label =
        std::string(c.name) + " [" + c.in + "] final=" + (c.final ? "1" : "0");
    EXPECT_EQ(got.ok, c.ok) << label;
    // When the outcome itself is wrong, the count and text are skipped, so one fault gives one
    // message.
    if (c.ok && got.ok) {
      EXPECT_EQ(got.consumed, c.consumed) << label;
      EXPECT_EQ(got.text, c.text) << label;
    }
  }
}

TEST(Utf8, StrictAndIncremental) {
  // The same 41 E2 82 appears both ways: not final, it yields A, consumes 1 and keeps two bytes
  // waiting; final, it fails. With another 41 behind it the input fails even when not final,
  // because the sequence is already broken.
  RunIncCases({
      {"utf-8", Hex("C0 AF"), true, false, 0, ""},
      {"utf-8", Hex("E0 80 80"), true, false, 0, ""},
      {"utf-8", Hex("ED A0 80"), true, false, 0, ""},
      {"utf-8", Hex("F4 90 80 80"), true, false, 0, ""},
      {"utf-8", Hex("F5 80 80 80"), true, false, 0, ""},
      {"utf-8", Hex("41 E2 82"), false, true, 1, "A"},
      {"utf-8", Hex("41 E2 82"), true, false, 0, ""},
      {"utf-8", Hex("41 E2 82 41"), false, false, 0, ""},
      {"utf-8", Hex("E2 82 AC F4 8F BF BF"), true, true, 7, U({0x20AC, 0x10FFFF})},
      {"utf-8", "", true, true, 0, ""},
  });
  // One byte consumed leaves E2 82, an unfinished character. In the next line nothing is left
  // over, so flushing succeeds.
  EXPECT_FALSE(Flush("utf-8", Hex("41 E2 82"), 1));
  EXPECT_TRUE(Flush("utf-8", "AB", 2));
}

TEST(Utf8, FindsABadByteAnywhereInLongAsciiRuns) {
  // In 24 bytes each offset within an eight-byte block occurs three times, so a decoder that steps
  // over ASCII in blocks must still find the bad byte at every one.
  for (size_t at = 0; at < 24; ++at) {
    std::string in(24, 'a');
    in[at] = static_cast<char>(0xFF);
    EXPECT_FALSE(Decode(in, "utf-8").ok()) << at;
    std::string want(24, 'a');
    // One bad byte becomes the three bytes of U+FFFD, so the expected text is 26 bytes long.
    want.replace(at, 1, U({0xFFFD}));
    EXPECT_EQ(DecodeReplace(in, "utf-8"), want) << at;
    // Now the run of letters ends in a cut-off character. The call must hand out exactly those
    // letters, none when at is 0, and stop before E2.
    const auto partial = Inc("utf-8", in.substr(0, at) + Hex("E2 82"), false);
    EXPECT_TRUE(partial.ok);
    EXPECT_EQ(partial.consumed, at);
    EXPECT_EQ(partial.text, std::string(at, 'a'));
  }
}

TEST(Utf8Check, ReportsTheMaximalPrefix) {
  // Length is the number of bytes that fit together. E0 9F 80 gives 1, as E0 must be followed by
  // A0 to BF. E2 82 41 gives 2 and is neither valid nor truncated, since truncated means that the
  // input ended too early.
  const struct {
    std::string in;
    size_t length;
    bool valid, truncated;
  } cases[] = {
      {Hex("80"), 1, false, false},         {Hex("C2"), 1, false, true},
      {Hex("E2 82"), 2, false, true},       {Hex("E0 9F 80"), 1, false, false},
      {Hex("E2 82 41"), 2, false, false},   {Hex("F0 90 80"), 3, false, true},
      {Hex("F0 90 80 80"), 4, true, false},
  };
  for (const auto& c : cases) {
    const Utf8Seq seq = Utf8Check(c.in, 0);
    EXPECT_EQ(seq.length, c.length) << c.in;
    EXPECT_EQ(seq.valid, c.valid) << c.in;
    EXPECT_EQ(seq.truncated, c.truncated) << c.in;
  }
}

TEST(Utf8Sig, DropsOneLeadingSignature) {
  EXPECT_EQ(Decode(Hex("EF BB BF 41"), "utf-8-sig").text, "A");
  // One signature is dropped and the second is kept as U+FEFF.
  EXPECT_EQ(Decode(Hex("EF BB BF EF BB BF"), "utf-8-sig").text, U({0xFEFF}));
  EXPECT_EQ(Decode(Hex("41 EF BB BF"), "utf-8-sig").text, "A" + U({0xFEFF}));
  // A lone EF BB is an error for Decode, yet the incremental form below accepts it even when
  // final, with 0 consumed and no text. Flush agrees with the incremental form.
  EXPECT_FALSE(Decode(Hex("EF BB"), "utf-8-sig").ok());
  RunIncCases({
      {"utf-8-sig", Hex("EF BB"), true, true, 0, ""},
      {"utf-8-sig", "", true, true, 0, ""},
      {"utf-8-sig", Hex("EF BB BF 41 E2"), false, true, 4, "A"},
      {"utf-8-sig", Hex("EF BB BF 41 FF"), true, false, 0, ""},
  });
  EXPECT_TRUE(Flush("utf-8-sig", Hex("EF BB"), 0));
  EXPECT_FALSE(Flush("utf-8-sig", Hex("EF BB BF 41 E2"), 4));
}

TEST(UtfWide, ByteOrderMarksAndSurrogates) {
  EXPECT_EQ(Decode(Hex("FE FF 00 41"), "utf-16").text, "A");
  EXPECT_EQ(Decode(Hex("FF FE 41 00"), "utf-16").text, "A");
  EXPECT_EQ(Decode(Hex("41 00"), "utf-16").text, "A");
  // FF FE 00 00 could also open UTF-32. Under the name utf-16 it is a mark followed by a NUL
  // character.
  EXPECT_EQ(Decode(Hex("FF FE 00 00"), "utf-16").text, std::string(1, '\0'));
  // The units are D83D and DE00: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
  EXPECT_EQ(Decode(Hex("3D D8 00 DE"), "utf-16-le").text, U({0x1F600}));
  EXPECT_EQ(Decode(Hex("D8 3D DE 00"), "utf-16-be").text, U({0x1F600}));
  EXPECT_EQ(Decode(Hex("00 00 FE FF 00 01 F6 00"), "utf-32").text, U({0x1F600}));
  EXPECT_EQ(Decode(Hex("00 F6 01 00"), "utf-32-le").text, U({0x1F600}));
  // A high surrogate at the end waits when more input may come and fails when final, while a lone
  // low one, 00 DC, fails. In UTF-32 the bytes 00 00 11 00 make 0x110000, one past the last code
  // point, and 00 D8 00 00 makes a surrogate; both are refused.
  RunIncCases({
      {"utf-16", Hex("41 00"), true, false, 0, ""},  // the incremental form demands the mark
      {"utf-16", Hex("FF FE"), true, true, 2, ""},
      {"utf-16", Hex("41"), false, true, 0, ""},
      {"utf-16", Hex("FF FE 41 00 42"), false, true, 4, "A"},
      {"utf-16", Hex("FF FE 41 00 42"), true, false, 0, ""},
      {"utf-16-le", Hex("00 DC"), true, false, 0, ""},
      {"utf-16-le", Hex("3D D8 41 00"), true, false, 0, ""},
      {"utf-16-le", Hex("3D D8"), false, true, 0, ""},
      {"utf-16-le", Hex("3D D8"), true, false, 0, ""},
      {"utf-32-le", Hex("00 00 11 00"), true, false, 0, ""},
      {"utf-32-le", Hex("00 D8 00 00"), true, false, 0, ""},
      {"utf-32-le", Hex("41 00 00"), true, false, 0, ""},
      {"utf-32-le", Hex("41 00 00"), false, true, 0, ""},
      {"utf-32", Hex("FF FE 00 00 41 00 00 00"), false, true, 8, "A"},
  });
  EXPECT_FALSE(Flush("utf-16", Hex("FF FE 41 00 42"), 4));
}

TEST(Utf7, SectionsAndEdges) {
  EXPECT_EQ(Decode("Hi +AGE-there", "utf-7").text, "Hi athere");
  EXPECT_EQ(Decode("+-", "utf-7").text, "+");
  // Each character carries six bits, so AGE gives 18: sixteen form U+0061 and the two left over
  // are zero. The section may end with the input, without a closing minus.
  EXPECT_EQ(Decode("+AGE", "utf-7").text, "a");
  EXPECT_EQ(Decode("+", "utf-7").text, "");
  EXPECT_EQ(Decode("+2D3eAA-", "utf-7").text, U({0x1F600}));
  // A lone surrogate leaves as U+FFFD, so the text stays valid UTF-8.
  EXPECT_EQ(Decode("+2AA-", "utf-7").text, U({0xFFFD}));
  // The payloads in these two lines are DC00 alone, then D800 twice. Two high surrogates do not
  // pair up, so each becomes its own U+FFFD.
  EXPECT_EQ(Decode("+3AA-", "utf-7").text, U({0xFFFD}));
  EXPECT_EQ(Decode("+2ADYAA-", "utf-7").text, U({0xFFFD, 0xFFFD}));
  // An open section is not consumed: ab+AGE stops at 2, and the next call must be given the
  // section again from its plus sign. AGEA leaves eight bits over, more than padding may hold, and
  // AGF leaves the bits 01. A high surrogate held at the end of input is an error, although the
  // same one closed by a minus gives U+FFFD above.
  RunIncCases({
      {"utf-7", "ab+AGE", false, true, 2, "ab"},
      {"utf-7", "+!", true, false, 0, ""},
      {"utf-7", "+AGEA-", true, false, 0, ""},
      {"utf-7", "+AGF-", true, false, 0, ""},  // leftover bits not zero
      {"utf-7", Hex("41 80"), true, false, 0, ""},
      {"utf-7", "+AGE" + Hex("80"), true, false, 0, ""},
      {"utf-7", "+2AA", true, false, 0, ""},  // high surrogate held at the end
  });
  EXPECT_TRUE(Flush("utf-7", "ab+AGE", 2));
  EXPECT_FALSE(Flush("utf-7", "ab+AGEA", 2));
  // A failed call writes nothing.
  std::string out = "keep";
  // The letters abc are good and come before the bad section, so a decoder that appended as it
  // went would have changed the string.
  EXPECT_EQ(LookupCodec("utf-7")->DecodeAll("abc+!", &out), CodecError::kUndecodable);
  EXPECT_EQ(out, "keep");
}

}  // namespace
}  // namespace ks::chardet
