// File: packs/load.h
//
// Reading and checking the packs of a pack tree. Loading happens once, at start; the result is
// owned by the caller and only read afterwards. A pack that cannot be read or breaks a rule is
// an error naming its folder ("data/region/in: fy_start_month 13").
#pragma once

#include <map>
#include <string>

#include "packs/industry.h"
#include "packs/pack_tree.h"
#include "packs/region.h"

namespace ks::packs {

// Every region pack of data/region by id. Throws when the folder cannot be listed, when a pack
// is unreadable or broken, and when there is no India pack "in" (it is the region in force until
// another is chosen).
std::map<std::string, Region> LoadRegions(const PackTree& tree);

// Every industry pack of data/industry by id; none when the folder is missing. Throws when a
// pack is unreadable or broken.
std::map<std::string, Industry> LoadIndustries(const PackTree& tree);

struct LoadedPacks {
  std::map<std::string, Industry> industries;
  std::map<std::string, Region> regions;
};

// Both kinds of pack, industries first. Throws ks::Internal with "packs: " and the first failure,
// the text start-up ends with.
LoadedPacks LoadPacks(const PackTree& tree);

}  // namespace ks::packs
