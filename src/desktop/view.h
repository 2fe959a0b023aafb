// File: desktop/view.h
//
// What the desktop's API server is given of an application object, and the kinds of data
// source registered once per process before the first one opens.
//
// Thread-safe: RegisterPlugins runs its work once; DesktopView only reads the object.
#pragma once

#include <cstdint>

#include "api/app_view.h"
#include "app/app.h"

namespace ks::desktop {

// The view of `app` for the API server, under `generation`. REQUIRES: `app` outlives every
// server built over the view.
api::AppView DesktopView(app::App& app, uint64_t generation);

// Registers the files and live data-source kinds; later calls do nothing.
void RegisterPlugins();

}  // namespace ks::desktop
