// The questions people ask, worked out from recent uses, and their mix with the model's.
#include "brief/suggested.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::brief {
namespace {

// UseOf counts back from this fixed instant, so the order of recency is the same on each run.
const absl::Time kNoon = absl::FromUnixSeconds(1762776000);  // 10 November 2025

// The sum of amount by `column` on source 3.
answer::Choices By(const std::string& column) {
  // The reading shared by uses, cards and suggestions below: two items made with the same column
  // match by it, however they are worded.
  answer::Choices choices{.v = 1, .source_id = 3, .table = "sales", .output = "breakdown"};
  choices.measures = {{.name = "Sales", .column = "amount", .agg = "sum"}};
  choices.groupings = {{.column = column}};
  return choices;
}

// The choices are passed as JSON text; the default, an empty string, stands for a use without a
// reading.
store::Use UseOf(std::string text, int64_t user, int minutes_ago, std::string choices = "") {
  return {.source_id = 3,
          .user_id = user,
          .text = std::move(text),
          .choices = std::move(choices),
          .at = kNoon - absl::Minutes(minutes_ago)};
}

std::vector<std::string> Questions(const std::vector<SuggestedQuestion>& list) {
  std::vector<std::string> out;
  for (const SuggestedQuestion& q : list) out.push_back(q.question);
  return out;
}

// Starts from the rules for a shared server; the desktop case switches its flag on afterwards.
// Viewer 9, used in most tests, is not among the askers, so a question reaches that viewer through
// the number of people who asked it.
AskedRules Server(int64_t viewer) {
  return {.viewer = viewer, .names = {{3, "Shop"}}, .calendar = {.fy_start = 4}};
}

TEST(AskedQuestionsTest, WhoMustHaveAskedAQuestionForItToBeShown) {
  struct Case {
    std::string name;
    std::vector<int64_t> askers;
    int64_t viewer;
    bool desktop;
    bool shown;
  };
  // Three uses are needed in each shown case. With two askers the question appears to one of them
  // but not to an outsider, who sees it once three different people have asked. On the desktop,
  // three uses by a single person are enough.
  const Case cases[] = {
      {"twice is not enough", {1, 2}, 1, false, false},
      {"three times by two people, to one of them", {1, 2, 2}, 2, false, true},
      {"three times by two people, to someone else", {1, 2, 2}, 9, false, false},
      {"three times by three people", {1, 2, 3}, 9, false, true},
      {"three times by one person on the desktop", {1, 1, 1}, 9, true, true},
  };
  for (const Case& c : cases) {
    std::vector<store::Use> uses;
    for (size_t i = 0; i < c.askers.size(); ++i) {
      uses.push_back(UseOf("sales by region", c.askers[i], static_cast<int>(i)));
    }
    AskedRules rules = Server(c.viewer);
    rules.desktop = c.desktop;
    EXPECT_EQ(AskedQuestions(uses, rules).size(), c.shown ? 1u : 0u) << c.name;
  }
}

TEST(AskedQuestionsTest, OneReadingWordedThreeWaysIsOneQuestionInItsMostUsedWording) {
  const std::string region = By("region").Json();
  // Two wordings are used twice and one once. The longer of the tied pair has the most recent use
  // (1 minute ago against 2) and is listed first, so neither recency nor order can explain the
  // expected winner.
  const std::vector<store::Use> uses = {
      UseOf("what are sales by region", 1, 1, region), UseOf("sales by region", 2, 2, region),
      UseOf("Sales per region?", 3, 3, region),        UseOf("sales by region", 4, 4, region),
      UseOf("what are sales by region", 5, 5, region),
  };
  const std::vector<SuggestedQuestion> asked = AskedQuestions(uses, Server(9));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].question, "sales by region");  // the shorter of the two used twice
  EXPECT_EQ(asked[0].uses, 5);
  EXPECT_EQ(asked[0].kind, "usage");
  EXPECT_EQ(asked[0].source_name, "Shop");
  ASSERT_TRUE(asked[0].choices.has_value());
  EXPECT_EQ(asked[0].choices->groupings[0].column, "region");
}

TEST(AskedQuestionsTest, WordingsWithoutAReadingGroupByTheirNormalForm) {
  // Case, repeated spaces and closing punctuation do not separate wordings. The third use carries
  // an empty JSON object, which counts as no reading, so it joins the other two.
  const std::vector<store::Use> uses = {UseOf("Top customers?", 1, 1),
                                        UseOf("top  customers", 2, 2),
                                        UseOf("TOP CUSTOMERS!", 3, 3, "{}")};
  const std::vector<SuggestedQuestion> asked = AskedQuestions(uses, Server(9));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].uses, 3);
  EXPECT_FALSE(asked[0].choices.has_value());
}

TEST(AskedQuestionsTest, MostUsedFirstThenMostRecentAndAtMostFour) {
  std::vector<store::Use> uses;
  int minute = 0;
  // "a" asked 4 times long ago; "b" to "e" 3 times each, "b" the most recently.
  for (const char* text : {"b", "c", "d", "e"}) {
    // The minute runs on across the texts: "b" gets 0 to 2, "c" 3 to 5, "d" 6 to 8 and "e" 9 to
    // 11. Users 1 to 3 ask each text, enough people for viewer 9 to see it.
    for (int i = 0; i < 3; ++i) uses.push_back(UseOf(text, i + 1, minute++));
  }
  // Four uses put "a" first although they are over an hour and a half older than the rest. Five
  // questions then compete for four places, and "e", the oldest of those tied at three uses, drops
  // out.
  for (int i = 0; i < 4; ++i) uses.push_back(UseOf("a", i + 1, 100 + i));
  EXPECT_EQ(Questions(AskedQuestions(uses, Server(9))),
            (std::vector<std::string>{"a", "b", "c", "d"}));
}

SuggestedQuestion Question(std::string text, std::string kind,
                           std::optional<answer::Choices> choices = std::nullopt) {
  return {.question = std::move(text), .choices = std::move(choices), .kind = std::move(kind)};
}

// Numbers the questions from 1, so an expected list such as p1, m1, p2 shows both the kind and the
// rank an entry came from.
std::vector<SuggestedQuestion> Many(int n, const std::string& prefix, const std::string& kind) {
  std::vector<SuggestedQuestion> out;
  for (int i = 1; i <= n; ++i) out.push_back(Question(prefix + std::to_string(i), kind));
  return out;
}

TEST(MixSuggestedTest, InterleavesTheTwoKindsUpToSix) {
  // People's questions and the model's take turns, people first. Nine are offered and six fit,
  // three of each.
  EXPECT_EQ(Questions(MixSuggested(Many(4, "p", "usage"), Many(5, "m", "ai"), {}, {})),
            (std::vector<std::string>{"p1", "m1", "p2", "m2", "p3", "m3"}));
  // When one list runs out the other fills the places left, here m2 to m5 after a single pair.
  EXPECT_EQ(Questions(MixSuggested(Many(1, "p", "usage"), Many(8, "m", "ai"), {}, {})),
            (std::vector<std::string>{"p1", "m1", "m2", "m3", "m4", "m5"}));
  EXPECT_TRUE(MixSuggested({}, {}, {}, {}).empty());
}

TEST(MixSuggestedTest, LeavesOutWhatWasHiddenWhatACardShowsAndRepeats) {
  // The card and the model's first question differ in wording but share a reading, so the match
  // must come from the choices.
  HomeCard card{.question = "sales by channel", .choices = By("channel")};
  const std::vector<SuggestedQuestion> people = {Question("Sales by Region?", "usage"),
                                                 Question("stock by store", "usage")};
  const std::vector<SuggestedQuestion> model = {
      Question("what sells by channel", "ai", By("channel")),  // the card's reading
      Question("stock  by store", "ai"),                       // a question people ask
      Question("sales by month", "ai"),
  };
  // The hidden text is in normal form and still removes "Sales by Region?", so hidden questions
  // are compared by normal form and not letter by letter.
  const std::vector<SuggestedQuestion> shown =
      MixSuggested(people, model, {card}, {"sales by region"});
  EXPECT_EQ(Questions(shown), (std::vector<std::string>{"stock by store", "sales by month"}));
  EXPECT_EQ(shown[0].kind, "usage");  // the people's question stays, the model's repeat goes
}

TEST(SuggestedQuestionTest, StoredListsReadBackAndBadOnesReadAsNone) {
  SuggestedQuestion question = Question("sales by region", "ai", By("region"));
  question.source_id = 3;
  question.read_by = "parser";
  const std::string stored = nlohmann::json(std::vector<SuggestedQuestion>{question}).dump();
  const std::vector<SuggestedQuestion> read = DecodeSuggestions(stored);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].read_by, "parser");
  EXPECT_EQ(read[0].source_id, 3);
  ASSERT_TRUE(read[0].choices.has_value());
  EXPECT_EQ(read[0].choices->Json(), By("region").Json());
  // The use count was never set on this question, and the stored form leaves the field out.
  EXPECT_FALSE(nlohmann::json(read[0]).contains("uses"));
  // Covers empty text, text that is not JSON, JSON of the wrong kind, and a list with the wrong
  // elements. Both decoders must return an empty list for these rather than throw.
  for (const char* bad : {"", "not json", "{}", "[1, 2]"}) {
    EXPECT_TRUE(DecodeSuggestions(bad).empty()) << bad;
    EXPECT_TRUE(DecodeCards(bad).empty()) << bad;
  }
}

}  // namespace
}  // namespace ks::brief
