// File: brief/measure.cc
#include "brief/measure.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_cat.h>

#include <map>
#include <tuple>

#include "answer/question_compare.h"
#include "store/store.h"

namespace ks::brief {
namespace {

// How many answers a sum must have been asked in before it outranks the vocabulary's guess.
constexpr int kAskedAtLeast = 3;
constexpr int kRecentAnswers = 500;

// A hidden column does not count here even when marked as main, so hiding the marked measure lets
// the counts of recent answers decide again.
bool HasMarkedMain(const answer::Vocab& vocab) {
  for (const answer::VTable& table : vocab.Tables()) {
    for (const answer::VColumn& column : table.Columns()) {
      if (column.role == "measure" && column.is_main && !column.hidden) return true;
    }
  }
  return false;
}

// The key of the tally in Leader. That function lower-cases the table and column, so spellings
// that differ in case add up together, and the ordering spans all three fields because the map
// treats keys that compare equal as one.
struct Asked {
  std::string table;
  std::string column;
  int64_t measure_id = 0;
  bool operator<(const Asked& other) const {
    return std::tie(table, column, measure_id) <
           std::tie(other.table, other.column, other.measure_id);
  }
};

// The sum asked about most often; on equal counts the one that got there first.
std::optional<std::pair<Asked, int>> Leader(const std::vector<std::string>& recent) {
  std::map<Asked, int> counts;
  std::optional<std::pair<Asked, int>> leader;
  for (const std::string& text : recent) {
    const std::optional<answer::Choices> choices = answer::ChoicesFromJSON(text);
    if (!choices || choices->measures.empty()) continue;
    const answer::Measure& first = choices->measures.front();
    // A first measure that is an average or count of a plain column says nothing about which sum
    // matters, so it is passed over. A nonzero id is counted whatever its aggregate.
    if (first.agg != "sum" && first.measure_id == 0) continue;
    const Asked key{absl::AsciiStrToLower(choices->table), absl::AsciiStrToLower(first.column),
                    first.measure_id};
    const int count = ++counts[key];
    // The strict comparison keeps the earlier leader on a tie: for answers A, B, B, A, B reaches 2
    // first and stays when A also reaches 2.
    if (!leader || count > leader->second) leader = {key, count};
  }
  return leader;
}

// Checks the leader against the current vocabulary, since old answers may name a table or column
// that is gone. Nullopt sends BriefMeasure on to the vocabulary's own choice; a table without date
// columns is refused because a brief reports on a period.
std::optional<answer::MainMeasureOf> FromLeader(const answer::Vocab& vocab, const Asked& leader) {
  const answer::VTable* table = vocab.Table(leader.table);
  if (table == nullptr || table->DateColumns().empty()) return std::nullopt;
  if (leader.measure_id != 0) {
    return answer::MainMeasureOf{.table = table,
                                 .measure = {.measure_id = leader.measure_id, .from = "default"}};
  }
  const answer::VColumn* column = table->Column(leader.column);
  if (column == nullptr || column->kind != "number") return std::nullopt;
  return answer::MainMeasureOf{
      .table = table, .measure = {.column = column->name, .agg = "sum", .from = "default"}};
}

}  // namespace

std::vector<std::string> RecentChoices(store::Store& store, int64_t source_id) {
  return store.Read([&](store::Conn& conn) {
    // The id settles equal creation times, so the order, and with it the winner of a tie in
    // Leader, stays the same between reads.
    store::Stmt stmt = conn.Prepare(
        absl::StrCat("SELECT choices FROM answers WHERE source_id = ? AND status = 'ok' "
                     "ORDER BY created_at DESC, id DESC LIMIT ",
                     kRecentAnswers));
    stmt.Bind(1, source_id);
    std::vector<std::string> out;
    while (stmt.Step()) out.push_back(stmt.Text(0));
    return out;
  });
}

std::optional<answer::MainMeasureOf> BriefMeasure(const answer::Vocab& vocab,
                                                  const std::vector<std::string>& recent) {
  if (!HasMarkedMain(vocab)) {
    // With a threshold of 3, a sum asked for twice leaves the choice to the vocabulary.
    if (const auto leader = Leader(recent); leader && leader->second >= kAskedAtLeast) {
      if (auto chosen = FromLeader(vocab, leader->first)) return chosen;
    }
  }
  return answer::MainMeasure(vocab);
}

}  // namespace ks::brief
