#include "answer/engine/engine.h"

#include <gtest/gtest.h>

#include "answer/calendar.h"
#include "engine_fixture.h"
#include "store/conversations.h"
#include "store/dictionary.h"

namespace ks::answer {
namespace {

using testing::EngineTest;

Choices TotalAmount(const std::string& table, const std::string& phrase) {
  Choices choices{.v = 1, .table = table};
  choices.measures.push_back({.column = "amount", .agg = "sum"});
  if (!phrase.empty()) choices.period = Period{.phrase = phrase, .relative = true};
  return choices;
}

TEST_F(EngineTest, ATypedQuestionGivesACardStoredRowsAndOneActivityEntry) {
  const Card card = engine_->Ask(Context(), Typed("total amount by region", user_));
  EXPECT_EQ(card.status, "ok");
  EXPECT_EQ(card.read_by, "parser");
  EXPECT_EQ(card.asked_by, "typed");
  EXPECT_EQ(card.fit, "full");
  EXPECT_EQ(card.source.from, "user");
  EXPECT_EQ(card.row_count, 3);
  EXPECT_TRUE(card.sql.empty()) << "a plain user never sees SQL";
  ASSERT_TRUE(card.choices.has_value());
  EXPECT_FALSE(card.reading.empty());

  const auto [answer, asker] = store::AnswerById(app_->store(), card.answer_id);
  EXPECT_EQ(asker, user_.id);
  EXPECT_EQ(answer.status, "ok");
  EXPECT_EQ(answer.headline, card.headline);
  EXPECT_EQ(answer.row_count, 3);
  EXPECT_NE(answer.sql, "");
  EXPECT_EQ(store::QuestionById(app_->store(), card.question_id).text, "total amount by region");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM activity WHERE kind = 'question'"), 1);
  ASSERT_TRUE(card.trust.has_value());
  EXPECT_EQ(card.trust->ai_calls, 0);
  EXPECT_FALSE(card.trust->cloud);

  const nlohmann::ordered_json json = ToJson(card);
  EXPECT_EQ(json.begin().key(), "conversation_id");
  EXPECT_FALSE(json.contains("sql"));
  EXPECT_FALSE(json.contains("model"));
  EXPECT_EQ(json["trust"]["entry_id"], card.trust->entry_id);
}

// The engine keeps a source's vocabulary between questions; a person's edit of the dictionary
// still shows in the very next one.
TEST_F(EngineTest, AnEditToTheDictionaryShowsInTheNextQuestion) {
  auto rows_by_territory = [&]() -> int64_t {
    try {
      return engine_->Ask(Context(), Typed("total amount by territory", user_)).row_count;
    } catch (const Error&) {
      return -1;  // declined: no word for territory yet
    }
  };
  EXPECT_EQ(rows_by_territory(), -1);
  store::PutDictEntry(app_->store(), {.source_id = source_.id,
                                      .table_ref = table_,
                                      .column = "region",
                                      .synonyms = {"territory"}});
  EXPECT_EQ(rows_by_territory(), 3);
}

TEST_F(EngineTest, WithoutASourceNamedTheEnginePicksOne) {
  Request request = Typed("sum of amount by region", user_);
  request.source_id = 0;
  const Card card = engine_->Ask(Context(), request);
  EXPECT_EQ(card.source.id, source_.id);
  EXPECT_EQ(card.source.from, "default");
  EXPECT_EQ(card.choices->source_from, "default");
}

TEST_F(EngineTest, PowerUsersSeeTheSqlThatRan) {
  const Card card = engine_->Ask(Context(), Typed("total amount by region", power_));
  EXPECT_NE(card.sql, "");
}

TEST_F(EngineTest, AQuestionThatAsksToChangeDataIsRefusedAndStored) {
  const Error error = ErrorOf([&] { engine_->Ask(Context(), Typed("delete all orders", user_)); });
  EXPECT_EQ(error.id(), "KS3-2009");
  EXPECT_NE(error.detail().find("only reads data"), std::string::npos);
  const int64_t answer_id = error.extra().at("answer_id").get<int64_t>();
  const auto [answer, asker] = store::AnswerById(app_->store(), answer_id);
  EXPECT_EQ(answer.status, "refused");
  EXPECT_EQ(answer.error_code, "KS3-2009");
  EXPECT_EQ(answer.source_id, source_.id);
  EXPECT_EQ(error.extra().at("question_id").get<int64_t>(), answer.question_id);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM activity WHERE kind = 'question'"), 1);

  // The same words sent with choices are answered.
  Request with_choices = Typed("delete all orders", user_);
  with_choices.choices = TotalAmount(table_, "");
  EXPECT_EQ(engine_->Ask(Context(), with_choices).status, "ok");
}

TEST_F(EngineTest, TheHourlyLimitRefusesTheQuestionAfterTheLast) {
  Request build{.user = user_, .session_key = "s1", .source_id = source_.id};
  build.choices = TotalAmount(table_, "");
  Card last;
  for (int i = 0; i < 3; ++i) last = engine_->Ask(Context(), build);
  EXPECT_EQ(last.read_by, "user");
  EXPECT_EQ(last.asked_by, "build");
  EXPECT_EQ(last.question, "Amount");  // the plain words of the choices
  const Error error = ErrorOf([&] { engine_->Ask(Context(), build); });
  EXPECT_EQ(error.id(), "KS3-1007");
  EXPECT_EQ(error.detail(), "the limit is 3 per hour");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM activity WHERE kind = 'question'"), 4);

  // Changing the chips of an answer runs a query too, so it counts like any question.
  Request chip = build;
  chip.parent_answer_id = last.answer_id;
  chip.asked_by = "chip";
  EXPECT_EQ(ErrorOf([&] { engine_->Ask(Context(), chip); }).id(), "KS3-1007");
}

TEST_F(EngineTest, WithoutAModelAnUnreadableQuestionGetsHelpAndSuggestions) {
  std::string cards = R"([
    {"question": "Sales this month", "choices": {"v": 1, "table": "TABLE",
      "measures": [{"column": "amount", "agg": "sum"}],
      "period": {"phrase": "this month", "relative": true, "start": "2025-06-01", "end": "2025-07-01"}}},
    {"question": "  "},
    {"question": "Orders by region"},
    {"title": "no question"},
    {"question": "Top regions"},
    {"question": "Amount by status"},
    {"question": "A fifth question"}])";
  cards.replace(cards.find("TABLE"), 5, table_);
  app_->store().Write([&](store::Conn& conn) {
    conn.Run("INSERT INTO home_state (source_id, cards) VALUES (?, ?)", source_.id, cards);
  });
  const Error error =
      ErrorOf([&] { engine_->Ask(Context(), Typed("blorp the fizzbang quarkily", user_)); });
  EXPECT_EQ(error.id(), "KS3-4004");
  EXPECT_EQ(error.detail().rfind("Your administrator has chosen not to use an AI model, so ", 0),
            0u);
  EXPECT_NE(error.detail().find("say it like \u201csales this month\u201d."), std::string::npos);
  const nlohmann::json& suggestions = error.extra().at("suggestions");
  ASSERT_EQ(suggestions.size(), 4u);
  EXPECT_EQ(suggestions[0]["label"], "Sales this month");
  EXPECT_EQ(suggestions[0]["kind"], "reader");
  EXPECT_EQ(suggestions[0]["choices"]["period"]["start"], "2026-01-01") << "renewed for today";
  EXPECT_EQ(suggestions[1]["label"], "Orders by region");
  EXPECT_TRUE(suggestions[1]["choices"].is_null());
  EXPECT_EQ(suggestions[3]["label"], "Amount by status");
  EXPECT_EQ(error.extra().at("example"), "sales this month");
  EXPECT_EQ(error.extra().at("no_model"), true);
  const auto [answer, asker] =
      store::AnswerById(app_->store(), error.extra().at("answer_id").get<int64_t>());
  EXPECT_EQ(answer.status, "failed");
  EXPECT_EQ(answer.error_code, "KS3-4004");
}

// The help says what of the question was read and which words were not, so the person can
// reword only the part that was missed.
TEST_F(EngineTest, WithoutAModelTheHelpSaysWhatWasUnderstoodAndWhatWasNot) {
  const Error error = ErrorOf(
      [&] { engine_->Ask(Context(), Typed("amount by region for the fizzbang quarkily", user_)); });
  ASSERT_EQ(error.id(), "KS3-4004");
  EXPECT_EQ(error.extra().at("understood"), nlohmann::json::parse(R"(["amount", "by region"])"))
      << error.extra().dump();
  const nlohmann::json& missed = error.extra().at("not_understood");
  EXPECT_NE(std::find(missed.begin(), missed.end(), "fizzbang"), missed.end()) << missed.dump();
  EXPECT_EQ(error.detail().find("fizzbang"), std::string::npos) << "the detail stays the same";
}

TEST_F(EngineTest, NoHomePageGivesTheStandingExample) {
  const Error error =
      ErrorOf([&] { engine_->Ask(Context(), Typed("blorp the fizzbang quarkily", user_)); });
  EXPECT_EQ(error.extra().at("suggestions"), nlohmann::json::array());
  EXPECT_EQ(error.extra().at("example"), "net sales by region last quarter");
  EXPECT_EQ(error.extra().at("understood"), nlohmann::json::array());
}

TEST_F(EngineTest, RefusalsBeforeTheQuestionIsStoredLeaveOnlyAnEntry) {
  struct Case {
    std::string question;
    std::string code;
  };
  std::string euros_667;
  for (int i = 0; i < 667; ++i) euros_667 += "\u20ac";  // three bytes a letter
  const Case cases[] = {{"   ", "KS3-2006"},
                        {std::string(2001, 'a'), "KS3-5002"},
                        {euros_667, "KS3-5002"},
                        {euros_667.substr(3), "KS3-3001"},
                        {" " + std::string(2000, 'a') + " ", "KS3-3001"}};
  int64_t entries = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Request request = Typed(c.question, user_);
    request.source_id = c.code == "KS3-3001" ? 9999 : source_.id;  // no such source
    EXPECT_EQ(ErrorOf([&] { engine_->Ask(Context(), request); }).id(), c.code);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM activity WHERE kind = 'question'"), ++entries);
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM questions"), 0);
}

TEST_F(EngineTest, SqlSentByAPowerUserIsAPartialAnswer) {
  Request request = Typed("", power_);
  request.question = "regions";
  request.sql =
      "SELECT region, SUM(amount) AS amount_inr FROM " + table_ + " GROUP BY region ORDER BY 1";
  const Card card = engine_->Ask(Context(), request);
  EXPECT_EQ(card.read_by, "sql");
  EXPECT_EQ(card.fit, "partial");
  EXPECT_NE(card.fit_note.find("wrote the query for it directly"), std::string::npos);
  ASSERT_EQ(card.reading.size(), 1u);
  EXPECT_EQ(card.reading[0].kind, "source");
  EXPECT_EQ(card.headline, "3 rows.");
  ASSERT_TRUE(card.chart.has_value());
  EXPECT_EQ(card.chart->type, "bars");
  EXPECT_FALSE(card.chart->sample_data);
  EXPECT_FALSE(card.choices.has_value());
  EXPECT_EQ(store::AnswerById(app_->store(), card.answer_id).first.choices, "{}");

  request.sql = "DELETE FROM " + table_;
  const Error error = ErrorOf([&] { engine_->Ask(Context(), request); });
  const auto [answer, asker] =
      store::AnswerById(app_->store(), error.extra().at("answer_id").get<int64_t>());
  EXPECT_EQ(answer.status, "refused");
  EXPECT_EQ(error.extra().at("sql"), "DELETE FROM " + table_);

  // The same failure shown to a plain user keeps the SQL to itself.
  request.user = user_;
  const Error plain = ErrorOf([&] { engine_->Ask(Context(), request); });
  EXPECT_EQ(plain.id(), error.id());
  EXPECT_TRUE(plain.extra().contains("answer_id"));
  EXPECT_FALSE(plain.extra().contains("sql"));
}

TEST_F(EngineTest, ChoicesThatDoNotFitFailWithTheirProblems) {
  Request build{.user = user_, .session_key = "s1", .source_id = source_.id};
  build.choices = TotalAmount(table_, "");
  build.choices->measures[0].column = "no_such_column";
  const Error error = ErrorOf([&] { engine_->Ask(Context(), build); });
  EXPECT_EQ(error.id(), "KS3-2010");
  EXPECT_NE(error.detail().find("no_such_column"), std::string::npos);
  EXPECT_EQ(
      store::AnswerById(app_->store(), error.extra().at("answer_id").get<int64_t>()).first.status,
      "failed");
}

TEST_F(EngineTest, AnAppliedIndustryPackNamesWhatTheDataCannotAnswer) {
  app_->store().SetSetting("industry.source." + std::to_string(source_.id),
                           R"({"pack": "retail", "state": "applied"})", "test");
  const Card card = engine_->Ask(Context(), Typed("like for like growth this year", user_));
  EXPECT_EQ(card.status, "unanswerable");
  EXPECT_EQ(card.read_by, "parser");
  EXPECT_EQ(card.headline, "This data cannot answer that question.");
  EXPECT_EQ(card.supporting.rfind("Like-for-like growth compares only stores", 0), 0u);
  EXPECT_EQ(card.how, "I looked for it in every table of Orders and did not find it.");
  EXPECT_EQ(store::AnswerById(app_->store(), card.answer_id).first.status, "unanswerable");

  // A switched-off pack says nothing; the question goes on to be read.
  app_->store().SetSetting("packs.disabled", "bfsi, retail", "test");
  EXPECT_EQ(ErrorOf([&] {
              engine_->Ask(Context(), Typed("like for like growth this year", user_));
            }).id(),
            "KS3-4004");
}

TEST_F(EngineTest, AHistogramFitsItsBinsFirst) {
  Request build{.user = user_, .session_key = "s1", .source_id = source_.id};
  build.choices = Choices{.v = 1, .table = table_, .output = "distribution"};
  build.choices->measures.push_back({.column = "amount"});
  const Card card = engine_->Ask(Context(), build);
  EXPECT_EQ(card.status, "ok") << card.supporting;
  ASSERT_TRUE(card.choices && card.choices->bin);
  EXPECT_GT(card.choices->bin->width, 0);
  ASSERT_TRUE(card.chart.has_value());
  EXPECT_EQ(card.chart->type, "histogram");
  EXPECT_FALSE(card.chart->bins.empty());
  EXPECT_EQ(engine_->Compute(Context(), source_.id, build.choices, "").chart->type, "histogram");
}

TEST_F(EngineTest, BackgroundComputingRenewsThisMonth) {
  const Card january =
      engine_->Compute(Context(), source_.id, TotalAmount(table_, "this month"), "");
  ASSERT_TRUE(january.choices && january.choices->period);
  EXPECT_EQ(january.choices->period->start, "2026-01-01");
  EXPECT_EQ(january.rows.at(0).at(0).get<double>(), 500);  // 300 + 120 + 80
  EXPECT_EQ(january.read_by, "user");
  EXPECT_EQ(january.result_id, "") << "nothing stays in the result area";
  EXPECT_TRUE(january.sql.empty());
  EXPECT_EQ(january.answer_id, 0);

  // The same stored choices, computed a month earlier, cover that month.
  clock_.Set(absl::FromCivil(absl::CivilSecond(2025, 12, 15, 12, 0, 0), absl::LocalTimeZone()));
  Choices stored = *january.choices;
  const Card december = engine_->Compute(Context(), source_.id, stored, "");
  EXPECT_EQ(december.choices->period->start, "2025-12-01");
  EXPECT_EQ(december.rows.at(0).at(0).get<double>(), 390);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM answers"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM activity"), 0);
}

TEST_F(EngineTest, BackgroundComputingOfSqlAndItsRefusals) {
  const Card card =
      engine_->Compute(Context(), source_.id, std::nullopt, "SELECT COUNT(*) AS n FROM " + table_);
  EXPECT_EQ(card.fit, "partial");
  EXPECT_EQ(card.read_by, "sql");
  EXPECT_EQ(card.question, "");
  EXPECT_EQ(card.headline, "N: 6.");
  EXPECT_EQ(ErrorOf([&] { engine_->Compute(Context(), source_.id, std::nullopt, "  "); }).detail(),
            "nothing to compute");
  Choices gone = TotalAmount(table_, "");
  gone.measures[0].column = "removed";
  EXPECT_EQ(ErrorOf([&] { engine_->Compute(Context(), source_.id, gone, ""); }).id(), "KS3-2010");
  store::SourceSave off{.name = "Orders", .settings = source_.settings, .enabled = false};
  off.visibility.min_role = "user";
  app_->sources().Save(Context(), source_.id, off);
  EXPECT_EQ(ErrorOf([&] { engine_->Compute(Context(), source_.id, gone, ""); }).id(), "KS3-3006");
}

}  // namespace
}  // namespace ks::answer
