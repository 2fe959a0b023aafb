#include "learn/rank.h"

#include <absl/container/flat_hash_set.h>

#include <charconv>
#include <cmath>

namespace ks::learn {
namespace {

constexpr double kK1 = 1.2;
constexpr double kB = 0.75;

}  // namespace

double Cosine(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.empty() || a.size() != b.size()) return 0;
  double dot = 0, norm_a = 0, norm_b = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    dot += static_cast<double>(a[i]) * b[i];
    norm_a += static_cast<double>(a[i]) * a[i];
    norm_b += static_cast<double>(b[i]) * b[i];
  }
  if (norm_a == 0 || norm_b == 0) return 0;
  return dot / std::sqrt(norm_a * norm_b);
}

std::string Ftoa(double x) {
  const double rounded = std::round(x * 1000) / 1000;
  char buffer[64];
  // Fixed notation with the fewest digits that read back the same value.
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed);
  if (error != std::errc()) return "0";
  std::string out(buffer, end);
  if (out == "-0") out = "0";
  return out;
}

Bm25::Bm25(std::vector<Tokens> documents) : documents_(std::move(documents)) {
  size_t total = 0;
  for (const Tokens& document : documents_) {
    total += document.size();
    absl::flat_hash_set<std::string_view> seen;
    for (const std::string& token : document) {
      if (seen.insert(token).second) ++document_frequency_[token];
    }
  }
  const double n = static_cast<double>(documents_.size());
  average_length_ = total == 0 ? 1 : static_cast<double>(total) / n;
}

double Bm25::Idf(const std::string& token) const {
  const double n = static_cast<double>(documents_.size());
  auto it = document_frequency_.find(token);
  const double df = it == document_frequency_.end() ? 0 : it->second;
  return std::log((n - df + 0.5) / (df + 0.5) + 1);
}

double Bm25::Weight(const Tokens& x, const Tokens& y) const {
  absl::flat_hash_map<std::string_view, int> counts;
  for (const std::string& token : y) ++counts[token];
  const double length_part = kK1 * (1 - kB + kB * static_cast<double>(y.size()) / average_length_);
  double weight = 0;
  absl::flat_hash_set<std::string_view> seen;
  for (const std::string& token : x) {
    if (!seen.insert(token).second) continue;
    auto it = counts.find(token);
    if (it == counts.end()) continue;
    const double tf = it->second;
    weight += Idf(token) * tf * (kK1 + 1) / (tf + length_part);
  }
  return weight;
}

double Bm25::Similarity(const Tokens& query, const Tokens& document) const {
  const double self_document = Weight(document, document);
  const double self_query = Weight(query, query);
  if (self_document == 0 || self_query == 0) return 0;
  return std::min(Weight(query, document) / self_document, Weight(document, query) / self_query);
}

}  // namespace ks::learn
