/*
 * Judges a column by its name alone: the name is lower-cased, its spaces and hyphens become
 * underscores, and it is then searched for known fragments and for one short word that must stand
 * alone.
 */
#include "plugins/files/looks_personal.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>

#include <string>

namespace ks::plugins::files {
namespace {

constexpr const char* kPersonalParts[] = {
    "email",          "phone",        "mobile",      "aadhaar",  "aadhar", "pan_no",
    "pan_number",     "passport",     "ssn",         "password", "passwd", "dob",
    "birth",          "salary",       "address",     "fax",      "gstin",  "contact_name",
    "contact_person", "bank_account", "card_number",
};

}  // namespace

bool LooksPersonal(std::string_view column_name) {
  std::string name = absl::AsciiStrToLower(std::string(column_name));
  for (char& c : name) {
    if (c == ' ' || c == '-') c = '_';
  }
  for (const char* part : kPersonalParts) {
    if (absl::StrContains(name, part)) return true;
  }
  // A word of its own (a run of letters and digits) that is exactly "pan".
  std::string word;
  // The loop runs one step past the end so that a word closing the name is compared too. "Customer
  // PAN" matches on that last step, while "company" is a single longer word and does not.
  for (size_t i = 0; i <= name.size(); i++) {
    if (i < name.size() && absl::ascii_isalnum(static_cast<unsigned char>(name[i]))) {
      word += name[i];
      continue;
    }
    if (word == "pan") return true;
    word.clear();
  }
  return false;
}

}  // namespace ks::plugins::files
