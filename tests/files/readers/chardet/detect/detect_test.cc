/*
 * Runs Detect from raw bytes to reported name and found flag, mostly on short texts that In writes
 * in the encoding under test. It then checks two of the steps that narrow the candidates on their
 * own: FilterByValidity, which drops encodings the bytes cannot belong to, and GateCjkCandidates,
 * which drops multibyte encodings with too little structural evidence and leaves its scores in a
 * StructCtx. The last test repeats Detect from several threads and compares the names with those
 * of a single-threaded pass.
 */
#include "files/readers/chardet/detect/detect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "base/text.h"
#include "files/readers/chardet/decode.h"
#include "files/readers/chardet/detect/encode.h"
#include "files/readers/chardet/detect/structure.h"
#include "files/readers/chardet/registry.h"

namespace ks::chardet {
namespace {

using namespace std::string_literals;

// The optional is dereferenced unchecked, so enc must be a name EncodeTo has an encoder for. The
// share of lost characters is ignored: text that does not fit the encoding gives shorter or
// simplified bytes, not a failure.
std::string In(std::string_view utf8, std::string_view enc) {
  return testing::EncodeTo(utf8, enc)->bytes;
}

const std::string kRussian =
    "Все люди рождаются свободными и равными в своем достоинстве и правах. Они наделены разумом "
    "и совестью и должны поступать в отношении друг друга в духе братства.\n";
const std::string kGerman =
    "Alle Menschen sind frei und gleich an Würde und Rechten geboren. Sie sind mit Vernunft und "
    "Gewissen begabt und sollen einander im Geist der Brüderlichkeit begegnen. Größe ändert "
    "nichts daran, dass jeder Anspruch auf die verkündeten Rechte und Freiheiten hat.\n";
const std::string kJapanese =
    "すべての人間は、生まれながらにして自由であり、かつ、尊厳と権利とについて平等である。"
    "人間は、理性と良心とを授けられており、互いに同胞の精神をもって行動しなければならない。\n";
const std::string kChinese =
    "人人生而自由，在尊严和权利上一律平等。他们赋有理性和良心，并应以兄弟关系的精神相对待。\n";
const std::string kKorean =
    "모든 인간은 태어날 때부터 자유로우며 그 존엄과 권리에 있어 동등하다. 인간은 천부적으로 "
    "이성과 양심을 부여받았으며 서로 형제애의 정신으로 행동하여야 한다.\n";

TEST(Detect, Table) {
  struct Case {
    std::string data;
    std::string name;
    bool found;
  };
  std::string nul_separated(200, 'a');
  // Ten NULs in 200 bytes, at offsets 0, 20, up to 180.
  for (size_t i = 0; i < 10; ++i) nul_separated[i * 20] = '\0';
  std::string many_nuls(200, 'a');
  // NULs at odd and even offsets alike: no byte order stands out.
  for (size_t i = 0; i < 18; ++i) many_nuls[i * 11] = '\0';
  // A result that is not found goes with an empty name, while empty input counts as text. A
  // declared charset decides when the rest is plain ASCII, as in the windows-1252 row, but not
  // against the bytes: the ISO-8859-1 row holds C3 A9, a complete UTF-8 character, and comes out
  // as utf-8.
  const Case cases[] = {
      {"", "utf-8", true},
      {"hello, world", "ascii", true},
      {"BMW,Audi,Opel\n1,2,3\n", "ascii", true},  // not a bitmap
      {"<meta charset=\"windows-1252\"><p>hello", "Windows-1252", true},
      {"<meta charset=\"ISO-8859-1\">caf\xC3\xA9", "utf-8", true},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", "utf-8", true},
      {"caf\xC3\xA9 cr\xC3\xA8me", "utf-8", true},
      {"\xEF\xBB\xBF"
       "caf\xC3\xA9",
       "UTF-8-SIG", true},
      {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, "", false},
      {"%PDF-1.4\n%\xE2\xE3\xCF\xD3", "", false},
      {nul_separated, "ascii", true},  // 5% NUL
      {many_nuls, "", false},          // 9% NUL, no other sign of text
      {"\x1B$B$3$s$K$A$O\x1B(B", "ISO-2022-JP", true},
      {"~{<:Ky2;~}", "HZ-GB-2312", true},
      {In(kRussian, "cp1251"), "Windows-1251", true},
      {In(kRussian, "koi8-r"), "KOI8-R", true},
      {In(kRussian, "cp866"), "IBM866", true},
      {In(kGerman, "cp1252"), "Windows-1252", true},
      {In(kGerman, "mac-roman"), "MacRoman", true},
      {In(kJapanese, "shift_jis_2004"), "CP932", true},
      {In(kJapanese, "euc_jis_2004"), "EUC-JP", true},
      {In(kChinese, "gb18030"), "GB18030", true},
      {In(kKorean, "euc_kr"), "CP949", true},
      {In(kKorean + kKorean, "utf-16-le"), "UTF-16-LE", true},
  };
  for (const Case& c : cases) {
    const Detection d = Detect(c.data);
    EXPECT_EQ(d.name, c.name) << Quote(c.data);
    EXPECT_EQ(d.found, c.found) << Quote(c.data);
  }
}

TEST(Detect, FormFeedIsNotAscii) {
  // Not ASCII, but no sign of binary either: the statistical stage names it.
  const Detection d = Detect("page one\x0Cpage two");
  EXPECT_TRUE(d.found);
  EXPECT_NE(d.name, "ascii");
}

TEST(Detect, OnlyTheSampleCountsUnlessItIsAscii) {
  // A plain ASCII sample cut from a longer input says nothing: the input's
  // non-ASCII stretches decide.
  std::string data(kSampleBytes, 'a');
  // The run of 'a' fills the sample exactly, so everything appended here lies beyond it. With no
  // high byte anywhere the answer stays ascii; the next two inputs differ only in their tail.
  EXPECT_EQ(Detect(data + "\nx\n").name, "ascii");
  EXPECT_EQ(Detect(data + "\ncaf\xE9 cr\xE8me\n").name, "Windows-1252");
  EXPECT_EQ(Detect(data + "\n" + In(kRussian, "koi8-r")).name, "KOI8-R");
  // Past the sample a cut multibyte character is no reason to switch.
  std::string sjis;
  while (sjis.size() < kSampleBytes) sjis += In(kJapanese, "cp932");
  EXPECT_EQ(Detect(sjis).name, "CP932");
}

TEST(Detect, EveryReportedNameDecodes) {
  for (const EncodingInfo& info : Registry()) {
    // Names go round in a circle: the shown name must find a decoder and must also lead back to
    // the registry name it came from, or a reported name could not be passed in again.
    const std::string_view shown = DisplayName(info.name);
    EXPECT_TRUE(CodecLookup(shown).found) << shown;
    EXPECT_EQ(LookupEncoding(shown), info.name) << shown;
  }
}

TEST(FilterByValidity, ByteSets) {
  std::vector<const EncodingInfo*> all;
  // The list holds pointers into the registry, and the sets below hold views of its names, so
  // neither may outlive the registry's entries.
  for (const EncodingInfo& info : Registry()) all.push_back(&info);
  const auto names = [](const std::vector<const EncodingInfo*>& list) {
    std::set<std::string_view> out;
    for (const EncodingInfo* info : list) out.insert(info->name);
    return out;
  };
  // The lone 0x81 separates the candidates: it is above 0x7F, so not ASCII, and in UTF-8 it is a
  // continuation byte with no lead before it. ISO 8859-1 gives every byte a meaning and stays.
  const auto kept = names(FilterByValidity("abc \x81 def", all));
  EXPECT_FALSE(kept.contains("cp1252"));  // 0x81 is undefined there
  EXPECT_TRUE(kept.contains("iso8859-1"));
  EXPECT_FALSE(kept.contains("ascii"));
  EXPECT_FALSE(kept.contains("utf-8"));
  EXPECT_TRUE(names(FilterByValidity("abc", all)).contains("ascii"));
}

TEST(GateCjkCandidates, Table) {
  // Order matters: the checks below index into the kept list, which must follow the order given
  // here.
  std::vector<const EncodingInfo*> candidates = {RegistryByName("cp1252"),
                                                 RegistryByName("shift_jis_2004"),
                                                 RegistryByName("cp932"), RegistryByName("hz")};
  StructCtx ctx;
  // One high byte: every multibyte candidate goes, single-byte ones stay.
  auto kept = GateCjkCandidates("abc \x82\x41 def", candidates, ctx);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0]->name, "cp1252");
  EXPECT_EQ(ctx.struct_scores.at("hz"), 0);  // recorded even when dropped

  // One well-formed pair among 25 lead bytes: a structural score of 0.04.
  std::string weak = "\x82\xA0";
  // A space cannot be the second byte of a pair, so these 24 leads all fail. Together with the
  // good pair 82 A0 that makes 1 / 25 = 0.04.
  for (int i = 0; i < 24; ++i) weak += "\x82 ";
  StructCtx ctx_weak;
  kept = GateCjkCandidates(weak, candidates, ctx_weak);
  EXPECT_DOUBLE_EQ(ctx_weak.struct_scores.at("cp932"), 0.04);
  ASSERT_EQ(kept.size(), 1u);

  // Each call gets a fresh context, so the scores read afterwards come from this input alone.
  StructCtx ctx2;
  const std::string sjis = In(kJapanese, "cp932");
  kept = GateCjkCandidates(sjis, candidates, ctx2);
  ASSERT_EQ(kept.size(), 3u);  // hz has no analyser: score 0, dropped
  EXPECT_EQ(kept[1]->name, "shift_jis_2004");
  // In real Japanese text nearly all high bytes belong to well-formed pairs, hence a coverage
  // close to 1.
  EXPECT_GT(ctx2.coverages.at("cp932"), 0.95);
}

}  // namespace
}  // namespace ks::chardet

namespace ks::chardet {
namespace {

TEST(Detect, ConcurrentCallsAgree) {
  const std::vector<std::string> inputs = {
      In(kRussian, "koi8-r"), In(kGerman, "iso8859-15"), In(kJapanese, "euc_jis_2004"),
      In(kKorean, "cp949"),   In(kChinese, "gb18030"),   In(kRussian, "iso8859-5"),
  };
  std::vector<std::string> want;
  // The expected names come from a pass made before any thread starts, so the test asks for
  // agreement between runs and does not judge whether the names are right.
  for (const std::string& data : inputs) want.push_back(Detect(data).name);
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        // Threads start at different inputs and step through them in turn: with six inputs, thread
        // 0 begins at input 0 and thread 7 at input 1. Different encodings are therefore likely to
        // be in work at the same time.
        const size_t k = static_cast<size_t>(t + round) % inputs.size();
        if (Detect(inputs[k]).name != want[k]) ++mismatches;
      }
    });
  }
  // The threads use inputs, want and mismatches by reference, so all must be joined before the
  // count is read and before those locals go away.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace ks::chardet
