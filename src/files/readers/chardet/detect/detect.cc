#include "files/readers/chardet/detect/detect.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>

#include "files/readers/chardet/codecs/sbcs.h"
#include "files/readers/chardet/decode.h"
#include "files/readers/chardet/detect/declared.h"
#include "files/readers/chardet/detect/early.h"
#include "files/readers/chardet/detect/evidence.h"
#include "files/readers/chardet/detect/magic.h"
#include "files/readers/chardet/detect/postprocess.h"
#include "files/readers/chardet/detect/structure.h"

namespace ks::chardet {
namespace {

constexpr double kMinStructScore = 0.05;
constexpr double kMinCoverage = 0.35;
constexpr int64_t kMinHighBytes = 2;
constexpr int64_t kDiversityHighBytes = 16;
constexpr int64_t kMinDiversity = 4;
constexpr double kMultibyteFirstScore = 0.85;
constexpr double kCoverageBonus = 0.95;
constexpr std::string_view kFallback = "cp1252";
// Fewer high bytes than this at the start of a longer sample: score the
// stretches around the high bytes of the whole sample instead.
constexpr size_t kMinWindowEvidence = 128;
// Fewer high bytes than this in the sample are too few for statistics.
constexpr size_t kThinEvidence = 4;
// Below this familiarity of the best model with a few pairs, none knows them.
constexpr double kMinFamiliarity = 0.1;
constexpr double kFallbackShare = 0.5;
// Text in an EBCDIC page whose letters all lie below 0x80 (Hebrew in cp424)
// passes for ASCII. Its word separator 0x40 ("@" in ASCII) is then at least
// this share of the bytes, with hardly a 0x20 (a control in EBCDIC) beside
// it, which no ASCII text shows; it is read as EBCDIC when a model of an
// EBCDIC page knows its byte pairs at least this well.
constexpr double kMinEbcdicSpaceShare = 0.08;
constexpr size_t kMinEbcdicSample = 24;
constexpr double kMinEbcdicScore = 0.3;
constexpr size_t kMaxEbcdicHighShare = 10;

const std::map<std::string_view, std::string_view, std::less<>>& DisplayNames() {
  static const auto* const names = new std::map<std::string_view, std::string_view, std::less<>>{
      {"big5hkscs", "Big5"},
      {"cp855", "IBM855"},
      {"cp866", "IBM866"},
      {"cp874", "CP874"},
      {"cp932", "CP932"},
      {"cp949", "CP949"},
      {"euc_jis_2004", "EUC-JP"},
      {"euc_kr", "EUC-KR"},
      {"gb18030", "GB18030"},
      {"hz", "HZ-GB-2312"},
      {"iso2022_jp_2", "ISO-2022-JP"},
      {"iso2022_kr", "ISO-2022-KR"},
      {"iso8859-1", "ISO-8859-1"},
      {"iso8859-2", "ISO-8859-2"},
      {"iso8859-5", "ISO-8859-5"},
      {"iso8859-6", "ISO-8859-6"},
      {"iso8859-7", "ISO-8859-7"},
      {"iso8859-8", "ISO-8859-8"},
      {"iso8859-9", "ISO-8859-9"},
      {"iso8859-13", "ISO-8859-13"},
      {"johab", "Johab"},
      {"koi8-r", "KOI8-R"},
      {"mac-cyrillic", "MacCyrillic"},
      {"mac-roman", "MacRoman"},
      {"shift_jis_2004", "SHIFT_JIS"},
      {"tis-620", "TIS-620"},
      {"utf-16", "UTF-16"},
      {"utf-32", "UTF-32"},
      {"utf-8-sig", "UTF-8-SIG"},
      {"cp1250", "Windows-1250"},
      {"cp1251", "Windows-1251"},
      {"cp1252", "Windows-1252"},
      {"cp1253", "Windows-1253"},
      {"cp1254", "Windows-1254"},
      {"cp1255", "Windows-1255"},
      {"cp1256", "Windows-1256"},
      {"cp1257", "Windows-1257"},
      {"kz1048", "KZ1048"},
      {"mac-greek", "MacGreek"},
      {"mac-iceland", "MacIceland"},
      {"mac-latin2", "MacLatin2"},
      {"mac-turkish", "MacTurkish"},
  };
  return *names;
}

// Reported names of the registry names without a row above, in the same
// form: the DOS pages as "IBM437" like IBM855 and IBM866, every other one
// as the first (upper-case) name of its registry entry ("ISO-8859-15",
// "KOI8-T", "Windows-1258", "UTF-16-LE").
const std::map<std::string, std::string, std::less<>>& UniformNames() {
  static const auto* const names = [] {
    auto* out = new std::map<std::string, std::string, std::less<>>;
    for (const EncodingInfo& info : Registry()) {
      if (info.aliases.empty()) continue;
      std::string name(info.aliases.front());
      const std::string ibm = "IBM" + std::string(info.name.substr(2));
      if (info.era == kEraDos && info.name.starts_with("cp") && LookupEncoding(ibm) == info.name) {
        name = ibm;
      }
      out->emplace(std::string(info.name), std::move(name));
    }
    return out;
  }();
  return *names;
}

// The text the bigram models score: the start of the sample, or, when that
// holds little non-ASCII evidence and the sample goes on, the stretches of the
// whole sample around its non-ASCII bytes.
std::string_view ScoringWindow(std::string_view sample, std::string& gathered) {
  const std::string_view start = sample.substr(0, kScoringWindow);
  if (start.size() == sample.size() || CountHighBytes(start) >= kMinWindowEvidence) return start;
  gathered = HighByteStretches(sample, kScoringWindow);
  return gathered;
}

// True when ASCII-range text separates its words as EBCDIC does.
bool SpacedAsEbcdic(std::string_view sample) {
  if (sample.size() < kMinEbcdicSample) return false;
  const auto spaces = static_cast<size_t>(std::count(sample.begin(), sample.end(), '\x40'));
  const auto ascii_spaces = static_cast<size_t>(std::count(sample.begin(), sample.end(), ' '));
  return static_cast<double>(spaces) >= kMinEbcdicSpaceShare * static_cast<double>(sample.size()) &&
         ascii_spaces * 10 < spaces;
}

// True when at most one byte in kMaxEbcdicHighShare is 0x80 or above, as in
// EBCDIC text whose letters lie below 0x80 (Western EBCDIC puts its small
// letters above).
bool FewHighBytes(std::string_view sample) {
  return CountHighBytes(sample) * kMaxEbcdicHighShare < sample.size();
}

// The EBCDIC page of text that reads as ASCII, or "" when it is no EBCDIC.
std::string EbcdicBelow0x80(std::string_view sample) {
  if (!SpacedAsEbcdic(sample)) return "";
  std::vector<const EncodingInfo*> pages;
  for (const EncodingInfo& info : Registry()) {
    if (info.era == kEraEbcdic) pages.push_back(&info);
  }
  const std::vector<Result> ranked = ScoreCandidates(sample, FilterByValidity(sample, pages));
  if (ranked.empty() || ranked.front().conf < kMinEbcdicScore) return "";
  return ranked.front().enc;
}

// The candidates in order of how common their encodings are: the fallback
// page first, then by era, registry order within one.
std::vector<const EncodingInfo*> ByPrevalence(std::vector<const EncodingInfo*> candidates) {
  const auto rank = [](const EncodingInfo* info) {
    return std::make_pair(info->name != kFallback, info->era & -info->era);
  };
  std::stable_sort(
      candidates.begin(), candidates.end(),
      [&rank](const EncodingInfo* a, const EncodingInfo* b) { return rank(a) < rank(b); });
  return candidates;
}

// A few high bytes are no ground for statistics over the whole text: rank
// on the pairs they make inside words, the most common encodings first on
// equal scores. The fallback page, the most common of all, comes first when
// no model knows the pairs well, when it knows them at least half as well
// as the winner, or when it reads the sample as the winner does.
std::vector<Result> RankOnFewHighBytes(std::string_view window,
                                       const std::vector<const EncodingInfo*>& gated) {
  std::vector<Result> results =
      ScoreHighBytePairs(window, ByPrevalence(gated), HighBytePairs::kInWords);
  const auto fallback = std::find_if(results.begin(), results.end(),
                                     [](const Result& r) { return r.enc == kFallback; });
  if (fallback == results.end()) return results;
  const double top = results.front().conf;
  if (top < kMinFamiliarity || fallback->conf >= kFallbackShare * top ||
      ReadAlike(window, results.front().enc, kFallback)) {
    fallback->conf = results.front().conf;
    std::rotate(results.begin(), fallback, fallback + 1);
  }
  return results;
}

// The ranked candidates of the statistical stage, post-processed; empty when
// nothing can be ranked.
std::vector<Result> RankStatistically(std::string_view sample, bool truncated) {
  std::vector<const EncodingInfo*> candidates;
  for (const EncodingInfo& info : Registry()) candidates.push_back(&info);
  const std::vector<const EncodingInfo*> valid = FilterByValidity(sample, candidates);
  if (valid.empty()) return {};
  StructCtx ctx;
  const std::vector<const EncodingInfo*> gated = GateCjkCandidates(sample, valid, ctx);
  if (gated.empty()) return {};

  std::vector<std::pair<const EncodingInfo*, double>> structural;
  for (const EncodingInfo* info : gated) {
    if (!info->multibyte) continue;
    const auto it = ctx.struct_scores.find(info->name);
    const double score =
        it != ctx.struct_scores.end() ? it->second : StructuralScore(sample, *info, ctx);
    if (score > 0) structural.emplace_back(info, score);
  }
  std::string gathered;
  const std::string_view window = ScoringWindow(sample, gathered);

  if (!structural.empty()) {
    std::stable_sort(structural.begin(), structural.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (structural.front().second >= kMultibyteFirstScore) {
      std::vector<const EncodingInfo*> ordered;
      for (const auto& [info, score] : structural) ordered.push_back(info);
      for (const EncodingInfo* info : gated) {
        if (!info->multibyte) ordered.push_back(info);
      }
      std::vector<Result> results = ScoreCandidates(window, ordered);
      for (Result& r : results) {
        const auto it = ctx.coverages.find(r.enc);
        const double c = it == ctx.coverages.end() ? 0 : it->second;
        if (c >= kCoverageBonus) r.conf *= 1 + c;
      }
      SortByConfDesc(results);
      if (!results.empty()) return PostprocessResults(sample, std::move(results), truncated);
    }
  }
  if (CountHighBytes(sample) < kThinEvidence) {
    std::vector<Result> results = RankOnFewHighBytes(window, gated);
    if (!results.empty() && results.front().enc == kFallback) return results;
    return PostprocessResults(sample, std::move(results), truncated);
  }
  std::vector<Result> results = ScoreCandidates(window, gated);
  if (results.empty()) return {};
  return PostprocessResults(sample, std::move(results), truncated);
}

std::string StatisticalStage(std::string_view sample, bool truncated) {
  const std::vector<Result> ranked = RankStatistically(sample, truncated);
  return ranked.empty() ? std::string(kFallback) : ranked.front().enc;
}

// A sample of plain ASCII text cut from a longer input says nothing about
// the encoding: decide on the stretches of the whole input that hold
// non-ASCII bytes. "ascii" when there are none.
std::string DecideAsciiStart(std::string_view data) {
  if (data.size() <= kSampleBytes) return "ascii";
  const std::string gathered = HighByteStretches(data, kSampleBytes);
  if (gathered.empty()) return "ascii";
  if (DetectUtf8(gathered)) return "utf-8";
  return StatisticalStage(gathered, /*truncated=*/false);
}

// The codec of a candidate; the codecs of the registry's entries are looked
// up once.
const Codec* CodecOf(const EncodingInfo& info) {
  static const std::vector<const Codec*>* const codecs = [] {
    auto* out = new std::vector<const Codec*>;
    for (const EncodingInfo& entry : Registry()) out->push_back(LookupCodec(entry.name));
    return out;
  }();
  const std::vector<EncodingInfo>& registry = Registry();
  const std::less<const EncodingInfo*> before;  // a total order, unlike <
  if (!before(&info, registry.data()) && before(&info, registry.data() + registry.size())) {
    return (*codecs)[static_cast<size_t>(&info - registry.data())];
  }
  return LookupCodec(info.name);
}

}  // namespace

std::string_view DisplayName(std::string_view registry_name) {
  const auto& names = DisplayNames();
  if (const auto it = names.find(registry_name); it != names.end()) return it->second;
  if (registry_name == "utf-8" || registry_name == "ascii") return registry_name;
  const auto& uniform = UniformNames();
  const auto it = uniform.find(registry_name);
  return it == uniform.end() ? registry_name : it->second;
}

bool HasDisplayName(std::string_view registry_name) {
  return DisplayNames().contains(registry_name);
}

std::vector<Result> RankCandidates(std::string_view data) {
  return RankStatistically(data.substr(0, kSampleBytes), data.size() > kSampleBytes);
}

Detection Detect(std::string_view data) {
  const std::string name = RunPipeline(data);
  if (name.empty()) return {};
  return {std::string(DisplayName(name)), true};
}

std::string RunPipeline(std::string_view data) {
  const bool truncated = data.size() > kSampleBytes;
  const std::string_view sample = data.substr(0, kSampleBytes);
  if (sample.empty()) return "utf-8";
  for (auto stage : {DetectBom, DetectUtf1632, DetectEscapeEncoding}) {
    std::string name = stage(sample);
    if (!name.empty()) return name;
  }
  if (!DetectMagic(sample).empty()) return "";
  const bool utf8 = DetectUtf8(sample);
  const bool ascii = DetectAscii(sample);
  if (!utf8 && !ascii && IsBinary(sample)) return "";
  const std::string declared = DetectMarkupCharset(sample);
  if (!declared.empty()) {
    if (utf8 && declared != "utf-8") return "utf-8";
    return PromoteMarkupSuperset(sample, declared);
  }
  if (ascii) {
    std::string ebcdic = EbcdicBelow0x80(sample);
    return ebcdic.empty() ? DecideAsciiStart(data) : ebcdic;
  }
  if (utf8) return "utf-8";
  if (FewHighBytes(sample)) {
    // Digits and a few signs are high bytes in EBCDIC: text whose letters lie
    // below 0x80 (Hebrew in cp424) is not plain ASCII as soon as it holds one.
    std::string ebcdic = EbcdicBelow0x80(sample);
    if (!ebcdic.empty()) return ebcdic;
  }
  return StatisticalStage(sample, truncated);
}

std::vector<const EncodingInfo*> FilterByValidity(
    std::string_view sample, const std::vector<const EncodingInfo*>& candidates) {
  std::array<bool, 256> present{};
  for (char c : sample) present[static_cast<uint8_t>(c)] = true;
  std::vector<const EncodingInfo*> kept;
  for (const EncodingInfo* info : candidates) {
    const Codec* codec = CodecOf(*info);
    if (codec == nullptr) continue;
    if (codec->kind() == CodecKind::kSingleByte) {
      if (static_cast<const SbcsCodec*>(codec)->ValidFor(present)) kept.push_back(info);
      continue;
    }
    if (codec->DecodeInc(sample, /*final=*/false, nullptr).error == CodecError::kNone) {
      kept.push_back(info);
    }
  }
  return kept;
}

std::vector<const EncodingInfo*> GateCjkCandidates(
    std::string_view sample, const std::vector<const EncodingInfo*>& candidates, StructCtx& ctx) {
  std::vector<const EncodingInfo*> kept;
  for (const EncodingInfo* info : candidates) {
    if (!info->multibyte) {
      kept.push_back(info);
      continue;
    }
    const double s = StructuralScore(sample, *info, ctx);
    ctx.struct_scores[std::string(info->name)] = s;
    if (s < kMinStructScore) continue;
    if (!ctx.high_bytes_counted) {
      ctx.high_bytes = std::count_if(sample.begin(), sample.end(),
                                     [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
      ctx.high_bytes_counted = true;
    }
    if (ctx.high_bytes < kMinHighBytes) continue;
    const double c = MultibyteCoverage(sample, *info, ctx, ctx.high_bytes);
    ctx.coverages[std::string(info->name)] = c;
    if (c < kMinCoverage) continue;
    // Few distinct lead bytes among many high bytes is the mark of
    // single-byte text, unless they are runs of kana.
    if (ctx.high_bytes >= kDiversityHighBytes &&
        LeadDiversity(sample, *info, ctx) < kMinDiversity && KanaInRuns(sample, info->name) == 0) {
      continue;
    }
    kept.push_back(info);
  }
  return kept;
}

}  // namespace ks::chardet
