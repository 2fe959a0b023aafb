/*
 * Checks that the pack loaders accept the built-in tree and refuse a damaged one with a precise
 * message. Most tests copy the embedded files into a map, break one thing, and load the copy
 * through MapPackTree, so the embedded data itself is never touched. LoadError turns the outcome
 * into a string, empty when the tree loads, which lets tables mix good and bad cases. The tables
 * edit the real India and bfsi packs, so they also rely on what those packs hold.
 */
#include "packs/load.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/embedded.h"
#include "base/errors.h"

namespace ks::packs {
namespace {

using nlohmann::json;
using Files = std::map<std::string, std::string>;

// The built-in tree as a map that a case may break.
Files BuiltInFiles() {
  Files files;
  // Paths keep their data/ prefix, which is why the expected messages start with data/region or
  // data/industry.
  for (std::string_view path : EmbeddedPaths("data/"))
    files[std::string(path)] = std::string(*Embedded(path));
  return files;
}

void Edit(Files& files, const std::string& path, const std::function<void(json&)>& edit) {
  // at() throws on an unknown path, so a mistyped file name fails the test instead of quietly
  // adding a file that no loader reads.
  json j = json::parse(files.at(path));
  edit(j);
  files[path] = j.dump(2);
}

// Returns the text of the first error, or an empty string when both loads succeed. Industries load
// first, so a tree broken in both halves reports its industry error.
std::string LoadError(const Files& files) {
  const MapPackTree tree(files);
  try {
    LoadIndustries(tree);
    LoadRegions(tree);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST(PackLoad, BuiltInTreeLoads) {
  const auto regions = LoadRegions(EmbeddedPackTree());
  const auto industries = LoadIndustries(EmbeddedPackTree());
  std::vector<std::string> region_ids;
  for (const auto& [id, region] : regions) region_ids.push_back(id);
  // Ids are expected in alphabetical order, so a new built-in pack must be added here at its
  // sorted place.
  EXPECT_EQ(region_ids, (std::vector<std::string>{"au", "ca", "eu", "in", "intl", "uk", "us"}));
  std::vector<std::string> industry_ids;
  for (const auto& [id, industry] : industries) industry_ids.push_back(id);
  EXPECT_EQ(industry_ids, (std::vector<std::string>{"bfsi", "education", "healthcare", "insurance",
                                                    "manufacturing", "retail"}));
}

// One value put under one key of one file in the India pack, with the exact message expected. The
// value is json so that a case can give a number or a string.
struct RegionCase {
  std::string file;
  std::string key;
  json value;
  std::string error;  // empty: loads
};

TEST(PackLoad, RegionRules) {
  // The month cases sit on both sides of each bound: 0 and 13 fail, 1 and 12 load. XYZ is not an
  // assigned currency but loads, so the currency rule looks at the form of the code and not at a
  // list. An unknown key is ignored rather than refused.
  const std::vector<RegionCase> cases = {
      {"pack.json", "id", "india", "data/region/in: id \"india\" is not its folder's name"},
      {"pack.json", "kind", "industry", "data/region/in: kind \"industry\", want region"},
      {"pack.json", "version", "", "data/region/in: no title or version"},
      {"formats.json", "currency", "INRS",
       "data/region/in: currency \"INRS\" is not an ISO 4217 code"},
      {"formats.json", "currency", "XYZ", ""},
      {"formats.json", "number_style", "lakh", "data/region/in: number_style \"lakh\""},
      {"formats.json", "fy_start_month", 0, "data/region/in: fy_start_month 0"},
      {"formats.json", "fy_start_month", 13, "data/region/in: fy_start_month 13"},
      {"formats.json", "fy_start_month", 1, ""},
      {"formats.json", "fy_start_month", 12, ""},
      {"formats.json", "date_order", "ymd", "data/region/in: date_order \"ymd\""},
      {"formats.json", "language", "",
       "data/region/in: date_order_name, date_order_way, language and model_currency_hint are "
       "needed"},
      {"formats.json", "week_start", "friday", "data/region/in: week_start \"friday\""},
      {"formats.json", "date_display", "DMY", "data/region/in: date_display \"DMY\""},
      {"formats.json", "fy_label", "start", "data/region/in: fy_label \"start\""},
      {"formats.json", "spelling", "canadian", "data/region/in: spelling \"canadian\""},
      {"formats.json", "currency_symbol", "", "data/region/in: no currency_symbol"},
      {"formats.json", "not_a_key", "ignored", ""},
  };
  for (const RegionCase& c : cases) {
    // A fresh copy for each case, so one case's damage cannot cause the next one's error.
    Files files = BuiltInFiles();
    // Assigning through the key replaces an existing value and adds a missing one, which the
    // not_a_key case needs.
    Edit(files, "data/region/in/" + c.file, [&](json& j) { j[c.key] = c.value; });
    EXPECT_EQ(LoadError(files), c.error) << c.file << " " << c.key << "=" << c.value.dump();
  }
}

// LoadPacks reports the loader's message as an Internal error with packs: in front, so a caller
// sees one error type whichever rule was broken.
TEST(PackLoad, BrokenTreeStopsStartWithItsMessage) {
  Files files = BuiltInFiles();
  Edit(files, "data/region/in/formats.json", [](json& j) { j["fy_start_month"] = 13; });
  try {
    LoadPacks(MapPackTree(files));
    ADD_FAILURE() << "broken tree loaded";
  } catch (const Internal& e) {
    EXPECT_STREQ(e.what(), "packs: data/region/in: fy_start_month 13");
  }
}

TEST(PackLoad, IndiaPackIsRequired) {
  Files files = BuiltInFiles();
  // The slash at the end matters: without it the prefix would also match data/region/intl/ and
  // remove a second region.
  std::erase_if(files,
                [](const auto& entry) { return entry.first.starts_with("data/region/in/"); });
  EXPECT_EQ(LoadError(files), "no \"in\" region pack");
}

// Industries are optional as a whole: no folder means an empty result and no error, and the
// regions still load.
TEST(PackLoad, MissingIndustryFolderLoadsNoIndustry) {
  Files files = BuiltInFiles();
  std::erase_if(files, [](const auto& entry) { return entry.first.starts_with("data/industry/"); });
  EXPECT_TRUE(LoadIndustries(MapPackTree(files)).empty());
  EXPECT_EQ(LoadError(files), "");
}

TEST(PackLoad, MissingRegionFolderFails) {
  Files files = BuiltInFiles();
  std::erase_if(files, [](const auto& entry) { return entry.first.starts_with("data/region/"); });
  // Only the presence of an error is checked, so the wording may change freely.
  EXPECT_NE(LoadError(files), "");
}

TEST(PackLoad, BrokenJsonNamesItsFile) {
  Files files = BuiltInFiles();
  // Cut off after the colon, so this is a syntax error. The parser's own wording follows the file
  // name, hence the check on the start of the message only.
  files["data/region/uk/formats.json"] = "{\"currency\": ";
  EXPECT_TRUE(LoadError(files).starts_with("data/region/uk/formats.json: ")) << LoadError(files);
  files = BuiltInFiles();
  // Valid JSON of the wrong shape must name its file just as a syntax error does.
  files["data/industry/retail/roles.json"] = "{}";
  EXPECT_TRUE(LoadError(files).starts_with("data/industry/retail/roles.json: "))
      << LoadError(files);
}

TEST(PackLoad, WrongValueTypeNamesItsFile) {
  Files files = BuiltInFiles();
  // The text "7" is not converted to the number 7, although 7 itself would be in range.
  Edit(files, "data/region/au/formats.json", [](json& j) { j["fy_start_month"] = "7"; });
  EXPECT_TRUE(LoadError(files).starts_with("data/region/au/formats.json: ")) << LoadError(files);
}

// The edit gets all three parsed files of the bfsi pack, so a case can change whichever it needs.
// An empty error means the edited pack must still load.
struct IndustryCase {
  std::string name;
  std::function<void(json& pack, json& roles, json& measures)> edit;
  std::string error;
};

TEST(PackLoad, IndustryRules) {
  const std::string p = "data/industry/bfsi: ";
  // Cases pick entries by position, so they depend on the order in the bfsi files: roles[0] is
  // loan_id, roles[2] is dpd and measures[0] is outstanding. Reordering those files changes the
  // names in the messages. The formula cases show that aggregates must be in capitals, that MAX is
  // not among those allowed, and that quoted text is refused.
  const std::vector<IndustryCase> cases = {
      {"head", [](json& pack, json&, json&) { pack["kind"] = "region"; },
       p + "pack.json: the id (its folder's name), the kind industry and a title are needed"},
      {"duplicate role", [](json&, json& roles, json&) { roles[1]["id"] = roles[0]["id"]; },
       p + "role \"loan_id\": an id of its own, names, types and a meaning are needed"},
      {"empty types", [](json&, json& roles, json&) { roles[2]["types"] = json::array(); },
       p + "role \"dpd\": an id of its own, names, types and a meaning are needed"},
      {"no why", [](json& pack, json&, json&) { pack["cannot"][0]["why"] = ""; },
       p + "cannot: words and why are needed"},
      {"clear set names no role",
       [](json& pack, json&, json&) { pack["clear_match"].push_back("tenure"); },
       p + "clear_match names no role \"tenure\""},
      {"duplicate measure", [](json&, json&, json& measures) { measures[1]["id"] = "outstanding"; },
       p + "measure \"outstanding\": an id of its own is needed"},
      {"no default name",
       [](json&, json&, json& measures) { measures[0]["names"].erase("default"); },
       p + "measure outstanding: a default name and a definition are needed"},
      {"format", [](json&, json&, json& measures) { measures[0]["format"] = "currency"; },
       p + "measure outstanding: format \"currency\""},
      {"at", [](json&, json&, json& measures) { measures[0]["at"] = "month"; },
       p + "measure outstanding: at \"month\""},
      {"good", [](json&, json&, json& measures) { measures[0]["good"] = "up"; },
       p + "measure outstanding: good \"up\""},
      {"lower-case aggregate",
       [](json&, json&, json& measures) { measures[0]["expr"] = "sum({outstanding})"; },
       p + "measure outstanding: the formula may hold only aggregates, CASE, arithmetic and "
           "{roles}"},
      {"quoted text",
       [](json&, json&, json& measures) { measures[0]["expr"] = "SUM({outstanding}) || 'x'"; },
       p + "measure outstanding: the formula may hold only aggregates, CASE, arithmetic and "
           "{roles}"},
      {"other function",
       [](json&, json&, json& measures) { measures[0]["expr"] = "MAX({outstanding})"; },
       p + "measure outstanding: the formula may hold only aggregates, CASE, arithmetic and "
           "{roles}"},
      {"needs an unknown role",
       [](json&, json&, json& measures) { measures[0]["needs"].push_back("tenure"); },
       p + "measure outstanding needs no role \"tenure\""},
      {"uses a role it does not need",
       [](json&, json&, json& measures) {
         // A role used in a formula must be listed in needs. The reverse is allowed: the next case
         // needs dpd without using it and loads.
         measures[0]["expr"] = "SUM({outstanding}) + SUM({dpd})";
       },
       p + "measure outstanding uses {dpd} without needing it"},
      {"needs a role it does not use",
       [](json&, json&, json& measures) { measures[0]["needs"].push_back("dpd"); }, ""},
      {"sound formula",
       [](json&, json&, json& measures) {
         // Both lists change together, since the new formula uses collected and due, and leaving
         // either out of needs would be refused. A braced list of plain strings becomes a JSON
         // array.
         measures[0]["needs"] = {"collected", "due"};
         measures[0]["expr"] = "SUM({collected}) * 100.0 / NULLIF(SUM({due}), 0)";
       },
       ""},
  };
  for (const IndustryCase& c : cases) {
    Files files = BuiltInFiles();
    json pack = json::parse(files.at("data/industry/bfsi/pack.json"));
    json roles = json::parse(files.at("data/industry/bfsi/roles.json"));
    json measures = json::parse(files.at("data/industry/bfsi/measures.json"));
    c.edit(pack, roles, measures);
    // All three are written back, edited or not; only the layout of an unedited file changes,
    // which the parser ignores.
    files["data/industry/bfsi/pack.json"] = pack.dump();
    files["data/industry/bfsi/roles.json"] = roles.dump();
    files["data/industry/bfsi/measures.json"] = measures.dump();
    EXPECT_EQ(LoadError(files), c.error) << c.name;
  }
}

}  // namespace
}  // namespace ks::packs
