// The replay's private copy of a source: two matchers, the second with the fix applied.
#include <absl/strings/match.h>

#include "answer/expert_template.h"
#include "answer/question_compare.h"
#include "base/strings.h"
#include "base/text.h"
#include "errcodes/error.h"
#include "learn/drafts.h"
#include "learn/replay.h"

namespace ks::learn {
namespace {

// Ids for entries that exist only in the sandbox. The first also serves as the id of a rule added
// by a rule fix.
constexpr int64_t kFixCandidateId = -1;
constexpr int64_t kAlsoVerifiedId = -2;

// Case is ignored when looking for a duplicate, so "Sales" is not added beside "sales"; a new word
// is stored as it was given.
void AddSynonym(std::vector<std::string>& synonyms, const std::string& word) {
  for (const std::string& known : synonyms) {
    if (absl::EqualsIgnoreCase(known, word)) return;
  }
  synonyms.push_back(word);
}

// Fills in by hand the fields a stored answer would bring, including the normalised question. SQL,
// choices and template are left for the caller to set.
Candidate NewCandidate(int64_t id, int64_t source_id, const std::string& question) {
  Candidate candidate;
  candidate.stored.id = id;
  candidate.stored.source_id = source_id;
  candidate.stored.question = question;
  candidate.stored.question_norm = answer::NormaliseQuestion(question);
  candidate.stored.verified_by_name = "you";
  candidate.stored.status = "active";
  return candidate;
}

std::optional<answer::Choices> WithSource(const std::optional<answer::Choices>& choices,
                                          int64_t source_id) {
  if (!choices) return std::nullopt;
  // Works on a clone, so the caller's fix keeps its own source id.
  answer::Choices copy = choices->Clone();
  copy.source_id = source_id;
  return copy;
}

// The fix's question, or `given` when that is blank, trimmed. The result may be empty, which
// AddVerifiedCandidate refuses.
std::string QuestionOf(const Fix& fix, std::string_view given) {
  const std::string_view question = TrimSpace(fix.question).empty() ? given : fix.question;
  return std::string(TrimSpace(question));
}

void AddVerifiedCandidate(const Learner& learner, Matcher& after, int64_t source_id, const Fix& fix,
                          std::string_view given) {
  const std::string question = QuestionOf(fix, given);
  if (question.empty()) throw Fail("KS3-5002", "a verified answer needs its question");
  Candidate candidate = NewCandidate(kFixCandidateId, source_id, question);
  candidate.stored.sql = fix.sql;
  // SQL becomes a template only when there are both parameters and a query; otherwise it stays as
  // the fix gave it.
  if (!fix.params.empty() && !TrimSpace(fix.sql).empty()) {
    try {
      candidate.stored.sql = answer::MakeTemplate(fix.sql, fix.params);
    } catch (const answer::TemplateError& e) {
      throw Fail("KS3-2013", e.what());
    }
    candidate.stored.params = nlohmann::json(fix.params).dump();
    // The parameters are written to JSON and read back through the template reader, so `template_`
    // is built from the same text that `stored.params` holds.
    candidate.template_ = learner.services().templates->Read(candidate.stored.params);
  }
  candidate.choices = WithSource(fix.choices, source_id);
  after.AddCandidate(std::move(candidate));
}

// Changes the `after` matcher in place according to the kind of fix. It may throw partway, which
// is harmless to the source because the matcher belongs to the sandbox.
void ApplyFix(const Learner& learner, Matcher& after, int64_t source_id, const Fix& fix,
              std::string_view given) {
  answer::Vocab& vocab = *after.mutable_vocab();
  if (fix.kind == "rule") {
    if (!fix.rule || fix.rule->kind.empty()) {
      throw Fail("KS3-5002", "a rule needs its machine form (rule.kind \u2026)");
    }
    const std::string sentence =
        TrimSpace(fix.sentence).empty() ? RuleSentence(*fix.rule) : fix.sentence;
    vocab.rules.push_back({.id = kFixCandidateId, .sentence = sentence, .machine = *fix.rule});
  } else if (fix.kind == "word") {
    AddWord(vocab, fix);
  } else if (fix.kind == "measure" || fix.kind == "view") {
    ApplyDrafts(vocab, fix);
  } else if (fix.kind == "verified") {
    AddVerifiedCandidate(learner, after, source_id, fix, given);
    // Returns early because this fix has already added its candidate; falling through could add a
    // second one for the same question.
    return;
  } else {
    throw Fail("KS3-5002", "fix.kind is verified, rule, word, measure or view");
  }
  // This extra candidate carries choices and no SQL, so without choices there would be nothing to
  // add.
  if (fix.also_verified && fix.choices) {
    Candidate also = NewCandidate(kAlsoVerifiedId, source_id, QuestionOf(fix, given));
    also.choices = WithSource(fix.choices, source_id);
    after.AddCandidate(std::move(also));
  }
}

}  // namespace

void AddWord(answer::Vocab& vocab, const Fix& fix) {
  const std::string word(TrimSpace(fix.word));
  if (word.empty()) throw Fail("KS3-5002", "a word fix needs the word");
  // A measure id takes precedence: the table and column of the fix are then not looked at, and an
  // unknown id is an error, not a reason to try columns.
  if (fix.measure_id != 0) {
    for (answer::StoreMeasure& measure : vocab.measures) {
      if (measure.id != fix.measure_id) continue;
      AddSynonym(measure.synonyms, word);
      return;
    }
    throw Fail("KS3-2010", "no published business measure with that id on this source");
  }
  // If the fix names an unknown table, `named` is null, the loop passes over all tables and the
  // call ends in the error below.
  const answer::VTable* named = fix.table.empty() ? nullptr : vocab.Table(fix.table);
  for (answer::VTable& table : vocab.MutableTables()) {
    // Tables are matched by address, so `named` has to point into the same list that MutableTables
    // walks.
    if (!fix.table.empty() && &table != named) continue;
    const answer::VColumn* found = table.Column(fix.column);
    if (found == nullptr) continue;
    // Column gives read-only access, so its position is worked out and used on the mutable list: a
    // column found two places after the start is index 2.
    answer::VColumn& column = table.MutableColumns()[found - table.Columns().data()];
    AddSynonym(column.synonyms, word);
    column.from_dict = true;
    return;
  }
  throw Fail("KS3-2010", StrCat("no column ", fix.column, " in ",
                                fix.table.empty() ? std::string("this source") : fix.table));
}

Sandbox MakeSandbox(const Learner& learner, const Context& ctx, int64_t source_id, const Fix& fix,
                    std::string_view question) {
  // Two separately built matchers, so what ApplyFix does to `after` cannot show up in `before`. If
  // it throws, the unique_ptrs free both.
  Sandbox sandbox{.before = std::make_unique<Matcher>(learner, ctx, source_id, true),
                  .after = std::make_unique<Matcher>(learner, ctx, source_id, true)};
  ApplyFix(learner, *sandbox.after, source_id, fix, question);
  return sandbox;
}

}  // namespace ks::learn
