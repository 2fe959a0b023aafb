// File: answer/assembly/vocab_source.h
//
// VocabSource assembles the vocabulary of a data source from what the application keeps (the
// last successful test's catalogue, the data dictionary, published measures and rules, column
// semantics, published saved views) and from sampled column values and table grains, which are
// costly and so are cached per source until the source is tested again. The assembled
// vocabulary is kept per source too, and assembled afresh once any row of the tables it is
// read from changed (as the store's pool counts changes) or the source's name, plug-in or
// dialect did. It also makes the calendar of the moment, picks the source for a question that
// names none, guesses and stores the roles and semantics of a source's columns, and assembles
// the question builder's vocabulary.
//
// Thread-safe: the samples and vocabulary caches are guarded by one lock, held only to read or
// store an entry, never while sampling or assembling; a kept vocabulary is shared read-only. One
// task samples a source at a time: another that misses the cache for the same source meanwhile
// waits (within its deadline) for that task's entry, and samples itself only when that task failed.
//
// Example:
//   VocabSource vocabs(services);
//   VocabSource::Assembled got = vocabs.VocabFor(ctx, source_id);
//   const VTable* table = got.vocab.Table("sales");
#pragma once

#include <absl/time/time.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "answer/assembly/apply_rules.h"
#include "answer/assembly/roles.h"
#include "answer/assembly/samples.h"
#include "answer/assembly/services.h"
#include "answer/calendar.h"
#include "answer/vocab.h"
#include "base/context.h"
#include "store/column_semantics.h"
#include "store/users.h"

namespace ks::answer {

// How well a reading of a question against a vocabulary went: what picks the source to answer
// from when several could.
struct ReadingScore {
  int hints = 0;
  int leftover = 0;
};
using QuestionReader =
    std::function<ReadingScore(const Vocab&, std::string_view question, const Calendar&)>;

class VocabSource {
 public:
  // What `services` points to must outlive the object. `reader` scores readings for PickSource; by
  // default the rule-based reader (Parse) reads the question against each source. `now` is the
  // clock of the calendar (the system clock when empty).
  explicit VocabSource(EngineServices services, QuestionReader reader = {},
                       std::function<absl::Time()> now = {});
  VocabSource(const VocabSource&) = delete;
  VocabSource& operator=(const VocabSource&) = delete;

  struct Assembled {
    answer::Vocab vocab;
    OpenedSource opened;
  };

  // Opens the source (no person's access is checked) and assembles its vocabulary. The first
  // failure of either step is thrown unchanged.
  Assembled VocabFor(const Context& ctx, int64_t source_id);

  // The vocabulary of an opened source. "KS3-3004" when the source was never tested or its
  // last test's table list is unreadable; a store failure reading the dictionary, measures or
  // rules is thrown as it is.
  answer::Vocab Vocab(const Context& ctx, const OpenedSource& opened);
  // As Vocab, shared rather than copied, so that what readings work out from its tables once
  // (their terms) serves every question until the vocabulary changes.
  std::shared_ptr<const answer::Vocab> SharedVocab(const Context& ctx, const OpenedSource& opened);

  // The calendar for today: the setting "fy.start_month" when it is 1 to 12, else the active
  // region's financial-year start.
  answer::Calendar Calendar(const Context& ctx) const;

  // The id of the source to answer `question` from when the person named none. "KS3-3001"
  // with the edition's advice when no source is ready.
  int64_t PickSource(const Context& ctx, const store::User* user, std::string_view question,
                     const answer::Calendar& calendar);

  // Guesses the roles of a file source's columns and stores them in its dictionary, marked
  // guessed. Nothing happens (nullopt) when a person set a role, when roles exist and `force` is
  // false, or for a source that is not a file source.
  std::optional<RoleGuess> GuessRoles(const Context& ctx, int64_t source_id, bool force);

  // Guesses the semantics of the columns that have no person's semantic and stores them,
  // replacing the earlier guesses. Returns what was stored.
  std::vector<store::ColumnSemantic> GuessSemantics(const Context& ctx, int64_t source_id);

  // The question builder's vocabulary of one source the user may see (fifteen keys).
  nlohmann::ordered_json Vocabulary(const Context& ctx, const store::User* user, int64_t source_id);

  // The statistics of every column of a table of a file source, in column order, from one
  // aggregate query. Throws the coded query error, or Internal when the query returns other
  // than one row.
  std::vector<ColumnStats> Stats(const Context& ctx, const OpenedSource& opened,
                                 const VTable& table) const;

 private:
  struct CacheEntry {
    absl::Time tested;
    std::shared_ptr<const SampleSet> set;
  };

  // An assembled vocabulary with what it was assembled from that the store's change count
  // does not cover.
  struct KeptVocab {
    uint64_t changes = 0;  // the store's count of changes to the tables read, taken before
    std::string name;
    std::string plugin;
    std::string kind;
    plugin::Dialect dialect;
    std::shared_ptr<const SampleSet> samples;
    std::shared_ptr<const answer::Vocab> vocab;
    bool complete = true;  // false when a read it may go without failed
  };

  // The change count of the tables Assemble reads.
  uint64_t VocabChanges() const;
  // The kept vocabulary of the source when it is still what Assemble would build, else null.
  std::shared_ptr<const answer::Vocab> KeptFor(const OpenedSource& opened, uint64_t changes,
                                               std::string_view kind,
                                               const plugin::Dialect& dialect);
  // Reads the store and builds the vocabulary; `kept` is completed for the cache.
  answer::Vocab Assemble(const Context& ctx, const OpenedSource& opened, KeptVocab& kept);

  std::shared_ptr<const SampleSet> SamplesFor(const Context& ctx, const OpenedSource& opened,
                                              const plugin::Snapshot& snapshot,
                                              std::string_view kind);

  // Waits until the sampling run of the source ends, or throws the context's error when it
  // is done first.
  void WaitForSampling(std::unique_lock<std::mutex>& lock, const Context& ctx, int64_t source_id);

  const EngineServices services_;
  QuestionReader reader_;
  std::function<absl::Time()> now_;
  std::mutex mu_;
  std::condition_variable_any sampled_;    // a sampling run ended
  std::map<int64_t, CacheEntry> samples_;  // guarded by mu_
  std::set<int64_t> sampling_;             // sources being sampled; guarded by mu_
  std::map<int64_t, KeptVocab> vocabs_;    // guarded by mu_
};

}  // namespace ks::answer
