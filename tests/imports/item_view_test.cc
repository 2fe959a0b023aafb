// The item view: standing decisions, tags, column states, counts, changes and final checks.
#include "imports/item_view.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "files/load/columns_record.h"
#include "imports/fixture.h"
#include "store/import_profiles.h"

namespace ks::imports {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::ManagerTest;
using testing::Refusal;

TEST(Amount, MoneyInIndianGroups) {
  // The cases fix three rules. A whole number has no decimals, a fraction below 100 has two, and
  // from 100 up the value is rounded to a whole: 100.4 gives 100. The size is judged before
  // rounding, so 99.999 still gets two decimals and becomes 100.00. Digits are grouped by three
  // and then by twos, also after a carry: 99999.5 rounds to 100000 and reads 1,00,000.
  const std::pair<double, std::string> cases[] = {{0, "0"},
                                                  {0.5, "0.50"},
                                                  {100.4, "100"},
                                                  {-12.25, "-12.25"},
                                                  {99999.5, "1,00,000"},
                                                  {1234, "1,234"},
                                                  {123456, "1,23,456"},
                                                  {12345678, "1,23,45,678"},
                                                  {-1500, "-1,500"},
                                                  {12.5, "12.50"},
                                                  {99.999, "100.00"},
                                                  {1234567.8, "12,34,568"}};
  for (const auto& [value, want] : cases) EXPECT_EQ(Amount(value), want) << value;
}

// The id is fixed as "i", so the decision maps below need that one key. Only the group and the
// action that changes nothing vary.
Issue WithOptions(std::string group, std::string no_change = "") {
  return Issue{.id = "i",
               .kind = "k",
               .group = std::move(group),
               .options = {{.action = "keep"}, {.action = "fix"}},
               .recommended = "fix",
               .no_change = std::move(no_change)};
}

// A decision comes from one of three places: the person's record, the recommendation if the group
// allows it, or nowhere. TagOf is checked beside it because the tag depends on both the issue and
// the decision.
TEST(StandingDecision, TakenImpliedOrWaiting) {
  Decisions none;
  EXPECT_FALSE(StandingDecision(WithOptions("needs"), none));
  EXPECT_EQ(TagOf(WithOptions("needs"), std::nullopt), "needs");

  auto implied = StandingDecision(WithOptions("optional"), none);
  ASSERT_TRUE(implied);
  EXPECT_EQ(implied->action, "fix");
  EXPECT_EQ(implied->by, "auto");
  EXPECT_EQ(TagOf(WithOptions("optional"), implied), "auto");

  // With no options there is nothing to fix or skip, so the tag is "noted" although the group is
  // optional.
  Issue noted{.id = "i", .group = "optional"};
  EXPECT_EQ(TagOf(noted, StandingDecision(noted, none)), "noted");

  // operator[] creates a record with an empty action, and only the link is filled in. It counts as
  // no decision: a "needs" issue waits again, while an "auto" one falls back to its recommendation
  // and carries the link, so that a redo stays possible.
  Decisions undone;
  undone["i"].undone =
      std::make_unique<Decision>("fix", std::map<std::string, std::string>{}, "you");
  EXPECT_FALSE(StandingDecision(WithOptions("needs"), undone));
  auto back = StandingDecision(WithOptions("auto"), undone);
  ASSERT_TRUE(back && back->undone);
  EXPECT_EQ(back->action, "fix");

  // "keep" is tagged as skipped whether or not the issue names it as the action that changes
  // nothing.
  Decisions keep;
  keep["i"] = Decision("keep", {}, "you");
  EXPECT_EQ(TagOf(WithOptions("auto"), StandingDecision(WithOptions("auto"), keep)), "skip");
  EXPECT_EQ(TagOf(WithOptions("auto", "keep"), StandingDecision(WithOptions("auto"), keep)),
            "skip");
  // A choice brought back from an earlier import is tagged as the person's own, not as automatic.
  Decisions remembered;
  remembered["i"] = Decision("fix", {}, "remembered");
  EXPECT_EQ(TagOf(WithOptions("auto"), StandingDecision(WithOptions("auto"), remembered)), "you");
}

// An analysis of made-up issues over two columns, for views without a file.
std::shared_ptr<Analysis> Made(std::vector<Issue> issues) {
  auto analysis = std::make_shared<Analysis>();
  analysis->parsed.columns = {
      {.original_name = "Amount", .suggested_name = "amount", .duck_db_type = "BIGINT"},
      {.original_name = "Name", .suggested_name = "name", .duck_db_type = "VARCHAR"}};
  // Only the header is set. Row figures in the views built from this come from the Plan, not from
  // cells.
  analysis->parsed.rows = files::core::Rows({"Amount", "Name"});
  for (Issue& issue : issues) analysis->issues.push_back(std::move(issue));
  // The ids are read from the analysis, since the issues passed in have been moved from by now.
  for (size_t i = 0; i < analysis->issues.size(); ++i) {
    analysis->by_id[analysis->issues[i].id] = i;
  }
  return analysis;
}

TEST(BuildView, AWaitingIssueBlocksAndMarksItsColumn) {
  Issue needs = WithOptions("needs");
  needs.id = "Amount.mixed_currency";
  needs.column = "Amount";
  needs.headline = "Amounts are in two currencies";
  // The second issue sits on the same column but is already decided. It shows that one waiting
  // issue is enough to mark the column "needs", while the column still counts both.
  Issue decided = WithOptions("optional");
  decided.id = "Amount.other";
  decided.column = "Amount";
  // Option 1 is "fix", the action decided below, so this text becomes the line in the list of
  // changes.
  decided.options[1].done = "Fixed it";
  auto analysis = Made({needs, decided});
  Item item;
  item.decisions["Amount.other"] = Decision("fix", {}, "you");
  Plan plan{.read = 10, .ready = 10};
  ItemView view = BuildView(analysis, plan, item);
  EXPECT_FALSE(view.ready);
  EXPECT_EQ(view.counts.needs_open, 1);
  EXPECT_EQ(view.issues[0].tag, "needs");
  // A waiting issue is listed by its headline plus a reminder; a decided one by the `done` text of
  // its option, with an undo.
  EXPECT_EQ(view.changes[0].text, "Amounts are in two currencies \u2014 needs your decision");
  EXPECT_EQ(view.changes[1].text, "Fixed it");
  EXPECT_TRUE(view.changes[1].can_undo);
  EXPECT_EQ(view.column_map[0].state, "needs");
  EXPECT_EQ(view.column_map[0].issues, 2);
  EXPECT_EQ(view.column_map[1].state, "clean");
  // The open decision comes first among the checks and fails. The note about the original file
  // closes the list.
  EXPECT_EQ(view.checks.front().text, "1 thing still needs your decision.");
  EXPECT_FALSE(view.checks.front().ok);
  EXPECT_EQ(view.checks.back().text, "Your original file is untouched.");
  Json json = ToJson(view);
  // A missing decision is written as null, so the key is there in both cases.
  EXPECT_TRUE(json["issues"][0]["decision"].is_null());
  EXPECT_EQ(json["issues"][1]["decision"]["by"], "you");
  EXPECT_EQ(json["issues"][1]["id"], "Amount.other");
}

TEST(BuildView, RowCountTotalMatchAndPersonalData) {
  auto analysis = Made({});
  // An array of one object whose value is the file's own total. It is printed through the Indian
  // grouping as 12,34,568.
  analysis->findings = Json::array({{{"value", 1234567.8}}});
  // The parts add up: 1,204 read less 1 total row and 3 set aside leaves 1,200.
  Plan plan{.read = 1204, .totals = 1, .set_aside = 3, .ready = 1200};
  // Given as phone, then email, but the check lists them in alphabetical order.
  plan.personal = {{"phone", "phone"}, {"email", "email"}};
  ItemView view = BuildView(analysis, plan, Item());
  // The same match is worded twice: here as advice before the total row goes, and among the checks
  // as something done.
  EXPECT_EQ(view.row_count.total_match,
            "The file's own total row matched the sum of the other rows (12,34,568), so removing "
            "it is safe.");
  std::vector<std::string> texts;
  for (const Check& check : view.checks) texts.push_back(check.text);
  EXPECT_THAT(texts,
              ElementsAre("The file's own total row matched the sum of the other rows "
                          "(12,34,568), so it was safe to remove.",
                          "Row count: 1,204 read, 1 total row removed, 3 set aside, 1,200 kept.",
                          "email, phone are marked as personal data: never sent to an AI model, "
                          "masked for everyone but admins.",
                          "Your original file is untouched."));
}

TEST(BuildView, DateChecksOfAtMostThreeColumns) {
  auto analysis = Made({});
  Plan plan{.read = 2, .ready = 2};
  // The rows hold T last while the columns below name it first, so cells have to be found by
  // column name and not by position.
  plan.rows = files::core::Rows({"A", "B", "C", "D", "T"});
  plan.rows.AddRow({"2024-01-05", "2024-02-01", "2024-03-01", "2024-04-01", "nope"});
  plan.rows.AddRow({"2024-03-09", "", "2024-03-02", "2024-04-02", "2099-01-01"});
  // Five date columns, of which the first three in this order, T, A and B, get checks. C and D are
  // left out although their dates are fine.
  for (const char* name : {"T", "A", "B", "C", "D"}) {
    plan.cols.push_back({.original_name = name, .name = name, .duck_db_type = "DATE"});
  }
  // A fixed present makes the result independent of the day the test runs: 2099 is in the future
  // and the 2024 dates are not.
  const absl::Time now = absl::FromCivil(absl::CivilDay(2030, 1, 1), absl::UTCTimeZone());
  ItemView view = BuildView(analysis, plan, Item(), now);
  std::vector<std::string> texts;
  for (const Check& check : view.checks) texts.push_back(check.text);
  // T has one readable date, so both ends of its range are 1 Jan 2099, and "nope" is counted as
  // not a date. The blank in B is not: it is left out of the range without a warning.
  EXPECT_THAT(texts, ElementsAre("Row count: 2 read, 2 kept.",
                                 "All dates in T are between 1 Jan 2099 and 1 Jan 2099.",
                                 "Some dates in T are in the future (up to 1 Jan 2099).",
                                 "1 values in T are not dates and the rows will be set aside when "
                                 "loading.",
                                 "All dates in A are between 5 Jan 2024 and 9 Mar 2024.",
                                 "All dates in B are between 1 Feb 2024 and 1 Feb 2024.",
                                 "Your original file is untouched."));
}

class ItemTest : public ManagerTest {};

TEST_F(ItemTest, ViewingAnItemAnalysesItOnceAndStoresItsCounts) {
  // Rupee and dollar signs in one column raise the one issue that needs a decision, so the view is
  // not ready.
  const Session session =
      Create(ann_, {Csv("sales.csv", "Region,Amount\nNorth,₹100\nSouth,$5\nEast,₹7\n")});
  const int64_t id = session.state.items[0].id;
  ItemView view = manager().Item(ctx_, ann_, session.id, id);
  EXPECT_EQ(view.session, session.id);
  ASSERT_TRUE(view.file);
  EXPECT_EQ(view.file->name, "sales.csv");
  EXPECT_EQ(view.preview.rows, 3);
  EXPECT_EQ(view.preview.first_rows.size(), 3u);
  EXPECT_FALSE(view.ready);
  EXPECT_TRUE(view.item.analysed);
  // No profile was saved for this header. The flag records that the look-up was made, not that it
  // found something.
  EXPECT_TRUE(view.item.profile_checked);
  EXPECT_EQ(view.item.rows, 3);
  EXPECT_EQ(view.item.needs_open, 1);

  // Reads the session again, to show that the counts were stored and not just put into the
  // returned view.
  const Item stored = manager().Get(ctx_, ann_, session.id).state.items[0];
  EXPECT_TRUE(stored.analysed);
  EXPECT_EQ(stored.found, view.found);

  // The cached analysis serves the next view even without the stored file.
  std::filesystem::remove(SessionDir(session) / "1.csv");
  EXPECT_NO_THROW(manager().Item(ctx_, ann_, session.id, id));
  // An unknown item id gets the advice to start a new import.
  EXPECT_EQ(Refusal([&] { manager().Item(ctx_, ann_, session.id, 99); }),
            "KS3-3012: Upload the file again to start a new import.");
}

TEST_F(ItemTest, AFileThatIsGoneOrUnreadableIsSaidSo) {
  // Create accepts a file with nothing in it; the refusal comes when the item is first viewed.
  const Session session = Create(ann_, {Csv("empty.csv", " \n"), SalesCsv()});
  EXPECT_EQ(Refusal([&] { manager().Item(ctx_, ann_, session.id, session.state.items[0].id); }),
            "KS3-3009: the file could not be read: The uploaded file is empty or contains no "
            "readable data.");
  // The failure is also stored on the item, without the code, so the session can show it later.
  EXPECT_EQ(manager().Get(ctx_, ann_, session.id).state.items[0].error,
            "the file could not be read: The uploaded file is empty or contains no readable "
            "data.");
  // Stored files go by a number and the extension, not by the uploaded name: the second upload,
  // sales.csv, is 3.csv. It is removed before its first view, so no cached analysis can stand in
  // for it.
  std::filesystem::remove(SessionDir(session) / "3.csv");
  EXPECT_EQ(Refusal([&] { manager().Item(ctx_, ann_, session.id, session.state.items[1].id); }),
            "KS3-3012: The uploaded file is no longer here. Upload it again.");
}

class RememberedTest : public ManagerTest {
 protected:
  // Both currency signs appear under Amount, so a view of this file waits on Amount.mixed_currency
  // unless a remembered choice settles it.
  static constexpr const char* kCsv = "Region,Amount\nNorth,₹100\nSouth,$5\nEast,₹7\n";
  // Saves a profile as an earlier import by this user would have. The signature is built from "
  // region " and "AMOUNT" on purpose: it must still match the header "Region,Amount", so outer
  // blanks and case don't count.
  void Remember(const store::User& user, const std::string& decisions) {
    store::SaveImportProfile(store(),
                             {.signature = files::load::HeaderSignature({" region ", "AMOUNT"}),
                              .columns = {"Region", "Amount"},
                              .decisions = decisions},
                             user.id);
  }
};

TEST_F(RememberedTest, OwnChoicesComeBackAndOthersAreOnlySuggested) {
  // One of the three stored choices is taken up. The file has no column Gone, and no_such_action
  // is not a choice, so both are passed over without an error.
  Remember(ann_, R"({"Amount.mixed_currency": {"action": "add_column", "by": "you"},
                     "Gone.blanks": {"action": "keep"},
                     "Region.blanks": {"action": "no_such_action"}})");
  const Session own = Create(ann_, {Csv("s.csv", kCsv)});
  ItemView view = manager().Item(ctx_, ann_, own.id, own.state.items[0].id);
  EXPECT_TRUE(view.ready);
  EXPECT_EQ(view.item.remembered, 1);
  EXPECT_NE(view.item.profile_id, 0);
  // Stored with "you" but applied as "remembered", so the view can tell a choice brought back from
  // one made now.
  EXPECT_EQ(view.item.decisions.at("Amount.mixed_currency").by, "remembered");
  EXPECT_EQ(view.issues[0].tag, "you");
  EXPECT_EQ(store::ImportProfiles(store())[0].use_count, 1);

  // Bob gets the same file: ann's choice is a hint, never his decision.
  const Session other = Create(bob_, {Csv("s.csv", kCsv)});
  ItemView bobs = manager().Item(ctx_, bob_, other.id, other.state.items[0].id);
  EXPECT_FALSE(bobs.ready);
  EXPECT_TRUE(bobs.item.decisions.empty());
  EXPECT_EQ(bobs.item.remembered, 0);
  EXPECT_EQ(bobs.issues[0].tag, "needs");
  // The hint spells out the label of the option, not the stored action name.
  EXPECT_THAT(bobs.issues[0].hint, HasSubstr("Keep both and add a Currency column"));
}

// An exchange rate belongs to one file. The old rate is therefore shown in the hint, even to the
// person who typed it, and the issue waits until a new one is given.
TEST_F(RememberedTest, ARememberedConversionIsNeverApplied) {
  Remember(ann_, R"({"Amount.mixed_currency": {"action": "convert", "params": {"rate": "83.2"}}})");
  const Session session = Create(ann_, {Csv("s.csv", kCsv)});
  ItemView view = manager().Item(ctx_, ann_, session.id, session.state.items[0].id);
  EXPECT_FALSE(view.ready);
  EXPECT_EQ(view.item.hints.at("Amount.mixed_currency"),
            "Last time you converted at 83.2. Type this file's rate.");
  EXPECT_EQ(view.issues[0].hint, "Last time you converted at 83.2. Type this file's rate.");
}

TEST_F(RememberedTest, ColumnsInAnotherOrderAreAnotherFile) {
  Remember(ann_, R"({"Amount.mixed_currency": {"action": "add_column"}})");
  // The same two headers swapped give another signature, so nothing is brought back even for the
  // same user.
  const Session session =
      Create(ann_, {Csv("s.csv", "Amount,Region\n₹100,North\n$5,South\n₹7,East\n")});
  ItemView view = manager().Item(ctx_, ann_, session.id, session.state.items[0].id);
  EXPECT_EQ(view.item.remembered, 0);
  EXPECT_TRUE(view.item.profile_checked);
}

TEST_F(RememberedTest, RememberingStoresThePersonsDecisionsOnly) {
  const Session session = Create(ann_, {Csv("s.csv", kCsv)});
  std::shared_ptr<const Analysis> analysis = Analyse(kCsv, "s.csv", "");
  Item item;
  // Of this decision the action and the rate are kept. The extra "note" is dropped, and
  // "remembered" is written back as "you".
  item.decisions["Amount.mixed_currency"] =
      Decision("convert", {{"rate", "83.2"}, {"note", "x"}}, "remembered");
  // The analysis has no issue with this id, so the choice is not stored. The next one has an empty
  // action, as an undo leaves it, and is dropped too.
  item.decisions["Region.none"] = Decision("keep", {}, "you");
  item.decisions["Amount.undone"] = Decision("", {}, "you");
  manager().RememberChoices(*analysis, item, 0, ann_.id);
  const store::ImportProfile profile = store::ImportProfiles(store())[0];
  // Both sides are parsed before comparing, so key order and spacing in the stored text don't
  // matter.
  EXPECT_EQ(Json::parse(profile.decisions),
            Json::parse(R"({"Amount.mixed_currency":{"action":"convert","params":{"rate":"83.2"},
                            "by":"you"}})"));
  EXPECT_EQ(profile.stored_by, ann_.id);
  // The column names are stored as the file spells them, unlike the signature, which ignores case.
  EXPECT_EQ(profile.columns, (std::vector<std::string>{"Region", "Amount"}));
}

}  // namespace
}  // namespace ks::imports
