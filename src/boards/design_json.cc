// The JSON forms of the design check's records, as the studio and the design endpoint send them.
#include "boards/design.h"

namespace ks::boards::design {
namespace {

using Json = nlohmann::ordered_json;

// Shared by flags and notes; a reader must take a missing "params" key as no parameters.
void PutParams(Json& out, const std::map<std::string, std::string>& params) {
  if (!params.empty()) out["params"] = params;
}

}  // namespace

// Unlike the form of a fix, this writes each field even at its default, so a reader finds the same
// keys for any tile. ordered_json keeps them in the order written here.
Json ToJson(const Tile& tile) {
  return {{"id", tile.id},         {"page", tile.page},         {"position", tile.position},
          {"width", tile.width},   {"height", tile.height},     {"title", tile.title},
          {"kind", tile.kind},     {"chart", tile.chart},       {"items", tile.items},
          {"series", tile.series}, {"rows", tile.rows},         {"measure", tile.measure},
          {"unit", tile.unit},     {"period", tile.period},     {"over_time", tile.over_time},
          {"share", tile.share},   {"compared", tile.compared}, {"can_compare", tile.can_compare},
          {"asks", tile.asks},     {"failed", tile.failed}};
}

Json ToJson(const Fix& fix) {
  // Zero or empty stands for unset, so TopFix(10) gives only "kind" and "n". A field whose real
  // value is 0 would not reach the reader.
  Json out{{"kind", fix.kind}};
  if (!fix.chart.empty()) out["chart"] = fix.chart;
  if (fix.n != 0) out["n"] = fix.n;
  if (!fix.phrase.empty()) out["phrase"] = fix.phrase;
  if (!fix.title.empty()) out["title"] = fix.title;
  if (fix.from != 0) out["from"] = fix.from;
  if (!fix.tiles.empty()) out["tiles"] = fix.tiles;
  if (fix.page != 0) out["page"] = fix.page;
  return out;
}

Json ToJson(const Flag& flag) {
  Json out{{"id", flag.id}, {"rule", flag.rule}, {"tile_id", flag.tile_id}, {"key", flag.key}};
  PutParams(out, flag.params);
  // Flags without a fix, such as "unit" and "untitled", have no "fix" key at all.
  if (flag.fix) out["fix"] = ToJson(*flag.fix);
  return out;
}

Json ToJson(const Report& report) {
  Json rules = Json::array();
  for (const RuleState& state : report.rules) {
    rules.push_back({{"n", state.rule.n},
                     {"key", state.rule.key},
                     {"auto", state.rule.automatic},
                     {"met", state.met}});
  }
  // Started as an array because a default Json is null; a report without flags then sends an empty
  // list.
  Json flags = Json::array();
  for (const Flag& flag : report.flags) flags.push_back(ToJson(flag));
  return {{"empty", report.empty},
          {"met", report.met},
          {"of", report.of},
          {"rules", std::move(rules)},
          {"flags", std::move(flags)}};
}

Json ToJson(const Note& note) {
  Json out{{"rule", note.rule}, {"key", note.key}};
  PutParams(out, note.params);
  return out;
}

}  // namespace ks::boards::design
