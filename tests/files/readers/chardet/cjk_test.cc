/*
 * Exercises the table-driven East Asian decoders from the bottom up: the stored records, the
 * reader that validates them, then the codecs that decode through the tables. Hex spells input
 * bytes and U spells expected text as code points, and an empty expectation for non-empty input
 * marks bytes that yield no text. Later tests cover input arriving in pieces, output that outgrows
 * its input, and tables loaded from several threads.
 */
#include <gtest/gtest.h>

#include <thread>

#include "files/readers/chardet/codecs/cjk_file.h"
#include "files/readers/chardet/codecs/trie.h"
#include "files/readers/chardet/decode.h"
#include "test_util.h"

namespace ks::chardet {
namespace {

using testing::ExpectDecodes;
using testing::Flush;
using testing::Hex;
using testing::Inc;
using testing::U;

TEST(CjkFile, HasEveryRecord) {
  for (std::string_view name :
       {"big5",         "big5hkscs",      "cp932",          "cp949",
        "cp950",        "euc_jis_2004",   "euc_jisx0213",   "euc_jp",
        "euc_kr",       "gb18030",        "gb2312",         "gbk",
        "johab",        "shift_jis",      "shift_jis_2004", "shift_jisx0213",
        "iso2022_jp",   "iso2022_jp_1",   "iso2022_jp_2",   "iso2022_jp_2004",
        "iso2022_jp_3", "iso2022_jp_ext", "iso2022_kr",     "hz"}) {
    EXPECT_FALSE(CjkRecord(name).empty()) << name;
  }
  // An unknown name gives an empty record, which is why the loop above tests for emptiness.
  EXPECT_TRUE(CjkRecord("no-such-record").empty());
}

TEST(RecordReader, RefusesShortAndMalformedRecords) {
  const std::string error = "encprobe: bad trie record test";
  // The reader keeps a view: the bytes live in named strings.
  const std::string short_bytes = Hex("01 02 03");
  const std::string pool_bytes = Hex("FF FF FF 00");
  // Read little-endian, this is a count of one, a length of one, then the code point 0xD800.
  const std::string surrogate_bytes = Hex("01 00 00 00 01 00 D8 00 00");
  RecordReader short_record(short_bytes, error);
  EXPECT_EQ(short_record.U8(), 1);
  try {
    // Two bytes remain after the U8 call, too few for four. The try block is used because the
    // message is compared as well as the exception type.
    short_record.U32();
    ADD_FAILURE() << "read past the end";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), error);
  }
  // A string pool that claims more strings than there are bytes.
  RecordReader pool(pool_bytes, error);
  EXPECT_THROW(pool.Strings(), std::runtime_error);
  // A surrogate in a string.
  RecordReader surrogate(surrogate_bytes, error);
  EXPECT_THROW(surrogate.Strings(), std::runtime_error);

  RecordReader checker("", error);
  // The numbers passed are the entry count, the string count and the child limit. Both bounds are
  // exclusive: child 5 fails against 5 and string 2 against 2, while the accepted set below holds
  // child 4 and string 1.
  const uint32_t child_out_of_range[] = {kEntryChild | 5};
  EXPECT_THROW(checker.CheckEntries(child_out_of_range, 1, 0, 5), std::runtime_error);
  const uint32_t string_out_of_range[] = {kEntryString | 2};
  EXPECT_THROW(checker.CheckEntries(string_out_of_range, 1, 2, 0), std::runtime_error);
  // Code points are stored plus one, which leaves the value 0 free, so this entry means the
  // surrogate 0xD800 itself.
  const uint32_t surrogate_entry[] = {0xD800 + 1};
  EXPECT_THROW(checker.CheckEntries(surrogate_entry, 1, 0, 0), std::runtime_error);
  const uint32_t marker_outside_trie[] = {kEntryGb4};
  EXPECT_THROW(checker.CheckEntries(marker_outside_trie, 1, 0, 0), std::runtime_error);
  const uint32_t fine[] = {0, 0x41 + 1, kEntryChild | 4, kEntryString | 1, kEntryJamo8};
  EXPECT_NO_THROW(checker.CheckEntries(fine, 5, 2, 5));
}

// Sibling encodings get the same bytes because they differ in few places: 81 60 is U+301C in
// shift_jis but U+FF5E in cp932. A table loaded under the wrong name would show up here.
TEST(TrieCodec, RowsThatTellVariantsApart) {
  // The eight-byte euc_kr rows spell a syllable as the filler A4 D4 plus initial, vowel and final.
  // A4 A1, A4 BF and a filler for "no final" compose U+AC00; A4 A3 cannot be an initial, so that
  // row yields nothing. Among the gb18030 rows, 84 31 A4 39 reaches U+FFFF and the next sequence,
  // 84 31 A5 30, is unassigned.
  ExpectDecodes({
      {"shift_jis", Hex("81 60"), U({0x301C})},
      {"euc_jp", Hex("A1 C1"), U({0x301C})},
      {"cp932", Hex("81 60"), U({0xFF5E})},
      {"shift_jis", Hex("81 61 81 7C 81 91 81 CA"), U({0x2016, 0x2212, 0x00A2, 0x00AC})},
      {"cp932", Hex("81 61 81 7C 81 91 81 CA"), U({0x2225, 0xFF0D, 0xFFE0, 0xFFE2})},
      {"cp932", Hex("80 A0 FD FE FF"), U({0x80, 0xF8F0, 0xF8F1, 0xF8F2, 0xF8F3})},
      {"shift_jis_2004", Hex("82 F5"), U({0x304B, 0x309A})},
      {"shift_jis_2004", Hex("5C 7E"), U({0xA5, 0x203E})},
      {"shift_jis", Hex("5C B1"), U({0x5C, 0xFF71})},
      {"big5", Hex("A1 45 A1 4E"), U({0x2022, 0xFF64})},
      {"cp950", Hex("A1 45 A1 4E"), U({0x2027, 0xFE51})},
      {"big5", Hex("A3 E1"), ""},
      {"cp950", Hex("A3 E1"), U({0x20AC})},
      {"big5", Hex("F9 D6"), ""},
      {"cp950", Hex("F9 D6"), U({0x7881})},
      {"big5hkscs", Hex("88 62"), U({0xCA, 0x304})},
      {"gb2312", Hex("A1 A4 A1 AA"), U({0x30FB, 0x2015})},
      {"gbk", Hex("A1 A4 A1 AA"), U({0xB7, 0x2014})},
      {"gb18030", Hex("A1 A4 A1 AA"), U({0xB7, 0x2014})},
      {"gbk", Hex("FE 50"), ""},
      {"gb18030", Hex("FE 50"), U({0x2E81})},
      {"gb18030", Hex("A8 BC"), U({0xE7C7})},
      {"gb18030", Hex("81 35 F4 37"), U({0x1E3F})},
      {"gb18030", Hex("81 30 81 30"), U({0x80})},
      {"gb18030", Hex("84 31 A4 39"), U({0xFFFF})},
      {"gb18030", Hex("90 30 81 30"), U({0x10000})},
      {"gb18030", Hex("E3 32 9A 35"), U({0x10FFFF})},
      {"gb18030", Hex("84 31 A5 30"), ""},
      {"gb18030", Hex("80 30 81 30"), ""},
      {"gb18030", Hex("81 30 7F 30"), ""},
      {"euc_kr", Hex("A2 E6 A2 E7"), U({0x20AC, 0xAE})},
      {"cp949", Hex("A2 E6 A2 E7"), U({0x20AC, 0xAE})},
      {"euc_kr", Hex("A4 D4 A4 A1 A4 BF A4 D4"), U({0xAC00})},
      {"euc_kr", Hex("A4 D4 A4 A3 A4 BF A4 D4"), ""},
      {"euc_kr", Hex("A4 D4 41 41 41 41 41 41"), ""},
      {"johab", Hex("88 61"), U({0xAC00})},
      {"euc_jp", Hex("8F A2 AF"), U({0x02D8})},
      {"euc_jp", Hex("8F A1 A1"), ""},
      {"euc_jp", Hex("8E B1"), U({0xFF71})},
      {"shift_jis", Hex("80"), ""},
      {"shift_jis", Hex("A0"), ""},
      {"big5", Hex("C8 41"), ""},
      {"big5", "plain", "plain"},
  });
}

TEST(TrieCodec, CutOffSequencesAreLeftOverUnlessFinal) {
  const struct {
    std::string_view name;
    std::string in;
    // Counts only complete characters: 41 8F A2 consumes the 41 and leaves two bytes. 8F 41 is
    // held back, not refused, while its third byte is due.
    size_t consumed;
  } cases[] = {
      {"shift_jis", Hex("82"), 0},     {"shift_jis", Hex("41 82"), 1},
      {"big5", Hex("C8"), 0},          {"gb18030", Hex("81 30"), 0},
      {"gb18030", Hex("81 30 81"), 0}, {"euc_kr", Hex("A4 D4 A4 A1 A4"), 0},
      {"euc_jp", Hex("8F 41"), 0},     {"euc_jp", Hex("41 8F A2"), 1},
  };
  for (const auto& c : cases) {
    const auto partial = Inc(c.name, c.in, false);
    EXPECT_TRUE(partial.ok) << c.name << " " << c.in;
    EXPECT_EQ(partial.consumed, c.consumed) << c.name;
    // The same leftover that is acceptable between chunks must fail once the input ends, whether
    // through a flush or a final call.
    EXPECT_FALSE(Flush(c.name, c.in, partial.consumed)) << c.name;
    EXPECT_FALSE(Inc(c.name, c.in, true).ok) << c.name;
  }
  // No following byte could make 80 valid in shift_jis, so it is refused at once instead of being
  // held back.
  EXPECT_FALSE(Inc("shift_jis", Hex("80"), false).ok);
  const auto empty = Inc("gb18030", "", true);
  EXPECT_TRUE(empty.ok);
  EXPECT_EQ(empty.consumed, 0u);
}

TEST(TrieCodec, OutputLongerThanTheInputGrowsTheBuffer) {
  // One byte of half-width katakana gives three bytes of UTF-8.
  std::string in(5000, static_cast<char>(0xB1));
  std::string want;
  for (int i = 0; i < 5000; ++i) want += U({0xFF71});
  // DecodeAll appends, so text already in the buffer has to survive while 5000 input bytes grow
  // into 15000.
  std::string out = "prefix";
  ASSERT_EQ(LookupCodec("shift_jis")->DecodeAll(in, &out), CodecError::kNone);
  EXPECT_EQ(out, "prefix" + want);
  // Two-character strings from the pool: six bytes for two.
  std::string pairs;
  std::string pairs_want;
  for (int i = 0; i < 3000; ++i) {
    pairs += Hex("82 F5");
    pairs_want += U({0x304B, 0x309A});
  }
  EXPECT_EQ(Decode(pairs, "shift_jis_2004").text, pairs_want);
}

TEST(TrieCodec, GbRunsCoverTheWholeRange) {
  const TrieTable& table = LoadTrie("gb18030");
  EXPECT_EQ(table.gb4.size(), 207u);
  // Four-byte codes are numbered linearly, and one step of the first byte spans 10 * 126 * 10 =
  // 12600 codes. 90 30 81 30, which decodes to U+10000, is therefore (0x90 - 0x81) * 12600 =
  // 189000, the start of the last run.
  EXPECT_EQ(table.gb4.back().lin, 189000u);
  EXPECT_EQ(table.Gb18030Four(0x81, 0x30, 0x81, 0x30), U'\u0080');
  // The highest four-byte pattern has index 1587599, well past 1237575, where U+10FFFF sits.
  EXPECT_FALSE(table.Gb18030Four(0xFE, 0x39, 0xFE, 0x39).has_value());
}

TEST(TrieCodec, ThreadsLoadingDifferentTablesAtOnce) {
  const std::string_view names[] = {"johab", "cp949", "gbk", "euc_jisx0213"};
  std::vector<std::thread> threads;
  // Sized before the threads start, so that each one writes its own element and nothing
  // reallocates.
  std::vector<std::string> got(4);
  for (size_t i = 0; i < 4; ++i) {
    // The index is captured by value because the loop changes it; the arrays captured by reference
    // outlive the joins below.
    threads.emplace_back([&, i] { got[i] = Decode(Hex("41"), names[i]).text; });
  }
  // Joining first ensures that the writes to got are finished before they are read.
  for (auto& t : threads) t.join();
  for (const auto& text : got) EXPECT_EQ(text, "A");
}

}  // namespace
}  // namespace ks::chardet
