// The matching status the administration pages show, and where embedding calls go.
#include <absl/time/time.h>

#include "base/strings.h"
#include "learn/choice.h"
#include "learn/learner.h"
#include "llm/catalogue.h"
#include "llm/errors.h"
#include "llm/factory.h"

namespace ks::learn {
namespace {

constexpr absl::Duration kStatusTestLimit = absl::Seconds(8);

// The error text without its leading "invalid model settings: ".
std::string Detail(const std::exception& e) {
  // The caller wraps this text in "no embedding model (...)", where the general prefix would only
  // repeat it. Text without the prefix passes unchanged.
  std::string_view text = e.what();
  const std::string prefix = StrCat(llm::kInvalidSettingsText, ": ");
  if (text.starts_with(prefix)) text.remove_prefix(prefix.size());
  return std::string(text);
}

// 5 Mar 09:07, in local time.
std::string ShortLocalTime(absl::Time t) {
  // %d pads with a zero: "05" becomes "5", while "10" keeps both digits.
  std::string day = absl::FormatTime("%d", t, absl::LocalTimeZone());
  if (day.size() == 2 && day[0] == '0') day.erase(0, 1);
  return day + absl::FormatTime(" %b %H:%M", t, absl::LocalTimeZone());
}

}  // namespace

// The status starts as "words" and turns to "meaning" only after every early return has been
// passed. Each way out goes through finish.
nlohmann::ordered_json Learner::MatchingStatus(const Context& ctx, bool test) const {
  const EmbedChoice choice = Choose(*services_.store, *services_.settings);
  nlohmann::ordered_json out{{"by", "words"}};
  // Captures by reference, so keys set between here and the call are included. The output keeps
  // insertion order, which puts reason, note and text last.
  auto finish = [&](std::string reason, std::string text) {
    if (!reason.empty()) out["reason"] = std::move(reason);
    if (!choice.note.empty()) out["note"] = choice.note;
    out["text"] = std::move(text);
    return out;
  };
  if (choice.provider.empty()) return finish(choice.reason, "by words: " + choice.reason);
  const llm::ProviderInfo* info = llm::Info(choice.provider);
  const std::string label = info != nullptr ? info->label : "";
  // A provider the catalogue does not know counts as local.
  const bool local = info == nullptr || !info->cloud;
  if (!label.empty()) out["provider"] = label;
  if (!choice.model.empty()) out["model"] = choice.model;
  out["local"] = local;
  if (choice.auto_) out["auto"] = true;
  std::unique_ptr<llm::Embedder> embedder;
  try {
    embedder = llm::NewEmbedder(choice.provider, choice.base_url, choice.model, choice.api_key,
                                choice.api_version);
  } catch (const llm::InvalidSettings& e) {
    const std::string reason = "no embedding model (" + Detail(e) + ")";
    return finish(reason, "by words: " + reason);
  } catch (const llm::NoEmbeddings& e) {
    const std::string reason = "no embedding model (" + Detail(e) + ")";
    return finish(reason, "by words: " + reason);
  }
  const std::string key = EmbedKey(*embedder);
  // Tried() limits the test to a model not yet called, so reloading the page with test set does
  // not call it again.
  if (test && !embeddings_.Tried(key)) {
    // Only to learn whether the model answers: the result updates the down state.
    embeddings_.Embed(llm::WithPurpose(ctx, "test the embedding model"), *embedder,
                      {"net sales by month"}, kStatusTestLimit);
  }
  std::string place = label + " " + choice.model;
  if (local) place += ", " + LocalWhere(choice.base_url);
  // Read after the test call, so a failure found just now already shows in this status.
  const DownState down = embeddings_.Down();
  // The down state may belong to a model chosen earlier; only one recorded under this key counts.
  if (down.down && down.key == key) {
    out["down"] = true;
    // The field is in UTC for programs to read; the text below gives the same moment in local
    // time.
    out["since"] = absl::FormatTime(absl::RFC3339_full, down.since, absl::UTCTimeZone());
    return finish("the embedding model is not answering",
                  "by words for now: the embedding model (" + place + ") is not answering (since " +
                      ShortLocalTime(down.since) + ")");
  }
  out["by"] = "meaning";
  return finish("", "by meaning (" + place + ")");
}

std::pair<std::string, std::string> Learner::EmbeddingEndpoint(const Context&) const {
  const EmbedChoice choice = Choose(*services_.store, *services_.settings);
  if (choice.provider.empty()) return {};
  // A configured address wins over the provider's public endpoint.
  if (!choice.base_url.empty()) return {choice.provider, choice.base_url};
  return {choice.provider, llm::PublicEndpoint(choice.provider)};
}

}  // namespace ks::learn
