/*
 * Stores and reads saved views as rows of `saved_views`, with columns, samples and synonyms packed
 * into text. Inserts and checks go through the Encode helpers; both readers run kSelect and pass
 * each row to ReadRow, which decodes the same columns. A view moves between published and retired
 * by updates that test the current status in their WHERE clause. A creator or review id of 0 is
 * stored as NULL and read back as 0.
 */
#include "store/saved_views.h"

#include "base/errors.h"
#include "base/text.h"
#include "store/sqlite.h"
#include "store/word_lists.h"

namespace ks::store {
namespace {

constexpr size_t kMaxNameBytes = 200;
constexpr size_t kMaxDescriptionBytes = 2000;
constexpr size_t kMaxAttentionBytes = 1000;

// ReadRow takes these columns by position, so a column added or moved here must be added or moved
// there too. The LEFT JOIN keeps views without a creator; the creator's name is the display name,
// else the user name, else "".
constexpr const char* kSelect =
    "SELECT v.id, v.source_id, v.name, v.ref, v.sql, v.columns, v.samples, v.description, "
    "v.synonyms, v.status, v.attention, v.checked_at, COALESCE(v.created_by, 0), "
    "COALESCE(NULLIF(u.display_name, ''), u.username, ''), v.created_at, "
    "COALESCE(v.from_review_id, 0) FROM saved_views v LEFT JOIN users u ON u.id = v.created_by ";

// Starting from an explicit array makes an empty list "[]" rather than "null", which DecodeColumns
// reads back as no columns.
std::string EncodeColumns(const std::vector<ViewColumn>& columns) {
  nlohmann::json out = nlohmann::json::array();
  for (const ViewColumn& c : columns) {
    out.push_back({{"name", c.name}, {"kind", c.kind}, {"db_type", c.db_type}});
  }
  return out.dump();
}

// Never fails on bad stored text: what does not parse as an array gives no columns. An entry that
// is not an object is skipped, and a missing or non-string field becomes "". So [{"name":"a"}, 5]
// gives one column, named "a", with an empty kind and db_type.
std::vector<ViewColumn> DecodeColumns(const std::string& text) {
  std::vector<ViewColumn> out;
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!json.is_array()) return out;
  for (const nlohmann::json& c : json) {
    if (!c.is_object()) continue;
    auto text_of = [&](const char* key) {
      auto it = c.find(key);
      return it != c.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    out.push_back({text_of("name"), text_of("kind"), text_of("db_type")});
  }
  return out;
}

std::string EncodeSamples(const std::map<std::string, std::vector<std::string>>& samples) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [column, values] : samples) out[column] = values;
  return out.dump();
}

std::map<std::string, std::vector<std::string>> DecodeSamples(const std::string& text) {
  std::map<std::string, std::vector<std::string>> out;
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return out;
  for (const auto& [column, values] : json.items()) {
    if (!values.is_array()) continue;
    // The list is made before its values are read, so a column with an empty array keeps its key.
    // {"a":["x",1],"b":[],"c":"y"} gives a with "x" and b with nothing; c is dropped.
    std::vector<std::string>& list = out[column];
    for (const nlohmann::json& value : values) {
      if (value.is_string()) list.push_back(value.get<std::string>());
    }
  }
  return out;
}

absl::Time StoredOrEpoch(const std::string& text) {
  return ParseStoredTime(text).value_or(absl::UnixEpoch());
}

SavedView ReadRow(Stmt& stmt) {
  SavedView v;
  v.id = stmt.Int(0);
  v.source_id = stmt.Int(1);
  v.name = stmt.Text(2);
  v.ref = stmt.Text(3);
  v.sql = stmt.Text(4);
  v.columns = DecodeColumns(stmt.Text(5));
  v.samples = DecodeSamples(stmt.Text(6));
  v.description = stmt.Text(7);
  v.synonyms = DecodeWords(stmt.Text(8));
  v.status = stmt.Text(9);
  v.attention = stmt.Text(10);
  v.checked_at = StoredOrEpoch(stmt.Text(11));
  v.created_by = stmt.Int(12);
  v.created_by_name = stmt.Text(13);
  v.created_at = StoredOrEpoch(stmt.Text(14));
  v.from_review_id = stmt.Int(15);
  return v;
}

}  // namespace

nlohmann::ordered_json SavedView::ToJson() const {
  nlohmann::ordered_json cols = nlohmann::ordered_json::array();
  for (const ViewColumn& c : columns) {
    cols.push_back({{"name", c.name}, {"kind", c.kind}, {"db_type", c.db_type}});
  }
  // ordered_json keeps insertion order, so the order of these statements is the field order of the
  // output, with samples between columns and description.
  nlohmann::ordered_json out = {{"id", id},     {"source_id", source_id},
                                {"name", name}, {"ref", ref},
                                {"sql", sql},   {"columns", cols}};
  if (!samples.empty()) out["samples"] = samples;
  out["description"] = description;
  out["synonyms"] = synonyms;
  out["status"] = status;
  out["attention"] = attention;
  out["checked_at"] = FormatStoredTime(checked_at);
  out["created_by"] = created_by;
  out["created_by_name"] = created_by_name;
  out["created_at"] = FormatStoredTime(created_at);
  out["from_review_id"] = from_review_id;
  return out;
}

// The row starts published with no attention, whatever `view` holds. Only the id, status and times
// are set on `view` afterwards: its name and description stay uncut, so a caller that needs the
// stored text has to read the view again.
void AddSavedViewOn(Conn& conn, std::string_view now, SavedView& view) {
  try {
    conn.Run(
        "INSERT INTO saved_views (source_id, name, ref, sql, columns, samples, description, "
        "synonyms, status, attention, checked_at, created_by, created_at, from_review_id) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'published', '', ?, ?, ?, ?)",
        view.source_id, CutUtf8(view.name, kMaxNameBytes), view.ref, view.sql,
        EncodeColumns(view.columns), EncodeSamples(view.samples),
        CutUtf8(view.description, kMaxDescriptionBytes), EncodeWords(view.synonyms), now,
        NullIfZero(view.created_by), now, NullIfZero(view.from_review_id));
  } catch (const std::exception& e) {  // a taken name may arrive wrapped; others travel on
    if (IsUnique(e)) throw AlreadyExists("already exists");
    throw;
  }
  // Must directly follow the insert on the same connection, since a later insert there would
  // change the last id.
  view.id = conn.LastInsertId();
  view.status = "published";
  // Parsed from the text that was stored, so both times equal what a later read returns.
  view.created_at = view.checked_at = StoredOrEpoch(std::string(now));
}

void AddSavedView(Store& store, SavedView& view) {
  const std::string now = store.Now();
  // The work is done on a copy, because Write can still fail after AddSavedViewOn has filled in
  // the id; `view` changes only once Write has returned.
  SavedView added = view;
  store.Write([&](Conn& conn) { AddSavedViewOn(conn, now, added); });
  view = std::move(added);
}

std::vector<SavedView> SavedViews(Store& store, int64_t source_id, bool published_only) {
  return store.Read([&](Conn& conn) {
    // ?1 stands in two places but is bound once. With source_id 0 the first test is true for each
    // row, so no source is filtered out.
    std::string sql = std::string(kSelect) + "WHERE (?1 = 0 OR v.source_id = ?1)";
    if (published_only) sql += " AND v.status = 'published'";
    sql += " ORDER BY v.id";
    Stmt stmt = conn.Prepare(sql);
    stmt.Bind(1, source_id);
    std::vector<SavedView> out;
    while (stmt.Step()) out.push_back(ReadRow(stmt));
    return out;
  });
}

SavedView SavedViewById(Store& store, int64_t id) {
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(std::string(kSelect) + "WHERE v.id = ?");
    stmt.Bind(1, id);
    if (!stmt.Step()) throw NotFound("not found");
    return ReadRow(stmt);
  });
}

// An empty list and no list differ here: the first clears the stored columns, the second keeps
// them and ignores `samples`. An unknown id updates no row and raises nothing, unlike retiring and
// restoring.
void SetViewCheck(Store& store, int64_t id, const std::optional<std::vector<ViewColumn>>& columns,
                  const std::map<std::string, std::vector<std::string>>& samples,
                  std::string_view attention) {
  store.Write([&](Conn& conn) {
    const std::string now = store.Now();
    const std::string_view cut = CutUtf8(attention, kMaxAttentionBytes);
    if (columns) {
      conn.Run(
          "UPDATE saved_views SET columns = ?, samples = ?, attention = ?, checked_at = ? "
          "WHERE id = ?",
          EncodeColumns(*columns), EncodeSamples(samples), cut, now, id);
    } else {
      conn.Run("UPDATE saved_views SET attention = ?, checked_at = ? WHERE id = ?", cut, now, id);
    }
    return 0;
  });
}

// The status test and the change are one statement, so of two calls for the same view only one
// changes a row and the other gets NotFound. This also keeps the first `retired_at` from being
// overwritten.
void RetireSavedView(Store& store, int64_t id) {
  const int64_t changed = store.Write([&](Conn& conn) {
    return conn.Run(
        "UPDATE saved_views SET status = 'retired', retired_at = ? "
        "WHERE id = ? AND status = 'published'",
        store.Now(), id);
  });
  if (changed == 0) throw NotFound("not found");
}

// Clears `retired_at` along with the status, so a published view carries no retirement time.
void RestoreSavedView(Store& store, int64_t id) {
  const int64_t changed = store.Write([&](Conn& conn) {
    return conn.Run(
        "UPDATE saved_views SET status = 'published', retired_at = NULL "
        "WHERE id = ? AND status = 'retired'",
        id);
  });
  if (changed == 0) throw NotFound("not found");
}

}  // namespace ks::store
