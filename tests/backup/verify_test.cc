/*
 * Checks that Verify accepts a backup only when its files are sound and belong together, and that
 * it changes nothing in the folder. The table tests build a complete backup, drop or damage one
 * part, and compare the result of Verify with the expected refusal or with success. Values are
 * sealed with either the backup's own key or a foreign one, which shows whether Verify tried to
 * unseal them. The sampling test calls SealedSample directly to fix which values are tried.
 */
#include "backup/verify.h"

#include <gtest/gtest.h>

#include <functional>

#include "backup/fixture.h"
#include "backup/safe.h"
#include "llm/catalogue.h"
#include "store/api_keys.h"
#include "store/source_binding.h"
#include "support/temp_dir.h"
#include "vault/vault.h"

namespace ks::backup {
namespace {

namespace fs = std::filesystem;
using testing::BackupFiles;
using testing::ErrorOf;
using testing::MakeBackupFolder;
using testing::WriteText;

// Writes the sealed text as given, so the caller decides which vault and which context it was
// sealed with. The settings are what Verify can learn a provider's address from.
void AddApiKey(const fs::path& app_db, const std::string& provider, const std::string& sealed,
               const std::map<std::string, std::string>& settings = {}) {
  store::Conn db =
      store::Conn::Open(store::FileUri(app_db.string()), store::Conn::Mode::kReadWriteCreate);
  db.Run("INSERT INTO api_keys (provider, key_sealed) VALUES (?, ?)", provider, sealed);
  for (const auto& [key, value] : settings) {
    db.Run("INSERT INTO settings (key, value) VALUES (?, ?)", key, value);
  }
}

TEST(Verify, RefusesBackupsWhoseFilesDoNotBelongTogether) {
  // Builds the part that the refusals share: the file's name, the backup folder and then the
  // reason.
  const auto refusal = [](const fs::path& b, std::string_view file,
                          std::string_view rest) -> std::string {
    return std::string(file) + " in " + b.string() + std::string(rest);
  };
  // A well-formed key with another value, so it passes the check of its length and fails only when
  // something is unsealed.
  const vault::Vault foreign = vault::Vault::New(testing::kForeignKey);
  struct Case {
    const char* what;
    // Chooses which parts the folder starts with. The change runs after that and may be null,
    // which leaves the folder as made.
    BackupFiles files;
    std::function<void(const fs::path&)> change;
    // A function because the message contains the backup's path, which is known only once the case
    // has its temporary folder.
    std::function<std::string(const fs::path&)> want;  // "" verifies
  } const cases[] = {
      {"complete", {}, nullptr, [](const fs::path&) { return ""; }},
      {"foreign key",
       {},
       [](const fs::path& b) { WriteText(b / "vault.key", testing::kForeignKey); },
       [&](const fs::path& b) {
         return refusal(b, "vault.key",
                        " does not unseal the passwords in its app.db: the backup's files do not "
                        "belong together (taken from two backups or servers, or changed): "
                        "refusing to restore it");
       }},
      {"no key, sealed values",
       {.vault_key = false},
       nullptr,
       [&](const fs::path& b) {
         return refusal(b, "app.db",
                        " holds sealed passwords but the backup has no vault.key: refusing to "
                        "restore it");
       }},
      {"no key, nothing sealed",
       {.sealed_source = false, .vault_key = false},
       nullptr,
       [](const fs::path&) { return ""; }},
      {"31-byte key, nothing sealed",
       {.sealed_source = false},
       [](const fs::path& b) { WriteText(b / "vault.key", std::string(31, 'k')); },
       [&](const fs::path& b) {
         // The length is checked even though there is nothing to unseal: 31 bytes is one short of
         // the 32 needed.
         return refusal(b, "vault.key",
                        " is not a vault key (vault key must be 32 bytes, got 31): refusing to "
                        "restore it");
       }},
      {"text app.db",
       {},
       [](const fs::path& b) { WriteText(b / "app.db", std::string(2000, 't')); },
       [&](const fs::path& b) {
         return refusal(b, "app.db",
                        " is damaged or not a database (file is not a database): refusing to "
                        "restore it");
       }},
      {"no tables",
       {.app_db = false},
       [](const fs::path& b) {
         // A valid database without the application's tables holds no sealed values, so there is
         // nothing to refuse.
         store::Conn::Open(store::FileUri((b / "app.db").string()),
                           store::Conn::Mode::kReadWriteCreate)
             .Exec("CREATE TABLE other (x)");
       },
       [](const fs::path&) { return ""; }},
      {"bad files.duckdb",
       {},
       [](const fs::path& b) { WriteText(b / "files.duckdb", std::string(5000, 'x')); },
       [](const fs::path&) { return "files.duckdb"; }},
      {"manifest a folder",
       {.manifest = false},
       [](const fs::path& b) { fs::create_directory(b / "manifest.json"); },
       [&](const fs::path& b) {
         return refusal(b, "manifest.json",
                        " is not a plain file (a link or a folder): refusing to restore it");
       }},
      {"key a link",
       {.vault_key = false},
       [](const fs::path& b) {
         // The link leads to the right key, so the contents would pass and the refusal comes from
         // the link alone.
         WriteText(b.parent_path() / "key", testing::kKey);
         fs::create_symlink(b.parent_path() / "key", b / "vault.key");
       },
       [&](const fs::path& b) {
         return refusal(b, "vault.key",
                        " is not a plain file (a link or a folder): refusing to restore it");
       }},
      {"secrets not JSON are skipped",
       {.sealed_source = false},
       [&](const fs::path& b) {
         // The text contains a value sealed with the foreign key. If Verify tried to unseal it,
         // the case would fail, so success shows that it was skipped.
         store::Conn::Open(store::FileUri((b / "app.db").string()),
                           store::Conn::Mode::kReadWriteCreate)
             .Run("INSERT INTO sources (plugin, secrets) VALUES ('x', ?)",
                  std::string("not json ") + foreign.Seal("p"));
       },
       [](const fs::path&) { return ""; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case also keeps the key file that one case writes beside its backup
    // away from the others.
    ks::testing::TempDir tmp;
    const fs::path b = tmp / "backup";
    MakeBackupFolder(b, c.files);
    if (c.change) c.change(b);
    // Taken after the change, so that only what Verify itself does could make a difference.
    const auto before = testing::Snapshot(b);
    const std::string error = ErrorOf([&] { Verify(b); });
    const std::string want = c.want(b);
    // Here the expected text is a marker, not a message. The reason in brackets comes from the
    // database library, so only the text before and after it is compared.
    if (want == "files.duckdb") {
      EXPECT_EQ(error.rfind(refusal(b, "files.duckdb", " is damaged or not a database ("), 0), 0u)
          << error;
      EXPECT_TRUE(error.ends_with("): refusing to restore it")) << error;
    } else {
      EXPECT_EQ(error, want);
    }
    // Verification only reads: no journal, lock or log file, nothing changed.
    EXPECT_EQ(testing::Snapshot(b), before);
  }
}

// A bound key unseals only with the context it was sealed for, which is made from provider and
// address. Verify has to rebuild that context, from the public address or from the settings. Where
// it knows no address it must let the key pass, as the two foreign keys marked as not checked
// show.
TEST(Verify, ChecksApiKeysBoundToTheAddressTheyWereSealedFor) {
  const vault::Vault vault = vault::Vault::New(testing::kKey);
  const vault::Vault foreign = vault::Vault::New(testing::kForeignKey);
  const std::string local_url = "http://models.local:8080/";
  // Spaces around the settings' values must not matter: " ollama " and an address with a leading
  // space still give the context of the trimmed values.
  struct Case {
    const char* what;
    std::string provider, sealed;
    std::map<std::string, std::string> settings;
    bool verifies;
  } const cases[] = {
      {"public address",
       "openai",
       vault.SealFor("sk", store::ApiKeyContext("openai", llm::PublicEndpoint("openai"))),
       {},
       true},
      {"public address, foreign key",
       "openai",
       foreign.SealFor("sk", store::ApiKeyContext("openai", llm::PublicEndpoint("openai"))),
       {},
       false},
      {"unbound", "openai", vault.Seal("sk"), {}, true},
      {"unbound, foreign key", "openai", foreign.Seal("sk"), {}, false},
      {"no address known: not checked", "ollama", foreign.SealFor("sk", "anything"), {}, true},
      {"settings name another provider: not checked",
       "ollama",
       foreign.SealFor("sk", "x"),
       {{"model.provider", "azure"}, {"model.base_url", local_url}},
       true},
      {"settings name the provider",
       "ollama",
       vault.SealFor("sk", store::ApiKeyContext("ollama", local_url)),
       {{"model.provider", " ollama "}, {"model.base_url", " " + local_url}},
       true},
      {"settings name the provider, foreign key",
       "ollama",
       foreign.SealFor("sk", store::ApiKeyContext("ollama", local_url)),
       {{"model.provider", "ollama"}, {"model.base_url", local_url}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ks::testing::TempDir tmp;
    // No source is sealed, so the API key added next is the only value that can decide the result.
    MakeBackupFolder(tmp / "b", {.sealed_source = false, .files_db = false});
    AddApiKey(tmp / "b/app.db", c.provider, c.sealed, c.settings);
    // Only success or failure is compared; the wording of refusals is covered by the table test
    // above.
    EXPECT_EQ(ErrorOf([&] { Verify(tmp / "b"); }).empty(), c.verifies);
  }
}

TEST(Verify, SamplesAtMostThreeSourcesAndOneKey) {
  ks::testing::TempDir tmp;
  testing::MakeAppDb(tmp / "app.db", /*sealed_source=*/false);
  store::Conn db = store::Conn::Open(store::FileUri((tmp / "app.db").string()),
                                     store::Conn::Mode::kReadWriteCreate);
  // Rows holding {} or an empty text don't count towards the three. The rows that count are the
  // first, the second, whose password is empty, and the fifth, which gives x from its field b. The
  // limit is then reached, so c and d are not sampled.
  for (const char* secrets :
       {R"({"password":"a"})", R"({"password":""})", "{}", "", R"({"a":"","b":"x"})",
        R"({"password":"c"})", R"({"password":"d"})"}) {
    db.Run("INSERT INTO sources (plugin, secrets) VALUES ('p', ?)", std::string(secrets));
  }
  // This key is revoked, so the sample must pass over it and take the live one, although this row
  // comes first.
  db.Run("INSERT INTO api_keys (provider, key_sealed, revoked_at) VALUES ('openai', 'old', 'x')");
  db.Run("INSERT INTO api_keys (provider, key_sealed) VALUES ('openai', 'live')");
  const std::vector<Sealed> samples = SealedSample(db);
  std::vector<std::string> sealed;
  for (const Sealed& s : samples) sealed.push_back(s.sealed);
  // The first three rows with secrets are taken; the one whose secrets are all empty adds none.
  EXPECT_EQ(sealed, (std::vector<std::string>{"a", "x", "live"}));
  // The second sample is x, so its context must name the plugin p and the field b in which x was
  // found.
  EXPECT_EQ(samples[1].context, store::SecretContext("p", "b", "{}"));
}

TEST(Verify, RefusesAFolderThatIsALink) {
  ks::testing::TempDir tmp;
  MakeBackupFolder(tmp / "b");
  // The target is a complete backup, so only the link itself can be the cause of the refusal.
  fs::create_directory_symlink(tmp / "b", tmp / "link");
  EXPECT_EQ(ErrorOf([&] { Verify(tmp / "link"); }),
            NotPlainError(tmp.path().string(), "link").what());
}

}  // namespace
}  // namespace ks::backup
