/*
 * Renders one settings section per SQL Server source and keeps the file that db-lib reads at login
 * in step with them. TdsSectionFor checks the target and builds the text without writing anything;
 * WriteTdsSection merges that text into a process-wide map and rewrites the whole file from it.
 * UseTdsSettingsIn has to run first, because the writer finds the file through the environment
 * variable set there.
 */
#include "live/connectors/tds_settings.h"

#include <absl/strings/match.h>
#include <absl/strings/str_format.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "base/errors.h"
#include "base/files.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::live::connectors {
namespace {

constexpr char kFileName[] = "freetds.conf";
// db-lib's word for the operating system's trusted CA bundle.
constexpr char kSystemBundle[] = "system";

// Mirrors the file's sections, so one source can be replaced without parsing the file or losing
// the others.
struct SettingsFile {
  std::mutex mu;
  std::map<std::string, std::string> sections;  // guarded by mu; by section name
};

SettingsFile& File() {
  static SettingsFile file;
  return file;
}

// A settings line ends at a line break and loses its outer blanks: such values would be read
// as something else.
void CheckLineValue(std::string_view what, std::string_view value) {
  // The empty test comes first because front() and back() need at least one character.
  bool fits = !value.empty() && value.front() != ' ' && value.back() != ' ';
  // Without the cast, UTF-8 bytes above 0x7F would be negative where char is signed and would be
  // refused as control characters.
  for (char c : value) fits = fits && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
  if (!fits) {
    throw InvalidArgument(ks::StrCat(what, " ", Quote(value),
                                     " cannot be handed to the SQL Server driver (a blank at "
                                     "either end, or a control character)"));
  }
}

// A name of letters and digits only, the same for the same source.
std::string SectionName(std::string_view source) {
  uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  for (unsigned char c : source) hash = (hash ^ c) * 1099511628211ULL;
  // Zero padding gives every name the same length: 8 letters and 16 hex digits.
  return absl::StrFormat("kssource%016x", hash);
}

// A missing key answers false before ParseEncryption sees it.
bool Required(const MssqlTarget& target) {
  const std::string encrypt = KeyValue(target.keys, "encrypt");
  return !encrypt.empty() && ParseEncryption(encrypt) == MssqlEncryption::kRequired;
}

std::string EncryptionLines(const MssqlTarget& target) {
  // Without "encrypt", and for the values that leave it to the server, the sign-in still
  // travels encrypted whenever the server can encrypt at all.
  if (!Required(target)) return "\tencryption = request\n";
  std::string ca_file = KeyValue(target.keys, "certificate");
  if (ca_file.empty()) {
    ca_file = kSystemBundle;
  } else {
    CheckLineValue("the CA certificate file", ca_file);
    // Checked here so that an unreadable file is reported by name instead of surfacing as a failed
    // sign-in.
    if (::access(ca_file.c_str(), R_OK) != 0) {
      throw InvalidArgument(
          ks::StrCat("the CA certificate file ", Quote(ca_file), " cannot be read"));
    }
  }
  const std::string name = KeyValue(target.keys, "hostNameInCertificate");
  // Host names ignore case, so "DB.local" passes for the host "db.local".
  if (!name.empty() && !absl::EqualsIgnoreCase(name, target.host)) {
    throw InvalidArgument(ks::StrCat(
        "hostNameInCertificate ", Quote(name), " differs from the host ", Quote(target.host),
        ": this system's SQL Server driver checks the certificate against the host it "
        "connects to; enter that name as the host"));
  }
  return ks::StrCat("\tencryption = require\n\tca file = ", ca_file,
                    "\n\tcheck certificate hostname = yes\n");
}

}  // namespace

std::string TdsEncryptionNeeds(const MssqlTarget& target) {
  if (!Required(target)) return "";
  const std::string ca_file = KeyValue(target.keys, "certificate");
  return ks::StrCat(
      "; encryption is required, so the server must offer it with a certificate "
      "signed by ",
      ca_file.empty() ? "a CA of this system's bundle" : ks::StrCat("the CA in ", ca_file),
      " that names ", target.host);
}

void UseTdsSettingsIn(const std::filesystem::path& data_dir) {
  const std::filesystem::path path = data_dir / kFileName;
  // Call this before the first WriteTdsSection: the emptied file then agrees with the map, which
  // also starts empty.
  WriteFileAtomic(path, "");
  if (::setenv("FREETDSCONF", path.c_str(), 1) != 0) {
    throw Internal("could not name the SQL Server driver's settings file");
  }
}

TdsSection TdsSectionFor(const MssqlTarget& target) {
  // A line break in the host would otherwise start a settings line of its own.
  CheckLineValue("the host", target.host);
  const std::string name = SectionName(target.source);
  return {name, ks::StrCat("[", name, "]\n\thost = ", target.host, "\n\tport = ", target.port,
                           "\n\ttds version = 7.4\n", EncryptionLines(target))};
}

void WriteTdsSection(const TdsSection& section) {
  const char* path = std::getenv("FREETDSCONF");
  if (path == nullptr || *path == '\0') {
    throw Internal("the SQL Server driver's settings file was not set up (FREETDSCONF)");
  }
  SettingsFile& file = File();
  std::lock_guard<std::mutex> lock(file.mu);
  // Each login comes through here; an unchanged section costs no file write.
  if (auto kept = file.sections.find(section.name);
      kept != file.sections.end() && kept->second == section.text) {
    return;
  }
  // Work on a copy: if the write throws, the map still describes the old file and the next login
  // tries again.
  std::map<std::string, std::string> sections = file.sections;
  sections[section.name] = section.text;
  std::string text;
  // Each text brings its own heading and final line break, so plain joining is enough.
  for (const auto& [name, lines] : sections) text += lines;
  WriteFileAtomic(path, text);
  file.sections = std::move(sections);
}

}  // namespace ks::live::connectors
