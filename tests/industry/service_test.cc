/*
 * Checks how the industry service applies, undoes, declines and switches off packs, comparing the
 * returned Record with what the fake backend then holds. The tests rest on two loan tables: with
 * one row per loan and month, figures at a date would be counted twice and are skipped, and with
 * one row per loan they are added. The measures and dictionary entries of a change are written in
 * one transaction together with its record, which the later calls read to see what was done. The
 * active pack set chosen with packs::SetActive is shared by the whole process, so a test that
 * changes it has to put it back.
 */
#include "industry/service.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/errors.h"
#include "errcodes/error.h"
#include "industry/fake_backend.h"
#include "packs/packs.h"

namespace ks::industry {
namespace {

// A loan book with one row per loan per month: the loan numbers repeat.
constexpr char kMonthlyLoanBook[] = R"(
CREATE TABLE loans (loan_no TEXT, month DATE, principal_outstanding DOUBLE, dpd INTEGER,
                    disbursed_amount DOUBLE, due_amount DOUBLE, collected_amount DOUBLE);
INSERT INTO loans VALUES
  ('L1', '2026-01-31', 1000, 0, 1000, 100, 100),
  ('L1', '2026-02-28',  900, 40, 0, 100, 60),
  ('L2', '2026-01-31', 2000, 95, 2000, 200, 0),
  ('L2', '2026-02-28', 2000, 120, 0, 200, 0);
)";

// The same loans at one date: one row per loan.
constexpr char kLoanSnapshot[] = R"(
CREATE TABLE loans (loan_no TEXT, principal_outstanding DOUBLE, dpd INTEGER);
INSERT INTO loans VALUES ('L1', 900, 40), ('L2', 2000, 120), ('L3', 500, 0);
)";

// Describes the table that the SQL above creates, so the two must change together. The month goes
// in at index 1 to keep the order of the CREATE TABLE columns.
CatalogTable LoanTable(bool monthly) {
  CatalogTable t;
  t.name = "loans";
  t.columns = {{"loan_no", "text"}, {"principal_outstanding", "number"}, {"dpd", "number"}};
  if (monthly) {
    t.columns.insert(t.columns.begin() + 1, {"month", "date"});
    t.columns.push_back({"disbursed_amount", "number"});
    t.columns.push_back({"due_amount", "number"});
    t.columns.push_back({"collected_amount", "number"});
  }
  return t;
}

struct Fixture {
  explicit Fixture(const char* sql, bool monthly) : backend(sql) {
    backend.catalog = {LoanTable(monthly)};
  }
  // Must stay declared before the service: members are built in the order of declaration, and the
  // service is given a reference to the backend.
  FakeBackend backend;
  Service service{backend};
};

const User kAdmin{7, "asha"};

std::map<std::string, std::string> SkippedByName(const Record& r) {
  std::map<std::string, std::string> out;
  // A measure skipped twice under one name keeps the last reason.
  for (const Skipped& s : r.skipped) out[s.measure] = s.why;
  return out;
}

std::vector<std::string> AddedNames(const Record& r) {
  std::vector<std::string> out;
  for (const Added& a : r.measures) out.push_back(a.name);
  return out;
}

TEST(IndustryApply, MonthlyLoanBookAddsPeriodMeasuresAndSkipsPointInTime) {
  packs::SetActive("in");
  Fixture f(kMonthlyLoanBook, /*monthly=*/true);
  const Record record = f.service.Apply(1, "bfsi", kAdmin);
  EXPECT_EQ(record.state, "applied");
  EXPECT_EQ(record.by, "asha");
  EXPECT_EQ(AddedNames(record), (std::vector<std::string>{"Disbursements", "Average ticket size",
                                                          "Collection efficiency"}));
  const std::string repeated = "a figure at a date, and the same one appears on more than one row";
  EXPECT_EQ(SkippedByName(record),
            (std::map<std::string, std::string>{{"Loan book (outstanding)", repeated},
                                                {"Number of loans", repeated},
                                                {"30+ DPD %", repeated},
                                                {"GNPA %", repeated},
                                                {"Gross NPA", repeated}}));
  ASSERT_EQ(record.tables.size(), 1u);
  // L1 and L2 each appear in two months, so the loan number does not identify a row. That is why
  // the outstanding, count and overdue measures are skipped while sums over a period are added.
  EXPECT_FALSE(record.tables[0].once);
  EXPECT_EQ(record.tables[0].note,
            "the same loan account appears on more than one row (one row per month, perhaps): "
            "figures at a date "
            "are not added, so that nothing is ever counted twice");
  // The published measures are the record's, and they run.
  const auto measures = f.backend.Measures(1);
  ASSERT_EQ(measures.size(), 3u);
  // The formula multiplies by 100.0 before dividing to get a percentage in floating point, and
  // NULLIF turns a due total of 0 into NULL instead of a division by zero.
  EXPECT_EQ(measures[2].expression,
            R"(SUM("collected_amount") * 100.0 / NULLIF(SUM("due_amount"), 0))");
  // Collected is 100 + 60 + 0 + 0 = 160 and due is 100 + 100 + 200 + 200 = 600, so the result is
  // 160 * 100 / 600 = 26.67.
  EXPECT_EQ(f.backend.Query("SELECT " + measures[2].expression + " FROM loans")[0][0],
            "26.666666666666668");
  EXPECT_EQ(f.service.Read(1)->measures.size(), 3u);
  ASSERT_EQ(f.backend.audit.size(), 1u);
  EXPECT_EQ(f.backend.audit[0].action, "industry.apply");
  EXPECT_EQ(f.backend.audit[0].detail["skipped"], 5);
}

TEST(IndustryApply, UniqueKeyAddsFiguresAtADate) {
  packs::SetActive("uk");
  Fixture f(kLoanSnapshot, /*monthly=*/false);
  // No user is given, so the record names "system" as the one who applied the pack.
  const Record record = f.service.Apply(1, "bfsi", std::nullopt);
  // Set back straight after the call, since later tests in the same process rely on "in". The
  // names expected below come from the "uk" set: "30+ days in arrears %" where "in" has "30+ DPD
  // %".
  packs::SetActive("in");
  EXPECT_EQ(record.by, "system");
  EXPECT_TRUE(record.tables.at(0).once);
  EXPECT_EQ(AddedNames(record),
            (std::vector<std::string>{"Loan book (outstanding)", "Number of loans",
                                      "30+ days in arrears %", "NPL ratio (90+ days)",
                                      "Non-performing loans (90+ days)"}));
}

TEST(IndustryApply, ExistingNameIsKeptAndDictionaryIsOnlyFilledIn) {
  Fixture f(kMonthlyLoanBook, true);
  // The name differs in case and the measure is retired, but it still blocks the pack's measure of
  // that name, and its formula stays "1".
  f.backend.state.measures[50] = MeasureRow{50, "COLLECTION efficiency", "1", "loans", "retired"};
  DictEntry admin;
  admin.table = "loans";
  admin.column = "dpd";
  admin.meaning = "Days late, as our collections team counts them.";
  f.backend.state.dictionary = {admin};
  const Record record = f.service.Apply(1, "bfsi", kAdmin);
  EXPECT_EQ(SkippedByName(record)["Collection efficiency"],
            "a measure of that name is already here: yours is kept");
  EXPECT_EQ(f.backend.state.measures.at(50).expression, "1");
  const auto dpd = std::find_if(record.columns.begin(), record.columns.end(),
                                [](const Marked& m) { return m.column == "dpd"; });
  ASSERT_NE(dpd, record.columns.end());
  // The entry of the administrator had a meaning but no chat name. The meaning is kept, the gap is
  // filled, and was_chat_name holds the empty value from before so that an undo can put it back.
  EXPECT_EQ(dpd->meaning, admin.meaning);
  EXPECT_EQ(dpd->chat_name, "Days past due");
  EXPECT_EQ(dpd->was_chat_name, "");
  // The entry was there before, so it is not marked as created; the one for loan_no was made by
  // the pack and is.
  EXPECT_FALSE(dpd->created);
  const auto loan = std::find_if(record.columns.begin(), record.columns.end(),
                                 [](const Marked& m) { return m.column == "loan_no"; });
  ASSERT_NE(loan, record.columns.end());
  EXPECT_TRUE(loan->personal);
  EXPECT_TRUE(loan->created);
}

TEST(IndustryApply, Refusals) {
  struct Case {
    std::string pack;
    std::string disabled;
    std::string code;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {"crypto", "", "KS3-5004", "no such industry pack"},
      {"bfsi", "retail,bfsi", "KS3-5002",
       "the Banking and lending (BFSI) pack is switched off: switch it on in Admin → Packs first"},
      {"retail", "", "KS3-5002", "nothing of the Retail and distribution pack fits this source"},
  };
  // Each case gets a backend of its own, so a refusal is judged on a state that no earlier case
  // has touched.
  for (const Case& c : cases) {
    Fixture f(kLoanSnapshot, false);
    f.backend.state.settings["packs.disabled"] = c.disabled;
    try {
      f.service.Apply(1, c.pack, kAdmin);
      // Reached only if Apply returns; without this a pack that was wrongly accepted would pass in
      // silence.
      ADD_FAILURE() << c.pack << " applied";
    } catch (const Error& e) {
      EXPECT_EQ(e.id(), c.code);
      EXPECT_EQ(e.detail(), c.detail);
    }
    // A refusal leaves no trace: neither a record nor a measure.
    EXPECT_FALSE(f.service.Read(1).has_value());
    EXPECT_TRUE(f.backend.state.measures.empty());
  }
}

TEST(IndustryApply, FailedRecordWriteLeavesNoMeasures) {
  Fixture f(kLoanSnapshot, false);
  // The record is stored as a setting, so this fails the record and not the measures, which are
  // queued in the same transaction and have to vanish with it.
  f.backend.fail_set_setting = true;
  EXPECT_THROW(f.service.Apply(1, "bfsi", kAdmin), IoError);
  EXPECT_TRUE(f.backend.state.measures.empty());
  EXPECT_TRUE(f.backend.state.dictionary.empty());
  f.backend.fail_set_setting = false;
  // The retry adds the full five. A measure left over from the failed attempt would have blocked
  // its own name and lowered the count.
  EXPECT_EQ(f.service.Apply(1, "bfsi", kAdmin).measures.size(),
            5u);  // nothing orphaned to collide with
}

TEST(IndustryApply, RefusedMeasureIsSkippedWithTheStoreReason) {
  Fixture f(kLoanSnapshot, false);
  // The second PutMeasure throws AlreadyExists, which the service takes as a refusal of that one
  // name: it is skipped with the store's text, and the other four of the five go in.
  f.backend.fail_put_measure_call = 2;
  const Record record = f.service.Apply(1, "bfsi", kAdmin);
  EXPECT_EQ(SkippedByName(record)["Number of loans"], "measure store refused");
  EXPECT_EQ(record.measures.size(), 4u);
  EXPECT_EQ(f.backend.state.measures.size(), 4u);
}

// A store write failing half-way through any change (not a refused name) ends the change: the
// error reaches the caller and the transaction takes every earlier write with it.
TEST(IndustryChanges, FailedStoreWriteRollsBackAndPropagates) {
  struct Case {
    const char* change;  // "apply", "undo" or "switch off"
    const char* failing_write;
  };
  const Case cases[] = {
      {"apply", "PutMeasure"},  {"apply", "PutDictEntry"},       {"undo", "DeleteMeasure"},
      {"undo", "PutDictEntry"}, {"switch off", "SwitchMeasure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.change) + " with " + c.failing_write + " failing");
    Fixture f(kLoanSnapshot, false);
    // Undo and switching off need an applied pack to work on. This runs before the failure is set,
    // so the preparation itself succeeds.
    if (std::string_view(c.change) != "apply") f.service.Apply(1, "bfsi", kAdmin);
    // A copy taken after the preparation, so the comparison below covers just the change that
    // fails.
    const FakeState before = f.backend.state;
    const size_t audited = f.backend.audit.size();
    f.backend.failing_write = c.failing_write;
    if (std::string_view(c.change) == "apply") {
      EXPECT_THROW(f.service.Apply(1, "bfsi", kAdmin), IoError);
    } else if (std::string_view(c.change) == "undo") {
      EXPECT_THROW(f.service.Undo(1, kAdmin), IoError);
    } else {
      EXPECT_THROW(f.service.SetEnabled("bfsi", false, kAdmin), IoError);
    }
    EXPECT_EQ(f.backend.state.measures.size(), before.measures.size());
    // Catches a switch-off that got half-way: a measure it had already retired would show up here.
    for (const auto& [id, row] : f.backend.state.measures) EXPECT_EQ(row.status, "published");
    EXPECT_EQ(f.backend.state.dictionary.size(), before.dictionary.size());
    for (size_t entry_idx = 0; entry_idx < before.dictionary.size(); ++entry_idx) {
      EXPECT_EQ(f.backend.state.dictionary[entry_idx].meaning,
                before.dictionary[entry_idx].meaning);
    }
    EXPECT_EQ(f.backend.state.settings.contains("industry.source.1"),
              before.settings.contains("industry.source.1"));
    // After a failed apply there is no record and this block is skipped. After a failed undo or
    // switch-off the old record must still be there, applied and not paused.
    if (const std::optional<Record> record = f.service.Read(1)) {
      EXPECT_EQ(record->state, "applied");
      EXPECT_FALSE(record->paused);
    }
    if (std::string_view(c.change) != "switch off") {
      EXPECT_EQ(f.backend.audit.size(), audited);
    }
  }
}

TEST(IndustryApply, ConcurrentAppliesOnOneSourceAddEachMeasureOnce) {
  Fixture f(kLoanSnapshot, false);
  std::vector<std::jthread> threads;
  for (int thread_idx = 0; thread_idx < 4; ++thread_idx) {
    // The four calls compete for the same source. The fake source sleeps 1 ms in every query,
    // which makes it likely that they would overlap if the service did not run them one after
    // another.
    threads.emplace_back([&] { f.service.Apply(1, "bfsi", kAdmin); });
  }
  // Destroying a jthread joins it, so the state is read below with no call still running.
  threads.clear();
  EXPECT_EQ(f.backend.state.measures.size(), 5u);
  EXPECT_EQ(f.service.Read(1)->measures.size(), 5u);
  // One audit row for four calls: the three that came later found the pack applied and changed
  // nothing.
  EXPECT_EQ(f.backend.audit.size(), 1u);
}

TEST(IndustryApply, MinuteFormsWinOverTheirHourTwins) {
  FakeBackend backend(R"(
    CREATE TABLE downtime (breakdown_id TEXT, planned_minutes DOUBLE, downtime_minutes DOUBLE,
                           planned_hours DOUBLE, downtime_hours DOUBLE);
    INSERT INTO downtime VALUES ('B1', 480, 60, 8, 1), ('B2', 480, 30, 8, 0.5);
  )");
  CatalogTable table;
  table.name = "downtime";
  for (const char* column :
       {"planned_minutes", "downtime_minutes", "planned_hours", "downtime_hours"}) {
    table.columns.push_back({column, "number"});
  }
  table.columns.push_back({"breakdown_id", "text"});
  // The table offers planned time and downtime both in minutes and in hours, so each of these
  // measures could be built in two ways.
  backend.catalog = {table};
  Service service(backend);
  const Record record = service.Apply(1, "manufacturing", kAdmin);
  std::map<std::string, std::string> expressions;
  for (const Added& a : record.measures) expressions[a.name] = a.expression;
  // With the rows above this gives (960 - 90) * 100 / 960 = 90.625 percent.
  EXPECT_EQ(
      expressions["Availability"],
      R"((SUM("planned_minutes") - SUM("downtime_minutes")) * 100.0 / NULLIF(SUM("planned_minutes"), 0))");
  EXPECT_TRUE(expressions["Downtime (hours)"].find("downtime_minutes") != std::string::npos);
  EXPECT_TRUE(expressions["Mean time to repair (hours)"].find("downtime_minutes") !=
              std::string::npos);
  const auto skipped = SkippedByName(record);
  // The minute form takes the name first. The hour form then meets a measure of the same name,
  // added in this very call, and is skipped with the usual reason.
  for (const char* twin : {"Availability", "Downtime (hours)", "Mean time to repair (hours)"}) {
    EXPECT_EQ(skipped.at(twin), "a measure of that name is already here: yours is kept") << twin;
  }
}

TEST(IndustryUndo, RemovesExactlyWhatWasAddedAndStillAsLeft) {
  Fixture f(kLoanSnapshot, false);
  // This entry exists before the pack is applied and has a chat name but no meaning, so undoing
  // has to clear one field and leave the other.
  DictEntry own;
  own.table = "loans";
  own.column = "dpd";
  own.chat_name = "Arrears days";
  f.backend.state.dictionary = {own};
  // Added by hand and not part of any record, so the undo must not touch it.
  f.backend.state.measures[90] = MeasureRow{90, "Mine", "SUM(1)", "loans", "published"};
  const Record applied = f.service.Apply(1, "bfsi", kAdmin);
  ASSERT_EQ(applied.measures.size(), 5u);
  // An administrator edits one added measure's formula and one marked entry.
  f.backend.state.measures.at(applied.measures[1].id).expression = "COUNT(*)";
  for (DictEntry& e : f.backend.state.dictionary) {
    if (e.column == "principal_outstanding") e.meaning = "Edited.";
  }
  const std::optional<Record> undone = f.service.Undo(1, kAdmin);
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->state, "undone");
  EXPECT_EQ(undone->measures.size(), 5u);  // kept as history
  std::vector<int64_t> left;
  for (const auto& [id, row] : f.backend.state.measures) left.push_back(id);
  // Two measures remain: the hand-made one and the one whose formula was edited. The backend gives
  // out ids from 1000, so 90 comes first in the map.
  EXPECT_EQ(left, (std::vector<int64_t>{90, applied.measures[1].id}));
  for (const DictEntry& e : f.backend.state.dictionary) {
    if (e.column == "dpd") {
      // The chat name was there before the pack and stays; the meaning came from the pack and
      // goes.
      EXPECT_EQ(e.chat_name, "Arrears days");
      EXPECT_EQ(e.meaning, "");
    } else if (e.column == "principal_outstanding") {
      EXPECT_EQ(e.meaning, "Edited.");
    } else {
      // Entries that the pack created are not removed, as the transaction has no such write: they
      // stay with their fields cleared.
      EXPECT_EQ(e.meaning, "") << e.column;
      EXPECT_FALSE(e.personal) << e.column;
    }
  }
  // Undoing again changes nothing.
  EXPECT_EQ(f.service.Undo(1, kAdmin)->at, undone->at);
}

TEST(IndustryAuto, AppliesOnlyAClearFitToASourceWithoutARecord) {
  Fixture f(kLoanSnapshot, false);
  const std::optional<Record> first = f.service.AutoApply(1);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->by, "system");
  EXPECT_FALSE(f.service.AutoApply(1));
  // An undone record is still a record, so the pack does not come back by itself after someone has
  // taken it off. A declined one has the same effect.
  f.service.Undo(1, kAdmin);
  EXPECT_FALSE(f.service.AutoApply(1));
  f.service.Decline(1, "bfsi", kAdmin);
  EXPECT_FALSE(f.service.AutoApply(1));
  EXPECT_EQ(f.service.Read(1)->state, "declined");

  Fixture off(kLoanSnapshot, false);
  off.backend.state.settings["packs.auto"] = "off";
  EXPECT_FALSE(off.service.AutoApply(1));
  // With automatic applying off the fit is still worked out and offered as a suggestion. The three
  // roles match the three columns of the snapshot.
  const Status status = off.service.StatusOf(1);
  EXPECT_EQ(status.pack, "bfsi");
  EXPECT_TRUE(status.suggest);
  EXPECT_EQ(status.roles,
            (std::vector<std::string>{"Loan account", "Principal outstanding", "Days past due"}));
}

TEST(IndustrySwitch, SwitchingAPackOffPausesEverySourceItIsAppliedTo) {
  Fixture f(kLoanSnapshot, false);
  f.backend.sources = {{1, "Branch loans"}, {2, "Head office loans"}, {3, "Declined"}};
  f.service.Apply(1, "bfsi", kAdmin);
  f.service.Apply(2, "bfsi", kAdmin);
  f.service.Decline(3, "bfsi", kAdmin);
  // Five measures for each of the two applied sources; the declined one adds none.
  ASSERT_EQ(f.backend.state.measures.size(), 10u);

  // Returns the sources that were paused. Source 3 has a record for this pack too, but a declined
  // one, so it is not among them.
  EXPECT_EQ(f.service.SetEnabled("bfsi", false, kAdmin), (std::vector<int64_t>{1, 2}));
  for (const auto& [id, row] : f.backend.state.measures)
    EXPECT_EQ(row.status, "retired") << row.name;
  EXPECT_TRUE(f.service.Read(1)->paused);
  EXPECT_TRUE(f.service.Read(2)->paused);
  EXPECT_EQ(f.backend.Setting("packs.disabled"), "bfsi");
  EXPECT_EQ(f.backend.audit.back().action, "packs.disable");
  EXPECT_EQ(f.backend.audit.back().detail["sources"], 2);
  // The pack is already off, so there is nothing left to pause.
  EXPECT_TRUE(f.service.SetEnabled("bfsi", false, kAdmin).empty());
  EXPECT_THROW(f.service.Apply(3, "bfsi", kAdmin), Error);
  const std::optional<Fit> fit = f.service.FitOf(1);  // another pack may take a role or two
  EXPECT_TRUE(!fit || fit->pack->id != "bfsi");

  const std::vector<PackUse> overview = f.service.Overview();
  ASSERT_EQ(overview.size(), 6u);
  EXPECT_EQ(overview[0].id, "bfsi");
  EXPECT_FALSE(overview[0].enabled);
  ASSERT_EQ(overview[0].sources.size(), 3u);
  EXPECT_EQ(overview[0].sources[0].measures, 5u);
  EXPECT_TRUE(overview[0].sources[0].paused);
  EXPECT_EQ(overview[0].sources[2].state, "declined");
  EXPECT_TRUE(overview[1].sources.empty());
  // A pack without sources must give an empty list and not null.
  EXPECT_EQ(PackUseJson(overview[1])["sources"].dump(), "[]");
  // For a source that is not paused the "paused" key is left out, while a measure count of 0 is
  // written.
  EXPECT_EQ(PackUseJson(overview[0])["sources"][2].dump(),
            R"({"id":3,"name":"Declined","state":"declined","measures":0})");

  // An administrator edits one measure while the pack is off; switching on leaves it retired.
  const int64_t edited = f.service.Read(1)->measures[0].id;
  f.backend.state.measures.at(edited).expression = "SUM(1)";
  EXPECT_EQ(f.service.SetEnabled("bfsi", true, kAdmin), (std::vector<int64_t>{1, 2}));
  // Switching on republishes a measure only if its formula is still the recorded one, so the
  // edited measure stays retired while its untouched neighbour is published again.
  EXPECT_EQ(f.backend.state.measures.at(edited).status, "retired");
  EXPECT_EQ(f.backend.state.measures.at(f.service.Read(1)->measures[1].id).status, "published");
  EXPECT_FALSE(f.service.Read(1)->paused);
  EXPECT_EQ(f.backend.Setting("packs.disabled"), "");
  EXPECT_THROW(f.service.SetEnabled("crypto", true, kAdmin), Error);
}

TEST(IndustryRecord, JsonRoundTripLeavesEmptyListsOut) {
  Record r;
  r.pack = "bfsi";
  r.state = "declined";
  r.by = "asha";
  r.at = "2026-12-17T10:00:00.5Z";
  // The empty lists of tables, measures, columns and skipped entries leave no key in the text, and
  // neither does paused while it is false.
  EXPECT_EQ(ToJson(r),
            R"({"pack":"bfsi","state":"declined","by":"asha","at":"2026-12-17T10:00:00.5Z"})");
  r.paused = true;
  r.tables.push_back({"loans", {{"loan_id", "loan_no"}}, true, ""});
  // Compared as text, so a field that either direction loses shows up as a difference.
  EXPECT_EQ(ToJson(*ParseRecord(ToJson(r))), ToJson(r));
  // Unreadable text gives an empty result and no exception. The list covers no text, text that is
  // not JSON, JSON that is not an object, and an object whose "measures" has the wrong type.
  for (const char* bad : {"", "not json", "[]", R"({"measures": 3})"})
    EXPECT_FALSE(ParseRecord(bad)) << bad;
}

}  // namespace
}  // namespace ks::industry
