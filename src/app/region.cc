#include "app/region.h"

#include <exception>
#include <nlohmann/json.hpp>
#include <string>

#include "base/strings.h"
#include "packs/detect.h"
#include "packs/packs.h"
#include "store/audit.h"
#include "store/store.h"

namespace ks::app {
namespace {

constexpr char kKeptRegion[] = "in";

}  // namespace

void ApplyRegion(store::Store& store, const slog::Logger& log, const RegionStart& start) {
  packs::Start();
  std::string stored;
  try {
    stored = store.Setting("region", "");
  } catch (const std::exception& e) {
    // Start-up goes on with the built-in region rather than failing.
    log.Warn("could not read the saved region", {slog::Err("err", e)});
    return;
  }
  if (!stored.empty()) {
    try {
      packs::SetActive(stored);
    } catch (const NotFound&) {
      log.Warn(
          StrCat("the saved region is not built into this program; using ", packs::Active()->title),
          {slog::String("region", stored)});
    }
    return;
  }
  if (!start.detect) return;

  std::string chosen = kKeptRegion;
  std::string action = "region.kept";
  if (start.created_admin) {
    const packs::SystemNames names = packs::System();
    chosen = packs::Detect(names.zone, names.locale);
    action = "region.detected";
    log.Info("region chosen from this computer",
             {slog::String("time_zone", names.zone), slog::String("locale", names.locale),
              slog::String("region", chosen)});
  }
  try {
    packs::SetActive(chosen);
  } catch (const NotFound&) {
    // A detected region this program does not carry: the built-in one stays, unsaved.
    return;
  }
  try {
    store.SetSetting("region", chosen, "system");
  } catch (const std::exception& e) {
    // The region is active for this run; the next start detects it again.
    log.Warn("could not save the region", {slog::Err("err", e)});
    return;
  }
  try {
    store::Audit(store, "system", action, chosen,
                 nlohmann::ordered_json{{"region", packs::Active()->title}}, "");
  } catch (const std::exception& e) {
    // The region is saved; a lost audit line is logged rather than failing start-up.
    log.Warn("could not record the region in the audit trail", {slog::Err("err", e)});
  }
}

}  // namespace ks::app
