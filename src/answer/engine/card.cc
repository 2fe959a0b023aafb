/*
 * Builds the answer card from its two sources and writes it as JSON. Fill merges the shaped answer
 * with the query run, hiding masked figures before anything is copied, and ToJson later turns the
 * finished record into ordered JSON through the small helpers above it. The card's source must be
 * set before Fill, which reads its name to decide on the sample-data mark.
 */
#include "answer/engine/card.h"

#include "access/visibility.h"
#include "answer/engine/masked_figures.h"
#include "base/time.h"

namespace ks::answer {
namespace {

using OJson = nlohmann::ordered_json;

OJson UnitJson(const Unit& unit) {
  OJson out;
  out["kind"] = unit.kind;
  if (!unit.currency.empty()) out["currency"] = unit.currency;
  out["style"] = unit.style;
  out["decimals"] = unit.decimals;
  return out;
}

// Starting from an explicit array makes an empty list come out as [], where a default-constructed
// value would be null.
template <class T>
OJson List(const std::vector<T>& items) {
  OJson out = OJson::array();
  for (const T& item : items) out.push_back(item);
  return out;
}

OJson SourceJson(const CardSource& source) {
  return {{"id", source.id},
          {"name", source.name},
          {"kind", source.kind},
          {"plugin", source.plugin},
          {"from", source.from}};
}

// An id of 0 is still written; only an empty question and the two false flags drop their keys.
OJson BadgeJson(const VerifiedBadge& badge) {
  OJson out;
  out["id"] = badge.id;
  out["by"] = badge.by;
  out["at"] = FormatRFC3339Nano(badge.at);
  out["checked_by"] = badge.checked_by;
  out["checked_at"] = FormatRFC3339Nano(badge.checked_at);
  if (!badge.question.empty()) out["question"] = badge.question;
  if (badge.expert) out["expert"] = true;
  if (badge.pending) out["pending"] = true;
  return out;
}

OJson TrustJson(const store::AnswerTrust& trust) {
  return {{"entry_id", trust.entry_id},
          {"ai_calls", trust.ai_calls},
          {"sent_bytes", trust.sent_bytes},
          {"cloud", trust.cloud}};
}

}  // namespace

// Compares the start of the name and minds case, so a longer name beginning with the same word
// matches as well.
bool IsDemonstrationSource(std::string_view source_name) {
  // Only the demonstration business is sample data; a person's own source named "Samples"
  // holds real figures.
  return source_name.starts_with("Quillmar");
}

// The shaped answer is taken by value so its parts can be moved into the card, while the run is
// const and copied. HideMaskedFigures has to come first, since the moves below empty the shaped
// answer.
void Fill(Card& card, Shaped shaped, const Ran& ran, const store::User* user) {
  HideMaskedFigures(shaped, ran);
  card.status = std::move(shaped.status);
  card.headline = std::move(shaped.headline);
  card.supporting = std::move(shaped.supporting);
  card.summary_chips = std::move(shaped.summary_chips);
  card.chart = std::move(shaped.chart);
  card.table = std::move(shaped.table);
  card.how = std::move(shaped.how);
  card.ask_next = std::move(shaped.ask_next);
  card.units = std::move(shaped.units);
  // Notes are appended, not replaced: those already on the card stay first, then the shaping's,
  // then the run's. A second Fill on the same card would therefore add to the notes while
  // overwriting the other shaped texts.
  for (std::string& note : shaped.notes) card.notes.push_back(std::move(note));
  card.columns = ran.columns;
  card.rows = ran.rows;
  card.row_count = ran.row_count;
  card.truncated = ran.truncated;
  card.result_id = ran.result_id;
  card.query_ms = ran.query_millis;
  for (const std::string& note : ran.notes) card.notes.push_back(note);
  // Set after the chart has been moved in, as that move would overwrite a mark made earlier.
  if (card.chart && IsDemonstrationSource(card.source.name)) card.chart->sample_data = true;
  if (access::SeesSql(user)) card.sql = ran.ran_sql;
}

// Keys appear in the order they are assigned, so moving a line changes the output. Absent choices,
// chart, table and verified are written as null, whereas the keys behind an if vanish altogether.
nlohmann::ordered_json ToJson(const Card& card) {
  OJson out;
  out["conversation_id"] = card.conversation_id;
  out["question_id"] = card.question_id;
  out["answer_id"] = card.answer_id;
  if (card.parent_answer_id != 0) out["parent_answer_id"] = card.parent_answer_id;
  out["result_id"] = card.result_id;
  out["question"] = card.question;
  out["asked_by"] = card.asked_by;
  out["status"] = card.status;
  out["source"] = SourceJson(card.source);
  // Parsing the choices' own text into the ordered type keeps its key order and nests it as an
  // object instead of a quoted string.
  out["choices"] = card.choices ? OJson::parse(card.choices->Json()) : OJson(nullptr);
  out["reading"] = List(card.reading);
  out["read_by"] = card.read_by;
  out["fit"] = card.fit;
  if (!card.fit_note.empty()) out["fit_note"] = card.fit_note;
  out["headline"] = card.headline;
  out["supporting"] = card.supporting;
  out["summary_chips"] = List(card.summary_chips);
  // Both arms are spelled as OJson because the conditional needs one common type.
  out["chart"] = card.chart ? OJson(*card.chart) : OJson(nullptr);
  out["table"] = card.table ? OJson(*card.table) : OJson(nullptr);
  out["how"] = card.how;
  if (!card.sql.empty()) out["sql"] = card.sql;
  OJson columns = OJson::array();
  for (const Column& column : card.columns) columns.push_back(ToJson(column));
  out["columns"] = std::move(columns);
  OJson rows = OJson::array();
  for (const plugin::Row& row : card.rows) rows.push_back(OJson(nlohmann::json(row)));
  out["rows"] = std::move(rows);
  out["row_count"] = card.row_count;
  out["truncated"] = card.truncated;
  OJson units = OJson::array();
  for (const Unit& unit : card.units) units.push_back(UnitJson(unit));
  out["units"] = std::move(units);
  out["notes"] = List(card.notes);
  OJson checks = OJson::array();
  // The braces hold pairs that each start with a string, which the library reads as an object, so
  // a check becomes {"key": ..., "message": ...}.
  for (const AnswerCheck& check : card.checks) {
    checks.push_back({{"key", check.key}, {"message", check.message}});
  }
  out["checks"] = std::move(checks);
  out["ask_next"] = List(card.ask_next);
  out["not_reviewed"] = card.not_reviewed;
  if (card.correction_id != 0) out["correction_id"] = card.correction_id;
  out["verified"] = card.verified ? BadgeJson(*card.verified) : OJson(nullptr);
  if (!card.model.empty()) out["model"] = card.model;
  out["llm_ms"] = card.llm_ms;
  out["query_ms"] = card.query_ms;
  out["total_ms"] = card.total_ms;
  if (card.from_result_area) out["from_result_area"] = true;
  if (card.trust) out["trust"] = TrustJson(*card.trust);
  return out;
}

}  // namespace ks::answer
