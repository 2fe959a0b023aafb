/*
 * Pins down how a Choices record is turned into JSON text and read back, and which answer kinds
 * and labels the surrounding helpers accept. The record tests build a Choices, write it with
 * Json() and either compare the text itself or hand it to ParseChoices and compare records.
 * Writing signals failure with an empty string, while reading signals it by throwing
 * InvalidArgument, so the two directions are checked differently. The tests share no state, and
 * the last two groups use only free functions that take a string or nothing.
 */
#include "answer/choices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/errors.h"

namespace ks::answer {
namespace {

// A record with every field set, so that a field the writer or reader forgets shows.
Choices Full() {
  Choices c;
  // Must not stay 0: the reader turns a v of 0 into 1, so a record left at 0 would not equal its
  // own round trip.
  c.v = 1;
  // This is 2^53 + 1. A reader that passed it through a double would give back 9007199254740992,
  // and the equality check would fail.
  c.source_id = 9'007'199'254'740'993;  // beyond a double's exact range
  c.source_from = "user";
  c.table = "sales";
  c.table_from = "dictionary";
  c.measures = {{.name = "Revenue",
                 .column = "amount",
                 .agg = "sum",
                 .per = "customer",
                 .over = "units",
                 .measure_id = 7,
                 .definition = "total of amount",
                 .format = "money",
                 .currency = "INR",
                 .from = "rule"}};
  c.groupings = {{.column = "order_date", .grain = "month", .from = "user"}};
  c.date_column = "order_date";
  c.date_column_from = "rule";
  c.period = Period{.phrase = "last month",
                    .start = "2025-05-01",
                    .end = "2025-06-01",
                    .label = "May 2025",
                    .kind = "month",
                    .relative = true,
                    .from = "user"};
  // Only two of the period's fields are set here, so the round trip also covers keys that are left
  // out and must come back as defaults.
  c.compare = Period{.phrase = "previous period", .label = "Apr 2025"};
  // One list mixes text, a number, a boolean and a null, so each JSON type a filter value takes
  // here has to survive.
  c.filters = {{.column = "region",
                .op = "in",
                .values = {"North", 3.0, true, nullptr},
                .from = "rule",
                .rule_id = 11}};
  c.share_of = {{.column = "channel", .op = "=", .values = {"online"}}};
  // Has to follow the assignment to filters above, which would replace the whole list and drop
  // this entry.
  c.filters.push_back(
      {.column = "amount", .op = ">", .values = {12.5}, .figure_of = "the amount of Acme"});
  c.columns = {"a", "b"};
  c.sort = Sort{.column = "amount", .desc = true, .from = "default"};
  c.top = Top{.n = 5, .asc = true, .from = "user"};
  c.output = "change";
  c.output_from = "default";
  c.chart = "bars";
  c.chart_from = "model";
  c.bin = Bin{.width = 2.5, .key = "sig", .from = "verified"};
  c.having = Having{.column = "region",
                    .grain = "month",
                    .figure = {.column = "customer", .agg = "count_distinct", .from = "user"},
                    .op = "<=",
                    .value = 4,
                    .from = "user"};
  c.notes = {"read <this> & that"};
  return c;
}

TEST(Choices, RoundTripKeepsEveryField) {
  const Choices original = Full();
  const std::string text = original.Json();
  // Stops here if writing failed, since ParseChoices throws on empty text and would hide the real
  // cause.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(ParseChoices(text), original);
  EXPECT_EQ(original.Clone(), original);
}

TEST(Choices, FilterNumbersComeBackAsDoubles) {
  Choices c;
  c.filters = {{.column = "qty", .op = "between", .values = {1, 2}}};
  const Choices back = ParseChoices(c.Json());
  ASSERT_EQ(back.filters.size(), 1u);
  // The type is checked on its own because get<double>() also converts a stored integer, so the
  // value check below would pass either way.
  EXPECT_TRUE(back.filters[0].values[0].is_number_float());
  EXPECT_EQ(back.filters[0].values[1].get<double>(), 2.0);
}

// A named row's reference reads back as one, through the stored form too; any other value,
// an object of another shape included, is none.
TEST(Choices, RowReferencesReadBack) {
  const nlohmann::json reference = RowReference("canal", "Lord's Cut");
  Choices c;
  c.filters = {{.column = "length", .op = ">", .values = {reference}}};
  const Choices back = ParseChoices(c.Json());
  const std::optional<NamedRow> row = AsRowReference(back.filters.at(0).values.at(0));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->column, "canal");
  EXPECT_EQ(row->value, "Lord's Cut");
  EXPECT_TRUE(AsRowReference(RowReference("year", 2009)));
  // Each value breaks the shape {"row": {"column": ..., "value": ...}} at a different point: not
  // an object, no "row", a "row" that is plain text, a missing "value", and a null "value".
  for (const nlohmann::json& other :
       {nlohmann::json("canal"), nlohmann::json(12.5), nlohmann::json::object(),
        nlohmann::json({{"row", "canal"}}), nlohmann::json({{"row", {{"column", "canal"}}}}),
        nlohmann::json({{"row", {{"column", "canal"}, {"value", nullptr}}}})}) {
    EXPECT_FALSE(AsRowReference(other)) << other.dump();
  }
}

TEST(Choices, JsonOfEmptyRecordWritesOnlyAlwaysKeys) {
  // An empty measures list is written as null, not as []. The whole text is compared, so key order
  // and spacing are fixed too.
  EXPECT_EQ(Choices{}.Json(), R"({"v":0,"source_id":0,"table":"","measures":null,"output":""})");
}

TEST(Choices, JsonLeavesOutEmptyValuesAndKeepsFixedOrder) {
  Choices c;
  c.v = 1;
  c.measures = {{.name = "Orders", .column = "*", .agg = "count"}};
  c.period = Period{.phrase = "this month", .label = "Jun 2025"};
  // A top that is set is written even when n is 0, giving "top":{"n":0}; its false asc is left
  // out.
  c.top = Top{.n = 0};
  c.output = "number";
  EXPECT_EQ(c.Json(),
            R"({"v":1,"source_id":0,"table":"","measures":[{"name":"Orders","column":"*",)"
            R"("agg":"count"}],"period":{"phrase":"this month","label":"Jun 2025"},)"
            R"("top":{"n":0},"output":"number"})");
}

TEST(Choices, JsonEscapesHtmlCharactersAndLineSeparators) {
  Choices c;
  c.table = "a<b>&c\u2028d\u2029";
  const std::string text = c.Json();
  EXPECT_NE(text.find(R"("table":"a\u003cb\u003e\u0026c\u2028d\u2029")"), std::string::npos)
      << text;
  EXPECT_EQ(ParseChoices(text).table, c.table);
}

TEST(Choices, ValuesJsonCannotHoldGiveEmptyText) {
  Choices with_nan_bin;
  with_nan_bin.bin = Bin{.width = std::nan("")};
  EXPECT_EQ(with_nan_bin.Json(), "");
  Choices with_infinite_value;
  with_infinite_value.filters = {
      {.column = "x", .op = "=", .values = {std::numeric_limits<double>::infinity()}}};
  EXPECT_EQ(with_infinite_value.Json(), "");
  // A record that cannot be written clones to the empty record, not to a copy and not to an
  // exception.
  EXPECT_EQ(with_infinite_value.Clone(), Choices{});
}

// A missing or zero v becomes 1, while 2 is kept. Keys match in any letter case, a null document
// or field leaves the defaults, and reading stops after the first JSON value.
TEST(ParseChoices, Readable) {
  struct Case {
    std::string text;
    int v;
    std::string table;
  } const cases[] = {
      {"null", 1, ""},
      {"{}", 1, ""},
      {R"({"v":0})", 1, ""},
      {R"({"v":2})", 2, ""},
      {R"({"Table":"sales"})", 1, "sales"},
      {R"({"TABLE":"sales","measures":null})", 1, "sales"},
      {R"({"table":"sales"} trailing words are not read)", 1, "sales"},
      {R"({"table":null})", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Choices choices = ParseChoices(c.text);
    EXPECT_EQ(choices.v, c.v);
    EXPECT_EQ(choices.table, c.table);
  }
}

TEST(ParseChoices, CaseInsensitiveKeysInsideSubRecords) {
  const Choices c = ParseChoices(R"({"Period":{"Phrase":"last month","RELATIVE":true}})");
  // Guards the lines below, since dereferencing an empty optional is undefined.
  ASSERT_TRUE(c.period.has_value());
  EXPECT_EQ(c.period->phrase, "last month");
  EXPECT_TRUE(c.period->relative);
}

TEST(ParseChoices, Refused) {
  // An empty fragment is found in any message, so those cases check only the prefix and that a
  // reason follows. Whole-number fields refuse even -1.0, because it is written as a float, and
  // 99999999999 is refused for top.n instead of being cut down to fit.
  struct Case {
    std::string text;
    std::string fragment;  // part of the reader's fault that must be named
  } const cases[] = {
      {"", ""},
      {"{", ""},
      {R"({"colour":"red"})", "unknown field \"colour\""},
      {R"({"measures":[{"name":"x","sum":"y"}]})", "unknown field \"sum\""},
      {R"({"period":{"phrase":"x","when":"now"}})", "unknown field \"when\""},
      {R"({"filters":[{"column":"x","op":"=","value":1}]})", "unknown field \"value\""},
      {R"({"sort":{"column":"x","direction":"up"}})", "unknown field \"direction\""},
      {R"({"top":{"n":3,"bottom":true}})", "unknown field \"bottom\""},
      {R"({"bin":{"width":1,"size":2}})", "unknown field \"size\""},
      {R"({"groupings":[{"column":"x","by":"y"}]})", "unknown field \"by\""},
      {R"({"table":5})", "table"},
      {R"({"v":"1"})", "v"},
      {R"({"v":1.5})", "v"},
      {R"({"source_id":-1.0})", "source_id"},
      {R"({"top":{"n":99999999999}})", "top.n"},
      {R"({"measures":{"name":"x"}})", "measures"},
      {R"({"period":"last month"})", "period"},
      {R"({"notes":[1]})", "notes"},
      {R"({"sort":{"desc":"yes"}})", "sort.desc"},
      {R"({"bin":{"width":"wide"}})", "bin.width"},
      {"[1,2]", ""},
      {"\"text\"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseChoices(c.text);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const InvalidArgument& e) {
      const std::string message = e.what();
      EXPECT_TRUE(message.starts_with("the choices are not readable: ")) << message;
      // Some text must follow the prefix, which matters most for the cases with an empty fragment.
      EXPECT_GT(message.size(), std::string("the choices are not readable: ").size());
      EXPECT_NE(message.find(c.fragment), std::string::npos) << message;
    }
  }
}

TEST(Output, KindsAndComparisons) {
  EXPECT_EQ(OutputKinds().size(), 8u);
  for (const std::string& kind : OutputKinds()) EXPECT_TRUE(ValidOutput(kind)) << kind;
  // Matching is exact: a capital letter or a trailing space is enough to be refused.
  for (const std::string kind : {"Number", "", "table", "ranking "}) {
    EXPECT_FALSE(ValidOutput(kind)) << kind;
  }
  EXPECT_TRUE(ValidOutput("distribution"));
  // Either-or answers name their two words; any other pair, or a near miss, is no output.
  for (const std::string kind :
       {"more_or_less", "higher_or_lower", "before_or_after", "above_or_below"}) {
    EXPECT_TRUE(ValidOutput(kind)) << kind;
  }
  // The pair must match whole and in order: reversed words, a longer ending and a missing second
  // word all fail.
  for (const std::string kind : {"less_or_more", "more_or_lesser", "more_or_", "yes_or_no"}) {
    EXPECT_FALSE(ValidOutput(kind)) << kind;
  }
  // The extra parentheses keep the commas between the template arguments from splitting the
  // macro's arguments.
  EXPECT_EQ(EitherWords("before_or_after"),
            (std::optional<std::pair<std::string_view, std::string_view>>{{"before", "after"}}));
  EXPECT_TRUE(NeedsCompare("comparison"));
  EXPECT_TRUE(NeedsCompare("change"));
  EXPECT_FALSE(NeedsCompare("trend"));
}

TEST(Labels, OriginsAndOperators) {
  EXPECT_EQ(OriginLabel("user"), "from your words");
  EXPECT_EQ(OriginLabel("verified"), "from a verified answer");
  EXPECT_EQ(OriginLabel(""), "");
  EXPECT_EQ(OperatorLabel(">="), "is at least");
  EXPECT_EQ(OperatorLabel("not_null"), "is not empty");
  // An unknown operator gives an empty optional, whereas an empty origin above gives empty text,
  // so callers have to test the two results differently.
  EXPECT_FALSE(OperatorLabel("like").has_value());
}

}  // namespace
}  // namespace ks::answer
