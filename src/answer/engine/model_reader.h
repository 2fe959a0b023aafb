// File: answer/engine/model_reader.h
//
// The seam through which a language model reads a question for the engine and, when its
// reading does not fit the choices, writes the SQL itself. The engine only asks; the prompts,
// the calls and the checking of the model's replies live behind this interface. A reader must
// be safe to call from many questions at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/assembly/source_road.h"
#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/engine/verified.h"
#include "answer/vocab.h"
#include "base/context.h"

namespace ks::llm {
class Provider;
}

namespace ks::answer {

struct Parsed;

class ModelReader {
 public:
  // What the model made of a question.
  struct Reading {
    enum class Outcome { kChoices, kUnanswerable, kDoesNotFit };
    Outcome outcome = Outcome::kChoices;
    Choices choices;     // kChoices
    std::string reason;  // kUnanswerable, kDoesNotFit
    std::string model;
    std::string prompt_sig;  // the signature of the system prompt
    int64_t llm_ms = 0;
  };
  // The SQL the model wrote and its run.
  struct Written {
    std::string sql;
    Ran ran;
    bool cannot_answer = false;
    std::string model;
    int64_t llm_ms = 0;
  };
  // Runs one SQL text through the same source checks, masking and result area as any query.
  using RunSql = std::function<Ran(const std::string& sql)>;

  virtual ~ModelReader() = default;

  // Reads the question in the vocabulary's closed terms. Throws when the model fails; the
  // model and milliseconds of a failed reading are lost with it.
  virtual Reading Read(const Context& ctx, const llm::Provider& model, const Vocab& vocab,
                       std::string_view question, const Parsed& parsed, const Calendar& calendar,
                       const std::vector<VerifiedMatch>& examples) = 0;

  // Has the model write and run one query for the question. Throws when no query could be
  // had; the error's text is shown as the failure's detail.
  virtual Written WriteSql(const Context& ctx, const llm::Provider& model,
                           const OpenedSource& opened, const Vocab& vocab, const RunSql& run,
                           std::string_view question, std::string_view terms,
                           const std::vector<VerifiedMatch>& examples) = 0;
};

}  // namespace ks::answer
