// File: desktop/system.h
//
// What the desktop edition asks of the person's desktop session: whether there is a display at
// all, opening an address or a folder in the default program (xdg-open) and putting text on the
// clipboard (xclip). Programs are started directly, never through a shell, and found on PATH,
// so tests can put recording stand-ins first.
//
// Thread-safe: no state.
#pragma once

#include <string>
#include <string_view>

namespace ks::desktop {

// Whether DISPLAY or WAYLAND_DISPLAY is set and not empty.
bool HasDisplay();

// Starts xdg-open on `target` without waiting for it. Throws Unavailable when it cannot be
// started.
void OpenBrowser(const std::string& target);

// Starts xdg-open on the folder without waiting; failures are ignored.
void OpenFolder(const std::string& folder);

// Runs xclip with `text` on its standard input and waits for it; true when it ran and
// succeeded.
bool CopyToClipboard(std::string_view text);

}  // namespace ks::desktop
