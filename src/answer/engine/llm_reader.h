// File: answer/engine/llm_reader.h
//
// The model reader the engine uses: a reading of the question into choices in at most two
// model calls (an unreadable or unfitting reply is sent back once), and, when the reading does
// not fit the choices, model-written SQL. Over loaded files the model writes one DuckDB query
// from the schema text of files_schema.h; over any other source it writes one query for the
// source's dialect and gets one repair turn that carries the scrubbed database error, never the
// database's own words. Every query runs through the caller's run operation, so it meets the
// same gate or guard as any other query.
//
// Thread-safe: holds only where its model runs.
//
// Example:
//   engine.SetModelReader(std::make_shared<LlmReader>([&] { return base_url; }));
#pragma once

#include <functional>
#include <string>

#include "answer/engine/model_reader.h"

namespace ks::answer {

class LlmReader : public ModelReader {
 public:
  // `base_url` gives the address set for the chat model, for the value policy.
  explicit LlmReader(std::function<std::string()> base_url);

  Reading Read(const Context& ctx, const llm::Provider& model, const Vocab& vocab,
               std::string_view question, const Parsed& parsed, const Calendar& calendar,
               const std::vector<VerifiedMatch>& examples) override;

  Written WriteSql(const Context& ctx, const llm::Provider& model, const OpenedSource& opened,
                   const Vocab& vocab, const RunSql& run, std::string_view question,
                   std::string_view terms, const std::vector<VerifiedMatch>& examples) override;

 private:
  Written OverFiles(const Context& ctx, const llm::Provider& model, const OpenedSource& opened,
                    const Vocab& vocab, const RunSql& run, std::string_view question,
                    std::string_view terms) const;
  Written OverSource(const Context& ctx, const llm::Provider& model, const OpenedSource& opened,
                     const Vocab& vocab, const RunSql& run, std::string_view question,
                     std::string_view terms, const std::vector<VerifiedMatch>& examples) const;

  std::function<std::string()> base_url_;
};

// The system prompt for DuckDB SQL over loaded files: `schema` the schema text, `extra` the
// blocks of business terms and rules, each beginning and ending with a line feed.
std::string FilesSqlPrompt(std::string_view schema, std::string_view extra);

// The system prompt for SQL over a live database source: the dialect's rules, the tables the
// question may need (sampled values as `policy` allows), the business terms, the source's
// rules and the approved examples that carry an expert's SQL.
std::string SourceSqlPrompt(const plugin::Dialect& dialect, const Vocab& vocab,
                            std::string_view question, std::string_view terms,
                            const std::vector<VerifiedMatch>& examples,
                            const Vocab::ValueFilter& policy);

}  // namespace ks::answer
