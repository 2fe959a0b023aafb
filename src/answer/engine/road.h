// File: answer/engine/road.h
//
// The steps of the road of one question, shared by the engine's source files. A Road lives for
// one call of Ask and is used by that call's task alone. Not part of the engine's interface.
#pragma once

#include <absl/time/time.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/assembly/services.h"
#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/engine/card.h"
#include "answer/engine/engine.h"
#include "answer/shaped.h"
#include "answer/sql_writer.h"
#include "answer/units.h"
#include "answer/vocab.h"
#include "base/context.h"
#include "store/conversations.h"
#include "store/sources.h"

namespace ks::llm {
class Provider;
}

namespace ks::answer {

// Whole milliseconds since `start`, cut down.
int64_t MillisSince(absl::Time start, const Clock& clock);

// A JSON result cell as the cell the label and check functions read.
Cell ResultCell(const nlohmann::json& cell);

// Drops a kept one-row result at once, so that the result area holds only main results.
void DropKept(const EngineServices& services, const std::string& session_key, const Ran& ran);

// The fixed note of every answer from SQL.
std::string SqlFitNote();

// The generic shaping of an answer from SQL, from its result columns alone.
Shaped ShapeSql(const store::Source& stored, const Ran& ran, const Calendar& calendar);

// The business terms given to a model: one line per published measure, sorted.
std::string GlossaryOf(const Vocab& vocab);

// The rows of the Others query of a top N, or none (a failure is logged and gives none).
std::vector<plugin::Row> Rest(const EngineServices& services, const Context& ctx,
                              const store::User* user, const std::string& session_key,
                              const OpenedSource& opened, const Choices& choices,
                              const Query& query, const std::vector<plugin::Row>& rows);

// Drops a result kept under kSystemSessionKey and clears `result_id`; a failure is logged, as
// the result expires with the result area's time limit anyway.
void DropSystemResult(const EngineServices& services, std::string& result_id);

struct Parsed;

struct Engine::Road {
  Engine& engine;
  const Context& ctx;
  const Request& request;
  const store::User* user;
  const Clock& clock;
  absl::Time start;
  Calendar calendar;
  std::string trimmed;
  std::string asked_by;
  std::string source_from;  // "user" or "default"
  OpenedSource opened;
  std::shared_ptr<const Vocab> vocab;  // the engine's kept vocabulary: read only
  Card card;
  store::Answer row;  // begun once the question is stored
  // Set once a step has stored the answer row or taken over the recording of its failure.
  bool finished = false;
  // The reader's choices answer a question that says one row alone meets its condition: the
  // answer stands only when their list holds exactly one row.
  bool one_row_claimed = false;
  // The reader's choices answer a question that says how many rows meet its condition ("which
  // two teams ..."): the answer stands only when their list holds that many; 0 when none said.
  int rows_claimed = 0;
  // The reader's choices take the file's first or last row over a list keyed by this time
  // column: the answer stands only when that row's value is also at that edge of the time.
  std::string edge_row_time;
  // The reader's choices list one column's different values over rows a value picks: the answer
  // stands only when the list holds exactly one value.
  bool one_value_asked = false;
  // The reader's figure is of one row taken as one period ("in a single month"): it stands only
  // when no such period of this date holds two of the rows picked.
  std::optional<Grouping> one_row_per;
  // The reader's groups are kept by their total against this named group's own total, which
  // is looked up and set as the bound before the choices run.
  std::optional<NamedRow> total_of_named;
  // The reader counted the rows as the things this text column names, some of which stand on
  // several rows: the count stands only when the rows counted hold each of them once.
  std::string rows_named_by;

  // What reading the question gave: choices to run, or the SQL of a verified answer.
  struct Understood {
    std::optional<Choices> choices;
    std::optional<std::string> verified_sql;
    std::string chart_word;  // the chart the question names, if any
    bool model_read = false;
  };

  Card Run();
  // Checks what was asked and stores the question; begins the card and the answer row.
  void Begin();
  // A refinement names the asker's own answer and stays on its source.
  void KeepToParent(int64_t source_id) const;
  // Decides who reads the question and answers it.
  Card Answer();
  // The reading of a question sent without choices or SQL; a card when the road ended there.
  std::optional<Card> ReadQuestion(Understood& reading);
  std::optional<Card> UseCorrection(const VerifiedMatch& pending, Understood& reading);
  void UseVerified(VerifiedMatch match, Understood& reading);
  // The previous answer's choices with what a typed follow-up changes, or none when the
  // question is not such a follow-up in the asker's conversation.
  std::optional<Choices> ReadFollowUp() const;
  std::optional<Choices> PreviousChoices() const;
  std::optional<Card> ReadWithModel(const Parsed& parsed, Verified& verified, Understood& reading);
  // Checks and runs the reading's choices (or the verified SQL).
  Card RunReading(Understood reading);

  // The failure recorder: stores the answer row as failed or refused and returns the coded
  // error carrying the row's ids (and its SQL for those who may see SQL).
  Error Failed(std::exception_ptr error);
  // Copies the model and its time from the card into the answer row.
  void StampModel();
  // Copies what a run of the query gave (SQL, rows, time, kept result) into the answer row.
  void RecordRun(const Ran& ran);
  // Stores the completed answer row (with the card's model) and stamps the card with its id
  // and total time.
  void Store();

  Card RunChoices(Choices choices, bool model_read);
  // The run made from the kept rows of the parent answer, when the new query only narrows it.
  std::optional<Ran> FromResultArea(const Choices& choices, const Query& query);
  Card RunSqlCard(const std::string& sql);
  Card SqlCard(const Ran& ran, std::string_view note);
  Card AnswerBySql(const llm::Provider& model, ModelReader& reader, std::string_view reason,
                   const std::vector<VerifiedMatch>& examples);
  Card Unanswerable(std::string_view reason);
  [[noreturn]] void RefuseWrite(const std::string& asked_by);
  // Why an applied industry pack says the data cannot answer, or "".
  std::string PackCannot() const;
  std::optional<VerifiedMatch> Lookup(Verified& verified) const;
  void ApplyRulesCounted(Choices& choices) const;
  std::string LatestDate(const Choices& choices) const;
  // Why the rows `choices` pick do not hold one row for each period of `per`, in words for the
  // person who asked; "" when each period holds at most one.
  std::string OneRowPerFails(const Choices& choices, const Grouping& per);
  // Turns a sum asked of one name, or grouped by name, into each name's value where the table
  // repeats the figure on each of a name's rows (and never holds two values of it for one name).
  void KeepRepeatedFigureWhole(Choices& choices);
  // Counts the rows where the different values of a number that runs afresh for each thing
  // were counted ("how many readings" over a reading number 1..5041 for each sensor).
  void CountRowsOfRestartingCounter(Choices& choices);
  // Why a count of a column's different values that came to 0 counts nothing asked for (rows
  // meet the condition but leave the column empty), in words; "" otherwise.
  std::string BlankCountedFails(const Choices& choices, const std::vector<plugin::Row>& rows) const;
  // Why a count of the rows read as the things of the column `rows_named_by`, or of its
  // different values, is unsure: some of its values stand on several of the rows counted, so
  // the rows and the different values give two counts (repeated_names_counted.cc); "" otherwise.
  std::string RepeatedNamesCountedFails(const Choices& choices,
                                        const std::vector<plugin::Row>& rows) const;
  // The one count `counting` asks, run over the source as the answer's own query is; -1 where no
  // SQL is written for it or no count comes back (repeated_names_counted.cc).
  int64_t CountOver(const Choices& counting) const;
  // True when the question says the names are counted once each ("different", "distinct").
  bool SaysCountedOnce() const;
  // The rows holding a value of `column` under the conditions of `choices`, where the `names`
  // different values counted there stand on nearly as many of them but a few repeat; nullopt
  // where each name has a row of its own, where many repeat, or where the count fails
  // (near_key_names_counted.cc).
  std::optional<int64_t> RowsOfNearKeyNames(const Choices& choices, const std::string& column,
                                            int64_t names) const;
  // Why a count of a text column's different values is unsure: nearly every row holds a name of
  // its own but a few repeat, so the rows and the different names give two counts
  // (near_key_names_counted.cc); "" otherwise.
  std::string NearKeyNamesCountedFails(const Choices& choices,
                                       const std::vector<plugin::Row>& rows) const;
  // Why a share of a text column's different values is unsure, for the same reason: the whole
  // counted by its names falls a few short of the rows (near_key_names_shared.cc); "" otherwise.
  std::string NearKeyNamesSharedFails(const Choices& choices,
                                      const std::vector<plugin::Row>& rows) const;
  // Why a run that kept no row says nothing sure: a condition of one value is on a number
  // column some rows leave blank (a rank left blank for tied rows), which may hold the row
  // asked for (blank_filter_cells.cc); "" otherwise.
  std::string BlankFilterFails(const Choices& choices) const;
};

}  // namespace ks::answer
