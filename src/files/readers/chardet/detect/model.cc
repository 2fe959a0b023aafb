#include "files/readers/chardet/detect/model.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "base/embedded.h"
#include "base/errors.h"

namespace ks::chardet {
namespace {

constexpr size_t kTableSize = 65536;
constexpr size_t kPrunedMinPairs = 64;
constexpr double kPruneMargin = 0.02 + 2 * 0.005;
constexpr double kWeakLeader = 0.2;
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
    const uint64_t hi = U32();
    const uint64_t bits = hi << 32 | U32();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  std::string_view Take(size_t n) {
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

void Inflate(std::string_view stream, std::vector<uint8_t>& out) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) Corrupt(z.msg != nullptr ? z.msg : "inflateInit failed");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  const std::string msg = z.msg != nullptr ? z.msg : "";
  const bool full = z.avail_out == 0;
  inflateEnd(&z);
  if (full && (rc == Z_STREAM_END || rc == Z_OK || rc == Z_BUF_ERROR)) return;
  if (rc == Z_STREAM_END || rc == Z_BUF_ERROR) Corrupt("unexpected EOF");
  Corrupt(msg.empty() ? "bad stream" : msg);
}

int64_t Score(const BigramProfile& profile, const ModelVariant& model) {
  int64_t dot = 0;
  for (const auto& [pair, value] : profile.by_index) {
    dot += static_cast<int64_t>(model.table[pair]) * value;
  }
  return dot;
}

void Finish(BigramProfile& p) {
  int64_t sum_sq = 0;
  for (size_t k = 0; k < p.nonzero.size(); ++k) {
    p.row_freq[p.nonzero[k] >> 8] += p.values[k];
    sum_sq += p.values[k] * p.values[k];
  }
  p.input_norm = std::sqrt(static_cast<double>(sum_sq));
  p.by_index.reserve(p.nonzero.size());
  for (size_t k = 0; k < p.nonzero.size(); ++k) p.by_index.emplace_back(p.nonzero[k], p.values[k]);
  std::sort(p.by_index.begin(), p.by_index.end());
  for (int r = 0; r < 256; ++r) {
    if (p.row_freq[static_cast<size_t>(r)] != 0) p.nonzero_rows.push_back(static_cast<uint8_t>(r));
  }
}

bool IsWhiteRepeat(uint8_t a, uint8_t b) {
  return a == b && (a == 0x20 || (a >= 0x09 && a <= 0x0D) || a == 0xA0);
}

}  // namespace

const std::vector<const ModelVariant*>* ModelSet::Find(std::string_view encoding) const {
  const auto it = index.find(encoding);
  return it == index.end() ? nullptr : &it->second;
}

std::unique_ptr<ModelSet> ParseModels(std::string_view file) {
  if (file.size() < 4 || file.substr(0, 4) != "CMD2") Corrupt();
  Reader r(file);
  r.Take(4);
  const uint32_t count = r.U32();
  // Each header takes at least 12 bytes: a count beyond that is damage, and
  // checking it first bounds the table buffer.
  if (count > file.size() / 12) Corrupt();
  auto set = std::make_unique<ModelSet>();
  set->models.resize(count);
  for (ModelVariant& m : set->models) {
    const uint32_t key_len = r.U32();
    m.key = std::string(r.Take(key_len));
    m.norm = r.F64();
  }
  set->buffer.resize(static_cast<size_t>(count) * kTableSize);
  Inflate(r.Rest(), set->buffer);

  std::vector<std::string> encodings;
  for (size_t j = 0; j < count; ++j) {
    ModelVariant& m = set->models[j];
    m.table = set->buffer.data() + j * kTableSize;
    for (size_t row = 0; row < 256; ++row) {
      m.rowmax[row] = *std::max_element(m.table + row * 256, m.table + row * 256 + 256);
    }
    const size_t slash = m.key.find('/');
    m.lang = m.key.substr(0, slash);
    const std::string enc = slash == std::string::npos ? "" : m.key.substr(slash + 1);
    auto& list = set->index[enc];
    if (list.empty()) encodings.push_back(enc);
    list.push_back(&m);
  }
  for (const std::string& enc : encodings) {
    const std::string canonical = LookupEncoding(enc);
    if (!canonical.empty() && !set->index.contains(canonical)) {
      set->index[canonical] = set->index[enc];
    }
  }
  return set;
}

const ModelSet& GetModels() {
  static const ModelSet* const models = [] {
    const std::optional<std::string_view> file = ks::Embedded(kModelsPath);
    if (!file) Corrupt();
    return ParseModels(*file).release();
  }();
  return *models;
}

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
  for (size_t i = 0; i + 1 < sample.size(); ++i) {
    const auto a = static_cast<uint8_t>(sample[i]);
    const auto b = static_cast<uint8_t>(sample[i + 1]);
    if (IsWhiteRepeat(a, b)) continue;
    const uint32_t pair = static_cast<uint32_t>(a) << 8 | b;
    if (counts[pair] == 0) p.nonzero.push_back(pair);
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
    if (s > best_score) {
      best = m;
      best_score = s;
    }
  }
  return best == nullptr ? std::pair<std::string, double>{"", 0}
                         : std::pair<std::string, double>{best->lang, best_score};
}

void SortByConfDesc(std::vector<Result>& results) {
  std::stable_sort(results.begin(), results.end(),
                   [](const Result& a, const Result& b) { return a.conf > b.conf; });
}

std::vector<Result> ScoreCandidates(std::string_view sample,
                                    const std::vector<const EncodingInfo*>& candidates) {
  if (sample.empty() || candidates.empty()) return {};
  const BigramProfile profile = NewBigramProfile(sample);
  if (profile.input_norm == 0) return {};
  std::vector<Result> results;
  if (profile.nonzero.size() >= kPrunedMinPairs) {
    results = ScorePruned(candidates, profile);
  } else {
    for (const EncodingInfo* info : candidates) {
      auto [lang, score] = ScoreBestLanguage(info->name, profile);
      if (score > 0) results.push_back({std::string(info->name), score, std::move(lang)});
    }
  }
  SortByConfDesc(results);
  return results;
}

namespace {

// The state of one pruned ranking.
class PrunedRanking {
 public:
  explicit PrunedRanking(const BigramProfile& profile) : profile_(profile) {}

  void Record(std::string_view enc, const ModelVariant& m, size_t vi) {
    const double s = ScoreWithProfile(profile_, m);
    auto it = best_.find(enc);
    if (it == best_.end()) {
      it = best_.emplace(std::string(enc), Best{}).first;
    } else if (s < it->second.score || (s == it->second.score && vi >= it->second.vi)) {
      return;
    }
    it->second = Best{s, m.lang, vi};
    if (leader_ == enc) {
      leader_score_ = s;
    } else if (s > leader_score_) {
      runner_up_ = leader_score_;
      leader_ = std::string(enc);
      leader_score_ = s;
    } else if (s > runner_up_) {
      runner_up_ = s;
    }
  }

  double Threshold() const {
    double t = runner_up_ - kPruneMargin;
    if (leader_score_ < kWeakLeader) t = std::min(t, leader_score_ / 2);
    return t;
  }

  // Encodings recorded with a best of at least `t`.
  bool AnyAtLeast(double t, std::initializer_list<std::string_view> names) const {
    for (std::string_view name : names) {
      const auto it = best_.find(name);
      if (it != best_.end() && it->second.score >= t) return true;
    }
    return false;
  }

  std::vector<Result> Results(const std::vector<const EncodingInfo*>& candidates) const {
    std::vector<Result> out;
    for (const EncodingInfo* info : candidates) {
      const auto it = best_.find(info->name);
      if (it != best_.end() && it->second.score > 0) {
        out.push_back({std::string(info->name), it->second.score, it->second.lang});
      }
    }
    return out;
  }

 private:
  struct Best {
    double score = 0;
    std::string lang;
    size_t vi = 0;
  };
  const BigramProfile& profile_;
  std::map<std::string, Best, std::less<>> best_;
  std::string leader_;
  double leader_score_ = 0;
  double runner_up_ = 0;
};

}  // namespace

std::vector<Result> ScorePruned(const std::vector<const EncodingInfo*>& candidates,
                                const BigramProfile& profile) {
  const ModelSet& models = GetModels();
  struct SingleByteEntry {
    double ub;
    size_t vi;
    std::string_view enc;
    const ModelVariant* v;
  };
  PrunedRanking ranking(profile);
  std::vector<SingleByteEntry> single;
  for (const EncodingInfo* info : candidates) {
    const auto* list = models.Find(info->name);
    if (list == nullptr) continue;
    for (size_t vi = 0; vi < list->size(); ++vi) {
      const ModelVariant* m = (*list)[vi];
      if (info->multibyte) {
        ranking.Record(info->name, *m, vi);  // multibyte models are always scored
        continue;
      }
      double ub = 0;
      if (m->norm > 0) {
        int64_t bound = 0;
        for (uint8_t r : profile.nonzero_rows) {
          bound += static_cast<int64_t>(m->rowmax[r]) * profile.row_freq[r];
        }
        ub = static_cast<double>(bound) / (profile.input_norm * m->norm);
      }
      single.push_back({ub, vi, info->name, m});
    }
  }
  std::stable_sort(single.begin(), single.end(),
                   [](const SingleByteEntry& a, const SingleByteEntry& b) { return a.ub > b.ub; });
  for (const SingleByteEntry& e : single) {
    if (ranking.Threshold() > e.ub) break;
    ranking.Record(e.enc, *e.v, e.vi);
  }
  // The post-processing rules compare niche Latin pages with the mainstream
  // ones, and KOI8-R with KOI8-T: make sure both sides are scored.
  const double t = ranking.Threshold();
  const bool niche =
      ranking.AnyAtLeast(t, {"iso8859-10", "iso8859-14", "cp1254", "hp-roman8"});
  const bool koi8r = ranking.AnyAtLeast(t, {"koi8-r"});
  if (niche || koi8r) {
    for (const EncodingInfo* info : candidates) {
      const bool wanted = (niche && (info->name == "iso8859-1" || info->name == "iso8859-15" ||
                                     info->name == "cp1252")) ||
                          (koi8r && info->name == "koi8-t");
      if (!wanted) continue;
      const auto* list = models.Find(info->name);
      if (list == nullptr) continue;
      for (size_t vi = 0; vi < list->size(); ++vi) ranking.Record(info->name, *(*list)[vi], vi);
    }
  }
  return ranking.Results(candidates);
}

}  // namespace ks::chardet
