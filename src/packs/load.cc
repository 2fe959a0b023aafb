/*
 * Turns a tree of pack files into checked records keyed by pack id. Each loader lists the folders
 * of its kind, decodes the JSON files of each folder into one record, checks that record and then
 * moves it into a map. Errors gain context on the way up: a decoding failure gets its file's path,
 * a broken rule gets its folder, and LoadPacks turns either into one Internal error.
 */
#include "packs/load.h"

#include <nlohmann/json.hpp>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::packs {
namespace {

using nlohmann::json;

// Lenient decoding: unknown keys are ignored and missing keys leave the field as it was; a value
// of the wrong type is an error.
template <class T>
void Take(const json& object, const char* key, T& field) {
  // A JSON null counts as missing. On a value that is not an object find gives end(), so nothing
  // is set and nothing is thrown.
  if (const auto it = object.find(key); it != object.end() && !it->is_null()) it->get_to(field);
}

void DecodeHead(const json& j, PackHead& head) {
  Take(j, "id", head.id);
  Take(j, "kind", head.kind);
  Take(j, "version", head.version);
  Take(j, "title", head.title);
  Take(j, "app", head.app);
}

// Runs on a record that pack.json has already filled. A head key repeated in formats.json replaces
// the earlier value, and one left out keeps it.
void DecodeFormats(const json& j, Region& r) {
  DecodeHead(j, r);
  Take(j, "language", r.language);
  Take(j, "currency", r.currency);
  Take(j, "currency_symbol", r.currency_symbol);
  Take(j, "number_style", r.number_style);
  Take(j, "fy_start_month", r.fy_start_month);
  Take(j, "date_order", r.date_order);
  Take(j, "date_order_name", r.date_order_name);
  Take(j, "date_order_way", r.date_order_way);
  Take(j, "date_display", r.date_display);
  Take(j, "week_start", r.week_start);
  Take(j, "fy_label", r.fy_label);
  Take(j, "spelling", r.spelling);
  Take(j, "model_currency_hint", r.model_currency_hint);
}

void DecodeIndustry(const json& j, Industry& industry) {
  DecodeHead(j, industry);
  Take(j, "summary", industry.summary);
  Take(j, "clear_match", industry.clear_match);
  Take(j, "clear_matches", industry.clear_matches);
  Take(j, "suggest_match", industry.suggest_match);
  Take(j, "never_claims", industry.never_claims);
  // Missing or null leaves the list empty; an object, string or number reaches the throw below,
  // and ReadJson puts the path in front of it.
  if (const auto it = j.find("cannot"); it != j.end() && it->is_array()) {
    for (const json& item : *it) {
      Cannot& topic = industry.cannot.emplace_back();
      Take(item, "words", topic.words);
      Take(item, "why", topic.why);
    }
  } else if (it != j.end() && !it->is_null()) {
    throw InvalidArgument("cannot: want an array");
  }
}

// Appends in file order, which matters because earlier roles get first choice of a table's
// columns. The caller must have established that `j` is an array.
void DecodeRoles(const json& j, std::vector<Role>& roles) {
  for (const json& item : j) {
    Role& role = roles.emplace_back();
    Take(item, "id", role.id);
    Take(item, "label", role.label);
    Take(item, "kind", role.kind);
    Take(item, "names", role.names);
    Take(item, "types", role.types);
    Take(item, "personal", role.personal);
    Take(item, "meaning", role.meaning);
  }
}

void DecodeMeasures(const json& j, std::vector<PackMeasure>& measures) {
  for (const json& item : j) {
    PackMeasure& m = measures.emplace_back();
    Take(item, "id", m.id);
    Take(item, "names", m.names);
    Take(item, "synonyms", m.synonyms);
    Take(item, "needs", m.needs);
    Take(item, "expr", m.expr);
    Take(item, "format", m.format);
    Take(item, "good", m.good);
    Take(item, "at", m.at);
    Take(item, "once", m.once);
    Take(item, "definition", m.definition);
  }
}

// Reads the JSON file at `path` and hands it to `decode`; a read failure is thrown as it comes, a
// decoding failure with the path in front.
template <class Decode>
void ReadJson(const PackTree& tree, const std::string& path, Decode decode) {
  // Read stays outside the try so that its NotFound keeps its type and message, which already
  // holds the path.
  const std::string text = tree.Read(path);
  try {
    const json j = json::parse(text);
    decode(j);
  } catch (const std::exception& e) {  // names the file; any decoding failure is bad input
    throw InvalidArgument(StrCat(path, ": ", e.what()));
  }
}

void RequireArray(const json& j) {
  if (!j.is_array()) throw InvalidArgument("want an array");
}
// Needed before the Take calls, which would pass over an array or a string silently and leave the
// record at its defaults.
void RequireObject(const json& j) {
  if (!j.is_object()) throw InvalidArgument("want an object");
}

}  // namespace

std::map<std::string, Region> LoadRegions(const PackTree& tree) {
  constexpr std::string_view kDir = "data/region";
  const auto folders = tree.Folders(kDir);
  // A missing region folder is an error, unlike a missing industry folder, because the program
  // cannot run without a region.
  if (!folders) Errorf<NotFound>("open %s: no such folder", std::string(kDir));
  std::map<std::string, Region> regions;
  for (const std::string& name : *folders) {
    const std::string dir = StrCat(kDir, "/", name);
    Region region;
    ReadJson(tree, StrCat(dir, "/pack.json"), [&](const json& j) {
      RequireObject(j);
      DecodeHead(j, region);
    });
    ReadJson(tree, StrCat(dir, "/formats.json"), [&](const json& j) {
      RequireObject(j);
      DecodeFormats(j, region);
    });
    // Only the check is wrapped here, since ReadJson's errors already carry the longer path.
    try {
      CheckRegion(region, name);
    } catch (...) {  // names the folder; the failure travels on
      Wrap(dir);
    }
    // The id is copied out first because the record is moved from in the next statement.
    // CheckRegion has held it to the folder's name, so distinct folders give distinct keys.
    std::string id = region.id;
    regions.insert_or_assign(std::move(id), std::move(region));
  }
  // Active() looks up "in" with at() and relies on this check.
  if (!regions.contains("in")) throw Internal(StrCat("no ", Quote("in"), " region pack"));
  return regions;
}

std::map<std::string, Industry> LoadIndustries(const PackTree& tree) {
  constexpr std::string_view kDir = "data/industry";
  std::map<std::string, Industry> industries;
  const auto folders = tree.Folders(kDir);
  if (!folders) return industries;
  for (const std::string& name : *folders) {
    const std::string dir = StrCat(kDir, "/", name);
    Industry industry;
    // The head and summary come from an object, while roles.json and measures.json are bare
    // arrays. All three fill the same record, so the check has to wait until the last is read.
    ReadJson(tree, StrCat(dir, "/pack.json"), [&](const json& j) {
      RequireObject(j);
      DecodeIndustry(j, industry);
    });
    ReadJson(tree, StrCat(dir, "/roles.json"), [&](const json& j) {
      RequireArray(j);
      DecodeRoles(j, industry.roles);
    });
    ReadJson(tree, StrCat(dir, "/measures.json"), [&](const json& j) {
      RequireArray(j);
      DecodeMeasures(j, industry.measures);
    });
    try {
      CheckIndustry(industry, name);
    } catch (...) {  // names the folder; the failure travels on
      Wrap(dir);
    }
    std::string id = industry.id;
    industries.insert_or_assign(std::move(id), std::move(industry));
  }
  return industries;
}

LoadedPacks LoadPacks(const PackTree& tree) {
  try {
    LoadedPacks loaded;
    loaded.industries = LoadIndustries(tree);
    loaded.regions = LoadRegions(tree);
    return loaded;
  } catch (const std::exception& e) {  // the packs are built in: any failure is damage
    // The original error type is dropped here: a NotFound from a missing file and an
    // InvalidArgument from bad JSON both leave as Internal, with their text kept.
    throw Internal(StrCat("packs: ", e.what()));
  }
}

}  // namespace ks::packs
