// File: brief/measure.h
//
// The measure a source brief reports on: the dictionary's main measure when one is marked,
// else the sum people ask about most often (when asked often enough and on a dated table),
// else the vocabulary's own guess. Reads the stored answers once; otherwise pure.
//
// Example:
//   std::optional<answer::MainMeasureOf> chosen = BriefMeasure(vocab, RecentChoices(store, id));
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "answer/assembly/templates.h"
#include "answer/vocab.h"

namespace ks::store {
class Store;
}

namespace ks::brief {

// The stored choices of the source's last 500 good answers, newest first.
std::vector<std::string> RecentChoices(store::Store& store, int64_t source_id);

// The table and measure to brief on, given the stored choices of recent good answers (newest
// first); nullopt when there is none.
std::optional<answer::MainMeasureOf> BriefMeasure(const answer::Vocab& vocab,
                                                  const std::vector<std::string>& recent);

}  // namespace ks::brief
