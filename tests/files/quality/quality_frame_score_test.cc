/*
 * Checks the quality score: issues lower one of five dimensions, the dimensions are averaged by
 * weight, and serious problems cap the result. Score takes the issues, the user's decisions, the
 * profile, the timeliness result and a comparison with an earlier file; the last two may be null.
 * A null pointer for decisions scores the file as it stands, while a given map, even a partial
 * one, scores it as if the fixes were applied. RecommendedDecisions builds such a map from the
 * issues' own recommendations.
 */
#include <gtest/gtest.h>

#include "files/quality/score.h"

namespace ks::files::quality {
namespace {

// Null options become the usual pair, while an empty array is kept as it is. The difference lets a
// test build an issue that offers no choice. An empty recommendation is stored as null.
Json Issue(std::string id, std::string kind, std::string severity, double rows_pct,
           std::string recommended = "", Json options = nullptr) {
  if (options.is_null())
    options = Json::array({OptionRec("quarantine", "Set aside", "rows set aside"),
                           OptionRec("keep", "Keep", "no change")});
  return {{"id", id},
          {"kind", kind},
          {"severity", severity},
          {"title", "Title of " + id},
          {"rows_pct", rows_pct},
          {"impact", nullptr},
          {"fix",
           {{"options", options},
            {"recommended", recommended.empty() ? Json(nullptr) : Json(recommended)},
            {"control", nullptr}}}};
}

Json FilledProfile(double filled_pct = 100) {
  return {{"rows", 10},
          {"columns",
           {{"Amount", {{"type", "DOUBLE"}, {"filled_pct", filled_pct}}},
            {"Name", {{"type", "VARCHAR"}, {"filled_pct", 100}}}}}};
}

// This throws when the score is null, so a dimension that does not apply has to be checked
// directly.
double Dim(const Json& score, const char* name) {
  return score["dimensions"][name]["score"].get<double>();
}

// A medium issue costs its full share of rows and a low one half: 10% duplicates leave uniqueness
// at 90, and 40% whitespace leaves consistency at 100 - 20 = 80.
TEST(Score, WorkedExample) {
  const Json issues = Json::array({Issue("rows.duplicates", "duplicates", "medium", 10),
                                   Issue("A.ws", "whitespace", "low", 40)});
  const Json timeliness = {{"score", 90}};
  const Json score = Score(issues, nullptr, FilledProfile(), timeliness, nullptr);
  EXPECT_EQ(Dim(score, "completeness"), 100.0);
  EXPECT_EQ(Dim(score, "validity"), 100.0);
  EXPECT_EQ(Dim(score, "uniqueness"), 90.0);
  EXPECT_EQ(Dim(score, "consistency"), 80.0);
  EXPECT_EQ(Dim(score, "timeliness"), 90.0);
  EXPECT_EQ(score["overall"], 93);
  EXPECT_EQ(score["status"], "healthy");
  EXPECT_EQ(score["status_label"], "Healthy");
  EXPECT_TRUE(score["capped_by"].is_null());
  // The dimensions keep the order in which they were added, so a display can follow it.
  EXPECT_EQ(score["dimensions"].begin().key(), "completeness");

  // Raising the duplicates to high caps the overall score at 75, and capped_by names the issue by
  // its title.
  const Json high = Json::array(
      {Issue("rows.duplicates", "duplicates", "high", 10), Issue("A.ws", "whitespace", "low", 40)});
  const Json capped = Score(high, nullptr, FilledProfile(), timeliness, nullptr);
  EXPECT_EQ(capped["overall"], 75);
  EXPECT_EQ(capped["status"], "needs_review");
  EXPECT_EQ(capped["capped_by"], "Title of rows.duplicates");
}

// A resolved issue no longer costs its own dimension, but the fix may cost completeness: rows set
// aside count in full, 20% as 20, and blanked invalid values by half, 10% as 5, so 100 - 25 = 75.
// Removing total rows or duplicates and blanking missing words cost nothing here.
TEST(Score, DecisionsResolveIssues) {
  const Json issues = Json::array({
      Issue("t", "total_rows", "high", 10, "remove"),
      Issue("d", "duplicates", "medium", 10, "remove"),
      Issue("f", "future_dates", "medium", 20, "quarantine"),
      Issue("i", "invalid_values", "medium", 10, "blank"),
      Issue("m", "missing_words", "medium", 10, "blank"),
      Issue("k", "whitespace", "low", 20, "trim"),
  });
  const Json before = Score(issues, nullptr, FilledProfile(), nullptr, nullptr);
  EXPECT_EQ(before["capped_by"], "Title of t");  // total rows cap at 60
  EXPECT_EQ(before["overall"], 60);

  const Decisions recommended = RecommendedDecisions(issues);
  EXPECT_EQ(recommended.size(), 6u);
  const Json after = Score(issues, &recommended, FilledProfile(), nullptr, nullptr);
  // Set-aside future dates cost completeness 0.2, the blanked invalid value 0.05.
  EXPECT_EQ(Dim(after, "completeness"), 75.0);
  EXPECT_EQ(Dim(after, "validity"), 100.0);
  EXPECT_EQ(Dim(after, "uniqueness"), 100.0);
  EXPECT_EQ(Dim(after, "consistency"), 100.0);
  EXPECT_TRUE(after["dimensions"]["timeliness"]["score"].is_null());
  // Without a timeliness result the dimension does not apply, and its weight leaves the average,
  // hence the division by 0.85 below.
  EXPECT_FALSE(after["dimensions"]["timeliness"]["applicable"].get<bool>());
  EXPECT_TRUE(after["capped_by"].is_null());
  // (75 × 0.25 + 100 × 0.6) / 0.85 = 92.6
  EXPECT_EQ(after["overall"], 93);

  // A decision of "keep" leaves the issue open; an issue without a decision
  // falls back to its recommendation.
  const Decisions keep = {{"f", "keep"}};
  const Json kept = Score(issues, &keep, FilledProfile(), nullptr, nullptr);
  // Future dates stay open and cost validity 20. Nothing is set aside for them, so completeness
  // loses only the 5 for the blanked invalid value, which is resolved through its recommendation.
  EXPECT_EQ(Dim(kept, "validity"), 80.0);
  EXPECT_EQ(Dim(kept, "completeness"), 95.0);
}

// An issue without options cannot be resolved, so the merge decision is ignored and 30% is lost.
// Info issues cost nothing, except key_not_unique, which costs half its share: 20% takes 10.
// type_decided has no dimension, so even at high severity it neither lowers nor caps the score.
TEST(Score, OptionlessIssuesStayOpenAndInfoCountsOnlyForKeys) {
  const Json issues = Json::array({
      Issue("v", "variants", "medium", 30, "merge", Json::array()),
      Issue("x", "key_not_unique", "info", 20),
      Issue("y", "leading_zeros", "info", 50),
      Issue("z", "type_decided", "high", 50),
  });
  const Decisions decisions = {{"v", "merge"}};
  const Json score = Score(issues, &decisions, FilledProfile(), nullptr, nullptr);
  EXPECT_EQ(Dim(score, "consistency"), 70.0);
  EXPECT_EQ(Dim(score, "uniqueness"), 90.0);
  EXPECT_EQ(Dim(score, "validity"), 100.0);
  EXPECT_TRUE(score["capped_by"].is_null());
}

// Both kinds count against validity, and 80 + 70 would take it to -50, so the score stops at 0.
TEST(Score, PenaltiesAddUpAndClampAtZero) {
  const Json issues = Json::array(
      {Issue("a", "invalid_values", "medium", 80), Issue("b", "old_dates", "medium", 70)});
  const Json score = Score(issues, nullptr, FilledProfile(), nullptr, nullptr);
  EXPECT_EQ(Dim(score, "validity"), 0.0);
}

// The larger of the row share and the impact share is used. Here 10% of the rows carry 40% of the
// amount, so validity loses 40.
TEST(Score, ImpactShareWeighsWhenLarger) {
  Json issue = Issue("a", "invalid_values", "medium", 10);
  issue["impact"] = {{"measure", "Amount"}, {"value", 5}, {"pct", 40}};
  const Json score = Score(Json::array({issue}), nullptr, FilledProfile(), nullptr, nullptr);
  EXPECT_EQ(Dim(score, "validity"), 60.0);
}

TEST(Score, CapsAndRounding) {
  // An average exactly at a cap is not capped.
  const Json at_cap = Json::array({Issue("a", "invalid_values", "high", 100)});
  Json profile = FilledProfile();
  const Json score = Score(at_cap, nullptr, profile, Json{{"score", 100}}, nullptr);
  EXPECT_EQ(score["overall"], 75);
  EXPECT_TRUE(score["capped_by"].is_null());

  // A schema that breaks earlier questions caps at 50.
  const Json comparison = {{"schema", {{"status", "fail"}}}};
  const Json broken = Score(Json::array(), nullptr, profile, nullptr, comparison);
  EXPECT_EQ(broken["overall"], 50);
  EXPECT_EQ(broken["capped_by"],
            "The file's columns changed in a way that breaks earlier questions");
  EXPECT_EQ(broken["status"], "poor");

  // 89.5 rounds to 90 (healthy); 88.5 to 88.
  struct Case {
    double timeliness;
    int overall;
    const char* status;
  } cases[] = {{30, 90, "healthy"}, {23.3333333, 88, "needs_review"}};
  for (const Case& c : cases) {
    const Json s = Score(Json::array(), nullptr, profile, Json{{"score", c.timeliness}}, nullptr);
    EXPECT_EQ(s["overall"], c.overall) << c.timeliness;
    EXPECT_EQ(s["status"], c.status);
  }
}

// Without columns there is nothing to be missing, so the answer is 100. Code counts twice like a
// typed column, because it looks like a code: (2 × 40 + 2 × 40 + 100) / 5 = 52.
TEST(Completeness, WeighsTypedColumnsTwice) {
  EXPECT_EQ(Completeness(Json{{"columns", Json::object()}}), 100);
  EXPECT_EQ(Completeness(Json::object()), 100);
  const Json profile = {
      {"columns",
       {{"Amount", {{"type", "DOUBLE"}, {"filled_pct", 40}}},
        {"Code", {{"type", "VARCHAR"}, {"looks_like_code", true}, {"filled_pct", 40}}},
        {"Note", {{"type", "VARCHAR"}, {"filled_pct", 100}}}}}};
  EXPECT_EQ(Completeness(profile), 52.0);
}

// Two issues share the id a, and the later "keep" replaces "trim". A null recommendation or a fix
// that is not an object is skipped, and a numeric id becomes the text "7", since decisions are
// keyed by text.
TEST(RecommendedDecisions, SkipsEmptyAndKeepsTheLast) {
  Json issues = Json::array({Issue("a", "x", "low", 1, "trim"), Issue("b", "x", "low", 1),
                             Issue("a", "x", "low", 1, "keep")});
  issues.push_back(Json{{"id", 7}, {"fix", {{"recommended", "drop"}}}});
  issues.push_back(Json{{"id", "c"}, {"fix", "nope"}});
  const Decisions d = RecommendedDecisions(issues);
  EXPECT_EQ(d, (Decisions{{"a", "keep"}, {"7", "drop"}}));
}

}  // namespace
}  // namespace ks::files::quality
