/*
 * Both registrations run in a static's initializer: simultaneous first callers wait for it, and a
 * throw lets the next call retry.
 */
#include "desktop/view.h"

#include "plugins/files/source.h"
#include "plugins/live/plugin.h"

namespace ks::desktop {

void RegisterPlugins() {
  static const bool kRegistered = [] {
    plugins::files::RegisterFilesPlugin();
    plugins::live::RegisterLivePlugins();
    return true;
  }();
  (void)kRegistered;
}

}  // namespace ks::desktop
