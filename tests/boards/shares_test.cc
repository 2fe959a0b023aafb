/*
 * Tests sharing from both ends: a giver makes a share and gets a token back once, and a receiver
 * opens it by that token or, for a personal share, by its id. Opening depends on who asks, on
 * whether the share was withdrawn and on whether the shared item still exists. The tests change
 * one of these at a time and compare what Open, Received and Mine then give.
 */
#include "store/shares.h"

#include <gtest/gtest.h>

#include "boards/boards_fixture.h"

namespace ks::boards {
namespace {

using testing::BoardsTest;

class SharesTest : public BoardsTest {
 protected:
  // An answer asked by the administrator, so the figures kept with it were worked out with an
  // administrator's rights.
  int64_t AdminAnswer() {
    return engine_->Ask(Context(), Typed("total amount by region", admin_)).answer_id;
  }
};

TEST_F(SharesTest, ExpiryIsZeroToAYear) {
  const store::Board board = MakeBoard(power_);
  // 0 means that the share does not expire, and 365 is the longest time allowed, so both ends of
  // the range are covered.
  for (int64_t days : {0, 1, 365}) {
    const Created made = service_.Share(
        Context(), power_, {.kind = "board", .item_id = board.id, .expires_in_days = days});
    EXPECT_EQ(made.token.size(), 32u);
    EXPECT_EQ(made.url, "/s/" + made.token);
    EXPECT_EQ(made.share.expires_at.has_value(), days > 0);
  }
  // One step outside the range on either side. The error names the field, so a form can mark the
  // right input.
  for (int64_t days : {366, -1}) {
    const Error error = ErrorOf([&] {
      service_.Share(Context(), power_,
                     {.kind = "board", .item_id = board.id, .expires_in_days = days});
    });
    EXPECT_EQ(error.id(), "KS3-5002");
    EXPECT_EQ(error.extra().value("field", ""), "expires_in_days");
  }
  EXPECT_EQ(ErrorOf([&] {
              service_.Share(Context(), power_, {.kind = "page", .item_id = board.id});
            }).detail(),
            "kind is answer, saved_answer or board");
}

TEST_F(SharesTest, OnlyTheDigestIsStoredAndATrimmedTokenOpens) {
  const store::Board board = MakeBoard(power_);
  const Created made =
      service_.Share(Context(), power_, {.kind = "board", .item_id = board.id, .note = " hi "});
  // A row that held the token itself would be counted here.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM shares WHERE token_hash = '" + made.token + "'"), 0);
  // Spaces and line breaks around a pasted token are ignored.
  const Opened opened = service_.Open(Context(), user_, "  " + made.token + "\n");
  ASSERT_TRUE(opened.board.has_value());
  EXPECT_EQ(opened.title, "Sales board");
  EXPECT_EQ(opened.share.note, "hi");
}

TEST_F(SharesTest, APersonalShareOpensForItsReceiverAndGiverOnly) {
  const store::Board board = MakeBoard(power_);
  const Created made = service_.Share(
      Context(), power_, {.kind = "board", .item_id = board.id, .to_user_id = user_.id});
  EXPECT_NO_THROW(service_.Open(Context(), user_, made.token));
  EXPECT_NO_THROW(service_.Open(Context(), power_, made.token));
  // Being an administrator does not help with a personal share. One message covers a wrong, a
  // withdrawn and someone else's link, so it does not tell which of them it was.
  const Error error = ErrorOf([&] { service_.Open(Context(), admin_, made.token); });
  EXPECT_EQ(error.detail(), "this link is not valid, was withdrawn, or is not for you");
  // The receiver can open it from their list by the share's id, without the token.
  EXPECT_NO_THROW(service_.OpenReceived(Context(), user_, made.share.id));

  // This share names no receiver, so it cannot be opened by its id, and Received below still lists
  // just the personal one.
  const Created link = service_.Share(Context(), power_, {.kind = "board", .item_id = board.id});
  EXPECT_EQ(ErrorOf([&] { service_.OpenReceived(Context(), user_, link.share.id); }).id(),
            "KS3-5004");
  ASSERT_EQ(service_.Received(Context(), user_).size(), 1u);

  store::RevokeShare(app_->store(), made.share.id, power_.id);
  EXPECT_EQ(ErrorOf([&] { service_.Open(Context(), user_, made.token); }).id(), "KS3-5004");
  EXPECT_TRUE(service_.Received(Context(), user_).empty());
  // Mine lists the newest first, so the link is at index 0 and the personal share at 1. A
  // withdrawn share leaves the receiver's list but stays in the giver's, with its state.
  EXPECT_EQ(service_.Mine(Context(), power_)[1].state, "withdrawn");
}

TEST_F(SharesTest, AnAdministratorsKeptFiguresStayHiddenFromOthersEvenOnceDisabled) {
  const Created made =
      service_.Share(Context(), admin_, {.kind = "answer", .item_id = AdminAnswer()});
  const Opened by_admin = service_.Open(Context(), admin_, made.token);
  EXPECT_FALSE(by_admin.headline.empty());
  EXPECT_FALSE(by_admin.chart.is_null());

  // The second round disables the giver. Figures withheld because an administrator worked them out
  // must not appear once that account is switched off.
  for (bool disabled : {false, true}) {
    if (disabled) {
      // Created before admin_ is disabled, so that another administrator account exists by then.
      store::CreateUser(app_->store(),
                        {.username = "ed", .password = "password-123456", .role = "admin"});
      store::UpdateUser(app_->store(), admin_.id, {.role = "admin", .disabled = true});
    }
    const Opened opened = service_.Open(Context(), power_, made.token);
    EXPECT_TRUE(opened.headline.empty()) << disabled;
    EXPECT_TRUE(opened.chart.is_null()) << disabled;
    EXPECT_FALSE(ToJson(opened).contains("headline"));
    // The reader can still run the question, which gives figures worked out for them and not the
    // administrator's kept ones.
    EXPECT_TRUE(opened.runnable);
    EXPECT_EQ(opened.source, "Orders");
  }
}

TEST_F(SharesTest, ASharedItemThatWasDeletedIsListedAsGone) {
  const store::Board board = MakeBoard(power_);
  const Created made = service_.Share(Context(), power_, {.kind = "board", .item_id = board.id});
  EXPECT_EQ(service_.Mine(Context(), power_)[0].title, "Sales board");
  service_.DeleteBoard(Context(), power_, board.id);
  const std::vector<MyShare> mine = service_.Mine(Context(), power_);
  EXPECT_EQ(mine[0].state, "gone");
  // The title is read from the item itself, so it is empty once the board is deleted. The share
  // stays in the list.
  EXPECT_EQ(mine[0].title, "");
  EXPECT_EQ(ErrorOf([&] { service_.Open(Context(), power_, made.token); }).id(), "KS3-5004");
}

TEST_F(SharesTest, ALinkToADeletedSavedAnswerStaysGoneWhenAnotherIsSaved) {
  // AddSaved sets the id on the struct it is given, and the lambda returns that id.
  auto save = [&](std::string question) {
    store::SavedAnswer saved{.user_id = power_.id,
                             .source_id = source_.id,
                             .title = question,
                             .question = question,
                             .choices = TotalChoices()};
    store::AddSaved(app_->store(), saved);
    return saved.id;
  };
  // Leaves a row with a lower id behind, so the deleted answer is the newest and not the only one.
  save("older");
  const int64_t newest = save("newest");
  const Created made =
      service_.Share(Context(), power_, {.kind = "saved_answer", .item_id = newest});
  service_.DeleteSaved(Context(), power_, newest);
  // If the store gave the freed id to this answer, the old link would open something that was
  // never shared.
  save("replacement");
  EXPECT_EQ(service_.Mine(Context(), power_)[0].state, "gone");
  EXPECT_EQ(ErrorOf([&] { service_.Open(Context(), user_, made.token); }).id(), "KS3-5004");
}

TEST_F(SharesTest, PeopleAreTheOtherEnabledUsers) {
  // Leaves user_ out as disabled, while power_ is left out as the one who asks.
  store::UpdateUser(app_->store(), user_.id, {.role = "user", .disabled = true});
  std::vector<std::string> names;
  for (const Person& person : service_.People(Context(), power_)) names.push_back(person.username);
  // The names are compared as a list, so their order is checked too.
  EXPECT_EQ(names,
            (std::vector<std::string>{"ada", "admin"}));  // "admin" comes with the application
}

}  // namespace
}  // namespace ks::boards
