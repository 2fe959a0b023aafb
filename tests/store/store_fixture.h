// A store for operation tests: a fresh app.db in a temporary folder, a fake clock, a fixed
// vault key and cheap password hashes, so each test runs in milliseconds.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/clock.h"
#include "store/store.h"
#include "store/users.h"
#include "support/error_text.h"
#include "support/temp_dir.h"
#include "vault/vault.h"

namespace ks::store::testing {

class StoreTest : public ::testing::Test {
 protected:
  StoreTest() : vault_(vault::Vault::New(std::string(32, 'k'))) { Reopen(); }

  // Opens the same file again (as a restart would), optionally with another vault.
  void Reopen(const vault::Vault* vault = nullptr) {
    if (store_) store_->Close();
    store_.reset();
    store_ = Store::Open(dir_ / "app.db", vault != nullptr ? vault : &vault_,
                         OpenOptions{.clock = &clock_, .password_cost = 4});
  }

  Store& store() { return *store_; }

  // A user with the password "password-1".
  User AddUser(std::string name, std::string role = "user") {
    return CreateUser(
        store(),
        NewUser{.username = std::move(name), .password = "password-1", .role = std::move(role)});
  }

  // One value read with a plain statement.
  template <class... Args>
  std::string QueryText(std::string_view sql, const Args&... args) {
    return store().Read(
        [&](Conn& conn) { return conn.QueryText(sql, args...).value_or("<null>"); });
  }
  template <class... Args>
  int64_t QueryInt(std::string_view sql, const Args&... args) {
    return store().Read([&](Conn& conn) { return conn.QueryInt(sql, args...).value_or(-1); });
  }

  ks::testing::TempDir dir_;
  FakeClock clock_;
  const vault::Vault vault_;
  std::unique_ptr<Store> store_;
};

using ::ks::testing::ErrorOf;

}  // namespace ks::store::testing
