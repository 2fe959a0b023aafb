// Verified answers made from fixes: from choices, from an expert's SQL (with its changeable
// parts) and from choices that read drafts not yet published.
#include "answer/check.h"
#include "answer/engine/histogram_writer.h"
#include "answer/expert_template.h"
#include "answer/question_compare.h"
#include "base/text.h"
#include "errcodes/error.h"
#include "learn/drafts.h"
#include "learn/models.h"
#include "learn/publish.h"
#include "store/random.h"

namespace ks::learn {
namespace {

using Json = nlohmann::ordered_json;

std::string Sha16(std::string_view text) { return store::Sha256Hex(text).substr(0, 16); }

// The expected result of a verified answer; an empty fingerprint of the rows (no way to run
// queries for one) makes later comparisons say "unknown".
std::string ExpectedResult(const answer::Card& card, const std::string& sql,
                           const std::string& fingerprint) {
  Json names = Json::array();
  for (const answer::Column& column : card.columns) names.push_back(column.name);
  const size_t count = names.size();
  return Json{{"column_names", std::move(names)}, {"columns", count},
              {"headline", card.headline},        {"result", fingerprint},
              {"rows", card.row_count},           {"sql_sha", Sha16(sql)}}
      .dump();
}

// An expert's query with changeable parts made into its template, which is stored with its
// parts; the template filled with the query's own values must give the query's own rows.
// Returns the filled template.
std::string FilledTemplate(const Learner& learner, const Context& ctx, int64_t source_id,
                           const Fix& fix, store::VerifiedAnswer& made) {
  const LearnerServices& services = learner.services();
  const std::string sql(TrimSpace(fix.sql));
  std::string filled;
  try {
    made.sql = answer::MakeTemplate(sql, fix.params);
    filled =
        answer::FillTemplate(services.vocab_for(ctx, source_id), made.sql, fix.params, nullptr);
  } catch (const answer::TemplateError& e) {
    throw Fail("KS3-2013", e.what());
  }
  if (!services.fingerprint_of) {
    throw Fail("KS3-2013", "a query with changeable parts cannot be checked on this server");
  }
  if (services.fingerprint_of(ctx, source_id, sql) !=
      services.fingerprint_of(ctx, source_id, filled)) {
    throw Fail("KS3-2013",
               "with its changeable parts filled in, the query does not give the expert's figures");
  }
  made.params = nlohmann::json(fix.params).dump();
  return filled;
}

}  // namespace

// The verified answer of choices that read drafts not yet published: its SQL is written over
// the vocabulary with the drafts added and computed as SQL; the choices are stored with it,
// their draft measure given its id once the drafts are stored.
store::VerifiedAnswer VerifiedOverDrafts(const Learner& learner, const Context& ctx,
                                         int64_t source_id, const Fix& also,
                                         const ReadyDrafts& drafts) {
  const LearnerServices& services = learner.services();
  answer::Vocab vocab = services.vocab_for(ctx, source_id);
  Fix ready{.kind = also.kind};
  if (drafts.view) ready.view = nlohmann::json(ToJson(*drafts.view));
  if (drafts.measure) ready.measure = nlohmann::json(ToJson(*drafts.measure));
  ApplyDrafts(vocab, ready);
  answer::Choices choices = also.choices->Clone();
  choices.source_id = source_id;
  const answer::Calendar calendar = services.calendar(ctx);
  if (std::optional<answer::Invalid> invalid = answer::Check(vocab, choices, calendar)) {
    throw Fail("KS3-2010", invalid->what()).WithCause(std::make_exception_ptr(*invalid));
  }
  Fix by_sql{.kind = "verified",
             .question = also.question,
             .sql = answer::GenerateAny(choices, vocab, calendar).sql};
  store::VerifiedAnswer made = VerifiedFrom(learner, ctx, source_id, by_sql);
  made.choices = choices.Json();
  return made;
}

store::VerifiedAnswer VerifiedFrom(const Learner& learner, const Context& ctx, int64_t source_id,
                                   const Fix& fix) {
  const std::string question(TrimSpace(fix.question));
  if (question.empty()) throw Fail("KS3-5002", "a verified answer needs its question");
  store::VerifiedAnswer made{.source_id = source_id,
                             .question = question,
                             .question_norm = answer::NormaliseQuestion(question),
                             .choices = "{}"};
  const LearnerServices& services = learner.services();
  answer::Card card;
  std::string run_sql;  // what stands for the answer's rows
  if (fix.choices) {
    answer::Choices copy = fix.choices->Clone();
    copy.source_id = source_id;
    card = services.compute(ctx, source_id, copy, "");
    const answer::Choices& done = card.choices ? *card.choices : copy;
    made.choices = done.Json();
    try {
      made.sql = run_sql =
          answer::GenerateAny(done, services.vocab_for(ctx, source_id), services.calendar(ctx)).sql;
    } catch (const std::exception&) {  // Best effort: the answer stands without its SQL text.
      made.sql.clear();
    }
  } else if (!fix.params.empty()) {
    run_sql = FilledTemplate(learner, ctx, source_id, fix, made);
    card = services.compute(ctx, source_id, std::nullopt, run_sql);
  } else {
    const std::string sql(TrimSpace(fix.sql));
    if (sql.empty()) throw Fail("KS3-5002", "a verified answer needs its choices or its SQL");
    card = services.compute(ctx, source_id, std::nullopt, sql);
    made.sql = run_sql = sql;
  }
  std::string fingerprint;
  if (services.fingerprint_of && !run_sql.empty()) {
    fingerprint = services.fingerprint_of(ctx, source_id, run_sql);
  }
  made.expected = ExpectedResult(card, made.sql, fingerprint);
  if (std::unique_ptr<llm::Embedder> embedder = learner.EmbedderFor(ctx)) {
    try {
      std::vector<std::vector<float>> vectors = embedder->Embed(ctx, {question});
      if (vectors.size() == 1) {
        made.embedding = std::move(vectors[0]);
        made.embedding_model = EmbedKey(*embedder);
      }
    } catch (const std::exception&) {  // Best effort: the matcher indexes it on first use.
      made.embedding.clear();
    }
  }
  return made;
}

}  // namespace ks::learn
