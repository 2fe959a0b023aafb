// File: app/model_status.h
//
// Which language model the application uses, and whether it can be used. The choice lives in
// the settings table ("model.provider", "model.base_url", "model.model"); the provider "none"
// switches the model off. Status works out the model's state: a cloud provider is never
// contacted here (only its stored key is looked for); a local model server is asked for its
// model list, at most once a minute for the same settings, under a 5-second limit. A lasting
// failure keeps the time it began ("since") and is logged once; its end is logged once too.
//
// Thread-safe: the remembered status is guarded by the object's lock, which is never held
// while the server is asked or the store is read.
#pragma once

#include <absl/time/time.h>

#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/context.h"
#include "base/errors.h"
#include "llm/model.h"
#include "logging/slog/slog.h"
#include "settings/settings.h"
#include "store/store.h"

namespace ks::app {

struct ModelStatus {
  std::string state;  // "ready", "none", "invalid", "needs_key", "unreachable", "not_installed"
  std::string provider;
  std::string label;
  std::string model;
  bool cloud = false;
  bool checked = false;  // the local model server was asked
  absl::Time checked_at;
  std::optional<absl::Time> since;  // unusable since, with the same settings
  std::string detail;
  std::string text;

  bool OK() const { return state == "ready"; }
};

nlohmann::ordered_json ToJson(const ModelStatus& status);

// The refusal of unusable model settings ("invalid model settings: ...").
class ModelSettingsError : public InvalidArgument {
 public:
  explicit ModelSettingsError(std::string_view reason);
};

// Lists the chat models a local model server offers. Throws ModelSettingsError for an
// address that cannot be used, anything else when the server does not answer.
using ModelLister = std::function<std::vector<std::string>(
    const Context& ctx, const std::string& provider, const std::string& address)>;

// The lister over HTTP: Ollama's "/api/tags", LM Studio's "/v1/models".
std::vector<std::string> ListLocalModels(const Context& ctx, const std::string& provider,
                                         const std::string& address);

// Whether `names` holds `wanted`, a trailing ":latest" on either side aside.
bool HasModelName(const std::vector<std::string>& names, std::string_view wanted);

class ModelSelection {
 public:
  ModelSelection(store::Store& store, const settings::Settings& cfg, slog::Logger log,
                 ModelLister lister = ListLocalModels, const Clock& clock = SystemClock());

  // Whether the stored provider, trimmed, is "none".
  bool NoModel();
  // The cloud flag of the stored provider (as stored; "ollama" when absent).
  bool IsCloudModel();
  // A model supplied by the program in place of the configured one.
  using ModelHook = std::function<std::unique_ptr<llm::Provider>(const Context& ctx)>;
  // While a hook is set, Model returns what it returns and Status reports the model ready;
  // an empty hook removes it.
  void SetModel(ModelHook hook);

  // A new chat client for the stored choice, built on every call. A call of it that cannot
  // reach the model is remembered for Status (state "unreachable", the failure as its detail)
  // until a call succeeds or the settings change. Throws ks::Error
  // "KS3-4004" when the model is switched off, "KS3-4003" when a cloud provider has no key
  // stored for its address, "KS3-4002" for an unknown provider or settings model access
  // refuses.
  std::unique_ptr<llm::Provider> Model(const Context& ctx);

  ModelStatus Status(const Context& ctx);

 private:
  store::Store& store_;
  const settings::Settings& cfg_;
  const slog::Logger log_;
  const ModelLister lister_;
  const Clock& clock_;

  std::mutex mu_;
  ModelHook override_;               // guarded by mu_
  std::string sig_;                  // guarded by mu_
  std::optional<ModelStatus> last_;  // guarded by mu_
  std::optional<absl::Time> since_;  // guarded by mu_
  // The last call of a model client that could not reach the model, with the settings it had.
  struct CallFailure {
    std::string sig;
    std::string detail;
  };
  std::optional<CallFailure> call_failure_;  // guarded by mu_

  // Records how a call of a client built for the settings `sig` went; nullopt for success.
  void NoteCall(const std::string& sig, std::optional<std::string> failure);
};

}  // namespace ks::app
