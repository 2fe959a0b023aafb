// The service's construction and the saved-answer operations.
#include "boards/service.h"

#include "access/visibility.h"
#include "answer/engine/engine.h"
#include "answer/engine/feedback.h"
#include "answer/question_compare.h"
#include "base/errors.h"
#include "base/text.h"
#include "boards/sources.h"
#include "errcodes/error.h"
#include "store/saved_answers.h"

namespace ks::boards {
namespace {

constexpr char kNoSuchSaved[] = "no such saved answer";

}  // namespace

// The references are bound from deps_, not from the moved-from parameter, which relies on deps_
// being declared first in the class. Both pointers are dereferenced here, so neither may be null.
// The registry belongs to this service, so previews cancel only those started through it.
Service::Service(ServiceDeps deps)
    : deps_(std::move(deps)),
      store_(*deps_.store),
      engine_(*deps_.engine),
      previews_(std::make_shared<PreviewRegistry>()) {}

// Copies what is needed to run the answer again, either its choices or its SQL, and returns the
// existing record when the same thing was saved before.
store::SavedAnswer Service::Save(const Context& /*ctx*/, const store::User& user, int64_t answer_id,
                                 const std::string& title) {
  const answer::OwnedAnswer owned = answer::Owned(store_, user, answer_id);
  if (owned.answer.status != "ok") {
    throw Fail("KS3-5002", "only an answer that ran can be saved");
  }
  store::SavedAnswer saved{.user_id = user.id,
                           .answer_id = answer_id,
                           .source_id = owned.answer.source_id,
                           .question = owned.question.text,
                           .choices = "{}",
                           .chart = owned.answer.chart};
  saved.title = std::string(TrimSpace(title));
  if (saved.title.empty()) {
    // A blank title falls back to the first line of the question, or of the headline when the
    // question is blank too.
    saved.title = FirstLine(FirstNonEmpty({owned.question.text, owned.answer.headline}));
  }
  if (std::optional<answer::Choices> choices = answer::ChoicesFromJSON(owned.answer.choices)) {
    // Choices are written out afresh rather than copied as stored, so the comparison below sees
    // the writer's own form. SQL is kept only when the choices do not read.
    saved.choices = choices->Json();
  } else {
    saved.sql = owned.answer.sql;
  }
  try {
    // The title takes no part in the comparison: saving the same answer again under a new title
    // returns the earlier record, and the new title is not used.
    return store::SameSaved(store_, user.id, saved.source_id, saved.question, saved.sql,
                            saved.choices);
  } catch (const NotFound&) {
    // Not saved before: store it below.
  }
  store::AddSaved(store_, saved);
  return saved;
}

// Access is worked out at each viewing, not at saving. If the user can no longer use the source,
// the entry is still listed, but without the source's name and not marked as runnable.
SavedView Service::SavedViewOf(const store::User& user, const store::SavedAnswer& saved) {
  SavedView view{.saved = saved};
  if (std::optional<store::Source> source = UsableSource(store_, user, saved.source_id)) {
    view.source_name = source->name;
    view.can_run = true;
  }
  // Clears the SQL in the view's copy only; the saved record keeps it for RunSaved.
  if (!access::SeesSql(&user)) view.saved.sql.clear();
  return view;
}

// OneSaved and RunSaved fetch through here, so they need no owner check of their own.
store::SavedAnswer Service::OwnSaved(const store::User& user, int64_t id) {
  try {
    store::SavedAnswer saved = store::Saved(store_, id);
    if (saved.user_id == user.id) return saved;
  } catch (const NotFound&) {
    // Told apart from another person's saved answer by nobody: both answer the same below.
  }
  throw Fail("KS3-5004", kNoSuchSaved);
}

std::vector<SavedView> Service::Saved(const Context& /*ctx*/, const store::User& user) {
  std::vector<SavedView> out;
  for (const store::SavedAnswer& saved : store::SavedList(store_, user.id)) {
    out.push_back(SavedViewOf(user, saved));
  }
  return out;
}

SavedView Service::OneSaved(const Context& /*ctx*/, const store::User& user, int64_t id) {
  return SavedViewOf(user, OwnSaved(user, id));
}

// The owner's id goes to the store along with the record's id, in place of a lookup through
// OwnSaved. DeleteSaved works the same way.
void Service::Rename(const Context& /*ctx*/, const store::User& user, int64_t id,
                     const std::string& title) {
  const std::string_view trimmed = TrimSpace(title);
  if (trimmed.empty()) throw Fail("KS3-5002", "the name is empty");
  try {
    store::RenameSaved(store_, id, user.id, trimmed);
  } catch (const NotFound&) {
    throw Fail("KS3-5004", kNoSuchSaved);
  }
}

void Service::DeleteSaved(const Context& /*ctx*/, const store::User& user, int64_t id) {
  try {
    store::DeleteSaved(store_, id, user.id);
  } catch (const NotFound&) {
    throw Fail("KS3-5004", kNoSuchSaved);
  }
}

// Asks the saved question anew through the engine as this user, so the result is a fresh card and
// not the one that was saved.
answer::Card Service::RunSaved(const Context& ctx, const store::User& user,
                               const std::string& session_key, int64_t id,
                               int64_t conversation_id) {
  const store::SavedAnswer saved = OwnSaved(user, id);
  answer::Request request{.user = user,
                          .session_key = session_key,
                          .question = saved.question,
                          .source_id = saved.source_id,
                          .asked_by = "saved",
                          .conversation_id = conversation_id};
  // Exactly one of choices and SQL is set on the request. Choices are tried first, and a record
  // with neither is refused before the engine is called.
  if (std::optional<answer::Choices> choices = answer::ChoicesFromJSON(saved.choices)) {
    request.choices = std::move(choices);
  } else if (TrimSpace(saved.sql).empty()) {
    throw Fail("KS3-5002", "nothing to run");
  } else {
    request.sql = saved.sql;
  }
  return engine_.Ask(ctx, request);
}

}  // namespace ks::boards
