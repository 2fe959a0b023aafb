/*
 * Turns what the store holds about a data source, plus values sampled from it, into the vocabulary
 * questions are read against. SharedVocab hands back the kept vocabulary when KeptFor finds its
 * inputs unchanged, and otherwise runs Assemble, which gets its samples through SamplesFor.
 * Picking a source, guessing roles or semantics and serving the question builder all go through
 * that path. One mutex covers the sample cache, the marks of running samplings and the kept
 * vocabularies, and it is released before the slow work begins.
 */
#include "answer/assembly/vocab_source.h"

#include <absl/strings/numbers.h>
#include <absl/strings/str_join.h>

#include <utility>

#include "access/visibility.h"
#include "answer/ascii.h"
#include "answer/assembly/builder.h"
#include "answer/assembly/semantics.h"
#include "answer/assembly/services.h"
#include "answer/reader.h"
#include "answer/saved_views_vocab.h"
#include "base/errors.h"
#include "errcodes/error.h"
#include "packs/packs.h"
#include "plugin/registry.h"
#include "store/dictionary.h"
#include "store/rules_measures.h"
#include "store/saved_views.h"
#include "store/sources.h"
#include "store/store.h"

namespace ks::answer {
namespace {

// The source's published saved views, as tables of its vocabulary. False when they could not
// be read.
bool AddPublishedViews(store::Store& st, int64_t source_id,
                       const std::vector<DictEntry>& dictionary, answer::Vocab& vocab) {
  std::vector<store::SavedView> views;
  std::set<std::string> personal;
  // Both reads finish before the vocabulary is touched, so a failure in either leaves it with no
  // views rather than some of them.
  try {
    views = store::SavedViews(st, source_id, /*published_only=*/true);
    personal = store::PersonalColumns(st, source_id);
  } catch (const IoError&) {
    // Views that cannot be read, or whose personal columns cannot be, are left out: the source
    // still answers from its tables, and no view column escapes its mark.
    return false;
  }
  AddSavedViews(vocab, views, dictionary, personal);
  return true;
}

// Compares field by field: a dialect field left out here could change while KeptFor still hands
// out the vocabulary built for its old value.
bool SameDialect(const plugin::Dialect& a, const plugin::Dialect& b) {
  return a.engine == b.engine && a.product == b.product && a.major == b.major &&
         a.rules == b.rules && a.limit == b.limit && a.quote_left == b.quote_left &&
         a.quote_right == b.quote_right;
}

}  // namespace

VocabSource::VocabSource(EngineServices services, QuestionReader reader,
                         std::function<absl::Time()> now)
    : services_(std::move(services)), reader_(std::move(reader)), now_(std::move(now)) {
  if (!reader_) {
    // The default reader captures nothing, so it does not depend on this object's lifetime. It
    // keeps only two counts of the reading, which PickSource weighs against each other.
    reader_ = [](const answer::Vocab& vocab, std::string_view question,
                 const answer::Calendar& calendar) {
      Parsed parsed = Parse(vocab, question, calendar);
      return ReadingScore{.hints = static_cast<int>(parsed.hints.size()),
                          .leftover = static_cast<int>(parsed.leftover.size())};
    };
  }
}

VocabSource::Assembled VocabSource::VocabFor(const Context& ctx, int64_t source_id) {
  OpenedSource opened = services_.sources->Open(ctx, source_id);
  // The vocabulary is assembled while `opened` is still whole; only afterwards are both moved into
  // the result.
  answer::Vocab vocab = Vocab(ctx, opened);
  return {std::move(vocab), std::move(opened)};
}

answer::Vocab VocabSource::Vocab(const Context& ctx, const OpenedSource& opened) {
  // Copies out of the shared object, which is const because the cache and other callers may hold
  // it at the same time.
  return *SharedVocab(ctx, opened);
}

std::shared_ptr<const answer::Vocab> VocabSource::SharedVocab(const Context& ctx,
                                                              const OpenedSource& opened) {
  // Counted before anything is read: a change committed while assembling shows next time.
  const uint64_t changes = VocabChanges();
  const plugin::Plugin* plugin = plugin::Get(opened.stored.plugin);
  // A source whose plug-in is not registered is treated as a live source instead of failing here.
  const std::string kind =
      plugin != nullptr ? plugin->Describe().kind : std::string(plugin::kKindLive);
  const plugin::Dialect dialect = opened.source->GetDialect();
  if (std::shared_ptr<const answer::Vocab> kept = KeptFor(opened, changes, kind, dialect)) {
    return kept;
  }
  // Assemble completes this entry: it sets `samples` and clears `complete` when an optional read
  // fails.
  KeptVocab entry{.changes = changes,
                  .name = opened.stored.name,
                  .plugin = opened.stored.plugin,
                  .kind = kind,
                  .dialect = dialect};
  auto vocab = std::make_shared<const answer::Vocab>(Assemble(ctx, opened, entry));
  // One assembled without what failed to read is not kept: the next question reads it again.
  if (!entry.complete) return vocab;
  entry.vocab = vocab;
  std::lock_guard lock(mu_);
  // Two tasks may assemble the same source at once, since the lock is not held meanwhile; the
  // later one replaces the earlier entry. If that leaves an older change count in place, KeptFor
  // finds a mismatch and the next call assembles again.
  vocabs_[opened.stored.id] = std::move(entry);
  return vocab;
}

uint64_t VocabSource::VocabChanges() const {
  // This list has to name the tables Assemble reads. Were one missing, a change to it alone would
  // leave the count as it was and the old vocabulary in use.
  return services_.store->DB().ChangesTo(
      {"source_snapshots", "dictionary", "measures", "rules", "column_semantics", "saved_views"});
}

std::shared_ptr<const answer::Vocab> VocabSource::KeptFor(const OpenedSource& opened,
                                                          uint64_t changes, std::string_view kind,
                                                          const plugin::Dialect& dialect) {
  const store::Source& stored = opened.stored;
  std::lock_guard lock(mu_);
  auto it = vocabs_.find(stored.id);
  if (it == vocabs_.end()) return nullptr;
  const KeptVocab& kept = it->second;
  auto samples = samples_.find(stored.id);
  // The sample sets are compared by address, not by content. The kept entry holds its own
  // reference to the set it was built from, so that address cannot be reused by a newer set. A
  // source with no cached samples never matches.
  const bool same = kept.changes == changes && kept.name == stored.name &&
                    kept.plugin == stored.plugin && kept.kind == kind &&
                    samples != samples_.end() && samples->second.set == kept.samples &&
                    SameDialect(kept.dialect, dialect);
  return same ? kept.vocab : nullptr;
}

// Reads fall into two groups. The snapshot, dictionary, measures, rules and samples are required,
// and a failure there throws. Semantics and saved views are optional: without them the vocabulary
// is still returned, but `kept.complete` is cleared so that SharedVocab does not store it.
answer::Vocab VocabSource::Assemble(const Context& ctx, const OpenedSource& opened,
                                    KeptVocab& kept) {
  store::Store& st = *services_.store;
  const store::Source& stored = opened.stored;
  store::SourceSnapshot raw;
  try {
    raw = store::FindSnapshot(st, stored.id);
  } catch (const std::exception&) {
    // No readable snapshot: the source has no successful test to build on.
    throw Fail("KS3-3004");
  }
  VocabInputs in{.source_id = stored.id, .source_name = stored.name};
  try {
    in.snapshot = plugin::SnapshotFromJson(nlohmann::json::parse(raw.snapshot));
  } catch (const std::exception&) {
    // A table list that does not decode must come from a new test.
    throw Fail("KS3-3004", "the last test's table list is unreadable; test the source again");
  }
  in.dictionary = store::Dictionary(st, stored.id);
  in.measures = store::Measures(st, stored.id, true);
  in.rules = store::Rules(st, stored.id);
  in.kind = kept.kind;
  std::shared_ptr<const SampleSet> set = SamplesFor(ctx, opened, in.snapshot, in.kind);
  // KeptFor later checks that this same set is still the cached one.
  kept.samples = set;
  in.samples = set->samples;
  in.text_dates = set->text_dates;
  in.text_numbers = set->text_numbers;
  in.dialect = kept.dialect;
  answer::Vocab vocab = BuildVocab(in);
  // Grains are matched by table reference; a table without a sampled grain keeps what BuildVocab
  // gave it.
  for (VTable& table : vocab.MutableTables()) {
    auto it = set->grains.find(table.ref);
    if (it == set->grains.end()) continue;
    table.grain = it->second.text;
    table.repeats = it->second.repeats;
  }
  std::unordered_map<std::string, store::ColumnSemantic> semantics;
  try {
    semantics = store::ColumnSemantics(st, stored.id);
  } catch (const std::exception&) {
    // Without stored semantics every column is guessed afresh.
    kept.complete = false;
  }
  // Runs even when the map is empty, and before the saved views are added, so it works on the
  // source's own tables.
  ApplySemantics(vocab, semantics);
  if (!AddPublishedViews(st, stored.id, in.dictionary, vocab)) kept.complete = false;
  return vocab;
}

// Returns the cached set if it was taken for this snapshot's test time, else samples the source.
// The id in `sampling_` marks a run in progress. If task A marks source 7 and task B asks for it,
// B waits, then finds A's set. If A fails, no new entry appears and B takes over the sampling.
std::shared_ptr<const SampleSet> VocabSource::SamplesFor(const Context& ctx,
                                                         const OpenedSource& opened,
                                                         const plugin::Snapshot& snapshot,
                                                         std::string_view kind) {
  int64_t id = opened.stored.id;
  {
    std::unique_lock lock(mu_);
    for (;;) {
      // Looked up again on each round, because waiting releases the lock and the map may have
      // changed.
      auto it = samples_.find(id);
      if (it != samples_.end() && it->second.tested == snapshot.tested_at) return it->second.set;
      if (!sampling_.contains(id)) break;
      // Another task is sampling this source: wait for its entry rather than query twice.
      WaitForSampling(lock, ctx, id);
    }
    // Marked under the same hold of the lock that found no other run; releasing it in between
    // would let two tasks start sampling.
    sampling_.insert(id);
  }
  std::shared_ptr<const SampleSet> set;
  try {
    // Runs without the lock, as it queries the source and may take long.
    set = std::make_shared<const SampleSet>(TakeSamples(ctx, *opened.source, snapshot, kind));
  } catch (...) {
    // Whatever failed, waiting tasks are woken before the failure passes on.
    std::lock_guard lock(mu_);
    sampling_.erase(id);
    sampled_.notify_all();
    throw;
  }
  std::lock_guard lock(mu_);
  // The entry is stored before the mark is removed, under one lock, so a woken task cannot see the
  // run ended without its result.
  samples_[id] = {snapshot.tested_at, set};
  sampling_.erase(id);
  sampled_.notify_all();
  return set;
}

// The caller must hold `lock` on `mu_`; it is released while waiting and held again on return. A
// normal return means only that the caller should look at the cache again.
void VocabSource::WaitForSampling(std::unique_lock<std::mutex>& lock, const Context& ctx,
                                  int64_t source_id) {
  auto done = [&] { return !sampling_.contains(source_id); };
  // An infinite deadline takes the untimed wait and is never converted to a clock time.
  if (ctx.deadline() == absl::InfiniteFuture()) {
    sampled_.wait(lock, ctx.stop_token(), done);
  } else {
    sampled_.wait_until(lock, ctx.stop_token(), absl::ToChronoTime(ctx.deadline()), done);
  }
  // The waits also end on a stop request or a passed deadline, and their result is ignored; this
  // check turns those cases into the context's error.
  ctx.Check();
}

answer::Calendar VocabSource::Calendar(const Context&) const {
  packs::RegionFacts region = packs::ActiveFacts();
  std::string text =
      services_.store->Setting("fy.start_month", std::to_string(region.fy_start_month));
  int month = 0;
  // Text that is not a number, or a month such as 13, falls back to the region's month instead of
  // failing.
  if (!absl::SimpleAtoi(text, &month) || month < 1 || month > 12) month = region.fy_start_month;
  absl::Time now = now_ ? now_() : absl::Now();
  // Fixing `today` here keeps one calendar on one day, even if midnight passes while the question
  // is being answered.
  return {.fy_start = month,
          .today = absl::ToCivilDay(now, absl::LocalTimeZone()),
          .region = std::move(region)};
}

int64_t VocabSource::PickSource(const Context& ctx, const store::User* user,
                                std::string_view question, const answer::Calendar& calendar) {
  std::vector<store::Source> ready;
  // Sources the user may not see are dropped first, so they can neither be chosen nor affect the
  // scores.
  for (store::Source& source : access::VisibleSources(user, store::Sources(*services_.store))) {
    if (source.enabled && source.status != "not_tested") ready.push_back(std::move(source));
  }
  if (ready.empty()) {
    throw Fail("KS3-3001",
               services_.desktop
                   ? "no data source is ready to answer; add one under Admin → Data sources"
                   : "no data source is ready to answer; an administrator adds one under Data "
                     "sources");
  }
  // With one candidate, or a blank question, there is nothing to compare, so no source is opened.
  if (ready.size() == 1 || absl::StripAsciiWhitespace(ToAbsl(question)).empty()) {
    return ready[0].id;
  }
  int64_t chosen = ready[0].id;
  // A source must score at least 0 to replace the first ready one. If all score lower or fail, the
  // first ready source is returned.
  int best = -1;
  for (const store::Source& source : ready) {
    ReadingScore reading;
    try {
      OpenedSource opened = services_.sources->SourceFor(ctx, user, source.id);
      reading = reader_(*SharedVocab(ctx, opened), question, calendar);
    } catch (const std::exception&) {
      // A source that cannot be opened or read is not picked; a cancelled pick stops.
      ctx.Check();
      continue;
    }
    // One hint outweighs up to nine leftovers: 2 hints with 3 leftovers score 17, 1 hint with none
    // scores 10. On a tie the earlier source stays.
    int score = 10 * reading.hints - reading.leftover;
    if (score > best) {
      best = score;
      chosen = source.id;
    }
  }
  return chosen;
}

std::vector<ColumnStats> VocabSource::Stats(const Context& ctx, const OpenedSource& opened,
                                            const VTable& table) const {
  return MeasureColumns(ctx, *opened.source, table);
}

std::optional<RoleGuess> VocabSource::GuessRoles(const Context& ctx, int64_t source_id,
                                                 bool force) {
  store::Store& st = *services_.store;
  // Roles set by a person stop the guess even when `force` is true. Both store checks come before
  // the vocabulary, which may need sampling.
  if (store::HasPersonRoles(st, source_id)) return std::nullopt;
  if (!force && store::HasRoles(st, source_id)) return std::nullopt;
  Assembled got = VocabFor(ctx, source_id);
  if (got.vocab.kind != plugin::kKindFile) return std::nullopt;
  std::optional<RoleGuess> kept;
  int64_t kept_rows = 0;
  for (const VTable& table : got.vocab.Tables()) {
    std::vector<ColumnStats> stats = Stats(ctx, got.opened, table);
    // The row count is taken from the first column's statistics; a table without columns counts as
    // 0 rows.
    int64_t rows = stats.empty() ? 0 : stats[0].rows;
    RoleGuess guess = GuessTableRoles(table.ref, stats);
    bool complete = !guess.measure.empty() && !guess.date.empty();
    // The first table's guess is kept even if incomplete, so that there is something to store.
    // After that only a guess with both a measure and a date can replace it, when the kept one
    // lacks either or comes from a smaller table. With complete guesses on tables of 50, 80 and 80
    // rows, the second is kept.
    if (!kept) {
      kept = std::move(guess);
      kept_rows = rows;
    } else if (complete && (kept->measure.empty() || kept->date.empty() || kept_rows < rows)) {
      kept = std::move(guess);
      kept_rows = rows;
    }
  }
  if (!kept) return std::nullopt;
  // Only the winning table's roles are stored. They go into the dictionary, whose changes
  // VocabChanges counts, so the next vocabulary is assembled with them.
  store::SetGuessedRoles(st, source_id, kept->Roles());
  services_.log.Info(
      "roles guessed for a file source",
      {slog::Int("source_id", source_id), slog::String("table", kept->table),
       slog::String("measure", kept->measure), slog::String("quantity", kept->quantity),
       slog::String("date", kept->date), slog::String("grouping", kept->grouping),
       slog::String("row_counters", absl::StrJoin(kept->row_counters, ","))});
  return kept;
}

std::vector<store::ColumnSemantic> VocabSource::GuessSemantics(const Context& ctx,
                                                               int64_t source_id) {
  // Limits the aggregate queries to the first eight tables; columns of later ones are classified
  // without statistics.
  constexpr size_t kMeasuredTables = 8;
  Assembled got = VocabFor(ctx, source_id);
  std::vector<store::ColumnSemantic> guesses;
  const std::vector<VTable>& tables = got.vocab.Tables();
  for (size_t t = 0; t < tables.size(); ++t) {
    const VTable& table = tables[t];
    std::unordered_map<std::string, ColumnStats> by_name;
    if (got.vocab.kind == plugin::kKindFile && t < kMeasuredTables) {
      try {
        for (ColumnStats& stats : Stats(ctx, got.opened, table)) {
          // The name is copied out first, since the statistics themselves are moved into the map.
          std::string name = stats.name;
          by_name.emplace(std::move(name), std::move(stats));
        }
      } catch (const std::exception&) {
        ctx.Check();  // classified from names and samples alone
      }
    }
    for (const VColumn& column : table.Columns()) {
      // A column whose semantic is not a guess is left alone, so a person's choice is not
      // overwritten.
      if (!column.semantic_guessed) continue;
      std::string semantic = ClassifyColumn(column);
      if (auto it = by_name.find(column.name); it != by_name.end()) {
        // Measured values can overrule the class found from the name and samples; columns without
        // statistics keep that class.
        semantic = RefineByValues(column, semantic, it->second);
      }
      if (!semantic.empty()) guesses.push_back({table.ref, column.name, semantic, true});
    }
  }
  // Replaces the earlier guesses as a whole, so a column that got no semantic this time loses its
  // old guess.
  store::SetGuessedSemantics(*services_.store, source_id, guesses);
  return guesses;
}

nlohmann::ordered_json VocabSource::Vocabulary(const Context& ctx, const store::User* user,
                                               int64_t source_id) {
  // Opened on behalf of the user, unlike VocabFor, which checks no one's access.
  OpenedSource opened = services_.sources->SourceFor(ctx, user, source_id);
  answer::Vocab vocab = Vocab(ctx, opened);
  // Inside the class, `Calendar` and `Vocab` name the methods, so the types need the `answer::`
  // prefix.
  answer::Calendar calendar = Calendar(ctx);
  return BuilderVocabulary(vocab, opened.stored, calendar,
                           RefreshRange(*services_.store, source_id));
}

}  // namespace ks::answer
