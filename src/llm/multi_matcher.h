// File: llm/multi_matcher.h
//
// Finds, in one pass over a text, every place where any of a set of byte strings occurs
// (Aho-Corasick: a trie of the patterns with failure links; the root's transitions are a
// table, deeper ones a hash map, so building stays cheap for the few thousand short patterns
// of one API key). Immutable once built; safe for concurrent use.
#pragma once

#include <absl/container/flat_hash_map.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ks::llm {

class MultiMatcher {
 public:
  explicit MultiMatcher(const std::vector<std::string>& patterns);

  // The maximal runs [begin, end) of bytes that occurrences cover, in order; occurrences that
  // overlap or touch form one run.
  std::vector<std::pair<size_t, size_t>> Covered(std::string_view text) const;

 private:
  struct Node {
    int32_t fail = 0;
    uint32_t longest = 0;  // the longest pattern that ends at this node, itself or by failure
  };

  // The child of `state` by `byte`, or -1.
  int32_t Child(int32_t state, unsigned char byte) const;
  void Link(const std::vector<std::pair<int32_t, unsigned char>>& parent,
            const std::vector<uint32_t>& depth);

  std::array<int32_t, 256> root_;                 // children of the root; 0 for none
  absl::flat_hash_map<uint64_t, int32_t> edges_;  // (state << 8 | byte) -> child
  std::vector<Node> nodes_;
};

}  // namespace ks::llm
