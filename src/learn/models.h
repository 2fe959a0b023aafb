// File: learn/models.h
//
// What the learner knows about embedding models: the bare form of a model name, the key that
// names a model's vector space (stored with every verified answer's vector and prefixing every
// cache key), the text prefix some models want, and the table of calibrated thresholds per
// model. The table is fixed and only read; safe from any thread.
//
// Example:
//   BareModel(" models/gemini-embedding-001 ");  // "gemini-embedding-001"
//   Calibrated("gemini-embedding-001");           // {0.87, 0.82}
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "llm/model.h"

namespace ks::learn {

// Least similarities by meaning: to match a verified answer, and to offer it as an example.
struct Thresholds {
  double match = 0;
  double example = 0;
};

// Trimmed; a leading "models/" and a trailing ":latest" taken off when at least 7 bytes stay.
std::string BareModel(std::string_view model);

// "<provider>/<model>", or the model alone when the embedder names no provider.
std::string EmbedKey(const llm::Embedder& embedder);

// "search_query: " for the nomic-embed models, else "".
std::string_view EmbedPrefixFor(std::string_view model);

// The calibrated pair of a model, or none when it was never measured.
std::optional<Thresholds> Calibrated(std::string_view model);

}  // namespace ks::learn
