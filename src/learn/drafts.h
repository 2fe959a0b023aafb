// File: learn/drafts.h
//
// Business-measure and saved-view drafts inside a fix: adding them to a vocabulary (to try a
// fix, or to replay it), checking that they run on the source, and publishing them. A
// measure's expression must run on the source; a view's query must run and give every column
// its own name. Every query goes through the learner's `run_query` (the source's gate or
// guard) under the result-area key "expert-check", and its kept result is dropped.
//
// Publishing is split so that it can share the one transaction of a publication: the checks
// (which run queries) come first, then the writes on the caller's connection, then the audit
// entries once committed. A failure anywhere before the commit stores nothing.
//
// Functions of a learner; no state of their own, safe from any thread.
//
// Example:
//   ViewDraft draft = *ViewDraftFromJson(*fix.view);
//   CheckView(learner, ctx, user, opened, draft);   // throws "KS3-3015: ..." when it cannot be
//   used
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "answer/assembly/source_road.h"
#include "answer/vocab.h"
#include "base/context.h"
#include "learn/fix.h"
#include "learn/proposal.h"
#include "store/rules_measures.h"
#include "store/saved_views.h"
#include "store/store.h"
#include "store/users.h"

namespace ks::learn {

class Learner;

// The result-area key of the checks' probe and sample queries.
inline constexpr char kExpertCheckKey[] = "expert-check";
// Text columns of a view sampled at most, and distinct values a sampled column may have.
inline constexpr int kViewSampledColumns = 12;
inline constexpr int kViewSampleValues = 50;

// Adds the fix's view draft (first, so that a measure of the new view finds its table) and its
// measure draft to `vocab` as published ones, the measure with id kDraftMeasureId. Coded errors:
// "KS3-3015" for a view whose name is refused or that was never checked, "KS3-3016" for a
// reference the vocabulary already has, "KS3-5002" for a measure without name or expression or
// a fix with neither draft, "KS3-2010" for a measure on an unknown table.
void ApplyDrafts(answer::Vocab& vocab, const Fix& fix);

// Runs the measure's expression once over its table (the view draft's, when given) as `user`.
// Throws InvalidArgument "the measure's expression does not run here (<code>): <reason>" when
// the source refuses or fails it; the vocabulary's errors (a missing table) pass through.
void CheckMeasure(const Learner& learner, const Context& ctx, const store::User& user,
                  const answer::OpenedSource& opened, const MeasureDraft& measure,
                  const ViewDraft* view);

// Checks a view draft and completes it: its cleaned SQL, its columns as the source gives them
// and samples of up to kViewSampledColumns text columns that are not personal (run as the
// system user; a column with more than kViewSampleValues values gets none). "KS3-3015" for a
// refused name or query, a query that does not run, or a column without a name of its own;
// other coded errors of the run pass through.
void CheckView(const Learner& learner, const Context& ctx, const store::User& user,
               const answer::OpenedSource& opened, ViewDraft& draft);

// A fix's drafts checked and ready to store.
struct ReadyDrafts {
  std::optional<ViewDraft> view;  // checked again: cleaned SQL, columns, samples
  std::optional<MeasureDraft> measure;
};

// Checks the drafts of a "view" or "measure" fix of source `source_id` for publishing, before
// anything is written. "KS3-2010" (the failure's text as detail) for a measure that does not
// run, "KS3-5002" for a measure named like one not retired, the view's check errors as they
// are; the source's errors pass through.
ReadyDrafts PrepareDrafts(const Learner& learner, const Context& ctx, const store::User& user,
                          int64_t source_id, const Fix& fix);

// What storing the drafts made.
struct StoredDrafts {
  int64_t view_id = 0;
  int64_t measure_id = 0;
  std::string target;  // the view's name, else the measure's
};

// Stores the view (through the saved views' store) and then the measure inside the caller's
// transaction on `conn`. "KS3-3016" when a published view of the source has the reference;
// store errors pass through. REQUIRES: `conn` holds a write transaction.
StoredDrafts PublishDraftsOn(store::Conn& conn, std::string_view now, const store::User& user,
                             int64_t source_id, int64_t review_id, const ReadyDrafts& drafts);

// The choices with every draft measure (kDraftMeasureId) given the published id.
answer::Choices WithMeasureId(const answer::Choices& choices, int64_t measure_id);

}  // namespace ks::learn
