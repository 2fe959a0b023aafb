/*
 * Proves a backup usable by opening its parts and trying its key on values sealed in its own
 * database. VerifyAs goes from the kinds of the entries to SQLite's own check, then draws a few
 * sealed samples, hands them to the key check and opens the DuckDB file last; the first refusal
 * ends the run. Samples carry the context they were sealed for, rebuilt from the same database.
 * Verify adds the refusal of links in the folder's place.
 */
#include "backup/verify.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "backup/naming.h"
#include "backup/root.h"
#include "backup/safe.h"
#include "base/errors.h"
#include "base/strings.h"
#include "files/duck/duck.h"
#include "llm/catalogue.h"
#include "store/api_keys.h"
#include "store/source_binding.h"
#include "vault/vault.h"

namespace ks::backup {
namespace fs = std::filesystem;

namespace {

// A key file is 32 bytes; reading a little more shows a wrong length without reading a huge file.
constexpr size_t kMaxKeyRead = 4096;

[[noreturn]] void Refuse(const std::string& message) { throw InvalidArgument(message); }

// Only entries that exist are judged. A missing app.db is left to OpenImmutable and a missing
// vault.key to CheckKey; a missing files database or manifest passes.
void CheckPlainFiles(const Root& root, const std::string& label) {
  for (std::string_view file : {kAppDb, kVaultKey, kFilesDb, kManifest}) {
    if (const auto st = root.Look(file); st && !S_ISREG(st->st_mode)) {
      Refuse(absl::StrFormat(
          "%s in %s is not a plain file (a link or a folder): refusing to restore it", file,
          label));
    }
  }
}

store::Conn OpenImmutable(const fs::path& folder, const std::string& label) {
  try {
    // With immutable=1 SQLite takes no locks and makes no -wal or -shm file beside the database,
    // which read-only mode alone does not promise for a database in WAL mode. It holds only while
    // nothing else changes the file.
    return store::Conn::Open(store::FileUri((folder / kAppDb).string()) + "?mode=ro&immutable=1",
                             store::Conn::Mode::kReadOnly);
  } catch (...) {  // says which file of which backup did not open
    Wrap(absl::StrFormat("%s in %s does not open", kAppDb, label));
  }
}

void QuickCheck(store::Conn& db, const std::string& label) {
  std::string outcome;
  try {
    // A sound file answers "ok". No answer at all becomes "" and is refused like any other text.
    outcome = db.QueryText("PRAGMA quick_check").value_or("");
  } catch (const store::SqliteError& e) {  // a file that is not a database fails right here
    outcome = e.what();
  }
  if (outcome != "ok") {
    Refuse(absl::StrFormat("%s in %s is damaged or not a database (%s): refusing to restore it",
                           kAppDb, label, outcome));
  }
}

// The bytes of vault.key, or nothing when it cannot be read (missing included).
std::optional<std::string> ReadKey(const Root& root) {
  try {
    const UniqueFd fd = OpenPlain(root, kVaultKey);
    std::string bytes(kMaxKeyRead, '\0');
    size_t size = 0;
    // One read may give fewer bytes than asked for, so reading goes on until the end of the file
    // or a full buffer.
    while (size < bytes.size()) {
      const ssize_t got = ::read(fd.get(), bytes.data() + size, bytes.size() - size);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return std::nullopt;
      if (got == 0) break;
      size += static_cast<size_t>(got);
    }
    // Cut to what was read, so that the length check sees the real size. A file of 5000 bytes
    // comes back as 4096, still a wrong length.
    bytes.resize(size);
    return bytes;
  } catch (const std::system_error&) {  // missing or unreadable: the check below decides
    return std::nullopt;
  }
}

void CheckKey(const Root& root, const std::vector<Sealed>& samples, const std::string& label) {
  const std::optional<std::string> key = ReadKey(root);
  if (!key) {
    // With nothing sealed, no key is needed. A key that is present must still have the right
    // length, even when there are no samples to try it on.
    if (samples.empty()) return;
    Refuse(absl::StrFormat(
        "%s in %s holds sealed passwords but the backup has no %s: refusing to restore it", kAppDb,
        label, kVaultKey));
  }
  std::optional<vault::Vault> vault;
  try {
    vault.emplace(vault::Vault::New(*key));
  } catch (const InvalidArgument& e) {  // the wrong length
    Refuse(absl::StrFormat("%s in %s is not a vault key (%s): refusing to restore it", kVaultKey,
                           label, e.what()));
  }
  // One sample that does not open is enough to refuse the backup, so each context must be the one
  // used at sealing: a wrong context fails just as a wrong key does.
  for (const Sealed& sample : samples) {
    try {
      if (vault::Bound(sample.sealed)) {
        vault->OpenFor(sample.sealed, sample.context);
      } else {
        vault->Open(sample.sealed);
      }
    } catch (const vault::DecryptError&) {
      Refuse(absl::StrFormat(
          "%s in %s does not unseal the passwords in its %s: the backup's files do not belong "
          "together (taken from two backups or servers, or changed): refusing to restore it",
          kVaultKey, label, kAppDb));
    }
  }
}

void CheckFilesDb(const fs::path& folder, const std::string& label) {
  const fs::path path = folder / kFilesDb;
  std::error_code ec;
  // A backup without a files database is complete too.
  if (!fs::exists(path, ec)) return;
  try {
    // READ_ONLY keeps DuckDB from creating or changing the file. Opening it and connecting is the
    // whole test; no table is read.
    const files::duck::Database db(path.string(), {{"access_mode", "READ_ONLY"}});
    const files::duck::Connection conn(db);
  } catch (const KindError& e) {  // DuckDB's refusal of the file
    Refuse(absl::StrFormat("%s in %s is damaged or not a database (%s): refusing to restore it",
                           kFilesDb, label, e.what()));
  }
}

// The secrets object of a source row: every value must be text.
std::optional<store::SourceSettings> DecodeSecrets(const std::string& text) {
  // Without exceptions, broken JSON parses to a discarded value, which is no object either, so
  // both cases give nothing. A single value that is not text rejects the whole row.
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return std::nullopt;
  store::SourceSettings secrets;
  for (const auto& [key, value] : json.items()) {
    if (!value.is_string()) return std::nullopt;
    secrets[key] = value.get<std::string>();
  }
  return secrets;
}

// Takes at most one secret from each of at most three rows. A row that does not decode, or holds
// only empty secrets, is not replaced by another, so three rows may give fewer than three samples.
void SampleSources(store::Conn& db, std::vector<Sealed>& samples) {
  std::optional<store::Stmt> rows;
  try {
    rows.emplace(db.Prepare(
        "SELECT plugin, settings, secrets FROM sources WHERE secrets NOT IN ('', '{}') LIMIT 3"));
  } catch (const store::SqliteError& e) {  // a database made before sources were stored
    // Only the missing table is forgiven. Any other error travels on to VerifyAs, which adds the
    // names of the file and the backup.
    if (std::string_view(e.what()).find("no such table") != std::string_view::npos) return;
    throw;
  }
  while (rows->Step()) {
    const std::string plugin = rows->Text(0);
    const std::optional<store::SourceSettings> secrets = DecodeSecrets(rows->Text(2));
    if (!secrets) continue;
    const store::SourceSettings settings = store::DecodeTextMap(rows->Text(1));
    for (const auto& [field, sealed] : *secrets) {
      if (sealed.empty()) continue;
      // The context is made of the plugin, the field's name and the endpoint found in the row's
      // settings, so a secret copied to another source would not open.
      samples.push_back({sealed, store::SecretContext(plugin, field, store::Endpoint(settings))});
      break;
    }
  }
}

// A stored setting with blanks around it removed; empty when missing or unreadable.
std::string StoredSetting(store::Conn& db, std::string_view key) {
  // Any SqliteError counts as an unset setting, so a caller cannot tell a missing table from an
  // empty value.
  try {
    const std::optional<std::string> value =
        db.QueryText("SELECT value FROM settings WHERE key = ?", key);
    return value ? std::string(absl::StripAsciiWhitespace(ToAbsl(*value))) : "";
  } catch (const store::SqliteError&) {  // no settings table: the setting is not there
    return "";
  }
}

void SampleApiKey(store::Conn& db, std::vector<Sealed>& samples) {
  std::string provider, sealed;
  try {
    store::Stmt row = db.Prepare(
        "SELECT provider, key_sealed FROM api_keys WHERE key_sealed <> '' AND revoked_at IS NULL "
        "LIMIT 1");
    if (!row.Step()) return;
    provider = row.Text(0);
    sealed = row.Text(1);
  } catch (const store::SqliteError&) {  // a database made before API keys were stored
    return;
  }
  // An unbound value opens without a context, so the address need not be worked out.
  if (!vault::Bound(sealed)) {
    samples.push_back({sealed, ""});
    return;
  }
  std::string address = llm::PublicEndpoint(provider);
  // The stored base URL belongs to the provider chosen in the settings. It is used only when that
  // is the key's own provider; another provider's address would give a wrong context.
  if (address.empty() && StoredSetting(db, "model.provider") == provider) {
    address = StoredSetting(db, "model.base_url");
  }
  // Without an address the context cannot be rebuilt, and a guess would make a matching key look
  // wrong. The key is left out of the samples instead.
  if (address.empty()) return;
  samples.push_back({sealed, store::ApiKeyContext(provider, address)});
}

}  // namespace

std::vector<Sealed> SealedSample(store::Conn& db) {
  std::vector<Sealed> samples;
  SampleSources(db, samples);
  SampleApiKey(db, samples);
  return samples;
}

void VerifyAs(const fs::path& folder, const std::string& label) {
  const Root root = Root::Open(folder);
  // Runs before the databases are opened by path, since those opens would follow a link.
  CheckPlainFiles(root, label);
  store::Conn db = OpenImmutable(folder, label);
  // Comes before sampling, so damage is reported as damage and not as a failed query.
  QuickCheck(db, label);
  std::vector<Sealed> samples;
  try {
    samples = SealedSample(db);
  } catch (...) {  // says which file of which backup could not be read
    Wrap(absl::StrFormat("%s in %s cannot be read", kAppDb, label));
  }
  CheckKey(root, samples, label);
  CheckFilesDb(folder, label);
}

void Verify(const fs::path& path) {
  // The cleaned path also serves as the label, so messages show "backups/day" for "backups/day/".
  const fs::path clean = CleanPath(path);
  OpenBackup(clean);  // refuses links and anything but a real folder; closed again at once
  VerifyAs(clean, clean.string());
}

}  // namespace ks::backup
