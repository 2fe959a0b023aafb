/*
 * Turns an expert's query on a review item into fixes and shows what each would answer. Proposals
 * gets candidates from ProposeFixes, shapes each with FixOf and tries it with TryFix; ExpertTry
 * does the same for one fix handed in by the caller. TryFix compares the fix's result with the
 * expert's and records a failure in the view, so one bad fix does not stop the rest. RunFix also
 * writes the checked view draft back into the view it is given.
 */
#include "learn/expert_fixes.h"

#include "answer/check.h"
#include "answer/engine/histogram_writer.h"
#include "answer/question_compare.h"
#include "base/text.h"
#include "errcodes/error.h"
#include "learn/drafts.h"
#include "learn/propose.h"

namespace ks::learn {
namespace {

// Goes through text to change the ordered JSON type into the plain one; the order of the keys is
// not kept.
nlohmann::json AsJson(const nlohmann::ordered_json& json) {
  return nlohmann::json::parse(json.dump());
}

// The pointer refers into `assumed` and is valid only while that value lives. Anything but an
// object gives null, including the discarded value of a failed parse.
const nlohmann::json* AssumedField(const nlohmann::json& assumed, const char* key) {
  if (!assumed.is_object()) return nullptr;
  auto it = assumed.find(key);
  return it == assumed.end() ? nullptr : &*it;
}

std::string AssumedQuestion(const store::ReviewDetail& item) {
  // Parses without exceptions: malformed text gives a discarded value, which ends as an empty
  // question.
  const nlohmann::json assumed = nlohmann::json::parse(item.item.assumed, nullptr, false);
  const nlohmann::json* question = AssumedField(assumed, "question");
  return question != nullptr && question->is_string() ? question->get<std::string>() : "";
}

std::optional<answer::Choices> AssumedChoices(const store::ReviewDetail& item) {
  const nlohmann::json assumed = nlohmann::json::parse(item.item.assumed, nullptr, false);
  const nlohmann::json* choices = AssumedField(assumed, "choices");
  if (choices == nullptr || choices->is_null()) return std::nullopt;
  // The choices may be stored as a JSON object or as a string holding JSON text; both reach the
  // parser as text.
  return answer::ChoicesFromJSON(choices->is_string() ? choices->get<std::string>()
                                                      : choices->dump());
}

// The error text of a failed run of the fix's query.
std::string RunErrorText(std::exception_ptr failure) {
  const Error error = answer::QueryError(failure);
  return std::string(error.id()) + ": " +
         (error.detail().empty() ? std::string(error.meaning()) : error.detail());
}

// Checks the fix's drafts and runs its choices; the effect, or throws why it cannot work.
ResultView RunFix(const Learner& learner, const Context& ctx, const store::User& user,
                  const std::string& session_key, const answer::OpenedSource& opened,
                  ProposalView& view) {
  // A reference, so the changes below reach the caller's view.
  Fix& fix = view.fix;
  std::optional<ViewDraft> draft = fix.view ? ViewDraftFromJson(*fix.view) : std::nullopt;
  if (draft) {
    CheckView(learner, ctx, user, opened, *draft);
    view.proposal.view = *draft;
    // ApplyDrafts parses `fix.view` again further down and refuses a view without columns, so the
    // completed draft has to be written back first.
    fix.view = AsJson(ToJson(*draft));
  }
  if (fix.measure) {
    if (const std::optional<MeasureDraft> measure = MeasureDraftFromJson(*fix.measure)) {
      CheckMeasure(learner, ctx, user, opened, *measure, draft ? &*draft : nullptr);
    }
  }
  // Fixes that carry SQL are settled in TryFix and do not get here, so what remains needs choices
  // to build a query from.
  if (!fix.choices) throw InvalidArgument("this fix does not read the question by itself");
  const LearnerServices& services = learner.services();
  // A local vocabulary, so the drafts added to it exist for this try only.
  answer::Vocab vocab = services.vocab_for(ctx, opened.stored.id);
  if (fix.view || fix.measure) ApplyDrafts(vocab, fix);
  // Works on a clone, leaving the fix's own choices as they were for the reply.
  answer::Choices choices = fix.choices->Clone();
  const answer::Calendar calendar = services.calendar(ctx);
  if (std::optional<answer::Invalid> invalid = answer::Check(vocab, choices, calendar)) {
    throw *invalid;
  }
  const std::string sql = answer::GenerateAny(choices, vocab, calendar).sql;
  try {
    return RunView(learner, ctx, user, session_key, opened, sql);
  } catch (...) {
    // Every failure of the run is shown as the fix's error, in its coded form.
    throw InvalidArgument(RunErrorText(std::current_exception()));
  }
}

}  // namespace

// "same" is always written, while "effect" and "error" appear only when there is one.
nlohmann::ordered_json ToJson(const ProposalView& view) {
  nlohmann::ordered_json json = ToJson(view.proposal);
  json["fix"] = FixToJson(view.fix);
  if (view.effect) json["effect"] = ToJson(*view.effect);
  json["same"] = view.same;
  if (!view.error.empty()) json["error"] = view.error;
  return json;
}

// Maps a proposal to what would be stored. Rules, views and measures keep their kind and also ask
// for a verified answer; a "reading" becomes a verified answer that keeps its choices.
Fix FixOf(std::string_view question, const Proposal& proposal) {
  Fix fix{.kind = proposal.kind, .question = std::string(question), .choices = proposal.choices};
  if (proposal.kind == "rule") {
    fix.rule = proposal.rule;
    if (proposal.rule) fix.sentence = RuleSentence(*proposal.rule);
    fix.also_verified = true;
  } else if (proposal.kind == "view" || proposal.kind == "measure") {
    // A measure proposal that also has a view does not pass the view on, while a view proposal may
    // bring a measure along.
    if (proposal.view && proposal.kind == "view") fix.view = AsJson(ToJson(*proposal.view));
    if (proposal.measure) fix.measure = AsJson(ToJson(*proposal.measure));
    fix.also_verified = true;
  } else if (proposal.kind == "reading") {
    fix.kind = "verified";
  } else {
    fix.kind = "verified";
    // The remaining kinds answer by SQL, so the copied choices are dropped. Only suggested
    // placeholders become parameters: one suggested out of three gives one.
    fix.choices.reset();
    fix.sql = proposal.sql;
    for (const answer::Placeholder& part : proposal.placeholders) {
      if (part.suggested) fix.params.push_back(part);
    }
  }
  return fix;
}

void TryFix(const Learner& learner, const Context& ctx, const store::User& user,
            const std::string& session_key, const answer::OpenedSource& opened, ProposalView& view,
            const std::optional<ResultView>& expert) {
  // A verified fix with SQL runs nothing here and takes the expert's result as its effect. SQL of
  // blanks alone does not count and goes on to RunFix.
  if (view.fix.kind == "verified" && !TrimSpace(view.fix.sql).empty()) {
    view.effect = expert;
    view.same = true;
    return;
  }
  try {
    view.effect = RunFix(learner, ctx, user, session_key, opened, view);
  } catch (const std::exception& e) {
    // Whatever stops a fix is shown with it; the other proposals are still tried.
    view.error = e.what();
    return;
  }
  // Without an expert result there is nothing to compare with, so the fix is not marked the same.
  view.same = expert.has_value() && SameViews(*expert, *view.effect);
}

std::vector<ProposalView> Proposals(const Learner& learner, const Context& ctx,
                                    const store::User& user, const std::string& session_key,
                                    const answer::OpenedSource& opened,
                                    const store::ReviewDetail& item, const std::string& sql,
                                    const ResultView& expert) {
  const LearnerServices& services = learner.services();
  answer::Vocab vocab;
  try {
    vocab = services.vocab_for(ctx, opened.stored.id);
  } catch (const std::exception&) {
    return {};  // No vocabulary, nothing to propose: the expert's run still stands.
  }
  const std::string question = AssumedQuestion(item);
  // General fixes that match the expert's result come first, and both groups keep the proposed
  // order. If A is general but differs, B is general and matches, and C matches but is not
  // general, the result is B, A, C.
  std::vector<ProposalView> general_same;
  std::vector<ProposalView> others;
  for (const Proposal& proposal :
       ProposeFixes(vocab, services.calendar(ctx), question, AssumedChoices(item), sql)) {
    ProposalView view{.proposal = proposal, .fix = FixOf(question, proposal)};
    TryFix(learner, ctx, user, session_key, opened, view, expert);
    (view.proposal.general && view.same ? general_same : others).push_back(std::move(view));
  }
  for (ProposalView& view : others) general_same.push_back(std::move(view));
  return general_same;
}

ProposalView ExpertTry(const Learner& learner, const Context& ctx, const store::User& user,
                       const std::string& session_key, int64_t review_id, Fix fix) {
  const auto [item, state] = ExpertItem(learner, ctx, review_id);
  if (state.sql.empty()) throw Fail("KS3-5002", "run the query first");
  const answer::OpenedSource opened = learner.services().source_for(ctx, user, item.item.source_id);
  std::optional<ResultView> expert;
  try {
    // Runs the recorded query again, so both results of the comparison are read during this call.
    expert = RunView(learner, ctx, user, session_key, opened, state.sql);
  } catch (...) {
    // The expert's own query failing now is the call's failure, in its coded form.
    throw answer::QueryError(std::current_exception());
  }
  // A blank question falls back to the one assumed for the review item.
  if (TrimSpace(fix.question).empty()) fix.question = AssumedQuestion(item);
  // Members are initialised in order, so `fix.kind` is copied before `fix` is moved away;
  // `proposal` must stay ahead of `fix`.
  ProposalView view{.proposal = Proposal{.kind = fix.kind}, .fix = std::move(fix)};
  TryFix(learner, ctx, user, session_key, opened, view, expert);
  return view;
}

}  // namespace ks::learn
