// An application over a temporary data folder with the real files engine and one loaded CSV
// of orders, a user of each role and an engine whose clock stands on 15 January 2026.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "answer/assembly/vocab_source.h"
#include "answer/engine/engine.h"
#include "app/app.h"
#include "app/engine_services.h"
#include "app/source_cache.h"
#include "errcodes/error.h"
#include "plugins/files/source.h"
#include "store/conversations.h"
#include "store/sources.h"
#include "store/users.h"
#include "support/temp_dir.h"

namespace ks::answer::testing {

// Orders in December 2025 and January 2026; cancelled ones among them.
inline constexpr char kOrdersCsv[] =
    "order_id,order_date,region,status,amount\n"
    "1,2025-12-03,North,shipped,100\n"
    "2,2025-12-10,South,shipped,250\n"
    "3,2025-12-20,North,cancelled,40\n"
    "4,2026-01-02,North,shipped,300\n"
    "5,2026-01-05,South,shipped,120\n"
    "6,2026-01-09,East,cancelled,80\n";

// The files plug-in, registered once for every fixture of the test program.
inline void RegisterFilesOnce() {
  static const bool kRegistered = [] {
    plugins::files::RegisterFilesPlugin();
    return true;
  }();
  (void)kRegistered;
}

// What a question over a file came to: the card it answered with, or why the road declined. A
// decline is an error thrown or a card whose status is not "ok"; the latter is kept whole so that
// a test can check how the card declined.
struct AskedOverCsv {
  std::optional<Card> card;       // the answering card, status "ok"
  std::optional<Card> declining;  // the card that declined, when the road returned one
  std::string said;               // the answer's headline, or why it declined
};

// The first cell of an answering card as text: a string as it stands, any other value dumped.
inline std::string FirstCellText(const Card& card) {
  const auto& cell = card.rows.at(0).at(0);
  return cell.is_string() ? cell.get<std::string>() : cell.dump();
}

// Checks a headline against what a case expects of it: "declined" for a question the road must
// not answer, else a text the headline holds (the figure or the name answered).
inline void ExpectHeadlineHolds(const std::string& headline, const std::string& holds) {
  if (holds == "declined") {
    EXPECT_EQ(headline, "declined");
  } else {
    EXPECT_NE(headline.find(holds), std::string::npos) << headline;
  }
}

// An application over a temporary data folder with no model, an engine over it, and CSV files
// loaded as sources that the user role may see, each with its roles guessed as the server does.
class LoadedFilesTest : public ::testing::Test {
 protected:
  LoadedFilesTest()
      : cfg_(settings::Parse(
            {{"KS_DATA_DIR", (dir_ / "data").string()}, {"KS_QUESTIONS_PER_HOUR_USER", "1000"}})) {
    RegisterFilesOnce();
    app_ = app::App::Open({.settings = &cfg_});
    app_->store().SetSetting("model.provider", "none", "test");
    engine_ = std::make_unique<Engine>(app::EngineServicesOf(*app_));
  }

  store::User AddUser(const std::string& name, const std::string& role) {
    return store::CreateUser(app_->store(),
                             {.username = name, .password = "password-123456", .role = role});
  }

  // The id of a new source loaded from `csv` as `file_name`.
  int64_t AddCsv(const std::string& csv, const std::string& file_name, const std::string& name) {
    store::SourceSave form{.name = name, .enabled = true};
    form.visibility.min_role = "user";
    const store::Source source =
        app_->sources().AddFile(Context(), csv, file_name, "", form, "admin").first;
    EXPECT_EQ(source.status, "healthy") << source.status_detail;
    engine_->vocab().GuessRoles(Context(), source.id, false);
    return source.id;
  }

  // `user`'s card for `question` over `csv`, loaded as a source of its own: each case of a table
  // of cases asks over its own file. Throws where the road declines with an error.
  Card AskOverCsv(const store::User& user, const std::string& csv, const std::string& question) {
    const std::string name = "file" + std::to_string(++files_loaded_);
    const int64_t source_id = AddCsv(csv, name + ".csv", name);
    return engine_->Ask(
        Context(),
        {.user = user, .session_key = "s1", .question = question, .source_id = source_id});
  }

  // `user`'s question over `csv`, loaded as a source of its own, answered or declined.
  AskedOverCsv AnsweredOverCsv(const store::User& user, const std::string& csv,
                               const std::string& question) {
    AskedOverCsv asked;
    Card card;
    try {
      card = AskOverCsv(user, csv, question);
    } catch (const Error& declined) {
      asked.said = declined.detail();
      return asked;
    }
    if (card.status == "ok") {
      asked.said = card.headline;
      asked.card = std::move(card);
    } else {
      asked.said = card.status + ": " + card.headline + " / " + card.supporting;
      asked.declining = std::move(card);
    }
    return asked;
  }

  // Whether `asked` answered exactly when `answer` holds one, failing the test when not.
  static bool AnsweredAsWanted(const AskedOverCsv& asked, const std::string& answer) {
    EXPECT_EQ(asked.card.has_value(), !answer.empty()) << asked.said;
    return asked.card.has_value() && !answer.empty();
  }

  // A question over a small file and the first cell of the card it must answer; an empty
  // answer: the question is declined.
  struct FirstCellCase {
    const char* csv;
    std::string question;
    std::string answer;
  };

  // Asks each case of `user`'s over its own freshly loaded file and checks its first cell.
  void ExpectFirstCells(const store::User& user, const std::vector<FirstCellCase>& cases) {
    for (const FirstCellCase& c : cases) {
      SCOPED_TRACE(c.question);
      const AskedOverCsv asked = AnsweredOverCsv(user, c.csv, c.question);
      if (!AnsweredAsWanted(asked, c.answer)) continue;
      const Card& card = *asked.card;
      ASSERT_FALSE(card.rows.empty()) << card.headline;
      EXPECT_EQ(FirstCellText(card), c.answer) << card.headline;
    }
  }

  // A question over a small file and words the headline of its card must hold; empty words: the
  // question is declined.
  struct HeadlineWordsCase {
    const char* csv;
    std::string question;
    std::string says;
  };

  // Asks each case of `user`'s over its own freshly loaded file and checks that it is answered
  // exactly where words are wanted, with a headline that holds them.
  void ExpectHeadlinesHold(const store::User& user, const std::vector<HeadlineWordsCase>& cases) {
    for (const HeadlineWordsCase& c : cases) {
      SCOPED_TRACE(c.question);
      const AskedOverCsv asked = AnsweredOverCsv(user, c.csv, c.question);
      if (!AnsweredAsWanted(asked, c.says)) continue;
      EXPECT_NE(asked.said.find(c.says), std::string::npos) << asked.said;
    }
  }

  // A question over a small file and the headline of the card it must answer with.
  struct HeadlineCase {
    const char* csv;
    std::string question;
    std::string headline;
  };

  // Asks each case of `user`'s over its own freshly loaded file and checks the card's headline.
  void ExpectHeadlines(const store::User& user, const std::vector<HeadlineCase>& cases) {
    for (const HeadlineCase& c : cases) {
      SCOPED_TRACE(c.question);
      const Card card = AskOverCsv(user, c.csv, c.question);
      ASSERT_EQ(card.status, "ok") << card.headline << " / " << card.supporting;
      EXPECT_EQ(card.headline, c.headline);
    }
  }

  // The headline of `user`'s question over `source_id`, or "declined" when the road ended
  // without an answer.
  std::string AskedHeadline(const std::string& question, int64_t source_id,
                            const store::User& user) {
    try {
      const Card card = engine_->Ask(
          Context(),
          {.user = user, .session_key = "s1", .question = question, .source_id = source_id});
      return card.status == "ok" ? card.headline : "declined";
    } catch (const Error&) {
      return "declined";
    }
  }

  ::ks::testing::TempDir dir_;
  settings::Settings cfg_;
  std::unique_ptr<app::App> app_;
  std::unique_ptr<Engine> engine_;
  int files_loaded_ = 0;
};

class EngineTest : public ::testing::Test {
 protected:
  EngineTest()
      : cfg_(settings::Parse(
            {{"KS_DATA_DIR", (dir_ / "data").string()}, {"KS_QUESTIONS_PER_HOUR_USER", "3"}})),
        clock_(absl::FromCivil(absl::CivilSecond(2026, 1, 15, 12, 0, 0), absl::LocalTimeZone())) {
    RegisterFilesOnce();
    app_ = app::App::Open({.settings = &cfg_});
    app_->store().SetSetting("model.provider", "none", "test");
    store::SourceSave form{.name = "Orders", .enabled = true};
    form.visibility.min_role = "user";
    source_ = app_->sources().AddFile(Context(), kOrdersCsv, "orders.csv", "", form, "admin").first;
    EXPECT_EQ(source_.status, "healthy") << source_.status_detail;
    engine_ = std::make_unique<Engine>(app::EngineServicesOf(*app_));
    engine_->SetClock(clock_);
    // As the server does after each test of a file source.
    engine_->vocab().GuessRoles(Context(), source_.id, false);
    table_ = engine_->vocab().VocabFor(Context(), source_.id).vocab.Tables().at(0).ref;
    user_ = AddUser("ann", "user");
    power_ = AddUser("pat", "power_user");
  }

  store::User AddUser(const std::string& name, const std::string& role) {
    return store::CreateUser(app_->store(),
                             {.username = name, .password = "password-123456", .role = role});
  }

  Request Typed(const std::string& question, const store::User& user) {
    return {.user = user, .session_key = "s1", .question = question, .source_id = source_.id};
  }

  int64_t Count(const std::string& sql) {
    return app_->store().Read([&](store::Conn& conn) { return conn.QueryInt(sql).value_or(-1); });
  }

  // The coded error a call throws; fails the test when it throws none.
  template <class Fn>
  Error ErrorOf(Fn&& fn) {
    try {
      fn();
    } catch (const Error& e) {
      return e;
    }
    ADD_FAILURE() << "expected a coded error";
    return Fail("KS3-5001");
  }

  ::ks::testing::TempDir dir_;
  settings::Settings cfg_;
  FakeClock clock_;
  std::unique_ptr<app::App> app_;
  store::Source source_;
  std::string table_;  // the loaded table's name
  std::unique_ptr<Engine> engine_;
  store::User user_;
  store::User power_;
};

// One loaded CSV whose roles were guessed and a user "ann": the road a typed question takes over
// a file nobody described.
class OneFileTest : public LoadedFilesTest {
 protected:
  OneFileTest(const std::string& csv, const std::string& name)
      : user_(AddUser("ann", "user")), source_id_(AddCsv(csv, name + ".csv", name)) {}

  Card Ask(const std::string& question) {
    return engine_->Ask(
        Context(),
        {.user = user_, .session_key = "s1", .question = question, .source_id = source_id_});
  }

  // The card's headline, or "declined" when the road ended without an answer.
  std::string Headline(const std::string& question) {
    try {
      const Card card = Ask(question);
      return card.status == "ok" ? card.headline : "declined";
    } catch (const Error&) {
      return "declined";
    }
  }

  // A question and a text its card's headline must hold ("declined" where no card answers).
  struct HeadlineCase {
    std::string question;
    std::string answer;
  };

  // Fails the test unless each question's headline holds its case's text.
  void ExpectHeadlinesHold(const std::vector<HeadlineCase>& cases) {
    for (const HeadlineCase& c : cases) {
      SCOPED_TRACE(c.question);
      const std::string headline = Headline(c.question);
      EXPECT_NE(headline.find(c.answer), std::string::npos) << headline;
    }
  }

  // Fails the test unless `question` declines, with an error or an unanswerable card.
  void ExpectDeclined(const std::string& question) {
    SCOPED_TRACE(question);
    try {
      const Card card = Ask(question);
      EXPECT_EQ(card.status, "unanswerable") << card.headline;
      EXPECT_TRUE(card.rows.empty());
    } catch (const Error& declined) {
      SUCCEED() << declined.detail();
    }
  }

  store::User user_;
  int64_t source_id_ = 0;
};

}  // namespace ks::answer::testing
