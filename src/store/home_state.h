// File: store/home_state.h
//
// What the home page of a source is drawn from besides its brief: the chosen home cards and the
// model-suggested questions with the state of their last run (`home_state`, one row per source),
// what people recently asked and saved on it (read from answers and saved answers), and the
// suggested questions a person hid from their own home page (`hidden_suggestions`).
// Thread-safe; each operation is one statement. The home-state writers are upserts that touch
// only their own columns, so two writers of one source do not lose each other's columns.
//
// Example:
//   store::SaveHomeCards(store, source_id, cards.dump());
//   const HomeState state = store::HomeStateOf(store, source_id);
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"

namespace ks::store {

struct HomeState {
  int64_t source_id = 0;
  std::string cards = "[]";  // JSON array
  std::optional<absl::Time> cards_at;
  std::string suggestions = "[]";  // JSON array
  std::optional<absl::Time> suggestions_at;
  std::string suggestions_model;
  std::string suggestions_state;  // "", "working", "ready", "failed" or "off"
  std::string suggestions_note;
  int64_t suggestions_ms = 0;
};

// The source's row. Never fails: no row, or a store that cannot be read, gives the empty state
// ("[]" cards and suggestions). A stored blank cards or suggestions text reads as "[]".
HomeState HomeStateOf(Store& store, int64_t source_id);

// The rows of `source_ids` in one read, by source id; a source without a row is left out.
// Throws the store's error (unlike HomeStateOf, so a page can tell unreadable from empty).
std::map<int64_t, HomeState> HomeStatesOf(Store& store, const std::vector<int64_t>& source_ids);

// The chosen cards ("[]" when blank), stamped now.
void SaveHomeCards(Store& store, int64_t source_id, std::string_view cards);

// The suggestions' state and note (cut to 1000 bytes), questions untouched.
void SetSuggestionsState(Store& store, int64_t source_id, std::string_view state,
                         std::string_view note);

// A finished suggestion run. "failed" records only the model, state, note and milliseconds, so
// the last good questions and their time stay; any other state also stores the questions
// ("[]" when blank) stamped now. The note is cut to 1000 bytes.
void SaveSuggestions(Store& store, int64_t source_id, std::string_view suggestions,
                     std::string_view model, std::string_view state, std::string_view note,
                     int64_t ms);

// One recent use of a source: a good answer or a saved answer.
struct Use {
  int64_t source_id = 0;
  int64_t user_id = 0;   // 0 when unknown
  std::string text;      // the question
  std::string choices;   // raw JSON of the reading
  std::string asked_by;  // how it was asked, or "saved"
  absl::Time at;
  bool saved = false;
};

// The recent uses of `source_ids` at or after `since`, newest first, at most 5000: answers with
// status "ok" that are no unreviewed correction, were not asked by a chip or a fix and have no
// "down" or "still_wrong" feedback; and saved answers. Nothing, without reading, for no sources.
std::vector<Use> Uses(Store& store, const std::vector<int64_t>& source_ids, absl::Time since);

// The questions `user_id` hid, as stored (normalised by the caller).
std::set<std::string> HiddenSuggestions(Store& store, int64_t user_id);

// Hides `question` (normalised and non-empty, the caller's checks; cut to 1000 bytes) for the
// user; hiding it again keeps one row with the later time.
void HideSuggestion(Store& store, int64_t user_id, std::string_view question);

// Shows every hidden question of the user again.
void UnhideSuggestions(Store& store, int64_t user_id);

}  // namespace ks::store
