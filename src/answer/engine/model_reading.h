// File: answer/engine/model_reading.h
//
// The language model's reading of a question into the closed vocabulary of the choices: the
// system prompt that describes the source, the JSON reply found inside whatever text the model
// sent, and the choices made from it. The calls themselves live in llm_reader.h.
//
// Pure functions over their arguments; thread-safe.
//
// Example:
//   std::string prompt = ReadingPrompt(vocab, question, parsed, calendar, examples, policy);
//   std::optional<nlohmann::json> reply = FindJson(text);  // none: ask again
//   Choices choices = ChoicesFromReply(*reply, question, parsed, calendar);  // throws Invalid
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/engine/verified.h"
#include "answer/reader.h"
#include "answer/vocab.h"

namespace ks::answer {

// The system prompt of a reading. `policy` decides which sampled values are shown.
std::string ReadingPrompt(const Vocab& vocab, std::string_view question, const Parsed& parsed,
                          const Calendar& calendar, const std::vector<VerifiedMatch>& examples,
                          const Vocab::ValueFilter& policy);

// The tables a reading shows: the whole vocabulary up to 25 tables, else the 25 that share
// most words with the question.
std::vector<const VTable*> RelevantTables(const Vocab& vocab, std::string_view question);

// The JSON object of a reply: inside a fenced block when there is one, from the first "{" to
// the last "}". None when there is no object or it does not decode, or a known key has the
// wrong JSON type.
std::optional<nlohmann::json> FindJson(std::string_view reply);

// The choices a decoded reply names. Throws Invalid when a period cannot be placed.
Choices ChoicesFromReply(const nlohmann::json& reply, std::string_view question,
                         const Parsed& parsed, const Calendar& calendar);

}  // namespace ks::answer
