/*
 * Asks a provider which models it offers and returns the names fit for chat, sorted. ListModels
 * resolves the address and key, refuses bad settings before anything is sent, and prepares one GET
 * call that each provider's branch completes with its own path and headers. Azure and Gemini have
 * helpers of their own, because one may not offer a listing and the other splits it into pages.
 * What counts as a chat model is decided by the provider's own capability data where the code
 * reads it, otherwise by words in the name or not at all.
 */
#include "llm/model_list.h"

#include <absl/strings/match.h>
#include <absl/strings/str_format.h>

#include <algorithm>

#include "base/ascii.h"
#include "base/strings.h"
#include "base/text.h"
#include "llm/catalogue.h"
#include "llm/errors.h"
#include "llm/exchange.h"
#include "llm/redact.h"
#include "llm/reply_json.h"
#include "llm/url.h"

namespace ks::llm {
namespace {

// Bounds the loop should a server keep handing out page tokens.
constexpr int kMaxGeminiPages = 10;
constexpr std::string_view kAzureListVersion = "2022-12-01";
// Matched as substrings of a lowered id, so the entries must be lower case: a capital letter here
// would never match.
constexpr std::string_view kNotChat[] = {
    "embedding", "whisper",    "tts",     "dall-e",  "moderation", "image",        "audio",
    "realtime",  "transcribe", "davinci", "babbage", "search",     "computer-use", "sora"};

std::vector<std::string> Ids(const nlohmann::json& reply) {
  std::vector<std::string> ids;
  for (const nlohmann::json& entry : ArrayField(reply, "data"))
    ids.push_back(StringField(entry, "id"));
  return ids;
}

// The call is taken by value, so the changed URL and headers do not reach the caller's copy.
std::vector<std::string> ListAzure(const Context& ctx, Call call, std::string_view version,
                                   const HttpClient* client) {
  // The listing has its own fallback version, used when no version is given.
  call.url = StrCat(call.url, "/openai/deployments?api-version=",
                    QueryValue(version.empty() ? kAzureListVersion : version));
  call.headers["api-key"] = call.key;
  constexpr std::string_view kTypeName = "type the deployment name from the Azure portal";
  std::string body;
  try {
    body = Post(ctx, client, call);
  } catch (const std::exception& e) {  // only a missing listing is answered; others travel on
    if (!Is<HttpError>(e) && !absl::StrContains(e.what(), "HTTP 404")) throw;
    throw CannotList(StrCat(
        kCannotListText, ": this Azure resource does not list its deployments here — ", kTypeName));
  }
  // Parsed without exceptions, unlike the other providers' lists: an unreadable reply and an empty
  // list both end in the same advice to type the name.
  nlohmann::json reply = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  std::vector<std::string> ids = Ids(reply);
  if (reply.is_discarded() || ids.empty())
    throw CannotList(StrCat(kCannotListText, ": ", kTypeName));
  return ids;
}

std::vector<std::string> ListGemini(const Context& ctx, Call call, const HttpClient* client) {
  std::string first_page = StrCat(call.url, "/v1beta/models?pageSize=1000");
  call.headers["x-goog-api-key"] = call.key;
  std::vector<std::string> names;
  std::string token;
  for (int page = 0; page < kMaxGeminiPages; ++page) {
    // Each further page repeats the first URL and adds the token from the previous reply. When the
    // page limit is reached, the names gathered so far are returned without an error.
    call.url = token.empty() ? first_page : StrCat(first_page, "&pageToken=", QueryValue(token));
    nlohmann::json reply =
        ParseReply(Post(ctx, client, call), StrCat("unreadable model list from ", call.provider));
    for (const nlohmann::json& model : ArrayField(reply, "models")) {
      const nlohmann::json& methods = ArrayField(model, "supportedGenerationMethods");
      // Keeps the models that can answer a chat request; one that offers only embedding methods is
      // skipped.
      if (std::find(methods.begin(), methods.end(), "generateContent") == methods.end()) continue;
      std::string name = StringField(model, "name");
      // 7 is the length of "models/", so "models/abc" is listed as "abc", the same form New brings
      // a Gemini model id to.
      if (absl::StartsWith(name, "models/")) name.erase(0, 7);
      names.push_back(std::move(name));
    }
    token = StringField(reply, "nextPageToken");
    if (token.empty()) break;
  }
  return names;
}

}  // namespace

// One matching word is enough to refuse: "gpt-4o-audio-preview" fails on "audio", while "gpt-4o"
// passes.
bool OpenAIChatModel(std::string_view id) {
  std::string lowered = AsciiLower(id);
  for (std::string_view word : kNotChat) {
    if (absl::StrContains(lowered, ToAbsl(word))) return false;
  }
  return true;
}

// Goes by the name alone and ignores case, so "nomic-embed-text" is recognised by the "embed" in
// it.
bool IsEmbeddingModel(std::string_view name) {
  return absl::StrContains(AsciiLower(name), "embed");
}

std::vector<std::string> ListModels(const Context& ctx, std::string_view provider,
                                    std::string_view base_url, std::string_view /*model*/,
                                    std::string_view api_key, std::string_view api_version,
                                    const HttpClient* client) {
  const ProviderInfo* info = Info(provider);
  if (info == nullptr) ThrowInvalid(StrCat("unknown provider ", Quote(provider)));
  std::string address = TrimBaseUrl(base_url);
  if (address.empty()) address = PublicEndpoint(info->id);
  std::string key(TrimSpace(api_key));
  // Reached with an empty address only if none was given and the provider has no public endpoint.
  if (address.empty()) {
    ThrowInvalid(absl::StrFormat("%s needs a %s", info->label, AsciiLower(info->base_url_label)));
  }
  if (info->cloud && key.empty()) ThrowInvalid(StrCat(info->label, " needs an API key"));
  // Has to precede every branch below, since each of them may send the key to this address.
  CheckAddress(address, info->cloud);

  // GET is set once here, and the copies handed to the two helpers carry it along.
  Call call{.provider = info->label, .url = address, .key = key, .method = "GET"};
  std::vector<std::string> names;
  std::string unreadable = StrCat("unreadable model list from ", info->label);
  if (info->id == "azure") {
    names = ListAzure(ctx, call, TrimSpace(api_version), client);
  } else if (info->id == "gemini") {
    names = ListGemini(ctx, call, client);
  } else if (info->id == "ollama") {
    call.url += "/api/tags";
    nlohmann::json reply = ParseReply(Post(ctx, client, call), unreadable);
    for (const nlohmann::json& entry : ArrayField(reply, "models")) {
      std::string name = StringField(entry, "name");
      if (!IsEmbeddingModel(name)) names.push_back(std::move(name));
    }
  } else if (info->id == "anthropic") {
    call.url += "/v1/models?limit=1000";
    call.headers = {{"anthropic-version", "2023-06-01"}, {"x-api-key", key}};
    // The ids are taken as they come, without a chat filter, from a single page.
    names = Ids(ParseReply(Post(ctx, client, call), unreadable));
  } else {
    call.url += "/v1/models";
    // A server that needs no key gets no Authorization header, rather than an empty "Bearer ".
    if (!key.empty()) call.headers["Authorization"] = "Bearer " + key;
    nlohmann::json reply = ParseReply(Post(ctx, client, call), unreadable);
    for (const nlohmann::json& entry : ArrayField(reply, "data")) {
      std::string id = StringField(entry, "id");
      bool keep = true;
      if (info->id == "openai") {
        keep = OpenAIChatModel(id);
      } else if (info->id == "mistral") {
        auto capabilities = entry.find("capabilities");
        // An entry is dropped only when it has a capabilities object in which completion_chat is
        // false or absent. An entry that says nothing about capabilities is kept, so the list does
        // not lose a model for lack of data.
        keep = capabilities == entry.end() || !capabilities->is_object() ||
               capabilities->value("completion_chat", false) == true;
      } else {
        keep = !IsEmbeddingModel(id);
      }
      if (keep) names.push_back(std::move(id));
    }
  }
  // Orders by byte value, so capitals come before small letters. Duplicates stay.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace ks::llm
