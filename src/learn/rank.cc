/*
 * Scores how alike two texts are, either by the angle between their embedding vectors or by the
 * words they share under BM25. The Bm25 constructor counts every document once and keeps document
 * frequencies, postings and self weights. Sharing then picks the documents worth scoring, Prepare
 * does the query's part once, and the Similarity overload with an index reuses both. A Prepared
 * query belongs to the Bm25 that made it, because its weight depends on that collection's
 * frequencies and average length.
 */
#include "learn/rank.h"

#include <absl/container/flat_hash_set.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ks::learn {
namespace {

// Repeats of a word add less and less: its factor in Weight stays below kK1 + 1 = 2.2.
constexpr double kK1 = 1.2;
constexpr double kB = 0.75;

// The tokens "a b a" give length 3 and the pairs a:2, b:1 in order of first appearance.
Bm25::Counted Count(const Tokens& tokens) {
  Bm25::Counted counted{.length = tokens.size()};
  for (const std::string& token : tokens) {
    auto it = std::find_if(counted.distinct.begin(), counted.distinct.end(),
                           [&](const auto& entry) { return entry.first == token; });
    if (it == counted.distinct.end()) {
      counted.distinct.emplace_back(token, 1);
    } else {
      ++it->second;
    }
  }
  return counted;
}

// Token lists are a question's few words, so a scan beats a hash.
int CountIn(const Bm25::Counted& counted, const std::string& token) {
  for (const auto& [held, count] : counted.distinct) {
    if (held == token) return count;
  }
  return 0;
}

}  // namespace

double Cosine(const std::vector<float>& a, const std::vector<float>& b) {
  // Vectors of different lengths cannot be compared and score 0, as do empty ones.
  if (a.empty() || a.size() != b.size()) return 0;
  double dot = 0, norm_a = 0, norm_b = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    dot += static_cast<double>(a[i]) * b[i];
    norm_a += static_cast<double>(a[i]) * a[i];
    norm_b += static_cast<double>(b[i]) * b[i];
  }
  // A vector of zeros has no direction, and dividing by its norm would give NaN.
  if (norm_a == 0 || norm_b == 0) return 0;
  return dot / std::sqrt(norm_a * norm_b);
}

std::string Ftoa(double x) {
  // Keeps three decimals: 0.12345 becomes "0.123" and 2.0 becomes "2".
  const double rounded = std::round(x * 1000) / 1000;
  char buffer[64];
  // Fixed notation with the fewest digits that read back the same value.
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed);
  if (error != std::errc()) return "0";
  std::string out(buffer, end);
  // A small negative such as -0.0004 rounds to negative zero, which would print its sign.
  if (out == "-0") out = "0";
  return out;
}

Bm25::Bm25(std::vector<Tokens> documents) : documents_(std::move(documents)) {
  size_t total = 0;
  counted_.reserve(documents_.size());
  for (size_t i = 0; i < documents_.size(); ++i) {
    total += documents_[i].size();
    Counted counted = Count(documents_[i]);
    for (const auto& [token, count] : counted.distinct) {
      // Runs over distinct tokens, so a word repeated within one document counts once.
      ++document_frequency_[token];
      postings_[token].push_back(i);
    }
    counted_.push_back(std::move(counted));
  }
  const double n = static_cast<double>(documents_.size());
  // The fallback of 1 avoids dividing by zero here, when there are no documents, and in Weight,
  // when all are empty.
  average_length_ = total == 0 ? 1 : static_cast<double>(total) / n;
  // Needs the frequencies and the average length of every document, hence a second pass.
  self_weights_.reserve(counted_.size());
  for (const Counted& counted : counted_) self_weights_.push_back(Weight(counted, counted));
}

double Bm25::Idf(const std::string& token) const {
  const double n = static_cast<double>(documents_.size());
  auto it = document_frequency_.find(token);
  const double df = it == document_frequency_.end() ? 0 : it->second;
  // The added 1 keeps the logarithm positive even for a word found everywhere: with 3 documents,
  // df 3 gives log(1.14), about 0.13, and df 1 gives log(2.67), about 0.98.
  return std::log((n - df + 0.5) / (df + 0.5) + 1);
}

// Not symmetric: x supplies just its distinct words, y the counts and the length. In a y of
// average length, length_part is 1.2, so a word counts its Idf once for tf 1 and 1.375 times for
// tf 2.
double Bm25::Weight(const Counted& x, const Counted& y) const {
  const double length_part = kK1 * (1 - kB + kB * static_cast<double>(y.length) / average_length_);
  double weight = 0;
  for (const auto& [token, unused] : x.distinct) {
    const int count = CountIn(y, token);
    if (count == 0) continue;
    const double tf = count;
    weight += Idf(token) * tf * (kK1 + 1) / (tf + length_part);
  }
  return weight;
}

double Bm25::Similarity(const Tokens& query, const Tokens& document) const {
  const Counted counted_document = Count(document);
  const double self_document = Weight(counted_document, counted_document);
  const Prepared prepared = Prepare(query);
  if (self_document == 0 || prepared.self_weight == 0) return 0;
  // Each direction is divided by the target's weight against itself, and the smaller ratio wins.
  // The result lies between 0 and 1, and a short query contained in a long document does not score
  // as a full match.
  return std::min(Weight(prepared.counted, counted_document) / self_document,
                  Weight(counted_document, prepared.counted) / prepared.self_weight);
}

// The index must be below the number of documents; it is not checked.
double Bm25::Similarity(const Prepared& query, size_t index) const {
  const double self_document = self_weights_[index];
  if (self_document == 0 || query.self_weight == 0) return 0;
  const Counted& document = counted_[index];
  return std::min(Weight(query.counted, document) / self_document,
                  Weight(document, query.counted) / query.self_weight);
}

Bm25::Prepared Bm25::Prepare(const Tokens& query) const {
  Prepared prepared{.counted = Count(query)};
  prepared.self_weight = Weight(prepared.counted, prepared.counted);
  return prepared;
}

// Documents left out share no word with the query and would score 0.
std::vector<size_t> Bm25::Sharing(const Tokens& query) const {
  std::vector<size_t> out;
  absl::flat_hash_set<std::string_view> seen;
  for (const std::string& token : query) {
    if (!seen.insert(token).second) continue;
    auto it = postings_.find(token);
    if (it != postings_.end()) out.insert(out.end(), it->second.begin(), it->second.end());
  }
  // A document sharing several words is listed once per word: {0, 2} and {2, 5} become {0, 2, 5}.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace ks::learn
