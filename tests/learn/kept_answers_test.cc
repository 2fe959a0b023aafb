// The learner keeps each source's verified answers and word index between lookups: what it
// finds must stay what a learner made afresh finds.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "learn/learn_fixture.h"

namespace ks::learn {
namespace {

class KeptAnswersTest : public testing::LearnTest {
 protected:
  struct Found {
    int64_t id = 0;  // 0: no match
    std::string why;
    bool operator==(const Found&) const = default;
  };

  Found Find(const Learner& learner, const std::string& question) {
    Matcher matcher = learner.NewMatcher(ctx_, source_, false);
    std::optional<Match> match = matcher.Find(ctx_, question);
    return {match ? match->candidate->stored.id : 0, matcher.why()};
  }

  // A learner whose vocabulary is the invoices one, or none at all when `plain` is set.
  std::unique_ptr<Learner> LearnerOver(const std::shared_ptr<std::atomic<bool>>& plain) {
    std::unique_ptr<Learner> made = MakeLearner({}, false);
    LearnerServices services = made->services();
    services.vocab_for = [plain](const Context&, int64_t) {
      return plain->load() ? answer::Vocab{} : testing::Invoices();
    };
    return std::make_unique<Learner>(std::move(services), made->options());
  }
};

TEST_F(KeptAnswersTest, AddRetireRestoreAndVocabularyAreSeenByTheNextLookup) {
  Verify("late invoices of Acme");
  auto plain = std::make_shared<std::atomic<bool>>(false);
  std::unique_ptr<Learner> kept = LearnerOver(plain);
  const char* const asked[] = {"amount per region", "sales per region", "sales by region",
                               "late invoices of acme", "zzz"};
  // After each change the long-lived learner must find what a new one finds.
  auto same_as_fresh = [&](const std::string& step) {
    std::unique_ptr<Learner> fresh = LearnerOver(plain);
    for (const char* question : asked) {
      EXPECT_EQ(Find(*kept, question), Find(*fresh, question)) << step << ": " << question;
    }
  };
  same_as_fresh("before");
  EXPECT_EQ(Find(*kept, "sales per region").id, 0);

  const store::VerifiedAnswer added = Verify("sales by region");
  same_as_fresh("added");
  EXPECT_EQ(Find(*kept, "sales per region").id, added.id);

  store::RetireVerified(store(), added.id, 0);
  same_as_fresh("retired");
  EXPECT_EQ(Find(*kept, "sales per region").id, 0);
  EXPECT_FALSE(kept->Lookup(ctx_, source_, "sales by region"));

  store::RestoreVerified(store(), added.id);
  same_as_fresh("restored");
  EXPECT_EQ(Find(*kept, "sales per region").id, added.id);

  // Without the vocabulary "sales" no longer names the amount column: the index is remade.
  const Found with_terms = Find(*kept, "amount per region");
  plain->store(true);
  same_as_fresh("plain vocabulary");
  EXPECT_NE(Find(*kept, "amount per region"), with_terms);
}

TEST_F(KeptAnswersTest, TheAnswerGivenOutCarriesTheLatestVerdict) {
  const store::VerifiedAnswer added = Verify("sales by region");
  std::unique_ptr<Learner> learner = MakeLearner({}, false);
  ASSERT_TRUE(learner->Lookup(ctx_, source_, "sales per region"));
  // The nightly verdict leaves the verified version alone.
  store::SetVerifiedCheck(store(), added.id, "the totals moved");
  std::optional<answer::VerifiedMatch> match = learner->Lookup(ctx_, source_, "sales per region");
  ASSERT_TRUE(match);
  EXPECT_EQ(match->attention, "the totals moved");
}

TEST_F(KeptAnswersTest, LookupsWhileAnswersAreAddedSeeAConsistentSource) {
  const store::VerifiedAnswer first = Verify("sales by region");
  std::unique_ptr<Learner> learner = MakeLearner({}, false);
  std::atomic<bool> done = false;
  std::atomic<int> wrong = 0;
  auto look_up = [&] {
    while (!done.load()) {
      // Equal scores keep the smaller id, so the answers being added never win; an exact one
      // is found whether or not its row has been seen.
      std::optional<answer::VerifiedMatch> match =
          learner->Lookup(ctx_, source_, "sales per region");
      if (!match || match->id != first.id) ++wrong;
      match = learner->Lookup(ctx_, source_, "late invoices of acme");
      if (match && match->question != "late invoices of Acme") ++wrong;
    }
  };
  std::thread a(look_up), b(look_up);
  for (int i = 0; i < 30; ++i) {
    Verify(i % 10 == 0 ? "late invoices of Acme" : "sales by region", true,
           "SELECT " + std::to_string(i));
  }
  done = true;
  a.join();
  b.join();
  EXPECT_EQ(wrong.load(), 0);
  std::unique_ptr<Learner> fresh = MakeLearner({}, false);
  EXPECT_EQ(Find(*learner, "sales per region"), Find(*fresh, "sales per region"));
}

}  // namespace
}  // namespace ks::learn
