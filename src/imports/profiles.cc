// Remembered choices: decisions stored under a file's header and put back on the next file
// with the same header. A person's own remembered choices are put back as decisions; another
// person's are only offered as hints, so nobody's import is settled by someone else's choice.
#include "base/errors.h"
#include "files/load/columns_record.h"
#include "imports/manager.h"
#include "store/import_profiles.h"

namespace ks::imports {
namespace {

// Both functions below build the header signature from this list, so a change here would stop
// saved profiles from matching.
std::vector<std::string> ColumnNames(const Analysis& analysis) {
  std::vector<std::string> names;
  for (const auto& guess : analysis.parsed.columns) names.push_back(guess.original_name);
  return names;
}

std::string RateOf(const Decision& decision) {
  auto it = decision.params.find("rate");
  return it == decision.params.end() ? "" : it->second;
}

}  // namespace

void Manager::ApplyProfile(const Analysis& analysis, imports::Item& item, int64_t user_id) {
  // Set before the lookup, so the item counts as checked even when no profile is found.
  item.profile_checked = true;
  store::ImportProfile profile;
  Decisions remembered;
  // The item gets no hints or decisions until both the lookup and the parsing have succeeded, so a
  // bad profile cannot be half applied.
  try {
    profile = store::ImportProfileFor(store_, files::load::HeaderSignature(ColumnNames(analysis)));
    remembered = DecisionsFromJson(Json::parse(profile.decisions));
  } catch (const std::exception&) {
    return;  // no profile, or one that does not read: nothing remembered
  }
  // A user id of 0 never owns a profile, even one stored under 0.
  const bool own = user_id != 0 && profile.stored_by == user_id;
  int64_t count = 0;
  for (const auto& [id, decision] : remembered) {
    const Issue* issue = analysis.Find(id);
    const Option* option = issue == nullptr ? nullptr : issue->OptionFor(decision.action);
    // Skips issues this file does not have, actions the issue no longer offers, and issues already
    // decided on the item, whose decision wins.
    if (option == nullptr || item.decisions.contains(id)) continue;
    // A conversion is only hinted at, even to its owner, because the rate has to be typed for each
    // file.
    if (decision.action == "convert") {
      item.hints[id] =
          (own ? "Last time you converted at " : "Last time this file was converted at ") +
          RateOf(decision) + ". Type this file's rate.";
    } else if (!own) {
      item.hints[id] = "Someone else chose \u201c" + option->label + "\u201d here last time.";
    } else {
      item.decisions[id] = Decision(decision.action, decision.params, "remembered");
      ++count;
    }
  }
  // Someone else's profile leaves hints only: it is neither linked to the item nor marked as used.
  if (!own) return;
  item.remembered = count;
  item.profile_id = profile.id;
  store::UseImportProfile(store_, profile.id);
}

void Manager::RememberChoices(const Analysis& analysis, const imports::Item& item,
                              int64_t source_id, int64_t user_id) {
  Decisions kept;
  for (const auto& [id, decision] : item.decisions) {
    if (decision.action.empty() || analysis.Find(id) == nullptr) continue;
    std::map<std::string, std::string> params = decision.params;
    if (decision.action == "convert") {
      // Only the rate is kept, the one parameter the later hint shows.
      params.clear();
      if (auto rate = decision.params.find("rate"); rate != decision.params.end()) {
        params.emplace(*rate);
      }
    }
    // Saved as "you" whatever its source, so choices put back as "remembered" are carried on to
    // the next file.
    kept[id] = Decision(decision.action, std::move(params), "you");
  }
  const std::vector<std::string> columns = ColumnNames(analysis);
  store::SaveImportProfile(store_,
                           store::ImportProfile{.signature = files::load::HeaderSignature(columns),
                                                .columns = columns,
                                                .decisions = ToJson(kept).dump(),
                                                .source_id = source_id},
                           user_id);
}

}  // namespace ks::imports
