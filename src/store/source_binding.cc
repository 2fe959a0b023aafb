/*
 * Works out which settings say where a source connects, and ties its stored secrets to them.
 * Endpoint turns those settings into one text, SecretContext joins it with the plugin and field,
 * and BindSecrets seals older secrets again under that context.
 */
#include "store/source_binding.h"

#include <array>
#include <vector>

#include "base/json.h"
#include "store/sqlite.h"
#include "store/store.h"
#include "vault/vault.h"

namespace ks::store {
namespace {

// Settings that leave the endpoint alone. Adding or removing a name here changes Endpoint for
// sources that set it, and so the context their secrets were sealed under.
constexpr std::array<std::string_view, 7> kTuningKeys = {
    "schemas",
    "tables",
    "query_timeout_seconds",
    "max_rows",
    "full_scan_row_limit",
    "max_concurrent",
    "read_uncommitted",
};

}  // namespace

bool KeepsSecrets(std::string_view field) {
  for (std::string_view key : kTuningKeys) {
    if (key == field) return true;
  }
  return false;
}

// Empty values are skipped, so a blank setting equals a missing one: host "db", port "" and
// max_rows "100" give only the host. The JSON object sorts its keys, so the order of the settings
// does not matter.
std::string Endpoint(const SourceSettings& settings) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [name, value] : settings) {
    if (value.empty() || KeepsSecrets(name)) continue;
    object[name] = value;
  }
  return ToJson(object);
}

bool EndpointChanged(const SourceSettings& before, const SourceSettings& after) {
  return Endpoint(before) != Endpoint(after);
}

std::string SecretContext(std::string_view plugin, std::string_view field,
                          std::string_view endpoint) {
  std::string context = "source";
  // The zero byte keeps the parts apart, so "ab" with "c" differs from "a" with "bc". It is added
  // as a char because the literal "\0" would append nothing.
  context += '\0';
  context += plugin;
  context += '\0';
  context += field;
  context += '\0';
  context += endpoint;
  return context;
}

SourceSettings DecodeTextMap(std::string_view json) {
  SourceSettings out;
  nlohmann::json parsed = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) return out;
  for (auto it = parsed.begin(); it != parsed.end(); ++it) {
    if (it.value().is_string()) out[it.key()] = it.value().get<std::string>();
  }
  return out;
}

// Secrets stored in the unbound form (before binding existed) are sealed again
// bound to their source. Runs while Open still has the store to itself.
void Store::BindSecrets() {
  if (vault_ == nullptr) return;
  struct Row {
    int64_t id;
    std::string plugin, settings, secrets;
  };
  // The rows are collected first, so the SELECT is finished before any row is updated.
  std::vector<Row> rows = Read([](Conn& conn) {
    std::vector<Row> out;
    Stmt stmt = conn.Prepare("SELECT id, plugin, settings, secrets FROM sources");
    while (stmt.Step()) out.push_back({stmt.Int(0), stmt.Text(1), stmt.Text(2), stmt.Text(3)});
    return out;
  });
  for (const Row& row : rows) {
    const std::string endpoint = Endpoint(DecodeTextMap(row.settings));
    nlohmann::json secrets = nlohmann::json::parse(row.secrets, nullptr, false);
    if (!secrets.is_object()) continue;
    bool changed = false;
    for (auto it = secrets.begin(); it != secrets.end(); ++it) {
      const std::string& field = it.key();
      nlohmann::json& value = it.value();
      if (!value.is_string()) continue;
      const std::string sealed = value.get<std::string>();
      // Skipping bound values makes a repeated run harmless: it finds nothing to change and writes
      // nothing.
      if (vault::Bound(sealed)) continue;
      std::string plain;
      try {
        plain = vault_->Open(sealed);
      } catch (const vault::DecryptError&) {
        continue;  // left as it is; reading the source will report it
      }
      value = vault_->SealFor(plain, SecretContext(row.plugin, field, endpoint));
      changed = true;
    }
    if (changed) {
      const std::string text = ToJson(secrets);
      Read([&](Conn& conn) {
        conn.Run("UPDATE sources SET secrets = ? WHERE id = ?", text, row.id);
      });
    }
  }
}

}  // namespace ks::store
