#include "files/quality/fuzzy.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <algorithm>
#include <numeric>
#include <optional>

#include "base/text.h"
#include "files/core/unicode.h"
#include "files/quality/unicode_classes.h"

namespace ks::files::quality {
namespace {

constexpr size_t kMaxVariantExamples = 5;
constexpr size_t kMaxVariantsListed = 5;
constexpr size_t kMaxFuzzyVariants = 6;
constexpr size_t kMaxFuzzyGroups = 50;
constexpr size_t kBlockChars = 3;
constexpr size_t kMaxBlockNorms = 300;
constexpr double kMinRatio = 0.9;
constexpr size_t kPopularFrom = 200;
constexpr std::string_view kEndPunctuation = " .,;:-_";
constexpr std::string_view kStopWords[] = {"ltd",
                                           "limited",
                                           "pvt",
                                           "private",
                                           "pharma",
                                           "pharmaceutical",
                                           "pharmaceuticals",
                                           "inc",
                                           "co",
                                           "company",
                                           "corp",
                                           "corporation",
                                           "the",
                                           "and",
                                           "india",
                                           "llp",
                                           "&"};

std::u32string ToChars(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const core::DecodedChar d = core::DecodeUtf8(text, pos);
    out += d.ch;
    pos += d.len;
  }
  return out;
}

bool IsWordChar(char32_t c) { return c == '_' || IsAlnum(c); }

// Splits on IsSpaceChar and joins with single spaces.
std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (size_t pos = 0; pos < text.size();) {
    const core::DecodedChar d = core::DecodeUtf8(text, pos);
    if (IsSpaceChar(d.ch)) {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word.append(text.substr(pos, d.len));
    }
    pos += d.len;
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::string Join(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) {
    if (!out.empty()) out += ' ';
    out += w;
  }
  return out;
}

struct Match {
  size_t i, j, k;
};

struct Span {
  size_t alo, ahi, blo, bhi;
};

size_t Shorter(const Span& s) { return std::min(s.ahi - s.alo, s.bhi - s.blo); }

// The runs of equal characters ending at each position of b, for one position of a and the
// one before it; slot j + 1 holds the run ending at b[j]. Only the slots written are cleared,
// so a step costs what it touches, not the length of b.
class RunRows {
 public:
  explicit RunRows(size_t b_size) : prev_(b_size + 1, 0), cur_(b_size + 1, 0) {}

  // The run ending at b[j] once a[i] == b[j]: one more than the run ending at a[i-1], b[j-1].
  size_t Extend(size_t j) {
    const size_t k = prev_[j] + 1;
    cur_[j + 1] = k;
    cur_written_.push_back(j + 1);
    return k;
  }
  // Moves on to the next position of a.
  void Next() {
    for (size_t slot : prev_written_) prev_[slot] = 0;
    prev_written_.clear();
    std::swap(prev_, cur_);
    std::swap(prev_written_, cur_written_);
  }
  // Clears both rows for the next span. After Next the current row is always clear.
  void Reset() { Next(); }

 private:
  std::vector<size_t> prev_, cur_;
  std::vector<size_t> prev_written_, cur_written_;
};

// A position of a whose character starts matches in b, with that character's positions in b.
struct Seed {
  size_t i;
  const std::vector<size_t>* positions;
};

// The seeds of a against b, by position in a. Found from a's distinct characters, so that a
// long text whose characters are all popular in b costs little.
std::vector<Seed> SeedsOf(const SeqIndex& a, const SeqIndex& b) {
  std::vector<Seed> seeds;
  a.ForEachChar([&](char32_t c, const std::vector<size_t>& at) {
    if (const std::vector<size_t>* positions = b.Find(c)) {
      for (size_t i : at) seeds.push_back({i, positions});
    }
  });
  std::sort(seeds.begin(), seeds.end(), [](const Seed& x, const Seed& y) { return x.i < y.i; });
  return seeds;
}

// The longest block of a[alo:ahi] equal to b[blo:bhi], seeded only where b's character is
// indexed, then widened over equal characters (popular ones included), as difflib does.
Match LongestMatch(std::u32string_view a, std::u32string_view b, const std::vector<Seed>& seeds,
                   const Span& s, RunRows& runs) {
  Match best{s.alo, s.blo, 0};
  auto seed = std::lower_bound(seeds.begin(), seeds.end(), s.alo,
                               [](const Seed& x, size_t i) { return x.i < i; });
  size_t last_i = s.alo;
  for (; seed != seeds.end() && seed->i < s.ahi; ++seed) {
    const size_t i = seed->i;
    // A position without seeds leaves no runs for the next one to extend.
    if (i != s.alo && i != last_i + 1) runs.Next();
    for (auto it = std::lower_bound(seed->positions->begin(), seed->positions->end(), s.blo);
         it != seed->positions->end() && *it < s.bhi; ++it) {
      const size_t j = *it;
      const size_t k = runs.Extend(j);
      if (k > best.k) best = {i - k + 1, j - k + 1, k};
    }
    runs.Next();
    last_i = i;
  }
  runs.Reset();
  while (best.i > s.alo && best.j > s.blo && a[best.i - 1] == b[best.j - 1]) {
    --best.i;
    --best.j;
    ++best.k;
  }
  while (best.i + best.k < s.ahi && best.j + best.k < s.bhi &&
         a[best.i + best.k] == b[best.j + best.k])
    ++best.k;
  return best;
}

// The ratio of `matched` characters over two texts of `total` characters.
double RatioOf(size_t matched, size_t total) {
  return 2.0 * static_cast<double>(matched) / static_cast<double>(total);
}

// The characters matched between a's and b's texts by the recursive longest-match walk. Once
// even matching every character of the spans still open could not give a ratio of
// `min_ratio`, the walk stops and gives that (smaller) bound: matches within a span never
// outnumber its shorter side, and the blocks found do not depend on the order of the spans.
size_t MatchedChars(const SeqIndex& a_index, const SeqIndex& b_index, double min_ratio) {
  const std::u32string_view a = a_index.text();
  const std::u32string_view b = b_index.text();
  const size_t total = a.size() + b.size();
  const std::vector<Seed> seeds = SeedsOf(a_index, b_index);
  // Without seeds no run is ever kept: the rows (as long as b) are not worth clearing.
  RunRows runs(seeds.empty() ? 0 : b.size());
  size_t matched = 0;
  std::vector<Span> stack = {{0, a.size(), 0, b.size()}};
  size_t open = Shorter(stack.back());  // the most the spans on the stack can still add
  while (!stack.empty()) {
    if (total > 0 && RatioOf(matched + open, total) < min_ratio) return matched + open;
    const Span s = stack.back();
    stack.pop_back();
    open -= Shorter(s);
    const Match m = LongestMatch(a, b, seeds, s, runs);
    if (m.k == 0) continue;
    matched += m.k;
    if (s.alo < m.i && s.blo < m.j) {
      stack.push_back({s.alo, m.i, s.blo, m.j});
      open += Shorter(stack.back());
    }
    if (m.i + m.k < s.ahi && m.j + m.k < s.bhi) {
      stack.push_back({m.i + m.k, s.ahi, m.j + m.k, s.bhi});
      open += Shorter(stack.back());
    }
  }
  return matched;
}

// Union-find over norms with path halving; the later root becomes the
// parent of the earlier root.
size_t Find(std::vector<size_t>& parent, size_t x) {
  while (parent[x] != x) {
    parent[x] = parent[parent[x]];
    x = parent[x];
  }
  return x;
}

}  // namespace

std::string NormaliseForVariants(std::string_view text) {
  const std::string lower = LowerText(text);
  std::string collapsed;
  collapsed.reserve(lower.size());
  bool in_space = false;
  for (size_t pos = 0; pos < lower.size();) {
    const core::DecodedChar d = core::DecodeUtf8(lower, pos);
    if (IsWhiteSpace(d.ch)) {
      if (!in_space) collapsed += ' ';
      in_space = true;
    } else {
      collapsed.append(lower, pos, d.len);
      in_space = false;
    }
    pos += d.len;
  }
  const size_t begin = collapsed.find_first_not_of(kEndPunctuation);
  if (begin == std::string::npos) return "";
  const size_t end = collapsed.find_last_not_of(kEndPunctuation);
  return collapsed.substr(begin, end + 1 - begin);
}

VariantResult Variants(std::span<const std::string_view> values) {
  // normalised form -> spelling -> count (both in byte order)
  std::map<std::string, std::map<std::string_view, int64_t>> groups;
  // Counted by spelling first: a column holds far fewer spellings than rows.
  absl::flat_hash_map<std::string_view, int64_t> counts;
  for (std::string_view v : values) ++counts[v];
  for (const auto& [v, count] : counts) groups[NormaliseForVariants(v)][v] += count;
  VariantResult out;
  int64_t group_count = 0, rows_to_change = 0;
  nlohmann::json examples = nlohmann::json::array();
  std::vector<int64_t> example_rows;
  for (const auto& [norm, spellings] : groups) {
    if (spellings.size() < 2) continue;
    std::vector<std::pair<std::string_view, int64_t>> ordered(spellings.begin(), spellings.end());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& x, const auto& y) { return x.second > y.second; });
    const std::string keep(ordered[0].first);
    int64_t rows = ordered[0].second;
    nlohmann::json listed = nlohmann::json::array();
    for (size_t idx = 1; idx < ordered.size(); ++idx) {
      out.mapping[std::string(ordered[idx].first)] = keep;
      rows_to_change += ordered[idx].second;
      rows += ordered[idx].second;
      if (listed.size() < kMaxVariantsListed) listed.push_back(std::string(ordered[idx].first));
    }
    if (group_count < static_cast<int64_t>(kMaxVariantExamples)) {
      examples.push_back({{"keep", keep}, {"variants", std::move(listed)}, {"rows", rows}});
    }
    ++group_count;
  }
  std::stable_sort(
      examples.begin(), examples.end(),
      [](const nlohmann::json& x, const nlohmann::json& y) { return x["rows"] > y["rows"]; });
  out.summary = {{"groups", group_count},
                 {"rows_to_change", rows_to_change},
                 {"examples", std::move(examples)}};
  return out;
}

std::string FuzzyNorm(std::string_view text) {
  const std::string folded = FoldCase(text);
  std::string spaced;
  spaced.reserve(folded.size());
  for (size_t pos = 0; pos < folded.size();) {
    const core::DecodedChar d = core::DecodeUtf8(folded, pos);
    if (IsWordChar(d.ch)) {
      spaced.append(folded, pos, d.len);
    } else {
      spaced += ' ';
    }
    pos += d.len;
  }
  return Join(SplitWords(spaced));
}

FuzzyCoreOf FuzzyCore(std::string_view text) {
  const std::string folded = FoldCase(text);
  std::string spaced;
  for (size_t pos = 0; pos < folded.size();) {
    const core::DecodedChar d = core::DecodeUtf8(folded, pos);
    if (IsWordChar(d.ch) || IsSpaceChar(d.ch) || d.ch == '&') {
      spaced.append(folded, pos, d.len);
    } else {
      spaced += ' ';
    }
    pos += d.len;
  }
  const std::vector<std::string> words = SplitWords(spaced);
  std::vector<std::string> kept;
  for (const std::string& w : words) {
    if (std::find(std::begin(kStopWords), std::end(kStopWords), w) == std::end(kStopWords))
      kept.push_back(w);
  }
  FuzzyCoreOf out;
  out.core = Join(kept.empty() ? words : kept);
  bool in_run = false;
  for (size_t pos = 0; pos < text.size();) {
    const core::DecodedChar d = core::DecodeUtf8(text, pos);
    if (DigitVal(d.ch) >= 0) {
      if (!in_run && !out.digits.empty()) out.digits += '\0';
      out.digits.append(text.substr(pos, d.len));
      in_run = true;
    } else {
      in_run = false;
    }
    pos += d.len;
  }
  return out;
}

SeqIndex::SeqIndex(std::u32string_view text) : text_(text) {
  for (size_t pos = 0; pos < text.size(); ++pos) positions_[text[pos]].push_back(pos);
  popular_above_ = text.size() >= kPopularFrom ? text.size() / 100 + 1 : text.size();
  for (const auto& [c, at] : positions_) counts_.emplace_back(c, at.size());
  std::sort(counts_.begin(), counts_.end());
}

size_t SeqIndex::SharedChars(const SeqIndex& other) const {
  size_t shared = 0;
  auto mine = counts_.begin();
  auto theirs = other.counts_.begin();
  while (mine != counts_.end() && theirs != other.counts_.end()) {
    if (mine->first < theirs->first) {
      ++mine;
    } else if (theirs->first < mine->first) {
      ++theirs;
    } else {
      shared += std::min(mine->second, theirs->second);
      ++mine;
      ++theirs;
    }
  }
  return shared;
}

const std::vector<size_t>* SeqIndex::Find(char32_t c) const {
  const auto found = positions_.find(c);
  if (found == positions_.end() || found->second.size() > popular_above_) return nullptr;
  return &found->second;
}

size_t MatchingChars(std::u32string_view a, std::u32string_view b) {
  return MatchedChars(SeqIndex(a), SeqIndex(b), 0.0);
}

double SeqRatio(std::u32string_view a, std::u32string_view b) {
  if (a.empty() && b.empty()) return 1.0;
  return RatioOf(MatchingChars(a, b), a.size() + b.size());
}

bool RatioAtLeast(const SeqIndex& a, const SeqIndex& b, double min_ratio) {
  const size_t total = a.text().size() + b.text().size();
  if (total == 0) return 1.0 >= min_ratio;
  // Matched characters are shared characters, so the shared count bounds the ratio cheaply.
  if (RatioOf(a.SharedChars(b), total) < min_ratio) return false;
  return RatioOf(MatchedChars(a, b, min_ratio), total) >= min_ratio;
}

std::vector<FuzzyGroup> FuzzyGroups(std::span<const std::string_view> values) {
  // Distinct values with counts, in first-appearance order.
  absl::flat_hash_map<std::string_view, size_t> value_index;
  std::vector<std::pair<std::string_view, int64_t>> counted;
  for (std::string_view v : values) {
    auto [it, inserted] = value_index.try_emplace(v, counted.size());
    if (inserted) counted.emplace_back(v, 0);
    ++counted[it->second].second;
  }
  struct Norm {
    std::vector<size_t> values;  // into counted
    std::u32string core;
    std::string digits;
  };
  absl::flat_hash_map<std::string, size_t> norm_index;
  std::vector<Norm> norms;
  for (size_t idx = 0; idx < counted.size(); ++idx) {
    auto [it, inserted] = norm_index.try_emplace(FuzzyNorm(counted[idx].first), norms.size());
    if (inserted) norms.emplace_back();
    norms[it->second].values.push_back(idx);
  }
  // Blocks by the first characters of each norm's core.
  absl::flat_hash_map<std::u32string, size_t> block_index;
  std::vector<std::vector<size_t>> blocks;
  for (size_t n = 0; n < norms.size(); ++n) {
    size_t rep = norms[n].values[0];
    for (size_t v : norms[n].values) {
      if (counted[v].second > counted[rep].second) rep = v;
    }
    FuzzyCoreOf c = FuzzyCore(counted[rep].first);
    norms[n].core = ToChars(c.core);
    norms[n].digits = std::move(c.digits);
    auto [it, inserted] =
        block_index.try_emplace(norms[n].core.substr(0, kBlockChars), blocks.size());
    if (inserted) blocks.emplace_back();
    blocks[it->second].push_back(n);
  }
  std::vector<size_t> parent(norms.size());
  std::iota(parent.begin(), parent.end(), 0);
  // Each norm's index is made once, the first time it is compared.
  std::vector<std::optional<SeqIndex>> indexes(norms.size());
  auto index_of = [&](size_t n) -> const SeqIndex& {
    if (!indexes[n]) indexes[n].emplace(norms[n].core);
    return *indexes[n];
  };
  for (const std::vector<size_t>& block : blocks) {
    const size_t compared = std::min(block.size(), kMaxBlockNorms);
    for (size_t x = 0; x < compared; ++x) {
      for (size_t y = x + 1; y < compared; ++y) {
        const Norm& first = norms[block[x]];
        const Norm& later = norms[block[y]];
        if (first.digits != later.digits) continue;
        if (first.core != later.core &&
            !RatioAtLeast(index_of(block[x]), index_of(block[y]), kMinRatio))
          continue;
        const size_t root_first = Find(parent, block[x]);
        const size_t root_later = Find(parent, block[y]);
        if (root_first != root_later) parent[root_first] = root_later;
      }
    }
  }
  // Groups by root, in the order of their first norms.
  absl::flat_hash_map<size_t, size_t> group_of_root;
  std::vector<std::vector<size_t>> grouped;
  for (size_t n = 0; n < norms.size(); ++n) {
    auto [it, inserted] = group_of_root.try_emplace(Find(parent, n), grouped.size());
    if (inserted) grouped.emplace_back();
    grouped[it->second].push_back(n);
  }
  std::vector<FuzzyGroup> out;
  for (const std::vector<size_t>& members : grouped) {
    if (members.size() < 2) continue;
    std::vector<size_t> group_values;
    for (size_t n : members)
      group_values.insert(group_values.end(), norms[n].values.begin(), norms[n].values.end());
    size_t keep = group_values[0];
    FuzzyGroup g;
    for (size_t v : group_values) {
      if (counted[v].second > counted[keep].second) keep = v;
      g.rows += counted[v].second;
    }
    g.keep = std::string(counted[keep].first);
    for (size_t v : group_values) {
      if (v == keep) continue;
      if (g.variants.size() < kMaxFuzzyVariants) g.variants.emplace_back(counted[v].first);
      g.mapping[std::string(counted[v].first)] = g.keep;
    }
    out.push_back(std::move(g));
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const FuzzyGroup& x, const FuzzyGroup& y) { return x.rows > y.rows; });
  if (out.size() > kMaxFuzzyGroups) out.resize(kMaxFuzzyGroups);
  return out;
}

}  // namespace ks::files::quality
