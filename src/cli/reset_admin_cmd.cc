#include "cli/reset_admin_cmd.h"

#include <absl/strings/str_format.h>

#include "app/app.h"
#include "auth/first_admin.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "brand/brand.h"
#include "store/store.h"
#include "vault/vault.h"

namespace ks::cli {

void RunResetAdmin(const std::filesystem::path& data_dir, std::ostream& out) {
  const brand::Brand& b = brand::Current();
  const std::filesystem::path db_path = data_dir / "app.db";
  const std::filesystem::path key_path = data_dir / "vault.key";
  if (!FileExists(db_path.string())) {
    Errorf<NotFound>("no %s data in %s (set KS_DATA_DIR, or -config for a server's settings file)",
                     b.product, data_dir.string());
  }
  // Opening the vault makes a missing key file; values sealed with the lost key would then
  // stay unreadable for good, so the check runs first, as at the application's start.
  app::CheckVaultKey(FileExists(key_path.string()), /*db_exists=*/true,
                     store::SealedSecrets(db_path), app::NewVaultKeyAllowed());
  const vault::Vault vault = vault::Open(key_path);
  std::unique_ptr<store::Store> store = store::Store::Open(db_path, &vault);
  const auth::ResetResult reset = auth::ResetAdmin(*store, StrCat(b.executable, " reset-admin"));
  store->Close();
  out << absl::StrFormat(
      "Data: %s\nNew password for %s: %s (must be changed at next sign-in; the account is "
      "switched on)\n",
      data_dir.string(), Quote(reset.username), reset.password);
}

void ResetAdminCommand(const Invocation& inv, Console& console, const Context&) {
  RunResetAdmin(DataDirFor(inv.options.config).data_dir, console.Out());
}

}  // namespace ks::cli
