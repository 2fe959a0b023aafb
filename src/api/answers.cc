// The asking and answer routes: a question in words, chips or SQL; a stored answer with its
// verdicts; an answer asked again with changed choices; alternative readings and verdicts;
// the trail of an exported answer; the question builder's vocabulary. The answer engine does
// the work; these handlers decide what a request may carry, who may send SQL, which fields of
// a stored answer a person sees, and what goes to the audit trail and the activity record.
#include <absl/strings/ascii.h>

#include <memory>
#include <mutex>

#include "access/visibility.h"
#include "activity/recorder.h"
#include "answer/assembly/reading.h"
#include "answer/assembly/vocab_source.h"
#include "answer/check.h"
#include "answer/engine/alternatives.h"
#include "answer/engine/anchor.h"
#include "answer/engine/card.h"
#include "answer/engine/engine.h"
#include "answer/engine/feedback.h"
#include "answer/engine/model_reader.h"
#include "answer/engine/personal_reading.h"
#include "answer/engine/row_figures.h"
#include "answer/reader.h"
#include "answer/sql_writer.h"
#include "api/answer_views.h"
#include "api/learning.h"
#include "api/reply.h"
#include "api/server.h"
#include "app/app.h"
#include "app/engine_services.h"
#include "app/queries.h"
#include "base/errors.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "errcodes/error.h"
#include "llm/model.h"
#include "resultarea/area.h"
#include "store/activity_figures.h"
#include "store/conversations.h"
#include "store/feedback.h"
#include "store/sources.h"

namespace ks::api {
namespace {

using Json = nlohmann::ordered_json;

bool OneOf(std::string_view value, std::initializer_list<std::string_view> allowed) {
  for (std::string_view one : allowed) {
    if (value == one) return true;
  }
  return false;
}

// Choices sent in a body, read strictly; nothing when absent or null.
std::optional<answer::Choices> BodyChoices(const nlohmann::json& body) {
  auto it = body.find("choices");
  if (it == body.end() || it->is_null()) return std::nullopt;
  try {
    return answer::ParseChoices(it->dump());
  } catch (const InvalidArgument& e) {
    throw ks::Fail("KS3-5002", e.what());
  }
}

// How `question` would be read against a source, without running or storing anything: the
// reader's result, the choices (with the dictionary's rules applied) and their chips, and the
// SQL they would run for power users. The model reads only what the reader leaves incomplete,
// and only when `use_model` allows it. The only query run is the look-up of an old file's
// latest date for relative periods.
nlohmann::json ReadingOf(answer::Engine& engine, const Context& ctx, const store::User& user,
                         std::string_view typed, int64_t source_id, bool use_model) {
  const answer::EngineServices& services = engine.services();
  const std::string question(absl::StripAsciiWhitespace(ToAbsl(typed)));
  if (question.empty()) throw ks::Fail("KS3-2006");
  if (answer::WritesData(question)) {
    throw ks::Fail("KS3-2009", StrCat(brand::Current().product, " only reads data."));
  }
  const answer::Calendar calendar = engine.TodayCalendar(ctx);
  std::string source_from = "user";
  if (source_id == 0) {
    source_id = engine.vocab().PickSource(ctx, &user, question, calendar);
    source_from = "default";
  }
  const answer::OpenedSource opened = services.sources->SourceFor(ctx, &user, source_id);
  const std::shared_ptr<const answer::Vocab> kept = engine.vocab().SharedVocab(ctx, opened);
  const answer::Vocab& vocab = *kept;
  // Read as the question asked will be: one who may see personal values reads them open.
  const answer::Parsed parsed =
      answer::Parse(*answer::VocabReadFor(kept, &user), question, calendar);

  nlohmann::json parsed_json = {
      {"choices", nlohmann::json::parse(parsed.choices.Json(), nullptr, false)},
      {"complete", parsed.complete}};
  if (!parsed.shortcut.empty()) parsed_json["shortcut"] = parsed.shortcut;
  if (!parsed.mentions.empty()) parsed_json["mentions"] = parsed.mentions;
  if (!parsed.leftover.empty()) parsed_json["leftover"] = parsed.leftover;
  if (!parsed.hints.empty()) parsed_json["hints"] = parsed.hints;
  if (parsed.writes_data) parsed_json["writes_data"] = true;
  nlohmann::json out = {{"choices", nullptr},
                        {"source_id", source_id},
                        {"parsed", std::move(parsed_json)},
                        {"complete", parsed.complete},
                        {"leftover", parsed.leftover},
                        {"reading", nlohmann::json::array()}};

  answer::Choices choices;
  std::string read_by = "parser";
  if (parsed.complete || !use_model) {
    choices = parsed.choices;
  } else {
    services.sources->AllowQuestion(user);
    std::unique_ptr<llm::Provider> model;
    try {
      model = services.model(ctx);
    } catch (...) {
      // Any failure to reach the model is turned into the help for setting one up.
      std::rethrow_exception(
          engine.NoModelHelp(ctx, source_id, std::current_exception(), &parsed, &vocab));
    }
    std::shared_ptr<answer::ModelReader> reader = engine.model_reader();
    if (reader == nullptr) throw ks::Fail("KS3-4001", "the language model is not available");
    answer::ModelReader::Reading reading;
    try {
      reading = reader->Read(ctx, *model, vocab, question, parsed, calendar, {});
    } catch (const std::exception& e) {
      // A model that does not answer gets the no-model help. Any other failure of the reader
      // is the coded model failure; its text, which can name internal addresses, goes to the
      // log only.
      if (ctx.Canceled()) throw;
      const std::exception_ptr failure = std::current_exception();
      const std::exception_ptr helped =
          engine.NoModelHelp(ctx, source_id, failure, &parsed, &vocab);
      if (helped != failure) std::rethrow_exception(helped);
      services.log.Warn("the AI model failed to read a question", {slog::Err("error", e)});
      throw ks::Fail("KS3-4001").WithCause(failure);
    }
    out["llm_ms"] = reading.llm_ms;
    using Outcome = answer::ModelReader::Reading::Outcome;
    if (reading.outcome == Outcome::kDoesNotFit) {
      out["fit"] = "partial";
      out["fit_note"] = reading.reason;
      return out;
    }
    if (reading.outcome == Outcome::kUnanswerable) {
      out["status"] = "unanswerable";
      out["reason"] = reading.reason;
      return out;
    }
    choices = std::move(reading.choices);
    read_by = "model";
  }
  answer::ApplyRules(vocab, choices, calendar);
  choices.source_id = source_id;
  choices.source_from = source_from;
  // A condition against a named row reads with that row's figure, as the answer will run it.
  std::string unresolved;
  if (read_by == "parser" && answer::HasRowReference(choices)) {
    const std::string session_key = answer::kSystemSessionKey;
    unresolved = answer::ResolveRowFigures(
        choices, vocab, answer::LookUpRows(services, ctx, &user, session_key, opened));
  }
  if (!unresolved.empty()) {
    out["problems"] = unresolved;
  } else if (auto invalid = answer::Check(vocab, choices, calendar)) {
    out["problems"] = invalid->what();
  } else {
    // Relative periods read as the answer will count them (anchor.h).
    const std::string session_key = answer::kSystemSessionKey;
    const answer::Calendar counted = answer::AnchorChoices(
        choices, vocab, calendar, answer::LookUpRows(services, ctx, &user, session_key, opened));
    try {
      const answer::Query query = answer::Generate(choices, vocab, counted);
      if (access::SeesSql(&user)) out["sql"] = query.sql;
    } catch (const std::exception&) {
      // Choices that pass the check but cannot be written show no SQL.
    }
  }
  out["choices"] = nlohmann::json::parse(choices.Json(), nullptr, false);
  out["reading"] = answer::Reading(choices, vocab, opened.stored.name);
  out["read_by"] = read_by;
  out["fit"] = "full";
  return out;
}

}  // namespace

answer::Engine& Server::Answers() {
  if (options_.answers != nullptr) return *options_.answers;
  app::App& app = AppObject();
  // One engine per application object: the check and the registration happen under one lock,
  // so two first requests cannot make two.
  static std::mutex made;
  std::lock_guard lock(made);
  if (auto engine = app.Service<answer::Engine>()) return *engine;
  auto engine = std::make_shared<answer::Engine>(app::EngineServicesOf(app));
  // One learner per application object answers the engine's verified-answer questions and
  // checks what experts left behind; the engine owns it and outlives its calls.
  MakeLearning(app, *engine);
  app.SetService(engine);
  return *engine;
}

answer::OfferedReadings& Server::Offered() {
  app::App& app = AppObject();
  static std::mutex made;
  std::lock_guard lock(made);
  if (auto offered = app.Service<answer::OfferedReadings>()) return *offered;
  auto offered = std::make_shared<answer::OfferedReadings>();
  app.SetService(offered);
  return *offered;
}

void Server::Ask(Call& call) {
  const nlohmann::json body =
      Decode(call, {"question", "source_id", "choices", "asked_by", "conversation_id", "sql"});
  if (!TextField(body, "sql").empty()) return AskSql(call, body);
  const std::string asked_by = TextField(body, "asked_by");
  if (!asked_by.empty() && !OneOf(asked_by, {"typed", "tap", "build", "shortcut", "chip"})) {
    throw ks::Fail("KS3-5002", "asked_by is typed, tap, build, shortcut or chip");
  }
  answer::Request request{.user = SignedIn(call),
                          .session_key = SessionKeyOf(call),
                          .question = TextField(body, "question"),
                          .source_id = IntField(body, "source_id"),
                          .choices = BodyChoices(body),
                          .asked_by = asked_by,
                          .conversation_id = IntField(body, "conversation_id")};
  WriteJson(call, 200, answer::ToJson(Answers().Ask(call.context, request)));
}

void Server::AskSql(Call& call, const nlohmann::json& body) {
  const store::User& user = SignedIn(call);
  if (!access::SeesSql(&user)) {
    throw ks::Fail("KS3-1003", "asking with SQL is for power users and administrators");
  }
  const int64_t source_id = IntField(body, "source_id");
  try {
    const store::Source source = store::FindSource(*app().store, source_id, false);
    if (!access::Visible(&user, source.visibility.min_role, source.visibility.groups) ||
        (!source.enabled && user.role != "admin")) {
      throw ks::Fail("KS3-3001");
    }
  } catch (const Error&) {
    throw;
  } catch (const NotFound&) {
    throw ks::Fail("KS3-3001");
  }
  const std::string sql = TextField(body, "sql");
  app::SqlRequest request{.user = &user,
                          .session_key = SessionKeyOf(call),
                          .source_id = source_id,
                          .sql = sql,
                          .question = TextField(body, "question"),
                          .conversation_id = IntField(body, "conversation_id"),
                          .ip = call.client_ip};
  try {
    WriteJson(call, 200, app::ToJson(app::RunSql(AppObject(), call.context, request)));
  } catch (Error& e) {
    e.WithExtra("sql", sql);
    throw;
  }
}

void Server::ReadQuestion(Call& call) {
  const store::User& user = SignedIn(call);
  const nlohmann::json body = Decode(call, {"question", "source_id", "use_model"});
  const bool use_model =
      !body.contains("use_model") || body["use_model"].is_null() || BoolField(body, "use_model");
  WriteJson(call, 200,
            ReadingOf(Answers(), call.context, user, TextField(body, "question"),
                      IntField(body, "source_id"), use_model));
}

void Server::GetAnswer(Call& call) {
  const store::User& user = SignedIn(call);
  const int64_t id = PathId(call, "id");
  const answer::OwnedAnswer owned = answer::Owned(AppObject().store(), user, id);
  Json feedback = nullptr;
  try {
    feedback = Json::array();
    for (const store::Feedback& row : store::FeedbackFor(*app().store, id)) {
      feedback.push_back(store::ToJson(row));
    }
  } catch (const std::exception&) {
    // Best effort: the answer is shown without its feedback.
    feedback = nullptr;
  }
  Json out = {{"answer", AnswerView(owned.answer, user)},
              {"question", store::ToJson(owned.question)},
              {"feedback", std::move(feedback)}};
  try {
    const auto trust = store::TrustOfAnswers(*app().store, {id});
    if (auto it = trust.find(id); it != trust.end()) out["trust"] = TrustJson(it->second);
  } catch (const std::exception& e) {
    // Best effort: the answer is shown without its trust figures.
    log().Warn("answer trust unreadable", {slog::Int("answer_id", id), slog::Err("err", e)});
  }
  WriteJson(call, 200, out);
}

void Server::RerunAnswer(Call& call) {
  const store::User& user = SignedIn(call);
  const int64_t id = PathId(call, "id");
  const nlohmann::json body = Decode(call, {"choices", "asked_by"});
  auto sent = body.find("choices");
  if (sent == body.end() || (sent->is_string() && sent->get<std::string>().empty())) {
    throw ks::Fail("KS3-5002", "choices are required");
  }
  answer::Choices choices;
  if (sent->is_null()) {
    choices.v = 1;
  } else {
    choices = *BodyChoices(body);
  }
  std::string asked_by = TextField(body, "asked_by");
  if (!asked_by.empty() && !OneOf(asked_by, {"chip", "tap", "build"})) {
    throw ks::Fail("KS3-5002", "asked_by is chip, tap or build");
  }
  const answer::OwnedAnswer owned = answer::Owned(AppObject().store(), user, id);
  if (choices.source_id == 0) choices.source_id = owned.answer.source_id;
  answer::Request request{.user = user,
                          .session_key = SessionKeyOf(call),
                          .question = owned.question.text,
                          .source_id = choices.source_id,
                          .choices = std::move(choices),
                          .asked_by = asked_by.empty() ? "chip" : asked_by,
                          .conversation_id = owned.question.conversation_id,
                          .question_id = owned.question.id,
                          .parent_answer_id = owned.answer.id};
  WriteJson(call, 200, answer::ToJson(Answers().Ask(call.context, request)));
}

void Server::Alternatives(Call& call) {
  const store::User& user = SignedIn(call);
  const int64_t id = PathId(call, "id");
  WriteJson(call, 200,
            answer::Alternatives(Answers(), Offered(), call.context, user, SessionKeyOf(call), id,
                                 call.Query("problem")));
}

void Server::Feedback(Call& call) {
  const store::User& user = SignedIn(call);
  const int64_t id = PathId(call, "id");
  const nlohmann::json body = Decode(
      call, {"verdict", "problem", "alternative", "choices", "none_of_these", "comment", "expert"});
  answer::FeedbackIn in{.verdict = TextField(body, "verdict"),
                        .problem = TextField(body, "problem"),
                        .alternative = TextField(body, "alternative"),
                        .choices = BodyChoices(body),
                        .none_of_these = BoolField(body, "none_of_these"),
                        .comment = TextField(body, "comment"),
                        .expert = BoolField(body, "expert")};
  Json out = answer::Feedback(Answers(), Offered(), call.context, user, SessionKeyOf(call), id, in);
  try {
    const answer::OwnedAnswer owned = answer::Owned(AppObject().store(), user, id);
    AppObject().activity().Event(
        activity::CallContext{.user = user}, user, "feedback", owned.question.id,
        {{"answer_id", id}, {"verdict", in.verdict}, {"problem", in.problem}});
  } catch (const std::exception&) {
    // The verdict is stored; a missing activity entry does not change the reply.
  }
  WriteJson(call, 200, out);
}

void Server::AnswerExport(Call& call) {
  const store::User& user = SignedIn(call);
  const int64_t id = PathId(call, "id");
  const nlohmann::json body = Decode(call, {"format"});
  const std::string format = TextField(body, "format");
  if (!OneOf(format, {"copy", "csv", "xlsx", "png", "chart"})) {
    throw ks::Fail("KS3-5002", "format is copy, csv, xlsx, png or chart");
  }
  const answer::OwnedAnswer owned = answer::Owned(AppObject().store(), user, id);
  Audit(call, "answer.export", StrCat(id),
        {{"format", format},
         {"source_id", owned.answer.source_id},
         {"rows", owned.answer.row_count}});
  AppObject().activity().Event(
      activity::CallContext{.user = user}, user, "download", owned.question.id,
      {{"answer_id", id}, {"format", format}, {"rows", owned.answer.row_count}});
  WriteJson(call, 200, {{"ok", true}});
}

void Server::Vocabulary(Call& call) {
  const store::User& user = SignedIn(call);
  const int64_t id = PathId(call, "id");
  WriteJson(call, 200, Answers().BuilderVocabulary(call.context, user, id));
}

}  // namespace ks::api
