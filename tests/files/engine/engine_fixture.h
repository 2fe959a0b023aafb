// A files engine over a temporary folder, attached for the test's length, with a loader of
// small CSV texts; the engine's own tests and the file source's query tests share it.
#pragma once

#include <absl/strings/str_cat.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/context.h"
#include "files/engine/engine.h"
#include "support/temp_dir.h"

namespace ks::files::engine::testing {

// "n,label" and `rows` numbered rows.
inline std::string NumbersCsv(int rows) {
  std::string csv = "n,label\n";
  for (int i = 1; i <= rows; i++) absl::StrAppend(&csv, i, ",row ", i, "\n");
  return csv;
}

// Three sales rows with a personal column.
inline constexpr char kSales[] =
    "Region,Amount,Customer Email\n"
    "North,10,a@example.com\n"
    "South,20,b@example.com\n"
    "North,5,c@example.com\n";

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = Engine::Open((dir_ / "files").string());
    Attach(engine_);
  }
  void TearDown() override {
    Detach(engine_);
    engine_->Close();
  }

  LoadReport LoadCsv(const std::string& name, const std::string& csv, int64_t append_to = 0) {
    return engine_->Load(ctx_, csv, name, "",
                         {.actor = "ana", .description = "", .append_to = append_to});
  }

  ks::testing::TempDir dir_;
  Context ctx_;
  std::shared_ptr<Engine> engine_;
};

}  // namespace ks::files::engine::testing
