// File: industry/record.h
//
// What an industry pack did to one source: the measures it published, the dictionary entries it
// changed, what it skipped and why, and the tables it fitted. Kept as JSON in the setting
// "industry.source.<id>" so that the pack can be undone, declined, paused and resumed.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::industry {

struct Added {
  int64_t id = 0;  // the measure's id in the store
  std::string name;
  std::string table;
  std::string expression;
};

struct Marked {
  std::string table;
  std::string column;
  std::string role;
  std::string meaning;
  std::string was_meaning;
  bool personal = false;
  bool was_personal = false;
  std::string chat_name;
  std::string was_chat_name;
  bool created = false;  // the entry did not exist before
};

struct Skipped {
  std::string measure;
  std::string table;
  std::string why;
};

struct TableNote {
  std::string table;
  std::map<std::string, std::string> roles;  // role id to column name
  bool once = false;                         // the table's key column is unique
  std::string note;
};

struct Record {
  std::string pack;
  std::string state;  // "applied", "undone" or "declined"
  bool paused = false;
  std::string by;
  std::string at;  // RFC 3339, UTC, fractional seconds
  std::vector<Added> measures;
  std::vector<Marked> columns;
  std::vector<Skipped> skipped;
  std::vector<TableNote> tables;
};

// The record's JSON, keys in their fixed order, empty lists and a false "paused" left out.
nlohmann::ordered_json RecordJson(const Record& record);
// The same, as compact text: the stored form.
std::string ToJson(const Record& record);

// The record in `text`, or none when the text is empty or not a valid record.
std::optional<Record> ParseRecord(std::string_view text);

// The settings key of a source's record.
std::string RecordKey(int64_t source_id);

}  // namespace ks::industry
