// File: learn/rank.h
//
// The two similarities the matcher ranks verified answers by: the cosine of embedding vectors,
// and a BM25 similarity over match tokens (k1 1.2, b 0.75) made symmetric by comparing each
// side's weight against the other's own. Also `Ftoa`, the three-decimal form scores are
// written in. Pure functions; a Bm25 index is read-only once built, so one may be shared
// between threads.
//
// Example:
//   Bm25 index({{"c:amount", "region"}, {"c:amount", "p:all"}});
//   double s = index.Similarity(query_tokens, index.document(0));
//   for (size_t i : index.Sharing(query_tokens)) Rank(i, index.Similarity(prepared, i));
#pragma once

#include <absl/container/flat_hash_map.h>

#include <string>
#include <utility>
#include <vector>

namespace ks::learn {

// 0 when either is empty or all zeros, or when their lengths differ.
double Cosine(const std::vector<float>& a, const std::vector<float>& b);

// x rounded half away from zero to three decimals, shortest form: 0.85, 1, 0, 0.912.
std::string Ftoa(double x);

using Tokens = std::vector<std::string>;

class Bm25 {
 public:
  // A token list as the weights read it: its distinct tokens in first-seen order, each with
  // its count, and its length.
  struct Counted {
    std::vector<std::pair<std::string, int>> distinct;
    size_t length = 0;
  };
  // A query made ready to be compared with many documents.
  struct Prepared {
    Counted counted;
    double self_weight = 0;
  };

  // One document per candidate, in order.
  explicit Bm25(std::vector<Tokens> documents);

  const Tokens& document(size_t index) const { return documents_[index]; }
  size_t size() const { return documents_.size(); }

  // min(weight(q, d) / weight(d, d), weight(d, q) / weight(q, q)); 0 when a self weight is 0.
  double Similarity(const Tokens& query, const Tokens& document) const;
  // The same against document `index`, whose own weight was kept when the index was built.
  double Similarity(const Prepared& query, size_t index) const;
  Prepared Prepare(const Tokens& query) const;
  // The documents holding at least one token of `query`, ascending; every other document's
  // similarity to it is 0.
  std::vector<size_t> Sharing(const Tokens& query) const;

 private:
  double Idf(const std::string& token) const;
  // The weight of the distinct tokens of x found in y.
  double Weight(const Counted& x, const Counted& y) const;

  std::vector<Tokens> documents_;
  std::vector<Counted> counted_;                                    // per document
  std::vector<double> self_weights_;                                // per document
  absl::flat_hash_map<std::string, std::vector<size_t>> postings_;  // ascending documents
  absl::flat_hash_map<std::string, int> document_frequency_;
  double average_length_ = 1;
};

}  // namespace ks::learn
