/*
 * Checks how data sources are stored, changed and deleted, and what each change does to their
 * secrets and test results. Most update tests follow one path: MakePg creates a source, PassTest
 * gives it a healthy verdict with snapshot and report, Same turns it back into a form, and one
 * field is altered before UpdateSource. Secrets are sealed by the store's vault; FindSource opens
 * them when its last argument is true and otherwise returns just their names. Two rules recur: a
 * password doesn't outlive a change of host, and a verdict doesn't outlive an UpdateSource that
 * changes settings or secrets.
 */
#include "store/sources.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "store/source_binding.h"
#include "store/store_fixture.h"

namespace ks::store {
namespace {

using testing::ErrorOf;

class SourcesTest : public testing::StoreTest {
 protected:
  // An enabled postgres source with a password, open to users.
  Source MakePg(std::string name = "Sales DB") {
    return CreateSource(store(), PgForm(std::move(name)));
  }
  // The tests rely on the difference between two of these settings: changing max_rows keeps the
  // stored password, changing host drops it.
  static SourceSave PgForm(std::string name = "Sales DB") {
    return SourceSave{.name = std::move(name),
                      .plugin = "postgres",
                      .settings = {{"host", "db1"}, {"user", "reader"}, {"max_rows", "100"}},
                      .secrets = {{"password", "s3cret"}},
                      .enabled = true,
                      .visibility = {.min_role = "user"}};
  }
  // The update form that changes nothing of a source made by MakePg.
  static SourceSave Same(const Source& source) {
    // Secrets and plugin are left out on purpose: an update keeps the stored secrets that the form
    // doesn't mention, and the plugin stays as created.
    return SourceSave{.name = source.name,
                      .settings = source.settings,
                      .enabled = source.enabled,
                      .visibility = source.visibility,
                      .schedule = source.schedule};
  }
  // Leaves the three traces of a passed test (status, snapshot, last report), so that a test can
  // see which of them a later change wipes.
  void PassTest(int64_t id) {
    SetSourceStatus(store(), id, "healthy", "ok");
    SaveSnapshot(store(), {.source_id = id, .snapshot = "{\"catalog\":1}", .tables = 3});
    SaveLastReport(store(), id, "{\"ok\":true}");
  }
  std::string Password(int64_t id) {
    const Source source = FindSource(store(), id, true);
    const auto it = source.secrets.find("password");
    return it == source.secrets.end() ? "<none>" : it->second;
  }
};

TEST_F(SourcesTest, CreateChecksAndCompletesTheForm) {
  const Source made = CreateSource(
      store(), SourceSave{.name = "  Sales DB ",
                          .plugin = "postgres",
                          .settings = {{"host", "db1"}},
                          .secrets = {{"password", "pw"}, {"token", "t"}, {"api_key", ""}},
                          .enabled = true,
                          .by = 0});
  EXPECT_EQ(made.name, "Sales DB");
  // A form without visibility gets the narrowest setting: admins, and no groups.
  EXPECT_EQ(made.visibility.min_role, "admin");
  EXPECT_TRUE(made.visibility.groups.empty());
  EXPECT_EQ(made.schedule, "daily 06:00");
  EXPECT_EQ(made.status, "not_tested");
  EXPECT_EQ(made.created_by, 0);
  EXPECT_EQ(made.secret_names, (std::vector<std::string>{"password", "token"}));
  EXPECT_TRUE(made.secrets.empty());  // not opened
  EXPECT_FALSE(made.checked_at.has_value());
  EXPECT_EQ(made.created_at, clock_.Now());
  // The plain values never reach the database.
  const std::string stored = QueryText("SELECT secrets FROM sources WHERE id = ?", made.id);
  // The search includes the JSON quotes, because the bare letters pw could turn up by chance in
  // sealed text.
  EXPECT_EQ(stored.find("\"pw\""), std::string::npos);
  EXPECT_EQ(FindSource(store(), made.id, true).secrets,
            (SourceSettings{{"password", "pw"}, {"token", "t"}}));

  // Names are unique without regard to case, and across plugins.
  EXPECT_THROW(CreateSource(store(), SourceSave{.name = "SALES db", .plugin = "files"}),
               AlreadyExists);

  struct Case {
    SourceSave form;
    std::string want;
  };
  // Each form breaks one rule. A name of blanks counts as missing because names are trimmed first,
  // and "Admin" fails because roles, unlike source names, are case-sensitive.
  const Case cases[] = {
      {{.name = " ", .plugin = "files"}, "a name for chat is required"},
      {{.name = "x"}, "the kind of source is required"},
      {{.name = "x", .plugin = "files", .visibility = {.min_role = "Admin"}},
       "unknown role \"Admin\""},
      {{.name = "x", .plugin = "files", .visibility = {.min_role = "user", .groups = {99}}},
       "group 99: not found"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { CreateSource(store(), c.form); }), c.want);
  EXPECT_EQ(Sources(store()).size(), 1u);  // nothing of a failed creation remains
}

TEST_F(SourcesTest, CreateStatusScheduleAndCreator) {
  const User ann = AddUser("ann");
  // The form doesn't ask for the source to be enabled, so it starts as "off" and not as
  // "not_tested".
  const Source off = CreateSource(store(), {.name = "a", .plugin = "files", .by = ann.id});
  EXPECT_EQ(off.status, "off");
  EXPECT_EQ(off.created_by, ann.id);
  // The stored default applies to forms without a schedule. An explicit "off" is a schedule of its
  // own and wins over it.
  store().SetSetting("brief.default_schedule", "hourly", "system");
  EXPECT_EQ(CreateSource(store(), {.name = "b", .plugin = "files"}).schedule, "hourly");
  EXPECT_EQ(CreateSource(store(), {.name = "c", .plugin = "files", .schedule = "off"}).schedule,
            "off");
}

TEST_F(SourcesTest, ReadAll) {
  EXPECT_TRUE(Sources(store()).empty());
  const Group g1 = CreateGroup(store(), "g1", "");
  const Group g2 = CreateGroup(store(), "g2", "");
  CreateSource(store(), {.name = "beta", .plugin = "files"});
  // g2 is given twice and ahead of g1; it is stored once, and the groups are read back in id
  // order.
  CreateSource(store(), {.name = "Alpha",
                         .plugin = "files",
                         .visibility = {.min_role = "user", .groups = {g2.id, g1.id, g2.id}}});
  CreateSource(store(), {.name = "Gamma", .plugin = "files"});
  const std::vector<Source> all = Sources(store());
  ASSERT_EQ(all.size(), 3u);
  // Sorted without regard to case: plain byte order would put "beta" last, after "Gamma".
  EXPECT_EQ(all[0].name, "Alpha");
  EXPECT_EQ(all[1].name, "beta");
  EXPECT_EQ(all[2].name, "Gamma");
  EXPECT_EQ(all[0].visibility.groups, (std::vector<int64_t>{g1.id, g2.id}));
  EXPECT_TRUE(all[1].visibility.groups.empty());
  EXPECT_EQ(ToJson(all[1])["visibility"].dump(), R"({"min_role":"admin","groups":[]})");
  // A source that was never checked has no time, which the JSON shows as a year 1 timestamp and
  // not as null.
  EXPECT_EQ(ToJson(all[1])["checked_at"], "0001-01-01T00:00:00Z");
  EXPECT_FALSE(ToJson(all[1]).contains("secrets"));
  EXPECT_THROW(FindSource(store(), 999, false), NotFound);
}

TEST_F(SourcesTest, AnySourceFollowsCreateAndDelete) {
  // The number of sources goes 0, 1, 2, 1, 0, so an answer remembered from before a creation or
  // deletion would fail here.
  EXPECT_FALSE(AnySource(store()));
  const Source off = CreateSource(store(), {.name = "off", .plugin = "files", .enabled = false});
  EXPECT_TRUE(AnySource(store()));  // a switched-off source still counts
  const Source on = MakePg();
  DeleteSource(store(), off.id);
  EXPECT_TRUE(AnySource(store()));
  DeleteSource(store(), on.id);
  EXPECT_FALSE(AnySource(store()));
}

TEST_F(SourcesTest, ChangingOnlyATuningKeyKeepsThePasswordButNotTheVerdict) {
  const Source pg = MakePg();
  PassTest(pg.id);
  SourceSave form = Same(FindSource(store(), pg.id, false));
  form.settings["max_rows"] = "500";
  const Source saved = UpdateSource(store(), pg.id, form);
  // max_rows doesn't decide where the password is sent, so the password stays. The verdict was
  // reached with the old settings, so status, check time, snapshot and report all go.
  EXPECT_EQ(Password(pg.id), "s3cret");
  EXPECT_EQ(saved.status, "not_tested");
  EXPECT_EQ(saved.status_detail, "");
  EXPECT_FALSE(saved.checked_at.has_value());
  EXPECT_THROW(FindSnapshot(store(), pg.id), NotFound);
  EXPECT_FALSE(LastReport(store(), pg.id).has_value());
}

TEST_F(SourcesTest, ChangingTheHostDropsThePassword) {
  const Source pg = MakePg();
  SourceSave form = Same(pg);
  // The stored password was given for db1 and must not be sent to another host, so the save drops
  // it unless the form brings one along.
  form.settings["host"] = "elsewhere";
  const Source saved = UpdateSource(store(), pg.id, form);
  EXPECT_TRUE(saved.secret_names.empty());
  EXPECT_EQ(Password(pg.id), "<none>");
  // Given again with the new host, it is bound to the new endpoint.
  form.secrets = {{"password", "new"}};
  UpdateSource(store(), pg.id, form);
  EXPECT_EQ(Password(pg.id), "new");
}

TEST_F(SourcesTest, SavingTheSameFormIsNoChange) {
  const Source pg = MakePg();
  PassTest(pg.id);
  SourceSave form = Same(FindSource(store(), pg.id, false));
  // A secret equal to the stored one is no change, and neither is a new name, so the verdict
  // survives both.
  form.secrets = {{"password", "s3cret"}};  // typed again, unchanged
  form.name = "Renamed";
  const Source saved = UpdateSource(store(), pg.id, form);
  EXPECT_EQ(saved.name, "Renamed");
  EXPECT_EQ(saved.status, "healthy");
  EXPECT_EQ(saved.status_detail, "ok");
  EXPECT_EQ(FindSnapshot(store(), pg.id).tables, 3);
  EXPECT_EQ(saved.plugin, "postgres");

  form.secrets = {{"password", "other"}};
  // A different password does count as a change, even with the same settings.
  EXPECT_EQ(UpdateSource(store(), pg.id, form).status, "not_tested");
  EXPECT_EQ(Password(pg.id), "other");
}

TEST_F(SourcesTest, ClearingASecretIsAChange) {
  const Source pg = MakePg();
  PassTest(pg.id);
  SourceSave form = Same(FindSource(store(), pg.id, false));
  form.clear_secrets = {"password"};
  const Source saved = UpdateSource(store(), pg.id, form);
  EXPECT_TRUE(saved.secret_names.empty());
  EXPECT_EQ(saved.status, "not_tested");
  // Cleared and given in the same save: the new value wins.
  form.secrets = {{"password", "fresh"}};
  // The form still carries clear_secrets from the save above, so this covers both in one save.
  UpdateSource(store(), pg.id, form);
  EXPECT_EQ(Password(pg.id), "fresh");
}

TEST_F(SourcesTest, SwitchingOffAndOn) {
  const Source tested = MakePg("tested");
  PassTest(tested.id);
  const Source never = MakePg("never");
  // One source has passed a test and the other has not, because switching on again must bring back
  // the status each had earned.
  for (const auto& [id, want] :
       {std::pair{tested.id, "healthy"}, std::pair{never.id, "not_tested"}}) {
    SourceSave form = Same(FindSource(store(), id, false));
    form.enabled = false;
    EXPECT_EQ(UpdateSource(store(), id, form).status, "off");
    SetSourceStatus(store(), id, "failing", "x");  // a disabled source stays off
    EXPECT_EQ(FindSource(store(), id, false).status, "off");
    form.enabled = true;
    // Switching off and on wipes no verdict, and the "failing" reported in between leaves no
    // trace: the first source is healthy again, the second still not tested.
    EXPECT_EQ(UpdateSource(store(), id, form).status, want);
  }
}

TEST_F(SourcesTest, UpdateErrorsKeepTheStoredSource) {
  const Source pg = MakePg();
  MakePg("Other");
  SourceSave form = Same(pg);
  EXPECT_THROW(UpdateSource(store(), 999, form), NotFound);
  // Differs from the second source's name in case alone, which is enough to clash.
  form.name = "OTHER";
  EXPECT_THROW(UpdateSource(store(), pg.id, form), AlreadyExists);
  form.name = "x";
  // The bad group comes together with a valid new name and host. The update is all or nothing, so
  // neither may be stored, and the password that a new host would drop must still be there.
  form.visibility.groups = {42};
  form.settings["host"] = "changed";
  EXPECT_EQ(ErrorOf([&] { UpdateSource(store(), pg.id, form); }), "group 42: not found");
  const Source after = FindSource(store(), pg.id, false);
  EXPECT_EQ(after.name, "Sales DB");
  EXPECT_EQ(after.settings.at("host"), "db1");
  EXPECT_EQ(Password(pg.id), "s3cret");
}

TEST_F(SourcesTest, SealedValueCopiedToAnotherRowDoesNotOpen) {
  const Source a = MakePg("a");
  const Source b = CreateSource(store(), SourceSave{.name = "b",
                                                    .plugin = "postgres",
                                                    .settings = {{"host", "db2"}},
                                                    .secrets = {{"password", "other"}},
                                                    .enabled = true});
  // Copies the sealed text by SQL, past the store's own functions. The vault key is the right one,
  // so opening fails because a sealed value is tied to its place.
  store().Write([&](Conn& conn) {
    conn.Run("UPDATE sources SET secrets = (SELECT secrets FROM sources WHERE id = ?) WHERE id = ?",
             a.id, b.id);
  });
  const std::string error = ErrorOf([&] { FindSource(store(), b.id, true); });
  EXPECT_EQ(error,
            "source \"b\", password: a stored secret could not be decrypted: wrong vault "
            "key, or the value was altered");
  // Names can be read without opening the values, so a source with a damaged secret can still be
  // loaded.
  EXPECT_EQ(FindSource(store(), b.id, false).secret_names, (std::vector<std::string>{"password"}));
  EXPECT_EQ(Password(a.id), "s3cret");
}

TEST_F(SourcesTest, NoVault) {
  // The same file is opened again, this time without a vault. That matters only when there is
  // something to seal: the postgres source has a password and fails, the files source has none and
  // is created.
  store_->Close();
  store_ = Store::Open(dir_ / "app.db", nullptr, OpenOptions{.clock = &clock_, .password_cost = 4});
  EXPECT_EQ(ErrorOf([&] { MakePg(); }), "store: no vault to seal secrets");
  const Source files = CreateSource(store(), {.name = "files", .plugin = "files"});
  EXPECT_TRUE(files.secret_names.empty());
}

TEST_F(SourcesTest, StatusSnapshotsAndReports) {
  const Source pg = MakePg();
  SetSourceStatus(store(), pg.id, "failing", std::string(600, 'd'));
  Source read = FindSource(store(), pg.id, false);
  EXPECT_EQ(read.status, "failing");
  // The detail is cut to 500 characters.
  EXPECT_EQ(read.status_detail, std::string(500, 'd'));
  EXPECT_EQ(read.checked_at, clock_.Now());

  EXPECT_FALSE(LastReport(store(), pg.id).has_value());
  // A known source without a report gives an empty result, an unknown source throws. Saving a
  // report is more lenient and ignores an unknown id.
  EXPECT_THROW(LastReport(store(), 999), NotFound);
  SaveLastReport(store(), 999, "{}");  // an unknown source is no error
  clock_.Advance(absl::Seconds(5));
  SaveLastReport(store(), pg.id, "");
  const auto report = LastReport(store(), pg.id);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->first, "{}");
  EXPECT_EQ(report->second, clock_.Now());

  EXPECT_THROW(FindSnapshot(store(), pg.id), NotFound);
  SaveSnapshot(store(), {.source_id = pg.id, .snapshot = "{}", .tables = 1, .server = "pg 16"});
  clock_.Advance(absl::Seconds(5));
  // A source has one snapshot, so this replaces the first, and the test time moves to the new
  // save.
  SaveSnapshot(store(), {.source_id = pg.id,
                         .snapshot = "{\"v\":2}",
                         .report = "{\"r\":1}",
                         .tables = 2,
                         .columns = 9,
                         .rows = 100});
  const SourceSnapshot snap = FindSnapshot(store(), pg.id);
  EXPECT_EQ(snap.snapshot, "{\"v\":2}");
  EXPECT_EQ(snap.tables, 2);
  EXPECT_EQ(snap.tested_at, clock_.Now());
  // The report is embedded as JSON, not as a quoted string. The snapshot text is left out.
  EXPECT_EQ(ToJson(snap)["report"].dump(), "{\"r\":1}");
  EXPECT_FALSE(ToJson(snap).contains("snapshot"));
  const auto all = Snapshots(store());
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all.at(pg.id).columns, 9);
  // The listing of all snapshots carries the counts without the snapshot text; FindSnapshot
  // returns the text.
  EXPECT_TRUE(all.at(pg.id).snapshot.empty());
  DropSnapshot(store(), pg.id);
  // Dropping a snapshot that is already gone is no error.
  DropSnapshot(store(), pg.id);
  EXPECT_TRUE(Snapshots(store()).empty());
}

TEST_F(SourcesTest, ScheduleAndSettings) {
  const Source pg = MakePg();
  PassTest(pg.id);
  // Moves the clock off the creation time, so that a changed updated_at can be told from an
  // untouched one.
  clock_.Advance(absl::Minutes(1));
  SetSourceSchedule(store(), pg.id, "hourly");
  EXPECT_THROW(SetSourceSchedule(store(), 999, "hourly"), NotFound);
  Source read = FindSource(store(), pg.id, false);
  EXPECT_EQ(read.schedule, "hourly");
  // A new schedule doesn't count as an edit of the source, whereas new settings below do.
  EXPECT_EQ(read.updated_at, pg.updated_at);

  SourceSettings settings = pg.settings;
  settings["max_rows"] = "5";
  // Unlike UpdateSource, this keeps the verdict when a setting changes.
  SetSourceSettings(store(), pg.id, settings);
  read = FindSource(store(), pg.id, false);
  EXPECT_EQ(read.settings.at("max_rows"), "5");
  EXPECT_EQ(read.updated_at, clock_.Now());
  EXPECT_EQ(read.status, "healthy");  // status, snapshot and report stay
  EXPECT_EQ(Password(pg.id), "s3cret");

  settings["host"] = "db9";
  SetSourceSettings(store(), pg.id, settings);
  // The rule about the host holds on this path too: the password goes, though the report stays.
  EXPECT_TRUE(FindSource(store(), pg.id, false).secret_names.empty());
  EXPECT_TRUE(LastReport(store(), pg.id).has_value());
  EXPECT_THROW(SetSourceSettings(store(), 999, settings), NotFound);
}

TEST_F(SourcesTest, UsageDeleteAndPersonalColumns) {
  const Source pg = MakePg();
  const User ann = AddUser("ann");
  store().Write([&](Conn& conn) {
    // ?1 is used in all three rows, so the source id is bound once.
    conn.Run(
        "INSERT INTO dictionary (source_id, table_ref, column_name, meaning, personal, "
        "updated_at) VALUES (?1, 'public.customers', '', 'people', 1, 't'), "
        "(?1, 'public.customers', 'email', 'mail', 1, 't'), "
        "(?1, 'public.customers', 'name', '', 0, 't')",
        pg.id);
    // The conversation gets the fixed id 1 so that the question below can refer to it, and it goes
    // in first because the question depends on it.
    conn.Run(
        "INSERT INTO conversations (id, user_id, created_at, updated_at) VALUES (1, ?, 't', 't')",
        ann.id);
    conn.Run(
        "INSERT INTO questions (conversation_id, user_id, source_id, text, created_at) "
        "VALUES (1, ?, ?, 'how many?', 't')",
        ann.id, pg.id);
  });
  // Columns come back as table_ref and column_name joined by a dot; the name column, whose flag is
  // 0, is not among them.
  EXPECT_EQ(PersonalColumns(store(), pg.id), (std::set<std::string>{"public.customers.email"}));
  const SourceUsage usage = SourceUsageOf(store(), pg.id);
  EXPECT_EQ(usage.columns, 2);
  EXPECT_EQ(usage.questions, 1);
  // An unknown source has zero usage and is no error.
  EXPECT_EQ(SourceUsageOf(store(), 999).columns, 0);

  DeleteSource(store(), pg.id);
  EXPECT_THROW(DeleteSource(store(), pg.id), NotFound);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM dictionary"), 0);
  // Deleting a source removes its dictionary rows but keeps the users' questions, with the source
  // id set to null. COALESCE turns that null into text that can be compared.
  EXPECT_EQ(QueryText("SELECT COALESCE(source_id, 'null') FROM questions"), "null");
}

}  // namespace
}  // namespace ks::store
