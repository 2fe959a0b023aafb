// File: auth/first_admin.h
//
// The first administrator: made on the very first start with a random password, found again on
// every later start (the account the desktop's sign-in link signs in as), and reset when people
// are locked out. On the server edition the new password must be changed at the first sign-in
// and is written to an owner-only file in the data folder; the desktop never needs it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "store/store.h"
#include "store/users.h"

namespace ks::auth {

struct FirstAdmin {
  bool created = false;             // made by this start
  std::optional<store::User> user;  // the first administrator
  // Server edition, made now: the new password. Callers tell the operator where the file is
  // (password_file) and never print or log the password itself.
  std::string password;
  std::filesystem::path password_file;  // server edition, made now: where it was written (0600)
};

// Makes "admin" when the database has no users, else finds the first administrator.
// Throws "no administrator exists; start the server once to create one" when users exist but
// none is an administrator.
FirstAdmin Bootstrap(store::Store& store, bool desktop, const std::filesystem::path& password_file);

// The administrator named "admin" (any case), else the administrator with the lowest id.
store::User FirstAdministrator(store::Store& store);

struct ResetResult {
  std::string username;
  std::string password;
};
// Gives the first administrator a new password that must be changed at the next sign-in,
// switches the account on, ends its sessions and turns two-step sign-in off; all in one
// transaction, so a failure changes nothing. `actor` is recorded in the audit trail.
ResetResult ResetAdmin(store::Store& store, std::string_view actor);

// 16 letters and digits from 12 random bytes.
std::string RandomPassword();

}  // namespace ks::auth
