// Publishing a fix's drafts: checked first (queries), then stored in the caller's transaction.
#include <absl/strings/match.h>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "errcodes/error.h"
#include "learn/drafts.h"
#include "learn/learner.h"

namespace ks::learn {
namespace {

// The description stored for a measure whose draft has a blank one.
constexpr char kFromExpert[] = "From an expert's query.";

// Refuses a measure whose name a measure of the source has, unless that one is retired.
void RefuseTakenName(store::Store& store, int64_t source_id, const std::string& name) {
  // Only the stored name is trimmed here, so `name` must arrive trimmed. Case is ignored: a stored
  // " revenue " blocks "Revenue", while a retired measure's name may be used again.
  for (const store::Measure& measure : store::Measures(store, source_id, false)) {
    if (absl::EqualsIgnoreCase(ToAbsl(TrimSpace(measure.name)), name) &&
        measure.status != "retired") {
      throw Fail("KS3-5002", "a business measure is already called \u201c" + name +
                                 "\u201d: give this one another name");
    }
  }
}

}  // namespace

ReadyDrafts PrepareDrafts(const Learner& learner, const Context& ctx, const store::User& user,
                          int64_t source_id, const Fix& fix) {
  const answer::OpenedSource opened = learner.services().source_for(ctx, user, source_id);
  ReadyDrafts ready;
  if (fix.view) ready.view = ViewDraftFromJson(*fix.view);
  if (fix.measure) ready.measure = MeasureDraftFromJson(*fix.measure);
  if (!ready.view && !ready.measure) {
    throw Fail("KS3-5002", "a measure fix needs its measure, a view fix its view");
  }
  // Completes `ready.view` in place, so the SQL, columns and samples that get stored are the
  // checked ones. It has to precede the measure's check, which may read the view's columns.
  if (ready.view) CheckView(learner, ctx, user, opened, *ready.view);
  if (!ready.measure) return ready;
  // Both a failing expression and something not found become KS3-2010 with the original attached
  // as cause. Other exception types leave unchanged.
  try {
    CheckMeasure(learner, ctx, user, opened, *ready.measure, ready.view ? &*ready.view : nullptr);
  } catch (const InvalidArgument& e) {
    throw Fail("KS3-2010", e.what()).WithCause(std::current_exception());
  } catch (const NotFound& e) {
    throw Fail("KS3-2010", e.what()).WithCause(std::current_exception());
  }
  RefuseTakenName(*learner.services().store, source_id,
                  std::string(TrimSpace(ready.measure->name)));
  return ready;
}

// Neither commits nor rolls back: when the measure fails after the view was written, the caller
// must abandon the transaction to undo the view.
StoredDrafts PublishDraftsOn(store::Conn& conn, std::string_view now, const store::User& user,
                             int64_t source_id, int64_t review_id, const ReadyDrafts& drafts) {
  StoredDrafts stored;
  if (drafts.view) {
    const ViewDraft& draft = *drafts.view;
    // Not const, because the id is read back from it after the insert.
    store::SavedView view{.source_id = source_id,
                          .name = std::string(TrimSpace(draft.name)),
                          .ref = draft.Ref(),
                          .sql = draft.sql,
                          .columns = draft.columns,
                          .samples = draft.samples,
                          .description = draft.description,
                          .synonyms = draft.synonyms,
                          .created_by = user.id,
                          .from_review_id = review_id};
    try {
      store::AddSavedViewOn(conn, now, view);
    } catch (const AlreadyExists&) {
      // Gives the store's clash the same code that ApplyDrafts uses for a reference already taken.
      throw Fail("KS3-3016", "a saved view is already called \u201c" + draft.name + "\u201d");
    }
    stored.view_id = view.id;
    stored.target = view.name;
  }
  if (drafts.measure) {
    const MeasureDraft& draft = *drafts.measure;
    // Trimmed before the test for empty, so a description of spaces alone also gets the default
    // text.
    const std::string description(TrimSpace(draft.description));
    stored.measure_id = store::PutMeasureOn(
        conn, now, user.id,
        store::Measure{.source_id = source_id,
                       .name = std::string(TrimSpace(draft.name)),
                       .expression = draft.expression,
                       .table_ref = draft.table,
                       .description = description.empty() ? kFromExpert : description,
                       .format = draft.format.empty() ? "number" : draft.format,
                       .currency = draft.currency,
                       .synonyms = draft.synonyms,
                       .status = "published"});
    // The view's name has priority: view "Orders" with measure "Revenue" gives "Orders", and the
    // measure alone gives "Revenue".
    if (stored.target.empty()) stored.target = draft.name;
  }
  return stored;
}

}  // namespace ks::learn
