/*
 * Assembles the server's parts and offers them to the API as a view of plain pointers. The store
 * borrows the vault, and the view borrows the store and the sign-in members, so the parts are made
 * in that order and let go from the view back to the vault.
 */
#include "cli/server_app.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "api/server.h"
#include "base/errors.h"
#include "base/strings.h"

namespace ks::cli {

std::unique_ptr<ServerApp> ServerApp::Open(const settings::Settings& settings,
                                           std::string version) {
  // The constructor is private, so make_unique cannot reach it. If a later step throws, this
  // pointer destroys the half-built object and Close releases what was already open.
  std::unique_ptr<ServerApp> app(new ServerApp());
  std::filesystem::create_directories(settings.DataDir);
  ::chmod(settings.DataDir.c_str(), 0700);
  std::filesystem::create_directories(settings.TempDir());

  // A database with sealed secrets is useless under a new key: refuse rather than make one.
  const char* allow = std::getenv("KS_ALLOW_NEW_VAULT_KEY");
  if (!std::filesystem::exists(settings.VaultKeyPath()) &&
      store::SealedSecrets(settings.DBPath()) > 0 &&
      (allow == nullptr || std::string_view(allow) != "1")) {
    Errorf<InvalidArgument>(
        "%s holds sealed secrets but %s is missing: restore the key file, or set "
        "KS_ALLOW_NEW_VAULT_KEY=1 to start with a new key (the stored secrets are then lost)",
        settings.DBPath(), settings.VaultKeyPath());
  }
  app->vault_.emplace(vault::Open(settings.VaultKeyPath()));
  // The store is given the address of the vault inside the optional, so the vault has to stay in
  // place until the store is closed.
  app->store_ = store::Store::Open(settings.DBPath(), &*app->vault_);
  app->store_->set_session_idle(absl::Hours(2));
  app->first_admin_ =
      auth::Bootstrap(*app->store_, /*desktop=*/false, settings.FirstAdminPasswordFile());

  api::AppView& view = app->view_;
  view.generation = api::NextGeneration();
  view.desktop = false;
  view.settings = &settings;
  view.store = app->store_.get();
  view.sign_in_codes = &app->codes_;
  view.tab_keys = &app->tab_keys_;
  view.throttle = &app->throttle_;
  view.mfa_steps = &app->mfa_steps_;
  view.version = std::move(version);
  view.opened_at = absl::Now();
  return app;
}

ServerApp::~ServerApp() { Close(); }

void ServerApp::Close() {
  // Clearing the view below sets the generation back to zero, so a second Close, such as the
  // destructor's after an explicit one, skips this call.
  if (view_.generation != 0) api::ForgetApplication(view_.generation);
  view_ = {};
  if (store_) store_->Close();
  store_.reset();
  vault_.reset();
}

}  // namespace ks::cli
