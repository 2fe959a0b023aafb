/*
 * Runs ApplyRegion on a real store in a temporary folder and checks three results together: the
 * active pack, the stored "region" setting and the region audit entries. The computer's names come
 * from a function the fixture installs, so detection answers "uk" on any machine. The active pack
 * is global, so it is put back to "in" before each simulated start. The last test makes two starts
 * through App::Open on one data folder, to show that the first choice is stored and read back.
 */
#include "app/region.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "packs/detect.h"
#include "packs/packs.h"
#include "settings/settings.h"
#include "store/audit.h"
#include "store/store.h"
#include "support/memory_log.h"
#include "support/temp_dir.h"
#include "vault/vault.h"

namespace ks::app {
namespace {

// The active region and the system names are process-wide: each test starts from India and a
// computer in London, and puts the real ones back.
class RegionTest : public ::testing::Test {
 protected:
  RegionTest()
      : vault_(vault::Vault::New(std::string(32, 'k'))),
        store_(store::Store::Open(dir_ / "app.db", &vault_)) {
    packs::SetActive("in");
    packs::SetSystemFunction(
        [] { return packs::SystemNames{.zone = "Europe/London", .locale = "en_GB.UTF-8"}; });
  }
  ~RegionTest() override {
    packs::SetSystemFunction([] { return packs::SystemFrom(packs::RealProbe()); });
    packs::SetActive("in");
  }

  std::vector<store::AuditEntry> RegionAudits() {
    return store::AuditPage(*store_, {.action = "region."}).entries;
  }

  // The order of these members matters. dir_ must exist before store_ takes its path from it, and
  // vault_ before store_ gets a pointer to it; destruction runs the other way round.
  ks::testing::TempDir dir_;
  vault::Vault vault_;
  std::unique_ptr<store::Store> store_;
  ks::testing::MemoryLog log_;
};

TEST_F(RegionTest, NothingStoredChoosesStoresAndAudits) {
  struct Case {
    std::string name;
    RegionStart start;
    std::string want_active;
    std::string want_stored;  // also the audit target; empty: nothing stored or audited
    std::string want_action;
  } const cases[] = {
      {"new installation asks the computer",
       {.created_admin = true, .detect = true},
       "uk",
       "uk",
       "region.detected"},
      {"older installation keeps India",
       {.created_admin = false, .detect = true},
       "in",
       "in",
       "region.kept"},
      {"no detection stores nothing", {.created_admin = true, .detect = false}, "in", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    packs::SetActive("in");
    // The cases share one store, so this clears the "uk" or "in" that the case before it left.
    store_->SetSetting("region", "", "test");
    // Audit entries pile up over the cases, so each case is judged by growth: 0 to 1, 1 to 2, then
    // still 2.
    const size_t audits_before = RegionAudits().size();

    ApplyRegion(*store_, log_.logger(), c.start);

    EXPECT_EQ(packs::Active()->id, c.want_active);
    EXPECT_EQ(store_->Setting("region", ""), c.want_stored);
    const std::vector<store::AuditEntry> audits = RegionAudits();
    if (c.want_stored.empty()) {
      EXPECT_EQ(audits.size(), audits_before);
      continue;
    }
    ASSERT_EQ(audits.size(), audits_before + 1);
    // The newest entry comes first, so front() is the one this case wrote.
    EXPECT_EQ(audits.front().actor, "system");
    EXPECT_EQ(audits.front().action, c.want_action);
    EXPECT_EQ(audits.front().target, c.want_stored);
    EXPECT_EQ(audits.front().detail["region"], packs::Active()->title);
  }
  EXPECT_NE(log_.text().find("region chosen from this computer"), std::string::npos);
}

TEST_F(RegionTest, StoredRegionWinsAndIsNeverRewritten) {
  struct Case {
    std::string stored;
    std::string want_active;
    bool warned;
  } const cases[] = {
      {"us", "us", false}, {"fr", "in", true},  // not built in: India stays, the stored value too
  };
  // The log is not emptied between cases, so the case without a warning has to run before the one
  // with it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    packs::SetActive("in");
    store_->SetSetting("region", c.stored, "admin");

    ApplyRegion(*store_, log_.logger(), {.created_admin = true, .detect = true});

    EXPECT_EQ(packs::Active()->id, c.want_active);
    EXPECT_EQ(store_->Setting("region", ""), c.stored);
    EXPECT_EQ(log_.text().find("the saved region is not built into this program; using India") !=
                  std::string::npos,
              c.warned);
  }
  // Reading a stored region is no new choice, so neither case leaves an entry.
  EXPECT_TRUE(RegionAudits().empty());
}

TEST_F(RegionTest, OpenChoosesOnTheStartThatMakesTheAdministrator) {
  const settings::Settings cfg = settings::Parse({{"KS_DATA_DIR", (dir_ / "data").string()}});
  {
    auto app = App::Open({.settings = &cfg, .detect_region = true});
    EXPECT_TRUE(app->first_admin().created);
    EXPECT_EQ(app->store().Setting("region", ""), "uk");
    EXPECT_EQ(packs::Active()->id, "uk");
  }
  // Without this, the "uk" left over from the first start would satisfy the last check by itself.
  packs::SetActive("in");
  // A later start reads the stored choice back.
  auto again = App::Open({.settings = &cfg, .detect_region = true});
  EXPECT_EQ(packs::Active()->id, "uk");
}

}  // namespace
}  // namespace ks::app
