// File: cli/server_app.h
//
// The parts of the application that the server edition's API needs, opened in a fixed order
// from the settings: the data folder (owner-only), the vault key, the application database
// with the two-hour session idle limit, the sign-in state and the first administrator. It
// stands in for the application object until that object serves the `serve` command; what
// it offers through `View()` is what the API expects of the application.
//
// Open throws and leaves nothing open when a step fails. Close (or the destructor) releases
// everything in reverse order. The parts guard themselves; the view may be shared by every
// request.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "api/app_view.h"
#include "auth/first_admin.h"
#include "auth/signin_state.h"
#include "settings/settings.h"
#include "store/store.h"
#include "vault/vault.h"

namespace ks::cli {

class ServerApp {
 public:
  // REQUIRES: `settings` outlives the returned object.
  static std::unique_ptr<ServerApp> Open(const settings::Settings& settings, std::string version);
  ~ServerApp();

  const api::AppView& View() const { return view_; }
  // The first administrator as this start found or made it.
  const auth::FirstAdmin& first_admin() const { return first_admin_; }
  void Close();

 private:
  ServerApp() = default;

  std::optional<vault::Vault> vault_;
  std::unique_ptr<store::Store> store_;
  auth::SignInCodes codes_{absl::Minutes(2)};
  auth::TabKeys tab_keys_;
  auth::Throttle throttle_;
  auth::MFASteps mfa_steps_;
  auth::FirstAdmin first_admin_;
  api::AppView view_;
};

}  // namespace ks::cli
