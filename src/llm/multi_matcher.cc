/*
 * Builds a trie over the patterns, then reads a text once, byte by byte, to report which stretches
 * the patterns cover. The constructor inserts the patterns and hands each node's parent and depth
 * to Link, which adds the failure links; Covered then only reads the finished tables. State 0 is
 * the root, and node numbers index nodes_.
 */
#include "llm/multi_matcher.h"

#include <algorithm>

namespace ks::llm {
namespace {

uint64_t EdgeKey(int32_t state, unsigned char byte) {
  // The low 8 bits hold the byte and the bits above them the state, so no two transitions share a
  // key: state 3 with byte 0x61 gives 0x361.
  return static_cast<uint64_t>(state) << 8 | byte;
}

}  // namespace

MultiMatcher::MultiMatcher(const std::vector<std::string>& patterns) {
  root_.fill(0);
  nodes_.emplace_back();
  std::vector<std::pair<int32_t, unsigned char>> parent = {{-1, 0}};
  std::vector<uint32_t> depth = {0};
  size_t total = 0;
  for (const std::string& pattern : patterns) total += pattern.size();
  edges_.reserve(total);
  nodes_.reserve(total + 1);
  for (const std::string& pattern : patterns) {
    if (pattern.empty()) continue;
    int32_t state = 0;
    for (unsigned char byte : pattern) {
      int32_t next = Child(state, byte);
      if (next < 0) {
        next = static_cast<int32_t>(nodes_.size());
        nodes_.emplace_back();
        parent.emplace_back(state, byte);
        depth.push_back(depth[state] + 1);
        if (state == 0) {
          root_[byte] = next;
        } else {
          edges_[EdgeKey(state, byte)] = next;
        }
      }
      state = next;
    }
    nodes_[state].longest = std::max<uint32_t>(nodes_[state].longest, pattern.size());
  }
  Link(parent, depth);
}

int32_t MultiMatcher::Child(int32_t state, unsigned char byte) const {
  if (state == 0) return root_[byte] > 0 ? root_[byte] : -1;
  auto it = edges_.find(EdgeKey(state, byte));
  return it == edges_.end() ? -1 : it->second;
}

// Failure links in order of depth, so that a node's failure target is always done before it.
void MultiMatcher::Link(const std::vector<std::pair<int32_t, unsigned char>>& parent,
                        const std::vector<uint32_t>& depth) {
  std::vector<int32_t> order(nodes_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](int32_t a, int32_t b) { return depth[a] < depth[b]; });
  for (int32_t node : order) {
    auto [from, byte] = parent[node];
    if (from <= 0) continue;  // the root and its children fail to the root
    int32_t fallback = nodes_[from].fail;
    int32_t target = Child(fallback, byte);
    // Falls back to ever shorter suffixes of the path until one can be extended by this byte or
    // the root is reached.
    while (target < 0 && fallback != 0) {
      fallback = nodes_[fallback].fail;
      target = Child(fallback, byte);
    }
    nodes_[node].fail = std::max(target, 0);
    // Any shorter pattern ending here is a suffix of the longest one, so a single length per node
    // is enough to tell what is covered.
    nodes_[node].longest = std::max(nodes_[node].longest, nodes_[nodes_[node].fail].longest);
  }
}

std::vector<std::pair<size_t, size_t>> MultiMatcher::Covered(std::string_view text) const {
  std::vector<std::pair<size_t, size_t>> runs;
  int32_t state = 0;
  for (size_t pos = 0; pos < text.size(); ++pos) {
    auto byte = static_cast<unsigned char>(text[pos]);
    int32_t next = Child(state, byte);
    while (next < 0 && state != 0) {
      state = nodes_[state].fail;
      next = Child(state, byte);
    }
    state = std::max(next, 0);
    if (uint32_t length = nodes_[state].longest; length > 0) {
      size_t begin = pos + 1 - length;
      // A match can reach back over several earlier runs. With patterns abc and bcd on the text
      // xabcd, [1, 4) is stored first; bcd then starts at 2, which is pulled back to 1, leaving
      // the single run [1, 5).
      while (!runs.empty() && runs.back().second >= begin) {
        begin = std::min(begin, runs.back().first);
        runs.pop_back();
      }
      runs.emplace_back(begin, pos + 1);
    }
  }
  return runs;
}

}  // namespace ks::llm
