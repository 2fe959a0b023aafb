// File: industry/backend.h
//
// What applying an industry pack needs of the rest of the application: settings, the source's
// last-tested catalogue, its measures and data dictionary, the source's query path and SQL
// quoting, the audit trail, and a store transaction in which the measures, the dictionary
// entries and the pack's record are written together or not at all. The application object
// implements it over the store and its open sources; tests use an in-memory fake.
// Implementations must be safe to call from several threads at once.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packs/industry.h"

namespace ks::industry {

// A table of the source's last-tested catalogue.
struct CatalogTable {
  std::string schema;  // empty when the source has none
  std::string name;
  std::vector<packs::Column> columns;
};

struct MeasureRow {
  int64_t id = 0;
  std::string name;
  std::string expression;
  std::string table;
  std::string status;  // "published", "retired", ...
};

struct DictEntry {
  std::string table;
  std::string column;
  std::string meaning;
  std::string chat_name;
  std::string currency;
  bool personal = false;
  bool in_chat = true;
};

struct NewMeasure {
  std::string name;
  std::string expression;
  std::string table;
  std::string description;
  std::string format;
  std::string currency;
  std::vector<std::string> synonyms;
  std::string status;
  std::optional<int64_t> created_by;  // none for the system
};

struct SourceRef {
  int64_t id = 0;
  std::string name;
};

struct User {
  int64_t id = 0;
  std::string user_name;
};

// One open source: its SQL quoting and its query path (slots, time limits and the rewriting of
// errors for people who are not administrators are the path's own).
class OpenSource {
 public:
  virtual ~OpenSource() = default;
  // `name` written as an identifier of the source's SQL dialect.
  virtual std::string Ident(std::string_view name) const = 0;
  // The rows of `sql` as text, at most `max_rows`; throws with the text a person may see.
  virtual std::vector<std::vector<std::string>> RunQuery(std::string_view sql,
                                                         std::string_view label, int max_rows,
                                                         const User& on_behalf_of) = 0;
};

// Writes that stand or fall together. Nothing is visible to readers before Commit; destroying an
// uncommitted transaction rolls it back.
class Transaction {
 public:
  virtual ~Transaction() = default;
  // Returns the new measure's id. AlreadyExists when the store refuses the name (the transaction
  // stays usable); any other failure leaves the transaction fit only to be dropped.
  virtual int64_t PutMeasure(int64_t source_id, const NewMeasure& measure) = 0;
  // Deletes the measure if it is still `name` with `expression`; returns whether it did.
  virtual bool DeleteMeasure(int64_t source_id, int64_t measure_id, std::string_view name,
                             std::string_view expression) = 0;
  // Moves the measure from status `from` to `to` if it still has `expression`; returns whether
  // it did.
  virtual bool SwitchMeasure(int64_t source_id, int64_t measure_id, std::string_view expression,
                             std::string_view from, std::string_view to) = 0;
  // A failure leaves the transaction fit only to be dropped.
  virtual void PutDictEntry(int64_t source_id, const DictEntry& entry) = 0;
  virtual void SetSetting(std::string_view key, std::string_view value, std::string_view by) = 0;
  virtual void Commit() = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::string Setting(std::string_view key) = 0;  // empty when absent
  // Every source, ordered by name.
  virtual std::vector<SourceRef> Sources() = 0;
  // The source's last-tested catalogue; throws when the source was never tested.
  virtual std::vector<CatalogTable> Catalog(int64_t source_id) = 0;
  virtual std::vector<MeasureRow> Measures(int64_t source_id) = 0;
  virtual std::vector<DictEntry> Dictionary(int64_t source_id) = 0;
  virtual std::unique_ptr<OpenSource> Open(int64_t source_id) = 0;
  // The first administrator, on whose behalf the system's queries run.
  virtual std::optional<User> FirstAdmin() = 0;
  // Drops the source's cached connection so that the next use opens it afresh.
  virtual void Forget(int64_t source_id) = 0;
  virtual void Audit(std::string_view actor, std::string_view action, std::string_view target,
                     const nlohmann::json& detail) = 0;
  virtual std::unique_ptr<Transaction> Begin() = 0;
};

}  // namespace ks::industry
