/*
 * Translates between the industry service's types and the application's store and sources. The
 * read methods of IndustryBackend copy store rows field by field into industry structs, Open hands
 * out a StoreSource for running SQL, and Begin hands out a StoreTransaction whose writes share one
 * leased connection. InstallIndustry builds backend and service together, registers the service
 * and lets AutoApply run from the tested-source hook. A caller must call Commit before letting go
 * of the transaction, or its writes are dropped.
 */
#include "app/industry_backend.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "app/app.h"
#include "app/brief_scheduler.h"
#include "app/queries.h"
#include "app/source_cache.h"
#include "base/errors.h"
#include "industry/service.h"
#include "plugin/records.h"
#include "store/audit.h"
#include "store/dictionary.h"
#include "store/rules_measures.h"
#include "store/setting_rows.h"
#include "store/sources.h"
#include "store/sqlite.h"
#include "store/store.h"
#include "store/users.h"

namespace ks::app {
namespace {

// Strings are returned bare because dump() would quote and escape them, so the text 12 and the
// number 12 both give 12. A null cell and an empty string both become empty text and cannot be
// told apart afterwards.
std::string CellText(const nlohmann::json& cell) {
  if (cell.is_null()) return "";
  if (cell.is_string()) return cell.get<std::string>();
  return cell.dump();
}

// Owns the opened source for as long as the checks run, but only borrows the App, which must
// outlive it.
class StoreSource final : public industry::OpenSource {
 public:
  StoreSource(App& app, OpenedSource opened) : app_(app), opened_(std::move(opened)) {}

  // Takes the quote marks from the source's own dialect, so the name fits the SQL that RunQuery
  // sends to the same source.
  std::string Ident(std::string_view name) const override {
    const plugin::Dialect dialect = opened_.source->GetDialect();
    return QuoteIdentifier(name, dialect.quote_left, dialect.quote_right);
  }

  std::vector<std::vector<std::string>> RunQuery(std::string_view sql, std::string_view,
                                                 int max_rows,
                                                 const industry::User& on_behalf_of) override {
    // Looked up before the try block, so that the handler already has the user when the query
    // fails.
    const store::User user = store::FindUser(app_.store(), on_behalf_of.id);
    const std::string text(sql);
    plugin::Result result;
    try {
      result = opened_.source->Query(Context(), text, {.max_rows = max_rows});
    } catch (...) {  // rethrown with database names scrubbed
      // The catalogue names go in as a callback, so this line does not itself read the catalogue.
      // The captured references hold because ScrubFailure is called while this frame is still
      // alive.
      std::rethrow_exception(ScrubFailure(std::current_exception(), text, &user,
                                          [&] { return CatalogNamesOf(*opened_.source); }));
    }
    std::vector<std::vector<std::string>> rows;
    rows.reserve(result.rows.size());
    for (const plugin::Row& row : result.rows) {
      std::vector<std::string>& out = rows.emplace_back();
      out.reserve(row.size());
      for (const nlohmann::json& cell : row) out.push_back(CellText(cell));
    }
    return rows;
  }

 private:
  App& app_;
  const OpenedSource opened_;
};

// Keeps one connection from construction to destruction. The writes go through conn_, with store_
// used only for the time: a write on another connection would stand outside the transaction.
class StoreTransaction final : public industry::Transaction {
 public:
  explicit StoreTransaction(store::Store& store) : store_(store), conn_(store.DB().Acquire()) {
    // IMMEDIATE takes SQLite's write lock at once, so no other writer can change a row between the
    // read and the write in PutDictEntry, and a busy database fails here, before any write.
    conn_->Exec("BEGIN IMMEDIATE");
  }

  int64_t PutMeasure(int64_t source_id, const industry::NewMeasure& measure) override {
    try {
      return store::PutMeasureOn(*conn_, store_.Now(), measure.created_by.value_or(0),
                                 {.source_id = source_id,
                                  .name = measure.name,
                                  .expression = measure.expression,
                                  .table_ref = measure.table,
                                  .description = measure.description,
                                  .format = measure.format,
                                  .currency = measure.currency,
                                  .synonyms = measure.synonyms,
                                  .status = measure.status});
    } catch (const store::SqliteError& e) {
      // Only a name taken meanwhile is a refusal the pack skips; the rest ends the apply.
      if (store::IsUnique(e)) throw AlreadyExists(e.what());
      throw;
    }
  }

  bool DeleteMeasure(int64_t source_id, int64_t measure_id, std::string_view name,
                     std::string_view expression) override {
    return store::DeleteMeasureOn(*conn_, source_id, measure_id, name, expression);
  }

  bool SwitchMeasure(int64_t source_id, int64_t measure_id, std::string_view expression,
                     std::string_view from, std::string_view to) override {
    return store::SwitchMeasureOn(*conn_, store_.Now(), source_id, measure_id, expression, from,
                                  to);
  }

  // Only the values a pack manages change; the row's role, format, synonyms and marks stay.
  void PutDictEntry(int64_t source_id, const industry::DictEntry& entry) override {
    // Read on the transaction's own connection, so entries written earlier in it are seen.
    // PutDictEntryOn is given a whole row, so starting from the stored one is what keeps the
    // fields not set below.
    store::DictEntry row =
        store::DictEntryOn(*conn_, source_id, entry.table, entry.column)
            .value_or(store::DictEntry{
                .source_id = source_id, .table_ref = entry.table, .column = entry.column});
    row.meaning = entry.meaning;
    row.chat_name = entry.chat_name;
    row.currency = entry.currency;
    row.personal = entry.personal;
    row.shown_in_chat = entry.in_chat;
    store::PutDictEntryOn(*conn_, store_.Now(), row);
  }

  // Written on the same connection, so a setting is kept or dropped together with the measures and
  // dictionary entries.
  void SetSetting(std::string_view key, std::string_view value, std::string_view by) override {
    store::SetSettingOn(*conn_, key, value, by, store_.Now());
  }

  // Belongs last and once: after COMMIT the connection is back in autocommit, where a further
  // write would stand by itself and a second COMMIT would fail.
  void Commit() override { conn_->Exec("COMMIT"); }

 private:
  store::Store& store_;
  store::Pool::Lease conn_;  // handing it back uncommitted rolls back
};

}  // namespace

// With [ and ] as marks, a]b becomes [a]]b], while an opening mark inside the name is left single.
// With an empty right mark nothing is doubled.
std::string QuoteIdentifier(std::string_view name, std::string_view left, std::string_view right) {
  std::string out(left);
  for (char c : name) {
    out += c;
    // The empty test must come first, since front() on an empty view is undefined.
    if (!right.empty() && c == right.front()) out += c;
  }
  out += right;
  return out;
}

std::string IndustryBackend::Setting(std::string_view key) { return app_.store().Setting(key, ""); }

std::vector<industry::SourceRef> IndustryBackend::Sources() {
  std::vector<industry::SourceRef> out;
  for (const store::Source& source : store::Sources(app_.store()))
    out.push_back({source.id, source.name});
  return out;
}

// Works from the stored snapshot and opens no connection to the source. Text that is not valid
// JSON, empty text included, makes the parse throw, and the exception passes to the caller.
std::vector<industry::CatalogTable> IndustryBackend::Catalog(int64_t source_id) {
  const store::SourceSnapshot stored = store::FindSnapshot(app_.store(), source_id);
  const plugin::Snapshot snapshot =
      plugin::SnapshotFromJson(nlohmann::json::parse(stored.snapshot));
  std::vector<industry::CatalogTable> out;
  for (const plugin::Table& table : snapshot.catalog.tables) {
    industry::CatalogTable& copy = out.emplace_back();
    copy.schema = table.schema;
    copy.name = table.name;
    for (const plugin::Column& column : table.columns)
      copy.columns.push_back({column.name, column.kind});
  }
  return out;
}

std::vector<industry::MeasureRow> IndustryBackend::Measures(int64_t source_id) {
  std::vector<industry::MeasureRow> out;
  for (const store::Measure& measure : store::Measures(app_.store(), source_id, false)) {
    out.push_back({.id = measure.id,
                   .name = measure.name,
                   .expression = measure.expression,
                   .table = measure.table_ref,
                   .status = measure.status});
  }
  return out;
}

// Carries the fields PutDictEntry sets plus the table and column. The rest of the store row does
// not reach the service, which is why PutDictEntry has to read the row again before writing.
std::vector<industry::DictEntry> IndustryBackend::Dictionary(int64_t source_id) {
  std::vector<industry::DictEntry> out;
  for (const store::DictEntry& entry : store::Dictionary(app_.store(), source_id)) {
    out.push_back({.table = entry.table_ref,
                   .column = entry.column,
                   .meaning = entry.meaning,
                   .chat_name = entry.chat_name,
                   .currency = entry.currency,
                   .personal = entry.personal,
                   .in_chat = entry.shown_in_chat});
  }
  return out;
}

std::unique_ptr<industry::OpenSource> IndustryBackend::Open(int64_t source_id) {
  return std::make_unique<StoreSource>(app_, app_.sources().Open(Context(), source_id));
}

// The lowest id wins, so the choice is stable while the accounts stay the same: with admins 1
// (disabled), 4 and 7 it is 4. Without an enabled administrator the result is empty.
std::optional<industry::User> IndustryBackend::FirstAdmin() {
  return app_.store().Read([](store::Conn& conn) -> std::optional<industry::User> {
    store::Stmt stmt = conn.Prepare(
        "SELECT id, username FROM users WHERE role = 'admin' AND disabled = 0 ORDER BY id LIMIT 1");
    if (!stmt.Step()) return std::nullopt;
    return industry::User{stmt.Int(0), stmt.Text(1)};
  });
}

void IndustryBackend::Forget(int64_t source_id) { app_.sources().Forget(source_id); }

void IndustryBackend::Audit(std::string_view actor, std::string_view action,
                            std::string_view target, const nlohmann::json& detail) {
  store::Audit(app_.store(), actor, action, target, nlohmann::ordered_json(detail), "");
}

std::unique_ptr<industry::Transaction> IndustryBackend::Begin() {
  return std::make_unique<StoreTransaction>(app_.store());
}

void InstallIndustry(App& app) {
  // The service refers to its backend: both live in one block the App keeps.
  struct Parts {
    explicit Parts(App& app) : backend(app), service(backend) {}
    // Declared before the service because members are built in this order and the service's
    // constructor takes the backend; destruction runs the other way, so the service goes first.
    IndustryBackend backend;
    industry::Service service;
  };
  auto parts = std::make_shared<Parts>(app);
  // The aliasing constructor: the pointer addresses the service but shares ownership of the whole
  // block, so the backend lives as long as any copy of it.
  std::shared_ptr<industry::Service> service(parts, &parts->service);
  app.SetService(service);
  // Weak, so that the hook does not keep the service alive by itself; once the service is gone,
  // lock() gives null and the hook does nothing.
  std::weak_ptr<industry::Service> weak = service;
  app.OnTested([&app, weak](const Context& ctx, const store::Source& source, bool) {
    const std::shared_ptr<industry::Service> industry = weak.lock();
    if (!industry) return;
    try {
      // Without a record nothing was applied, so there is neither a log line nor a change reported
      // to the briefs.
      if (std::optional<industry::Record> record = industry->AutoApply(source.id)) {
        app.log().Info("industry pack applied",
                       {slog::String("source", source.name), slog::String("pack", record->pack)});
        app.briefs().Changed(ctx, source.id, "industry_pack");
      }
    } catch (const std::exception& e) {
      // A hook after a test: the test's outcome stands; the pack waits for the next test.
      app.log().Warn("industry pack not applied",
                     {slog::String("source", source.name), slog::Err("err", e)});
    }
  });
}

}  // namespace ks::app
