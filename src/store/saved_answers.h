// File: store/saved_answers.h
//
// Saved answers: a person's question with its reading (choices) or its SQL and its chart,
// never rows, so that it runs again on the latest data. The store returns any saved answer
// by id; only renaming and deleting check the owner. Each operation is one statement.
//
// Example:
//   SavedAnswer saved{.user_id = 7, .title = "Sales", .question = "sales by region"};
//   AddSaved(store, saved);  // saved.id is set
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"

namespace ks::store {

struct SavedAnswer {
  int64_t id = 0;
  int64_t user_id = 0;
  int64_t answer_id = 0;  // 0 when none or deleted
  int64_t source_id = 0;  // 0 when none
  std::string title = {};
  std::string question = {};
  std::string choices = {};  // raw JSON
  std::string sql = {};
  std::string chart = {};  // raw JSON
  absl::Time created_at = {};
  absl::Time updated_at = {};  // an old row without one reads as created_at
};

// The JSON form; `choices` and `chart` go out as JSON values.
nlohmann::ordered_json ToJson(const SavedAnswer& saved);

// Inserts `saved` (title cut to 200 bytes, question to 4000) and sets its id and times.
void AddSaved(Store& store, SavedAnswer& saved);
// The user's saved answers, newest first.
std::vector<SavedAnswer> SavedList(Store& store, int64_t user_id);
// Anyone's saved answer by id; NotFound when none.
SavedAnswer Saved(Store& store, int64_t id);
// NotFound unless the user owns a saved answer with that id.
void RenameSaved(Store& store, int64_t id, int64_t user_id, std::string_view title);
// The user's newest saved answer that stores exactly these (question and choices compared as
// AddSaved would store them); NotFound when none.
SavedAnswer SameSaved(Store& store, int64_t user_id, int64_t source_id, std::string_view question,
                      std::string_view sql, std::string_view choices);
// NotFound unless the user owns a saved answer with that id. Tiles made from it stay.
void DeleteSaved(Store& store, int64_t id, int64_t user_id);

// Raw JSON text as stored: "{}" for empty bytes.
inline std::string_view JsonOrEmptyObject(std::string_view raw) {
  return raw.empty() ? std::string_view("{}") : raw;
}
// Raw JSON text for output: a value, or an empty object when it does not parse.
nlohmann::ordered_json RawJson(std::string_view raw);

}  // namespace ks::store
