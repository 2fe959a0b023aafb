// The administrators' AI model page: choosing the provider, its address, model and API key,
// trying a configuration before saving it, the model's state, and removing a stored key.
// An API key is stored sealed and bound to the address it was typed for; it never reaches a
// reply, the log or the audit trail (only its preview is shown).
#include <absl/strings/ascii.h>
#include <absl/strings/match.h>

#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "api/reply.h"
#include "api/server.h"
#include "app/app.h"
#include "app/model_status.h"
#include "base/strings.h"
#include "base/text.h"
#include "base/time.h"
#include "llm/catalogue.h"
#include "llm/errors.h"
#include "llm/factory.h"
#include "llm/model.h"
#include "llm/model_list.h"
#include "store/api_keys.h"
#include "store/setting_rows.h"

namespace ks::api {
namespace {

// Used both on the page and as the subject of the audit entry when the model is switched off.
constexpr std::string_view kNoModelLabel = "No AI model";

// This note and those below go out word for word in WriteModelPage's reply. They promise what is
// sent to whom, so a change in what a model is given must be matched here.
constexpr std::string_view kSuggestionsNote =
    "When the data of a source changes, the AI model is asked for questions people of your "
    "business would ask of it; each is checked against the data before it appears under "
    "\"Suggested for you\" on the home page. The model gets the table and column names and what "
    "each column is; a model on your own computer also gets the values of short lists (12 values "
    "or fewer). A cloud model gets no value of your data, and no model ever gets rows or figures.";
constexpr std::string_view kVoiceNote =
    "Voice input uses the browser's own speech recognition. In Chrome and Edge, the audio is sent "
    "to Google (or Microsoft) to be turned into text. It is off unless you switch it on. “Read it "
    "to me” is always available and is made on the computer itself.";
constexpr std::string_view kPrivacyLocal =
    "Nothing leaves your network: the model runs on this computer or one of yours. Questions, "
    "column names and sample values stay inside.";
constexpr std::string_view kPrivacyCloud =
    "With a cloud model, your question and the names of your tables and columns (with their "
    "meanings and your rules) are sent to the provider; never your data. A value from your data "
    "is sent only when you typed it in the question yourself. Rows, answers and results are "
    "never sent. Activity & trust shows every request exactly as it was sent.";
constexpr std::string_view kEmbedNote =
    "The learning engine matches new questions with verified answers by meaning, using this "
    "embedding model in Ollama on this computer. With Google Gemini, Gemini's own embedding "
    "model is used while this is left at the default (the questions already go there). Without "
    "one, matching falls back to words.";
constexpr std::string_view kNoModelNote =
    "No AI model is called. The questions the built-in reader reads — the home page's cards, and "
    "questions said like them (\"net sales by region last quarter\") — are answered; the others "
    "get a note with questions it can read. No suggested questions on the home page, no model "
    "check in the review queue, and verified answers are matched by words.";

// These limits apply one after another in ModelTest. An Ollama test with a model name may take up
// to 20 s for the list, 5 s for the embedding model and 180 s for the reply, 205 s together.
constexpr absl::Duration kListLimit = absl::Seconds(20);
constexpr absl::Duration kReplyLimit = absl::Seconds(180);
constexpr absl::Duration kOllamaTagsLimit = absl::Seconds(5);

// A configuration as save and test use it: the body's fields trimmed, the base URL emptied for
// a provider with a public address, and a cloud provider's stored key when none was typed.
struct ModelConfig {
  // Not null once MakeModelConfig has returned, since an unknown provider is refused there; later
  // code dereferences it unchecked.
  const llm::ProviderInfo* info = nullptr;
  std::string provider;
  std::string base_url;
  std::string model;
  // Plain text, either typed or opened from the store, so it must stay out of replies and audit
  // details.
  std::string api_key;
  std::string api_version;
};

std::string Trimmed(const nlohmann::json& body, std::string_view key) {
  return std::string(TrimSpace(TextField(body, key)));
}

// The text of a refusal by the model client, without its leading "invalid model settings: ".
std::string WithoutSettingsPrefix(std::string text) {
  const std::string prefix = StrCat(llm::kInvalidSettingsText, ": ");
  if (text.starts_with(prefix)) text.erase(0, prefix.size());
  return text;
}

// The first `limit` characters of UTF-8 `text` and "…", or `text` when it is not longer.
std::string CutCharacters(std::string_view text, size_t limit) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // In UTF-8 a byte of the form 10xxxxxx continues a character, so only first bytes are counted.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // With limit 2, "añb" gives "añ…": a and ñ bring the count to 2, the second byte of ñ is
    // skipped, and b, at byte 3, finds the limit reached. The cut falls on a first byte, so no
    // character is split.
    if (chars++ == limit) return StrCat(text.substr(0, i), "…");
  }
  return std::string(text);
}

// Shared by ModelSave and ModelTest, so that a test tries the same configuration a save would
// store. The key can still be empty on return; ModelSave checks for that itself.
ModelConfig MakeModelConfig(store::Store& store, const nlohmann::json& body) {
  ModelConfig config;
  config.provider = TextField(body, "provider");
  config.info = llm::Info(config.provider);
  if (config.info == nullptr) {
    throw ks::Fail("KS3-4002", StrCat("unknown provider ", config.provider))
        .WithExtra("field", "provider");
  }
  config.base_url = Trimmed(body, "base_url");
  config.model = Trimmed(body, "model");
  config.api_key = Trimmed(body, "api_key");
  config.api_version = Trimmed(body, "api_version");
  // Whatever address was typed is dropped for such a provider. This must come before the key
  // lookup, because KeyEndpoint is given the base URL.
  if (!llm::PublicEndpoint(config.provider).empty()) config.base_url.clear();
  // A typed key wins over a stored one, and a stored key is never fetched for a provider that is
  // not a cloud one.
  if (config.info->cloud && config.api_key.empty()) {
    try {
      config.api_key = store::OpenAPIKey(store, config.provider,
                                         llm::KeyEndpoint(config.provider, config.base_url));
    } catch (const std::exception&) {  // any failure to read the stored key is the store's
      throw ks::Fail("KS3-5003").WithCause(std::current_exception());
    }
  }
  return config;
}

// The client of a configuration; nothing is sent. KS3-4002 with the client's reason.
std::unique_ptr<llm::Provider> NewClient(const ModelConfig& config) {
  // Only InvalidSettings becomes a refusal; any other exception passes through unchanged.
  try {
    return llm::New(config.provider, config.base_url, config.model, config.api_key,
                    config.api_version);
  } catch (const llm::InvalidSettings& e) {
    throw ks::Fail("KS3-4002", WithoutSettingsPrefix(e.what())).WithCause(std::current_exception());
  }
}

// The sentence shown for a failed model list or reply.
std::string ModelError(const std::exception& error, const llm::ProviderInfo& info) {
  // Applies to local providers only. An unavailable cloud provider goes on to the checks below and
  // is usually described by its own error text.
  if (ks::Is<llm::Unavailable>(error) && !info.cloud) {
    return StrCat(info.label,
                  " is not answering at that address. Check that it is running and the address "
                  "is right, or that the model is installed.");
  }
  // Tested before the search for "key", so a settings error that mentions a key keeps its own,
  // more exact reason.
  if (ks::Is<llm::InvalidSettings>(error)) return WithoutSettingsPrefix(error.what());
  std::string text = error.what();
  std::string lower = absl::AsciiStrToLower(text);
  // The error is judged by its text, ignoring case: "HTTP 401" or "Invalid API Key" gives the
  // sentence about the key, while "connection reset" is shown as it is, cut at 300 characters.
  if (!absl::StrContains(lower, "401") && !absl::StrContains(lower, "key")) {
    return CutCharacters(TrimSpace(text), 300);
  }
  return StrCat(info.label,
                " did not accept the API key. Check that it was copied whole and is still active.");
}

// Whether the Ollama server at `address` has `model` installed; any failure reads as no.
bool OllamaHas(const Context& ctx, const std::string& address, std::string_view model) {
  try {
    return app::HasModelName(
        app::ListLocalModels(ctx.WithTimeout(kOllamaTagsLimit), "ollama", address), model);
  } catch (const std::exception&) {  // an unreachable server or a bad reply both mean "not found"
    return false;
  }
}

// The steady clock does not jump when the system time is set, so a duration cannot come out
// negative.
int64_t MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

nlohmann::ordered_json ProviderJson(const llm::ProviderInfo& info,
                                    const std::map<std::string, store::ApiKeyInfo>& keys) {
  // An empty `suggested` list is sent as null, not as [].
  nlohmann::ordered_json entry = {
      {"id", info.id},
      {"label", info.label},
      {"cloud", info.cloud},
      {"fields", info.fields},
      {"required", info.required},
      {"base_url_label", info.base_url_label},
      {"base_url_placeholder", info.base_url_placeholder},
      {"model_label", info.model_label},
      {"model_placeholder", info.model_placeholder},
      {"api_version_default", info.api_version_default},
      {"public_endpoint", llm::PublicEndpoint(info.id)},
      {"suggested", info.suggested.empty() ? nlohmann::ordered_json(nullptr)
                                           : nlohmann::ordered_json(info.suggested)},
      {"measured", info.measured},
  };
  auto key = keys.find(info.id);
  // `key_stored` is sent for every provider; the preview and the date are there only when it is
  // true, so a reader must check it first.
  entry["key_stored"] = key != keys.end();
  if (key != keys.end()) {
    entry["key_preview"] = key->second.preview;
    entry["key_added_at"] = FormatRFC3339(key->second.created_at);
  }
  return entry;
}

// Verified answers are matched by words until an embedding model is chosen for matching.
nlohmann::ordered_json MatchingJson() {
  return {{"by", "words"}, {"text", "verified answers are matched by words"}};
}

// The refusal of a cloud configuration without a usable key. A live key for the provider that
// did not open was typed for another address.
Error MissingKeyRefusal(store::Store& store, const slog::Logger& log,
                        const llm::ProviderInfo& info) {
  // Stays false when the listing throws, which leads to the plain "needs an API key" text. The
  // error is returned, not thrown: the caller has to throw it.
  bool stored_elsewhere = false;
  try {
    stored_elsewhere = store::ApiKeys(store).contains(info.id);
  } catch (const std::exception& e) {
    // A listing that fails counts as no key: the person is asked for one either way.
    log.Warn("listing the API keys failed", {slog::Err("err", e)});
  }
  std::string detail = stored_elsewhere
                           ? "the stored API key was typed for another address: enter it again"
                           : StrCat(info.label, " needs an API key");
  return ks::Fail("KS3-4003", detail).WithExtra("field", "api_key");
}

// How the test's one chat request went.
enum class ReplyOutcome { kReplied, kNoClient, kFailed };

// Sends the test's chat request and sets `model_found`, `reply_ms`, `reply` or `detail`.
ReplyOutcome TryReply(const Context& ctx, const ModelConfig& config,
                      const std::vector<std::string>& models, nlohmann::ordered_json& answer) {
  const llm::ProviderInfo& info = *config.info;
  // An empty list counts as found: it is what ModelTest passes when the provider cannot list its
  // models, and nothing then shows that the name is missing.
  answer["model_found"] = models.empty() || app::HasModelName(models, config.model);
  std::unique_ptr<llm::Provider> client;
  try {
    // Calls llm::New directly and not through NewClient, because bad settings are part of the
    // test's answer here and not a thrown refusal.
    client = llm::New(config.provider, config.base_url, config.model, config.api_key,
                      config.api_version);
  } catch (const llm::InvalidSettings& e) {
    answer["detail"] = WithoutSettingsPrefix(e.what());
    return ReplyOutcome::kNoClient;
  }
  // Started after the client is built, so `reply_ms` covers the request alone.
  auto started = std::chrono::steady_clock::now();
  llm::Request request{.messages = {{.role = "user", .content = "Reply with the single word OK."}},
                       .max_tokens = 400};
  try {
    llm::Response reply = client->Complete(
        llm::WithPurpose(ctx.WithTimeout(kReplyLimit), "test the AI model"), request);
    answer["reply_ms"] = MillisecondsSince(started);
    answer["reply"] = CutCharacters(TrimSpace(reply.text), 80);
    return ReplyOutcome::kReplied;
  } catch (const std::exception& e) {  // a failed reply is a test result, not an error
    // The time is given for a failure too, which tells a quick refusal from a request that ran
    // into the limit.
    answer["reply_ms"] = MillisecondsSince(started);
    answer["detail"] = ModelError(e, info);
    return ReplyOutcome::kFailed;
  }
}

}  // namespace

std::string Server::ModelSetting(std::string_view key) {
  // The stored value comes first, then the settings file, then an empty string. A stored value of
  // blanks counts as not set.
  std::string stored(TrimSpace(app().store->Setting(StrCat("model.", key), "")));
  if (!stored.empty()) return stored;
  const settings::Settings* file = app().settings;
  // Answered before the null check below because this default does not need the settings file.
  if (key == "provider") return "ollama";
  if (file == nullptr) return "";
  if (key == "base_url") return file->ollama_url;
  if (key == "model") return file->model;
  if (key == "embed_model") return file->embed_model;
  // Keys without a default, such as "api_version", end here.
  return "";
}

// The reply of ModelPage, ModelSave and ModelDeleteKey. The two that change something call it
// last, so the page is built from what the store holds after the change.
void Server::WriteModelPage(Call& call) {
  std::map<std::string, store::ApiKeyInfo> keys = store::ApiKeys(*app().store);
  nlohmann::ordered_json providers = nlohmann::ordered_json::array();
  for (const llm::ProviderInfo& info : llm::Catalogue())
    providers.push_back(ProviderJson(info, keys));
  nlohmann::ordered_json current = nlohmann::ordered_json::object();
  for (std::string_view key : {"provider", "base_url", "model", "embed_model", "api_version"}) {
    // These values already include the fallbacks of ModelSetting, while `defaults` below shows the
    // fallbacks alone, whatever is stored.
    current[std::string(key)] = ModelSetting(key);
  }
  const settings::Settings* file = app().settings;
  store::Store& store = *app().store;
  app::App& application = AppObject();
  // The two switches have opposite defaults: voice is on only when stored as "true", suggestions
  // are on unless stored as "off". With nothing stored, voice is off and suggestions are on.
  WriteJson(call, 200,
            {{"providers", std::move(providers)},
             {"current", std::move(current)},
             {"defaults",
              {{"provider", "ollama"},
               {"base_url", file ? file->ollama_url : ""},
               {"model", file ? file->model : ""},
               {"embed_model", file ? file->embed_model : ""}}},
             {"voice_enabled", store.Setting("voice.enabled", "") == "true"},
             {"suggestions_enabled", store.Setting("home.suggestions", "") != "off"},
             {"suggestions_note", kSuggestionsNote},
             {"voice_note", kVoiceNote},
             {"privacy", {{"local", kPrivacyLocal}, {"cloud", kPrivacyCloud}}},
             {"embed_note", kEmbedNote},
             {"none",
              {{"id", "none"},
               {"label", kNoModelLabel},
               {"note", kNoModelNote},
               {"on", application.models().NoModel()},
               {"previous", store.Setting("model.previous_provider", "")}}},
             {"status", app::ToJson(application.models().Status(call.context))},
             {"matching", MatchingJson()}});
}

void Server::ModelPage(Call& call) { WriteModelPage(call); }

// Every check runs before the first write, so a refused configuration leaves the stored key and
// settings as they were.
void Server::ModelSave(Call& call) {
  nlohmann::json body =
      Decode(call, {"provider", "base_url", "model", "embed_model", "api_version", "api_key"});
  store::Store& store = *app().store;
  const std::string& by = call.user->username;
  if (TextField(body, "provider") == "none") {
    // Read before the write below replaces it. With nothing stored it is "ollama", so there is a
    // provider to name as the previous one even on the first switch.
    std::string previous = ModelSetting("provider");
    store.Write([&](store::Conn& conn) {
      std::string now = store.Now();
      // Saving "none" twice must not lose the real provider: the first save records, say, "ollama"
      // as the previous one, and the second finds "none" and leaves that record alone. The
      // address, model and embedding model are not touched either.
      if (previous != "none")
        store::SetSettingOn(conn, "model.previous_provider", previous, by, now);
      store::SetSettingOn(conn, "model.provider", "none", by, now);
    });
    Audit(call, "model.save", kNoModelLabel, {{"provider", "none"}});
    WriteModelPage(call);
    return;
  }
  ModelConfig config = MakeModelConfig(store, body);
  const llm::ProviderInfo& info = *config.info;
  // Checked ahead of NewClient so that a missing key gets its own code and marks the `api_key`
  // field.
  if (info.cloud && config.api_key.empty()) throw MissingKeyRefusal(store, log(), info);
  // Called only for its checks: the client is dropped at once, and bad settings throw before
  // anything is stored.
  NewClient(config);
  std::string embed_model = Trimmed(body, "embed_model");
  if (embed_model.empty() && app().settings) embed_model = app().settings->embed_model;
  // Looks at the body and not at config.api_key, which may hold a key that MakeModelConfig took
  // from the store.
  bool key_sent = !Trimmed(body, "api_key").empty();
  if (key_sent && !info.cloud) {
    throw ks::Fail("KS3-4002",
                   StrCat(info.label, " runs on your own computers and takes no API key"))
        .WithExtra("field", "api_key");
  }
  if (key_sent) {
    // Stored under the same KeyEndpoint that MakeModelConfig uses to look it up; if the two
    // differed, the key would not be found again. It goes in before the settings, so a failure
    // here leaves the old configuration in place.
    store::SetApiKey(store, config.provider, llm::KeyEndpoint(config.provider, config.base_url),
                     config.api_key);
  }
  // One transaction, so a store failure cannot leave a new provider with the old model.
  store.Write([&](store::Conn& conn) {
    std::string now = store.Now();
    store::SetSettingOn(conn, "model.provider", config.provider, by, now);
    store::SetSettingOn(conn, "model.base_url", config.base_url, by, now);
    store::SetSettingOn(conn, "model.model", config.model, by, now);
    store::SetSettingOn(conn, "model.embed_model", embed_model, by, now);
    store::SetSettingOn(conn, "model.api_version", config.api_version, by, now);
  });
  // The audit entry tells only whether a key was typed, never the key. The address is added just
  // for providers that are not cloud ones.
  nlohmann::ordered_json detail = {{"provider", config.provider},
                                   {"model", config.model},
                                   {"embed_model", embed_model},
                                   {"cloud", info.cloud},
                                   {"key_set", key_sent}};
  if (!info.cloud) detail["base_url"] = config.base_url;
  Audit(call, "model.save", info.label, std::move(detail));
  WriteModelPage(call);
}

// Tries a configuration without saving it. A list or reply that fails is still answered with
// status 200 and `ok` false; only a request that cannot be turned into a configuration throws.
void Server::ModelTest(Call& call) {
  nlohmann::json body =
      Decode(call, {"provider", "base_url", "model", "embed_model", "api_version", "api_key"});
  if (TextField(body, "provider") == "none") {
    // Returns before any client is made, and without an audit entry.
    WriteJson(call, 200,
              {{"ok", true},
               {"models", nlohmann::ordered_json::array()},
               {"cloud", false},
               {"detail", "No AI model: nothing is called, so there is nothing to test."}});
    return;
  }
  ModelConfig config = MakeModelConfig(*app().store, body);
  const llm::ProviderInfo& info = *config.info;
  // `ok` starts as false and is set to true only at the end, so each early return below reports a
  // failure.
  nlohmann::ordered_json answer = {
      {"ok", false}, {"models", nlohmann::ordered_json::array()}, {"cloud", info.cloud}};
  std::vector<std::string> models;
  auto started = std::chrono::steady_clock::now();
  try {
    models = llm::ListModels(call.context.WithTimeout(kListLimit), config.provider, config.base_url,
                             config.model, config.api_key, config.api_version);
    answer["list_ms"] = MillisecondsSince(started);
    answer["models"] = models;
  } catch (const std::exception& e) {  // every list failure is a test result, not an error
    answer["list_ms"] = MillisecondsSince(started);
    // Not being able to list is no failure: the test goes on with `models` empty and a note asking
    // for the name.
    if (ks::Is<llm::CannotList>(e)) {
      answer["list_note"] =
          StrCat(info.label, " does not list its models: type the deployment's name.");
    } else {
      answer["detail"] = ModelError(e, info);
      Audit(call, "model.test", info.label, {{"ok", false}});
      WriteJson(call, 200, answer);
      return;
    }
  }
  std::string embed_model = Trimmed(body, "embed_model");
  // The same fallback as in ModelSave, so the test looks for the embedding model that a save would
  // store.
  if (embed_model.empty() && app().settings) embed_model = app().settings->embed_model;
  if (config.provider == "ollama") {
    // For information only: a missing embedding model does not make the test fail.
    answer["embed_found"] = OllamaHas(call.context, config.base_url, embed_model);
  }
  // Without a model name no chat request is sent, and `model_found` and `reply_ms` are left out of
  // the answer.
  if (!config.model.empty()) {
    ReplyOutcome outcome = TryReply(call.context, config, models, answer);
    // Only a request that failed is audited here. Settings refused before a client existed are
    // answered without an entry.
    if (outcome == ReplyOutcome::kFailed) {
      Audit(call, "model.test", info.label, {{"ok", false}, {"model", config.model}});
    }
    if (outcome != ReplyOutcome::kReplied) {
      WriteJson(call, 200, answer);
      return;
    }
  }
  answer["ok"] = true;
  answer["detail"] = StrCat("Connected to ", info.label, ".");
  Audit(call, "model.test", info.label, {{"ok", true}, {"model", config.model}});
  WriteJson(call, 200, answer);
}

// Gives the `status` and `matching` parts of the page alone, without reading the keys or listing
// the providers.
void Server::ModelStatus(Call& call) {
  WriteJson(call, 200,
            {{"status", app::ToJson(AppObject().models().Status(call.context))},
             {"matching", MatchingJson()}});
}

void Server::ModelDeleteKey(Call& call) {
  std::string provider = call.Param("provider");
  const llm::ProviderInfo* info = llm::Info(provider);
  if (info == nullptr) throw ks::Fail("KS3-4002", StrCat("unknown provider ", provider));
  // Takes the provider alone, with no address. The chosen provider and its settings are not
  // changed, so a cloud provider in use stays selected after its key is removed.
  store::RevokeApiKey(*app().store, provider);
  Audit(call, "model.key_remove", info->label);
  WriteModelPage(call);
}

}  // namespace ks::api
