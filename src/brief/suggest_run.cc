// File: brief/suggest_run.cc
#include "brief/suggest_run.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>

#include <chrono>
#include <set>
#include <variant>

#include "answer/assembly/choice_words.h"
#include "answer/assembly/source_road.h"
#include "answer/assembly/templates.h"
#include "answer/assembly/vocab_source.h"
#include "answer/check.h"
#include "answer/engine/engine.h"
#include "answer/reader.h"
#include "base/errors.h"
#include "brief/brief.h"
#include "brief/signature.h"
#include "brief/suggest_prompt.h"
#include "errcodes/error.h"
#include "llm/catalogue.h"
#include "packs/packs.h"
#include "store/briefs.h"

namespace ks::brief {
namespace {

// Carries out one suggestion run: it asks the model for questions, then puts them one by one
// through Check until four are kept or the context ends. Check reads a proposal into choices,
// validates them, compares their signature with those already seen, and runs the query to see that
// it yields a figure. A Checking value carries what the proposals share, and its set of signatures
// grows with each one kept. Failures inside Check become drop reasons, while a failed model call
// or an unreadable reply ends the run with an exception.
constexpr size_t kMostKept = 4;
constexpr int kReplyTokens = 1200;
constexpr absl::Duration kProposalLimit = absl::Seconds(180);
constexpr absl::Duration kReadingLimit = absl::Seconds(90);
constexpr absl::Duration kQueryLimit = absl::Seconds(30);
constexpr char kSystemMessage[] =
    "You suggest the questions business people ask of their own data. You answer with JSON only.";

int64_t MillisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

// Missing values and zeros count alike as no figure, so a result made up only of zeros is treated
// as having no data.
bool AnyFigure(const std::vector<answer::PivotRow>& rows) {
  for (const answer::PivotRow& row : rows) {
    for (const std::optional<double>& value : row.cur) {
      if (value && *value != 0) return true;
    }
  }
  return false;
}

// A relative period of data that stopped before this quarter names the data's period for good.
void FixPeriod(std::optional<answer::Period>& period) {
  // Once the period is no longer relative, CardSignature writes its start and end instead of its
  // phrase.
  if (!period || !period->relative) return;
  period->relative = false;
  period->phrase = period->label;
}

// Holds references to the engine, model, vocabulary and opened source, which must all outlive it;
// SuggestQuestions keeps them alive for the whole loop.
struct Checking {
  answer::Engine& engine;
  const llm::Provider& model;
  const answer::Vocab& vocab;
  const answer::OpenedSource& opened;
  answer::DataCalendarPair calendars;
  answer::Calendar today;
  std::set<std::string> seen;
};

// The proposal's checked question, or the reason it is dropped.
std::variant<SuggestedQuestion, std::string> Check(const Context& ctx, Checking& with,
                                                   const std::string& proposal) {
  const std::string lower = absl::AsciiStrToLower(proposal);
  // The wording picks one of the two calendars, and that same calendar then serves the parser, the
  // model's reading and the check. "Sales this FY so far" takes the second, "sales last quarter"
  // the first.
  const bool to_date = absl::StrContains(lower, "so far") || absl::StrContains(lower, "to date");
  const answer::Calendar& calendar = to_date ? with.calendars.second : with.calendars.first;
  const answer::Parsed parsed = answer::Parse(with.vocab, proposal, calendar);
  answer::Choices choices = parsed.choices;
  std::string read_by = "parser";
  // The parser goes first, and the model is called again only when the parse is incomplete or
  // names no table. This keeps most of the time limit for proposals that need it.
  if (!parsed.complete || choices.table.empty()) {
    const std::shared_ptr<answer::ModelReader> reader = with.engine.model_reader();
    if (reader == nullptr) return std::string("could not be read: no model reading");
    try {
      const answer::ModelReader::Reading reading = reader->Read(
          ctx.WithTimeout(kReadingLimit), with.model, with.vocab, proposal, parsed, calendar, {});
      using Outcome = answer::ModelReader::Reading::Outcome;
      if (reading.outcome == Outcome::kDoesNotFit)
        return "does not fit the choices: " + reading.reason;
      if (reading.outcome == Outcome::kUnanswerable) return "cannot be answered: " + reading.reason;
      choices = reading.choices;
    } catch (const std::exception& e) {  // the proposal is dropped; the run goes on
      return absl::StrCat("could not be read: ", e.what());
    }
    read_by = "model";
  }
  // Must be set before the signature is made, because the signature begins with the source id:
  // "0|sales|..." would never match a card's "3|sales|...".
  if (choices.source_id == 0) choices.source_id = with.vocab.source_id;
  if (choices.output == "list") return std::string("a list of rows, not a figure");
  answer::MarkFrom(choices, "user");
  // From here on the checked copy is what gets signed, run and returned.
  answer::Choices checked = choices.Clone();
  if (std::optional<answer::Invalid> problem = answer::Check(with.vocab, checked, calendar)) {
    return absl::StrCat("does not fit: ", problem->what());
  }
  // Comes before the signature, so that the signature describes the period as it will be kept,
  // with its dates in place of a phrase.
  if (with.calendars.moved) {
    FixPeriod(checked.period);
    FixPeriod(checked.compare);
  }
  const std::string signature = CardSignature(checked);
  // Compared before the query runs, so a repeat costs no query.
  if (with.seen.contains(signature)) {
    return std::string("the same as a home card or another suggestion");
  }
  bool figure = false;
  try {
    figure = AnyFigure(RunAsSystem(with.engine, ctx.WithTimeout(kQueryLimit), with.vocab,
                                   with.opened, checked, with.today)
                           .rows);
  } catch (const std::exception&) {  // the proposal is dropped with the query's error
    // current_exception has a value only while the exception is being handled, so this call has to
    // stay inside the catch block.
    return absl::StrCat("its query failed: ", answer::QueryError(std::current_exception()).what());
  }
  if (!figure) return std::string("no data for it");
  // Recorded only after a figure was found. A proposal whose query failed or came back empty does
  // not stop a later one with the same signature from being tried.
  with.seen.insert(signature);
  return SuggestedQuestion{.question = proposal,
                           .choices = std::move(checked),
                           .source_id = with.vocab.source_id,
                           .source_name = with.vocab.source_name,
                           .kind = "ai",
                           .read_by = read_by};
}

std::optional<absl::CivilDay> LatestDay(const std::string& text) {
  absl::CivilDay day;
  // ParseCivilTime leaves no partial result to use: an empty text or one that is not a plain civil
  // day counts as no known latest day.
  if (text.empty() || !absl::ParseCivilTime(text, &day)) return std::nullopt;
  return day;
}

}  // namespace

std::string SuggestRun::Note() const {
  // With 8 asked, 4 kept and 12340 ms, the note reads "8 suggested, 4 kept (" and the model's
  // name, then ", 12.3 s)".
  return absl::StrFormat("%d suggested, %d kept (%s, %.1f s)", asked.size(), kept.size(), model,
                         static_cast<double>(millis) / 1000.0);
}

void to_json(nlohmann::json& out, const SuggestRun& run) {
  nlohmann::json dropped = nlohmann::json::array();
  for (const DroppedProposal& drop : run.dropped) {
    dropped.push_back({{"question", drop.question}, {"why", drop.why}});
  }
  out = {{"model", run.model},
         {"asked", run.asked},
         {"kept", run.kept},
         {"dropped", std::move(dropped)},
         {"ms", run.millis}};
}

SuggestRun SuggestQuestions(answer::Engine& engine, const Context& ctx, int64_t source_id,
                            const llm::Provider& model, const std::vector<HomeCard>& cards) {
  // A steady clock, so a change of the system time during the run does not distort the duration.
  const auto started = std::chrono::steady_clock::now();
  const answer::VocabSource::Assembled assembled = engine.vocab().VocabFor(ctx, source_id);
  SuggestRun run{.model = model.Model()};
  const answer::Calendar today = engine.TodayCalendar(ctx);
  const packs::Region* region = packs::Active();
  // Sample values go into the prompt only when the model is not a cloud one.
  run.prompt = SuggestPrompt(assembled.vocab, cards,
                             {.region = region->title,
                              .currency = region->currency,
                              .symbol = region->currency_symbol,
                              .fy_start = today.FYStart(),
                              .values = !llm::Cloud(&model)});
  const llm::Response reply = model.Complete(
      llm::WithPurpose(ctx, "suggest questions for the home page").WithTimeout(kProposalLimit),
      {.messages = {{"system", kSystemMessage}, {"user", run.prompt}}, .max_tokens = kReplyTokens});
  // The name given in the reply wins over the configured one, which stays when the reply names
  // none.
  if (!reply.model.empty()) run.model = reply.model;
  run.asked = ReadSuggestions(reply.text);

  const std::string latest = store::RefreshStateOf(*engine.services().store, source_id).latest;
  Checking with{.engine = engine,
                .model = model,
                .vocab = assembled.vocab,
                .opened = assembled.opened,
                .calendars = answer::DataCalendars(today, LatestDay(latest)),
                .today = today};
  // The cards' signatures go in before the loop, so that a proposal matching a card is dropped
  // like a repeat.
  for (const HomeCard& card : cards) with.seen.insert(CardSignature(card.choices));
  for (const std::string& proposal : run.asked) {
    // Proposals left over when the loop stops are in neither list: if 10 were asked and the first
    // 4 are kept, the other 6 appear only in asked.
    if (run.kept.size() == kMostKept || ctx.Done()) break;
    auto checked = Check(ctx, with, proposal);
    if (auto* kept = std::get_if<SuggestedQuestion>(&checked)) {
      run.kept.push_back(std::move(*kept));
    } else {
      run.dropped.push_back({proposal, std::get<std::string>(checked)});
    }
  }
  run.millis = MillisSince(started);
  engine.services().log.Info(
      "home suggestions worked out",
      {slog::String("source", assembled.vocab.source_name), slog::String("model", run.model),
       slog::Int("asked", static_cast<int64_t>(run.asked.size())),
       slog::Int("kept", static_cast<int64_t>(run.kept.size())), slog::Int("ms", run.millis)});
  return run;
}

}  // namespace ks::brief
