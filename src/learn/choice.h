// File: learn/choice.h
//
// Which embedding model the learner uses now, decided afresh from the stored AI-model
// settings and the settings file on every lookup: the cloud provider's own embedding model
// when it is chosen and measured, else the local model server's, else none (matching by
// words, with the reason). Keeps no state; safe from any thread.
//
// Example:
//   EmbedChoice choice = Choose(store, settings);
//   if (choice.provider.empty()) ShowWords(choice.reason);
#pragma once

#include <string>
#include <string_view>

#include "settings/settings.h"
#include "store/store.h"

namespace ks::learn {

struct EmbedChoice {
  std::string provider;  // "" when matching is by words for `reason`
  std::string base_url;  // "" for a cloud provider with a fixed public address
  std::string model;
  std::string api_key;
  std::string api_version;
  bool auto_ = false;  // a cloud provider's default model, taken without being named
  std::string reason;
  std::string note;  // why the local model is used instead of the chosen provider's
};

EmbedChoice Choose(store::Store& store, const settings::Settings& settings);

// "this computer" for an address on this machine (no host, localhost, 127.0.0.1, ::1), else
// "your network".
std::string LocalWhere(std::string_view address);

}  // namespace ks::learn
