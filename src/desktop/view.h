// File: desktop/view.h
//
// The kinds of data source the desktop registers once per process before the first one opens.
//
// Thread-safe: RegisterPlugins runs its work once.
#pragma once

namespace ks::desktop {

// Registers the files and live data-source kinds; later calls do nothing.
void RegisterPlugins();

}  // namespace ks::desktop
