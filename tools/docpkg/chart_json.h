// File: docpkg/chart_json.h
//
// Reads an answer chart back from its JSON form (the keys answer::to_json writes). Missing keys
// keep their defaults; a value of the wrong type throws nlohmann::json::exception.
#pragma once

#include <nlohmann/json.hpp>

#include "answer/chart.h"

namespace ks::docpkg {

answer::Chart ChartFromJson(const nlohmann::json& json);

}  // namespace ks::docpkg
