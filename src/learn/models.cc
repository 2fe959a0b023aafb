/*
 * Works by trimming and string tests on model names. The threshold table and the text prefix are
 * both chosen by the bare form, while the vector-space key joins the embedder's own names
 * unchanged.
 */
#include "learn/models.h"

#include <map>

#include "base/text.h"

namespace ks::learn {
namespace {

// Measured on the verified-answer question sets; a model without a row uses the learner's
// defaults.
const std::map<std::string, Thresholds, std::less<>>& CalibratedModels() {
  // Built once on first use and never freed, so no destructor can pull it away during shutdown.
  // Rows must be keyed by the bare name.
  static const auto* const table = new std::map<std::string, Thresholds, std::less<>>{
      {"gemini-embedding-001", {.match = 0.87, .example = 0.82}},
  };
  return *table;
}

constexpr size_t kShortestBare = 7;

}  // namespace

std::string BareModel(std::string_view model) {
  std::string_view bare = TrimSpace(model);
  if (bare.size() >= kShortestBare && bare.starts_with("models/")) bare.remove_prefix(7);
  constexpr std::string_view kLatest = ":latest";
  // The suffix test runs first, so the unsigned subtraction cannot wrap; "abc:latest" keeps its
  // ending, as only 3 bytes would stay.
  if (bare.ends_with(kLatest) && bare.size() - kLatest.size() >= kShortestBare) {
    bare.remove_suffix(kLatest.size());
  }
  return std::string(bare);
}

std::string EmbedKey(const llm::Embedder& embedder) {
  const std::string provider = embedder.Provider();
  return provider.empty() ? embedder.Model() : provider + "/" + embedder.Model();
}

std::string_view EmbedPrefixFor(std::string_view model) {
  return BareModel(model).starts_with("nomic-embed") ? "search_query: " : "";
}

std::optional<Thresholds> Calibrated(std::string_view model) {
  const auto& table = CalibratedModels();
  auto it = table.find(BareModel(model));
  if (it == table.end()) return std::nullopt;
  return it->second;
}

}  // namespace ks::learn
