// An application on a temporary data folder with the files engine, no language model and an
// answer engine whose clock stands at noon on 10 November 2025, for the tests that work out
// briefs and home pages over loaded files.
#pragma once

#include <absl/time/civil_time.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "answer/engine/engine.h"
#include "app/app.h"
#include "app/engine_services.h"
#include "app/source_cache.h"
#include "base/clock.h"
#include "plugin/registry.h"
#include "plugins/files/source.h"
#include "store/sources.h"
#include "support/temp_dir.h"

namespace ks::brief {

class FileWorld : public ::testing::Test {
 protected:
  FileWorld()
      : cfg_(settings::Parse({{"KS_DATA_DIR", (dir_ / "data").string()}})),
        clock_(absl::FromCivil(absl::CivilSecond(2025, 11, 10, 12, 0, 0), absl::LocalTimeZone())) {
    if (plugin::Get("files") == nullptr) plugins::files::RegisterFilesPlugin();
    app_ = app::App::Open({.settings = &cfg_});
    app_->store().SetSetting("model.provider", "none", "test");
    engine_ = std::make_unique<answer::Engine>(app::EngineServicesOf(*app_));
    engine_->SetClock(clock_);
  }

  // A switched-on file source open to every user.
  store::Source AddFile(const std::string& name, const std::string& csv,
                        const std::string& file_name) {
    store::SourceSave form{.name = name, .enabled = true};
    form.visibility.min_role = "user";
    const store::Source source =
        app_->sources().AddFile(Context(), csv, file_name, "", form, "admin").first;
    EXPECT_EQ(source.status, "healthy") << source.status_detail;
    return source;
  }

  ::ks::testing::TempDir dir_;
  settings::Settings cfg_;
  FakeClock clock_;
  std::unique_ptr<app::App> app_;
  std::unique_ptr<answer::Engine> engine_;
};

}  // namespace ks::brief
