// File: environ/environ.h
//
// The data of the supported-environments page: the platforms and browsers the program
// supports, the memory and disk it needs, the model providers and how well the measured
// models answered, the file formats and what is detected in a file, the file limits, the
// network flows with their ports, and the database engines with their default ports. Mostly
// fixed texts filled with the brand's names; the upload limit is read afresh on every call.
// Texts may carry Markdown marks (bold, italics, code).
//
// Thread-safe: every call builds new values from data fixed after start.
//
// Example:
//   reply["environment"] = ks::environ::All();
#pragma once

#include <absl/time/time.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ks::environ {

struct Item {
  std::string topic;
  std::string text;
};

struct Provider {
  std::string id;
  std::string name;
  std::string runs;
  bool cloud = false;
  std::string fields;
};

struct Format {
  std::string format;
  std::vector<std::string> extensions;
  std::string notes;
};

struct Limit {
  std::string what;
  std::string value;
  std::string setting;  // left out of JSON when empty
};

struct Port {
  std::string from;
  std::string to;
  std::string port;
  std::string purpose;
};

// The whole page as one JSON object with its 18 keys.
nlohmann::ordered_json All();

std::vector<Item> Hardware();
std::vector<Provider> Providers();
std::vector<std::string> ModelNotes();
std::vector<Format> Formats();
std::vector<Item> Detection();
std::vector<Limit> FileLimits();
std::vector<Port> Ports();

// "a", "a or b", "a, b or c".
std::string JoinOr(const std::vector<std::string>& texts);
// "1 hour", "%d hours", or "%d minutes" when not a whole number of hours.
std::string Hours(absl::Duration duration);
// The readers' candidate delimiters by name: "comma, semicolon, tab or pipe".
std::string Delimiters();

}  // namespace ks::environ
