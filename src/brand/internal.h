// File: brand/internal.h
//
// Pieces of the brand area shared by its own source files and its tests; not for other areas.

#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brand/brand.h"

namespace ks::brand::internal {

// The default brand's identifiers formed from the maker's domain.
inline constexpr std::string_view kDefaultBundleId = "example.tarnholt-feldway.kestrane3";
inline constexpr std::string_view kDefaultLaunchdLabel =
    "example.tarnholt-feldway.kestrane3.server";

// Reads one embedded brand file by its bare name; nullopt when absent.
using AssetReader = std::function<std::optional<std::string_view>(std::string_view)>;

struct LoadedAssets {
  Brand brand;
  std::map<std::string, std::string_view, std::less<>> assets;
};

// Loads the brand files through `read` and parses "brand.json". Throws ks::InvalidArgument
// with "the brand built into this program is damaged: ..." or "... has no <file>".
LoadedAssets LoadBrand(const AssetReader& read);

// The channels (0 to 255) of "#rgb" or "#rrggbb" (either case); nullopt for any other text.
std::optional<std::array<int, 3>> ParseHex(std::string_view colour);

// The problems of the brand's colours, in the order they are checked.
std::vector<std::string> CheckColours(const Colours& colours);

}  // namespace ks::brand::internal
