// File: learn/proposal.h
//
// A fix proposed from an expert's query, and the two drafts such a fix may carry: a business
// measure and a saved view that are not yet published. Proposals go to the browser as JSON;
// the drafts travel inside a fix (see fix.h) as the browser sent them and are read back here.
//
// Plain values; the functions are pure and callable from any thread.
//
// Example:
//   MeasureDraft draft{.name = "Net sales", .expression = "SUM(amount)", .table = "sales"};
//   Fix fix{.kind = "measure", .measure = nlohmann::json(ToJson(draft))};
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "answer/choices.h"
#include "answer/expert_template.h"
#include "answer/vocab.h"
#include "store/saved_views.h"

namespace ks::learn {

// A measure that stands for a draft not yet published carries this id in choices.
inline constexpr int64_t kDraftMeasureId = -1;

struct MeasureDraft {
  std::string name;
  std::string expression;  // an aggregate expression over the table's columns
  std::string table;       // the vocabulary table's reference
  std::string format = {};
  std::string currency = {};
  std::vector<std::string> synonyms = {};
  std::string description = {};
};

struct ViewDraft {
  std::string name;
  std::string sql;
  std::string description = {};
  std::vector<std::string> synonyms = {};
  std::vector<store::ViewColumn> columns = {};
  std::map<std::string, std::vector<std::string>> samples = {};

  // The reference the view gets as a vocabulary table: "view_" and the snake form of the
  // name, "view_view" when that form is empty.
  std::string Ref() const;
};

struct Proposal {
  std::string kind;  // "reading", "measure", "rule", "view" or "verified"
  std::string label;
  std::string detail;
  bool general = false;  // changes how other questions are read
  std::optional<MeasureDraft> measure = {};
  std::optional<ViewDraft> view = {};
  std::optional<answer::RuleMachine> rule = {};
  std::optional<answer::Choices> choices = {};
  std::string sql = {};
  std::vector<answer::Placeholder> placeholders = {};
};

// Keys in the order of the fields, empty ones left out.
nlohmann::ordered_json ToJson(const MeasureDraft& draft);
nlohmann::ordered_json ToJson(const ViewDraft& draft);
// Keys in the order of the fields; "general" always written, empty ones left out.
nlohmann::ordered_json ToJson(const Proposal& proposal);

// The drafts as a fix carries them, read leniently: missing or mistyped keys stay empty.
// None when `json` is not an object.
std::optional<MeasureDraft> MeasureDraftFromJson(const nlohmann::json& json);
std::optional<ViewDraft> ViewDraftFromJson(const nlohmann::json& json);

}  // namespace ks::learn
