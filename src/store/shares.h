// File: store/shares.h
//
// Share links to an answer, a saved answer or a board. Only the SHA-256 of a link's token is
// kept, so a copy of app.db opens no link. The store decides nothing about who may open a
// link: it returns withdrawn, expired and foreign links alike, and the boards service judges.
//
// Example:
//   Share share{.kind = "board", .item_id = 3, .from_user = 7};
//   AddShare(store, share, digest);  // share.id is set
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"

namespace ks::store {

struct Share {
  int64_t id = 0;
  std::string kind = {};  // "answer", "saved_answer" or "board"
  int64_t item_id = 0;
  int64_t from_user = 0;       // 0 when none
  std::string from_name = {};  // read only: display name, else user name, else ""
  int64_t to_user = 0;         // 0: anyone signed in who may see the data
  std::string note = {};       // at most 500 bytes stored
  absl::Time created_at = {};
  std::optional<absl::Time> expires_at = {};  // none: never expires
  std::optional<absl::Time> revoked_at = {};  // none: standing
};

// The JSON form; absent times go out as the zero time.
nlohmann::ordered_json ToJson(const Share& share);

// Inserts the link under `token_digest` and sets its id and creation time. A digest already
// used, or an unknown kind, is refused by the database.
void AddShare(Store& store, Share& share, std::string_view token_digest);
// NotFound when none.
Share ShareByToken(Store& store, std::string_view token_digest);
Share ShareByID(Store& store, int64_t id);
// Newest first, withdrawn and expired links included.
std::vector<Share> SharesFrom(Store& store, int64_t user_id);
std::vector<Share> SharesTo(Store& store, int64_t user_id);
std::vector<Share> AllShares(Store& store);
// Withdraws a standing link; with a giver (not 0) only that giver's. NotFound when nothing was
// withdrawn (no such link, another's, or already withdrawn).
void RevokeShare(Store& store, int64_t id, int64_t from_user);

}  // namespace ks::store
