/*
 * Scores how well a sample fits each candidate encoding by comparing its byte pairs with trained
 * models. ParseModels turns the embedded file into one index, ordered by pair and then by model,
 * which GetModels builds on first use and shares from then on. A sample becomes a BigramProfile of
 * weighted pair counts, and the scorers set that profile against the models of each encoding,
 * keeping the best language. Most scores are cosines; pairs taken from inside words are rated by
 * familiarity instead.
 */
#include "files/readers/chardet/detect/model.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>

#include "base/embedded.h"
#include "base/errors.h"

namespace ks::chardet {
namespace {

// One slot for each pair of bytes, the first byte in the high half: "ab" is 0x6162, slot 24,930.
constexpr size_t kTableSize = 65536;
constexpr std::string_view kModelsPath = "chardet/models/models.bin";
constexpr std::string_view kWeightsPath = "chardet/models/pairweights.bin";
constexpr std::string_view kCorrupt = "encprobe: corrupt models.bin";

[[noreturn]] void Corrupt(std::string_view detail = {}) {
  std::string message(kCorrupt);
  if (!detail.empty()) {
    message += ": ";
    message += detail;
  }
  throw ks::Internal(message);
}

// A big-endian cursor over the model file. Reading past the end throws through Corrupt, so callers
// need no length checks of their own.
class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}

  uint32_t U32() {
    const std::string_view b = Take(4);
    return static_cast<uint32_t>(static_cast<uint8_t>(b[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[3]));
  }
  double F64() {
    // The high word is read in a statement of its own: two U32 calls in one expression could run
    // in either order.
    const uint64_t hi = U32();
    const uint64_t bits = hi << 32 | U32();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  std::string_view Take(size_t n) {
    // pos_ never passes the end, so the subtraction cannot wrap.
    if (n > data_.size() - pos_) Corrupt();
    const std::string_view out = data_.substr(pos_, n);
    pos_ += n;
    return out;
  }
  std::string_view Rest() const { return data_.substr(pos_); }

 private:
  std::string_view data_;
  size_t pos_ = 0;
};

// Owns an inflate stream.
class Inflater {
 public:
  // Keeps a pointer into `stream` rather than a copy: the bytes must outlive the Inflater. The
  // const_cast is for zlib's field type; inflate does not write to its input.
  explicit Inflater(std::string_view stream) {
    if (inflateInit(&z_) != Z_OK) Corrupt(z_.msg != nullptr ? z_.msg : "inflateInit failed");
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    z_.avail_in = static_cast<uInt>(stream.size());
  }
  ~Inflater() { inflateEnd(&z_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Fills `out` whole from the stream.
  void Read(std::vector<uint8_t>& out) {
    // The stream keeps its place between calls, so successive reads take consecutive sections. An
    // empty `out` returns without touching it.
    z_.next_out = out.data();
    z_.avail_out = static_cast<uInt>(out.size());
    while (z_.avail_out > 0) {
      const int rc = inflate(&z_, Z_NO_FLUSH);
      if (rc == Z_OK && z_.avail_out == 0) return;
      if (rc == Z_OK) continue;
      // No more output can come. That is fine when `out` is full, and a truncated stream
      // otherwise.
      if (rc == Z_STREAM_END || rc == Z_BUF_ERROR) {
        if (z_.avail_out == 0) return;
        Corrupt("unexpected EOF");
      }
      Corrupt(z_.msg != nullptr ? z_.msg : "bad stream");
    }
  }

 private:
  z_stream z_{};
};

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Reads the entries of `count` models from the stream into the pair index:
// the entry count of every pair, then the model indexes, then the values.
void ReadEntries(std::string_view stream, size_t count, PairIndex& pairs) {
  Inflater inflater(stream);
  std::vector<uint8_t> counts(2 * kTableSize);
  inflater.Read(counts);
  // Row p spans row_start[p] up to, but not including, row_start[p + 1]. Counts of 2, 0 and 3 give
  // starts of 0, 2, 2 and 5; the extra last slot closes the final row.
  pairs.row_start.assign(kTableSize + 1, 0);
  for (size_t p = 0; p < kTableSize; ++p) {
    const uint16_t n = Be16(counts.data() + 2 * p);
    // A model appears at most once in a row, so no row can be longer than the number of models.
    // This also bounds the allocations below.
    if (n > count) Corrupt();
    pairs.row_start[p + 1] = pairs.row_start[p] + n;
  }
  const size_t entries = pairs.row_start[kTableSize];
  std::vector<uint8_t> indexes(2 * entries);
  inflater.Read(indexes);
  pairs.value.resize(entries);
  inflater.Read(pairs.value);
  pairs.model.resize(entries);
  for (size_t p = 0; p < kTableSize; ++p) {
    for (uint32_t e = pairs.row_start[p]; e < pairs.row_start[p + 1]; ++e) {
      pairs.model[e] = Be16(indexes.data() + 2 * e);
      // Lookups search a row: its models must ascend and exist.
      const bool ascending = e == pairs.row_start[p] || pairs.model[e - 1] < pairs.model[e];
      // A stored zero is refused because PairIndex::Value returns 0 for an absent entry.
      if (pairs.model[e] >= count || !ascending || pairs.value[e] == 0) Corrupt();
    }
  }
}

int64_t Score(const BigramProfile& profile, const ModelVariant& model) {
  int64_t dot = 0;
  for (const auto& [pair, value] : profile.by_index) {
    dot += static_cast<int64_t>(model.At(pair)) * value;
  }
  return dot;
}

// Expects `nonzero` and `values` to run in parallel, and derives the rest: values 3 and 4 give a
// norm of 5. An empty profile gets norm 0, which the cosine scorers take as nothing to score.
// Sorting makes later walks go through the pair table in ascending order.
void Finish(BigramProfile& p) {
  int64_t sum_sq = 0;
  for (int64_t v : p.values) sum_sq += v * v;
  p.input_norm = std::sqrt(static_cast<double>(sum_sq));
  p.by_index.reserve(p.nonzero.size());
  for (size_t k = 0; k < p.nonzero.size(); ++k) p.by_index.emplace_back(p.nonzero[k], p.values[k]);
  std::sort(p.by_index.begin(), p.by_index.end());
}

// Runs of one blank byte, such as indentation, say nothing about the encoding and would swamp the
// counts. A CR followed by LF is not a repeat and still counts.
bool IsWhiteRepeat(uint8_t a, uint8_t b) {
  return a == b && (a == 0x20 || (a >= 0x09 && a <= 0x0D) || a == 0xA0);
}

}  // namespace

// A binary search within the pair's row, relying on the ascending order that ReadEntries enforces.
// `model` and `value` are parallel, so the position found in one serves for the other.
uint8_t PairIndex::Value(size_t model_index, uint32_t pair) const {
  if (pair + 1 >= row_start.size()) return 0;
  const auto first = model.begin() + row_start[pair];
  const auto last = model.begin() + row_start[pair + 1];
  const auto it = std::lower_bound(first, last, model_index);
  return it != last && *it == model_index ? value[static_cast<size_t>(it - model.begin())] : 0;
}

// An entry of the registry itself is looked up by its position, without comparing names. A copy
// held elsewhere lies outside the registry's memory and goes through Find. Either way the result
// may be null.
const std::vector<const ModelVariant*>* ModelSet::Of(const EncodingInfo& info) const {
  const std::vector<EncodingInfo>& registry = Registry();
  const std::less<const EncodingInfo*> before;  // a total order, unlike <
  if (before(&info, registry.data()) || !before(&info, registry.data() + registry.size())) {
    return Find(info.name);
  }
  return by_registry[static_cast<size_t>(&info - registry.data())];
}

const std::vector<const ModelVariant*>* ModelSet::Find(std::string_view encoding) const {
  const auto it = index.find(encoding);
  return it == index.end() ? nullptr : &it->second;
}

std::unique_ptr<ModelSet> ParseModels(std::string_view file) {
  if (file.size() < 4 || file.substr(0, 4) != "CMD3") Corrupt();
  Reader r(file);
  r.Take(4);
  const uint32_t count = r.U32();
  // Each header takes at least 12 bytes: a count beyond that is damage, and
  // checking it first bounds the header list.
  if (count > file.size() / 12) Corrupt();
  // Built on the heap and handed over by pointer, because the models point to `pairs` inside the
  // set and the lists point to the models.
  auto set = std::make_unique<ModelSet>();
  // Sized once: the lists below hold addresses of these elements, which growing the vector would
  // invalidate.
  set->models.resize(count);
  for (ModelVariant& m : set->models) {
    const uint32_t key_len = r.U32();
    m.key = std::string(r.Take(key_len));
    m.norm = r.F64();
  }
  ReadEntries(r.Rest(), count, set->pairs);

  std::vector<std::string> encodings;
  for (size_t j = 0; j < count; ++j) {
    ModelVariant& m = set->models[j];
    m.index = j;
    m.pairs = &set->pairs;
    // A key of the form ru/koi8-r splits into language ru and encoding koi8-r. Without a slash the
    // whole key is the language and the encoding is empty.
    const size_t slash = m.key.find('/');
    m.lang = m.key.substr(0, slash);
    const std::string enc = slash == std::string::npos ? "" : m.key.substr(slash + 1);
    auto& list = set->index[enc];
    if (list.empty()) encodings.push_back(enc);
    list.push_back(&m);
  }
  // Files the models under the registry's name too, when the file uses another one. A list already
  // present under that name is kept. The loop runs over a separate vector because it adds to the
  // index.
  for (const std::string& enc : encodings) {
    const std::string canonical = LookupEncoding(enc);
    if (!canonical.empty() && !set->index.contains(canonical)) {
      set->index[canonical] = set->index[enc];
    }
  }
  // Must come last: these are pointers to lists inside `index`, looked up after the canonical
  // names are in.
  for (const EncodingInfo& info : Registry()) set->by_registry.push_back(set->Find(info.name));
  return set;
}

// The set is never freed, so references to it stay valid until the process ends. Initialisation of
// the static is thread-safe, and if parsing throws, the next call tries again.
const ModelSet& GetModels() {
  static const ModelSet* const models = [] {
    const std::optional<std::string_view> file = ks::Embedded(kModelsPath);
    if (!file) Corrupt();
    return ParseModels(*file).release();
  }();
  return *models;
}

// Points straight into the embedded file, one byte per pair. The exact size check is what allows
// indexing it with any two bytes.
const uint8_t* PairWeights() {
  static const uint8_t* const weights = [] {
    const std::optional<std::string_view> file = ks::Embedded(kWeightsPath);
    if (!file || file->size() != kTableSize) {
      throw ks::Internal("encprobe: corrupt pair-weight table");
    }
    return reinterpret_cast<const uint8_t*>(file->data());
  }();
  return weights;
}

BigramProfile NewBigramProfile(std::string_view sample) {
  BigramProfile p;
  if (sample.size() < 2) return p;
  const uint8_t* weights = PairWeights();
  // One dense scratch array per thread, cleared after use through the list
  // of pairs touched: a fresh 256 KB array per call costs page faults.
  thread_local std::vector<int32_t> scratch(kTableSize, 0);
  std::vector<int32_t>& counts = scratch;
  // Pairs overlap: "abc" gives "ab" and "bc".
  for (size_t i = 0; i + 1 < sample.size(); ++i) {
    const auto a = static_cast<uint8_t>(sample[i]);
    const auto b = static_cast<uint8_t>(sample[i + 1]);
    if (IsWhiteRepeat(a, b)) continue;
    const uint32_t pair = static_cast<uint32_t>(a) << 8 | b;
    if (counts[pair] == 0) p.nonzero.push_back(pair);
    // A weight is at most 255, so 200,000 bytes add up to at most 51 million, well within int32_t.
    counts[pair] += weights[pair];
  }
  p.values.reserve(p.nonzero.size());
  for (uint32_t pair : p.nonzero) {
    p.values.push_back(counts[pair]);
    counts[pair] = 0;
  }
  Finish(p);
  return p;
}

// Reads up to the end of the shorter list and drops zero weights and pairs outside the table.
// Pairs should be distinct: 3 and 4 given separately for one pair yield a norm of 5, not the 7 of
// their sum.
BigramProfile ProfileFromWeighted(const std::vector<uint32_t>& pairs,
                                  const std::vector<int64_t>& weights) {
  BigramProfile p;
  for (size_t k = 0; k < pairs.size() && k < weights.size(); ++k) {
    if (weights[k] == 0 || pairs[k] >= kTableSize) continue;
    p.nonzero.push_back(pairs[k]);
    p.values.push_back(weights[k]);
  }
  Finish(p);
  return p;
}

// The cosine of the angle between profile and model. The model's norm comes from the file, and a
// zero norm on either side gives 0 instead of a division by zero.
double ScoreWithProfile(const BigramProfile& profile, const ModelVariant& model) {
  if (profile.input_norm == 0 || model.norm == 0) return 0;
  return static_cast<double>(Score(profile, model)) / (model.norm * profile.input_norm);
}

std::pair<std::string, double> ScoreBestLanguage(std::string_view encoding,
                                                 const BigramProfile& profile) {
  const auto* list = GetModels().Find(encoding);
  if (list == nullptr) return {"", 0};
  const ModelVariant* best = nullptr;
  double best_score = 0;
  for (const ModelVariant* m : *list) {
    const double s = ScoreWithProfile(profile, *m);
    // Strictly greater, so a tie keeps the model that comes first in the file, and a score of 0
    // names no language.
    if (s > best_score) {
      best = m;
      best_score = s;
    }
  }
  return best == nullptr ? std::pair<std::string, double>{"", 0}
                         : std::pair<std::string, double>{best->lang, best_score};
}

void SortByConfDesc(std::vector<Result>& results) {
  // A stable sort leaves candidates of equal confidence in the order the caller gave them.
  std::stable_sort(results.begin(), results.end(),
                   [](const Result& a, const Result& b) { return a.conf > b.conf; });
}

// Walks each pair's row once and adds to all models in it, instead of searching the row once per
// model. A value of 10 against entries of 3 for model 0 and 7 for model 4 adds 30 and 70. Pairs
// must lie below kTableSize, as both profile builders ensure.
std::vector<int64_t> DotWithEveryModel(const BigramProfile& profile) {
  const ModelSet& models = GetModels();
  const PairIndex& index = models.pairs;
  std::vector<int64_t> dots(models.models.size(), 0);
  for (const auto& [pair, value] : profile.by_index) {
    for (uint32_t e = index.row_start[pair]; e < index.row_start[pair + 1]; ++e) {
      dots[index.model[e]] += static_cast<int64_t>(index.value[e]) * value;
    }
  }
  return dots;
}

// Candidates without a model or a positive score are left out, so the result may be shorter than
// the list given, or empty.
std::vector<Result> ScoreCandidates(std::string_view sample,
                                    const std::vector<const EncodingInfo*>& candidates) {
  if (sample.empty() || candidates.empty()) return {};
  const BigramProfile profile = NewBigramProfile(sample);
  if (profile.input_norm == 0) return {};
  const ModelSet& models = GetModels();
  const std::vector<int64_t> dots = DotWithEveryModel(profile);
  std::vector<Result> results;
  for (const EncodingInfo* info : candidates) {
    const auto* list = models.Of(*info);
    if (list == nullptr) continue;
    const ModelVariant* best = nullptr;
    double best_score = 0;
    for (const ModelVariant* m : *list) {
      if (m->norm == 0) continue;
      // The same cosine as ScoreWithProfile, from the dot product already computed.
      const double s = static_cast<double>(dots[m->index]) / (m->norm * profile.input_norm);
      if (s > best_score) {
        best = m;
        best_score = s;
      }
    }
    if (best != nullptr) results.push_back({std::string(info->name), best_score, best->lang});
  }
  SortByConfDesc(results);
  return results;
}

namespace {

// How familiar a model finds a few pairs: their table entries against the
// largest entry, averaged with the profile's weights, in [0, 1]. Unlike the
// cosine it does not favour models that know few pairs.
double Familiarity(const BigramProfile& profile, const ModelVariant& model) {
  int64_t total = 0;
  int64_t known = 0;
  for (const auto& [pair, value] : profile.by_index) {
    total += value;
    known += static_cast<int64_t>(model.At(pair)) * value;
  }
  // 255 is the largest table entry. A pair of value 10 with entry 255 gives 1; a second pair of
  // value 10 that the model lacks brings it down to 2550 / 5100 = 0.5.
  return total == 0 ? 0 : static_cast<double>(known) / (255.0 * static_cast<double>(total));
}

std::pair<std::string, double> BestFamiliarity(std::string_view encoding,
                                               const BigramProfile& profile) {
  const auto* list = GetModels().Find(encoding);
  std::pair<std::string, double> best{"", 0};
  if (list == nullptr) return best;
  for (const ModelVariant* m : *list) {
    const double f = Familiarity(profile, *m);
    if (f > best.second) best = {m->lang, f};
  }
  return best;
}

}  // namespace

std::vector<Result> ScoreHighBytePairs(std::string_view sample,
                                       const std::vector<const EncodingInfo*>& candidates,
                                       HighBytePairs which) {
  const uint8_t* weights = PairWeights();
  const auto in_word = [](uint8_t x) { return x >= 0x80 || std::isalpha(x) != 0; };
  std::vector<uint32_t> pairs;
  std::vector<int64_t> sums;
  // Maps a pair to its place in `pairs` and `sums`, so repeats are merged and the profile gets
  // distinct pairs.
  std::map<uint32_t, size_t> slot;
  for (size_t i = 0; i + 1 < sample.size(); ++i) {
    const auto a = static_cast<uint8_t>(sample[i]);
    const auto b = static_cast<uint8_t>(sample[i + 1]);
    if (a < 0x80 && b < 0x80) continue;
    // Drops a high byte next to a space, digit or ASCII punctuation mark: 0x20 0xE9 is skipped,
    // 0x63 0xE9 is kept.
    if (which == HighBytePairs::kInWords && !(in_word(a) && in_word(b))) continue;
    const uint32_t index = static_cast<uint32_t>(a) << 8 | b;
    const auto [it, inserted] = slot.emplace(index, pairs.size());
    if (inserted) {
      pairs.push_back(index);
      sums.push_back(0);
    }
    sums[it->second] += weights[index];
  }
  const BigramProfile profile = ProfileFromWeighted(pairs, sums);
  std::vector<Result> results;
  for (const EncodingInfo* info : candidates) {
    auto [lang, score] = which == HighBytePairs::kAll ? ScoreBestLanguage(info->name, profile)
                                                      : BestFamiliarity(info->name, profile);
    // Unlike ScoreCandidates, this returns a row for every candidate, with score 0 and no language
    // when nothing matched.
    results.push_back({std::string(info->name), score, std::move(lang)});
  }
  SortByConfDesc(results);
  return results;
}

}  // namespace ks::chardet
