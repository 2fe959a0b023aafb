/*
 * Builds JSON text by hand, appending to one string so that keys keep a fixed order, and hashes
 * header names into a short key. Strings go through WriteStringJson, which does the quoting and
 * escaping; the braces, commas and booleans are written here.
 */
#include "files/load/columns_record.h"

#include <absl/strings/str_join.h>
#include <openssl/evp.h>

#include <array>

#include "files/core/text_forms.h"
#include "files/core/unicode.h"

namespace ks::files::load {
namespace {

namespace core = ks::files::core;

// Signatures computed with another length would not match those already filed. It must be even,
// since each digest byte gives two digits.
constexpr size_t kSignatureDigits = 16;

// Looks at the last character to decide on a comma, so `out` must not be empty and must end in '{'
// for an object's first member.
void Member(std::string& out, std::string_view key, std::string_view value) {
  if (out.back() != '{') out += ", ";
  core::WriteStringJson(out, key);
  out += ": ";
  core::WriteStringJson(out, value);
}

}  // namespace

std::string ColumnsJson(const std::vector<core::ColumnDef>& columns) {
  std::string out = "[";
  for (const core::ColumnDef& def : columns) {
    // A size above 1 means that an object already follows the opening bracket.
    if (out.size() > 1) out += ", ";
    out += "{";
    Member(out, "name", def.name);
    Member(out, "type", def.duck_db_type);
    Member(out, "original_name", def.original_name);
    if (!def.pii.empty()) {
      Member(out, "pii", def.pii);
      out += def.is_protected ? ", \"protected\": true" : ", \"protected\": false";
    }
    std::string_view description = core::TrimSpace(def.description);
    if (!description.empty()) Member(out, "description", description);
    if (!def.total_row_labels.empty()) {
      out += ", \"total_row_labels\": [";
      for (size_t i = 0; i < def.total_row_labels.size(); ++i) {
        if (i > 0) out += ", ";
        core::WriteStringJson(out, def.total_row_labels[i]);
      }
      out += "]";
    }
    // The order the load read all-number dates in, so that a question's "10/12/1946" is read as
    // the column's cells were.
    if (!def.date_order.empty()) Member(out, "date_order", def.date_order);
    // The currency the amounts were typed in, which loading them as numbers strips.
    if (!def.currency.empty()) Member(out, "currency", def.currency);
    out += "}";
  }
  return out + "]";
}

// {" Date ", "Amount"} is hashed as "date|amount". The trimming, the lower-casing and the
// separator are all part of the key, so changing one changes the signatures.
std::string HeaderSignature(const std::vector<std::string>& names) {
  std::vector<std::string> keys;
  keys.reserve(names.size());
  for (const std::string& name : names) keys.push_back(core::LowerText(core::TrimSpace(name)));
  std::string joined = absl::StrJoin(keys, "|");
  // Sized for the largest digest OpenSSL can write; SHA-256 fills 32 bytes, of which the first 8
  // are used.
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(joined.data(), joined.size(), digest.data(), &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < kSignatureDigits / 2; i++) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0xF];
  }
  return hex;
}

}  // namespace ks::files::load
