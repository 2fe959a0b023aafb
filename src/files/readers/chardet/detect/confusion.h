// File: detect/confusion.h
//
// Resolution of confusable encodings: pairs of code pages that read most
// bytes alike (Windows-1252 and ISO 8859-1, KOI8-R and KOI8-U, the DOS
// Western pages, ...). For such a pair only the bytes where the two differ
// are looked at: each occurrence votes for the reading that gives the more
// plausible character in its context, and where the vote is not decisive
// both encodings are re-scored with the bigram models on the byte pairs that
// touch those bytes.
//
// The pair data (95 pairs, the differing bytes and the Unicode general
// category of each side's character) is computed once, on first use, from
// the single-byte tables and the Unicode character database. Everything
// here is thread-safe.

#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/readers/chardet/detect/model.h"

namespace ks::chardet {

struct ConfusionPair {
  std::string a;  // first encoding, in the data's order
  std::string b;
  std::array<bool, 256> diff{};
  int ndiff = 0;
  // Category names ("Lu", "So", "Cn", ...) of each side's character.
  std::array<std::array<std::string_view, 2>, 256> categories{};
};

// Every pair, keyed by (first, second) name.
const std::map<std::pair<std::string, std::string>, ConfusionPair>& LoadConfusion();

// The pair for x and y in either order, or nullptr.
const ConfusionPair* FindPair(std::string_view x, std::string_view y);

struct Vote {
  std::string winner;  // empty on a tie or with nothing to vote on
  int64_t margin = 0;
  int64_t demoted_sum = 0;
  int64_t demoted_count = 0;
};

Vote VoteWithMargin(std::string_view data, const ConfusionPair& pair);

// The weight of reading a byte as a character of category `cat`, given the
// letter cases of its neighbours `prev` and `next` in that encoding.
int ContextPreference(std::string_view cat, const std::array<uint8_t, 256>& cases, uint8_t prev,
                      uint8_t next);

// The winner of re-scoring both encodings on the pairs that touch differing
// bytes, or "".
std::string ResolveByBigramRescore(std::string_view data, const ConfusionPair& pair,
                                   const std::set<std::string>& languages);

// The winner between x and y, or "" when the data has no pair for them or
// neither wins.
std::string ConfusionPairWinner(std::string_view data, std::string_view x, std::string_view y,
                                const std::set<std::string>& languages);

// Moves the result that wins against the leader to the front (see
// confusion.cc); otherwise returns the list unchanged.
std::vector<Result> ResolveConfusionGroups(std::string_view data,
                                           const std::vector<Result>& results);

// The entry at `j` with the first entry's confidence, then the others in order.
std::vector<Result> PromoteTo(const std::vector<Result>& results, size_t j);

// The non-empty codes.
std::set<std::string> LangSet(std::initializer_list<std::string_view> codes);

}  // namespace ks::chardet
