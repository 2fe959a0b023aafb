/*
 * Decides between encodings that read most bytes alike, and reorders a ranked result list when a
 * lower entry beats the leader. A table of pairs, built on first use, records which bytes differ
 * and what kind of character each side gives them. For a pair found there, Decide combines two
 * judges: a vote over the neighbours of each differing byte, and a bigram re-score limited to byte
 * pairs that touch one. ResolveConfusionGroups walks the list and applies Decide to the current
 * choice and each candidate, while ConfusionPairWinner answers for two named encodings. Pairs are
 * keyed by registry name, so callers must pass names in that form.
 */
#include "files/readers/chardet/detect/confusion.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <optional>

#include "files/readers/chardet/codecs/sbcs.h"
#include "files/readers/chardet/decode.h"
#include "files/readers/chardet/registry.h"

namespace ks::chardet {
namespace {

// Limit per distinct byte value, not per call, so one very frequent byte cannot make the vote scan
// a large input to its end.
constexpr int kMaxOccurrences = 256;
// Both demotion limits must be met for the vote to win without a re-score. Two punctuation marks
// (6) that each beat a demoted letter (2) give a sum of 8 and a count of 2, which is just enough.
constexpr int64_t kDecisiveSum = 8;
constexpr int64_t kDecisiveCount = 2;
// Compared with a strict less-than: from 52 differing bytes on, neither the vote nor the re-score
// is enough alone and the two must agree.
constexpr int kMaxDiffForRescore = 52;
// Largest confidence gap to the top result at which an entry still counts as near.
constexpr double kNearBand = 0.005;
// Only below this top confidence are entries outside the near band considered, and then only those
// with at least half of it.
constexpr double kWeakLeader = 0.2;

// The confusable pairs, in the data's order. The single-byte pairs get their
// differing bytes from the code-page tables.
constexpr std::string_view kPairs[][2] = {
    {"ascii", "utf-7"},           {"ascii", "utf-8"},
    {"ascii", "utf-8-sig"},       {"cp1026", "cp273"},
    {"cp1125", "cp866"},          {"cp1140", "cp1026"},
    {"cp1140", "cp273"},          {"cp1140", "cp500"},
    {"cp1250", "iso8859-2"},      {"cp1251", "kz1048"},
    {"cp1251", "ptcp154"},        {"cp1252", "cp1254"},
    {"cp1252", "cp1258"},         {"cp1252", "iso8859-1"},
    {"cp1252", "iso8859-15"},     {"cp1252", "iso8859-9"},
    {"cp1253", "iso8859-7"},      {"cp1254", "cp1258"},
    {"cp1254", "iso8859-1"},      {"cp1254", "iso8859-15"},
    {"cp1254", "iso8859-9"},      {"cp1257", "iso8859-13"},
    {"cp1258", "iso8859-1"},      {"cp1258", "iso8859-9"},
    {"cp437", "cp850"},           {"cp437", "cp858"},
    {"cp437", "cp860"},           {"cp437", "cp861"},
    {"cp437", "cp862"},           {"cp437", "cp863"},
    {"cp437", "cp865"},           {"cp500", "cp1026"},
    {"cp500", "cp273"},           {"cp850", "cp857"},
    {"cp850", "cp858"},           {"cp850", "cp865"},
    {"cp857", "cp858"},           {"cp857", "cp865"},
    {"cp858", "cp865"},           {"cp860", "cp861"},
    {"cp860", "cp862"},           {"cp860", "cp863"},
    {"cp860", "cp865"},           {"cp861", "cp862"},
    {"cp861", "cp863"},           {"cp861", "cp865"},
    {"cp862", "cp863"},           {"cp862", "cp865"},
    {"cp863", "cp865"},           {"cp874", "tis-620"},
    {"iso8859-1", "iso8859-10"},  {"iso8859-1", "iso8859-14"},
    {"iso8859-1", "iso8859-15"},  {"iso8859-1", "iso8859-16"},
    {"iso8859-1", "iso8859-3"},   {"iso8859-1", "iso8859-4"},
    {"iso8859-1", "iso8859-9"},   {"iso8859-10", "iso8859-15"},
    {"iso8859-14", "iso8859-15"}, {"iso8859-14", "iso8859-16"},
    {"iso8859-15", "iso8859-16"}, {"iso8859-2", "iso8859-16"},
    {"iso8859-2", "iso8859-4"},   {"iso8859-3", "iso8859-14"},
    {"iso8859-3", "iso8859-15"},  {"iso8859-3", "iso8859-16"},
    {"iso8859-3", "iso8859-9"},   {"iso8859-4", "iso8859-10"},
    {"iso8859-4", "iso8859-9"},   {"iso8859-9", "iso8859-14"},
    {"iso8859-9", "iso8859-15"},  {"iso8859-9", "iso8859-16"},
    {"koi8-r", "koi8-u"},         {"kz1048", "ptcp154"},
    {"mac-iceland", "mac-roman"}, {"mac-iceland", "mac-turkish"},
    {"mac-roman", "mac-turkish"}, {"utf-16", "utf-16-be"},
    {"utf-16", "utf-16-le"},      {"utf-16", "utf-32"},
    {"utf-16", "utf-32-be"},      {"utf-16", "utf-32-le"},
    {"utf-16-be", "utf-16-le"},   {"utf-16-be", "utf-32"},
    {"utf-16-be", "utf-32-be"},   {"utf-16-be", "utf-32-le"},
    {"utf-16-le", "utf-32"},      {"utf-16-le", "utf-32-be"},
    {"utf-16-le", "utf-32-le"},   {"utf-32", "utf-32-be"},
    {"utf-32", "utf-32-le"},      {"utf-32-be", "utf-32-le"},
    {"utf-8", "utf-7"},           {"utf-8", "utf-8-sig"},
    {"utf-8-sig", "utf-7"},
};

std::string_view CategoryName(UChar32 cp) {
  switch (u_charType(cp)) {
    case U_UPPERCASE_LETTER:
      return "Lu";
    case U_LOWERCASE_LETTER:
      return "Ll";
    case U_TITLECASE_LETTER:
      return "Lt";
    case U_MODIFIER_LETTER:
      return "Lm";
    case U_OTHER_LETTER:
      return "Lo";
    case U_NON_SPACING_MARK:
      return "Mn";
    case U_COMBINING_SPACING_MARK:
      return "Mc";
    case U_ENCLOSING_MARK:
      return "Me";
    case U_DECIMAL_DIGIT_NUMBER:
      return "Nd";
    case U_LETTER_NUMBER:
      return "Nl";
    case U_OTHER_NUMBER:
      return "No";
    case U_CONNECTOR_PUNCTUATION:
      return "Pc";
    case U_DASH_PUNCTUATION:
      return "Pd";
    case U_START_PUNCTUATION:
      return "Ps";
    case U_END_PUNCTUATION:
      return "Pe";
    case U_INITIAL_PUNCTUATION:
      return "Pi";
    case U_FINAL_PUNCTUATION:
      return "Pf";
    case U_OTHER_PUNCTUATION:
      return "Po";
    case U_MATH_SYMBOL:
      return "Sm";
    case U_CURRENCY_SYMBOL:
      return "Sc";
    case U_MODIFIER_SYMBOL:
      return "Sk";
    case U_OTHER_SYMBOL:
      return "So";
    case U_SPACE_SEPARATOR:
      return "Zs";
    case U_LINE_SEPARATOR:
      return "Zl";
    case U_PARAGRAPH_SEPARATOR:
      return "Zp";
    case U_CONTROL_CHAR:
      return "Cc";
    case U_FORMAT_CHAR:
      return "Cf";
    case U_SURROGATE:
      return "Cs";
    case U_PRIVATE_USE_CHAR:
      return "Co";
    default:
      return "Cn";
  }
}

// Ranks how plausible a kind of character is in text. Only the differences matter to the vote.
// Unassigned and surrogate categories fall through to 0, so a byte that one side leaves undefined
// loses to an assigned character on the other, unless the letter-over-punctuation exception drops
// that vote.
int CategoryWeight(std::string_view cat) {
  if (cat == "Lu" || cat == "Ll" || cat == "Lt") return 10;
  if (cat == "Lm" || cat == "Lo") return 9;
  if (cat == "Nd") return 8;
  if (cat == "Nl" || cat == "No") return 7;
  if (cat.size() == 2 && cat[0] == 'P') return 6;
  if (cat == "Sc" || cat == "Sm" || cat == "Mn" || cat == "Mc" || cat == "Me") return 5;
  if (cat == "Sk" || cat == "So") return 4;
  if (cat == "Zs" || cat == "Zl" || cat == "Zp") return 3;
  if (cat == "Cf") return 2;
  if (cat == "Cc" || cat == "Co") return 1;
  return 0;
}

bool IsLetter(std::string_view cat) { return !cat.empty() && cat[0] == 'L'; }
bool IsPunct(std::string_view cat) { return !cat.empty() && cat[0] == 'P'; }

const SbcsTable* TableOf(std::string_view name) {
  const Codec* codec = LookupCodec(name);
  if (codec == nullptr || codec->kind() != CodecKind::kSingleByte) return nullptr;
  return &static_cast<const SbcsCodec*>(codec)->table();
}

std::string_view CategoryOf(const SbcsTable& table, int byte) {
  const uint16_t cp = table.entries[static_cast<size_t>(byte)];
  // An undefined byte holds a marker and not a code point, so it must be caught before the
  // category lookup.
  return cp == kUndefinedByte ? "Cn" : CategoryName(cp);
}

// Stores the registry names in the pair but keeps using the original codec names for the UTF-7
// test and the table lookup. A name the registry does not know is kept as it stands. A pair left
// with no differing byte is still stored: both judges then find nothing to look at and no winner
// comes out.
ConfusionPair MakePair(std::string_view a, std::string_view b) {
  ConfusionPair pair;
  const auto translate = [](std::string_view name) {
    std::string canonical = LookupEncoding(name);
    return canonical.empty() ? std::string(name) : canonical;
  };
  pair.a = translate(a);
  pair.b = translate(b);
  const auto set = [&pair](int byte, std::string_view ca, std::string_view cb) {
    pair.diff[static_cast<size_t>(byte)] = true;
    pair.categories[static_cast<size_t>(byte)] = {ca, cb};
    ++pair.ndiff;
  };
  if (b == "utf-7" || a == "utf-7") {
    // A plus sign is a symbol in the others and opens a shifted run in UTF-7.
    set('+', a == "utf-7" ? "Cn" : "Sm", b == "utf-7" ? "Cn" : "Sm");
    return pair;
  }
  const SbcsTable* ta = TableOf(a);
  const SbcsTable* tb = TableOf(b);
  if (ta == nullptr || tb == nullptr) return pair;  // Unicode forms: no differing byte
  for (int byte = 0; byte < 256; ++byte) {
    if (ta->entries[static_cast<size_t>(byte)] != tb->entries[static_cast<size_t>(byte)]) {
      set(byte, CategoryOf(*ta, byte), CategoryOf(*tb, byte));
    }
  }
  return pair;
}

// Returns each differing byte that occurs in the data once, in ascending order, however often it
// occurs.
std::vector<uint8_t> PresentDiffBytes(std::string_view data, const ConfusionPair& pair) {
  std::array<bool, 256> present{};
  for (char c : data) present[static_cast<uint8_t>(c)] = true;
  std::vector<uint8_t> out;
  for (int b = 0; b < 256; ++b) {
    if (present[static_cast<size_t>(b)] && pair.diff[static_cast<size_t>(b)]) {
      out.push_back(static_cast<uint8_t>(b));
    }
  }
  return out;
}

// An encoding without a case table reads as having no cased byte, so ContextPreference demotes
// each letter of that encoding.
const std::array<uint8_t, 256>& LetterCase(std::string_view name) {
  static const std::array<uint8_t, 256> kNone{};
  const auto* table = LetterCaseTable(name);
  return table == nullptr ? kNone : *table;
}

std::set<std::string> ModelledLanguages(std::string_view encoding) {
  std::set<std::string> out;
  if (const auto* list = GetModels().Find(encoding)) {
    for (const ModelVariant* m : *list) out.insert(m->lang);
  }
  return out;
}

// nullopt: no restriction.
std::optional<std::set<std::string>> ComparableLanguages(std::string_view a, std::string_view b,
                                                         const std::set<std::string>& languages) {
  // Restricts scoring to the languages modelled for both encodings, so that neither side wins
  // through a language the other has no model for. With wanted {fr}, models {de, fr} on one side
  // and {es, fr} on the other, the result is {fr}. The whole shared set is allowed, not just the
  // wanted languages.
  if (languages.empty()) return std::nullopt;
  const std::set<std::string> la = ModelledLanguages(a);
  const std::set<std::string> lb = ModelledLanguages(b);
  std::set<std::string> both;
  std::set_intersection(la.begin(), la.end(), lb.begin(), lb.end(),
                        std::inserter(both, both.begin()));
  for (const std::string& lang : languages) {
    // One wanted language missing on either side lifts the restriction altogether, since the
    // shared set would leave out a language the results point to.
    if (!both.contains(lang)) return std::nullopt;
  }
  // Added even when only one side has it, unlike the real languages.
  if (la.contains("zxx") || lb.contains("zxx")) both.insert("zxx");
  return both;
}

// Takes the highest score among the allowed variants. No model, or none allowed, gives 0, so two
// encodings without usable models tie.
double BestVariantScore(const BigramProfile& profile, std::string_view encoding,
                        const std::optional<std::set<std::string>>& allowed) {
  double best = 0;
  if (const auto* list = GetModels().Find(encoding)) {
    for (const ModelVariant* m : *list) {
      if (allowed && !allowed->contains(m->lang)) continue;
      best = std::max(best, ScoreWithProfile(profile, *m));
    }
  }
  return best;
}

// A vote carried by enough demoted letters settles the matter at once. Otherwise a near candidate
// follows the re-score and falls back on the vote's winner if the re-score ties. A distant
// candidate, or a pair with too many differing bytes, needs both judges to name the same encoding.
// An empty result means no decision.
std::string Decide(std::string_view data, const ConfusionPair& pair,
                   const std::set<std::string>& languages, bool near) {
  const Vote vote = VoteWithMargin(data, pair);
  if (!vote.winner.empty() && vote.demoted_sum >= kDecisiveSum &&
      vote.demoted_count >= kDecisiveCount && pair.ndiff < kMaxDiffForRescore) {
    return vote.winner;
  }
  const std::string rescored = ResolveByBigramRescore(data, pair, languages);
  if (near && pair.ndiff < kMaxDiffForRescore) {
    return rescored.empty() ? vote.winner : rescored;
  }
  return !rescored.empty() && rescored == vote.winner ? rescored : "";
}

}  // namespace

// Built once under the language's guarantee for local statics and kept for the life of the
// process, so pointers from FindPair stay valid. If two entries translate to the same key, emplace
// keeps the first.
const std::map<std::pair<std::string, std::string>, ConfusionPair>& LoadConfusion() {
  static const auto* const pairs = [] {
    auto* map = new std::map<std::pair<std::string, std::string>, ConfusionPair>();
    for (const auto& names : kPairs) {
      ConfusionPair pair = MakePair(names[0], names[1]);
      auto key = std::make_pair(pair.a, pair.b);
      map->emplace(std::move(key), std::move(pair));
    }
    return map;
  }();
  return *pairs;
}

// Tries the key in both orders, since each pair is stored in one. Use the returned pair's own `a`
// and `b`, which may be the reverse of x and y.
const ConfusionPair* FindPair(std::string_view x, std::string_view y) {
  const auto& pairs = LoadConfusion();
  for (const auto& key : {std::make_pair(std::string(x), std::string(y)),
                          std::make_pair(std::string(y), std::string(x))}) {
    if (const auto it = pairs.find(key); it != pairs.end()) return &it->second;
  }
  return nullptr;
}

int ContextPreference(std::string_view cat, const std::array<uint8_t, 256>& cases, uint8_t prev,
                      uint8_t next) {
  int w = CategoryWeight(cat);
  // A letter drops to 2 when neither neighbour has a case, or when it is lowercase and the next
  // byte has case 1. Undemoted letters weigh 9 or 10, so in VoteWithMargin a letter with weight 2
  // is known to be demoted; changing either scale breaks that test.
  if (IsLetter(cat) &&
      ((cases[prev] == 0 && cases[next] == 0) || (cat == "Ll" && cases[next] == 1))) {
    w = 2;
  }
  return w;
}

// Adds up, for each occurrence, the difference between the two readings' weights. An uppercase
// letter in good context (10) against a symbol such as So (4) gives its side 6 votes. Wins over a
// demoted letter are also tallied apart, as the evidence Decide relies on.
Vote VoteWithMargin(std::string_view data, const ConfusionPair& pair) {
  const std::vector<uint8_t> present = PresentDiffBytes(data, pair);
  if (present.empty()) return {};
  const auto& la = LetterCase(pair.a);
  const auto& lb = LetterCase(pair.b);
  int64_t votes_a = 0, votes_b = 0;
  int64_t demoted_a = 0, demoted_b = 0, sum_a = 0, sum_b = 0;
  for (uint8_t x : present) {
    const auto& [ca, cb] = pair.categories[x];
    size_t pos = data.find(static_cast<char>(x));
    for (int seen = 0; seen < kMaxOccurrences && pos != std::string_view::npos; ++seen) {
      // The ends of the data count as a neighbour of value 0, which keeps the reads in range.
      const uint8_t prev = pos == 0 ? 0 : static_cast<uint8_t>(data[pos - 1]);
      const uint8_t next = pos + 1 >= data.size() ? 0 : static_cast<uint8_t>(data[pos + 1]);
      const int u = ContextPreference(ca, la, prev, next);
      const int v = ContextPreference(cb, lb, prev, next);
      // A letter that outweighs punctuation earns no vote for either side: 10 against 6 is
      // dropped. The reverse still counts, so punctuation at 6 gains 4 over a letter demoted to 2.
      if (u > v && !(IsLetter(ca) && IsPunct(cb))) {
        votes_a += u - v;
        if (IsLetter(cb) && v == 2) {
          ++demoted_a;
          sum_a += u - v;
        }
      } else if (v > u && !(IsLetter(cb) && IsPunct(ca))) {
        votes_b += v - u;
        if (IsLetter(ca) && u == 2) {
          ++demoted_b;
          sum_b += v - u;
        }
      }
      pos = data.find(static_cast<char>(x), pos + 1);
    }
  }
  // Only the winning side's demotion tallies are reported; the loser's are discarded.
  if (votes_a > votes_b) return {pair.a, votes_a - votes_b, sum_a, demoted_a};
  if (votes_b > votes_a) return {pair.b, votes_b - votes_a, sum_b, demoted_b};
  return {};
}

// Builds a bigram profile from just the byte pairs that touch a differing byte and scores it
// against the models of both encodings. The remaining pairs read the same either way and would
// only dilute the difference.
std::string ResolveByBigramRescore(std::string_view data, const ConfusionPair& pair,
                                   const std::set<std::string>& languages) {
  if (data.size() < 2 || PresentDiffBytes(data, pair).empty()) return "";
  const auto allowed = ComparableLanguages(pair.a, pair.b, languages);
  const uint8_t* weights = PairWeights();
  std::vector<uint32_t> pairs;
  std::vector<int64_t> sums;
  std::map<uint32_t, size_t> slot;
  for (size_t k = 0; k + 1 < data.size(); ++k) {
    const auto a = static_cast<uint8_t>(data[k]);
    const auto b = static_cast<uint8_t>(data[k + 1]);
    if (!pair.diff[a] && !pair.diff[b]) continue;
    // The first byte goes in the high half: 0x41 followed by 0xE9 gives 0x41E9, or 16873. The
    // weight table must therefore cover indices up to 65535.
    const uint32_t index = static_cast<uint32_t>(a) << 8 | b;
    // `pairs` and `sums` run in parallel, and `slot` gives each index its place in them. A
    // repeated pair adds its weight to the same sum.
    const auto [it, inserted] = slot.emplace(index, pairs.size());
    if (inserted) {
      pairs.push_back(index);
      sums.push_back(0);
    }
    sums[it->second] += weights[index];
  }
  const BigramProfile profile = ProfileFromWeighted(pairs, sums);
  const double sa = BestVariantScore(profile, pair.a, allowed);
  const double sb = BestVariantScore(profile, pair.b, allowed);
  if (sa > sb) return pair.a;
  if (sb > sa) return pair.b;
  return "";
}

std::string ConfusionPairWinner(std::string_view data, std::string_view x, std::string_view y,
                                const std::set<std::string>& languages) {
  const ConfusionPair* pair = FindPair(x, y);
  if (pair == nullptr) return "";
  // Passing near lets either judge decide alone, whatever confidence the caller saw, as long as
  // the pair has few enough differing bytes.
  return Decide(data, *pair, languages, /*near=*/true);
}

std::vector<Result> ResolveConfusionGroups(std::string_view data,
                                           const std::vector<Result>& results) {
  if (results.size() < 2 || results[0].enc.empty() || results[0].lang == "zxx") return results;
  const double top = results[0].conf;
  size_t chosen = 0;
  for (size_t j = 1; j < results.size(); ++j) {
    const Result& r = results[j];
    if (r.enc.empty()) continue;
    // The second entry counts as near whatever its confidence, so the runner-up is compared
    // whenever it has a name.
    const bool near = j == 1 || top - r.conf <= kNearBand;
    // Ending the loop here relies on the results being in descending confidence. With a top of 0.6
    // it stops at the first entry more than 0.005 below; with 0.1 it goes on down to 0.05.
    if (!near && (top >= kWeakLeader || r.conf < 0.5 * top)) break;
    const Result& best = results[chosen];
    const ConfusionPair* pair = FindPair(best.enc, r.enc);
    if (pair == nullptr) continue;
    const std::string winner = Decide(data, *pair, LangSet({best.lang, r.lang}), near);
    if (winner != r.enc) continue;
    // A near win ends the search. A distant win only makes that entry the one later candidates
    // must beat.
    if (near) return PromoteTo(results, j);
    chosen = j;
  }
  return chosen == 0 ? results : PromoteTo(results, chosen);
}

// Requires j < results.size(). Giving the promoted entry the leader's confidence keeps a
// descending list descending: A 0.15, B 0.12, C 0.09 with j = 2 becomes C 0.15, A 0.15, B 0.12.
std::vector<Result> PromoteTo(const std::vector<Result>& results, size_t j) {
  std::vector<Result> out;
  out.reserve(results.size());
  out.push_back(results[j]);
  out.front().conf = results[0].conf;
  for (size_t k = 0; k < results.size(); ++k) {
    if (k != j) out.push_back(results[k]);
  }
  return out;
}

std::set<std::string> LangSet(std::initializer_list<std::string_view> codes) {
  std::set<std::string> out;
  for (std::string_view code : codes) {
    // Dropping empty codes matters because an empty set means no language restriction in the
    // re-score.
    if (!code.empty()) out.emplace(code);
  }
  return out;
}

}  // namespace ks::chardet
