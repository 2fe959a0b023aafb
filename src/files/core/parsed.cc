/*
 * Converts column guesses and definitions to JSON, reads definitions back, formats dates and
 * previews parsed rows. Reading looks each key up in a table, checks the kind of its value and
 * fills a fresh record, which replaces the caller's only once the whole document has passed.
 * Values of the wrong kind are reported through one helper, so those errors share one message
 * form.
 */
#include "files/core/parsed.h"

#include <absl/strings/str_format.h>

#include "base/errors.h"
#include "base/json.h"

namespace ks::files::core {

nlohmann::ordered_json ColumnGuess::ToJson() const {
  nlohmann::ordered_json out = {
      {"original_name", original_name}, {"suggested_name", suggested_name},
      {"duckdb_type", duck_db_type},    {"value_kind", value_kind},
      {"nullable", nullable},
  };
  if (!type_note.empty()) out["type_note"] = type_note;
  return out;
}

namespace {

// A new field needs an enumerator here, an entry in kFields and a case in UnmarshalJson; a key
// without an entry is skipped as unknown.
enum class Field {
  kOriginalName,
  kName,
  kDuckDBType,
  kNullable,
  kDescription,
  kNullTokens,
  kTreatTokensAsBlank,
  kDateOrder,
  kPII,
  kProtected
};

struct FieldName {
  std::string_view json;
  Field field;
};

constexpr FieldName kFields[] = {
    {"original_name", Field::kOriginalName},
    {"name", Field::kName},
    {"duckdb_type", Field::kDuckDBType},
    {"nullable", Field::kNullable},
    {"description", Field::kDescription},
    {"null_tokens", Field::kNullTokens},
    {"treat_tokens_as_blank", Field::kTreatTokensAsBlank},
    {"date_order", Field::kDateOrder},
    {"pii", Field::kPII},
    {"protected", Field::kProtected},
};

// The field a document key fills: an exact match first, else one without
// regard to case, as a standard JSON decoder matches keys to fields.
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Adding 32 turns an ASCII capital into its small letter, 'N' (78) into 'n' (110); other bytes
    // are compared unchanged.
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

const FieldName* FindField(std::string_view key) {
  for (const FieldName& f : kFields) {
    if (f.json == key) return &f;
  }
  for (const FieldName& f : kFields) {
    if (EqualsIgnoreAsciiCase(f.json, key)) return &f;
  }
  return nullptr;
}

// Callers pass the spelling from kFields, not the document's: {"NAME": 5} gives "json: cannot
// unmarshal number into field name of type string".
[[noreturn]] void WrongKind(std::string_view key, std::string_view want,
                            const nlohmann::ordered_json& got) {
  throw ks::InvalidArgument(absl::StrFormat("json: cannot unmarshal %s into field %s of type %s",
                                            got.type_name(), key, want));
}

void ReadString(std::string_view key, const nlohmann::ordered_json& v, std::string& out) {
  // A null leaves the target as it was: after {"name": "a", "NAME": null} the name is still "a".
  if (v.is_null()) return;
  if (!v.is_string()) WrongKind(key, "string", v);
  out = v.get<std::string>();
}

void ReadBool(std::string_view key, const nlohmann::ordered_json& v, bool& out) {
  if (v.is_null()) return;
  if (!v.is_boolean()) WrongKind(key, "bool", v);
  out = v.get<bool>();
}

}  // namespace

void ColumnDef::UnmarshalJson(std::string_view document) {
  nlohmann::ordered_json doc =
      nlohmann::ordered_json::parse(document, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, the parser returns a discarded value for bad text, an empty document
  // included; it becomes ks::InvalidArgument here.
  if (doc.is_discarded()) throw ks::InvalidArgument("json: malformed column definition");
  if (doc.is_null()) return;
  if (!doc.is_object()) WrongKind("column definition", "object", doc);
  // Filling a separate record means that a throw midway leaves this one untouched. On success
  // every member is replaced, so total_row_labels and currency, which no key fills, end up empty.
  ColumnDef out;
  // Keys are applied in document order so that a later duplicate wins.
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const FieldName* f = FindField(it.key());
    if (f == nullptr) continue;
    const nlohmann::ordered_json& v = it.value();
    switch (f->field) {
      case Field::kOriginalName:
        ReadString(f->json, v, out.original_name);
        break;
      case Field::kName:
        ReadString(f->json, v, out.name);
        break;
      case Field::kDuckDBType:
        ReadString(f->json, v, out.duck_db_type);
        break;
      case Field::kDescription:
        ReadString(f->json, v, out.description);
        break;
      case Field::kDateOrder:
        ReadString(f->json, v, out.date_order);
        break;
      case Field::kPII:
        ReadString(f->json, v, out.pii);
        break;
      case Field::kTreatTokensAsBlank:
        ReadBool(f->json, v, out.treat_tokens_as_blank);
        break;
      case Field::kProtected:
        ReadBool(f->json, v, out.is_protected);
        break;
      case Field::kNullable:
        // Unlike the plain bools, a null here goes back to unset, which IsNullable reads as true.
        if (v.is_null()) {
          out.nullable.reset();
        } else {
          bool b = false;
          ReadBool(f->json, v, b);
          out.nullable = b;
        }
        break;
      case Field::kNullTokens:
        if (v.is_null()) {
          out.null_tokens.clear();
          break;
        }
        if (!v.is_array()) WrongKind(f->json, "[]string", v);
        // Emptied first, so that a second spelling of the key replaces the earlier tokens instead
        // of adding to them.
        out.null_tokens.clear();
        for (const auto& token : v) {
          if (!token.is_string()) WrongKind(f->json, "string", token);
          out.null_tokens.push_back(token.get<std::string>());
        }
        break;
    }
  }
  // Only the key spelled exactly "null_tokens" marks the tokens as given.
  auto tokens = doc.find("null_tokens");
  // An empty array counts as given: the flag is set although there are no tokens.
  out.null_tokens_set = tokens != doc.end() && !tokens->is_null();
  *this = std::move(out);
}

nlohmann::ordered_json ColumnDef::ToJson() const {
  nlohmann::ordered_json out = {
      {"original_name", original_name}, {"name", name}, {"duckdb_type", duck_db_type}};
  // An explicit true or false is written; unset leaves the key out, so reading the text back gives
  // unset again.
  if (nullable) out["nullable"] = *nullable;
  if (!description.empty()) out["description"] = description;
  if (!null_tokens.empty()) out["null_tokens"] = null_tokens;
  if (treat_tokens_as_blank) out["treat_tokens_as_blank"] = true;
  if (!date_order.empty()) out["date_order"] = date_order;
  if (!pii.empty()) out["pii"] = pii;
  if (is_protected) out["protected"] = true;
  return out;
}

std::string ColumnDef::MarshalJson() const { return ks::ToJson(ToJson()); }

std::string Date::ISO() const {
  // The sign is written apart because %04d would count it in the width: year -44 gives -0044, not
  // -044.
  if (y < 0) return absl::StrFormat("-%04d-%02d-%02d", -y, m, d);
  return absl::StrFormat("%04d-%02d-%02d", y, m, d);
}

// For example, 2024-02-30 becomes midnight UTC of 2024-03-01.
absl::Time Date::Time() const {
  // CivilDay normalises out-of-range fields as calendar arithmetic does.
  return absl::FromCivil(absl::CivilDay(y, m, d), absl::UTCTimeZone());
}

std::vector<nlohmann::json> Parsed::PreviewRows(size_t n) const {
  size_t count = n < rows.Len() ? n : rows.Len();
  std::vector<nlohmann::json> out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) out.push_back(rows.Map(i));
  return out;
}

}  // namespace ks::files::core
