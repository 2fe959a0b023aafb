// File: api/signin.h
//
// Helpers of the sign-in endpoints that stand on their own. Pure functions; thread-safe.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "packs/region.h"

namespace ks::api {

// `next` unchanged when it is a safe path on this site to send a browser to after sign-in,
// else "/". Safe means: 1 to 2048 bytes, starting with one "/" (not "//"), only letters,
// digits and "-._~!$&'()*+,;=:@/?#%", a relative reference without scheme or host, and a
// path that does not decode to one beginning "//".
std::string SafeNext(std::string_view next);

// Whether one byte may appear in a safe next path.
bool NextByteOk(unsigned char byte);

// The active region as the about reply shows it: id, language, currency, currency symbol,
// number style, date display and week start.
nlohmann::ordered_json RegionJson(const packs::Region& region);

}  // namespace ks::api
