/*
 * Works out figures from activity rows, most of them through one shared "question entries of the
 * period" clause that takes the two period bounds. The short figures are SQL aggregates that come
 * back as pairs or maps. The usage figures are instead gathered row by row into maps inside one
 * read, then filtered, sorted and cut once the read is over. The per-question and per-answer
 * lookups and the download list run queries of their own, with upper limits on the rows or ids
 * they take.
 */
#include "store/activity_figures.h"

#include <absl/strings/ascii.h>

#include <algorithm>
#include <set>
#include <tuple>

namespace ks::store {
namespace {

// Takes exactly two parameters, `from` then `to`, both bound as FormatStoredTime text because `at`
// is compared as text. The upper bound is exclusive, so an entry on the border of two adjoining
// periods counts in the later one only.
constexpr char kQuestionsOfPeriod[] =
    "FROM activity WHERE kind = 'question' AND at >= ? AND at < ?";

// `sums` goes into the SQL as it stands, so it must be fixed text that yields two aggregate
// columns. Aggregates without GROUP BY return one row even for an empty period, which is why the
// result of Step is not tested. SUM over no rows is NULL, hence the COALESCE in the callers.
std::pair<int64_t, int64_t> TwoSums(Store& store, std::string_view sums, absl::Time from,
                                    absl::Time to) {
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare("SELECT " + std::string(sums) + " " + kQuestionsOfPeriod);
    stmt.BindAll(FormatStoredTime(from), FormatStoredTime(to));
    stmt.Step();
    return std::pair<int64_t, int64_t>(stmt.Int(0), stmt.Int(1));
  });
}

// The question entries of one (lowered, trimmed) text on one source.
struct QuestionGroup {
  // Stands for the whole group in the output; taking the smallest text makes the choice
  // independent of the order in which rows arrive.
  std::string smallest_text;
  std::string source;
  int64_t source_id = 0;
  int64_t count = 0;
  // A set, so a user who asks the same thing five times is one person; its size becomes `people`.
  std::set<int64_t> users;
  bool verified = false;      // some entry was answered by a verified answer
  bool answered = false;      // some entry's status was "ok" or "no_data"
  bool ok = false;            // some entry's status was "ok"
  bool not_answered = false;  // some entry was not answered or refused
};

// The counts are swapped between the two sides and the questions are not, which gives falling
// counts but rising text. With b:5, a:5 and c:7 the order is c, a, b.
void SortAndCut(std::vector<UsageQuestion>& items) {
  std::sort(items.begin(), items.end(), [](const UsageQuestion& a, const UsageQuestion& b) {
    return std::tie(b.count, a.question) < std::tie(a.count, b.question);
  });
  if (items.size() > 8) items.resize(8);
}

// Counts by name, largest first, then by name; at most `keep`.
std::vector<UsageCount> TopCounts(const std::map<std::string, int64_t>& counts, size_t keep) {
  std::vector<UsageCount> out;
  for (const auto& [name, count] : counts) out.push_back({name, count});
  // The map hands the names over in order, and the stable sort keeps that order among equal
  // counts.
  std::stable_sort(out.begin(), out.end(),
                   [](const UsageCount& a, const UsageCount& b) { return a.count > b.count; });
  if (out.size() > keep) out.resize(keep);
  return out;
}

nlohmann::ordered_json CountsJson(const std::vector<UsageCount>& counts) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const UsageCount& c : counts) out.push_back({{"name", c.name}, {"count", c.count}});
  return out;
}

nlohmann::ordered_json QuestionsJson(const std::vector<UsageQuestion>& items) {
  // Starts as an explicit array so that an empty list is written as [] and not as null.
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const UsageQuestion& q : items) {
    out.push_back({{"question", q.question},
                   {"source", q.source},
                   {"source_id", q.source_id},
                   {"count", q.count},
                   {"people", q.people}});
  }
  return out;
}

}  // namespace

nlohmann::ordered_json ToJson(const Usage& usage) {
  return {{"often", QuestionsJson(usage.often)},
          {"unanswered", QuestionsJson(usage.unanswered)},
          {"people", CountsJson(usage.people)},
          {"sources", CountsJson(usage.sources)},
          {"by_day", CountsJson(usage.by_day)}};
}

Usage ActivityUsage(Store& store, absl::Time from, absl::Time to) {
  // Keyed by normalized text and source, so the same question put to two sources forms two groups.
  std::map<std::pair<std::string, std::string>, QuestionGroup> groups;
  std::map<std::string, int64_t> people;
  std::map<std::string, int64_t> sources;
  std::map<std::string, int64_t> days;
  store.Read([&](Conn& conn) {
    // `user_id` is the nullable column left without COALESCE for the sake of the IsNull test
    // below. The first ten characters of the stored time are its UTC date.
    Stmt stmt = conn.Prepare(
        "SELECT text, source_name, COALESCE(answered_by, ''), COALESCE(q_status, ''), "
        "COALESCE(q_source_id, 0), user_id, username, substr(at, 1, 10) " +
        std::string(kQuestionsOfPeriod));
    stmt.BindAll(FormatStoredTime(from), FormatStoredTime(to));
    while (stmt.Step()) {
      const std::string text = stmt.Text(0);
      const std::string source = stmt.Text(1);
      const std::string answered_by = stmt.Text(2);
      const std::string status = stmt.Text(3);
      // Counts entries per user name; entries with an empty name are left out here but still count
      // for source and day.
      if (const std::string user = stmt.Text(6); !user.empty()) ++people[user];
      ++sources[source.empty() ? "—" : source];
      ++days[stmt.Text(7)];
      // An entry without text has counted for people, sources and days by now, but cannot form a
      // question group.
      if (text.empty()) continue;
      // Blanks are trimmed and letters lowered in ASCII only: " Total Sales" and "total sales"
      // share a group, while "Ä" and "ä" stay apart.
      const std::string key = absl::AsciiStrToLower(absl::StripAsciiWhitespace(text));
      QuestionGroup& group = groups[{key, source}];
      // The count test must come first: a new group's text is empty, which sorts below every other
      // text and would never be replaced.
      if (group.count == 0 || text < group.smallest_text) group.smallest_text = text;
      group.source = source;
      group.source_id = std::max(group.source_id, stmt.Int(4));
      ++group.count;
      if (!stmt.IsNull(5)) group.users.insert(stmt.Int(5));
      // The four flags only ever turn from false to true, so each tells whether at least one entry
      // of the group met its condition.
      group.verified |= answered_by == "verified";
      group.answered |= status == "ok" || status == "no_data";
      group.ok |= status == "ok";
      group.not_answered |= answered_by == "not_answered" || answered_by == "refused";
    }
  });
  Usage usage;
  for (const auto& [key, group] : groups) {
    const UsageQuestion item{group.smallest_text, group.source, group.source_id, group.count,
                             static_cast<int64_t>(group.users.size())};
    // Two entries, one with status "no_data" and one "refused", put a group in both lists: it
    // counts as answered, yet was never "ok". A single "ok" keeps a group out of `unanswered`, and
    // a single verified answer keeps it out of `often`.
    if (group.count >= 2 && !group.verified && group.answered) usage.often.push_back(item);
    if (group.not_answered && !group.ok) usage.unanswered.push_back(item);
  }
  SortAndCut(usage.often);
  SortAndCut(usage.unanswered);
  usage.people = TopCounts(people, 8);
  usage.sources = TopCounts(sources, 8);
  // The map is ordered by date text, so the cut at 400 keeps the earliest days. Days without a
  // question have no item.
  for (const auto& [day, count] : days) {
    if (usage.by_day.size() == 400) break;
    usage.by_day.push_back({day, count});
  }
  return usage;
}

std::map<std::string, int64_t> QuestionCounts(Store& store, absl::Time from, absl::Time to) {
  return store.Read([&](Conn& conn) {
    // Groups by the COALESCE result, so NULL and an empty `answered_by` fall into the same ""
    // count.
    Stmt stmt = conn.Prepare(std::string("SELECT COALESCE(answered_by, ''), COUNT(*) ") +
                             kQuestionsOfPeriod + " GROUP BY 1");
    stmt.BindAll(FormatStoredTime(from), FormatStoredTime(to));
    std::map<std::string, int64_t> counts;
    while (stmt.Step()) counts[stmt.Text(0)] += stmt.Int(1);
    return counts;
  });
}

std::pair<int64_t, int64_t> QuestionsWithAi(Store& store, absl::Time from, absl::Time to) {
  // A comparison yields 1 or 0, so SUM counts the rows where it holds: `ai_calls_n` values of 0, 2
  // and 3 give 2, not 5.
  return TwoSums(store, "COALESCE(SUM(ai_calls_n > 0), 0), COALESCE(SUM(sent_to_cloud = 1), 0)",
                 from, to);
}

std::pair<int64_t, int64_t> ValueCheck(Store& store, absl::Time from, absl::Time to) {
  // Adds up the column values themselves, with no comparison as in QuestionsWithAi.
  return TwoSums(store, "COALESCE(SUM(values_checked), 0), COALESCE(SUM(values_found), 0)", from,
                 to);
}

std::vector<ActivityEntry> ActivityQuestionEvents(Store& store, int64_t question_id,
                                                  int64_t after) {
  std::vector<ActivityEntry> out;
  // Only ids are collected in this read; the full entries are loaded one by one after it ends. As
  // ids rise, passing the last returned id as `after` fetches the next 50.
  const std::vector<int64_t> ids = store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(
        "SELECT id FROM activity WHERE question_id = ? AND kind IN ('download', 'feedback') "
        "AND id > ? ORDER BY id LIMIT 50");
    stmt.BindAll(question_id, after);
    std::vector<int64_t> found;
    while (stmt.Step()) found.push_back(stmt.Int(0));
    return found;
  });
  for (int64_t id : ids) out.push_back(ActivityEntryById(store, id));
  return out;
}

std::map<int64_t, AnswerTrust> TrustOfAnswers(Store& store, const std::vector<int64_t>& ids) {
  std::map<int64_t, AnswerTrust> trust;
  if (ids.empty()) return trust;
  const size_t count = std::min<size_t>(ids.size(), 500);
  std::string marks;
  // Builds one placeholder per id, "?,?,?" for three, so the ids are bound as values and never
  // written into the SQL.
  for (size_t i = 0; i < count; ++i) marks += i == 0 ? "?" : ",?";
  store.Read([&](Conn& conn) {
    // "+kind" keeps the lookup on the answer_id index.
    Stmt stmt = conn.Prepare(
        "SELECT answer_id, id, ai_calls_n, sent_bytes, sent_to_cloud FROM activity "
        "WHERE answer_id IN (" +
        marks + ") AND +kind = 'question' ORDER BY id");
    for (size_t i = 0; i < count; ++i) stmt.Bind(static_cast<int>(i + 1), ids[i]);
    while (stmt.Step()) {
      // Rows come in rising id order, so a later entry for the same answer overwrites the earlier
      // one. Answers without a question entry are missing from the map.
      trust[stmt.Int(0)] = {stmt.Int(1), stmt.Int(2), stmt.Int(3), stmt.Int(4) != 0};
    }
  });
  return trust;
}

DownloadPage Downloads(Store& store, int64_t user_id, int limit, int offset) {
  // An out-of-range limit falls back to 100 and is not clamped to the nearest bound: 501 gives
  // 100, not 500.
  if (limit < 1 || limit > 500) limit = 100;
  offset = std::max(offset, 0);
  // The numbered ?1 lets one bound value serve both places. The count and the page share this
  // clause, so they filter alike.
  const std::string where =
      " FROM activity a WHERE a.kind = 'download' AND (?1 <= 0 OR a.user_id = ?1)";
  DownloadPage page;
  page.total = store.Read(
      [&](Conn& conn) { return conn.QueryInt("SELECT COUNT(*)" + where, user_id).value_or(0); });
  store.Read([&](Conn& conn) {
    // Shows the download's own text; when that is empty, a non-empty text of a question entry with
    // the same `question_id`; failing both, an empty string.
    Stmt stmt = conn.Prepare(
        "SELECT a.id, a.at, a.username, a.question_id, CASE WHEN a.text != '' THEN a.text ELSE "
        "COALESCE((SELECT q.text FROM activity q WHERE q.question_id = a.question_id AND "
        "q.kind = 'question' AND q.text != '' LIMIT 1), '') END, a.detail" +
        where + " ORDER BY a.id DESC LIMIT ?2 OFFSET ?3");
    stmt.BindAll(user_id, limit, offset);
    while (stmt.Step()) {
      page.entries.push_back(
          {stmt.Int(0), ParseStoredTime(stmt.Text(1)).value_or(absl::UnixEpoch()), stmt.Text(2),
           stmt.IsNull(3) ? 0 : stmt.Int(3), stmt.Text(4), stmt.Text(5)});
    }
  });
  return page;
}

}  // namespace ks::store
