// File: api/learning.h
//
// The learning engine of one application object, made with its answer engine: the learner
// with every service it takes from the application (the query road, the engine's Compute and
// vocabularies, the chat model), and the check of experts' views and answers, registered as
// the nightly job and the hook after a passing source test.
//
// Made once per application object, before its background work starts (the job is never
// started otherwise). What it returns lives as long as the application object keeps it.
#pragma once

#include <memory>

#include "answer/engine/engine.h"
#include "app/app.h"
#include "learn/check_experts.h"
#include "learn/learner.h"

namespace ks::api {

struct LearningParts {
  std::shared_ptr<learn::Learner> learner;
  std::shared_ptr<learn::ExpertChecker> checker;
};

// Makes both, sets them as the engine's verified answers and the application's services, adds
// the nightly check as a job and the views' check as a tested-source hook. `engine` must
// outlive what is made (the application object owns all three).
LearningParts MakeLearning(app::App& app, answer::Engine& engine);

}  // namespace ks::api
