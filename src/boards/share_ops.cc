// Share links: making one (the token is shown once; only its digest is stored), listing the
// links a person gave or received, and opening one.
#include <absl/strings/escaping.h>

#include "access/visibility.h"
#include "answer/engine/feedback.h"
#include "answer/question_compare.h"
#include "base/clock.h"
#include "base/errors.h"
#include "base/text.h"
#include "boards/service.h"
#include "boards/sources.h"
#include "errcodes/error.h"
#include "store/boards.h"
#include "store/conversations.h"
#include "store/random.h"
#include "store/roles.h"
#include "store/saved_answers.h"

namespace ks::boards {
namespace {

using Json = nlohmann::ordered_json;

// 24 bytes divide evenly into groups of three, so the token comes out as 32 base64 characters with
// nothing left over to pad.
constexpr size_t kTokenBytes = 24;
constexpr int64_t kMaxDays = 365;

// Every link that will not open answers alike, so that nobody learns why.
[[noreturn]] void InvalidLink() {
  throw Fail("KS3-5004", "this link is not valid, was withdrawn, or is not for you");
}

// FirstNonEmpty trims and skips blank text, so a display name made only of spaces falls back to
// the username.
std::string NameOf(const store::User& user) {
  return FirstNonEmpty({user.display_name, user.username});
}

// The title of a shared item; nothing when the item can no longer be read.
std::optional<std::string> ItemTitle(store::Store& store, const store::Share& share) {
  // Both a deleted item and a kind outside these three end in nullopt, which Describe turns into
  // the state "gone". The inner catch keeps a missing question from counting as a missing answer.
  try {
    if (share.kind == "answer") {
      const store::Answer answer = store::AnswerById(store, share.item_id).first;
      std::string question;
      try {
        question = store::QuestionById(store, answer.question_id).text;
      } catch (const NotFound&) {
        // A question gone leaves the headline as the title.
      }
      return FirstNonEmpty({question, answer.headline});
    }
    if (share.kind == "saved_answer") {
      const store::SavedAnswer saved = store::Saved(store, share.item_id);
      return FirstNonEmpty({saved.title, saved.question});
    }
    if (share.kind == "board") return store::BoardByID(store, share.item_id).name;
  } catch (const NotFound&) {
    // The item was deleted: the link is listed as gone.
  }
  return std::nullopt;
}

// The stored choices written again when they read: the opener can then run the question.
void FillChoices(std::string_view raw, Opened& opened) {
  // The JSON is rebuilt from the parsed choices, never copied from the raw text. Passing false to
  // parse makes bad JSON come back as a discarded value instead of an exception; it is then reset
  // to null so that ToJson leaves the key out. When the raw text does not read, `opened` is not
  // touched.
  if (std::optional<answer::Choices> choices = answer::ChoicesFromJSON(raw)) {
    opened.choices = Json::parse(choices->Json(), nullptr, false);
    opened.runnable = !opened.choices.is_discarded();
    if (!opened.runnable) opened.choices = nullptr;
  }
}

}  // namespace

std::string HashToken(std::string_view token) { return store::HashToken(token); }

std::string ShareState(const store::Share& share, absl::Time now) {
  // Withdrawal is tested first, so a link both withdrawn and past its date reads "withdrawn". The
  // comparison is strict: at the exact instant of expires_at the link is still active.
  if (share.revoked_at) return "withdrawn";
  if (share.expires_at && now > *share.expires_at) return "expired";
  return "active";
}

Json ToJson(const Created& created) {
  Json out = store::ToJson(created.share);
  out["token"] = created.token;
  out["url"] = created.url;
  return out;
}

Json ToJson(const MyShare& share) {
  Json out = store::ToJson(share.share);
  out["title"] = share.title;
  out["to_name"] = share.to_name;
  out["state"] = share.state;
  return out;
}

Json ToJson(const Opened& opened) {
  Json out = {{"share", store::ToJson(opened.share)}, {"kind", opened.share.kind}};
  // Empty fields are left out, so a reader must treat a missing key as nothing to show. A board
  // link, for one, carries no source_id because OpenShare sets none for it. "runnable" is written
  // in every case.
  if (!opened.question.empty()) out["question"] = opened.question;
  if (!opened.headline.empty()) out["headline"] = opened.headline;
  if (!opened.title.empty()) out["title"] = opened.title;
  if (opened.source_id != 0) out["source_id"] = opened.source_id;
  if (!opened.source.empty()) out["source"] = opened.source;
  if (!opened.choices.is_null()) out["choices"] = opened.choices;
  out["runnable"] = opened.runnable;
  if (!opened.chart.is_null()) out["chart"] = opened.chart;
  if (opened.board) out["board"] = ToJson(*opened.board);
  return out;
}

Created Service::Share(const Context& /*ctx*/, const store::User& user, const ShareIn& in) {
  // Every refusal comes before the token is made and the share stored, so a refused request leaves
  // no row behind.
  if (in.expires_in_days < 0 || in.expires_in_days > kMaxDays) {
    throw Fail("KS3-5002", "a link expires after 1 to 365 days, or 0 for never (until withdrawn)")
        .WithExtra("field", "expires_in_days");
  }
  // Stays 0 for a board, which has no single source; the source check below is then skipped and
  // SeenBoard is the check that applies.
  int64_t source_id = 0;
  if (in.kind == "board") {
    SeenBoard(user, in.item_id);
  } else if (in.kind == "answer") {
    const answer::OwnedAnswer owned = answer::Owned(store_, user, in.item_id);
    if (owned.answer.status != "ok")
      throw Fail("KS3-5002", "only an answer that ran can be shared");
    source_id = owned.answer.source_id;
  } else if (in.kind == "saved_answer") {
    source_id = OwnSaved(user, in.item_id).source_id;
  } else {
    throw Fail("KS3-5002", "kind is answer, saved_answer or board");
  }
  if (source_id != 0 && !UsableSource(store_, user, source_id)) throw Fail("KS3-3001");
  // A receiver of 0 makes a link that OpenShare does not tie to one person.
  if (in.to_user_id != 0) {
    std::optional<store::User> to;
    try {
      to = store::FindUser(store_, in.to_user_id);
    } catch (const NotFound&) {
      // Answered with the unknown-user error below.
    }
    // A missing receiver and a disabled one get the same error.
    if (!to || to->disabled) throw Fail("KS3-1009");
  }
  const std::string token = absl::WebSafeBase64Escape(store::RandomBytes(kTokenBytes));
  store::Share share{.kind = in.kind,
                     .item_id = in.item_id,
                     .from_user = user.id,
                     .to_user = in.to_user_id,
                     .note = std::string(TrimSpace(in.note))};
  if (in.expires_in_days > 0) {
    // Days are counted as 24 hours from now, not as calendar days: 7 days is exactly 168 hours.
    // With 0 days expires_at stays unset and ShareState never calls the link expired.
    share.expires_at = store_.clock().Now() + absl::Hours(24 * in.expires_in_days);
  }
  // The store is handed the digest, while the token itself goes out only in the return value
  // below. Open must hash with the same function, or no link would be found.
  store::AddShare(store_, share, HashToken(token));
  share.from_name = NameOf(user);
  return {.share = std::move(share), .token = token, .url = "/s/" + token};
}

std::vector<MyShare> Service::Describe(const std::vector<store::Share>& shares) {
  // One reading of the clock serves the whole list, so two links with the same expiry cannot show
  // different states.
  const absl::Time now = store_.clock().Now();
  std::map<int64_t, std::string> receivers;
  std::vector<MyShare> out;
  for (const store::Share& share : shares) {
    MyShare mine{.share = share, .state = ShareState(share, now)};
    if (std::optional<std::string> title = ItemTitle(store_, share)) {
      mine.title = std::move(*title);
    } else if (mine.state == "active") {
      // Only an active link becomes "gone"; a withdrawn or expired link to a deleted item keeps
      // its own state.
      mine.state = "gone";
    }
    if (share.to_user != 0) {
      // Each receiver is looked up once per call. try_emplace puts in an empty name first, so a
      // failed look-up is remembered too and not tried again for the next link.
      auto [it, added] = receivers.try_emplace(share.to_user);
      if (added) {
        try {
          it->second = NameOf(store::FindUser(store_, share.to_user));
        } catch (const NotFound&) {
          // An unreadable receiver shows no name.
        }
      }
      mine.to_name = it->second;
    }
    out.push_back(std::move(mine));
  }
  return out;
}

std::vector<MyShare> Service::Mine(const Context& /*ctx*/, const store::User& user) {
  return Describe(store::SharesFrom(store_, user.id));
}

std::vector<MyShare> Service::Received(const Context& /*ctx*/, const store::User& user) {
  std::vector<MyShare> out;
  for (MyShare& share : Describe(store::SharesTo(store_, user.id))) {
    // Describe has already turned links to deleted items into "gone", so this one test drops those
    // as well as the withdrawn and expired ones.
    if (share.state == "active") out.push_back(std::move(share));
  }
  return out;
}

std::vector<MyShare> Service::All(const Context& /*ctx*/, const store::User& /*user*/) {
  return Describe(store::AllShares(store_));
}

Opened Service::Open(const Context& /*ctx*/, const store::User& user, const std::string& token) {
  store::Share share;
  try {
    // The token is trimmed before hashing, because a space pasted along with it would give a
    // different digest and find nothing.
    share = store::ShareByToken(store_, HashToken(TrimSpace(token)));
  } catch (const NotFound&) {
    InvalidLink();
  }
  return OpenShare(user, share);
}

Opened Service::OpenReceived(const Context& /*ctx*/, const store::User& user, int64_t share_id) {
  store::Share share;
  try {
    share = store::ShareByID(store_, share_id);
  } catch (const NotFound&) {
    InvalidLink();
  }
  // A share id, unlike a token, is no proof of having been given the link, so the share must name
  // this user as its receiver. This is stricter than OpenShare, which also admits the giver and
  // links without a receiver.
  if (share.to_user != user.id) InvalidLink();
  return OpenShare(user, share);
}

// Decides whether the figures stored with an answer are shown to the opener. The giver and an
// enabled administrator see them; anyone else sees them only when the giver is not an
// administrator. Example: a non-administrator opening an administrator's answer gets the question,
// the source and the choices, but no headline or chart.
bool Service::KeptIsSafe(const store::User& opener, int64_t giver_id) {
  if (opener.id == giver_id) return true;
  if (!opener.disabled && opener.role == store::kRoleAdmin) return true;
  try {
    // Judged by the giver's stored role, switched off or not: an administrator's figures
    // stay held back after the administrator is disabled.
    return store::FindUser(store_, giver_id).role != store::kRoleAdmin;
  } catch (const NotFound&) {
    return false;  // a giver who no longer exists cannot vouch for what was kept
  }
}

Opened Service::OpenShare(const store::User& user, const store::Share& share) {
  // The state is worked out at each opening, so a withdrawal or expiry takes effect on the next
  // one.
  if (ShareState(share, store_.clock().Now()) != "active") InvalidLink();
  // The giver may open their own link even when it names someone else.
  if (share.to_user != 0 && share.to_user != user.id && share.from_user != user.id) InvalidLink();
  Opened opened{.share = share};
  // The source is checked for the opener, not the giver, so a link grants no access to data the
  // opener could not use anyway. It must run before anything is copied out of the item.
  auto check_source = [&](int64_t source_id) {
    std::optional<store::Source> source = UsableSource(store_, user, source_id);
    if (!source) InvalidLink();
    opened.source_id = source->id;
    opened.source = source->name;
  };
  // An item deleted since it was shared raises NotFound somewhere in this block, and the catch
  // below gives it the same answer as any other link that will not open.
  try {
    if (share.kind == "answer") {
      const store::Answer answer = store::AnswerById(store_, share.item_id).first;
      check_source(answer.source_id);
      try {
        opened.question = store::QuestionById(store_, answer.question_id).text;
      } catch (const NotFound&) {
        // The question is left out when it cannot be read.
      }
      if (KeptIsSafe(user, share.from_user)) {
        opened.headline = answer.headline;
        opened.chart = store::RawJson(store::JsonOrEmptyObject(answer.chart));
      }
      FillChoices(answer.choices, opened);
    } else if (share.kind == "saved_answer") {
      const store::SavedAnswer saved = store::Saved(store_, share.item_id);
      check_source(saved.source_id);
      opened.question = saved.question;
      opened.title = saved.title;
      if (KeptIsSafe(user, share.from_user)) opened.chart = store::RawJson(saved.chart);
      FillChoices(saved.choices, opened);
    } else if (share.kind == "board") {
      const store::Board board = store::BoardByID(store_, share.item_id);
      // A link does not widen who may see a board: the opener must pass the board's own visibility
      // check, and the view is built for the opener too.
      if (!access::CanSeeBoard(&user, &board)) InvalidLink();
      opened.board = View(user, board);
      opened.title = board.name;
    } else {
      InvalidLink();
    }
  } catch (const NotFound&) {
    InvalidLink();  // the shared item was deleted
  }
  return opened;
}

std::vector<Person> Service::People(const Context& /*ctx*/, const store::User& user) {
  std::vector<Person> out;
  for (const store::User& other : store::Users(store_)) {
    // Disabled users are left out because Share would refuse them as receivers.
    if (other.disabled || other.id == user.id) continue;
    out.push_back({.id = other.id, .username = other.username, .display_name = NameOf(other)});
  }
  return out;
}

}  // namespace ks::boards
