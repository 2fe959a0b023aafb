// File: brief/suggest_run.h
//
// One run of model-suggested home questions for a source: the model proposes questions in its
// own words, and each proposal is read by the system's reader (or the model's reading where
// that reader cannot place it), checked against the vocabulary, compared with the home cards
// and run once as the system user; only proposals that give a real figure are kept, at most
// four. Thread-safe as the engine is.
//
// Example:
//   SuggestRun run = SuggestQuestions(engine, ctx, source_id, *provider, cards);
//   store::SaveSuggestions(store, source_id, nlohmann::json(run.kept).dump(), ...);
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/context.h"
#include "brief/home_card.h"
#include "brief/suggested.h"
#include "llm/model.h"

namespace ks::answer {
class Engine;
}

namespace ks::brief {

struct DroppedProposal {
  std::string question;
  std::string why;
};

struct SuggestRun {
  std::string model;               // the model that answered
  std::vector<std::string> asked;  // the proposals read from the reply
  std::vector<SuggestedQuestion> kept;
  std::vector<DroppedProposal> dropped;
  int64_t millis = 0;
  std::string prompt;  // the prompt sent; not written to JSON

  // "%d suggested, %d kept (%s, %.1f s)".
  std::string Note() const;
};

// "model", "asked", "kept", "dropped" (each "question" and "why") and "ms".
void to_json(nlohmann::json& out, const SuggestRun& run);

// Asks `model` for questions of the source and keeps those that check out. Throws when the
// source or its vocabulary cannot be had, the model call fails or its reply cannot be read;
// a proposal that fails a check is dropped with its reason. Stops checking when `ctx` ends.
SuggestRun SuggestQuestions(answer::Engine& engine, const Context& ctx, int64_t source_id,
                            const llm::Provider& model, const std::vector<HomeCard>& cards);

}  // namespace ks::brief
