/*
 * Reorders an already ranked list of encoding candidates where the byte-pair scores alone decide
 * badly. PostprocessResults runs the rules as a chain: each takes the list the previous one
 * returned, treats its first entry as the leader, and returns the list as it was or with a better
 * supported entry in front. The rules draw on different evidence: closeness of confidence, bytes
 * present in the sample, what a page's table maps them to, kana and Han words, or a trial
 * decoding. The rules share no mutable state, so only their order links them; a rule moved in the
 * chain may meet a different leader.
 */
#include "files/readers/chardet/detect/postprocess.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>

#include "files/readers/chardet/codecs/sbcs.h"
#include "files/readers/chardet/decode.h"
#include "files/readers/chardet/detect/confusion.h"
#include "files/readers/chardet/detect/detect.h"
#include "files/readers/chardet/detect/evidence.h"
#include "files/readers/chardet/detect/han_words.h"
#include "files/readers/chardet/detect/plausibility.h"
#include "files/readers/chardet/detect/structure.h"
#include "files/readers/chardet/registry.h"

namespace ks::chardet {
namespace {

// The bands are absolute differences in confidence from the leader, not ratios; kC1Share below is
// a ratio.
constexpr double kDeadHeat = 0.0001;
constexpr double kRareBand = 0.02;
constexpr double kRareWeak = 0.15;
constexpr double kMacBand = 0.005;
constexpr int kMinCrForMac = 3;
// A page that reads a byte as a C1 control gives way to one, ranked at least
// this share of it, that reads every byte as a character.
constexpr double kC1Share = 0.25;
constexpr std::string_view kMostCommonPage = "cp1252";
constexpr int kMinBoxRun = 3;
constexpr std::string_view kContentFree = "zxx";
// Kana in runs at least this share of the high bytes make a text Japanese.
constexpr double kKanaShare = 0.2;
// A Chinese or Japanese reading whose Han characters stand in dictionary
// words less often than kWordedShare gives way to one of the other language
// where they do this much more often, and at least kMinHanWordShare of them.
// (Right readings of real text put most of them in words, wrong ones almost
// none.)
constexpr double kWordedShare = 0.5;
constexpr double kHanWordMargin = 0.25;
constexpr double kMinHanWordShare = 0.4;
// Chinese text in GB18030 with more than this share of its ideographs on
// lead bytes 0xD0 and above would be rare kanji in EUC-JP: no Japanese
// reading to weigh.
constexpr double kMaxJapaneseUpperHan = 0.1;
constexpr std::string_view kChineseEuc = "gb18030";
constexpr std::string_view kJapaneseEuc = "euc_jis_2004";

using ByteSet = std::array<bool, 256>;

// Builds a byte set from ranges inclusive at both ends. The counter is an int so that a range
// ending at 0xFF terminates; a uint8_t would wrap to 0 and loop forever.
ByteSet Bytes(std::initializer_list<std::pair<int, int>> ranges) {
  ByteSet s{};
  for (const auto& [lo, hi] : ranges) {
    for (int b = lo; b <= hi; ++b) s[static_cast<size_t>(b)] = true;
  }
  return s;
}

// A page that keeps the lead in DemoteNicheLatin only if the sample holds at least one byte of its
// set.
struct NicheLatin {
  std::string_view name;
  ByteSet bytes;
};

const std::array<NicheLatin, 4>& NicheLatinTable() {
  static const std::array<NicheLatin, 4> kTable = {{
      {"iso8859-10", Bytes({{0xA1, 0xA6}, {0xA8, 0xAC}, {0xAE, 0xAF}, {0xB1, 0xB6}, {0xB8, 0xBF},
                            {0xC0, 0xC0}, {0xC7, 0xC8}, {0xCA, 0xCA}, {0xCC, 0xCC}, {0xD1, 0xD2},
                            {0xD7, 0xD7}, {0xD9, 0xD9}, {0xE0, 0xE0}, {0xE7, 0xE8}, {0xEA, 0xEA},
                            {0xEC, 0xEC}, {0xF1, 0xF2}, {0xF7, 0xF7}, {0xF9, 0xF9}, {0xFF, 0xFF}})},
      {"iso8859-14", Bytes({{0xA1, 0xA2},
                            {0xA4, 0xA6},
                            {0xA8, 0xA8},
                            {0xAA, 0xAC},
                            {0xAF, 0xB5},
                            {0xB7, 0xBF},
                            {0xD0, 0xD0},
                            {0xD7, 0xD7},
                            {0xDE, 0xDE},
                            {0xF0, 0xF0},
                            {0xF7, 0xF7},
                            {0xFE, 0xFE}})},
      {"cp1254", Bytes({{0xD0, 0xD0}, {0xDD, 0xDE}, {0xF0, 0xF0}, {0xFD, 0xFE}})},
      {"hp-roman8", Bytes({{0xC0, 0xCF}, {0xD1, 0xD1}, {0xD4, 0xD6}, {0xD9, 0xD9}, {0xDD, 0xDE}})},
  }};
  return kTable;
}

// One of these bytes anywhere in the sample is enough for PromoteKoi8t to put koi8-t ahead of
// koi8-r.
const ByteSet& Koi8tBytes() {
  static const ByteSet kSet = Bytes({{0x80, 0x81},
                                     {0x83, 0x83},
                                     {0x8A, 0x8A},
                                     {0x8C, 0x8E},
                                     {0x90, 0x90},
                                     {0xA1, 0xA2},
                                     {0xA5, 0xA5},
                                     {0xB5, 0xB5}});
  return kSet;
}

bool ContainsAny(std::string_view sample, const ByteSet& set) {
  // The cast matters where char is signed: a byte of 0x80 or above would otherwise become a
  // negative index.
  return std::any_of(sample.begin(), sample.end(),
                     [&set](char c) { return set[static_cast<uint8_t>(c)]; });
}

bool IsMainstreamLatin(std::string_view enc) {
  return enc == "iso8859-1" || enc == "iso8859-15" || enc == "cp1252";
}

bool IsRareLanguage(std::string_view lang) {
  return lang == "gd" || lang == "cy" || lang == "ga" || lang == "br";
}

// Ranks an encoding by the lowest bit set in its era mask, so a mask of 6 (binary 110) ranks as 2.
// Lower ranks count as more prevalent. An unknown name or an empty mask gives 0, which no other
// rank can beat.
int EraRank(std::string_view enc) {
  const EncodingInfo* info = RegistryByName(enc);
  if (info == nullptr || info->era == 0) return 0;
  return info->era & -info->era;
}

// Entries after the first whose confidence is within `band` of it.
size_t BandEnd(const std::vector<Result>& r, double band) {
  // Returns one past the last entry inside the band, so callers loop from 1 up to it. Confidences
  // 0.30, 0.29, 0.27 with a band of 0.02 give 2. The scan stops at the first entry outside the
  // band, and the list must not be empty.
  size_t k = 1;
  while (k < r.size() && r[0].conf - r[k].conf <= band) ++k;
  return k;
}

// The common precondition of most rules: a named leader and at least one rival.
bool Applies(const std::vector<Result>& r) { return r.size() >= 2 && !r[0].enc.empty(); }

// Reduces the sample to the set of its bytes, so that comparing tables takes 256 steps however
// long the sample is.
ByteSet PresentBytes(std::string_view sample) {
  ByteSet present{};
  for (char c : sample) present[static_cast<uint8_t>(c)] = true;
  return present;
}

bool IsC1(uint16_t cp) { return cp >= 0x80 && cp <= 0x9F; }

// The range takes in the block and shade characters after the line-drawing ones.
bool IsBoxDrawing(uint16_t cp) { return cp >= 0x2500 && cp <= 0x259F; }

bool IsJapanese(std::string_view enc) {
  return enc == "shift_jis_2004" || enc == "cp932" || enc == "euc_jis_2004";
}

// The whole era mask, unlike EraRank, which keeps one bit of it. Comparisons with it are therefore
// exact: a page with a further era bit is not DOS by era.
int EraOf(std::string_view enc) {
  const EncodingInfo* info = RegistryByName(enc);
  return info == nullptr ? 0 : info->era;
}

// The DOS code pages, with cp720 and cp1125, which the registry counts among
// the rare pages.
bool IsDosPage(std::string_view enc) {
  return EraOf(enc) == kEraDos || enc == "cp720" || enc == "cp1125";
}

// The score of the encoding's best model on the byte pairs of the sample
// that hold a high byte.
double HighByteScore(std::string_view sample, std::string_view enc) {
  const EncodingInfo* info = RegistryByName(enc);
  if (info == nullptr) return 0;
  const std::vector<Result> scored = ScoreHighBytePairs(sample, {info});
  return scored.empty() ? 0 : scored.front().conf;
}

}  // namespace

// The rules run from close calls between neighbouring scores to judgements about what the text
// says. The decodability check comes last so that it tests the leader finally chosen. It alone
// needs `truncated`, because a cut sample may end inside a character without that speaking against
// the encoding.
std::vector<Result> PostprocessResults(std::string_view sample, std::vector<Result> results,
                                       bool truncated) {
  results = PromoteSupersetOnDeadHeat(sample, results);
  results = PreferPrevalentOnDeadHeat(sample, results);
  results = ArbitrateRareLanguage(results);
  results = ResolveConfusionGroups(sample, results);
  results = DemoteNicheLatin(sample, results);
  results = PromoteKoi8t(sample, results);
  results = PromoteMacOnCrLineEndings(sample, results);
  results = PreferPrintableOverC1(sample, results);
  results = RequireBoxDrawingForDos(sample, results);
  results = PromoteJapaneseOnKana(sample, results);
  results = PreferHanReadingInWords(sample, results);
  results = PreferPlausibleReading(sample, results);
  return PreferDecodableOnTie(sample, results, truncated);
}

std::vector<Result> PromoteSupersetOnDeadHeat(std::string_view sample,
                                              const std::vector<Result>& r) {
  if (!Applies(r)) return r;
  std::string_view superset;
  if (r[0].enc == "shift_jis_2004") superset = "cp932";
  if (r[0].enc == "euc_kr") superset = "cp949";
  if (superset.empty()) return r;
  const size_t end = BandEnd(r, kDeadHeat);
  for (size_t k = 1; k < end; ++k) {
    if (r[k].enc == superset) {
      // A superset that fails to decode the sample ends the search, and the leader stays.
      return DecodesWithoutError(sample, superset) ? PromoteTo(r, k) : r;
    }
  }
  return r;
}

std::vector<Result> PreferPrevalentOnDeadHeat(std::string_view sample,
                                              const std::vector<Result>& r) {
  if (!Applies(r)) return r;
  // High-byte pairs known to the leader's model are real evidence for it, and prevalence must not
  // override them. The rule is for samples whose scores rest on ASCII pairs alone.
  if (HasHighByteEvidence(sample, r[0].enc, r[0].lang)) return r;
  int best = EraRank(r[0].enc);
  size_t choice = 0;
  const size_t end = BandEnd(r, kDeadHeat);
  for (size_t k = 1; k < end; ++k) {
    if (r[k].enc.empty()) continue;
    const int rank = EraRank(r[k].enc);
    // Strictly lower, so the better ranked entry wins among equals: eras 4, 2, 2 choose the second
    // entry, not the third.
    if (rank < best) {
      best = rank;
      choice = k;
    }
  }
  return choice == 0 ? r : PromoteTo(r, choice);
}

// Tells whether a model of the encoding has a nonzero entry for at least one pair of the sample
// that holds a high byte. An empty `lang` admits the models of every language; an encoding without
// models gives false.
bool HasHighByteEvidence(std::string_view sample, std::string_view encoding,
                         std::string_view lang) {
  const auto* models = GetModels().Find(encoding);
  if (models == nullptr) return false;
  // The whole sample: its start may be plain ASCII.
  const std::string_view window = sample;
  // Keeps the pairs distinct, so each is looked up once per model however often it occurs.
  std::vector<bool> seen(65536, false);
  std::vector<uint32_t> pairs;
  for (size_t i = 1; i < window.size(); ++i) {
    const auto a = static_cast<uint8_t>(window[i - 1]);
    const auto b = static_cast<uint8_t>(window[i]);
    if (a < 0x80 && b < 0x80) continue;
    // The first byte goes in the high half, as in the model tables: 0xC3 then 0xA9 gives 0xC3A9.
    const uint32_t p = static_cast<uint32_t>(a) << 8 | b;
    if (!seen[p]) {
      seen[p] = true;
      pairs.push_back(p);
    }
  }
  if (pairs.empty()) return false;
  for (const ModelVariant* m : *models) {
    if (!lang.empty() && m->lang != lang) continue;
    for (uint32_t p : pairs) {
      if (m->At(p) != 0) return true;
    }
  }
  return false;
}

// A weak leader in a rare language gives way to the nearest entry in a more common one. A "cy"
// leader at 0.14 yields to an "en" entry at 0.125, which is 0.015 away and inside the band; a
// leader at 0.15 or more is left alone.
std::vector<Result> ArbitrateRareLanguage(const std::vector<Result>& r) {
  if (!Applies(r) || !IsRareLanguage(r[0].lang) || r[0].conf >= kRareWeak) return r;
  const size_t end = BandEnd(r, kRareBand);
  for (size_t k = 1; k < end; ++k) {
    if (r[k].enc.empty() || r[k].lang.empty()) continue;
    if (!IsRareLanguage(r[k].lang)) return PromoteTo(r, k);
  }
  return r;
}

std::vector<Result> DemoteNicheLatin(std::string_view sample, const std::vector<Result>& r) {
  if (!Applies(r)) return r;
  const auto& table = NicheLatinTable();
  const auto niche = std::find_if(table.begin(), table.end(),
                                  [&r](const NicheLatin& n) { return n.name == r[0].enc; });
  if (niche == table.end() || ContainsAny(sample, niche->bytes)) return r;
  // Index 0 is the niche page itself, so 0 can stand for "not found" here.
  size_t main = 0;
  for (size_t k = 1; k < r.size() && main == 0; ++k) {
    if (IsMainstreamLatin(r[k].enc)) main = k;
  }
  if (main == 0) return r;
  std::vector<Result> out;
  out.push_back(r[main]);
  // The new leader takes over the old leader's confidence, so moving it up does not leave it below
  // the entries it passed.
  out.front().conf = r[0].conf;
  // Every entry of the niche encoding goes to the end and the others keep their order: cp1254,
  // cp1250, cp1252, cp1257 becomes cp1252, cp1250, cp1257, cp1254. The demoted entries keep their
  // own confidence, so the result need not be in descending order.
  std::vector<Result> demoted;
  for (size_t k = 0; k < r.size(); ++k) {
    if (k == main) continue;
    (r[k].enc == r[0].enc ? demoted : out).push_back(r[k]);
  }
  out.insert(out.end(), demoted.begin(), demoted.end());
  return out;
}

std::vector<Result> PromoteKoi8t(std::string_view sample, const std::vector<Result>& r) {
  if (r.empty() || r[0].enc != "koi8-r") return r;
  for (size_t k = 1; k < r.size(); ++k) {
    // Confidence is not compared: the bytes decide, wherever koi8-t ranks.
    if (r[k].enc == "koi8-t") return ContainsAny(sample, Koi8tBytes()) ? PromoteTo(r, k) : r;
  }
  return r;
}

std::vector<Result> PromoteMacOnCrLineEndings(std::string_view sample,
                                              const std::vector<Result>& r) {
  if (!Applies(r) || EraRank(r[0].enc) == kEraMac || r[0].lang == "zxx") return r;
  // A single line feed rules out bare CR line endings, however many carriage returns there are.
  if (sample.find('\n') != std::string_view::npos) return r;
  if (std::count(sample.begin(), sample.end(), '\r') < kMinCrForMac) return r;
  const size_t end = BandEnd(r, kMacBand);
  for (size_t k = 1; k < end; ++k) {
    if (r[k].enc.empty() || EraRank(r[k].enc) != kEraMac) continue;
    const std::string winner =
        ConfusionPairWinner(sample, r[0].enc, r[k].enc, LangSet({r[0].lang, r[k].lang}));
    // Only the first Mac page in the band is weighed. The leader stays only if it is named the
    // winner; every other answer promotes the Mac page.
    return winner == r[0].enc ? r : PromoteTo(r, k);
  }
  return r;
}

// Two pages read alike when their tables agree on the bytes that occur; differences elsewhere do
// not matter. Encodings without a single-byte table never read alike.
bool ReadAlike(std::string_view sample, std::string_view a, std::string_view b) {
  const SbcsTable* ta = SingleByteTable(a);
  const SbcsTable* tb = SingleByteTable(b);
  if (ta == nullptr || tb == nullptr) return false;
  const ByteSet present = PresentBytes(sample);
  for (size_t x = 0; x < 256; ++x) {
    if (present[x] && ta->entries[x] != tb->entries[x]) return false;
  }
  return true;
}

// For example, byte 0x93 is the control U+0093 in iso8859-1 but a quotation mark in cp1252. False
// for encodings without a single-byte table.
bool ReadsC1Controls(std::string_view sample, std::string_view encoding) {
  const SbcsTable* table = SingleByteTable(encoding);
  if (table == nullptr) return false;
  const ByteSet present = PresentBytes(sample);
  for (int b = 0x80; b < 0x100; ++b) {
    if (present[static_cast<size_t>(b)] && IsC1(table->entries[static_cast<size_t>(b)]))
      return true;
  }
  return false;
}

namespace {

// A single-byte page of text files, neither DOS nor EBCDIC, that reads
// every byte of the sample as a character.
bool IsPlainTextPage(std::string_view sample, std::string_view enc) {
  const int era = EraOf(enc);
  return SingleByteTable(enc) != nullptr && !IsDosPage(enc) && era != kEraEbcdic &&
         !ReadsC1Controls(sample, enc);
}

// Brings the single-byte page r[k] to the front, or the most common page
// when that reads the sample alike and ranks below it.
std::vector<Result> PromotePage(std::string_view sample, const std::vector<Result>& r, size_t k) {
  for (size_t j = k + 1; j < r.size(); ++j) {
    if (r[j].enc == kMostCommonPage && ReadAlike(sample, r[k].enc, r[j].enc))
      return PromoteTo(r, j);
  }
  return PromoteTo(r, k);
}

}  // namespace

std::vector<Result> PreferPrintableOverC1(std::string_view sample, const std::vector<Result>& r) {
  if (!Applies(r) || !ReadsC1Controls(sample, r[0].enc)) return r;
  for (size_t k = 1; k < r.size(); ++k) {
    // A leader at 0.40 yields to the first such page at 0.10 or above, even if a later one would
    // also qualify.
    if (r[k].conf >= kC1Share * r[0].conf && IsPlainTextPage(sample, r[k].enc)) {
      return PromotePage(sample, r, k);
    }
  }
  return r;
}

bool HasBoxDrawingRun(std::string_view sample, std::string_view encoding) {
  const SbcsTable* table = SingleByteTable(encoding);
  if (table == nullptr) return false;
  int run = 0;
  char previous = 0;
  for (char c : sample) {
    const bool line = IsBoxDrawing(table->entries[static_cast<uint8_t>(c)]);
    // Only repeats of the same byte lengthen a run; a different box character starts again at 1
    // and anything else resets it to 0. In cp437 three bytes of 0xC4 count 1, 2, 3 and succeed. A
    // lone 0xC4 proves nothing, being a letter in cp1252.
    run = line && c == previous ? run + 1 : (line ? 1 : 0);
    previous = c;
    if (run >= kMinBoxRun) return true;
  }
  return false;
}

std::vector<Result> RequireBoxDrawingForDos(std::string_view sample, const std::vector<Result>& r) {
  if (!Applies(r) || !IsDosPage(r[0].enc) || HasBoxDrawingRun(sample, r[0].enc)) return r;
  if (r[0].lang == kContentFree) {
    // The model of box-drawn tables knows digits and punctuation, not words:
    // without box drawing it has nothing to say.
    for (size_t k = 1; k < r.size(); ++k) {
      // No single-byte table but a name: the entry is multibyte. An entry with an empty name must
      // not pass for one.
      const bool multibyte = SingleByteTable(r[k].enc) == nullptr && !r[k].enc.empty();
      if (multibyte) return PromoteTo(r, k);
      if (IsPlainTextPage(sample, r[k].enc)) return PromotePage(sample, r, k);
    }
    return r;
  }
  // A DOS page read as a language keeps its place on the evidence of its
  // high bytes only.
  for (size_t k = 1; k < r.size(); ++k) {
    if (!IsPlainTextPage(sample, r[k].enc)) continue;
    // Only the best ranked plain text page is compared. On equal scores the DOS page loses, since
    // it has no box drawing to speak for it.
    if (HighByteScore(sample, r[0].enc) > HighByteScore(sample, r[k].enc)) return r;
    return PromotePage(sample, r, k);
  }
  return r;
}

std::vector<Result> PromoteJapaneseOnKana(std::string_view sample, const std::vector<Result>& r) {
  if (!Applies(r) || IsJapanese(r[0].enc)) return r;
  const int64_t high = static_cast<int64_t>(CountHighBytes(sample));
  for (size_t k = 1; k < r.size(); ++k) {
    if (!IsJapanese(r[k].enc)) continue;
    // Two bytes a kana: kana in runs make up a fair share of the text.
    const int64_t kana = KanaInRuns(sample, r[k].enc);
    // With 1,000 high bytes, 100 kana are needed, as their 200 bytes make up the 0.2 share. The
    // test for kana above 0 matters when there are no high bytes: 0 >= 0 would otherwise promote a
    // Japanese page on plain ASCII.
    if (kana > 0 && 2 * kana >= kKanaShare * static_cast<double>(high)) return PromoteTo(r, k);
  }
  return r;
}

// Settles only gb18030 against euc_jis_2004, in both directions. Their two-byte characters use
// overlapping byte ranges, so the same bytes can decode in both, and the words they form must
// decide.
std::vector<Result> PreferHanReadingInWords(std::string_view sample, const std::vector<Result>& r) {
  if (!Applies(r)) return r;
  const bool chinese = r[0].enc == kChineseEuc;
  if (!chinese && r[0].enc != kJapaneseEuc) return r;
  // Kana already say Japanese.
  if (!chinese && KanaInRuns(sample, r[0].enc) > 0) return r;
  const std::string_view rival_name = chinese ? kJapaneseEuc : kChineseEuc;
  const auto rival = std::find_if(r.begin() + 1, r.end(), [rival_name](const Result& other) {
    return other.enc == rival_name;
  });
  if (rival == r.end()) return r;
  // The stretches around the high bytes: the sample may open with ASCII.
  const std::string evidence = HighByteStretches(sample, kHanWordWindow);
  if (chinese && EucUpperHanShare(evidence) > kMaxJapaneseUpperHan) return r;
  const std::optional<double> leader = HanWordShare(evidence, r[0].enc);
  // Without a share for the leader there is nothing to compare, so the ranking stands.
  if (!leader || *leader >= kWordedShare) return r;
  const std::optional<double> other = HanWordShare(evidence, rival->enc);
  // The rival must clear both limits. Against a leader at 0.20 it needs 0.45, from the margin;
  // against one at 0.10 the margin asks for just 0.35, so the minimum of 0.4 applies.
  if (!other || *other < kMinHanWordShare || *other < *leader + kHanWordMargin) return r;
  return PromoteTo(r, static_cast<size_t>(rival - r.begin()));
}

// True when the sample reads as ASCII text followed by an unfinished character. For "abc" and 0xE3
// in cp932, the non-final decoding yields "abc" and accepts the lead byte as incomplete; the flush
// then reports the error. An empty or non-ASCII text gives false, since real characters decoded
// earlier support the encoding.
bool DanglingTailWithAsciiPrefix(std::string_view sample, std::string_view encoding) {
  const Codec* codec = LookupCodec(encoding);
  if (codec == nullptr) return false;
  std::string text;
  const IncResult inc = codec->DecodeInc(sample, /*final=*/false, &text);
  if (inc.error != CodecError::kNone || text.empty()) return false;
  if (std::any_of(text.begin(), text.end(),
                  [](char c) { return static_cast<uint8_t>(c) >= 0x80; })) {
    return false;
  }
  return codec->FlushAfter(sample, inc.consumed) != CodecError::kNone;
}

bool DecodesUnderPublicNames(std::string_view sample, std::string_view encoding) {
  if (!DecodesCompletely(sample, encoding)) return false;
  if (!HasDisplayName(encoding)) return true;
  // The display name is looked up as an encoding in its own right, so the sample must decode under
  // both names.
  return DecodesCompletely(sample, DisplayName(encoding));
}

std::vector<Result> PreferDecodableOnTie(std::string_view sample, const std::vector<Result>& r,
                                         bool truncated) {
  if (!Applies(r) || truncated) return r;
  // The minimum keeps the subtraction from wrapping below zero when the sample is shorter than
  // four bytes. Without a high byte in this tail the rule ends before any decoding is done.
  const std::string_view tail = sample.substr(sample.size() - std::min<size_t>(4, sample.size()));
  if (std::none_of(tail.begin(), tail.end(),
                   [](char c) { return static_cast<uint8_t>(c) >= 0x80; })) {
    return r;
  }
  if (!DanglingTailWithAsciiPrefix(sample, r[0].enc)) return r;
  for (size_t k = 1; k < r.size(); ++k) {
    // Confidence plays no part here: the first entry that decodes the whole sample wins, and if
    // none does the leader stays.
    if (!r[k].enc.empty() && DecodesUnderPublicNames(sample, r[k].enc)) return PromoteTo(r, k);
  }
  return r;
}

}  // namespace ks::chardet
