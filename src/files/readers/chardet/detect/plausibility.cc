#include "files/readers/chardet/detect/plausibility.h"

#include <absl/container/flat_hash_map.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <array>
#include <bit>
#include <cstdint>

#include "files/readers/chardet/codecs/codec.h"
#include "files/readers/chardet/decode.h"
#include "files/readers/chardet/detect/confusion.h"
#include "files/readers/chardet/detect/letter_pairs_data.h"
#include "files/readers/chardet/registry.h"

namespace ks::chardet {
namespace {

// Enough pairs to tell a language's letters from noise; judging stops there.
constexpr int kMaxJudgedPairs = 512;
// The bytes of the sample decoded for judging: enough for kMaxJudgedPairs
// in most text.
constexpr size_t kJudgedBytes = 4096;
constexpr size_t kJudgedCandidates = 12;
// Fewer pairs than this say nothing either way.
constexpr int kMinPairs = 6;
// A leader at least this plausible keeps its place.
constexpr double kPlausible = 0.6;
// How much more plausible another reading must be to come first.
constexpr double kMargin = 0.25;
constexpr char32_t kEdge = 0;

struct Languages {
  std::vector<std::string_view> codes;
  // Key -> bit mask of the languages whose text shows it.
  absl::flat_hash_map<uint32_t, uint64_t> known;
};

const Languages& GetLanguages() {
  static const Languages* const languages = [] {
    auto* out = new Languages;
    const std::vector<LetterPairTable>& tables = LetterPairTables();
    for (size_t l = 0; l < tables.size(); ++l) {
      out->codes.push_back(tables[l].lang);
      for (uint32_t key : tables[l].keys) out->known[key] |= uint64_t{1} << l;
    }
    return out;
  }();
  return *languages;
}

bool IsAsciiLetter(char32_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

bool IsLetter(char32_t c) {
  if (c < 0x80) return IsAsciiLetter(c);
  return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK)) != 0;
}

bool IsIdeographic(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF);
}

// The next code point of valid UTF-8 at `pos`, which moves past it.
char32_t NextCodePoint(std::string_view text, size_t& pos) {
  const auto lead = static_cast<uint8_t>(text[pos]);
  const int len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  char32_t cp = len == 1 ? lead : lead & (0x7F >> len);
  for (int k = 1; k < len && pos + k < text.size(); ++k) {
    cp = cp << 6 | (static_cast<uint8_t>(text[pos + k]) & 0x3F);
  }
  pos += len;
  return cp;
}

// Counts judged pairs and, per language, the known ones.
class PairTally {
 public:
  explicit PairTally(const Languages& languages) : languages_(languages) {}

  bool Full() const { return pairs_ >= kMaxJudgedPairs; }

  void Unknown() { ++pairs_; }

  // A pair of folded letters (kEdge at a word's edge); only pairs holding a
  // letter outside ASCII are judged.
  void Add(char32_t a, char32_t b) {
    if (a < 0x80 && b < 0x80) return;
    ++pairs_;
    if (a > 0xFFFF || b > 0xFFFF) return;
    uint64_t mask = Lookup(a << 16 | b);
    if (IsIdeographic(a) && IsIdeographic(b)) {
      mask |= Lookup(kSeenCharacter | a) & Lookup(kSeenCharacter | b);
    }
    for (; mask != 0; mask &= mask - 1) ++known_[std::countr_zero(mask)];
  }

  Plausibility Summary() const {
    Plausibility out;
    out.pairs = pairs_;
    if (pairs_ == 0) return out;
    size_t best = 0;
    for (size_t l = 1; l < languages_.codes.size(); ++l) {
      if (known_[l] > known_[best]) best = l;
    }
    out.share = static_cast<double>(known_[best]) / pairs_;
    out.lang = languages_.codes.empty() ? std::string_view() : languages_.codes[best];
    return out;
  }

 private:
  uint64_t Lookup(uint32_t key) const {
    const auto it = languages_.known.find(key);
    return it == languages_.known.end() ? 0 : it->second;
  }

  const Languages& languages_;
  int pairs_ = 0;
  std::array<int, 64> known_{};
};

// One word's letters, judged when the word ends.
class Word {
 public:
  void Add(char32_t c) {
    // ASCII letters, most of the letters of most samples, without the
    // character database.
    const bool ascii = c < 0x80;
    const bool lower = ascii ? c >= 'a' : u_islower(static_cast<UChar32>(c)) != 0;
    const bool upper = ascii ? c < 'a' : !lower && u_isupper(static_cast<UChar32>(c)) != 0;
    if (upper && lower_before_) odd_ = true;  // a capital after a small letter: "ÏðÀ"
    lower_before_ = lower;
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script =
        ascii ? USCRIPT_LATIN : uscript_getScript(static_cast<UChar32>(c), &status);
    if (script != USCRIPT_COMMON && script != USCRIPT_INHERITED) {
      if (script_ != USCRIPT_INVALID_CODE && script != script_) odd_ = true;
      script_ = script;
    }
    high_ = high_ || !ascii;
    letters_.push_back(ascii ? c | 0x20
                             : static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
  }

  bool empty() const { return letters_.empty(); }

  void JudgeInto(PairTally& tally) {
    if (!high_) {  // an ASCII word: no pair of it is judged
      Clear();
      return;
    }
    char32_t before = kEdge;
    for (size_t k = 0; k <= letters_.size(); ++k) {
      const char32_t c = k < letters_.size() ? letters_[k] : kEdge;
      if (!odd_) {
        tally.Add(before, c);
      } else if (before >= 0x80 || c >= 0x80) {
        tally.Unknown();
      }
      before = c;
    }
    Clear();
  }

 private:
  void Clear() {
    letters_.clear();
    odd_ = false;
    lower_before_ = false;
    high_ = false;
    script_ = USCRIPT_INVALID_CODE;
  }

  std::vector<char32_t> letters_;
  bool odd_ = false;
  bool lower_before_ = false;
  bool high_ = false;  // a letter outside ASCII
  UScriptCode script_ = USCRIPT_INVALID_CODE;
};

// True for a character outside ASCII that text seldom writes against a
// letter: symbols, superscripts, box drawing, controls, unassigned code
// points. A page that reads a letter of another page as one of these breaks
// the word it stood in, and its reading should not look better for the
// pairs it no longer has. (Quotes, dashes, currency signs and other
// punctuation are common beside letters and are not counted.)
bool IsStraySymbol(char32_t c) {
  if (c < 0x80) return false;
  constexpr uint32_t kStray = U_GC_SO_MASK | U_GC_SM_MASK | U_GC_SK_MASK | U_GC_NO_MASK |
                              U_GC_CC_MASK | U_GC_CO_MASK | U_GC_CN_MASK;
  return (U_GET_GC_MASK(c) & kStray) != 0;
}

}  // namespace

Plausibility JudgeLetters(std::string_view utf8) {
  PairTally tally(GetLanguages());
  Word word;
  bool after_letter = false;
  bool stray_pending = false;  // a stray symbol right after a letter
  for (size_t pos = 0; pos < utf8.size() && !tally.Full();) {
    const char32_t c = NextCodePoint(utf8, pos);
    if (IsLetter(c)) {
      if (stray_pending) tally.Unknown();
      stray_pending = false;
      after_letter = true;
      word.Add(c);
      continue;
    }
    const bool stray = IsStraySymbol(c);
    // Each side of a stray symbol that touches a letter is a pair no
    // language writes.
    if (stray && after_letter) tally.Unknown();
    stray_pending = stray;
    after_letter = false;
    if (!word.empty()) word.JudgeInto(tally);
  }
  if (!word.empty()) word.JudgeInto(tally);
  return tally.Summary();
}

Plausibility JudgeReading(std::string_view sample, std::string_view encoding) {
  const Codec* codec = LookupCodec(encoding);
  if (codec == nullptr) return {};
  std::string text;
  const IncResult decoded =
      codec->DecodeInc(sample.substr(0, kJudgedBytes), /*final=*/false, &text);
  if (decoded.error != CodecError::kNone) return {};
  return JudgeLetters(text);
}

std::vector<Result> PreferPlausibleReading(std::string_view sample, const std::vector<Result>& r) {
  if (r.size() < 2) return r;
  // A multibyte leader has passed the structural checks of its encoding,
  // which say more than letter pairs learnt from a little text of scripts
  // with thousands of characters.
  const EncodingInfo* leader = RegistryByName(r[0].enc);
  if (leader == nullptr || leader->multibyte) return r;
  const Plausibility lead = JudgeReading(sample, r[0].enc);
  if (lead.pairs < kMinPairs || lead.share >= kPlausible) return r;
  size_t best = 0;
  double best_share = lead.share;
  for (size_t j = 1; j < r.size() && j < kJudgedCandidates; ++j) {
    const Plausibility p = JudgeReading(sample, r[j].enc);
    if (p.pairs >= kMinPairs && p.share > best_share) {
      best = j;
      best_share = p.share;
    }
  }
  if (best == 0 || best_share < kPlausible || best_share < lead.share + kMargin) return r;
  return PromoteTo(r, best);
}

}  // namespace ks::chardet
