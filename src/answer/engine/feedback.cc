/*
 * Records what a person thinks of one of their own answers and, when they call it wrong, starts
 * its correction. Feedback first proves ownership through Owned and validates the input, then asks
 * the question again if a better reading was given, then stores the feedback row, and last opens
 * or updates a review item. The new answer comes before the row because the row names its id, and
 * the row comes before the review item because the item refers to the row.
 */
#include "answer/engine/feedback.h"

#include <string_view>

#include "access/visibility.h"
#include "answer/engine/alternatives.h"
#include "answer/engine/card.h"
#include "answer/engine/engine.h"
#include "base/errors.h"
#include "base/json.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "errcodes/error.h"
#include "store/feedback.h"
#include "store/review.h"
#include "store/sources.h"

namespace ks::answer {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kChipsId = "chips";
constexpr std::string_view kChipsLabel = "Changed with the chips";

// These two verdicts alone lead to a new answer, an expert request or a review item.
bool IsWrongVerdict(std::string_view verdict) {
  return verdict == "down" || verdict == "still_wrong";
}

// "withdraw" is missing on purpose: Feedback deals with it before this test.
bool IsKnownVerdict(std::string_view verdict) {
  return verdict == "up" || verdict == "looks_right" || IsWrongVerdict(verdict);
}

Json ChoicesJson(const Choices& choices) { return store::RawJson(choices.Json(), nullptr); }

// The reading the person offered as better: an offered alternative by id (the last when ids
// repeat), else choices changed with the chips, else none.
std::optional<Alternative> BetterReading(const std::vector<Alternative>& offered,
                                         const FeedbackIn& in) {
  // An alternative's id wins over changed choices when both are sent, and an id that is not on
  // offer fails even then.
  if (!in.alternative.empty()) {
    for (auto it = offered.rbegin(); it != offered.rend(); ++it) {
      if (it->id == in.alternative) return *it;
    }
    throw Fail("KS3-5002", "that alternative is no longer offered; open the alternatives again");
  }
  if (in.choices) {
    Alternative chips;
    chips.id = kChipsId;
    chips.label = kChipsLabel;
    chips.choices = *in.choices;
    return chips;
  }
  return std::nullopt;
}

// Throws unless an expert request stands on its own: a wrong verdict, no other remedy picked, and
// an answer that ran against a source.
void CheckExpert(const FeedbackIn& in, bool has_better, const store::Answer& answer) {
  if (!in.expert) return;
  if (!IsWrongVerdict(in.verdict)) {
    throw Fail("KS3-5002", "asking an expert goes with verdict down or still_wrong");
  }
  // has_better also covers choices changed with the chips, not just an offered alternative.
  if (has_better || in.none_of_these) {
    throw Fail("KS3-5002", "ask an expert, or pick an alternative: not both");
  }
  if (answer.status != "ok" || answer.source_id == 0) {
    throw Fail("KS3-5002",
               "an expert can be asked about an answer that ran; ask the question again first");
  }
}

// Every reading offered for the answer, as the feedback row keeps them.
std::string OfferedJson(const std::vector<Alternative>& offered) {
  Json list = Json::array();
  for (const Alternative& reading : offered) {
    list.push_back({{"id", reading.id},
                    {"label", reading.label},
                    {"headline", reading.headline},
                    {"choices", ChoicesJson(reading.choices)}});
  }
  return ks::ToJson(list);
}

// Whether stored choices read and name a table: the answer came from choices, not SQL alone.
bool ReadFromChoices(std::string_view stored) {
  try {
    return !ParseChoices(stored).table.empty();
  } catch (const std::exception&) {
    // Choices that do not read mean the answer came from SQL alone.
    return false;
  }
}

// The expert text is tested before the corrected one, but the two cannot compete, since
// CheckExpert refuses a request that has both.
std::string Message(bool desktop, std::string_view verdict, bool expert, bool better) {
  if (!IsWrongVerdict(verdict)) return "Thanks.";
  if (expert) {
    if (desktop) {
      return StrCat("Kept under Your corrections (Admin): write the right query there, and ",
                    brand::Current().product, " learns from it.");
    }
    return "Sent to your expert. Once they have written the right query you get the corrected "
           "answer, marked \u201cVerified by\u201d them; everyone else gets it after the safety "
           "check.";
  }
  if (better) {
    return desktop ? "Here is the corrected answer, in use for you now. It is marked \u201cNot "
                     "yet reviewed\u201d until you check it under Your corrections."
                   : "Here is the corrected answer. It is marked \u201cNot yet reviewed\u201d "
                     "until your admin approves it; then everyone gets it.";
  }
  return desktop ? "Thanks. It is kept under Your corrections (Admin): check it there to make it "
                   "a verified answer."
                 : "Thanks. Your admin will review this; once approved, everyone gets the "
                   "corrected answer.";
}

}  // namespace

// Loads an answer with its question for the person who asked it. A missing answer, another
// person's answer and a source they may not see all end in the same error, so the caller cannot
// tell which it was.
OwnedAnswer Owned(store::Store& store, const store::User& user, int64_t answer_id) {
  auto no_such = [] { return Fail("KS3-5004", "no such answer"); };
  OwnedAnswer owned;
  int64_t asked_by = 0;
  try {
    std::tie(owned.answer, asked_by) = store::AnswerById(store, answer_id);
  } catch (const NotFound&) {
    throw no_such();
  }
  // Id 0 is refused even when it matches: an answer stored under 0 would pass the first test for a
  // user with id 0, and the second stops it.
  if (asked_by != user.id || user.id == 0) throw no_such();
  owned.question = store::QuestionById(store, owned.answer.question_id);
  // With no source there is no visibility to check, so owning the answer is enough.
  if (owned.answer.source_id == 0) return owned;
  try {
    const store::Source source =
        store::FindSource(store, owned.answer.source_id, /*open_secrets=*/false);
    // Having asked once is not enough: access is tested on each call, so an answer is hidden once
    // its source is no longer visible to the person.
    if (access::CanSee(&user, &source)) return owned;
  } catch (const NotFound&) {
    // A deleted source hides its answers like any source the person may not see.
  }
  throw no_such();
}

Json Feedback(Engine& engine, const OfferedReadings& offered, const Context& ctx,
              const store::User& user, const std::string& session_key, int64_t answer_id,
              const FeedbackIn& in) {
  const EngineServices& services = engine.services();
  store::Store& store = *services.store;
  const OwnedAnswer owned = Owned(*services.store, user, answer_id);
  // Handled before the verdict check, which would refuse this word. The other fields of the input
  // are ignored.
  if (in.verdict == "withdraw") {
    store::WithdrawPraise(store, answer_id, user.id);
    return {{"withdrawn", true}};
  }
  if (!IsKnownVerdict(in.verdict)) {
    throw Fail("KS3-5002", "verdict is up, down, looks_right, still_wrong or withdraw");
  }
  std::string what_wrong;
  if (!in.problem.empty()) {
    const auto kind = ProblemKind(in.problem);
    if (!kind) throw Fail("KS3-5002", std::string(kProblemWords));
    what_wrong = *kind;
  }
  // Fetched once, so the reading picked and the list stored in the row come from the same offer.
  const OfferedReadings::List readings = offered.Get(answer_id);
  std::optional<Alternative> better = BetterReading(*readings, in);
  const bool wrong = IsWrongVerdict(in.verdict);
  if (!wrong) better.reset();  // checked, but praise asks nothing again
  CheckExpert(in, better.has_value(), owned.answer);

  Json result = Json::object();
  std::optional<Card> corrected;
  // Runs before anything is written here: if Ask throws, no feedback row or review item is left
  // behind. It goes through Ask like a typed question, with the better choices in place of reading
  // the text, and hangs the new answer under the old one.
  if (wrong && better) {
    Request again{.user = user,
                  .session_key = session_key,
                  .question = owned.question.text,
                  .source_id = owned.answer.source_id,
                  .choices = better->choices,
                  .asked_by = "fix",
                  .conversation_id = owned.question.conversation_id,
                  .question_id = owned.question.id,
                  .parent_answer_id = owned.answer.id,
                  .not_reviewed = true};
    corrected = engine.Ask(ctx, again);
  }

  // Stays an empty object when nothing was picked, for example on plain praise or on a wrong
  // verdict with no remedy.
  Json picked = Json::object();
  if (corrected) {
    picked = {{"id", better->id},
              {"label", better->label},
              {"choices", ChoicesJson(better->choices)},
              {"answer_id", corrected->answer_id}};
  } else if (in.none_of_these) {
    picked = {{"none_of_these", true}};
  } else if (in.expert) {
    picked = {{"expert", true}};
  }
  store::Feedback row{.answer_id = answer_id,
                      .user_id = user.id,
                      .verdict = in.verdict,
                      .what_wrong = what_wrong,
                      .picked = ks::ToJson(picked),
                      .alternatives = OfferedJson(*readings),
                      .comment = in.comment};
  // The row's id is used from here on, in the result and in the review item, so the insert has to
  // come first.
  store::AddFeedback(store, row);
  result["feedback_id"] = row.id;
  result["message"] = Message(services.desktop, in.verdict, in.expert, corrected.has_value());
  if (corrected) result["answer"] = ToJson(*corrected);
  // Praise ends here with its row stored; only wrong verdicts go on to review.
  if (!wrong) return result;

  // tapped holds what the person said, assumed what the answer had taken the question to mean, and
  // fix the corrected reading, which stays empty without a new answer.
  Json tapped = {{"verdict", in.verdict},
                 {"problem", in.problem},
                 {"none_of_these", in.none_of_these},
                 {"comment", in.comment}};
  if (in.expert) tapped["expert"] = true;
  if (corrected) tapped["picked"] = better->label;
  Json assumed = {{"question", owned.question.text},
                  {"headline", owned.answer.headline},
                  {"choices", store::RawJson(owned.answer.choices, nullptr)},
                  {"sql", owned.answer.sql},
                  {"answer_id", owned.answer.id}};
  // An expert request also carries how many rows came back, whether choices or SQL made the
  // answer, and who asked.
  if (in.expert) {
    assumed["row_count"] = owned.answer.row_count;
    assumed["read_by"] = ReadFromChoices(owned.answer.choices) ? "choices" : "sql";
    assumed["asked_by"] = user.id;
  }
  Json fix = Json::object();
  if (corrected) {
    fix = {{"kind", "choices"},
           {"choices", ChoicesJson(better->choices)},
           {"answer_id", corrected->answer_id},
           {"headline", corrected->headline}};
  }
  const std::string kind = in.expert ? "expert" : "correction";

  // While an item for this answer and person is still waiting, another wrong verdict updates it
  // instead of adding a second one.
  if (auto waiting = store::WaitingReviewForFix(store, answer_id, user.id)) {
    Json earlier = store::RawJson(waiting->tapped, Json::object());
    // Only one step back is kept. After verdicts A, B and C the item holds C with B as its earlier
    // one, and A is gone; without the erase each verdict would nest all those before it. The type
    // test is needed because erasing by key throws on JSON that is not an object.
    if (earlier.is_object()) earlier.erase("earlier");
    tapped["earlier"] = std::move(earlier);
    // assumed is not passed on this path; an expert request hands over just the asker's id as a
    // patch.
    const Json patch = in.expert ? Json{{"asked_by", user.id}} : Json::object();
    store::RetapReviewItem(store, waiting->id, row.id, kind, ks::ToJson(tapped), ks::ToJson(fix),
                           ks::ToJson(patch));
    result["review_item_id"] = waiting->id;
    return result;
  }
  store::ReviewItem item{.feedback_id = row.id,
                         .answer_id = answer_id,
                         .source_id = owned.answer.source_id,
                         .tapped = ks::ToJson(tapped),
                         .assumed = ks::ToJson(assumed),
                         .fix = ks::ToJson(fix),
                         .kind = kind};
  store::AddReviewItem(store, item);
  result["review_item_id"] = item.id;
  return result;
}

}  // namespace ks::answer
