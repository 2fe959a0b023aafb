/*
 * Builds the picture of a review item's data source for the query editor: the item gives the
 * source id, opening the source gives its dialect, and the source's vocabulary gives the tables
 * and saved views. Schema copies both through TableOf into plain records, and ToJson writes both
 * lists through TablesJson, so a table and a view share one shape.
 */
#include "learn/expert_schema.h"

#include <utility>

#include "answer/vocab.h"
#include "errcodes/error.h"
#include "learn/review_items.h"

namespace ks::learn {
namespace {

// Copies the names and flags out of the vocabulary, so the result does not depend on the
// vocabulary living on after Schema returns.
SchemaTable TableOf(const answer::VTable& table) {
  SchemaTable out{
      .ref = table.ref, .label = table.label, .kind = table.kind, .sql = table.view_sql};
  for (const answer::VColumn& column : table.Columns()) {
    out.columns.push_back({.name = column.name,
                           .type = column.db_type,
                           .kind = column.kind,
                           .chat = column.chat,
                           .personal = column.personal});
  }
  return out;
}

nlohmann::ordered_json TablesJson(const std::vector<SchemaTable>& tables) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const SchemaTable& table : tables) {
    nlohmann::ordered_json columns = nlohmann::ordered_json::array();
    for (const SchemaColumn& column : table.columns) {
      nlohmann::ordered_json json = {
          {"name", column.name}, {"type", column.type}, {"kind", column.kind}};
      // Optional keys are written only when they say something: a reader must take a missing
      // "personal" as false and a missing "chat" or "sql" as empty.
      if (!column.chat.empty()) json["chat"] = column.chat;
      if (column.personal) json["personal"] = true;
      columns.push_back(std::move(json));
    }
    nlohmann::ordered_json json = {{"ref", table.ref},
                                   {"label", table.label},
                                   {"kind", table.kind},
                                   {"columns", std::move(columns)}};
    if (!table.sql.empty()) json["sql"] = table.sql;
    out.push_back(std::move(json));
  }
  return out;
}

}  // namespace

nlohmann::ordered_json ToJson(const ExpertSchema& schema) {
  return {{"source_id", schema.source_id},
          {"engine", schema.engine},
          {"product", schema.product},
          {"tables", TablesJson(schema.tables)},
          {"views", TablesJson(schema.views)}};
}

ExpertSchema Schema(const Learner& learner, const Context& ctx, const store::User& user,
                    int64_t review_id) {
  // Goes through Detail, not ExpertItem, because a decided item must still show its schema; the
  // check for a removed source is therefore repeated here.
  const int64_t source_id = Detail(learner, ctx, review_id).stored.item.source_id;
  if (source_id == 0) throw Fail("KS3-3001", "the item's data source was removed");
  const LearnerServices& services = learner.services();
  // The source is opened for `user` before the vocabulary is fetched. `vocab_for` takes no user,
  // so this call is the one that can refuse a person, and it has to come first.
  const answer::OpenedSource opened = services.source_for(ctx, user, source_id);
  const answer::Vocab vocab = services.vocab_for(ctx, source_id);
  const plugin::Dialect dialect = opened.source->GetDialect();
  // A dialect without a product name shows its engine name instead, so both fields then hold the
  // same text.
  ExpertSchema schema{.source_id = source_id,
                      .engine = dialect.engine,
                      .product = dialect.product.empty() ? dialect.engine : dialect.product};
  for (const answer::VTable& table : vocab.Tables()) schema.tables.push_back(TableOf(table));
  for (const answer::VTable& view : vocab.Views()) schema.views.push_back(TableOf(view));
  return schema;
}

}  // namespace ks::learn
