// File: detect/model.h
//
// Bigram models and the statistical ranking of candidate encodings.
//
// A model is a 256 x 256 table of byte-pair weights (0-255) trained on text
// of one language in one encoding, keyed "lang/encoding" ("en/cp1252"). The
// models ship embedded as "chardet/models/models.bin":
//
//   "CMD2", uint32 count, then per model: uint32 key length, the key, the
//   norm (IEEE-754 double) of its table; then one zlib stream holding the
//   count x 65,536 table bytes in header order. Integers are big-endian;
//   keys are in ascending byte order.
//
// and beside it "chardet/models/pairweights.bin", 65,536 bytes: the weight of
// each byte pair (an inverse document frequency over the models, 1-255).
// tools/chardet_train/train.py makes both.
//
// A sample is ranked by the cosine between its pair profile (pair counts,
// each occurrence weighted by the pair weight) and each candidate's models;
// an encoding's score is that of its best-matching language. The models load
// once, on first use, and are then shared read-only by every thread. Damage
// to the embedded files is a fault of the program: it throws
// ks::Internal("encprobe: corrupt models.bin...").

#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/readers/chardet/registry.h"

namespace ks::chardet {

// One ranked candidate.
struct Result {
  std::string enc;   // registry name
  double conf = 0;   // larger is better
  std::string lang;  // language of the best model; may be empty

  bool operator==(const Result&) const = default;
};

struct ModelVariant {
  std::string lang;
  std::string key;
  const uint8_t* table = nullptr;  // 65,536 entries in the shared buffer
  double norm = 0;
  std::array<uint8_t, 256> rowmax{};
};

struct ModelSet {
  std::vector<uint8_t> buffer;  // every table, back to back
  std::vector<ModelVariant> models;
  // Encoding name -> its models in file order. Also reachable under the
  // registry name of an encoding when that differs.
  std::map<std::string, std::vector<const ModelVariant*>, std::less<>> index;

  // The models of an encoding, or nullptr.
  const std::vector<const ModelVariant*>* Find(std::string_view encoding) const;
};

// Parses a models file. Throws ks::Internal on damage.
std::unique_ptr<ModelSet> ParseModels(std::string_view file);

// The embedded models, loaded on the first call.
const ModelSet& GetModels();

// The embedded pair-weight table (65,536 entries).
const uint8_t* PairWeights();

struct BigramProfile {
  std::vector<uint32_t> nonzero;  // pair indexes, in order of first occurrence
  std::vector<int64_t> values;    // accumulated weight of each pair
  double input_norm = 0;
  std::array<int64_t, 256> row_freq{};
  std::vector<uint8_t> nonzero_rows;  // ascending
  // The pairs and values again, ordered by pair index: scoring walks a
  // model's table in address order.
  std::vector<std::pair<uint32_t, int64_t>> by_index;
};

// The weighted pair counts of a sample; runs of one white-space byte do not count.
BigramProfile NewBigramProfile(std::string_view sample);

// A profile of the given pairs and weights; pairs with weight 0 are left out.
// REQUIRES: equal lengths, indexes below 65,536.
BigramProfile ProfileFromWeighted(const std::vector<uint32_t>& pairs,
                                  const std::vector<int64_t>& weights);

// The cosine of the profile against the model's table, in [0, 1].
double ScoreWithProfile(const BigramProfile& profile, const ModelVariant& model);

// The best model of an encoding: (language, score); ("", 0) when none scores.
std::pair<std::string, double> ScoreBestLanguage(std::string_view encoding,
                                                 const BigramProfile& profile);

// Ranks candidates on a sample, highest confidence first; candidates without
// models or with score 0 are left out.
std::vector<Result> ScoreCandidates(std::string_view sample,
                                    const std::vector<const EncodingInfo*>& candidates);

// The pruned exact ranking over a profile, in candidate order (unsorted).
std::vector<Result> ScorePruned(const std::vector<const EncodingInfo*>& candidates,
                                const BigramProfile& profile);

// Stable sort by confidence, highest first.
void SortByConfDesc(std::vector<Result>& results);

}  // namespace ks::chardet
