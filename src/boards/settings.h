// File: boards/settings.h
//
// Board-wide settings (a period, a comparison and filters every tile uses; page names; the
// tiles that keep their own period) and how they change what one tile asks. Pure functions.
//
// Example:
//   Settings settings = SettingsOf(board.settings);
//   Applied applied = WithSettings(choices, tile.id, vocab, settings);
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/choices.h"
#include "answer/vocab.h"

namespace ks::boards {

struct Settings {
  std::string period = {};                   // a period phrase for every tile; at most 60 bytes
  std::string compare = {};                  // "", "previous period" or "same period last year"
  std::vector<answer::Filter> filters = {};  // at most 5
  std::vector<std::string> pages = {};       // page names, at most 10 of 60 characters
  std::vector<int64_t> own = {};             // tiles that keep their own period and comparison
};

// Every key is left out when empty.
nlohmann::ordered_json ToJson(const Settings& settings);
// Settings read strictly from the browser's JSON; nothing when they do not read.
std::optional<Settings> ParseSettings(const nlohmann::json& json);
// A board's stored settings; empty settings when there are none or they do not read.
Settings SettingsOf(std::string_view raw);

// The coded refusal of settings or an audience a board may not have; nothing when fine.
void CheckAudience(std::string_view audience);
void CheckSettings(const Settings& settings);

// A page number clamped to 1..10.
int64_t PageOf(int64_t page);

struct Applied {
  std::optional<answer::Choices> choices;
  std::vector<std::string> skipped;  // board filter columns the tile's table lacks
};

// A copy of `choices` with the board's settings applied to tile `tile_id`.
Applied WithSettings(const std::optional<answer::Choices>& choices, int64_t tile_id,
                     const answer::Vocab& vocab, const Settings& settings);

// The first text that is not blank, trimmed; "" when all are blank.
std::string FirstNonEmpty(std::initializer_list<std::string_view> texts);
// The first line of a text, trimmed, at most 120 characters (117 and "…" when longer).
std::string FirstLine(std::string_view text);

}  // namespace ks::boards
