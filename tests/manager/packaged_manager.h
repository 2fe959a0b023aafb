// File: manager/packaged_manager.h (tests)
//
// A signed-in Manager whose program is a copy of the supervised stand-in, named as the
// product's program in a folder of its own, with a release key; and server packages of the
// next version (3.0.1), signed with that key or not.
#pragma once

#include <absl/strings/escaping.h>
#include <absl/strings/match.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "base/files.h"
#include "base/strings.h"
#include "manager/signed_in_manager.h"
#include "manager/upgrades.h"
#include "release/fixtures.h"
#include "support/eventually.h"

namespace ks::manager::testing {

namespace fs = std::filesystem;

inline constexpr std::string_view kPackageName = "Kestrane3-server-3.0.1-linux-x64";

// A Manager whose program is a copy of the supervised stand-in named as the product's
// program, with a release key, and packages of the next version signed with it or not.
class PackagedManager : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_.path() / "opt");
    program_ = dir_.path() / "opt" / "Kestrane";
    fs::copy_file(supervised_, program_);
    fs::permissions(program_, fs::perms(0755));
    fs::create_directories(dir_.path() / "signing");
    key_.emplace(dir_.path() / "signing");
    const auto& raw = key_->public_key();
    Options o;
    o.program = program_.string();
    o.version = version_;
    o.release_key = absl::Base64Escape(std::string(raw.begin(), raw.end()));
    m_ = std::make_unique<SignedInManager>(lines_, std::move(o));
    ASSERT_TRUE(m_->Listening()) << m_->run().console();
  }

  std::string Package(bool is_signed, const std::string& program = KS_STANDIN_V2) {
    release::testing::PackageSpec spec;
    spec.folder = std::string(kPackageName);
    spec.files["Kestrane"] = ReadFile(program);
    spec.manifest.version = "3.0.1";
    spec.manifest.package = std::string(kPackageName);
    spec.with_manifest = is_signed;
    const fs::path zip = dir_.path() / (is_signed ? "signed.zip" : "unsigned.zip");
    release::testing::WritePackage(zip, spec, is_signed ? &*key_ : nullptr);
    return ReadFile(zip);
  }
  // The transport gives the zip check's slot back once a reply is written, which a client
  // sending its next upload right after the reply can beat: such a refusal is asked again.
  ConsoleReply Upload(std::string_view name, const std::string& body) {
    std::optional<ConsoleReply> reply;
    ks::testing::Eventually([&] {
      reply = m_->Client().Send("POST", StrCat("/manager/api/upgrade/package?name=", name), body);
      return !absl::StrContains(reply->Detail(), "another zip is being checked");
    });
    return std::move(*reply);
  }
  fs::path Staging() { return m_->manager().upgrades().staging_dir(); }
  std::set<std::string> StagingEntries() {
    std::set<std::string> names;
    std::error_code ignored;
    for (fs::directory_iterator it(Staging(), ignored), end; !ignored && it != end; ++it) {
      names.insert(it->path().filename().string());
    }
    return names;
  }

  // Set before SetUp: the running program's version, the program the Manager supervises, and
  // more lines of the settings file.
  std::string version_ = "3.0.0";
  std::string supervised_ = FakeAppPath();
  std::string lines_;
  ks::testing::TempDir dir_;
  fs::path program_;
  std::optional<release::testing::SigningKey> key_;
  std::unique_ptr<SignedInManager> m_;
};

}  // namespace ks::manager::testing
