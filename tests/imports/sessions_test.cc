// Import sessions: creating, adding files, reading, listing, cancelling, expiry and sweeping.
#include <gmock/gmock.h>

#include <filesystem>

#include "imports/fixture.h"
#include "store/import_sessions.h"
#include "store/sources.h"

namespace ks::imports {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::ManagerTest;
using testing::Refusal;
using ::testing::StartsWith;

std::vector<std::string> Names(const Session& session) {
  std::vector<std::string> out;
  for (const Item& item : session.state.items) out.push_back(item.name);
  return out;
}

class SessionsTest : public ManagerTest {};

// Files and items draw their ids from one counter. Three uploads with one item each use six
// numbers: the files get 1, 3 and 5, the first item gets 2, and next_id then reads 6, the last
// number given out.
TEST_F(SessionsTest, TwoCsvsAndAWorkbookMakeThreeItemsWithStoredFiles) {
  const Session session = Create(
      ann_, {SalesCsv("q1_sales-north.csv"), SalesCsv("Costs.CSV"),
             Workbook("Report.XLSX",
                      {{"Q1", {{"A", "B"}, {"1", "2"}}}, {"Q2", {{"A", "B"}, {"3", "4"}}}})});
  EXPECT_EQ(session.status, "open");
  EXPECT_EQ(session.state.step, "choose");
  ASSERT_EQ(session.state.files.size(), 3u);
  ASSERT_EQ(session.state.items.size(), 3u);
  EXPECT_EQ(session.state.next_id, 6);
  EXPECT_EQ(session.state.files[0].id, 1);
  EXPECT_EQ(session.state.items[0].id, 2);
  EXPECT_EQ(session.state.items[0].file_id, 1);
  // An item's name comes from its file name: the extension goes, whatever its case, underscores
  // and hyphens become spaces and the first letter is raised, so q1_sales-north.csv gives "Q1
  // sales north".
  EXPECT_THAT(Names(session), ElementsAre("Q1 sales north", "Costs", "Report"));

  const FileEntry& book = session.state.files[2];
  EXPECT_EQ(book.format, "excel");
  ASSERT_EQ(book.sheets.size(), 2u);
  EXPECT_EQ(book.sheets[0].name, "Q1");
  // The two-sheet workbook still makes one item, set to its first sheet. A delimited file has no
  // sheets, so its item keeps an empty sheet name.
  EXPECT_EQ(session.state.items[2].sheet, "Q1");
  EXPECT_EQ(session.state.items[0].sheet, "");
  EXPECT_EQ(session.state.files[0].format, "delimited");
  EXPECT_EQ(session.state.items[0].visibility.min_role, "user");

  // Stored under the file id and the lower-cased extension, in an owner-only folder.
  EXPECT_TRUE(fs::exists(SessionDir(session) / "1.csv"));
  EXPECT_TRUE(fs::exists(SessionDir(session) / "3.csv"));
  EXPECT_TRUE(fs::exists(SessionDir(session) / "5.xlsx"));
  // The mask drops the set-id and sticky bits, so this holds just when the owner has read, write
  // and execute and neither group nor others have anything (mode 700).
  EXPECT_EQ(fs::status(SessionDir(session)).permissions() & fs::perms::all, fs::perms::owner_all);

  // Reading it back gives the same state.
  EXPECT_EQ(ToJson(manager().Get(ctx_, ann_, session.id)).dump(), ToJson(session).dump());
}

// This upload gives a path in the staging folder instead of contents. The session takes the file
// over: the staged path must be gone afterwards and the same 8 bytes must be found under the file
// id.
TEST_F(SessionsTest, StagedUploadsAreMovedIntoTheSession) {
  const fs::path staged = manager().StageDir() / "upload-1";
  WriteFileAtomic(staged, "A,B\n1,2\n");
  const Session session = Create(ann_, {{.name = "folder/data.csv", .path = staged.string()}});
  EXPECT_FALSE(fs::exists(staged));
  EXPECT_EQ(session.state.files[0].name, "data.csv");
  EXPECT_EQ(session.state.files[0].size, 8);
  EXPECT_EQ(ReadFile(SessionDir(session) / "1.csv"), "A,B\n1,2\n");
}

// A new name must differ from the existing data sources, compared without regard to case, and from
// the other names of the same call. Items waiting in another session do not count: the first one
// already holds "Sales (2)", yet the second gets it too.
TEST_F(SessionsTest, NamesAvoidSourcesAndEachOther) {
  Session first = Create(ann_, {SalesCsv(), SalesCsv()});
  EXPECT_THAT(Names(first), ElementsAre("Sales", "Sales (2)"));

  store::CreateSource(store(), {.name = "SALES", .plugin = "files", .visibility = {"user", {}}});
  Session second = Create(ann_, {SalesCsv(), SalesCsv()});
  EXPECT_THAT(Names(second), ElementsAre("Sales (2)", "Sales (3)"));
  // A later upload is named against the data sources only.
  Session more = manager().AddFiles(ctx_, ann_, second.id, {SalesCsv()});
  // With SALES as the one source, the first free name is "Sales (2)", although this session
  // already has an item called that.
  EXPECT_EQ(more.state.items.back().name, "Sales (2)");
}

TEST_F(SessionsTest, RefusalsOfCreateAndAddFiles) {
  EXPECT_EQ(Refusal([&] { Create(ann_, {}); }), "KS3-5002: no file was sent (form field \"file\")");
  EXPECT_EQ(Refusal([&] { Create(ann_, {SalesCsv("data.json")}); }),
            "KS3-3009: data.json: Kestrane reads Excel, CSV, TSV, text and Parquet files.");
  // The extension passes here; it is the contents that cannot be read as a workbook. Just the
  // start of the message is compared, which leaves the reader's own wording open.
  EXPECT_THAT(Refusal([&] { Create(ann_, {SalesCsv("book.xlsx")}); }),
              StartsWith("KS3-3009: book.xlsx: "));
  // Nothing of a failed create stays.
  EXPECT_TRUE(store::AllImportSessionIds(store()).empty());
}

TEST_F(SessionsTest, AtMostTenFilesAndNothingOfARefusedCallIsStored) {
  const Session session = Create(ann_, std::vector<Upload>(8, SalesCsv()));
  // The 8 files held and 3 new ones make 11, one over the limit, and the call is refused as a
  // whole: the count read back is still 8, not 10. Two more are then accepted, so the limit itself
  // is allowed.
  EXPECT_EQ(Refusal([&] {
              manager().AddFiles(ctx_, ann_, session.id, {SalesCsv(), SalesCsv(), SalesCsv()});
            }),
            "KS3-5002: at most 10 files at a time");
  EXPECT_EQ(manager().Get(ctx_, ann_, session.id).state.files.size(), 8u);
  EXPECT_EQ(manager().AddFiles(ctx_, ann_, session.id, {SalesCsv(), SalesCsv()}).state.files.size(),
            10u);
  EXPECT_EQ(Refusal([&] { Create(ann_, std::vector<Upload>(11, SalesCsv())); }),
            "KS3-5002: at most 10 files at a time");
}

TEST_F(SessionsTest, ExpiryDeletesOnFirstMeetingAndTheInstantItselfIsValid) {
  const Session session = Create(ann_, {SalesCsv()});
  // At exactly expires_at the session is still served, and one nanosecond later it is not: the
  // test for expiry is strictly "later than".
  clock_.Set(session.expires_at);
  EXPECT_NO_THROW(manager().Get(ctx_, ann_, session.id));
  clock_.Advance(absl::Nanoseconds(1));
  // This Get is the one that meets the expired session, so it can say why the import is gone. It
  // also deletes it, and the next Get finds nothing and gives the general answer for an unknown
  // id.
  EXPECT_EQ(Refusal([&] { manager().Get(ctx_, ann_, session.id); }),
            "KS3-3012: This import was left unused for a day and has expired. Upload the file "
            "again.");
  EXPECT_FALSE(fs::exists(SessionDir(session)));
  EXPECT_EQ(Refusal([&] { manager().Get(ctx_, ann_, session.id); }),
            "KS3-3012: Upload the file again to start a new import.");
}

TEST_F(SessionsTest, EverySaveOfAnOpenSessionGivesItAnotherDay) {
  const Session session = Create(ann_, {SalesCsv()});
  clock_.Advance(absl::Hours(20));
  const Session saved = manager().AddFiles(ctx_, ann_, session.id, {SalesCsv()});
  EXPECT_EQ(saved.expires_at, clock_.Now() + absl::Hours(24));
  // This is 40 hours after the creation but 20 after the last save. Without the renewal the
  // session would have ended at 24 hours.
  clock_.Advance(absl::Hours(20));
  EXPECT_NO_THROW(manager().Get(ctx_, ann_, session.id));
}

// The cases below must give the same text, so that the answer does not reveal that an id exists
// and belongs to someone else.
TEST_F(SessionsTest, AnotherUsersSessionIsAnsweredLikeAMissingOne) {
  const Session session = Create(ann_, {SalesCsv()});
  const std::string missing = "KS3-3012: Upload the file again to start a new import.";
  EXPECT_EQ(Refusal([&] { manager().Get(ctx_, bob_, session.id); }), missing);
  EXPECT_EQ(Refusal([&] { manager().Cancel(ctx_, bob_, session.id); }), missing);
  // This id has the right form, 32 hex digits, but was never created. The one after it does not
  // have the form of an id at all.
  EXPECT_EQ(Refusal([&] { manager().Get(ctx_, ann_, std::string(32, 'a')); }), missing);
  EXPECT_EQ(Refusal([&] { manager().Get(ctx_, ann_, "../../etc"); }), missing);
}

TEST_F(SessionsTest, ListShowsOpenSessionsAndSkipsOnesThatDoNotDecode) {
  EXPECT_TRUE(manager().List(ctx_, ann_).empty());
  const Session older = Create(ann_, {SalesCsv()});
  // The list starts with the newest session. Without this second both would carry the same times
  // and nothing would settle their order.
  clock_.Advance(absl::Seconds(1));
  const Session newer = Create(ann_, {SalesCsv()});
  Create(bob_, {SalesCsv()});
  std::vector<Session> listed = manager().List(ctx_, ann_);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].id, newer.id);

  // Damages the stored state directly in the database. List leaves the row out, so that one bad
  // row does not cost the user the rest, while Get, asked for that very row, fails with an error
  // that has no code.
  store().Write([&](store::Conn& conn) {
    conn.Run("UPDATE import_sessions SET state = 'not json' WHERE id = ?", older.id);
  });
  listed = manager().List(ctx_, ann_);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, newer.id);
  EXPECT_THAT(Refusal([&] { manager().Get(ctx_, ann_, older.id); }), StartsWith("uncoded: "));
}

TEST_F(SessionsTest, CancelDeletesRowAndFolder) {
  const Session session = Create(ann_, {SalesCsv()});
  manager().Cancel(ctx_, ann_, session.id);
  EXPECT_FALSE(fs::exists(SessionDir(session)));
  EXPECT_TRUE(store::AllImportSessionIds(store()).empty());
}

TEST_F(SessionsTest, ACancelWhoseDeleteFailsIsLoggedAndTheRowStaysForTheSweep) {
  const Session session = Create(ann_, {SalesCsv()});
  // The trigger makes a DELETE on this table abort with the given text. Cancel must still return
  // normally: the failure goes to the log together with the store's reason, and the row survives.
  store().Write([](store::Conn& conn) {
    conn.Exec(
        "CREATE TRIGGER keep_sessions BEFORE DELETE ON import_sessions "
        "BEGIN SELECT RAISE(ABORT, 'the disk refused'); END");
  });
  manager().Cancel(ctx_, ann_, session.id);
  EXPECT_THAT(store::AllImportSessionIds(store()), ElementsAre(session.id));
  EXPECT_THAT(log_.text(), HasSubstr("could not remove an import session"));
  EXPECT_THAT(log_.text(), HasSubstr("the disk refused"));
}

TEST_F(SessionsTest, FiveWaitingImportsRefuseASixthUntilOneExpires) {
  for (int i = 0; i < 4; ++i) Create(ann_, {SalesCsv()});
  const Session fifth = Create(ann_, {SalesCsv()});
  // The limit counts open sessions for each user separately: ann already has five, while bob, who
  // has none, can still start one.
  EXPECT_EQ(Refusal([&] { Create(ann_, {SalesCsv()}); }),
            "KS3-3017: You have 5 file imports waiting. Continue or discard one under Data "
            "sources before starting another.");
  EXPECT_NO_THROW(Create(bob_, {SalesCsv()}));
  // Adding files to a waiting import is never refused by the limit.
  EXPECT_NO_THROW(manager().AddFiles(ctx_, ann_, fifth.id, {SalesCsv()}));
  // An added session does not count.
  store::ImportSession row = store::GetImportSession(store(), fifth.id);
  // Once this row is "added", ann has four open sessions, so the Create below makes the fifth
  // again and passes.
  row.status = "added";
  store::SaveImportSession(store(), row);
  EXPECT_NO_THROW(Create(ann_, {SalesCsv()}));
}

TEST_F(SessionsTest, SweepDropsExpiredSessionsStrayFoldersAndStaleUploads) {
  const Session expired = Create(ann_, {SalesCsv()});
  const fs::path imports = dir_ / "imports";
  const fs::path stage = manager().StageDir();
  // Ages are taken back from the test clock and not from real time, since that is the clock the
  // test moves forward before sweeping.
  const auto file_time = [&](absl::Duration age) {
    return std::chrono::file_clock::from_sys(absl::ToChronoTime(clock_.Now() - age));
  };
  auto make = [&](const fs::path& path, absl::Duration age, bool folder) {
    if (folder) {
      fs::create_directories(path);
    } else {
      WriteFileAtomic(path, "x");
    }
    // This has to follow the creation, which stamps the new entry with the current time.
    fs::last_write_time(path, file_time(age));
  };
  make(imports / "stray-old", absl::Minutes(61), true);
  make(imports / "stray-new", absl::Minutes(59), true);
  make(imports / "plain-file", absl::Hours(5), false);
  make(stage / "upload-old", absl::Minutes(61), false);
  make(stage / "upload-new", absl::Minutes(59), false);
  // This file is five hours old and stays, while upload-old goes: in the staging folder the name
  // decides as well as the age.
  make(stage / "keep-me", absl::Hours(5), false);
  // Creating the files above refreshed the folder's own time, so this comes last. The staging
  // folder must survive a sweep however old it looks.
  fs::last_write_time(stage, file_time(absl::Hours(5)));

  // One hour past the 24 that the first session was given. The entries on disk age as well:
  // stray-old goes from 61 minutes to 26 hours and 1 minute.
  clock_.Advance(absl::Hours(25));
  const Session fresh = Create(bob_, {SalesCsv()});  // Create sweeps first
  EXPECT_FALSE(fs::exists(SessionDir(expired)));
  EXPECT_EQ(store::AllImportSessionIds(store()), std::set<std::string>{fresh.id});
  // The clock moved 25 hours, so every stray folder is old now; make one young again.
  clock_.Set(absl::Now());
  make(imports / "stray-young", absl::Minutes(59), true);
  make(stage / "upload-young", absl::Minutes(59), false);
  manager().Sweep(ctx_);
  EXPECT_FALSE(fs::exists(imports / "stray-old"));
  EXPECT_TRUE(fs::exists(imports / "stray-young"));
  EXPECT_TRUE(fs::exists(imports / "plain-file"));
  EXPECT_TRUE(fs::exists(SessionDir(fresh)));
  EXPECT_TRUE(fs::exists(stage));
  EXPECT_FALSE(fs::exists(stage / "upload-old"));
  EXPECT_TRUE(fs::exists(stage / "upload-young"));
  EXPECT_TRUE(fs::exists(stage / "keep-me"));
}

TEST_F(SessionsTest, LogsStartAnalysisAndExpiryUnderItsComponent) {
  const Session session = Create(ann_, {SalesCsv(), SalesCsv()});
  // Each step yields one of the messages looked for below: Create the start, Item the analysis
  // and, 25 hours later, Sweep the expiry.
  manager().Item(ctx_, ann_, session.id, session.state.items[0].id);
  clock_.Advance(absl::Hours(25));
  manager().Sweep(ctx_);
  const std::string text = log_.text();
  const std::string short_id = session.id.substr(0, 8);
  EXPECT_THAT(text, HasSubstr(R"("msg":"file import started")"));
  EXPECT_THAT(text, HasSubstr(R"("component":"imports")"));
  EXPECT_THAT(text, HasSubstr(R"("session":")" + short_id + R"(","files":2,"user":"ann")"));
  EXPECT_THAT(text, HasSubstr(R"("msg":"file analysed")"));
  EXPECT_THAT(text, HasSubstr(R"("file":"sales.csv","sheet":"","rows":2)"));
  EXPECT_THAT(text, HasSubstr(R"("msg":"file import expired","component":"imports","session":")" +
                              short_id));
  // Log entries carry the first 8 of the id's 32 characters. The full id is what Get and Cancel
  // take to find a session, so it must not reach the log.
  EXPECT_THAT(text, ::testing::Not(HasSubstr(session.id)));
}

class ReplaceTest : public ManagerTest {
 protected:
  int64_t Source(std::string name, std::string plugin, bool enabled,
                 store::SourceSettings settings = {}) {
    return store::CreateSource(store(), {.name = std::move(name),
                                         .plugin = std::move(plugin),
                                         .settings = std::move(settings),
                                         .enabled = enabled,
                                         .visibility = {"user", {}}})
        .id;
  }
};

TEST_F(ReplaceTest, ReplacingTakesTheSourcesNameSheetAndUploadHabit) {
  // "Plan" is the second sheet of the workbook below. A new import would start on the first sheet,
  // so finding "Plan" on the item shows that the source's setting won.
  const int64_t id = Source("Budget", "files", true, {{"on_upload", "append"}, {"sheet", "Plan"}});
  const Session session = Create(
      ann_, {Workbook("b.xlsx", {{"Actual", {{"A"}, {"1"}}}, {"Plan", {{"A"}, {"1"}}}})}, id);
  const Item& item = session.state.items[0];
  EXPECT_EQ(session.replace_source_name, "Budget");
  EXPECT_EQ(item.name, "Budget");
  EXPECT_EQ(item.mode, "append");
  EXPECT_EQ(item.on_upload, "append");
  EXPECT_EQ(item.sheet, "Plan");
  EXPECT_EQ(item.target_source_id, id);
  EXPECT_EQ(Refusal([&] { manager().AddFiles(ctx_, ann_, session.id, {SalesCsv()}); }),
            "KS3-5002: this import replaces one source's file; start a new one to add other "
            "files");
}

TEST_F(ReplaceTest, RefusalsOfReplacing) {
  const int64_t files = Source("Budget", "files", true);
  const int64_t live = Source("Warehouse", "postgres", true);
  const int64_t off = Source("Old", "files", false);
  EXPECT_EQ(Refusal([&] {
              Create(ann_, {SalesCsv(), SalesCsv()}, files);
            }),
            "KS3-5002: send one file to replace a source's file");
  EXPECT_EQ(Refusal([&] { Create(ann_, {SalesCsv()}, live); }),
            "KS3-3005: only a source loaded from a file can have its file replaced");
  // For ann a disabled source and an id that does not exist give the same code with an empty
  // detail, so the two cannot be told apart. The administrator may replace the disabled source's
  // file.
  EXPECT_EQ(Refusal([&] { Create(ann_, {SalesCsv()}, off); }), "KS3-3001: ");
  EXPECT_EQ(Refusal([&] { Create(ann_, {SalesCsv()}, 999); }), "KS3-3001: ");
  EXPECT_NO_THROW(Create(admin_, {SalesCsv()}, off));
}

}  // namespace
}  // namespace ks::imports
