// The run record's JSON form.
#include "manager/upgrade_run.h"

#include "manager/store.h"

namespace ks::manager {
namespace {

// Converts an upgrade run to and from its stored JSON, strictly when writing and leniently when
// reading. ToJson leaves out an unset end time and empty error, backup and output texts, and
// FromJson turns those gaps back into unset or empty fields. Missing or mistyped fields read as
// empty text, so a damaged record still loads as long as it is an object with a kind.
std::string TextAt(const nlohmann::json& j, const char* key) {
  return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

}  // namespace

std::optional<absl::Time> RecordTime(const nlohmann::json& j, const char* key) {
  if (!j.contains(key) || !j[key].is_string()) return std::nullopt;
  absl::Time t;
  std::string error;
  if (!absl::ParseTime(absl::RFC3339_full, j[key].get<std::string>(), &t, &error)) {
    return std::nullopt;
  }
  return t;
}

nlohmann::ordered_json UpgradeRun::ToJson() const {
  // Starting from an explicit array makes a run without steps write [] and not null.
  nlohmann::ordered_json steps_json = nlohmann::ordered_json::array();
  for (const Step& s : steps) steps_json.push_back({{"id", s.id}, {"at", JsonTime(s.at)}});
  nlohmann::ordered_json j = {
      {"kind", kind}, {"from", from}, {"to", to}, {"by", by}, {"started_at", JsonTime(started_at)}};
  if (finished_at) j["finished_at"] = JsonTime(*finished_at);
  j["state"] = state;
  j["steps"] = std::move(steps_json);
  if (!error.empty()) j["error"] = error;
  if (!backup.empty()) j["backup"] = backup;
  if (!output.empty()) j["output"] = output;
  return j;
}

std::optional<UpgradeRun> UpgradeRun::FromJson(const nlohmann::json& j) {
  if (!j.is_object() || TextAt(j, "kind").empty()) return std::nullopt;
  UpgradeRun r;
  r.kind = TextAt(j, "kind");
  r.from = TextAt(j, "from");
  r.to = TextAt(j, "to");
  r.by = TextAt(j, "by");
  // An unreadable start becomes the Unix epoch, so one bad time does not cost the whole record.
  // The end time stays unset instead, because unset means not finished.
  r.started_at = RecordTime(j, "started_at").value_or(absl::UnixEpoch());
  r.finished_at = RecordTime(j, "finished_at");
  r.state = TextAt(j, "state");
  if (j.contains("steps") && j["steps"].is_array()) {
    for (const nlohmann::json& s : j["steps"]) {
      // Entries that are not objects are skipped; an object without an id is kept with an empty
      // one.
      if (!s.is_object()) continue;
      r.steps.push_back({TextAt(s, "id"), RecordTime(s, "at").value_or(absl::UnixEpoch())});
    }
  }
  r.error = TextAt(j, "error");
  r.backup = TextAt(j, "backup");
  r.output = TextAt(j, "output");
  return r;
}

}  // namespace ks::manager
