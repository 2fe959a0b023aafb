/*
 * Settles which provider, address, model and key are used for embeddings, from the store's
 * settings with the settings file's values as defaults. Choose answers the switched-off cases and
 * the providers outside the cloud itself and hands the cloud ones to CloudOrLocal, which falls
 * back to a prepared local choice. An empty provider means no usable choice: Choose returns it
 * with a reason, CloudChoice as the sign of a missing key.
 */
#include "learn/choice.h"

#include <boost/url/parse.hpp>

#include "base/text.h"
#include "learn/models.h"
#include "llm/catalogue.h"
#include "store/api_keys.h"

namespace ks::learn {
namespace {

std::string Trimmed(store::Store& store, std::string_view key) {
  return std::string(TrimSpace(store.Setting(key, "")));
}

// A cloud choice with model `model`; an empty provider when no API key opens for it.
EmbedChoice CloudChoice(store::Store& store, const llm::ProviderInfo& info,
                        const std::string& model) {
  EmbedChoice choice{
      .provider = info.id, .model = model, .api_version = Trimmed(store, "model.api_version")};
  const std::string base_url = Trimmed(store, "model.base_url");
  // Only a provider without a public endpoint gets the typed address; for the others, one left in
  // the settings stays out of the choice.
  if (llm::PublicEndpoint(info.id).empty()) choice.base_url = base_url;
  choice.api_key = store::OpenAPIKey(store, info.id, llm::KeyEndpoint(info.id, base_url));
  if (choice.api_key.empty()) choice.provider.clear();
  return choice;
}

EmbedChoice CloudOrLocal(store::Store& store, const llm::ProviderInfo& info,
                         const std::string& typed, const settings::Settings& settings,
                         EmbedChoice local) {
  if (info.id == "anthropic") {
    local.note = info.label + " has no embedding model: the local one is used";
    return local;
  }
  if (!typed.empty()) {
    EmbedChoice cloud = CloudChoice(store, info, typed);
    if (!cloud.provider.empty()) return cloud;
    // Choose has put the typed name into `local.model`, but it was meant for the cloud provider,
    // so the settings file's model is put back.
    local.model = settings.embed_model;
    local.note = info.label + " needs its API key for embeddings: the local one is used";
    return local;
  }
  // With nothing typed, the provider's default model is taken only if it is calibrated; when its
  // key is missing, the local choice is returned without a note.
  if (!info.embed_model.empty() && Calibrated(info.embed_model)) {
    EmbedChoice cloud = CloudChoice(store, info, info.embed_model);
    if (cloud.provider.empty()) return local;
    cloud.auto_ = true;
    return cloud;
  }
  if (info.id == "azure") {
    local.note =
        "Azure OpenAI needs the name of an embedding deployment (Embedding model); until then "
        "the local one is used";
    return local;
  }
  if (!info.embed_model.empty()) {
    local.note = info.label + "'s " + info.embed_model +
                 " is not measured yet; type it as the embedding model to use it, until then "
                 "the local one is used";
  }
  return local;
}

}  // namespace

EmbedChoice Choose(store::Store& store, const settings::Settings& settings) {
  if (store.Setting("learn.embeddings", "on") == "off") {
    return {.reason = "switched off (learn.embeddings = off)"};
  }
  std::string provider = Trimmed(store, "model.provider");
  if (provider.empty()) provider = "ollama";
  if (provider == "none") return {.reason = "no AI model is chosen"};
  std::string typed = Trimmed(store, "model.embed_model");
  if (typed == settings.embed_model) typed.clear();  // the settings file's model is not typed
  const EmbedChoice local{.provider = "ollama",
                          .base_url = settings.ollama_url,
                          .model = typed.empty() ? settings.embed_model : typed};
  const llm::ProviderInfo* info = llm::Info(provider);
  // A provider the catalogue does not know takes this path too and is passed on under the name it
  // was given.
  if (info == nullptr || !info->cloud) {
    const std::string base_url = Trimmed(store, "model.base_url");
    return {.provider = provider,
            .base_url = base_url.empty() ? settings.ollama_url : base_url,
            .model = local.model};
  }
  return CloudOrLocal(store, *info, typed, settings, local);
}

// Text that does not parse as a URL counts as the network, while an empty address parses with an
// empty host and counts as this computer.
std::string LocalWhere(std::string_view address) {
  auto url =
      boost::urls::parse_uri_reference(boost::core::string_view(address.data(), address.size()));
  if (url) {
    std::string host(url->host());
    // An IPv6 host comes with its brackets, so [::1] is cut to ::1 before the comparison.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
      host = host.substr(1, host.size() - 2);
    }
    if (host.empty() || host == "::1" || host == "127.0.0.1" || host == "localhost") {
      return "this computer";
    }
  }
  return "your network";
}

}  // namespace ks::learn
