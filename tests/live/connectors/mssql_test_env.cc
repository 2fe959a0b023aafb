// db-lib's settings file for every test of this program, named before any test starts a thread.
#include <gtest/gtest.h>

#include "live/connectors/tds_settings.h"
#include "support/temp_dir.h"

namespace ks::live::connectors {
namespace {

class TdsSettingsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { UseTdsSettingsIn(dir_.path()); }

 private:
  ks::testing::TempDir dir_;
};

const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new TdsSettingsEnvironment);

}  // namespace
}  // namespace ks::live::connectors
