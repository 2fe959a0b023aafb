// File: desktop/serving.h
//
// The two records behind the desktop's swappable handler, shared by its start and its restore.
// Internal to the desktop area.
#pragma once

#include <cstdint>
#include <memory>

#include "api/call.h"
#include "api/server.h"
#include "app/app.h"
#include "desktop/desktop_app.h"

namespace ks::desktop {

// One application object; closed when the last holder lets go.
// REQUIRES: its background work has returned by then (every holder of `Run` holds it too).
struct DesktopApp::Opened {
  std::unique_ptr<app::App> app;
  uint64_t generation = 0;
  ~Opened() {
    if (!app) return;
    app->Close();
    api::ForgetApplication(generation);
  }
};

// What serves requests: the API over one application object, or the restoring answer. The API
// server goes before the application object it points into.
struct DesktopApp::Serving {
  std::shared_ptr<Opened> opened;
  std::unique_ptr<api::Server> server;
  api::Handler handler;
  api::Admit admit;
};

}  // namespace ks::desktop
