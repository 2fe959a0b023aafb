#include "answer/match_tables.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "answer/table_terms.h"

namespace ks::answer {
namespace {

// "home" and "team" as the words "home team".
std::string StrJoinTwo(std::string_view a, std::string_view b) {
  std::string joined(a);
  joined.push_back(' ');
  joined.append(b);
  return joined;
}

enum class Role { kNone, kTeam, kScore };

// What a column's words make it on the side `side`: "home team", "team home" and "home" name the
// side's team; "home score", "home goals" and "home points" its score.
Role RoleOn(const VColumn& column, std::string_view side) {
  if (column.hidden) return Role::kNone;
  const std::string& words = column.words;
  if (column.kind == "text") {
    for (const std::string_view team : {"team", "club", "side"}) {
      if (words == StrJoinTwo(side, team) || words == StrJoinTwo(team, side)) return Role::kTeam;
    }
    return words == side ? Role::kTeam : Role::kNone;
  }
  if (column.kind != "number") return Role::kNone;
  for (const std::string_view score : {"score", "goals", "points", "pts"}) {
    if (words == StrJoinTwo(side, score) || words == StrJoinTwo(score, side)) return Role::kScore;
  }
  return Role::kNone;
}

// The one column of `role` on `side`; nullopt when none, a null column when several.
std::optional<const VColumn*> OnlyOfRole(const VTable& table, std::string_view side, Role role) {
  std::optional<const VColumn*> found;
  for (const VColumn& column : table.Columns()) {
    if (RoleOn(column, side) != role) continue;
    found = found.has_value() ? nullptr : &column;
  }
  return found;
}

// The side found once with both a team and a score column, of those named by `words`.
std::optional<MatchSide> SideOf(const VTable& table,
                                std::initializer_list<std::string_view> words) {
  std::optional<MatchSide> side;
  for (const std::string_view word : words) {
    const std::optional<const VColumn*> team = OnlyOfRole(table, word, Role::kTeam);
    const std::optional<const VColumn*> score = OnlyOfRole(table, word, Role::kScore);
    if (!team && !score) continue;
    if (side || !team || !score || *team == nullptr || *score == nullptr) return std::nullopt;
    side = MatchSide{*team, *score};
  }
  return side;
}

std::optional<MatchSides> WorkOutMatchSides(const VTable& table) {
  std::optional<MatchSide> home = SideOf(table, {"home"});
  std::optional<MatchSide> away = SideOf(table, {"away", "visitor", "visitors", "visiting"});
  if (!home || !away) return std::nullopt;
  return MatchSides{*home, *away};
}

}  // namespace

std::optional<MatchSides> MatchSidesOf(const VTable& table) {
  // Every question over every table asks: the table keeps its sides.
  return table.Terms().match_sides.Get([&] { return WorkOutMatchSides(table); });
}

bool IsSideScore(const VTable& table, const VColumn& column) {
  const std::optional<MatchSides> sides = MatchSidesOf(table);
  return sides && (&column == sides->home.score || &column == sides->away.score);
}

std::vector<std::string> TeamNamesOf(const MatchSides& sides) {
  std::set<std::string> names;
  for (const VColumn* team : {sides.home.team, sides.away.team}) {
    if (team->distinct < 0 || static_cast<int64_t>(team->samples.size()) < team->distinct) {
      return {};
    }
    names.insert(team->samples.begin(), team->samples.end());
  }
  names.erase("");
  return {names.begin(), names.end()};
}

}  // namespace ks::answer
