/*
 * Measures how a fix would change the AI model's reading of recent questions, by asking the model
 * with the source's state before the fix and again with the state after it. PrepareCheck drops the
 * questions whose prompts stay the same and Spread caps the rest; RunModelCheck then asks within a
 * time budget and sorts the outcomes into counts. EstimateModelCheck does the same preparation but
 * asks the model no question. KeepCheck and KeptCheck share one process-wide map of finished
 * checks, guarded by a mutex. The replay run passed in must have a vocabulary in both of its
 * matchers, since they are dereferenced unchecked.
 */
#include "learn/model_check.h"

#include <absl/container/flat_hash_map.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_replace.h>

#include <map>
#include <mutex>

#include "base/clock.h"
#include "base/strings.h"
#include "base/text.h"
#include "logging/text_util.h"
#include "store/random.h"
#include "store/review.h"

namespace ks::learn {
namespace {

using Json = nlohmann::ordered_json;

constexpr absl::Duration kKeptFor = absl::Minutes(30);
// Stands in when the store has no typical time for the source.
constexpr int64_t kTypicalModelMillis = 6000;
// RunModelCheck reads a question twice, and a third time when the two readings differ, so the
// average lies between 2 and 3.
constexpr double kCallsPerQuestion = 2.3;

// `state` is the StateSig of the run the check was made on; a lookup from a run with another
// signature does not get the check.
struct Kept {
  ModelCheck check;
  absl::Time kept_at;
  std::string state;
};

// The kept checks of the whole process, by source and fix key.
std::mutex& KeptMutex() {
  static std::mutex mu;
  return mu;
}
std::map<std::pair<int64_t, std::string>, Kept>& KeptChecks() {  // guarded by KeptMutex()
  static std::map<std::pair<int64_t, std::string>, Kept> kept;
  return kept;
}

// The key comes from the fix's JSON text, so two fixes share a kept check when they serialize
// alike. Sixteen hex digits keep 64 bits of the hash.
std::string FixKey(const Fix& fix) { return store::Sha256Hex(FixToJson(fix).dump()).substr(0, 16); }

// Lists the ids of the answers and rules before the fix: answers 3 and 7 with rule 2 give
// "3,7,|2,". Adding or removing one changes the text. The bar keeps the lists apart; without it,
// answer 3 with rule 7 would look like answers 3 and 7.
std::string StateSig(const ReplayRun& run) {
  std::string sig;
  for (const Candidate& candidate : run.sandbox.before->items()) {
    absl::StrAppend(&sig, candidate.stored.id, ",");
  }
  sig += "|";
  if (const answer::Vocab* vocab = run.sandbox.before->vocab()) {
    for (const answer::Rule& rule : vocab->rules) absl::StrAppend(&sig, rule.id, ",");
  }
  return sig;
}

// Adds the last part of a dotted name in lower case, both as written and with spaces for
// underscores: "sales.Order_Date" adds "order_date" and "order date". Empty words must stay out,
// because PrepareCheck searches for each word as a substring and an empty one would be found in
// every question.
void AddTouched(std::set<std::string>& out, std::string_view raw) {
  std::string word = logging::internal::Lower(TrimSpace(raw));
  if (word.empty()) return;
  if (size_t dot = word.rfind('.'); dot != std::string::npos) word = word.substr(dot + 1);
  if (word.empty()) return;
  out.insert(absl::StrReplaceAll(word, {{"_", " "}}));
  // Comes last because the move leaves `word` unspecified.
  out.insert(std::move(word));
}

// Other fields of a reading do not count as a change.
bool SameReading(const answer::ReplayReading& a, const answer::ReplayReading& b) {
  return a.by == b.by && a.sql == b.sql && a.problem == b.problem;
}

}  // namespace

nlohmann::ordered_json ToJson(const ModelCheckItem& item) {
  Json json = {{"id", item.id},
               {"question", item.question},
               {"before", answer::ToJson(item.before)},
               {"after", answer::ToJson(item.after)}};
  if (item.unsteady) json["unsteady"] = true;
  return json;
}

nlohmann::ordered_json ToJson(const ModelCheck& check) {
  Json items = Json::array();
  for (const ModelCheckItem& item : check.items) items.push_back(ToJson(item));
  Json json = {{"model", check.model},
               {"candidates", check.candidates},
               {"unaffected", check.unaffected},
               {"affected", check.affected},
               {"asked", check.asked},
               {"same", check.same},
               {"changed", check.changed},
               {"unsteady", check.unsteady},
               {"failed", check.failed},
               {"not_checked", check.not_checked},
               {"items", std::move(items)},
               {"summary", check.summary},
               {"budget_seconds", check.budget_seconds},
               {"ms", check.ms}};
  if (check.out_of_time) json["out_of_time"] = true;
  return json;
}

// Each asked question falls into exactly one of same, changed, unsteady or failed, so these add up
// to `asked`. Affected questions that Spread left out are counted in neither `asked` nor
// `not_checked`.
std::string ModelCheckSummary(const ModelCheck& check) {
  if (check.candidates == 0) return "no recent question needs the AI model: nothing to check";
  std::string out = absl::StrFormat(
      "model check: %d of %d questions only the AI model reads are affected by this fix",
      check.affected, check.candidates);
  if (check.affected == 0) return out + "; none can change";
  absl::StrAppendFormat(&out, "; %d asked, %d same, %d would change", check.asked, check.same,
                        check.changed);
  if (check.unsteady > 0) {
    absl::StrAppendFormat(&out, ", %d unsteady (the model reads them two ways on its own)",
                          check.unsteady);
  }
  if (check.failed > 0) absl::StrAppendFormat(&out, ", %d the model did not answer", check.failed);
  if (check.not_checked > 0) {
    absl::StrAppendFormat(&out, "; %d not checked (time budget)", check.not_checked);
  }
  return out;
}

// The names a fix mentions, used only to put related questions first in Spread; whether a question
// is affected is decided by its prompts.
std::set<std::string> TouchedBy(const Fix& fix) {
  std::set<std::string> out;
  AddTouched(out, fix.table);
  AddTouched(out, fix.column);
  AddTouched(out, fix.word);
  if (fix.choices) {
    AddTouched(out, fix.choices->table);
    for (const answer::Measure& measure : fix.choices->measures) AddTouched(out, measure.column);
  }
  if (fix.rule) {
    AddTouched(out, fix.rule->table);
    AddTouched(out, fix.rule->column);
    AddTouched(out, fix.rule->word);
    if (fix.rule->filter) AddTouched(out, fix.rule->filter->column);
  }
  return out;
}

// Picks at most kMostAsked questions: related ones first, in their given order, then one per table
// in turn. With three places, none related, and table A holding a1 and a2 and table B holding b1
// and b2, the choice is a1, b1, a2. The order matters later too, since a spent budget cuts off the
// tail.
std::vector<CheckQuestion> Spread(std::vector<CheckQuestion> questions) {
  if (questions.size() <= kMostAsked) return questions;
  std::vector<CheckQuestion> chosen;
  // Keeps tables in order of first appearance; iterating the map would visit them alphabetically.
  std::vector<std::string> table_order;
  std::map<std::string, std::vector<CheckQuestion*>> by_table;
  for (CheckQuestion& question : questions) {
    if (question.related) {
      if (chosen.size() < kMostAsked) chosen.push_back(std::move(question));
      continue;
    }
    auto [it, added] = by_table.try_emplace(question.read.table);
    if (added) table_order.push_back(question.read.table);
    // The pointers stay valid because `questions` is not resized while they are in use.
    it->second.push_back(&question);
  }
  for (size_t round = 0; chosen.size() < kMostAsked; ++round) {
    bool any = false;
    for (const std::string& table : table_order) {
      std::vector<CheckQuestion*>& group = by_table[table];
      if (round >= group.size() || chosen.size() >= kMostAsked) continue;
      chosen.push_back(std::move(*group[round]));
      any = true;
    }
    // Ends the loop once every table is used up, as `chosen` would then stop growing.
    if (!any) break;
  }
  return chosen;
}

// Zero or a negative duration means no wish and gives the default; longer requests are cut to the
// maximum.
absl::Duration CheckBudget(absl::Duration requested) {
  if (requested <= absl::ZeroDuration()) return kDefaultCheckBudget;
  return std::min(requested, kMostCheckBudget);
}

// Builds the model's prompts for each question from both matchers, with the examples each would
// pick. Equal prompts mean the fix cannot reach the model, so the question costs no call. Every
// question ends up as unaffected or affected, and the two add up to `candidates`.
PreparedCheck PrepareCheck(const Learner& learner, const Context& ctx, int64_t source_id,
                           ReplayRun& run, const Fix& fix) {
  PreparedCheck prepared{.assembled = learner.services().assemble(ctx, source_id)};
  const std::set<std::string> touched = TouchedBy(fix);
  Matcher& before = *run.sandbox.before;
  Matcher& after = *run.sandbox.after;
  const int most = learner.options().examples_at_most;
  std::vector<CheckQuestion> to_ask;
  for (const ModelReadQuestion& read : run.model_reads) {
    CheckQuestion question{.read = read,
                           .before_examples = before.Examples(ctx, read.text, most),
                           .after_examples = after.Examples(ctx, read.text, most)};
    const auto was = answer::ModelPrompts(prepared.assembled.opened, *before.vocab(),
                                          before.calendar(), read.text, question.before_examples);
    const auto now = answer::ModelPrompts(prepared.assembled.opened, *after.vocab(),
                                          after.calendar(), read.text, question.after_examples);
    if (was == now) {
      ++prepared.unaffected;
      continue;
    }
    // The table is searched along with the question, so a fix to a table relates to questions read
    // from it even when their text does not name it.
    const std::string text = logging::internal::Lower(read.text + " " + read.table);
    for (const std::string& word : touched) {
      if (text.find(word) != std::string::npos) question.related = true;
    }
    to_ask.push_back(std::move(question));
  }
  prepared.candidates = static_cast<int>(run.model_reads.size());
  // Counted before the move below empties the list.
  prepared.affected = static_cast<int>(to_ask.size());
  prepared.chosen = Spread(std::move(to_ask));
  return prepared;
}

ModelCheck RunModelCheck(const Learner& learner, const Context& ctx, int64_t source_id,
                         ReplayRun& run, const Fix& fix, const llm::Provider& model,
                         absl::Duration budget) {
  const Clock& wall = SystemClock();  // model calls run in real time, whatever the clock shown
  // Taken before the preparation, so that work uses up part of the budget too.
  const absl::Time start = wall.Now();
  PreparedCheck prepared = PrepareCheck(learner, ctx, source_id, run, fix);
  ModelCheck check{.model = model.Model(),
                   .candidates = prepared.candidates,
                   .unaffected = prepared.unaffected,
                   .affected = prepared.affected};
  const absl::Duration used = CheckBudget(budget);
  check.budget_seconds = absl::ToInt64Seconds(used);
  const Context bounded = ctx.WithDeadline(start + used);
  answer::ModelReader& reader = *learner.services().model_reader;
  const answer::OpenedSource& opened = prepared.assembled.opened;
  Matcher& before = *run.sandbox.before;
  Matcher& after = *run.sandbox.after;
  std::vector<ModelCheckItem> unsteady;
  for (size_t question_idx = 0; question_idx < prepared.chosen.size(); ++question_idx) {
    const CheckQuestion& q = prepared.chosen[question_idx];
    // Includes the current question: with 5 chosen and the time gone at index 3, 2 are left
    // unchecked.
    const int left = static_cast<int>(prepared.chosen.size() - question_idx);
    if (bounded.Done(wall)) {
      check.not_checked = left;
      check.out_of_time = true;
      break;
    }
    auto read_before = [&] {
      return answer::ModelRead(bounded, reader, model, opened, *before.vocab(), before.calendar(),
                               q.read.text, q.before_examples);
    };
    auto [was, was_failed] = read_before();
    auto [now, now_failed] = answer::ModelRead(bounded, reader, model, opened, *after.vocab(),
                                               after.calendar(), q.read.text, q.after_examples);
    // The deadline may have cut either reading short, so both are dropped and the question counts
    // as not checked, not as failed.
    if (bounded.Done(wall)) {
      check.not_checked = left;
      check.out_of_time = true;
      break;
    }
    ++check.asked;
    if (was_failed || now_failed) {
      ++check.failed;
      continue;
    }
    if (SameReading(was, now)) {
      ++check.same;
      continue;
    }
    // Repeats the reading without the fix to see whether the model varies by itself. Readings A,
    // then B with the fix, then A again count as changed; a different third reading makes the
    // question unsteady. If the third read fails, the difference still counts as changed.
    auto [again, again_failed] = read_before();
    ModelCheckItem item{.id = q.read.id, .question = q.read.text, .before = was, .after = now};
    if (!again_failed && !SameReading(again, was)) {
      ++check.unsteady;
      item.unsteady = true;
      unsteady.push_back(std::move(item));
    } else {
      ++check.changed;
      check.items.push_back(std::move(item));
    }
  }
  // Unsteady items go after the changed ones, so the list opens with the differences put down to
  // the fix.
  for (ModelCheckItem& item : unsteady) check.items.push_back(std::move(item));
  check.ms = absl::ToInt64Milliseconds(wall.Now() - start);
  // Reads the counts, so it must follow the loop.
  check.summary = ModelCheckSummary(check);
  return check;
}

// Gives a copy, made under the lock, of a check at most 30 minutes old that finished in time and
// whose state matches this run; otherwise none. Age is measured by the learner's clock, as in
// KeepCheck, not by the system clock that times the run.
std::optional<ModelCheck> KeptCheck(const Learner& learner, int64_t source_id, const Fix& fix,
                                    const ReplayRun& run) {
  const std::string key = FixKey(fix);
  const absl::Time now = learner.clock().Now();
  std::lock_guard lock(KeptMutex());
  auto it = KeptChecks().find({source_id, key});
  if (it == KeptChecks().end()) return std::nullopt;
  const Kept& kept = it->second;
  if (now - kept.kept_at > kKeptFor || kept.check.out_of_time || kept.state != StateSig(run)) {
    return std::nullopt;
  }
  return kept.check;
}

// `run` must be the one the check was made on, since its state is stored with it. A newer check
// replaces the one for the same source and fix.
void KeepCheck(const Learner& learner, int64_t source_id, const Fix& fix, const ReplayRun& run,
               const ModelCheck& check) {
  const std::string key = FixKey(fix);
  const absl::Time now = learner.clock().Now();
  std::lock_guard lock(KeptMutex());
  auto& kept = KeptChecks();
  // Clearing out old entries on each store keeps the map from growing for the life of the process.
  std::erase_if(kept, [&](const auto& entry) { return now - entry.second.kept_at > kKeptFor; });
  kept[{source_id, key}] = Kept{.check = check, .kept_at = now, .state = StateSig(run)};
}

nlohmann::ordered_json ToJson(const ModelCheckEstimate& estimate) {
  Json json = {{"available", estimate.available}};
  if (!estimate.model.empty()) json["model"] = estimate.model;
  if (!estimate.problem.empty()) json["problem"] = estimate.problem;
  if (estimate.no_model) json["no_model"] = true;
  json["candidates"] = estimate.candidates;
  json["unaffected"] = estimate.unaffected;
  json["to_ask"] = estimate.to_ask;
  json["seconds"] = estimate.seconds;
  json["budget_seconds"] = estimate.budget_seconds;
  return json;
}

// The replay and the counts are made even when no model can be had; `available`, `problem` and
// `no_model` then tell why no check can run.
ModelCheckEstimate EstimateModelCheck(const Learner& learner, const Context& ctx, int64_t source_id,
                                      std::string_view question, const Fix& fix) {
  ModelCheckEstimate estimate;
  estimate.budget_seconds = absl::ToInt64Seconds(kDefaultCheckBudget);
  const LearnerServices& services = learner.services();
  std::unique_ptr<llm::Provider> model;
  try {
    if (services.chat_model) model = services.chat_model(ctx);
    if (model == nullptr) {
      estimate.problem =
          "No AI model is chosen (Admin \u2192 AI model): only the built-in reader reads "
          "questions, and the safety replay checks it; there is no model check";
      estimate.no_model = true;
    } else {
      estimate.model = model->Model();
      estimate.available = true;
    }
  } catch (const std::exception& e) {  // a model that cannot be had is the estimate's answer
    estimate.problem = e.what();
  }
  auto [replay, run] = RunReplayWithRun(learner, ctx, source_id, question, fix);
  const PreparedCheck prepared = PrepareCheck(learner, ctx, source_id, run, fix);
  estimate.candidates = prepared.candidates;
  estimate.unaffected = prepared.unaffected;
  estimate.to_ask = prepared.affected;
  int64_t typical = store::TypicalModelMillis(*services.store, source_id);
  if (typical <= 0) typical = kTypicalModelMillis;
  // Adding 0.5 before the cut rounds to the nearest second: 4 questions at 6000 ms give 2.3 * 4 *
  // 6 = 55.2, so 55.
  estimate.seconds =
      static_cast<int64_t>(kCallsPerQuestion * estimate.to_ask * typical / 1000.0 + 0.5);
  return estimate;
}

}  // namespace ks::learn
