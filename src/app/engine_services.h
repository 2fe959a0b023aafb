// File: app/engine_services.h
//
// The application's side of the answer engine: EngineServicesOf gives the engine and the
// vocabulary assembly what they use of an open App (its store, logger, result area, activity
// recorder, chat model and edition), with the App's query road (queries.h over its source
// cache) as their SourceRoad.
//
// Example:
//   auto engine = std::make_shared<answer::Engine>(EngineServicesOf(app));
#pragma once

#include "answer/assembly/services.h"

namespace ks::app {

class App;

// The services of `app`, which must outlive everything built from them.
answer::EngineServices EngineServicesOf(App& app);

}  // namespace ks::app
