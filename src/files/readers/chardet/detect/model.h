// File: detect/model.h
//
// Bigram models and the statistical ranking of candidate encodings.
//
// A model is a 256 x 256 table of byte-pair weights (0-255) trained on text
// of one language in one encoding, keyed "lang/encoding" ("en/cp1252"). The
// models ship embedded as "chardet/models/models.bin":
//
//   "CMD3", uint32 count, then per model: uint32 key length, the key, the
//   norm (IEEE-754 double) of its table; then one zlib stream holding the
//   tables' nonzero entries by byte pair: 65,536 uint16 entry counts (pair
//   0x0000 first), then every entry's model index (uint16, the header's
//   order), then every entry's value (uint8, 1-255); pairs in order, model
//   indexes ascending within a pair. Integers are big-endian; keys are in
//   ascending byte order.
//
// and beside it "chardet/models/pairweights.bin", 65,536 bytes: the weight of
// each byte pair (an inverse document frequency over the models, 1-255).
// tools/chardet_train/train.py makes both.
//
// A sample is ranked by the cosine between its pair profile (pair counts,
// each occurrence weighted by the pair weight) and each candidate's models;
// an encoding's score is that of its best-matching language. The models load
// once, on first use (thread-safe; inflating 2 MB), and are then shared
// read-only by every thread. Damage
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

// The nonzero entries of every table, by byte pair: for each pair the
// models that know it, in model order, with their entries. A sample is
// scored against every model in one pass over its pairs, and the tables
// (mostly zeros) take about 2 MB together instead of 65,536 bytes each.
struct PairIndex {
  std::vector<uint32_t> row_start;  // 65,537 offsets into `model` and `value`
  std::vector<uint16_t> model;      // model index
  std::vector<uint8_t> value;       // its entry, 1-255

  // The entry of a model for a pair; 0 when the model does not know it.
  uint8_t Value(size_t model_index, uint32_t pair) const;
};

struct ModelVariant {
  std::string lang;
  std::string key;
  size_t index = 0;  // position in ModelSet::models
  double norm = 0;
  const PairIndex* pairs = nullptr;

  // The table entry of a pair (0-255).
  uint8_t At(uint32_t pair) const { return pairs->Value(index, pair); }
};

struct ModelSet {
  PairIndex pairs;
  std::vector<ModelVariant> models;
  // Encoding name -> its models in file order. Also reachable under the
  // registry name of an encoding when that differs.
  std::map<std::string, std::vector<const ModelVariant*>, std::less<>> index;

  // The models of each registry entry, in registry order (nullptr: none).
  std::vector<const std::vector<const ModelVariant*>*> by_registry;

  // The models of an encoding, or nullptr.
  const std::vector<const ModelVariant*>* Find(std::string_view encoding) const;
  // The same for a candidate, without a lookup by name for registry entries.
  const std::vector<const ModelVariant*>* Of(const EncodingInfo& info) const;
};

// Parses a models file into a ModelSet. Throws ks::Internal on damage.
std::unique_ptr<ModelSet> ParseModels(std::string_view file);

// The embedded models, loaded on the first call.
const ModelSet& GetModels();

// The embedded pair-weight table (65,536 entries).
const uint8_t* PairWeights();

struct BigramProfile {
  std::vector<uint32_t> nonzero;  // pair indexes, in order of first occurrence
  std::vector<int64_t> values;    // accumulated weight of each pair
  double input_norm = 0;
  // The pairs and values again, ordered by pair index.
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

// Ranks every candidate, in candidate order on equal scores and with score 0
// kept, on the byte pairs of the sample that hold a byte of 0x80 or above:
// the evidence of a text that is mostly ASCII, whose ASCII pairs would only
// tell its language.
// kInWords: only the pairs whose other byte is a letter or a high byte too,
// the pairs inside words (a high byte between spaces, digits or punctuation
// is most often a symbol, which tells little), each model scored by how
// familiar its table finds them (entries against the largest, 0-1) instead
// of the cosine, which favours small models when pairs are few.
enum class HighBytePairs { kAll, kInWords };
std::vector<Result> ScoreHighBytePairs(std::string_view sample,
                                       const std::vector<const EncodingInfo*>& candidates,
                                       HighBytePairs which = HighBytePairs::kAll);

// The dot product of the profile with every model's table, by model index.
std::vector<int64_t> DotWithEveryModel(const BigramProfile& profile);

// Stable sort by confidence, highest first.
void SortByConfDesc(std::vector<Result>& results);

}  // namespace ks::chardet
