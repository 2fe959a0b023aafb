/*
 * Stores, reads and deletes data sources and their snapshots, with the sealing and opening of
 * secrets wrapped around the database work. A save checks the form, seals the secrets, writes the
 * row and its group links, then reads the row back through FindSource. A read runs ScanSource,
 * then FillSourceGroups, then opens or clears the secrets, so sealed text does not reach callers.
 * Since a seal depends on the endpoint, both functions that rewrite settings first open the old
 * secrets and seal them again. Test outcomes arrive separately through SetSourceStatus,
 * SaveSnapshot and SaveLastReport, and UpdateSource discards them when the connection changes.
 */
#include "store/sources.h"

#include <absl/strings/str_format.h>

#include <algorithm>

#include "base/errors.h"
#include "base/json.h"
#include "base/text.h"
#include "store/roles.h"
#include "store/sqlite.h"
#include "store/users.h"
#include "vault/vault.h"

namespace ks::store {
namespace {

// ScanSource reads these by position, so the order here and the indexes there must change
// together: `status` is index 8, `updated_at` index 13. A new column belongs at the end unless the
// later indexes are renumbered.
constexpr char kSourceColumns[] =
    "id, name, plugin, settings, secrets, enabled, visible_min_role, schedule, status, "
    "status_detail, checked_at, created_by, created_at, updated_at";

std::string EncodeTextMap(const SourceSettings& map) {
  // Starting from an explicit object makes an empty map encode as "{}"; a default-constructed
  // value would encode as "null".
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [name, value] : map) object[name] = value;
  return ks::ToJson(object);
}

// Checks and completes a form; returns the trimmed copy to store.
SourceSave CheckSourceSave(SourceSave save) {
  save.name = std::string(ks::TrimSpace(save.name));
  if (save.name.empty()) throw InvalidArgument("a name for chat is required");
  if (save.plugin.empty()) throw InvalidArgument("the kind of source is required");
  // The empty role is filled in before the validity check, which would otherwise see the empty
  // text. Leaving the role out therefore gives the narrowest default, admin, and not an error.
  if (save.visibility.min_role.empty()) save.visibility.min_role = std::string(kRoleAdmin);
  if (!RoleValid(save.visibility.min_role)) {
    Errorf<InvalidArgument>("unknown role %s", Quote(save.visibility.min_role));
  }
  if (save.schedule.empty()) save.schedule = std::string(kDefaultSchedule);
  return save;
}

// The text for the `secrets` column: kept, minus cleared, plus new non-empty values, each
// sealed bound to the plug-in, field and the new settings' endpoint.
std::string SealSecrets(Store& store, std::string_view plugin, const SourceSettings& settings,
                        SourceSettings kept, const SourceSettings& fresh,
                        const std::vector<std::string>& cleared) {
  // Clearing comes before adding, so a field named in both lists ends up with its new value: kept
  // {password: a}, cleared [password], fresh {password: b} seals b. An empty fresh value is
  // skipped, which leaves the kept one in place.
  for (const std::string& name : cleared) kept.erase(name);
  for (const auto& [name, value] : fresh) {
    if (!value.empty()) kept[name] = value;
  }
  nlohmann::json sealed = nlohmann::json::object();
  // This return precedes the vault check so that a source without secrets can be saved in a store
  // that has no vault; the column then holds "{}".
  if (kept.empty()) return ks::ToJson(sealed);
  if (store.Vault() == nullptr) throw ks::FailedPrecondition("store: no vault to seal secrets");
  // The endpoint comes from the settings about to be stored, because OpenSecrets rebuilds the
  // context from the stored row. Sealing with the old settings after an endpoint change would
  // leave values that no longer open.
  const std::string endpoint = Endpoint(settings);
  for (const auto& [name, value] : kept) {
    sealed[name] = store.Vault()->SealFor(value, SecretContext(plugin, name, endpoint));
  }
  return ks::ToJson(sealed);
}

// Expects a statement that has just stepped onto a row and selects exactly kSourceColumns. Groups
// are not part of the row; FillSourceGroups adds them.
Source ScanSource(Stmt& stmt) {
  Source source;
  source.id = stmt.Int(0);
  source.name = stmt.Text(1);
  source.plugin = stmt.Text(2);
  source.settings = DecodeTextMap(stmt.Text(3));
  // The sealed values ride in `secrets` until they are opened or dropped.
  source.secrets = DecodeTextMap(stmt.Text(4));
  // The names are copied now because OpenSecrets or Sources may empty the map later, and callers
  // still need to know which fields are set. Map order makes the list ascending.
  for (const auto& [name, sealed] : source.secrets) source.secret_names.push_back(name);
  source.enabled = stmt.Int(5) != 0;
  source.visibility.min_role = stmt.Text(6);
  source.schedule = stmt.Text(7);
  source.status = stmt.Text(8);
  source.status_detail = stmt.Text(9);
  source.checked_at = ParseStoredTime(stmt.Text(10));
  // NULL and 0 both mean that no creator is recorded; CreateSource does the reverse and stores
  // NULL when `by` is 0.
  source.created_by = stmt.IsNull(11) ? 0 : stmt.Int(11);
  // A time that does not parse becomes absl::Time(), the Unix epoch, whereas `checked_at` above
  // stays empty in that case.
  source.created_at = ParseStoredTime(stmt.Text(12)).value_or(absl::Time());
  source.updated_at = ParseStoredTime(stmt.Text(13)).value_or(absl::Time());
  return source;
}

// Reads the link table once for the whole list instead of once per source, and skips links of
// sources that are not in it. The map points into the vector, so the vector must not grow or move
// while this runs.
void FillSourceGroups(Conn& conn, std::vector<Source>& sources) {
  std::map<int64_t, Source*> by_id;
  for (Source& source : sources) by_id[source.id] = &source;
  Stmt stmt = conn.Prepare("SELECT source_id, group_id FROM source_groups ORDER BY group_id");
  while (stmt.Step()) {
    const auto it = by_id.find(stmt.Int(0));
    if (it != by_id.end()) it->second->visibility.groups.push_back(stmt.Int(1));
  }
}

// Opens the sealed values held in source.secrets, or empties them.
void OpenSecrets(Store& store, Source& source, bool open) {
  // The sealed texts must go even when nothing is opened, since `secrets` is documented to callers
  // as holding plain values.
  if (!open) {
    source.secrets.clear();
    return;
  }
  if (source.secrets.empty()) return;
  if (store.Vault() == nullptr) throw ks::FailedPrecondition("store: no vault to open secrets");
  const std::string endpoint = Endpoint(source.settings);
  // Each sealed value is overwritten by its plain text in the same map entry, so running this
  // twice on one source would try to open plain text.
  for (auto& [name, value] : source.secrets) {
    try {
      value = store.Vault()->OpenFor(value, SecretContext(source.plugin, name, endpoint));
    } catch (...) {  // adds which secret; the failure travels on
      Wrap(absl::StrFormat("source %s, %s", Quote(source.name), name));
    }
  }
}

// Returns nothing when the source has no snapshot. UpdateSource uses that as a yes/no test, while
// FindSnapshot turns it into NotFound.
std::optional<SourceSnapshot> SnapshotRow(Conn& conn, int64_t source_id) {
  Stmt stmt = conn.Prepare(
      "SELECT source_id, snapshot, report, tables, columns, rows, server, tested_at "
      "FROM source_snapshots WHERE source_id = ?");
  stmt.Bind(1, source_id);
  if (!stmt.Step()) return std::nullopt;
  SourceSnapshot snapshot;
  snapshot.source_id = stmt.Int(0);
  snapshot.snapshot = stmt.Text(1);
  snapshot.report = stmt.Text(2);
  snapshot.tables = stmt.Int(3);
  snapshot.columns = stmt.Int(4);
  snapshot.rows = stmt.Int(5);
  snapshot.server = stmt.Text(6);
  snapshot.tested_at = ParseStoredTime(stmt.Text(7)).value_or(absl::Time());
  return snapshot;
}

}  // namespace

nlohmann::ordered_json ToJson(const Source& source) {
  nlohmann::ordered_json settings = nlohmann::ordered_json::object();
  for (const auto& [name, value] : source.settings) settings[name] = value;
  return {{"id", source.id},
          {"name", source.name},
          {"plugin", source.plugin},
          {"settings", settings},
          {"secret_names", source.secret_names},
          {"enabled", source.enabled},
          {"visibility",
           {{"min_role", source.visibility.min_role}, {"groups", source.visibility.groups}}},
          {"schedule", source.schedule},
          {"status", source.status},
          {"status_detail", source.status_detail},
          {"checked_at", JsonTime(source.checked_at)},
          {"created_by", source.created_by},
          {"created_at", JsonTime(source.created_at)},
          {"updated_at", JsonTime(source.updated_at)}};
}

nlohmann::ordered_json ToJson(const SourceSnapshot& snapshot) {
  // With exceptions off, text that does not parse gives a discarded value, which is replaced by
  // {}. Entries from Snapshots carry an empty report and so also come out as {}.
  nlohmann::ordered_json report = nlohmann::ordered_json::parse(snapshot.report, nullptr, false);
  if (report.is_discarded()) report = nlohmann::ordered_json::object();
  return {{"source_id", snapshot.source_id},
          {"report", report},
          {"tables", snapshot.tables},
          {"columns", snapshot.columns},
          {"rows", snapshot.rows},
          {"server", snapshot.server},
          {"tested_at", JsonTime(snapshot.tested_at)}};
}

nlohmann::ordered_json ToJson(const SourceUsage& usage) {
  return {{"columns", usage.columns},
          {"rules", usage.rules},
          {"measures", usage.measures},
          {"corrections", usage.corrections},
          {"verified", usage.verified},
          {"saved_views", usage.saved_views},
          {"saved_answers", usage.saved_answers},
          {"board_tiles", usage.board_tiles},
          {"brief_cards", usage.brief_cards},
          {"questions", usage.questions}};
}

Source CreateSource(Store& store, const SourceSave& form) {
  SourceSave save = form;
  // The configured default has to be looked up before CheckSourceSave, which fills any schedule
  // still empty with the built-in constant.
  if (save.schedule.empty())
    save.schedule = store.Setting("brief.default_schedule", kDefaultSchedule);
  save = CheckSourceSave(std::move(save));
  // Sealing runs before the write, so a missing vault or a failed seal leaves no row behind.
  const std::string secrets = SealSecrets(store, save.plugin, save.settings, {}, save.secrets, {});
  const int64_t id = store.WriteUnique([&](Conn& conn) {
    // One reading of the clock serves both columns, so a new source has equal creation and update
    // times.
    const std::string now = store.Now();
    conn.Run(
        "INSERT INTO sources (name, plugin, settings, secrets, enabled, visible_min_role, "
        "schedule, status, created_by, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        save.name, save.plugin, EncodeTextMap(save.settings), secrets, save.enabled,
        save.visibility.min_role, save.schedule, save.enabled ? "not_tested" : "off",
        save.by != 0 ? std::optional<int64_t>(save.by) : std::nullopt, now, now);
    // The id must be taken before the group links are written, because a later insert on the same
    // connection would change the last insert id.
    const int64_t new_id = conn.LastInsertId();
    ReplaceGroupLinks(conn, "source_groups", "source_id", new_id, save.visibility.groups);
    return new_id;
  });
  return FindSource(store, id, false);
}

Source UpdateSource(Store& store, int64_t source_id, const SourceSave& form) {
  // The secrets are opened here because they may have to be sealed again and are compared with the
  // form below. A value that does not open ends the update before anything is written.
  const Source stored = FindSource(store, source_id, true);
  SourceSave save = form;
  // The kind is fixed at creation: the form's value is replaced before the check, which would
  // reject an empty one, and the UPDATE below does not write the column.
  save.plugin = stored.plugin;
  save = CheckSourceSave(std::move(save));
  const bool endpoint_changed = EndpointChanged(stored.settings, save.settings);
  // A new endpoint drops all stored secrets, so those still needed must come with the form. If the
  // form moves the source to another server and leaves the password empty, the column becomes
  // "{}".
  const SourceSettings kept = endpoint_changed ? SourceSettings{} : stored.secrets;
  const std::string secrets =
      SealSecrets(store, save.plugin, save.settings, kept, save.secrets, save.clear_secrets);

  // Wider than endpoint_changed: any difference in settings counts, tuning keys included. Changing
  // only a tuning key therefore keeps the secrets but still asks for a new test.
  bool connection_changed = save.settings != stored.settings || !save.clear_secrets.empty();
  for (const auto& [name, value] : save.secrets) {
    if (value.empty()) continue;
    const auto it = stored.secrets.find(name);
    // Sending the stored password again is no change, so the test result survives; a different
    // value or a field not stored before is one.
    if (it == stored.secrets.end() || it->second != value) connection_changed = true;
  }

  std::string status;
  if (!save.enabled) {
    status = "off";
  } else if (connection_changed) {
    status = "not_tested";
  } else if (stored.status == "off") {
    // Switching a source back on with its connection untouched restores "healthy" from the
    // surviving snapshot without a new test. A source with no snapshot goes to "not_tested".
    const bool has_snapshot =
        store.Read([&](Conn& conn) { return SnapshotRow(conn, source_id).has_value(); });
    status = has_snapshot ? "healthy" : "not_tested";
  } else {
    status = stored.status;
  }

  store.WriteUnique([&](Conn& conn) {
    conn.Run(
        "UPDATE sources SET name = ?, settings = ?, secrets = ?, enabled = ?, "
        "visible_min_role = ?, schedule = ?, status = ?, updated_at = ? WHERE id = ?",
        save.name, EncodeTextMap(save.settings), secrets, save.enabled, save.visibility.min_role,
        save.schedule, status, store.Now(), source_id);
    if (connection_changed) {
      // No verdict about the old connection survives a change of it.
      conn.Run("DELETE FROM source_snapshots WHERE source_id = ?", source_id);
      conn.Run(
          "UPDATE sources SET status_detail = '', checked_at = NULL, last_report = NULL, "
          "last_report_at = NULL WHERE id = ?",
          source_id);
    }
    ReplaceGroupLinks(conn, "source_groups", "source_id", source_id, save.visibility.groups);
  });
  return FindSource(store, source_id, false);
}

Source FindSource(Store& store, int64_t source_id, bool open_secrets) {
  std::vector<Source> found = store.Read([&](Conn& conn) {
    Stmt stmt =
        conn.Prepare(absl::StrFormat("SELECT %s FROM sources WHERE id = ?", kSourceColumns));
    stmt.Bind(1, source_id);
    std::vector<Source> sources;
    if (stmt.Step()) sources.push_back(ScanSource(stmt));
    if (!sources.empty()) FillSourceGroups(conn, sources);
    return sources;
  });
  // The vault work below happens after the read callback has returned, on a copy of the row.
  if (found.empty()) ThrowNotFound();
  OpenSecrets(store, found.front(), open_secrets);
  return std::move(found.front());
}

std::vector<Source> Sources(Store& store) {
  std::vector<Source> sources = store.Read([&](Conn& conn) {
    Stmt stmt =
        conn.Prepare(absl::StrFormat("SELECT %s FROM sources ORDER BY name", kSourceColumns));
    std::vector<Source> rows;
    while (stmt.Step()) rows.push_back(ScanSource(stmt));
    // Runs only after the last push_back, since growing the vector would invalidate the pointers
    // FillSourceGroups holds into it.
    FillSourceGroups(conn, rows);
    return rows;
  });
  for (Source& source : sources) source.secrets.clear();
  return sources;
}

// Disabled sources count too. This form is for code that already holds a connection; AnySource
// wraps it in a read.
bool AnySourceOn(Conn& conn) {
  return conn.QueryInt("SELECT EXISTS (SELECT 1 FROM sources)").value_or(0) != 0;
}

bool AnySource(Store& store) { return store.Read(AnySourceOn); }

void DeleteSource(Store& store, int64_t source_id) {
  const int64_t changed = store.Write(
      [&](Conn& conn) { return conn.Run("DELETE FROM sources WHERE id = ?", source_id); });
  // No deleted row means the id was unknown, so deleting the same source twice fails the second
  // time.
  if (changed == 0) ThrowNotFound();
}

SourceUsage SourceUsageOf(Store& store, int64_t source_id) {
  return store.Read([&](Conn& conn) {
    // Every subquery uses ?1, so the single bind below serves all ten. The results fill
    // SourceUsage by position and share one type, so a swapped pair would still compile: the
    // fourth count, waiting review items, becomes `corrections`. An unknown source gives zeros,
    // not NotFound.
    Stmt stmt = conn.Prepare(
        "SELECT (SELECT COUNT(*) FROM dictionary WHERE source_id = ?1 AND meaning <> ''),"
        " (SELECT COUNT(*) FROM rules WHERE source_id = ?1),"
        " (SELECT COUNT(*) FROM measures WHERE source_id = ?1),"
        " (SELECT COUNT(*) FROM review_items WHERE source_id = ?1 AND status = 'waiting'),"
        " (SELECT COUNT(*) FROM verified_answers WHERE source_id = ?1),"
        " (SELECT COUNT(*) FROM saved_views WHERE source_id = ?1),"
        " (SELECT COUNT(*) FROM saved_answers WHERE source_id = ?1),"
        " (SELECT COUNT(*) FROM board_tiles WHERE source_id = ?1),"
        " (SELECT COUNT(*) FROM brief_cards WHERE source_id = ?1),"
        " (SELECT COUNT(*) FROM questions WHERE source_id = ?1)");
    stmt.Bind(1, source_id);
    SourceUsage usage;
    if (stmt.Step()) {
      usage = {stmt.Int(0), stmt.Int(1), stmt.Int(2), stmt.Int(3), stmt.Int(4),
               stmt.Int(5), stmt.Int(6), stmt.Int(7), stmt.Int(8), stmt.Int(9)};
    }
    return usage;
  });
}

void SetSourceStatus(Store& store, int64_t source_id, std::string_view status,
                     std::string_view detail) {
  store.Write([&](Conn& conn) {
    // `enabled` is tested inside the statement, against the row as it is at that moment, so a
    // source switched off while its test was running ends as "off". The detail and the check time
    // are recorded either way.
    conn.Run(
        "UPDATE sources SET status = CASE WHEN enabled = 0 THEN 'off' ELSE ? END, "
        "status_detail = ?, checked_at = ? WHERE id = ?",
        status, CutUtf8(detail, kMaxStatusDetailBytes), store.Now(), source_id);
  });
}

void SaveSnapshot(Store& store, const SourceSnapshot& snapshot) {
  store.Write([&](Conn& conn) {
    // Keeps at most one snapshot per source: a second save overwrites every column of the first.
    // The test time is the moment of saving, and `tested_at` in the argument is ignored.
    conn.Run(
        "INSERT INTO source_snapshots (source_id, snapshot, report, tables, columns, rows, "
        "server, tested_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (source_id) DO UPDATE "
        "SET snapshot = excluded.snapshot, report = excluded.report, tables = excluded.tables, "
        "columns = excluded.columns, rows = excluded.rows, server = excluded.server, "
        "tested_at = excluded.tested_at",
        snapshot.source_id, snapshot.snapshot, snapshot.report.empty() ? "{}" : snapshot.report,
        snapshot.tables, snapshot.columns, snapshot.rows, snapshot.server, store.Now());
  });
}

void DropSnapshot(Store& store, int64_t source_id) {
  store.Write(
      [&](Conn& conn) { conn.Run("DELETE FROM source_snapshots WHERE source_id = ?", source_id); });
}

SourceSnapshot FindSnapshot(Store& store, int64_t source_id) {
  std::optional<SourceSnapshot> snapshot =
      store.Read([&](Conn& conn) { return SnapshotRow(conn, source_id); });
  if (!snapshot) ThrowNotFound();
  return std::move(*snapshot);
}

std::map<int64_t, SourceSnapshot> Snapshots(Store& store) {
  return store.Read([](Conn& conn) {
    std::map<int64_t, SourceSnapshot> out;
    // Leaves out the two JSON texts, so `snapshot` and `report` stay empty in the result;
    // FindSnapshot returns them. The column positions therefore differ from those in SnapshotRow.
    Stmt stmt = conn.Prepare(
        "SELECT source_id, tables, columns, rows, server, tested_at FROM source_snapshots");
    while (stmt.Step()) {
      SourceSnapshot snapshot;
      snapshot.source_id = stmt.Int(0);
      snapshot.tables = stmt.Int(1);
      snapshot.columns = stmt.Int(2);
      snapshot.rows = stmt.Int(3);
      snapshot.server = stmt.Text(4);
      snapshot.tested_at = ParseStoredTime(stmt.Text(5)).value_or(absl::Time());
      out.emplace(snapshot.source_id, std::move(snapshot));
    }
    return out;
  });
}

std::set<std::string> PersonalColumns(Store& store, int64_t source_id) {
  return store.Read([&](Conn& conn) {
    std::set<std::string> out;
    // Rows with an empty column name are left out, as they would give an entry such as "orders."
    // that names no column. A row for table "orders" and column "email" gives "orders.email".
    Stmt stmt = conn.Prepare(
        "SELECT table_ref, column_name FROM dictionary WHERE source_id = ? AND personal = 1 "
        "AND column_name <> ''");
    stmt.Bind(1, source_id);
    while (stmt.Step()) out.insert(stmt.Text(0) + "." + stmt.Text(1));
    return out;
  });
}

void SaveLastReport(Store& store, int64_t source_id, std::string_view report) {
  store.Write([&](Conn& conn) {
    conn.Run("UPDATE sources SET last_report = ?, last_report_at = ? WHERE id = ?",
             report.empty() ? std::string_view("{}") : report, store.Now(), source_id);
  });
}

std::optional<std::pair<std::string, std::optional<absl::Time>>> LastReport(Store& store,
                                                                            int64_t source_id) {
  return store.Read(
      [&](Conn& conn) -> std::optional<std::pair<std::string, std::optional<absl::Time>>> {
        Stmt stmt = conn.Prepare("SELECT last_report, last_report_at FROM sources WHERE id = ?");
        stmt.Bind(1, source_id);
        // Three outcomes are kept apart: no row throws, a NULL report (also the state after
        // UpdateSource sees a changed connection) returns nothing, and a stored report comes with
        // its time, itself empty if it does not parse.
        if (!stmt.Step()) ThrowNotFound();
        if (stmt.IsNull(0)) return std::nullopt;
        return std::make_pair(stmt.Text(0), ParseStoredTime(stmt.Text(1)));
      });
}

void SetSourceSchedule(Store& store, int64_t source_id, std::string_view schedule) {
  const int64_t changed = store.Write([&](Conn& conn) {
    return conn.Run("UPDATE sources SET schedule = ? WHERE id = ?", schedule, source_id);
  });
  // SQLite counts a matched row even when its value stays the same, so zero means an unknown id
  // and not an unchanged schedule.
  if (changed == 0) ThrowNotFound();
}

void SetSourceSettings(Store& store, int64_t source_id, const SourceSettings& settings) {
  const Source stored = FindSource(store, source_id, true);
  const SourceSettings kept =
      EndpointChanged(stored.settings, settings) ? SourceSettings{} : stored.secrets;
  // The secrets are sealed again even when the endpoint is the same. With no fresh or cleared
  // fields, the result is either all the old secrets or none.
  const std::string secrets = SealSecrets(store, stored.plugin, settings, kept, {}, {});
  store.Write([&](Conn& conn) {
    conn.Run("UPDATE sources SET settings = ?, secrets = ?, updated_at = ? WHERE id = ?",
             EncodeTextMap(settings), secrets, store.Now(), source_id);
  });
}

}  // namespace ks::store
