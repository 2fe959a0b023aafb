/*
 * Exercises the store's dictionary entries, rules, measures and column semantics by writing
 * through the store's free functions and reading back what a caller would see. Two precedence
 * rules run through the tests: what a person set outranks a guess, and an edit of something
 * already published waits beside it until a publication puts it in force. Bulk guesses are also
 * checked to be all or nothing. Within a test the steps build on each other, because later
 * expectations rely on rows left by earlier calls. A second source is there to show that one
 * source's entries and rules stay out of another's.
 */
#include "store/dictionary.h"

#include <gtest/gtest.h>

#include "store/column_semantics.h"
#include "store/dictionary_pages.h"
#include "store/rules_measures.h"
#include "store/sources.h"
#include "store/store_fixture.h"

namespace ks::store {
namespace {

using testing::ErrorOf;

class DictionaryTest : public testing::StoreTest {
 protected:
  // GoogleTest builds a new fixture object for each test, so both ids are set before any test body
  // runs.
  DictionaryTest() {
    source_ = CreateSource(store(), {.name = "Shop", .plugin = "files", .enabled = true}).id;
    other_ = CreateSource(store(), {.name = "Other", .plugin = "files", .enabled = true}).id;
  }

  // Gives a column a pending draft, as the dictionary pages do.
  void Draft(const std::string& column) {
    // The SQL writes the draft column directly. The upsert makes it work both for a column with no
    // entry and for one that a test has already put, where it leaves the other fields alone.
    store().Write([&](Conn& conn) {
      conn.Run(
          "INSERT INTO dictionary (source_id, table_ref, column_name, draft, updated_at) "
          "VALUES (?, 'sales', ?, '{}', 'x') ON CONFLICT (source_id, table_ref, column_name) "
          "DO UPDATE SET draft = '{}'",
          source_, column);
    });
  }

  // The key is the column name alone, so this holds only while a test keeps to one table; the same
  // column in two tables would overwrite one entry with the other. A table's own row lands under
  // the empty key. Indexing the result with a column that has no row inserts a default entry, so a
  // missing row reads as one with an empty role.
  std::map<std::string, DictEntry> ByColumn() {
    std::map<std::string, DictEntry> out;
    for (DictEntry& entry : Dictionary(store(), source_)) out[entry.column] = entry;
    return out;
  }

  int64_t source_ = 0;
  int64_t other_ = 0;
};

TEST_F(DictionaryTest, PutAndReadEntries) {
  // The synonyms hold padding and a blank on purpose: " revenue " is trimmed and "" is dropped, so
  // three go in and two come out.
  PutDictEntry(store(), {.source_id = source_,
                         .table_ref = "sales",
                         .column = "amount",
                         .chat_name = "Net sales",
                         .synonyms = {" revenue ", "", "turnover"},
                         .shown_in_chat = false,
                         .role = "measure",
                         .is_main = true,
                         .format = "money",
                         .currency = "INR"});
  // With no column given, the entry describes the table itself and is stored beside the entry for
  // the amount column.
  PutDictEntry(store(), {.source_id = source_, .table_ref = "sales", .meaning = "Orders"});
  std::vector<DictEntry> entries = Dictionary(store(), source_);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].column, "");  // the table's own row first
  EXPECT_EQ(entries[0].meaning, "Orders");
  const DictEntry& amount = entries[1];
  EXPECT_EQ(amount.chat_name, "Net sales");
  EXPECT_EQ(amount.synonyms, (std::vector<std::string>{"revenue", "turnover"}));
  EXPECT_FALSE(amount.shown_in_chat);
  EXPECT_TRUE(amount.is_main);
  EXPECT_EQ(amount.currency, "INR");
  EXPECT_FALSE(amount.guessed);
  // The role on amount was put by a person, which satisfies both checks. The other source has no
  // entries, so its answer shows that the check is made per source.
  EXPECT_TRUE(HasPersonRoles(store(), source_));
  EXPECT_TRUE(HasRoles(store(), source_));
  EXPECT_FALSE(HasRoles(store(), other_));
}

TEST_F(DictionaryTest, GuessesNeverReplaceAPersonOrADraft) {
  // The three columns start in different states: qty has a person's role, amount has only a
  // person's format, and region has a pending draft with no role. The fourth guessed column, line,
  // has no entry at all.
  PutDictEntry(store(),
               {.source_id = source_, .table_ref = "sales", .column = "qty", .role = "grouping"});
  PutDictEntry(
      store(),
      {.source_id = source_, .table_ref = "sales", .column = "amount", .format = "number"});
  Draft("region");
  SetGuessedRoles(store(), source_,
                  {{.table_ref = "sales",
                    .column = "amount",
                    .role = "measure",
                    .is_main = true,
                    .format = "money",
                    .currency = "INR"},
                   {.table_ref = "sales", .column = "qty", .role = "measure"},
                   {.table_ref = "sales", .column = "region", .role = "grouping"},
                   {.table_ref = "sales", .column = "line", .role = "id", .hide = true}});
  std::map<std::string, DictEntry> rows = ByColumn();
  // Guesses merge field by field. The person left the role and currency of amount empty, so the
  // guess fills them, but the format "number" is kept over the guessed "money". The entry counts
  // as guessed because its role came from the guess.
  EXPECT_EQ(rows["amount"].role, "measure");
  EXPECT_EQ(rows["amount"].format, "number");  // a person's format stays
  EXPECT_EQ(rows["amount"].currency, "INR");
  EXPECT_TRUE(rows["amount"].guessed);
  EXPECT_EQ(rows["qty"].role, "grouping");
  EXPECT_FALSE(rows["qty"].guessed);
  EXPECT_EQ(rows["region"].role, "");  // a pending draft
  EXPECT_EQ(rows["line"].role, "id");
  EXPECT_FALSE(rows["line"].shown_in_chat);

  // A new set forgets the earlier guesses first; an unknown role undoes the whole set.
  EXPECT_EQ(ErrorOf([&] {
              // The clearing of earlier guesses and the writing of new ones must share one
              // transaction. If the clearing were kept when "total" is refused, line would have
              // lost its role "id" below.
              SetGuessedRoles(store(), source_,
                              {{.table_ref = "sales", .column = "x", .role = "total"}});
            }),
            "unknown role or format");
  EXPECT_EQ(ByColumn()["line"].role, "id");
  // An empty set is valid and just clears. It also undoes the hiding that came with a guess, so
  // line is shown in chat again, while the person's role on qty survives.
  SetGuessedRoles(store(), source_, {});
  rows = ByColumn();
  EXPECT_EQ(rows["line"].role, "");
  EXPECT_TRUE(rows["line"].shown_in_chat);
  EXPECT_FALSE(rows["line"].guessed);
  EXPECT_EQ(rows["qty"].role, "grouping");
}

TEST_F(DictionaryTest, PublishedRulesAndMeasures) {
  // Passing 0 as the id creates a new rule. A rule without a source_id gets source 0, which makes
  // it apply to every source.
  PutRule(store(), 0,
          {.source_id = source_, .sentence = "b", .machine = "{}", .status = "published"});
  PutRule(store(), 0, {.sentence = "global", .status = "published"});
  PutRule(store(), 0, {.source_id = source_, .sentence = "draft"});
  PutRule(store(), 0, {.source_id = other_, .sentence = "other", .status = "published"});
  // Of the four rules, the draft is left out for its status and "other" for its source, which
  // leaves the source's own published rule and the global one.
  std::vector<Rule> rules = Rules(store(), source_);
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].sentence, "b");
  EXPECT_EQ(rules[1].sentence, "global");
  EXPECT_EQ(rules[1].source_id, 0);

  PutMeasure(store(), 0,
             {.source_id = source_,
              .name = "Revenue",
              .expression = "SUM(x)",
              .synonyms = {"sales"},
              .status = "published"});
  PutMeasure(store(), 0, {.source_id = source_, .name = "Margin", .expression = "SUM(y)"});
  PutMeasure(store(), 0,
             {.source_id = source_, .name = "Cost", .expression = "SUM(z)", .status = "published"});
  // The flag limits the list to published measures. They come back by name, so Cost precedes
  // Revenue although it was put later, and the indexes below depend on that.
  std::vector<Measure> published = Measures(store(), source_, true);
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(published[0].name, "Cost");
  EXPECT_EQ(published[0].format, "number");
  EXPECT_EQ(published[1].synonyms, std::vector<std::string>{"sales"});
  // Without the flag the draft Margin is counted too, giving three.
  EXPECT_EQ(Measures(store(), source_, false).size(), 3u);
}

// An edit of a published measure waits beside it: the answer engine keeps reading the
// published values until a publication writes the edit over them.
TEST_F(DictionaryTest, AnEditedPublishedMeasureStaysInForceUntilPublished) {
  const int64_t revenue = PutMeasure(
      store(), 0,
      {.source_id = source_, .name = "Revenue", .expression = "SUM(x)", .status = "published"});
  PutMeasure(store(), 0,
             {.source_id = source_, .name = "Cost", .expression = "SUM(z)", .status = "published"});
  // A name taken by another measure of the source is refused when the edit is saved, not only when
  // it is published.
  EXPECT_EQ(ErrorOf([&] {
              SaveMeasureRow(
                  store(), 0,
                  {.id = revenue, .source_id = source_, .name = "Cost", .expression = "SUM(y)"});
            }),
            "already exists");
  // Saving cleans the edit as well: the name loses its outer spaces, and "net" and " net " become
  // the same synonym after trimming, so one is kept.
  SaveMeasureRow(store(), 0,
                 {.id = revenue,
                  .source_id = source_,
                  .name = " Net revenue ",
                  .expression = "SUM(x) - SUM(r)",
                  .synonyms = {"net", " net "}});

  // Index 1 is the edited measure, since Cost sorts before Revenue. It would sort there under its
  // new name too, so the same index serves after the publication.
  std::vector<Measure> in_force = Measures(store(), source_, true);
  ASSERT_EQ(in_force.size(), 2u);
  EXPECT_EQ(in_force[1].name, "Revenue");
  EXPECT_EQ(in_force[1].expression, "SUM(x)");
  EXPECT_EQ(CountDrafts(store(), source_).measures, 1);
  // The row keeps the published values and carries the edit separately, so its status stays
  // "published" although it counts as one draft.
  const std::vector<MeasureRow> rows = MeasureRows(store(), source_);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].measure.status, "published");
  ASSERT_TRUE(rows[1].pending.has_value());
  EXPECT_EQ(rows[1].pending->name, "Net revenue");
  EXPECT_EQ(rows[1].pending->synonyms, std::vector<std::string>{"net"});
  EXPECT_EQ(ToJson(rows[1])["pending"]["expression"], "SUM(x) - SUM(r)");
  EXPECT_TRUE(ToJson(rows[0])["pending"].is_null());

  EXPECT_EQ(PublishSource(store(), source_, 0).measures, 1);
  in_force = Measures(store(), source_, true);
  ASSERT_EQ(in_force.size(), 2u);
  EXPECT_EQ(in_force[1].name, "Net revenue");
  EXPECT_EQ(in_force[1].expression, "SUM(x) - SUM(r)");
  EXPECT_EQ(CountDrafts(store(), source_).measures, 0);
  EXPECT_FALSE(MeasureRows(store(), source_)[1].pending.has_value());
}

TEST_F(DictionaryTest, APendingMeasureEditWhoseNameWasTakenWaits) {
  const int64_t revenue = PutMeasure(
      store(), 0,
      {.source_id = source_, .name = "Revenue", .expression = "SUM(x)", .status = "published"});
  SaveMeasureRow(store(), 0,
                 {.id = revenue, .source_id = source_, .name = "Sales", .expression = "SUM(x)"});
  // Saving an edit does not reserve its name. The pending rename to "Sales" is not in force, so a
  // new draft may still take that name.
  SaveMeasureRow(store(), 0, {.source_id = source_, .name = "Sales", .expression = "SUM(s)"});
  // Publishing the draft makes "Sales" a name in use, so applying the rename would give two
  // measures one name. The edit is passed over without an error: Revenue keeps its name and the
  // edit still counts as a draft.
  EXPECT_EQ(PublishSource(store(), source_, 0).measures, 1);  // the new draft only
  EXPECT_EQ(Measures(store(), source_, true)[0].name, "Revenue");
  EXPECT_EQ(CountDrafts(store(), source_).measures, 1);
}

TEST_F(DictionaryTest, DeletingAMeasureForgetsItsPendingEdit) {
  const int64_t revenue = PutMeasure(
      store(), 0,
      {.source_id = source_, .name = "Revenue", .expression = "SUM(x)", .status = "published"});
  // Keeping its own name is not a clash; the edit changes only the expression.
  SaveMeasureRow(store(), 0,
                 {.id = revenue, .source_id = source_, .name = "Revenue", .expression = "1"});
  DeleteMeasureRow(store(), source_, revenue);
  // A pending edit is kept as a setting whose key ends in the measure's id, so deleting the
  // measure has to remove that setting too. Setting returns the given fallback "none" when the key
  // is absent.
  EXPECT_EQ(store().Setting("dictionary.pending_measure." + std::to_string(revenue), "none"),
            "none");
}

// The same for rules of one source and of every source; a draft rule still changes at once.
TEST_F(DictionaryTest, AnEditedPublishedRuleStaysInForceUntilPublished) {
  const int64_t own =
      PutRule(store(), 0, {.source_id = source_, .sentence = "old", .status = "published"});
  const int64_t global = PutRule(store(), 0, {.sentence = "global old", .status = "published"});
  const int64_t draft = PutRule(store(), 0, {.source_id = source_, .sentence = "draft"});
  // These edits name no source, yet the rule stays with the source it was created for: the
  // publication of the source below picks it up.
  SaveRuleRow(store(), 0, {.id = own, .sentence = "new", .machine = R"({"kind":"word"})"});
  SaveRuleRow(store(), 0, {.id = global, .sentence = "global new"});
  SaveRuleRow(store(), 0, {.id = draft, .sentence = "draft 2"});

  // Reads the rules afresh on each call, so the same check can be repeated after every
  // publication.
  auto sentences = [&] {
    std::vector<std::string> out;
    for (const Rule& rule : Rules(store(), source_)) out.push_back(rule.sentence);
    return out;
  };
  EXPECT_EQ(sentences(), (std::vector<std::string>{"old", "global old"}));
  // Three changes wait: the edit of the source's rule, the edit of the global rule, and the draft.
  // Global edits count here although publishing the source does not release them.
  EXPECT_EQ(CountDrafts(store(), source_).rules, 3);
  const std::optional<RuleRow> row = RuleRowById(store(), own);
  ASSERT_TRUE(row && row->pending);
  EXPECT_EQ(row->rule.status, "published");
  EXPECT_EQ(ToJson(*row)["pending"]["machine"]["kind"], "word");

  // Two are published, the edit of the source's own rule and the draft. The global edit needs its
  // own publication, because it changes the rules of every source.
  EXPECT_EQ(PublishSource(store(), source_, 0).rules, 2);
  // The order follows creation: the draft was made after the global rule and therefore comes after
  // it, even though it belongs to the source.
  EXPECT_EQ(sentences(), (std::vector<std::string>{"new", "global old", "draft 2"}));
  EXPECT_EQ(PublishGlobalRules(store(), 0), 1);
  EXPECT_EQ(sentences(), (std::vector<std::string>{"new", "global new", "draft 2"}));
  EXPECT_EQ(CountDrafts(store(), source_).rules, 0);

  // Retiring drops a pending edit, so a later publication cannot bring the rule back changed.
  SaveRuleRow(store(), 0, {.id = own, .sentence = "newer"});
  SetRuleStatus(store(), own, "retired");
  EXPECT_FALSE(RuleRowById(store(), own)->pending.has_value());
  EXPECT_EQ(CountDrafts(store(), source_).rules, 0);
}

TEST_F(DictionaryTest, SemanticsGuessesAndPersons) {
  // For a person "none" is a stored decision that blocks guesses, unlike the empty string used at
  // the end of this test.
  SetPersonSemantic(store(), source_, "sales", "region", "none");
  // Each entry tests one rule: region yields to the person, the first of two guesses for amount
  // wins, and a guessed "none" stores nothing. Four guesses thus leave two rows.
  SetGuessedSemantics(store(), source_,
                      {{"sales", "region", "geography", true},
                       {"sales", "amount", "money", true},
                       {"sales", "amount", "price", true},
                       {"sales", "notes", "none", true}});
  auto stored = ColumnSemantics(store(), source_);
  ASSERT_EQ(stored.size(), 2u);
  // SemanticKey ignores case in both the table and the column name, so lookups must go through it.
  EXPECT_EQ(stored[SemanticKey("SALES", "region")].semantic, "none");
  EXPECT_FALSE(stored[SemanticKey("sales", "region")].guessed);
  EXPECT_EQ(stored[SemanticKey("sales", "AMOUNT")].semantic, "money");

  // The valid guess for qty comes before the bad one, so an unchanged count shows that the set is
  // undone as a whole and that the earlier guess for amount is still there.
  EXPECT_EQ(ErrorOf([&] {
              SetGuessedSemantics(
                  store(), source_,
                  {{"sales", "qty", "quantity", true}, {"sales", "x", "revenue", true}});
            }),
            "unknown semantic revenue");
  EXPECT_EQ(ColumnSemantics(store(), source_).size(), 2u);
  EXPECT_EQ(ErrorOf([&] { SetPersonSemantic(store(), source_, "sales", "x", "revenue"); }),
            "unknown semantic revenue");

  // An empty semantic removes the person's row, so only the guess for amount is left.
  SetPersonSemantic(store(), source_, "sales", "region", "");
  EXPECT_EQ(ColumnSemantics(store(), source_).size(), 1u);
}

}  // namespace
}  // namespace ks::store
