#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/short_names.h"
#include "answer/unit_names.h"
#include "answer/words.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using Places = std::vector<std::pair<size_t, size_t>>;

TEST(WordIndex, FindsWholeWordsWithPluralEndings) {
  struct Case {
    std::string text, phrase;
    Places want;
  };
  const Case cases[] = {
      {"sales by region", "sale", {{0, 5}}},
      {"salesman", "sale", {}},
      {"boxes", "box", {{0, 5}}},
      {"a resale", "sale", {}},
      {"a b a", "a", {}},  // one byte never matches
      {"café", "caf", {}},
      {"münchener", "münchen", {}},
      {"sales and sales", "sales", {{0, 5}, {10, 15}}},
      {"aa aa", "aa", {{0, 2}, {3, 5}}},
      {"net sales_2", "sales", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(WordIndex(c.text, c.phrase), c.want) << c.text;
}

TEST(WordsWithoutUnit, DropsOnlyATrailingUnit) {
  const std::pair<std::string, std::string> cases[] = {
      {"viewers m", "viewers"},
      {"cruise km h", "cruise"},
      {"area km2", "area"},
      {"price usd", "price"},
      {"altitude mslm", "altitude"},
      {"attendance", ""},       // no unit
      {"km", ""},               // nothing before it
      {"no m", ""},             // too little left to name a figure
      {"temperature min", ""},  // a minimum, not minutes
      {"goals g", ""},
      {"body mass g", "body mass"},      // grams after a weight
      {"summit", ""},                    // a unit's letters inside a word
      {"distance km per day", ""},       // the unit must end the name
      {"temperature f", "temperature"},  // a scale after a temperature
      {"mean temp degc", "mean temp"},
      {"grade f", ""},  // a letter alone after anything else
      {"vitamin c", ""},
      {"net generation thousand mwh", "net generation"},  // a scale goes with its unit
      {"revenue million usd", "revenue"},
      {"thousand usd", ""},
  };
  for (const auto& [words, want] : cases) EXPECT_EQ(WordsWithoutUnit(words), want) << words;
}

// A figure with no unit in its name answers to its kind's units; one named with its own unit
// ("distance km") never to another.
TEST(SpokenUnits, NamesTheUnitsOfDistancesAndWeights) {
  const std::pair<std::string, std::string> cases[] = {
      {"distance", "miles"},   {"flight length", "miles"}, {"body mass", "pounds"},
      {"distance km", ""},     {"weight in lbs", ""},      {"delay", ""},
      {"distances total", ""},
  };
  for (const auto& [words, want] : cases) {
    const auto units = SpokenUnits(words);
    EXPECT_EQ(units.empty() ? "" : std::string(units.front()), want) << words;
  }
}

// Initials are said only for names of three words or more, and never where they spell a word.
TEST(NameInitials, TakesTheFirstLetterOfEachWord) {
  const std::pair<std::string, std::string> cases[] = {
      {"miles per gallon", "mpg"}, {"return on equity", "roe"},
      {"ending cash", ""},                            // two words: too short to be sure
      {"number of wins", ""},                         // spells an everyday word
      {"total home edits", ""},                       // spells a stop word
      {"top 10 share", ""},                           // a number has no initial
      {"cost per click", "cpc"},   {"size x y", ""},  // one-letter words
  };
  for (const auto& [words, want] : cases) EXPECT_EQ(NameInitials(words), want) << words;
}

TEST(ThingAtExtreme, NamesWhatAMaximumOrMinimumColumnMeasures) {
  struct Case {
    std::string words;
    bool high;
    std::string want;
  };
  const Case cases[] = {
      {"temp max", true, "temperature"},
      {"temp max", false, ""},
      {"min temp", false, "temperature"},
      {"maximum speed", true, "speed"},
      {"max min", true, ""},
      {"wind speed max", true, ""},
      {"temp", true, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ThingAtExtreme(c.words, c.high), c.want) << c.words;
}

// A run-together name splits after a short form only into a word of four letters or more; after
// a short form that begins English words too, the rest must be a known word or the table must
// write its names so. Words that merely begin so stay whole.
TEST(SplitShortHead, SaysRunTogetherNamesByTheirParts) {
  const std::vector<std::string_view> census = {"county",    "poptotal",  "popdensity",
                                                "popblack",  "percwhite", "percbelowpoverty",
                                                "percblack", "state"};
  const std::vector<std::string_view> alone;
  const std::vector<std::string_view> snacks = {"popcorn", "popular", "price"};
  struct Case {
    std::string_view word;
    const std::vector<std::string_view>* names;
    std::vector<std::string_view> want;
  };
  const Case cases[] = {
      {"poptotal", &census, {"total", "pop"}},  // said "total population"
      {"popdensity", &census, {"pop", "density"}},
      {"percwhite", &census, {"perc", "white"}},
      {"percbelowpoverty", &census, {"perc", "belowpoverty"}},
      {"avgprice", &alone, {"avg", "price"}},  // no English word begins "avg"
      {"amtpaid", &alone, {"amt", "paid"}},
      {"numemployees", &alone, {"num", "employees"}},  // a known word, in the plural
      {"poptotal", &alone, {"total", "pop"}},
      {"popdensity", &alone, {}},  // "pop" alone may begin a word: no sibling, no known word
      {"popcorn", &alone, {}},
      {"popular", &snacks, {}},  // alike, but no name of the table splits for sure
      {"popcorn", &snacks, {}},
      {"percent", &census, {}},
      {"percentage", &census, {}},  // begins with the word, not its short form
      {"number", &alone, {}},
      {"numbers", &alone, {}},
      {"total", &alone, {}},
      {"totalsales", &alone, {}},
      {"average", &alone, {}},
      {"amount", &alone, {}},
      {"country", &alone, {}},
      {"counter", &alone, {}},
      {"avenue", &alone, {}},
      {"pop", &census, {}},
      {"avg2020", &alone, {}},  // a digit: no word after the short form
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitShortHead(c.word, *c.names), c.want) << c.word;
  }
}

// A run-together name splits before a short form no English word ends with.
TEST(SplitShortTail, SaysRunTogetherNamesByTheirParts) {
  const std::pair<std::string_view, std::vector<std::string_view>> cases[] = {
      {"bodywt", {"body", "wt"}},
      {"bwt", {"b", "wt"}},  // an initial
      {"foodexp", {"food", "exp"}},
      {"height", {}},
      {"climax", {}},
      {"wt", {}},
      {"abwt", {}},  // two letters are neither an initial nor a word
  };
  for (const auto& [word, want] : cases) EXPECT_EQ(SplitShortTail(word), want) << word;
}

TEST(LowerKeepOffsets, KeepsEveryByteOffset) {
  const std::string text = "İstanbul ÄPFEL";
  const std::string lowered = LowerKeepOffsets(text);
  EXPECT_EQ(lowered.size(), text.size());
  EXPECT_EQ(lowered, "İstanbul äpfel");
  EXPECT_EQ(LowerKeepOffsets("AB\xff"
                             "C"),
            "ab\xff"
            "c");
}

TEST(NormalPhrase, LowersAndFoldsWhiteSpace) {
  EXPECT_EQ(NormalPhrase("  Net \t Sales  "), "net sales");
  EXPECT_EQ(NormalPhrase("   "), "");
  EXPECT_EQ(NormalPhrase("ÄPFEL"), "apfel");
}

TEST(SplitWords, SkipsTakenBytes) {
  const std::string text = "customer's top 5";
  Marks taken(text.size(), 0);
  EXPECT_EQ(SplitWords(text, taken), (std::vector<std::string>{"customer's", "top", "5"}));
  for (size_t at = 11; at < text.size(); ++at) taken[at] = 1;
  EXPECT_EQ(SplitWords(text, taken), (std::vector<std::string>{"customer's"}));
  const std::string accented = "Café-Crème 2024";
  EXPECT_EQ(SplitWords(accented, Marks(accented.size(), 0)),
            (std::vector<std::string>{"Café", "Crème", "2024"}));
}

TEST(IsNumber, ReadsNumbersWithStrayPunctuation) {
  const std::pair<std::string, bool> cases[] = {
      {"12", true}, {"45%", true},   {".5", true},      {"1e3", true},
      {"-7", true}, {"12,5", false}, {"1,200.", false}, {"abc", false},
      {"", false},  {"%,.", false},  {" 5", false},     {"inf", true},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(IsNumber(text), want) << text;
}

TEST(StopWords, AreTheFixedSet) {
  for (const char* word :
       {"the", "sales" /* not one */, "all-time", "full", "percentage", "fewest"}) {
    EXPECT_EQ(IsStopWord(word), std::string(word) != "sales") << word;
  }
}

Vocab TermVocab() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "tables": [{"ref": "orders", "columns": [
      {"name": "date", "kind": "date"},
      {"name": "Customer_Name", "kind": "text", "samples": ["Asha"]},
      {"name": "city", "kind": "text", "samples": ["NA", "12.5", "the", "Mumbai"]},
      {"name": "phone", "kind": "text", "personal": true, "samples": ["98200"]},
      {"name": "secret", "kind": "text", "hidden": true},
      {"name": "amount", "kind": "number", "role": "measure", "chat": "sales", "dict": true}]},
      {"ref": "items", "columns": [{"name": "date", "kind": "date", "dict": true}]}],
    "measures": [{"id": 7, "name": "Net Sales", "table": "orders", "synonyms": ["net revenue"]}],
    "rules": [{"word": "GMV", "column": "amount"}, {"word": "festive", "phrase": "last month"}]})"));
}

TEST(TermsWith, ListsTermsInTheirFixedOrder) {
  const Vocab vocab = TermVocab();
  std::vector<std::string> got;
  for (const Term& term : TermsWith(vocab, {})) {
    got.push_back(term.kind + ":" + term.words + (term.value.empty() ? "" : "=" + term.value) +
                  "@" + term.table->ref + "/" + term.from);
  }
  const std::vector<std::string> want = {
      "measure:net sales@orders/dictionary",
      "measure:net revenue@orders/dictionary",
      "measure:gmv@orders/rule",
      // "date" without a dictionary entry is a stop word and gives no term.
      "column:customer name@orders/user",
      "column:customer@orders/user",
      "value:asha=Asha@orders/user",
      "column:city@orders/user",
      // A city column answers to the everyday words for a city too.
      "column:municipality@orders/user",
      "column:town@orders/user",
      "value:mumbai=Mumbai@orders/user",
      "column:phone@orders/user",
      "measure:sales@orders/dictionary",
      "measure:amount@orders/dictionary",
      "column:date@items/dictionary",
  };
  EXPECT_EQ(got, want);
}

TEST(FindColumn, PrefersTheNamedTableThenTheWidestTable) {
  const Vocab vocab = reader::VocabFromJson(nlohmann::json::parse(R"({"tables": [
    {"ref": "orders", "columns": [{"name": "amount", "kind": "number"}]},
    {"ref": "invoices", "columns": [{"name": "amount", "kind": "number"}, {"name": "tax", "kind": "number"}]},
    {"ref": "refunds", "columns": [{"name": "amount", "kind": "number"}, {"name": "x", "kind": "number"}]},
    {"ref": "people", "columns": [{"name": "FirstName", "kind": "text"}]}]})"));
  EXPECT_EQ(FindColumn(vocab, "orders.amount").table->ref, "orders");
  EXPECT_EQ(FindColumn(vocab, " amount ").table->ref, "invoices");
  EXPECT_EQ(FindColumn(vocab, "first name").column->name, "FirstName");
  EXPECT_EQ(FindColumn(vocab, "colour").column, nullptr);
}

}  // namespace
}  // namespace ks::answer
