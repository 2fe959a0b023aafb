/*
 * Turns a chosen fix into stored records: a rule, a word, drafts, a verified answer, or one of
 * these with a verified answer beside it. The public entry points differ only in how they find the
 * fix and its Origin; all of them end in Apply, which checks the fix, prepares the records, stores
 * them and then audits them, in that order. The Prepared value carries the work between these
 * steps: Prepare fills it, StoreAll adds the new ids inside the transaction, and AuditAll reads
 * them afterwards.
 */
#include "learn/publish.h"

#include <absl/strings/match.h>

#include "answer/check.h"
#include "answer/engine/histogram_writer.h"
#include "answer/expert_template.h"
#include "answer/question_compare.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "errcodes/error.h"
#include "learn/drafts.h"
#include "learn/expert_send.h"
#include "learn/models.h"
#include "learn/review_items.h"
#include "store/audit.h"
#include "store/conversations.h"
#include "store/dictionary.h"
#include "store/random.h"
#include "store/review.h"
#include "store/rules_measures.h"

namespace ks::learn {
namespace {

using Json = nlohmann::ordered_json;

// Where a publication comes from.
struct Origin {
  // Apply refuses a source of 0.
  int64_t source_id = 0;
  std::string question;
  // 0 means no review item: StoreAll then decides nothing and saves no replay.
  int64_t review_id = 0;
  int64_t answer_id = 0;
  bool expert = false;
  std::string note;
};

// A word ready to store: the measure or the dictionary row with the word among its synonyms.
struct WordWrite {
  // PrepareWord sets exactly one of `measure` and `entry`, and StoreAll picks the write by testing
  // `measure` first.
  std::optional<store::Measure> measure;
  std::optional<store::DictEntry> entry;
  std::string target;
};

// Everything a publication stores, worked out before the transaction (vocabularies, queries).
struct Prepared {
  // Kind and replay are known from the start; the ids stay 0 until StoreAll has written the rows.
  Published published;
  std::optional<store::Rule> rule;
  std::optional<WordWrite> word;
  std::optional<store::VerifiedAnswer> verified;
  // Set only for fixes of another kind than "verified", so it never occurs together with
  // `verified` and the two can share one published id.
  std::optional<store::VerifiedAnswer> also_verified;
  std::optional<ReadyDrafts> drafts;
};

// Ignores ASCII case, so "Revenue" is not added next to "revenue".
bool HasWord(const std::vector<std::string>& words, const std::string& word) {
  return std::any_of(words.begin(), words.end(),
                     [&](const std::string& known) { return absl::EqualsIgnoreCase(known, word); });
}

// Builds the whole new row but writes nothing. A fix with a measure id adds the word to that
// measure; any other fix is resolved to a column, whose dictionary row is extended or created.
WordWrite PrepareWord(const Learner& learner, const Context& ctx, int64_t source_id,
                      const Fix& fix) {
  store::Store& store = *learner.services().store;
  const std::string word(TrimSpace(fix.word));
  WordWrite write;
  if (fix.measure_id != 0) {
    for (store::Measure& measure : store::Measures(store, source_id, false)) {
      if (measure.id != fix.measure_id) continue;
      if (!HasWord(measure.synonyms, word)) measure.synonyms.push_back(word);
      // The target must be built before the measure is moved away on the next step, as it reads
      // the name.
      write.target = "the measure " + measure.name;
      write.measure = std::move(measure);
      return write;
    }
    throw Fail("KS3-2010", "no such business measure");
  }
  // The column as the sandbox finds it, so that what is stored is what was replayed.
  answer::Vocab vocab = learner.services().vocab_for(ctx, source_id);
  // The sandbox gets the trimmed word, the same spelling that goes into the synonyms below.
  Fix located = fix;
  located.word = word;
  AddWord(vocab, located);
  // A named table limits the search to itself. Without one, the first table in vocabulary order
  // that has the column wins.
  const answer::VTable* named = fix.table.empty() ? nullptr : vocab.Table(fix.table);
  const answer::VTable* table = nullptr;
  const answer::VColumn* column = nullptr;
  for (const answer::VTable& candidate : vocab.Tables()) {
    // Tables are compared by address, so `named` has to come from this same vocabulary object.
    if (named != nullptr && &candidate != named) continue;
    if ((column = candidate.Column(fix.column)) != nullptr) {
      table = &candidate;
      break;
    }
  }
  std::optional<store::DictEntry> row;
  for (store::DictEntry& entry : store::Dictionary(store, source_id)) {
    if (absl::EqualsIgnoreCase(entry.table_ref, table->ref) &&
        absl::EqualsIgnoreCase(entry.column, column->name)) {
      row = std::move(entry);  // the last such row
    }
  }
  // A column without a dictionary row gets a fresh one, which holds just its key, the chat flag
  // and the new synonym.
  if (!row) {
    row = store::DictEntry{.source_id = source_id,
                           .table_ref = table->ref,
                           .column = column->name,
                           .shown_in_chat = true};
  }
  // Existing synonyms are kept: the row is written back whole, with the word appended only if it
  // is new.
  if (!HasWord(row->synonyms, word)) row->synonyms.push_back(word);
  write.entry = std::move(row);
  write.target = StrCat("the column ", column->name, " of ", table->ref);
  return write;
}

// The stored choices text with the draft measure given its published id.
std::string ChoicesWithMeasure(const std::string& text, int64_t measure_id) {
  // Text that does not parse as choices is returned unchanged rather than failing the transaction.
  const std::optional<answer::Choices> choices = answer::ChoicesFromJSON(text);
  return choices ? WithMeasureId(*choices, measure_id).Json() : text;
}

// Does all the reading and computing up front, so that a fix that cannot be completed throws
// before anything is written and the transaction holds only writes.
Prepared Prepare(const Learner& learner, const Context& ctx, const store::User& user,
                 const Origin& origin, const Fix& fix, Replay replay) {
  Prepared prepared;
  prepared.published.kind = fix.kind;
  prepared.published.replay = std::move(replay);
  if (fix.kind == "rule") {
    // A sentence typed in the fix wins; a blank one is replaced by the wording generated from the
    // rule itself.
    const std::string sentence =
        TrimSpace(fix.sentence).empty() && fix.rule ? RuleSentence(*fix.rule) : fix.sentence;
    prepared.rule = store::Rule{.source_id = origin.source_id,
                                .sentence = sentence,
                                .machine = RuleMachineJson(*fix.rule).dump(),
                                .status = "published"};
    prepared.published.target = sentence;
  } else if (fix.kind == "word") {
    prepared.word = PrepareWord(learner, ctx, origin.source_id, fix);
    prepared.published.word = fix.word;
    prepared.published.target = prepared.word->target;
  } else if (fix.kind == "verified") {
    // VerifiedFrom knows only the source and the fix, so who verified it and where it came from
    // are added here.
    store::VerifiedAnswer made = VerifiedFrom(learner, ctx, origin.source_id, fix);
    made.verified_by = user.id;
    made.from_review_id = origin.review_id;
    made.answer_id = origin.answer_id;
    made.expert = origin.expert;
    prepared.published.target = made.question;
    prepared.verified = std::move(made);
  }
  // The target is not set for these kinds yet; PublishDraftsOn supplies it together with the ids.
  if (fix.kind == "measure" || fix.kind == "view") {
    prepared.drafts = PrepareDrafts(learner, ctx, user, origin.source_id, fix);
  }
  // The question's own answer is saved along with the fix, for instance a new word plus the
  // verified answer that uses it. This needs choices; a fix without them stores just itself.
  if (fix.kind != "verified" && fix.also_verified && fix.choices) {
    // The fix's question comes first, then the one from the origin. If both are blank,
    // VerifiedFrom throws "KS3-5002" and nothing is published.
    Fix also{.kind = "verified",
             .question = TrimSpace(fix.question).empty() ? origin.question : fix.question,
             .choices = fix.choices};
    // Choices may refer to a draft that has no stored row yet, so with drafts present they are
    // resolved against a vocabulary that includes them.
    store::VerifiedAnswer made =
        prepared.drafts ? VerifiedOverDrafts(learner, ctx, origin.source_id, also, *prepared.drafts)
                        : VerifiedFrom(learner, ctx, origin.source_id, also);
    made.verified_by = user.id;
    made.from_review_id = origin.review_id;
    prepared.also_verified = std::move(made);
  }
  return prepared;
}

// Stores the fix and, for a review item, its decision and replay, all or nothing.
void StoreAll(const Learner& learner, const store::User& user, const Origin& origin, const Fix& fix,
              Prepared& prepared) {
  store::Store& store = *learner.services().store;
  // The clock is read once, so every row of the publication carries the same moment.
  const absl::Time now = learner.clock().Now();
  const std::string stamp = store::FormatStoredTime(now);
  Published& published = prepared.published;
  store.Write([&](store::Conn& conn) {
    if (prepared.rule) {
      published.rule_id = store::PutRuleOn(conn, stamp, user.id, *prepared.rule);
      // Links the rule to its review item, which needs the id returned just above.
      if (origin.review_id != 0) {
        store::SetRuleReviewOn(conn, published.rule_id, origin.review_id, user.id);
      }
    }
    if (prepared.word && prepared.word->measure) {
      const store::Measure& measure = *prepared.word->measure;
      store::SetMeasureSynonymsOn(conn, stamp, origin.source_id, measure.id, measure.synonyms);
    } else if (prepared.word) {
      store::PutDictEntryOn(conn, stamp, *prepared.word->entry);
    }
    // A copy, because its choices may get a new measure id while the caller's fix stays as it was.
    Fix stored_fix = fix;
    if (prepared.drafts) {
      // Drafts go first: the verified answer and the review record written below must name the
      // measure by the id it gets here.
      const StoredDrafts made =
          PublishDraftsOn(conn, stamp, user, origin.source_id, origin.review_id, *prepared.drafts);
      published.measure_id = made.measure_id;
      published.view_id = made.view_id;
      published.target = made.target;
      if (made.measure_id != 0 && stored_fix.choices) {
        stored_fix.choices = WithMeasureId(*stored_fix.choices, made.measure_id);
      }
      // The verified answer holds its choices as text, so the id is replaced there separately, and
      // before the row is added.
      if (made.measure_id != 0 && prepared.also_verified) {
        prepared.also_verified->choices =
            ChoicesWithMeasure(prepared.also_verified->choices, made.measure_id);
      }
    }
    if (prepared.verified) {
      // The call fills in the record's id, which is read right after and again by AuditAll.
      store::AddVerifiedOn(conn, now, *prepared.verified);
      published.verified_id = prepared.verified->id;
    }
    if (prepared.also_verified) {
      store::AddVerifiedOn(conn, now, *prepared.also_verified);
      published.verified_id = prepared.also_verified->id;
    }
    // Without a review item the publication is complete here.
    if (origin.review_id == 0) return;
    // Serialised only now, so that the recorded fix carries the published measure id and the
    // result carries the new ids.
    const std::string fix_json = FixToJson(stored_fix).dump();
    // The item is claimed last but in the same transaction: a publication that lost the race
    // rolls back everything it stored.
    if (!store::DecideReviewOn(conn, stamp, origin.review_id, "approved", user.id, origin.note,
                               fix_json, ToJson(published).dump())) {
      throw Fail("KS3-2012");
    }
    // Saves the replay with the same fix text as the decision, so the two records agree.
    store::SaveReplayOn(conn, origin.review_id, fix_json, ToJson(published.replay).dump());
  });
}

// Each entry has its own try block, so one that fails is logged and the following ones are still
// attempted.
void AuditOne(const Learner& learner, const store::User& user, std::string_view action,
              std::string_view target, const Json& detail) {
  try {
    store::Audit(*learner.services().store, user.username, action, target, detail, "");
  } catch (const std::exception& e) {  // Best effort: the publication is committed already.
    learner.services().log.Warn(
        "a publication was not written to the audit trail",
        {slog::String("action", std::string(action)), slog::String("err", e.what())});
  }
}

// One publication can leave several entries. A measure fix whose drafts include a view and which
// also saves its verified answer gives "view.publish", "measure.publish" and "verified.add", all
// with the same review id and replay summary.
void AuditAll(const Learner& learner, const store::User& user, const Origin& origin, const Fix& fix,
              const Prepared& prepared) {
  const Published& published = prepared.published;
  const std::string& summary = published.replay.summary;
  if (prepared.rule) {
    AuditOne(learner, user, "rule.publish", published.target,
             {{"rule_id", published.rule_id},
              {"source_id", origin.source_id},
              {"review_id", origin.review_id},
              {"replay", summary}});
  }
  if (prepared.word) {
    AuditOne(learner, user, "dictionary.word", fix.word,
             {{"source_id", origin.source_id},
              {"means", published.target},
              {"review_id", origin.review_id},
              {"replay", summary}});
  }
  // Tests the drafts rather than the fix's kind, since one set of drafts may hold both a view and
  // a measure.
  if (prepared.drafts && prepared.drafts->view) {
    const ViewDraft& view = *prepared.drafts->view;
    AuditOne(learner, user, "view.publish", TrimSpace(view.name),
             {{"view_id", published.view_id},
              {"source_id", origin.source_id},
              {"ref", view.Ref()},
              {"sql", view.sql},
              {"review_id", origin.review_id},
              {"replay", summary}});
  }
  if (prepared.drafts && prepared.drafts->measure) {
    const MeasureDraft& measure = *prepared.drafts->measure;
    AuditOne(learner, user, "measure.publish", measure.name,
             {{"measure_id", published.measure_id},
              {"source_id", origin.source_id},
              {"expression", measure.expression},
              {"table", measure.table},
              {"review_id", origin.review_id},
              {"replay", summary}});
  }
  if (prepared.verified) {
    AuditOne(learner, user, "verified.add", prepared.verified->question,
             {{"verified_id", prepared.verified->id},
              {"source_id", origin.source_id},
              {"review_id", origin.review_id},
              {"answer_id", origin.answer_id},
              {"replay", summary}});
  }
  // "with" names the kind of fix this answer came along with, which sets the entry apart from a
  // directly published verified answer.
  if (prepared.also_verified) {
    AuditOne(learner, user, "verified.add", prepared.also_verified->question,
             {{"verified_id", prepared.also_verified->id},
              {"source_id", origin.source_id},
              {"review_id", origin.review_id},
              {"with", fix.kind},
              {"replay", summary}});
  }
}

// The single path to the store. The steps depend on their order: a failed check or preparation
// leaves the store untouched, and a publication that loses the race throws out of StoreAll before
// any audit entry is made.
Published Apply(const Learner& learner, const Context& ctx, const store::User& user,
                const Origin& origin, const Fix& fix, const Check& check) {
  if (origin.source_id == 0) throw Fail("KS3-3001");
  Replay replay = CheckFix(learner, ctx, origin.source_id, origin.question, check, fix);
  // Accepting waives just this test. Errors thrown by CheckFix, Prepare or StoreAll still stop the
  // publication. The refusal carries the full replay, so the caller can show what would change.
  if (!check.accept && !Passes(replay)) {
    throw Error(errcodes::Get("KS3-2011"), replay.summary).WithExtra("replay", ToJson(replay));
  }
  Prepared prepared = Prepare(learner, ctx, user, origin, fix, std::move(replay));
  StoreAll(learner, user, origin, fix, prepared);
  AuditAll(learner, user, origin, fix, prepared);
  return std::move(prepared.published);
}

}  // namespace

nlohmann::ordered_json ToJson(const Published& published) {
  Json json = {{"kind", published.kind}};
  if (published.verified_id != 0) json["verified_id"] = published.verified_id;
  if (published.rule_id != 0) json["rule_id"] = published.rule_id;
  if (!published.word.empty()) json["word"] = published.word;
  if (!published.target.empty()) json["target"] = published.target;
  json["replay"] = ToJson(published.replay);
  if (published.sent_answer_id != 0) json["sent_answer_id"] = published.sent_answer_id;
  if (published.measure_id != 0) json["measure_id"] = published.measure_id;
  if (published.view_id != 0) json["view_id"] = published.view_id;
  return json;
}

Published PublishWith(const Learner& learner, const Context& ctx, const store::User& user,
                      int64_t review_id, const std::optional<Fix>& fix, std::string_view note,
                      const Check& check) {
  const Item item = Detail(learner, ctx, review_id);
  // An early refusal that names who decided. The item may still be decided by someone else after
  // this read, which is why StoreAll claims it again inside the transaction.
  if (item.stored.item.status != "waiting") {
    const std::string& by = item.stored.decided_by;
    throw Fail("KS3-2012", StrCat("decided by ", TrimSpace(by).empty() ? "an administrator" : by));
  }
  if (!fix && item.suggestions.empty()) {
    throw Fail("KS3-5002", "choose a fix: this item has no correction to save as verified");
  }
  // Copied so that a missing question can be filled in without touching the caller's fix.
  Fix chosen = fix ? *fix : item.suggestions.front().fix;
  // VerifiedFrom rejects a blank question, so the one read from the item stands in.
  if (chosen.kind == "verified" && TrimSpace(chosen.question).empty()) {
    chosen.question = item.reading.question;
  }
  // The corrected answer is preferred as the source; the assumed one is used when the corrected id
  // is 0.
  const Origin origin{.source_id = item.stored.item.source_id,
                      .question = item.reading.question,
                      .review_id = review_id,
                      .answer_id = item.reading.corrected_answer_id != 0
                                       ? item.reading.corrected_answer_id
                                       : item.reading.assumed_answer_id,
                      .expert = item.stored.item.kind == "expert",
                      .note = std::string(note)};
  Published published = Apply(learner, ctx, user, origin, chosen, check);
  // Runs after the commit, so nothing is sent for a publication that was refused or rolled back.
  if (origin.expert) SendPublished(learner, ctx, user, item.stored, chosen, published);
  return published;
}

Published Publish(const Learner& learner, const Context& ctx, const store::User& user,
                  int64_t review_id, const std::optional<Fix>& fix, std::string_view note,
                  bool accept) {
  return PublishWith(learner, ctx, user, review_id, fix, note, Check{.accept = accept});
}

Published MarkVerifiedWith(const Learner& learner, const Context& ctx, const store::User& user,
                           int64_t answer_id, std::string_view question, const Check& check) {
  store::Store& store = *learner.services().store;
  store::Answer answer;
  try {
    answer = store::AnswerById(store, answer_id).first;
  } catch (const NotFound&) {
    throw Fail("KS3-5004", "no such answer");
  }
  // A source of 0 is refused here as well, with a clearer message than the one from Apply.
  if (answer.status != "ok" || answer.source_id == 0) {
    throw Fail("KS3-5002", "only an answer that ran can be marked as verified");
  }
  const store::Question asked = store::QuestionById(store, answer.question_id);
  // A given question is trimmed; a blank one falls back to the text that was asked.
  const std::string saved(TrimSpace(question).empty() ? asked.text : TrimSpace(question));
  Fix fix{
      .kind = "verified", .question = saved, .choices = answer::ChoicesFromJSON(answer.choices)};
  // SQL is the fallback for an answer whose stored choices do not parse. VerifiedFrom would ignore
  // it if choices were present.
  if (!fix.choices) fix.sql = answer.sql;
  // The review id stays 0, so no item is decided, and the answer id ends up on the verified
  // answer.
  const Origin origin{.source_id = answer.source_id, .question = saved, .answer_id = answer.id};
  return Apply(learner, ctx, user, origin, fix, check);
}

Published MarkVerified(const Learner& learner, const Context& ctx, const store::User& user,
                       int64_t answer_id, std::string_view question, bool accept) {
  return MarkVerifiedWith(learner, ctx, user, answer_id, question, Check{.accept = accept});
}

// With no review item to fall back on, a verified fix must bring its own question, or VerifiedFrom
// throws.
Published PublishFix(const Learner& learner, const Context& ctx, const store::User& user,
                     int64_t source_id, const Check& check, const Fix& fix) {
  const Origin origin{.source_id = source_id, .question = fix.question};
  return Apply(learner, ctx, user, origin, fix, check);
}

}  // namespace ks::learn
