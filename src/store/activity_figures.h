// File: store/activity_figures.h
//
// Figures the activity pages show, worked out from the question entries of
// the activity record through its computed columns (answered_by, ai_calls_n,
// sent_to_cloud, values_checked, values_found, answer_id): questions by how
// they were answered, model use, checks of result values, the trust facts of
// answers, the events of one question, the usage of a period and the list of
// downloads.
//
// Periods are from <= at < to, compared as stored UTC text. Thread-safe.
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "store/activity.h"
#include "store/store.h"

namespace ks::store {

struct DownloadEntry {
  int64_t id = 0;
  absl::Time at = absl::UnixEpoch();
  std::string username = {};
  int64_t question_id = 0;
  std::string question = {};  // the entry's text, else its question entry's
  std::string detail = {};    // the detail text, unchanged
};

struct DownloadPage {
  std::vector<DownloadEntry> entries;  // newest first
  int64_t total = 0;
};

// A question asked several times (grouped by its text ignoring letter case and
// surrounding blanks, and by source).
struct UsageQuestion {
  std::string question = {};  // the smallest of the group's texts in byte order
  std::string source = {};
  int64_t source_id = 0;  // the largest of the group
  int64_t count = 0;
  int64_t people = 0;  // distinct users; entries without a user are not counted
};

struct UsageCount {
  std::string name = {};
  int64_t count = 0;
};

// Who asked what of which source, and when. Lists are empty, never absent.
struct Usage {
  std::vector<UsageQuestion> often;       // answered, asked twice or more; at most 8
  std::vector<UsageQuestion> unanswered;  // never answered "ok"; at most 8
  std::vector<UsageCount> people;         // at most 8
  std::vector<UsageCount> sources;        // "—" for entries without a source; at most 8
  std::vector<UsageCount> by_day;         // UTC dates ascending; at most 400
};

nlohmann::ordered_json ToJson(const Usage& usage);

// Question entries of the period per answered_by ("" for those without one).
std::map<std::string, int64_t> QuestionCounts(Store& store, absl::Time from, absl::Time to);
// Question entries that made a model call, and those that sent data to a cloud model.
std::pair<int64_t, int64_t> QuestionsWithAi(Store& store, absl::Time from, absl::Time to);
// Question entries whose result values were checked, and those with one found in a request.
std::pair<int64_t, int64_t> ValueCheck(Store& store, absl::Time from, absl::Time to);
// The download and feedback entries of a question after entry `after`, at most 50.
std::vector<ActivityEntry> ActivityQuestionEvents(Store& store, int64_t question_id, int64_t after);
// Trust facts per answer id (the first 500 ids); the newest question entry wins.
std::map<int64_t, AnswerTrust> TrustOfAnswers(Store& store, const std::vector<int64_t>& ids);
// The usage of the question entries of the period.
Usage ActivityUsage(Store& store, absl::Time from, absl::Time to);
// One page of downloads of `user_id` (0: everyone's).
DownloadPage Downloads(Store& store, int64_t user_id, int limit, int offset);

}  // namespace ks::store
