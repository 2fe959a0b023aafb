/*
 * Pins the stateful seven-bit decoders, the ISO-2022 variants and HZ, where escape sequences
 * change how later bytes are read. Whole inputs go through Decode, while cut inputs go through Inc
 * and then Flush, which judges the bytes left unconsumed. The same escape may be accepted by one
 * variant and refused by another, so each row names its variant.
 */
#include "files/readers/chardet/codecs/iso2022.h"

#include <gtest/gtest.h>

#include "files/readers/chardet/decode.h"
#include "test_util.h"

namespace ks::chardet {
namespace {

using testing::ExpectDecodes;
using testing::Flush;
using testing::Hex;
using testing::Inc;
using testing::U;

constexpr char kEsc = 0x1B;

// Prepends the escape byte at run time. Inside a literal, a hex escape swallows every hex digit
// after it, so the byte followed by the text 1 would be read as one larger number.
std::string E(std::string_view rest) { return std::string(1, kEsc) + std::string(rest); }

TEST(Iso2022, DecodesEscapesAndShifts) {
  // Shift state differs by variant. After a newline iso2022_jp stays in the set chosen by $B, so
  // 30 21 is still a kanji, while iso2022_kr drops back to ASCII and the same bytes read as 0!. In
  // iso2022_jp_2 the single shift ESC N reads one character from the set chosen by ESC . and so 41
  // becomes C1 under .A. An escape that starts no known sequence passes through as U+001B plus
  // text, but (Z is refused.
  ExpectDecodes({
      {"iso2022_jp", E("$B") + Hex("30 21") + E("(B"), U({0x4E9C})},
      {"iso2022_jp", E("$@") + Hex("30 21"), U({0x4E9C})},
      {"iso2022_jp", E("(Z"), ""},
      {"iso2022_jp", Hex("0E"), U({0x0E})},
      {"iso2022_jp", E("$B") + "\n" + Hex("30 21"), "\n" + U({0x4E9C})},
      {"iso2022_jp", E("&@") + E("$B") + Hex("30 21"), U({0x4E9C})},
      {"iso2022_jp", E("(J") + Hex("5C 7E"), U({0xA5, 0x203E})},
      {"iso2022_jp", E("$(D") + Hex("22 2F"), ""},  // no JIS X 0212 in plain iso2022_jp
      {"iso2022_jp_1", E("$(D") + Hex("22 2F"), U({0x02D8})},
      {"iso2022_jp_ext", E("(I") + Hex("31"), U({0xFF71})},
      {"iso2022_jp_2004", E("$(Q") + Hex("22 32"), U({0x7E})},
      {"iso2022_jp_2004", E("$(Q") + Hex("24 77"), U({0x304B, 0x309A})},
      {"iso2022_jp_3", E("$(O") + Hex("30 21"), U({0x4E9C})},
      {"iso2022_kr", E("$)C") + Hex("0E 30 21 0F 41"), U({0xAC00}) + "A"},
      {"iso2022_kr", E("$)C") + Hex("0E 30 21 0A 30 21"), U({0xAC00}) + "\n0!"},
      {"iso2022_kr", E("$)C") + Hex("0E 24 54"), U({0x3164})},
      {"iso2022_kr", E("&@"), ""},
      {"iso2022_jp_2", E(".A") + E("N") + "A", U({0xC1})},
      {"iso2022_jp_2", E(".F") + E("N") + "A", U({0x391})},
      {"iso2022_jp_2", E("N") + "A", "A"},
      {"iso2022_jp_2", E("N") + Hex("C1"), ""},
      {"iso2022_jp_2", E("$A") + Hex("30 21"), U({0x554A})},
      {"iso2022_jp_2", E("$(C") + Hex("30 21"), U({0xAC00})},
      {"iso2022_jp", E(".A"), ""},  // no G2 in this variant
      {"iso2022_jp", E("xyAb"), U({0x1B}) + "xyAb"},
      {"iso2022_jp", E("1") + Hex("E9"), U({0x1B}) + "1" + U({0xE9})},
      {"iso2022_jp", Hex("41 80"), ""},
      {"iso2022_kr", Hex("C1"), ""},
      {"iso2022_jp", E("$B") + Hex("7F 7F"), ""},
  });
}

TEST(Iso2022, CutOffSequencesAreLeftOverUnlessFinal) {
  // The consumed count stops after the last complete unit. ESC $ B is three bytes and takes
  // effect, so a lone 30 after it leaves 3. ESC & @ is held back until the escape behind it is
  // complete, which gives 0 although its own three bytes are all there.
  const struct {
    std::string_view name;
    std::string in;
    size_t consumed;
  } cases[] = {
      {"iso2022_jp", E("$B") + Hex("30"), 3},
      {"iso2022_jp", "A" + E("$"), 1},
      {"iso2022_jp", E(""), 0},
      {"iso2022_jp", E("&@") + E("$"), 0},
      {"iso2022_jp_2", E("N"), 0},
      {"hz", "~{" + Hex("30"), 2},
      {"hz", "ab~", 2},
  };
  for (const auto& c : cases) {
    const auto partial = Inc(c.name, c.in, false);
    EXPECT_TRUE(partial.ok) << c.name << " " << c.in;
    EXPECT_EQ(partial.consumed, c.consumed) << c.name << " " << c.in;
    // The same leftover must be refused both ways: by flushing after a partial call and by a
    // single call marked final.
    EXPECT_FALSE(Flush(c.name, c.in, partial.consumed));
    EXPECT_FALSE(Inc(c.name, c.in, true).ok) << c.name << " " << c.in;
  }
}

TEST(Hz, ModesAndEscapes) {
  // A doubled tilde means a tilde in ASCII mode but is refused after ~{. A tilde before a newline
  // joins the lines, so both bytes vanish from the text.
  const struct {
    std::string in;
    std::string want;  // "" = fails
  } cases[] = {
      {"~{" + Hex("30 21") + "~}", U({0x554A})},
      {"a~~b", "a~b"},
      {"a~\nb", "ab"},
      {"~{~~", ""},
      {"~x", ""},
      {"~{\n!", ""},
      {"~{" + Hex("30 21") + "~}x", U({0x554A}) + "x"},
      {Hex("C1"), ""},
  };
  for (const auto& c : cases) {
    const Decoded d = Decode(c.in, "hz");
    if (c.want.empty()) {
      EXPECT_FALSE(d.ok()) << c.in;
    } else {
      EXPECT_TRUE(d.ok()) << c.in;
      EXPECT_EQ(d.text, c.want) << c.in;
    }
  }
}

}  // namespace
}  // namespace ks::chardet
