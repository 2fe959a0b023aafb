// File: industry/service.h
//
// Applies the built-in industry packs to data sources: finds the pack that fits a source best,
// applies it (tests each table's key, tries each measure on the real data, publishes the ones
// that run and fills in the dictionary), and undoes or declines it. Everything a pack did is kept
// in the source's record. Operations on one source are serialised, and what one operation writes
// (measures, dictionary entries and record) is stored in one transaction, so two operations at
// once, or a failure half-way, never leave measures the record does not know.
// Thread-safe; the backend must outlive the service.
//
// Example:
//   industry::Service service(backend);
//   auto record = service.Apply(source_id, "bfsi", user);
//   service.Undo(source_id, user);
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "industry/backend.h"
#include "industry/record.h"
#include "packs/industry.h"

namespace ks::industry {

struct Fit {
  const packs::Industry* pack = nullptr;
  std::vector<packs::Match> matches;  // tables with at least one matched role, catalogue order
  bool clear = false;
  bool suggest = false;
};

struct Status {
  std::optional<Record> record;
  std::string pack;
  std::string title;
  bool suggest = false;
  std::vector<std::string> roles;  // labels of the roles matched in the best table
};

struct SourceUse {
  int64_t id = 0;
  std::string name;
  std::string state;
  bool paused = false;
  size_t measures = 0;  // how many measures the record added
};

struct PackUse {
  std::string id;
  std::string title;
  std::string summary;
  bool enabled = true;
  size_t measures = 0;  // how many measures the pack defines
  std::vector<SourceUse> sources;
};

// The JSON answers of the packs endpoints.
nlohmann::ordered_json StatusJson(const Status& status);
nlohmann::ordered_json PackUseJson(const PackUse& use);

class Service {
 public:
  explicit Service(Backend& backend) : backend_(backend) {}

  // The source's record, or none when absent or unreadable.
  std::optional<Record> Read(int64_t source_id);
  // The best-fitting pack that is switched on, or none. Throws when there is no catalogue.
  std::optional<Fit> FitOf(int64_t source_id);
  Status StatusOf(int64_t source_id);
  // After a successful source test: applies a clear fit unless the source has any record or
  // automatic application is off. Returns the new record, or none.
  std::optional<Record> AutoApply(int64_t source_id);
  // Throws "KS3-5004" for an unknown pack, "KS3-5002" for a switched-off pack or when nothing of
  // the pack fits. A source whose record is "applied" gets that record back unchanged. A store
  // failure propagates and leaves nothing of the change behind.
  Record Apply(int64_t source_id, std::string_view pack_id, const std::optional<User>& user);
  // Removes what the applied pack added and is still as the pack left it; none or the record
  // unchanged when nothing is applied.
  std::optional<Record> Undo(int64_t source_id, const std::optional<User>& user);
  void Decline(int64_t source_id, std::string_view pack_id, const std::optional<User>& user);

  // Every pack by title with the sources that have a record of it.
  std::vector<PackUse> Overview();
  // Stores whether a clearly fitting pack is applied by itself after a source test.
  void SetAuto(bool on, const std::optional<User>& user);
  // Switches a pack on or off: its measures are retired (or published again) on every source it
  // is applied to and those records marked paused. Returns the ids of the sources whose record
  // changed; none when the pack was already in that state. Throws "KS3-5004" for an unknown pack.
  std::vector<int64_t> SetEnabled(std::string_view pack_id, bool on,
                                  const std::optional<User>& user);

 private:
  // The lock that serialises operations on one source.
  std::shared_ptr<std::mutex> SourceLock(int64_t source_id);
  std::optional<Fit> FitOfLocked(int64_t source_id);
  Record ApplyLocked(int64_t source_id, const packs::Industry& pack,
                     const std::optional<User>& user);

  Backend& backend_;
  std::mutex switches_mu_;  // serialises changes of "packs.disabled"
  std::mutex locks_mu_;
  std::map<int64_t, std::shared_ptr<std::mutex>> source_locks_;  // guarded by locks_mu_
};

}  // namespace ks::industry
