/*
 * Turns a file's issues, profile, timeliness and schema comparison into five dimension scores and
 * one overall score from 0 to 100. Score adds each issue's weight as a penalty to its dimension,
 * or moves it to completeness when the chosen action gives up rows or values. The overall figure
 * is the weighted mean of the applicable dimensions, held down by the lowest cap.
 * RecommendedDecisions builds the decisions that stand for accepting the recommended fixes.
 */
#include "files/quality/score.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <tuple>
#include <vector>

#include "files/core/number_forms.h"
#include "files/quality/profile.h"

namespace ks::files::quality {
namespace {

struct DimensionInfo {
  std::string_view name;
  std::string_view label;
  double weight;
};
// The weights add up to 1. kCompleteness and kTimeliness are positions in this array, so they must
// change with its order.
constexpr std::array<DimensionInfo, 5> kDimensions = {{
    {"completeness", "Completeness", 0.25},
    {"validity", "Validity", 0.25},
    {"uniqueness", "Uniqueness", 0.15},
    {"consistency", "Consistency", 0.20},
    {"timeliness", "Timeliness", 0.15},
}};
constexpr size_t kCompleteness = 0;
constexpr size_t kTimeliness = 4;

constexpr int kTotalRowsCap = 60;
constexpr int kHighSeverityCap = 75;
constexpr int kSchemaBreakCap = 50;
constexpr std::string_view kSchemaBreakWhy =
    "The file's columns changed in a way that breaks earlier questions";
constexpr double kHealthy = 90;
constexpr double kNeedsReview = 75;

size_t DimensionIndex(std::string_view name) {
  for (size_t i = 0; i < kDimensions.size(); ++i) {
    if (kDimensions[i].name == name) return i;
  }
  // The array's size stands for an unknown name; callers must test for it before using the result
  // as an index.
  return kDimensions.size();
}

double SeverityFactor(std::string_view severity) {
  if (severity == "high" || severity == "medium") return 1;
  if (severity == "low") return 0.5;
  return 0;
}

// Actions that set rows aside, so the rows are missing from the load.
bool CostsCompleteness(std::string_view action) {
  return action == "quarantine" || action == "remove" || action == "day_first" ||
         action == "month_first" || action == "exclude";
}

// Kinds whose rows were never data, so setting them aside loses nothing.
bool RemovesNonData(std::string_view kind) {
  return kind == "total_rows" || kind == "duplicates" || kind == "notes_rows";
}

std::string Text(const Json& record, std::string_view key) {
  const auto found = record.find(std::string(key));
  if (found == record.end() || found->is_null()) return "";
  if (found->is_string()) return found->get<std::string>();
  return core::ValueText(*found);
}

// Returns a null value instead of failing, so lookups can be chained through absent objects. The
// shared null is never destroyed, which keeps references to it valid. Otherwise the result points
// into record, which must outlive it.
const Json& Field(const Json& record, std::string_view key) {
  static const Json* null = new Json(nullptr);
  if (!record.is_object()) return *null;
  const auto found = record.find(std::string(key));
  return found == record.end() ? *null : *found;
}

struct Cap {
  int cap;
  std::string why;
};

// Without decisions no issue has an action, so they all count as open. With them, the user's
// choice comes before the recommended option.
std::optional<std::string> ActionOf(const Json& issue, const Decisions* decisions) {
  if (decisions == nullptr) return std::nullopt;
  if (auto found = decisions->find(Text(issue, "id")); found != decisions->end())
    return found->second;
  const Json& recommended = Field(Field(issue, "fix"), "recommended");
  if (recommended.is_string()) return recommended.get<std::string>();
  return std::nullopt;
}

}  // namespace

Decisions RecommendedDecisions(const Json& issues) {
  Decisions decisions;
  if (!issues.is_array()) return decisions;
  for (const Json& issue : issues) {
    const Json& recommended = Field(Field(issue, "fix"), "recommended");
    if (!recommended.is_string() || recommended.get_ref<const std::string&>().empty()) continue;
    decisions[Text(issue, "id")] = recommended.get<std::string>();
  }
  return decisions;
}

// The mean fill of the columns, with numbers, dates and codes counting double. A BIGINT column
// filled 90% and a plain text column filled 60% give (90 * 2 + 60) / 3 = 80.
double Completeness(const Json& profile) {
  const std::vector<std::string> names = ProfileNames(profile);
  if (names.empty()) return 100;
  double sum = 0;
  double weights = 0;
  const ColumnProfiles column_profiles(profile);
  for (const std::string& name : names) {
    const Json& column = column_profiles.Of(name);
    const std::string type = TypeText(column);
    const bool heavy = type == "BIGINT" || type == "DOUBLE" || type == "DATE" ||
                       Truthy(column.value("looks_like_code", Json()));
    const double weight = heavy ? 2 : 1;
    sum += Num(column.value("filled_pct", Json())) * weight;
    weights += weight;
  }
  return sum / weights;
}

Json Score(const Json& issues, const Decisions* decisions, const Json& profile,
           const Json& timeliness, const Json& comparison) {
  std::array<double, kDimensions.size()> penalty{};
  std::vector<Cap> caps;
  if (issues.is_array()) {
    for (const Json& issue : issues) {
      if (!issue.is_object()) continue;
      const std::string kind = Text(issue, "kind");
      const std::string severity = Text(issue, "severity");
      const size_t dimension = DimensionIndex(ScoreDimension(kind));
      if (dimension == kDimensions.size()) continue;
      // Issues without a severity factor are ignored, except "key_not_unique", which gets the
      // factor 0.5 below.
      if (SeverityFactor(severity) == 0 && kind != "key_not_unique") continue;
      double share = Num(Field(issue, "rows_pct")) / 100;
      // The larger share counts: an issue on 2% of the rows that hold 10% of the measured impact
      // weighs as 0.10.
      if (const Json& impact = Field(issue, "impact"); impact.is_object())
        share = std::max(share, Num(Field(impact, "pct")) / 100);
      const double factor = SeverityFactor(severity) == 0 ? 0.5 : SeverityFactor(severity);
      const double weight = share * factor;
      const std::optional<std::string> action = ActionOf(issue, decisions);
      const Json& options = Field(Field(issue, "fix"), "options");
      const bool no_options = !options.is_array() || options.empty();
      // The issue stays in the data, so its own dimension pays. A high-severity one also limits
      // the overall score, with its title as the reason.
      if (!action || *action == "keep" || no_options) {
        penalty[dimension] += weight;
        if (severity == "high") {
          caps.push_back(
              {kind == "total_rows" ? kTotalRowsCap : kHighSeverityCap, Text(issue, "title")});
        }
        continue;
      }
      // A fixed issue no longer hurts its own dimension, but lost data lowers completeness:
      // setting aside 10% of the rows for a medium issue costs 10 points there. Blanking loses a
      // cell rather than the row, so it costs half.
      if (CostsCompleteness(*action)) {
        if (!RemovesNonData(kind)) penalty[kCompleteness] += weight;
      } else if (*action == "blank" && kind != "missing_words") {
        penalty[kCompleteness] += weight / 2;
      }
    }
  }

  Json dimensions = Json::object();
  double weighted = 0;
  double weights = 0;
  for (size_t i = 0; i < kDimensions.size(); ++i) {
    const DimensionInfo& info = kDimensions[i];
    Json record = {
        {"score", nullptr}, {"applicable", false}, {"label", info.label}, {"weight", info.weight}};
    // Without timeliness data the dimension is left out of both sums, so the mean is taken over
    // the remaining weight of 0.85.
    if (i != kTimeliness || !timeliness.is_null()) {
      double score = 100 - 100 * penalty[i];
      if (i == kCompleteness) score = Completeness(profile) - 100 * penalty[i];
      if (i == kTimeliness) score = Num(Field(timeliness, "score"));
      // Penalties of several issues can add up to more than 1, so the score is clamped before
      // rounding.
      score = core::RoundHalfEven(1, std::clamp(score, 0.0, 100.0));
      record["score"] = score;
      record["applicable"] = true;
      weighted += score * info.weight;
      weights += info.weight;
    }
    dimensions[std::string(info.name)] = std::move(record);
  }

  if (const Json& schema = Field(comparison, "schema");
      schema.is_object() && Field(schema, "status") == "fail") {
    caps.push_back({kSchemaBreakCap, std::string(kSchemaBreakWhy)});
  }
  double average = weights > 0 ? weighted / weights : 0;
  // The lowest cap comes first, and equal caps are ordered by their reason, so the one shown does
  // not depend on the order of the issues.
  std::sort(caps.begin(), caps.end(), [](const Cap& a, const Cap& b) {
    return std::tie(a.cap, a.why) < std::tie(b.cap, b.why);
  });
  Json capped_by = nullptr;
  for (const Cap& cap : caps) {
    if (cap.cap < average) {
      average = cap.cap;
      capped_by = cap.why;
      // Later caps are no lower, so the first that applies settles it. With an average of 88 and
      // caps of 75 and 60, the result is 60.
      break;
    }
  }
  const auto overall = static_cast<int64_t>(core::RoundHalfEven(0, average));
  std::string_view status = "poor";
  std::string_view label = "Poor";
  // The status follows the rounded figure, so an average of 89.6 becomes 90 and counts as healthy.
  if (overall >= kHealthy) {
    status = "healthy";
    label = "Healthy";
  } else if (overall >= kNeedsReview) {
    status = "needs_review";
    label = "Needs review";
  }
  return {{"overall", overall},
          {"status", status},
          {"status_label", label},
          {"capped_by", std::move(capped_by)},
          {"dimensions", std::move(dimensions)}};
}

}  // namespace ks::files::quality
