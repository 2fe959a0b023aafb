/*
 * Picks the language model the application uses and reports whether it can be used. Model and
 * Status both start from the stored settings through Chosen. Model wraps the client it builds in a
 * ReportingProvider, whose calls feed NoteCall; Status joins the settings, a key lookup or model
 * listing, and the last noted failure into one result. A signature of the settings ties cached
 * statuses and noted failures to the choice they were made under. mu_ guards the shared fields and
 * is held only to copy or set them, not during store reads, network calls or logging.
 */
#include "app/model_status.h"

#include <absl/strings/match.h>
#include <curl/curl.h>

#include <memory>

#include "base/strings.h"
#include "base/text.h"
#include "base/time.h"
#include "errcodes/error.h"
#include "llm/catalogue.h"
#include "llm/errors.h"
#include "llm/factory.h"
#include "store/api_keys.h"

namespace ks::app {
namespace {

// Matters for local providers only, because only their check goes over the network; the other
// statuses are worked out on each call.
constexpr absl::Duration kStatusReuse = absl::Seconds(60);
constexpr absl::Duration kListTimeout = absl::Seconds(5);
// 4 << 20 is 4,194,304 bytes. A longer reply makes the listing fail; it is not cut short.
constexpr size_t kMaxListBytes = 4 << 20;
constexpr std::string_view kLatest = ":latest";
// Used both to build the error's text and, in Status, to strip it off again, so the two places
// must share it.
constexpr std::string_view kSettingsErrorText = "invalid model settings";

struct Choice {
  std::string provider;
  std::string address;
  std::string model;
  std::string api_version;
};

// Reads the settings once, so the four values come from the same read. A missing value and one of
// blanks alone both fall back to the default.
Choice Chosen(store::Store& store, const settings::Settings& cfg) {
  std::map<std::string, std::string> stored;
  try {
    stored = store.Settings();
  } catch (const std::exception&) {
    // No settings: the defaults hold.
  }
  auto value = [&](const std::string& key, const std::string& fallback) {
    auto found = stored.find(key);
    std::string trimmed = found == stored.end() ? "" : std::string(TrimSpace(found->second));
    return trimmed.empty() ? fallback : trimmed;
  };
  // The local server's address fills in for a missing one whatever the provider, which is why
  // Model and Status work out the address of a cloud provider separately.
  return {value("model.provider", "ollama"), value("model.base_url", cfg.ollama_url),
          value("model.model", cfg.model), value("model.api_version", "")};
}

// A libcurl write callback, called once for each piece of the reply. Returning anything but size *
// count makes libcurl end the transfer with an error, so 0 stops a reply that would pass the
// limit; one of exactly kMaxListBytes still fits.
size_t Collect(char* data, size_t size, size_t count, void* out) {
  auto* body = static_cast<std::string*>(out);
  if (body->size() + size * count > kMaxListBytes) return 0;
  body->append(data, size * count);
  return size * count;
}

// "m:latest" gives "m", while "m:8b" stays as it is.
std::string WithoutLatest(std::string_view name) {
  if (name.size() > kLatest.size() - 1 && name.ends_with(kLatest)) {
    name.remove_suffix(kLatest.size());
  }
  return std::string(name);
}

// A new provider, address or model gives a new signature, which retires the cached status, the
// noted failure and the time it began together.
std::string SignatureOf(const Choice& choice) {
  return choice.provider + "|" + choice.address + "|" + choice.model;
}

// A chat client that reports whether its calls reach the model, so that the administrators'
// status shows a model that stopped answering even when only the calls notice it.
class ReportingProvider : public llm::Provider {
 public:
  using Note = std::function<void(std::optional<std::string> failure)>;
  ReportingProvider(std::unique_ptr<llm::Provider> inner, Note note)
      : inner_(std::move(inner)), note_(std::move(note)) {}

  // A response clears the noted failure and llm::Unavailable sets it; any other exception leaves
  // the last note as it stands.
  llm::Response Complete(const Context& ctx, const llm::Request& request) const override {
    llm::Response response;
    try {
      response = inner_->Complete(ctx, request);
    } catch (const std::exception& e) {
      // Only noted here: the failure passes on to the caller unchanged.
      if (Is<llm::Unavailable>(e)) note_(std::string(e.what()));
      throw;
    }
    note_(std::nullopt);
    return response;
  }
  std::string Model() const override { return inner_->Model(); }
  std::string Name() const override { return inner_->Name(); }

 private:
  const std::unique_ptr<llm::Provider> inner_;
  const Note note_;
};

}  // namespace

ModelSettingsError::ModelSettingsError(std::string_view reason)
    : InvalidArgument(StrCat(kSettingsErrorText, ": ", reason)) {}

// The model, since and detail keys are left out when they have no value, so a reader must test for
// them. The ordered type keeps the keys in the order written here.
nlohmann::ordered_json ToJson(const ModelStatus& status) {
  nlohmann::ordered_json out = {
      {"state", status.state}, {"provider", status.provider}, {"label", status.label}};
  if (!status.model.empty()) out["model"] = status.model;
  out["cloud"] = status.cloud;
  out["checked"] = status.checked;
  out["checked_at"] = FormatRFC3339Nano(status.checked_at);
  if (status.since) out["since"] = FormatRFC3339Nano(*status.since);
  if (!status.detail.empty()) out["detail"] = status.detail;
  out["text"] = status.text;
  return out;
}

// Both sides lose the suffix, so "m" and "m:latest" match either way round, but "m" does not match
// "m:8b".
bool HasModelName(const std::vector<std::string>& names, std::string_view wanted) {
  const std::string bare = WithoutLatest(wanted);
  for (const std::string& name : names) {
    if (name == wanted || WithoutLatest(name) == bare) return true;
  }
  return false;
}

// A bad address is a ModelSettingsError, while a failed transfer, a status other than 200 and a
// reply of the wrong shape are Unavailable. Status relies on the difference to tell "invalid" from
// "unreachable".
std::vector<std::string> ListLocalModels(const Context& ctx, const std::string& provider,
                                         const std::string& address) {
  if (!address.starts_with("http://") && !address.starts_with("https://")) {
    throw ModelSettingsError(StrCat(Quote(address), " is not an http:// or https:// address"));
  }
  // Trailing slashes are dropped so that the path below joins with a single one.
  std::string url = address;
  while (url.ends_with("/")) url.pop_back();
  url += provider == "ollama" ? "/api/tags" : "/v1/models";
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) throw Unavailable("no HTTP client");
  std::string body;
  // A caller with 2 seconds left waits at most 2, one with 30 at most 5.
  const absl::Duration limit = std::min(kListTimeout, ctx.Remaining());
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS,
                   static_cast<long>(absl::ToInt64Milliseconds(limit)));
  // Keeps libcurl from using signals for its timeouts, which a program with several threads must
  // avoid.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
  const CURLcode code = curl_easy_perform(curl.get());
  if (code != CURLE_OK) throw Unavailable(curl_easy_strerror(code));
  long status = 0;
  // curl_easy_perform also returns CURLE_OK for HTTP error replies, so the status needs its own
  // test. Redirects are not followed by default and fail that test too.
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) throw Unavailable(StrCat("HTTP ", status));
  // With exceptions turned off, malformed text gives a discarded value, which the is_object() test
  // below refuses.
  const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
  std::vector<std::string> names;
  const char* list_key = provider == "ollama" ? "models" : "data";
  const char* name_key = provider == "ollama" ? "name" : "id";
  if (!reply.is_object() || !reply.contains(list_key) || !reply[list_key].is_array()) {
    throw Unavailable("the model server's reply is not a model list");
  }
  // Entries without a text name are skipped. An empty list is a valid answer and gives no names.
  for (const nlohmann::json& entry : reply[list_key]) {
    if (entry.is_object() && entry.contains(name_key) && entry[name_key].is_string()) {
      names.push_back(entry[name_key].get<std::string>());
    }
  }
  return names;
}

ModelSelection::ModelSelection(store::Store& store, const settings::Settings& cfg, slog::Logger log,
                               ModelLister lister, const Clock& clock)
    : store_(store), cfg_(cfg), log_(std::move(log)), lister_(std::move(lister)), clock_(clock) {}

bool ModelSelection::NoModel() { return TrimSpace(store_.Setting("model.provider", "")) == "none"; }

// An unset provider counts as "ollama", as in Chosen; an unknown one is not cloud.
bool ModelSelection::IsCloudModel() {
  std::string provider = store_.Setting("model.provider", "");
  if (provider.empty()) provider = "ollama";
  const llm::ProviderInfo* info = llm::Info(provider);
  return info && info->cloud;
}

// An empty hook puts the stored settings back in force, since Model tests the hook before calling
// it.
void ModelSelection::SetModel(ModelHook hook) {
  std::lock_guard lock(mu_);
  override_ = std::move(hook);
}

// Reads the settings and builds a new client on each call, so changed settings hold from the next
// call on. The choice "none" is tested first and refuses even when a hook is set; Status keeps the
// same order.
std::unique_ptr<llm::Provider> ModelSelection::Model(const Context& ctx) {
  if (NoModel()) {
    throw Fail("KS3-4004",
               "no AI model is chosen (Admin → AI model), so only the questions the built-in "
               "reader reads are answered");
  }
  ModelHook hook;
  {
    std::lock_guard lock(mu_);
    // Copied under the lock and called after it is released, so a slow hook holds up nobody and a
    // hook may itself call SetModel.
    hook = override_;
  }
  if (hook) return hook(ctx);

  Choice choice = Chosen(store_, cfg_);
  // Taken before the address is replaced below, so that it equals the signature Status computes
  // from the same settings; otherwise a failed cloud call would not be found there.
  const std::string sig = SignatureOf(choice);
  const llm::ProviderInfo* info = llm::Info(choice.provider);
  if (!info) throw Fail("KS3-4002", "unknown provider " + choice.provider);
  std::string key;
  if (info->cloud) {
    // A provider with a public address is always reached there, whatever address is stored;
    // any other cloud provider only at its stored address, never at the local server's
    // default, so that its key goes nowhere it was not stored for.
    choice.address = llm::PublicEndpoint(choice.provider).empty()
                         ? std::string(TrimSpace(store_.Setting("model.base_url", "")))
                         : "";
    // A key that is missing or does not open comes back empty.
    const std::string key_address = llm::KeyEndpoint(choice.provider, choice.address);
    if (!key_address.empty()) key = store::OpenAPIKey(store_, choice.provider, key_address);
    if (key.empty()) {
      throw Fail("KS3-4003", StrCat(info->label, " needs an API key (Admin → AI model)"));
    }
  }
  std::unique_ptr<llm::Provider> client;
  try {
    client = llm::New(choice.provider, choice.address, choice.model, key, choice.api_version);
  } catch (const llm::InvalidSettings& e) {
    throw Fail("KS3-4002", e.what()).WithCause(std::current_exception());
  }
  // The callback holds this, so the client must not outlive the ModelSelection. It keeps its own
  // copy of sig, so a call that ends after the settings changed is still noted under the old ones.
  return std::make_unique<ReportingProvider>(
      std::move(client),
      [this, sig](std::optional<std::string> failure) { NoteCall(sig, std::move(failure)); });
}

// Keeps only the latest failure. A success clears it only under the same signature, so a late
// answer from a client of earlier settings cannot wipe the failure of the present ones.
void ModelSelection::NoteCall(const std::string& sig, std::optional<std::string> failure) {
  std::lock_guard lock(mu_);
  if (failure) {
    call_failure_ = CallFailure{.sig = sig, .detail = *std::move(failure)};
  } else if (call_failure_ && call_failure_->sig == sig) {
    call_failure_.reset();
  }
}

// Works on copies of the shared fields and writes the result back at the end. Two calls at once
// may each ask the server; the last to finish is the one kept.
ModelStatus ModelSelection::Status(const Context& ctx) {
  bool hooked = false;
  std::string last_sig;
  std::optional<ModelStatus> last;
  std::optional<absl::Time> last_since;
  std::optional<CallFailure> call_failure;
  {
    std::lock_guard lock(mu_);
    hooked = static_cast<bool>(override_);
    last_sig = sig_;
    last = last_;
    last_since = since_;
    call_failure = call_failure_;
  }
  const Choice choice = Chosen(store_, cfg_);
  const std::string sig = SignatureOf(choice);
  const absl::Time now = clock_.Now();
  const llm::ProviderInfo* info = llm::Info(choice.provider);

  ModelStatus status;
  status.provider = choice.provider;
  status.label = info ? info->label : "";
  status.cloud = info && info->cloud;
  status.model = choice.model;
  status.checked_at = now;
  if (choice.provider == "none") {
    status.state = "none";
    status.label = "No AI model";
    status.model.clear();
    status.text =
        "No AI model: the questions the built-in reader reads are answered; the others get a note";
  } else if (hooked) {
    status.state = "ready";
    status.text = "a model set by the program (tests, the Rave Vaz)";
  } else if (!info) {
    status.state = "invalid";
    status.detail = "unknown provider " + choice.provider;
  } else if (info->cloud) {
    // A key is looked for only at the address it was saved for; a cloud provider without
    // a stored address has none.
    const std::string key_address =
        llm::PublicEndpoint(choice.provider).empty()
            ? std::string(TrimSpace(store_.Setting("model.base_url", "")))
            : llm::PublicEndpoint(choice.provider);
    std::string key;
    // No request is sent to a cloud provider here: "ready" means only that a key opens for this
    // address, unless a noted call failure overrides it below.
    if (!key_address.empty()) key = store::OpenAPIKey(store_, choice.provider, key_address);
    if (key.empty()) {
      status.state = "needs_key";
      status.detail = status.label + " needs an API key";
    } else {
      status.state = "ready";
      status.text = status.label + " " + choice.model +
                    " (cloud: Test connection on Admin → AI model asks it)";
    }
  } else {
    // Only a result of a real check under the same settings is reused: at 59 seconds it is, at 60
    // the server is asked again. Returning here leaves the shared fields as they are and logs
    // nothing.
    if (last && last_sig == sig && last->checked && now - last->checked_at < kStatusReuse) {
      return *last;
    }
    // Set before the lister runs, so that a failed check is also reused and a server that is down
    // is not asked on every call.
    status.checked = true;
    try {
      const std::vector<std::string> names =
          lister_(ctx.WithTimeout(kListTimeout, clock_), choice.provider, choice.address);
      // Names are compared for "ollama" only; for another local provider a valid list is enough to
      // be ready.
      if (choice.provider == "ollama" && !HasModelName(names, choice.model)) {
        status.state = "not_installed";
        status.detail = "Ollama answers, but the model " + choice.model +
                        " is not installed (ollama pull " + choice.model + ")";
      } else {
        status.state = "ready";
        status.text = status.label + " " + choice.model + ", answering";
      }
    } catch (const ModelSettingsError& e) {
      status.state = "invalid";
      std::string detail = e.what();
      const std::string prefix = StrCat(kSettingsErrorText, ": ");
      if (detail.starts_with(prefix)) detail.erase(0, prefix.size());
      status.detail = detail;
    } catch (const std::exception&) {
      // Any other failure of a lister means the server does not answer.
      status.state = "unreachable";
      status.detail = status.label + " is not answering at " + choice.address;
    }
  }
  // Only "ready" is overridden, so a state with a reason of its own keeps it. Hooked models are
  // left out because Model returns them without the ReportingProvider, so a noted failure is not
  // theirs.
  if (status.state == "ready" && !hooked && call_failure && call_failure->sig == sig) {
    // The settings look right, but the last call could not reach the model.
    status.state = "unreachable";
    // Emptied so that the detail below becomes the text as well.
    status.text.clear();
    status.detail = call_failure->detail;
  }
  // since_ has a value only after a failing status, so this tells whether the last status under
  // these same settings was failing.
  const bool was_failing = last_since.has_value() && last_sig == sig;
  if (status.state != "ready" && status.state != "none") {
    // The start of a failure is carried along: failing at 10:00 and again at 10:05 still gives
    // 10:00. A recovery or changed settings start it anew.
    status.since = was_failing ? *last_since : now;
    if (status.text.empty()) status.text = status.detail;
  }
  {
    // The three are set under one lock, so the next call never pairs a status with the signature
    // of another.
    std::lock_guard lock(mu_);
    sig_ = sig;
    last_ = status;
    since_ = status.since;
  }
  // Logs only when the state turns, so repeated calls during one failure give one warning. New
  // settings that fail as well warn again, because was_failing is bound to the signature.
  if (status.since && !was_failing) {
    log_.Warn(
        "the AI model cannot be used: questions the built-in reader cannot read will fail until it "
        "can "
        "(Admin → AI model)",
        {slog::String("provider", status.provider), slog::String("model", status.model),
         slog::String("state", status.state), slog::String("detail", status.detail)});
  } else if (!status.since && was_failing) {
    log_.Info("the AI model can be used again",
              {slog::String("provider", status.provider), slog::String("model", status.model)});
  }
  return status;
}

}  // namespace ks::app
