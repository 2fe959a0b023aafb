// File: answer/assembly/services.h
//
// EngineServices is what the answer engine and the vocabulary assembly use of the application:
// its database, logger, result area and activity record, the road to the data sources, the
// chat model and the edition. The application builds one and passes it in; the engine reaches
// nothing else. Everything a record points to must outlive the engine or VocabSource built
// from it.
//
// Example:
//   EngineServices services{.store = &store, .results = &area, .activity = &recorder,
//                           .sources = std::make_shared<MyRoad>(...),
//                           .model = [](const Context&) { return MakeModel(); }};
//   Engine engine(services);
#pragma once

#include <functional>
#include <memory>

#include "answer/assembly/source_road.h"
#include "base/context.h"
#include "logging/slog/slog.h"

namespace ks::store {
class Store;
}
namespace ks::resultarea {
class Area;
}
namespace ks::activity {
class Recorder;
}
namespace ks::llm {
class Provider;
}

namespace ks::answer {

struct EngineServices {
  store::Store* store = nullptr;             // required
  slog::Logger log = {};                     // the default logger drops every entry
  resultarea::Area* results = nullptr;       // required by the engine
  activity::Recorder* activity = nullptr;    // required by the engine
  std::shared_ptr<SourceRoad> sources = {};  // required
  // A new chat client for the configured model; throws the coded error of a missing or
  // unusable model. Required by the engine.
  std::function<std::unique_ptr<llm::Provider>(const Context&)> model = {};
  bool desktop = false;  // the desktop edition words some messages for a single person
};

}  // namespace ks::answer
