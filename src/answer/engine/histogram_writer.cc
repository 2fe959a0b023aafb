/*
 * Sends choices with the "distribution" output to a histogram writer and the rest to the ordinary
 * generator. FitHistogram works on the choices before the final query is written: it lets FitBins
 * run trial queries, built by the same GenerateAny that writes the final one.
 */
#include "answer/engine/histogram_writer.h"

#include "answer/histogram.h"
#include "answer/sql_dialect.h"

namespace ks::answer {

DistributionWriter HistogramWriter(const Vocab& vocab, const VTable& table) {
  // Shared ownership because the two naming lambdas below are kept in the returned writer and use
  // the dialect after this function has returned.
  auto dialect = std::make_shared<const SqlDialect>(
      SqlDialect::For(vocab.dialect.engine, vocab.dialect.quote_left, vocab.dialect.quote_right));
  SqlNames names{.quote = [dialect](std::string_view name) { return dialect->Quote(name); },
                 .ident = [dialect](std::string_view name) { return dialect->Ident(name); },
                 // A saved view is read as its own query, as the writer reads it everywhere else.
                 .table = table.view_sql.empty() ? dialect->TableName(table.schema, table.name)
                                                 : "(" + table.view_sql + ") v"};
  // Captures only the names, moved in, so the writer holds no reference to the vocabulary or the
  // table.
  return [names = std::move(names)](const Choices& choices, Query& query,
                                    const std::vector<std::string>& key_exprs,
                                    const std::vector<std::string>& figure_exprs,
                                    const std::vector<std::string>& conditions) {
    HistogramQuery histogram = DistributionSql(choices, names, key_exprs, figure_exprs, conditions);
    query.sql = std::move(histogram.sql);
    query.shape = std::move(histogram.shape);
    // Keys are replaced, not added to, so that they match the columns of the histogram SQL one for
    // one.
    query.keys.clear();
    for (HistogramKey& key : histogram.keys) {
      query.keys.push_back({std::move(key.alias), std::move(key.column), std::move(key.grain)});
    }
    query.measures = std::move(histogram.measures);
  };
}

Query GenerateAny(const Choices& choices, const Vocab& vocab, const Calendar& calendar) {
  const VTable* table = vocab.Table(choices.table);
  // An unknown table also takes the ordinary path, since HistogramWriter needs a real table to
  // dereference.
  if (choices.output != "distribution" || table == nullptr) {
    return Generate(choices, vocab, calendar);
  }
  return Generate(choices, vocab, calendar, HistogramWriter(vocab, *table));
}

void FitHistogram(Choices& choices, const Vocab& vocab, const Calendar& calendar,
                  const std::function<plugin::Result(const std::string& sql)>& run) {
  if (choices.output != "distribution") return;
  FitBins(choices, vocab.Table(choices.table),
          [&](const Choices& asked) { return run(GenerateAny(asked, vocab, calendar).sql); });
}

}  // namespace ks::answer
