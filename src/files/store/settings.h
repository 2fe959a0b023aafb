// File: files/store/settings.h
//
// Small side records of the files database: the one stored model setting
// (_meta_llm_config), key-value settings (configuration), component health
// (system_health) and the user list (users).
//
// Writers marked "write lock" hold the store's write lock for their run, so
// the ids they take as one more than the largest are never given twice.
//
// Example:
//   SaveLlmConfig(store, ctx, "openai", "https://api.example", "gpt", std::nullopt);
//   std::string glossary = GetConfig(store, ctx, "business_glossary", "");
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/context.h"
#include "files/store/store.h"

namespace ks::files::store {

// Write lock. Replaces the model setting (row id 1) in one transaction: a
// failed save leaves the previous setting in place.
void SaveLlmConfig(Store& store, const Context& ctx, const std::string& provider,
                   const std::string& base_url, const std::optional<std::string>& model_name,
                   const std::optional<int64_t>& api_key_id);
// provider, base_url, model_name, updated_at, api_key_id; none when unset.
std::optional<RowMap> GetLlmConfig(Store& store, const Context& ctx);

// Write lock. User id 0 is stored as NULL.
void SetConfig(Store& store, const Context& ctx, const std::string& key, const std::string& value,
               int64_t user_id);
// The stored value, or `fallback` when absent or unreadable.
std::string GetConfig(Store& store, const Context& ctx, const std::string& key,
                      const std::string& fallback);
// The stored value and whether there is one.
std::optional<std::string> ConfigSet(Store& store, const Context& ctx, const std::string& key);
std::vector<RowMap> ListConfig(Store& store, const Context& ctx);
// True only when "chat_visibility" is exactly "shared".
bool ChatSharingEnabled(Store& store, const Context& ctx);

// Write lock. An empty error message is stored as NULL.
void RecordHealth(Store& store, const Context& ctx, const std::string& component,
                  const std::string& status, const std::string& error_message);

// Write lock. The e-mail is trimmed and lower-cased; an existing user is
// reactivated with the new role. New users get a password hash no password
// matches. Returns the id and whether the user was created.
std::pair<int64_t, bool> UpsertUser(Store& store, const Context& ctx, const std::string& email,
                                    const std::string& role);

// Audit entries of this actor and action within the last `hours` hours.
int64_t CountRecentActions(Store& store, const Context& ctx, const std::string& actor,
                           const std::string& action, int hours);

}  // namespace ks::files::store
