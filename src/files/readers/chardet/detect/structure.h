// File: detect/structure.h
//
// How well a sample obeys the byte grammar of a multibyte (CJK) encoding:
// the share of lead bytes that begin a well-formed character (`ratio`), the
// number of high bytes inside well-formed characters (`mb_bytes`) and the
// number of distinct lead bytes used (`diversity`). Analysers exist for
// "shift_jis_2004", "cp932", "euc_kr", "cp949", "big5hkscs", "johab",
// "euc_jis_2004" and "gb18030"; every other name is "not applicable".
//
// A StructCtx caches the analyses of one sample for one detection stage and
// carries the figures the pipeline records about its multibyte candidates.
// It belongs to one thread and one sample. UcdLookup is thread-safe.

#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "files/readers/chardet/registry.h"

namespace ks::chardet {

struct Analysis {
  double ratio = 0;       // well-formed characters / lead bytes seen
  int64_t mb_bytes = 0;   // bytes 0x80-0xFF inside well-formed characters
  int64_t diversity = 0;  // distinct lead values of well-formed characters
};

// (analysis, applicable): a zero analysis and false for a name without an
// analyser. Names are compared exactly.
std::pair<Analysis, bool> Analyze(std::string_view sample, std::string_view encoding);

class StructCtx {
 public:
  // The cached form of Analyze. REQUIRES: the same sample on every call.
  std::pair<Analysis, bool> Get(std::string_view sample, std::string_view encoding);

  int64_t high_bytes = 0;
  bool high_bytes_counted = false;
  std::map<std::string, double, std::less<>> struct_scores;
  std::map<std::string, double, std::less<>> coverages;

 private:
  std::map<std::string, Analysis, std::less<>> analyses_;
};

// `ratio` for a multibyte encoding with an analyser, else 0.
double StructuralScore(std::string_view sample, const EncodingInfo& info, StructCtx& ctx);

// `mb_bytes` / high_bytes for a multibyte encoding with an analyser, else 0.
double MultibyteCoverage(std::string_view sample, const EncodingInfo& info, StructCtx& ctx,
                         int64_t high_bytes);

// `diversity`; 256 for a multibyte encoding without an analyser (so that a
// diversity test never rejects it); 0 for single-byte ones.
int64_t LeadDiversity(std::string_view sample, const EncodingInfo& info, StructCtx& ctx);

// The kana characters (hiragana and full-width katakana) of the sample in
// runs of at least kMinKanaRun, read in a Japanese encoding
// ("shift_jis_2004", "cp932", "euc_jis_2004"); 0 for any other name. Kana
// written in runs is evidence of Japanese that short texts, which may use few
// distinct lead bytes, give even without kanji.
int64_t KanaInRuns(std::string_view sample, std::string_view encoding);

inline constexpr int64_t kMinKanaRun = 3;

enum class CharClass : uint8_t {
  kSymbol = 0,  // numbers, punctuation, symbols, line and paragraph separators
  kLetter = 1,
  kMark = 2,
  kSpace = 3,  // space separators
  kOther = 4,  // controls, format, surrogates, private use, unassigned
};

struct CharInfo {
  CharClass cls = CharClass::kOther;
  bool printable = false;  // letters, marks, N*, P*, S* and U+0020
};

// The class of a code point by its Unicode general category. Values outside
// the code space are kOther, not printable.
CharInfo UcdLookup(int32_t cp);

}  // namespace ks::chardet
