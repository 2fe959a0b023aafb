#include "app/masking.h"

#include <absl/strings/ascii.h>

#include <cctype>
#include <set>

#include "access/visibility.h"
#include "base/strings.h"
#include "store/sources.h"

namespace ks::app {
namespace {

using NameSet = std::set<std::string, std::less<>>;

std::string Lower(std::string_view s) { return absl::AsciiStrToLower(ToAbsl(s)); }

// The words of a name or a query: runs of letters, digits and "_" split further at "_".
NameSet Words(std::string_view text, bool split_underscores) {
  NameSet words;
  std::string word;
  for (char c : Lower(text)) {
    const bool keeps = std::isalnum(static_cast<unsigned char>(c)) ||
                       (c == '_' && !split_underscores) || static_cast<unsigned char>(c) >= 0x80;
    if (keeps) {
      word += c;
    } else if (!word.empty()) {
      words.insert(word);
      word.clear();
    }
  }
  if (!word.empty()) words.insert(word);
  return words;
}

bool Maskable(const plugin::ResultColumn& column) {
  return column.kind != plugin::kColumnNumber && column.kind != plugin::kColumnDate &&
         column.kind != plugin::kColumnBool;
}

}  // namespace

bool LooksPersonal(std::string_view column_name) {
  static const NameSet kWords = {"email",  "mail", "phone", "mobile",   "telephone", "aadhaar",
                                 "aadhar", "pan",  "ssn",   "passport", "gstin"};
  const std::string lower = Lower(column_name);
  if (lower.find("e-mail") != std::string::npos) return true;
  for (const std::string& word : Words(lower, true)) {
    if (kWords.contains(word)) return true;
  }
  return false;
}

std::vector<MaskMode> MaskedColumns(store::Store& store, const store::User* user,
                                    const plugin::Source& source, int64_t source_id,
                                    const std::string& sql, const plugin::Result& result) {
  std::vector<MaskMode> modes(result.columns.size(), MaskMode::kNone);
  if (access::SeesPersonal(user)) return modes;

  bool unknown = false;
  std::set<std::string> dictionary;
  try {
    dictionary = store::PersonalColumns(store, source_id);
  } catch (const std::exception&) {
    unknown = true;
  }
  NameSet personal;  // lower-cased names of personal columns
  NameSet plain;     // lower-cased names of the other columns
  try {
    const plugin::Catalog catalog = source.Introspect(Context());
    for (const plugin::Table& table : catalog.tables) {
      for (const plugin::Column& column : table.columns) {
        const bool marked =
            column.personal || dictionary.contains(plugin::Ref(table) + "." + column.name);
        (marked ? personal : plain).insert(Lower(column.name));
      }
    }
  } catch (const std::exception&) {
    unknown = true;
  }
  for (const std::string& key : dictionary) {
    const size_t dot = key.rfind('.');
    personal.insert(Lower(dot == std::string::npos ? key : key.substr(dot + 1)));
  }
  for (const std::string& name : personal) plain.erase(name);

  bool reads_personal = false;
  for (const std::string& word : Words(sql, false))
    reads_personal = reads_personal || personal.contains(word);

  for (size_t index = 0; index < result.columns.size(); ++index) {
    const plugin::ResultColumn& column = result.columns[index];
    const std::string name = Lower(column.name);
    const bool masked = personal.contains(name) || LooksPersonal(column.name) ||
                        (reads_personal && !plain.contains(name)) || (unknown && Maskable(column));
    if (masked) modes[index] = MaskMode::kFull;
  }
  return modes;
}

nlohmann::json ApplyMask(MaskMode mode, const nlohmann::json& value) {
  if (mode == MaskMode::kNone || value.is_null()) return value;
  return std::string(kMaskText);
}

}  // namespace ks::app
