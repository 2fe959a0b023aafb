/*
 * Checks how two questions are judged to ask the same thing. Most tests turn a question into
 * Anchors against one shared vocabulary and calendar, then compare either single fields or the
 * text that Conflicts returns, where an empty string means the two agree. Because the expected
 * strings carry resolved dates and column names, a change to the shared vocabulary or calendar
 * shifts the expectations of many tables at once. The remaining tests cover the text helpers
 * beside that comparison and the reading of stored choices from JSON.
 */
#include "answer/question_compare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// Invoices with a customer, a region and an amount; one published measure.
const Vocab& Invoices() {
  // Parsed on the first call and then shared by the tests. The word "sales" reaches the amount
  // column through its chat name, while "net revenue" reaches the published measure, which shows
  // up as "m7" in anchors and "m:7" in match tokens.
  static const Vocab vocab = reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 1,
    "tables": [{"ref": "invoices", "rows": 100, "columns": [
      {"name": "invoice_date", "kind": "date"},
      {"name": "amount", "kind": "number", "role": "measure", "chat": "sales", "dict": true,
       "main": true},
      {"name": "quantity", "kind": "number"},
      {"name": "customer", "kind": "text", "samples": ["Acme", "Blue Star", "Zenith"]},
      {"name": "region", "kind": "text", "samples": ["North", "South"]},
      {"name": "status", "kind": "text", "samples": ["Paid", "Open"]}]}],
    "measures": [{"id": 7, "name": "net revenue", "table": "invoices", "synonyms": []}]})"));
  return vocab;
}

// Today is fixed so that relative periods have constant bounds: "last month" is
// 2025-05-01..2025-06-01, whose end is the first day after the month.
const Calendar kCalendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};

// Returns a fresh value on each call, so a test may edit the fields of its result without touching
// another case.
Anchors Of(std::string_view question) { return AnchorsOf(Invoices(), question, kCalendar); }

TEST(NormaliseQuestion, FoldsCaseSpacingAndEndMarks) {
  struct Case {
    const char* question;
    const char* normal;
  };
  // Marks go only from the end: the comma inside the second question stays. The last case needs
  // case folding beyond ASCII, and a question made of marks alone becomes empty.
  const Case cases[] = {
      {"  Sales   by\tRegion?! ", "sales by region"},
      {"What were SALES, last month...", "what were sales, last month"},
      {"?!", ""},
      {"", ""},
      {"Ümsatz im März?", "ümsatz im märz"},
  };
  for (const Case& c : cases) EXPECT_EQ(NormaliseQuestion(c.question), c.normal) << c.question;
}

TEST(Anchors, ConflictsNameTheFirstDifferenceAskedSideFirst) {
  struct Case {
    const char* asked;
    const char* kept;
    const char* conflict;
  };
  // A side that has nothing of the differing kind is left blank, as in "(mumbai / )". In "(region/
  // / )" the first slash belongs to the grouping's own text and the second separates the sides.
  // Numbers compare by value, so "five" equals "5" and "1,200" equals "1200".
  const Case cases[] = {
      {"sales last month", "sales this month",
       "different periods (2025-05-01..2025-06-01 / 2025-06-01..2025-07-01)"},
      {"sales last month", "Sales last month?", ""},
      {"top 5 customers by sales", "top 10 customers by sales", "different numbers (5 / 10)"},
      {"top five customers by sales", "top 5 customers by sales", ""},
      {"invoices over 1,200", "invoices over 1200", ""},
      {"sales for Acme", "sales for Zenith", "different values (customer=acme / customer=zenith)"},
      {"unpaid invoices", "invoices settled", "opposite meanings (paid:no / paid:yes)"},
      {"sales including returns", "sales excluding returns",
       "opposite meanings (incl:return:with / incl:return:without)"},
      {"sales excluding returns", "sales with returns excluded", ""},
      {"sales by region", "sales", "different groupings (region/ / )"},
      {"region-wise sales", "sales by region", ""},
      {"average sales by region", "total sales by region",
       "one asks for an average, the other for a total"},
      {"how many invoices by region", "total sales by region",
       "one asks for a count, the other for a total"},
      {"Show Mumbai sales", "Show Pune sales", "different names (mumbai / pune)"},
      {"Show Mumbai sales", "sales", "different names (mumbai / )"},
      {"bottom 3 regions by sales", "top 3 regions by sales", "different ranking (bottom / top)"},
      {"net revenue by region", "sales by region", "different measures (m7 / amount)"},
  };
  for (const Case& c : cases) {
    const Anchors asked = Of(c.asked);
    const Anchors kept = Of(c.kept);
    EXPECT_EQ(asked.Conflicts(kept), c.conflict)
        << c.asked << " " << asked.Json().dump() << " vs " << c.kept << " " << kept.Json().dump();
  }
}

TEST(Anchors, ASideWithoutMeasuresNeverConflictsOnThem) {
  // Both sides share the same agg, so the measures are the only possible difference. Unlike a name
  // or a grouping, a measure present on one side only is no conflict, whichever side is asked.
  const Anchors none{.agg = "sum"};
  const Anchors some{.measures = {"m7"}, .agg = "sum"};
  EXPECT_EQ(none.Conflicts(some), "");
  EXPECT_EQ(some.Conflicts(none), "");
}

TEST(Anchors, NamedValueAgreesWithAFilterOnIt) {
  // The verified question's reading filters the customer; the asked one names it.
  Anchors asked = Of("sales for Acme Traders");
  // Swaps the filter value for a bare name, so agreement has to come from matching "acme traders"
  // with customer=acme, not from two equal values.
  asked.values.clear();
  asked.names = {"acme traders"};
  const Anchors kept = Of("sales for Acme");
  EXPECT_EQ(asked.Conflicts(kept), "");
  EXPECT_EQ(kept.Conflicts(asked), "");
}

TEST(Anchors, PolarityReadsEachPhraseOnce) {
  struct Case {
    const char* question;
    std::vector<std::string> polarity;
  };
  // A negated phrase must not also count as its positive part: "unpaid" gives paid:no without
  // paid:yes. "Without the" names nothing that is left out, so it gives no polarity.
  const Case cases[] = {
      {"unpaid invoices", {"paid:no"}},
      {"invoices not yet paid", {"paid:no"}},
      {"invoices paid late", {"paid:yes", "time:late"}},
      {"invoices settled on time", {"paid:yes", "time:on"}},
      {"sales with returns excluded", {"incl:return:without"}},
      {"sales including the returns", {"incl:return:with"}},
      {"sales without the", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Of(c.question).polarity, c.polarity) << c.question;
}

TEST(Anchors, PolarityConflictOnlyWithinOneDimension) {
  struct Case {
    std::vector<std::string> x, y;
    const char* conflict;
  };
  // The dimension is everything before the last colon, so incl:return and incl:discount never
  // oppose each other. One shared reading is enough to agree, as where paid:yes stands on both
  // sides.
  const Case cases[] = {
      {{"paid:no"}, {"paid:yes"}, "opposite meanings (paid:no / paid:yes)"},
      {{"paid:no", "paid:yes"}, {"paid:yes"}, ""},
      {{"paid:no"}, {"time:late"}, ""},
      {{"incl:return:with"}, {"incl:discount:without"}, ""},
      {{}, {"paid:yes"}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PolarityConflict(c.x, c.y), c.conflict);
    // Opposite must agree with the text form; the first character of the expected conflict is
    // nonzero exactly when that text is not empty.
    EXPECT_EQ(Anchors{.polarity = c.x}.Opposite(Anchors{.polarity = c.y}), *c.conflict != 0);
  }
}

TEST(Anchors, ProperNames) {
  struct Case {
    const char* question;
    std::vector<std::string> names;
  };
  // Names come back lower-cased and sorted, not in question order: "delta works" precedes "ravi
  // traders". The possessive ending is dropped, and neither the opening verb nor the month counts
  // as a name.
  const Case cases[] = {
      {"Show Mumbai sales", {"mumbai"}},
      {"Mumbai sales", {}},  // one capitalised word opening a question is no name
      {"sales of Pune's stores in March", {"pune"}},
      {"Compare Ravi Traders and Delta Works in March", {"delta works", "ravi traders"}},
      {"sales for Acme", {}},  // a filter value, not a name
  };
  for (const Case& c : cases) EXPECT_EQ(Of(c.question).names, c.names) << c.question;
}

TEST(MatchTokens, PeriodsTermsThenStems) {
  struct Case {
    const char* question;
    std::vector<std::string> tokens;
  };
  // Tokens are grouped by kind, not by position: "top" opens its question yet follows c:customer
  // and c:amount. Stems serve matching only and need not be words, as "shipp" shows.
  const Case cases[] = {
      {"Sales last month", {"p:2025-05-01..2025-06-01", "c:amount"}},
      {"net revenue by region", {"m:7", "c:region"}},
      {"sales for Acme", {"c:amount", "v:customer=acme"}},
      {"top five customers by sales", {"c:customer", "c:amount", "top", "5"}},
      {"top 5 orders shipped", {"top", "order", "shipp"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchTokens(&Invoices(), c.question, kCalendar), c.tokens) << c.question;
  }
  // With no vocabulary the period still resolves from the calendar, but "sales" and "Acme" fall
  // through to plain stems.
  EXPECT_EQ(MatchTokens(nullptr, "sales for Acme last month", kCalendar),
            (std::vector<std::string>{"p:2025-05-01..2025-06-01", "sale", "acme"}));
}

TEST(Stem, Table) {
  struct Case {
    const char* word;
    const char* stem;
  };
  // An ending stays where cutting it would ruin the word: "sing" would shrink to "s" and "red" to
  // "r". "Ties" loses only its "s", since the rule behind "category" would give "ty".
  const Case cases[] = {
      {"categories", "category"}, {"selling", "sell"},  {"ordered", "order"}, {"agreed", "agreed"},
      {"customers", "customer"},  {"status", "status"}, {"ties", "tie"},      {"sing", "sing"},
      {"glass", "glass"},         {"bus", "bus"},       {"red", "red"},       {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(Stem(c.word), c.stem) << c.word;
}

TEST(SortedSet, DistinctInByteOrder) {
  // Case is not folded, so "B" and "b" are distinct, and capitals sort first by byte value.
  EXPECT_EQ(SortedSet({"b", "a", "b", "B"}), (std::vector<std::string>{"B", "a", "b"}));
  EXPECT_TRUE(SortedSet({}).empty());
}

TEST(ChoicesFromJSON, LenientReading) {
  // Unusable input gives an empty optional, not an exception. That covers valid JSON holding no
  // choice, a measure with only an agg, and an unknown key, which rejects the whole object even
  // beside a good table.
  for (const char* none : {"", "{}", "null", "{not json", R"({"measures":[{"agg":"sum"}]})",
                           R"({"table":"t","unknown":1})"}) {
    EXPECT_FALSE(ChoicesFromJSON(none)) << none;
  }
  const std::optional<Choices> read = ChoicesFromJSON(R"({"table":"invoices"})");
  // Has to be an ASSERT: it ends the test before the next line dereferences an empty optional.
  ASSERT_TRUE(read);
  EXPECT_EQ(read->table, "invoices");
}

}  // namespace
}  // namespace ks::answer
