// File: answer/engine/alternatives.h
//
// Alternative readings of a wrong answer: when a person says an answer is wrong, the browser
// first asks what else the question could have meant. Alternatives makes variants of the
// answer's choices that fit the kind of problem named (another period, another measure,
// another value of a filter, a missing exclusion, another chart), runs them in a fixed order
// and offers at most three, each with its own headline and figure. The readings offered per
// answer are remembered in OfferedReadings, so that feedback accepts only a reading that was
// really offered.
//
// OfferedReadings is bounded: it keeps the lists of the most recently offered answers only
// (an older answer's list is dropped, and feedback on it then asks to open the alternatives
// again). It lives in memory, is lost on restart and is safe for concurrent use; a list once
// stored is never changed, so a reader may keep using the one it took.
//
// Example:
//   nlohmann::ordered_json offer = Alternatives(engine, offered, ctx, user, key, 42, "period");
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "answer/calendar.h"
#include "answer/chart.h"
#include "answer/choices.h"
#include "answer/vocab.h"
#include "base/context.h"
#include "store/users.h"

namespace ks::answer {

class Engine;

// One offered reading.
struct Alternative {
  std::string id;  // "a" and the variant's place (from 1) in the list of variants tried
  std::string label;
  std::string detail;  // left out when empty
  std::string headline;
  std::string value_text;  // left out when empty
  std::optional<double> value;
  std::string status;  // "ok" or "no_data"
  Choices choices;
  std::optional<Chart> chart;
};

// {"id", "label", "detail", "headline", "value_text", "value", "status", "choices", "chart"},
// the optional keys left out when empty.
nlohmann::ordered_json ToJson(const Alternative& alternative);

// A candidate reading before it runs.
struct Variant {
  std::string label;
  std::string detail;
  Choices choices;
};

// The accepted problem words and the kind each is stored as ("time_period" -> "period",
// "measure" -> "numbers"); nothing for an unknown word. The empty problem is not a word.
std::optional<std::string_view> ProblemKind(std::string_view problem);
// The refusal of an unknown problem word.
inline constexpr std::string_view kProblemWords =
    "problem is one of time_period, measure, word, missing, chart, numbers, other";

// Readings offered per answer, most recent first. Thread-safe.
class OfferedReadings {
 public:
  using List = std::shared_ptr<const std::vector<Alternative>>;

  // Keeps the lists of at most `capacity` answers (at least 1).
  explicit OfferedReadings(size_t capacity = kDefaultCapacity);

  // The answer's list, or an empty list when none is kept.
  List Get(int64_t answer_id) const;
  // Replaces the answer's list as a whole, dropping the least recently offered answer's list
  // when the map is full.
  void Put(int64_t answer_id, std::vector<Alternative> readings);
  size_t size() const;

  static constexpr size_t kDefaultCapacity = 10000;

 private:
  struct Entry {
    List readings;
    std::list<int64_t>::iterator age;
  };
  const size_t capacity_;
  mutable std::mutex mu_;
  std::unordered_map<int64_t, Entry> by_answer_;  // guarded by mu_
  std::list<int64_t> ages_;                       // guarded by mu_; newest first
};

// The alternatives of the person's own answer `answer_id` for `problem` (see the file
// comment): {"answer_id", "problem", "alternatives", "none"}. "KS3-5002" for an unknown
// problem, "KS3-5004" "no such answer" for an answer the person may not see, the source's
// errors when it cannot be opened. An answer without readable choices gets an empty list and
// leaves an earlier offer in place.
nlohmann::ordered_json Alternatives(Engine& engine, OfferedReadings& offered, const Context& ctx,
                                    const store::User& user, const std::string& session_key,
                                    int64_t answer_id, std::string_view problem);

// The candidate readings of `choices` for `problem`, in the order they are tried.
std::vector<Variant> Variants(const Choices& choices, const Vocab& vocab, const Calendar& calendar,
                              std::string_view problem);

}  // namespace ks::answer
