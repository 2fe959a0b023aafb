/*
 * Turns a question into a reading, meaning choices, SQL and a summary, or the problem that kept it
 * from having a query. ReadForReplay goes through its sources in a fixed order and stops at the
 * first that applies; ModelRead asks the model instead and falls back to a query written by it
 * when choices do not fit. Readings with choices, whoever made them, end in one shared step that
 * checks them and writes their SQL. SameQuery then compares two finished readings, while
 * ModelPrompts builds the prompt texts so that they can be compared without a call.
 */
#include "answer/engine/replay_reading.h"

#include <algorithm>

#include "answer/assembly/apply_rules.h"
#include "answer/assembly/choice_words.h"
#include "answer/check.h"
#include "answer/engine/engine.h"
#include "answer/engine/histogram_writer.h"
#include "answer/engine/llm_reader.h"
#include "answer/engine/model_reading.h"
#include "answer/engine/road.h"
#include "answer/reader.h"
#include "base/errors.h"
#include "base/strings.h"
#include "errcodes/error.h"

namespace ks::answer {
namespace {

// Matched against `from` of filters and of the period; a part with any other origin is kept as the
// question's own.
constexpr std::string_view kRuleOrigin = "rule";

// The earlier choices without what a rule added, so that today's rules decide again.
Choices WithoutRuleParts(const Choices& stored) {
  // Works on a clone, since the caller's stored choices are const and may be replayed again.
  Choices copy = stored.Clone();
  std::erase_if(copy.filters, [](const Filter& filter) { return filter.from == kRuleOrigin; });
  if (copy.period && copy.period->from == kRuleOrigin) copy.period.reset();
  return copy;
}

// Checks the choices and writes their SQL: step 4 of every reading with choices.
void Finish(ReplayReading& reading, Choices choices, const Vocab& vocab, const Calendar& calendar) {
  // Choices that fail the check stay in the reading beside the problem, with no SQL and no
  // summary. Choices the writer refuses below leave the problem alone.
  if (std::optional<Invalid> invalid = Check(vocab, choices, calendar)) {
    reading.problem = invalid->what();
    reading.choices = std::move(choices);
    return;
  }
  try {
    reading.sql = GenerateAny(choices, vocab, calendar).sql;
  } catch (const InvalidArgument& e) {  // choices the writer refuses: the reading's problem
    reading.problem = e.what();
    return;
  } catch (const FailedPrecondition& e) {
    reading.problem = e.what();
    return;
  }
  // Must come before the move on the next line, which empties `choices`.
  reading.summary = DescribeChoices(choices, vocab);
  reading.choices = std::move(choices);
}

}  // namespace

nlohmann::ordered_json ToJson(const ReplayReading& reading) {
  nlohmann::ordered_json json = {{"by", reading.by}};
  if (reading.verified_id != 0) json["verified_id"] = reading.verified_id;
  // Parsed back from its text so that the choices nest as an object instead of an escaped string.
  if (reading.choices) json["choices"] = nlohmann::ordered_json::parse(reading.choices->Json());
  if (!reading.sql.empty()) json["sql"] = reading.sql;
  json["summary"] = reading.summary;
  if (!reading.problem.empty()) json["problem"] = reading.problem;
  return json;
}

bool SameQuery(const ReplayReading& a, const ReplayReading& b) {
  // Choices and summary do not count. Two "needs_model" readings are the same: both have empty SQL
  // and the same problem text.
  return a.sql == b.sql && a.problem == b.problem;
}

ReplayReading ReadForReplay(const Context& ctx, const Vocab& vocab, const Calendar& calendar,
                            const std::optional<Choices>& stored_choices, std::string_view question,
                            Verified* verified, std::string_view stored_sql) {
  ReplayReading reading;
  if (verified != nullptr) {
    // A match settles the reading: even if its choices fail the check, the parser is not tried.
    if (std::optional<VerifiedMatch> match = verified->Lookup(ctx, vocab.source_id, question)) {
      reading.by = "verified";
      reading.verified_id = match->id;
      // A verified answer without choices has only its SQL, which is passed on unchecked and
      // untouched by rules.
      if (!match->choices) {
        reading.sql = match->sql;
        reading.summary = StrCat("verified answer #", match->id, " (its own query)");
        return reading;
      }
      // Rules are not applied here, unlike on the parser's and the earlier choices: a verified
      // answer keeps the filters it was stored with.
      Choices copy = match->choices->Clone();
      RefreshRelative(copy, calendar);
      Finish(reading, std::move(copy), vocab, calendar);
      return reading;
    }
  }
  Parsed parsed = Parse(vocab, question, calendar);
  // An incomplete parse is dropped whole; none of its parts are mixed into the stored choices.
  if (parsed.complete) {
    reading.by = "parser";
    ApplyRules(vocab, parsed.choices, calendar);
    Finish(reading, std::move(parsed.choices), vocab, calendar);
    return reading;
  }
  // Choices that name no table count as none. The stored SQL is used only then: with usable
  // choices, it is ignored even if they end in a problem.
  if (!stored_choices || stored_choices->table.empty()) {
    if (!stored_sql.empty()) {
      reading.by = "earlier_sql";
      reading.sql = std::string(stored_sql);
      reading.summary = "its earlier query";
    } else {
      reading.by = "needs_model";
      reading.problem = "this question needs the AI model to read it";
    }
    return reading;
  }
  reading.by = "earlier_reading";
  // The order matters: old rule parts go first, then today's rules are added. A filter from a rule
  // since removed would otherwise stay, and the replay would not show the change.
  Choices copy = WithoutRuleParts(*stored_choices);
  RefreshRelative(copy, calendar);
  ApplyRules(vocab, copy, calendar);
  Finish(reading, std::move(copy), vocab, calendar);
  return reading;
}

namespace {

// Serves as both summary and problem, so two unanswerable readings compare equal whether the model
// said so when choosing or when writing SQL.
constexpr std::string_view kCannotAnswer = "cannot be answered from this data";

// Every sampled value may be shown: the check compares prompts, it sends none of them itself.
std::vector<std::string> AllValues(const VColumn& column) { return column.samples; }

// `failed` is only ever set to true here, so the caller must start it at false.
ReplayReading WrittenByModel(const Context& ctx, ModelReader& reader, const llm::Provider& model,
                             const OpenedSource& opened, const Vocab& vocab,
                             std::string_view question, const std::vector<VerifiedMatch>& examples,
                             bool& failed) {
  ReplayReading reading{.by = "model_sql"};
  // The model's query is taken as written: a run that runs nothing and succeeds.
  const ModelReader::RunSql nothing = [](const std::string&) { return Ran{}; };
  try {
    ModelReader::Written written =
        reader.WriteSql(ctx, model, opened, vocab, nothing, question, "", examples);
    // The model did reply, so this is a problem of the reading and not a failed call.
    if (written.cannot_answer) {
      reading.summary = reading.problem = std::string(kCannotAnswer);
    } else {
      reading.sql = written.sql;
      reading.summary = "a query written by the model";
    }
  } catch (const KindError& e) {  // a failed call is counted, not thrown
    reading.problem = e.what();
    failed = true;
  } catch (const ks::Error& e) {  // a coded refusal of the model's reply, counted the same way
    reading.problem = e.what();
    failed = true;
  }
  return reading;
}

}  // namespace

std::pair<std::string, std::string> ModelPrompts(const OpenedSource& opened, const Vocab& vocab,
                                                 const Calendar& calendar,
                                                 std::string_view question,
                                                 const std::vector<VerifiedMatch>& examples) {
  const Parsed parsed = Parse(vocab, question, calendar);
  // Also stays empty when no source is open, since the prompt needs that source's dialect.
  std::string sql_prompt;
  // Over a live database the model may also write the SQL itself, from a prompt of its own.
  if (opened.source != nullptr && vocab.kind != plugin::kKindFile) {
    sql_prompt = SourceSqlPrompt(opened.source->GetDialect(), vocab, question, GlossaryOf(vocab),
                                 examples, AllValues);
  }
  return {ReadingPrompt(vocab, question, parsed, calendar, examples, AllValues),
          std::move(sql_prompt)};
}

std::pair<ReplayReading, bool> ModelRead(const Context& ctx, ModelReader& reader,
                                         const llm::Provider& model, const OpenedSource& opened,
                                         const Vocab& vocab, const Calendar& calendar,
                                         std::string_view question,
                                         const std::vector<VerifiedMatch>& examples) {
  // The parse goes to the model whether complete or not, just as ModelPrompts passes it.
  const Parsed parsed = Parse(vocab, question, calendar);
  ModelReader::Reading read;
  try {
    read = reader.Read(ctx, model, vocab, question, parsed, calendar, examples);
  } catch (const KindError& e) {  // a failed call is counted, not thrown
    return {ReplayReading{.by = "model", .problem = e.what()}, true};
  } catch (const ks::Error& e) {  // a coded refusal of the model's reply, counted the same way
    return {ReplayReading{.by = "model", .problem = e.what()}, true};
  }
  if (read.outcome == ModelReader::Reading::Outcome::kUnanswerable) {
    return {ReplayReading{.by = "model",
                          .summary = std::string(kCannotAnswer),
                          .problem = std::string(kCannotAnswer)},
            false};
  }
  // This takes a second model call, and the flag returned is that call's: the first one succeeded.
  if (read.outcome == ModelReader::Reading::Outcome::kDoesNotFit) {
    bool failed = false;
    ReplayReading written =
        WrittenByModel(ctx, reader, model, opened, vocab, question, examples, failed);
    return {std::move(written), failed};
  }
  ReplayReading reading{.by = "model"};
  // The model's choices get the same rules and check as the parser's. A problem found there still
  // returns false, because the call itself worked.
  ApplyRules(vocab, read.choices, calendar);
  Finish(reading, std::move(read.choices), vocab, calendar);
  return {std::move(reading), false};
}

}  // namespace ks::answer
