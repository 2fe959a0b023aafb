// File: store/exec_briefs.h
//
// Executive briefs (a cover and pages of findings) and their findings. The store checks no
// rights: callers make sure the person owns the brief. Findings are ordered by page, position
// and id; deleting a brief deletes its findings, deleting a source leaves them with no source.
//
// Example:
//   ExecBrief brief{.owner_id = 7, .title = "Sales review"};
//   CreateExecBrief(store, brief);                  // brief.id is set
//   Finding finding{.brief_id = brief.id, .page = 1, .question = "sales by month"};
//   AddFinding(store, finding);                     // appended to page 1
//   SetFindingValue(store, finding.id, value, "Sales rose 4%.", "");
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/store.h"

namespace ks::store {

struct ExecBrief {
  int64_t id = 0;
  int64_t owner_id = 0;
  std::string title;
  std::string subtitle;
  std::string template_id = "blank";  // column "template"
  std::string prepared_for;
  std::string summary;  // empty: made from the findings
  bool summary_edited = false;
  std::string settings = "{}";  // raw JSON
  absl::Time created_at;
  absl::Time updated_at;
  std::optional<absl::Time> refreshed_at;
  int64_t findings = 0;  // counted when read
};

struct Finding {
  int64_t id = 0;
  int64_t brief_id = 0;
  int64_t page = 1;
  int64_t position = 0;
  int64_t source_id = 0;  // 0: none
  std::string question;
  std::string choices = "{}";  // raw JSON
  std::string sql;
  std::string chart;  // empty: the answer's own choice
  std::string title;
  std::string text;
  bool text_edited = false;
  std::string auto_text;
  std::string edited_from;
  bool hidden = false;
  std::string notes;
  std::string origin = "answer";  // "answer", "insight" or "template"
  std::string insight_key;
  std::string value = "{}";  // raw JSON of the last good figures
  std::string error;         // why the last refresh failed
  std::optional<absl::Time> refreshed_at;
};

// JSON forms; raw JSON columns go out as values, empty optional keys are left out.
nlohmann::ordered_json ToJson(const ExecBrief& brief);
nlohmann::ordered_json ToJson(const Finding& finding);

// Sets id, created_at and updated_at on `brief`; refreshed_at stays absent.
void CreateExecBrief(Store& store, ExecBrief& brief);
// Replaces title, subtitle, prepared_for, summary, summary_edited and settings. NotFound when
// no brief has the id.
void UpdateExecBrief(Store& store, const ExecBrief& brief);
// Reads the brief, lets `edit` change it and stores the cover fields as UpdateExecBrief does,
// all in one write transaction, so concurrent edits each see the other's result. Returns the
// brief as stored. NotFound when missing; an exception from `edit` changes nothing.
ExecBrief EditExecBrief(Store& store, int64_t id, const std::function<void(ExecBrief&)>& edit);
// Stamps updated_at, and refreshed_at too when `refreshed`. A missing brief is no error.
void TouchExecBrief(Store& store, int64_t id, bool refreshed);
// The owner's briefs, the most recently updated first.
std::vector<ExecBrief> ExecBriefs(Store& store, int64_t owner_id);
// NotFound when none.
ExecBrief ExecBriefByID(Store& store, int64_t id);
// Its findings go with it; a missing brief is no error.
void DeleteExecBrief(Store& store, int64_t id);

// Appends to the end of its page: a page below 1 becomes 1; the position is one more than the
// largest on that page (0 on an empty page). Sets id, page and position on `finding`.
void AddFinding(Store& store, Finding& finding);
// Replaces page, position, chart, title, text, text_edited, edited_from, hidden and notes of
// the finding with that id in that brief; nothing is reported when none matches.
void UpdateFinding(Store& store, const Finding& finding);
// Stores one refresh: with an error the error and refresh time only, keeping the last good
// value and words; otherwise the value, auto_text (and text unless a person rewrote it), a
// cleared error and the refresh time.
void SetFindingValue(Store& store, int64_t finding_id, const std::string& value_json,
                     const std::string& auto_text, const std::string& error);
// NotFound when that brief has no such finding.
void DeleteFinding(Store& store, int64_t brief_id, int64_t finding_id);
// By page, position and id.
std::vector<Finding> Findings(Store& store, int64_t brief_id);

// (finding id, page) in the wanted order.
using FindingPlace = std::pair<int64_t, int64_t>;
// In one transaction: each named finding of the brief goes to its page at the next position of
// that page in list order (from 0). Findings not named stay; a finding of another brief is not
// moved but still takes its place in the count. Any failure changes nothing.
void ReorderFindings(Store& store, int64_t brief_id, const std::vector<FindingPlace>& places);
// ReorderFindings' moves on a connection already inside a Write transaction.
void ReorderFindingsIn(Conn& conn, int64_t brief_id, const std::vector<FindingPlace>& places);
// ReorderFindings, then EditExecBrief's read, edit and store, as one transaction: a page's
// findings and the page list change together or not at all.
ExecBrief ReorderFindingsAndEdit(Store& store, int64_t brief_id,
                                 const std::vector<FindingPlace>& places,
                                 const std::function<void(ExecBrief&)>& edit);

}  // namespace ks::store
