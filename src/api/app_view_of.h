// File: api/app_view_of.h
//
// What the API server needs of an opened application object, for the server edition and the
// desktop alike.
#pragma once

#include <cstdint>

#include "api/app_view.h"
#include "app/app.h"

namespace ks::api {

// The view of `app` under `generation` (NextGeneration for a new one). The app must outlive it.
AppView ViewOfApp(app::App& app, uint64_t generation);

}  // namespace ks::api
