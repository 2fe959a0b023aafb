// A small hand-built column for the column checks: its guess among the
// file's columns, its profile and type, the evidence with its cells, the
// measures, the missing-word record and the file's row count. Tests fill in
// what a check reads and run the check on it.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/quality/checks.h"

namespace ks::files::quality {

using ColumnCheckFn = void (*)(const ColumnCheck&, Issues&);

struct ColumnFixture {
  std::vector<core::ColumnGuess> columns;
  size_t index = 0;  // the column checked
  Json profile = Json::object();
  std::string type = "VARCHAR";
  Json file_profile = Json::object();
  std::shared_ptr<core::Rows> rows;  // the evidence's rows, filled by SetCells
  Internals internals;
  std::vector<std::string> measures;
  core::OMap missing_tokens;
  int64_t total_rows = 0;

  explicit ColumnFixture(const std::vector<std::string>& names, size_t checked = 0)
      : index(checked), rows(std::make_shared<core::Rows>(names)) {
    for (const std::string& name : names) {
      core::ColumnGuess guess;
      guess.original_name = name;
      columns.push_back(guess);
    }
    internals.rows = rows;
  }
  explicit ColumnFixture(const std::string& name) : ColumnFixture(std::vector<std::string>{name}) {}

  const std::string& Name() const { return columns[index].original_name; }

  // One row per cell, in the checked column; sets the row count.
  void SetCells(const std::vector<std::string>& cells) {
    for (const std::string& cell : cells) {
      rows->AddRow({});
      rows->Set(rows->Len() - 1, Name(), cell);
    }
    total_rows = static_cast<int64_t>(rows->Len());
  }

  ColumnCheck Check() const {
    return {columns[index], profile,  type,           file_profile, columns,
            internals,      measures, missing_tokens, total_rows};
  }

  Issues Run(ColumnCheckFn check) const {
    Issues out;
    check(Check(), out);
    return out;
  }
};

// The actions of an issue's options, in order.
inline std::vector<std::string> Actions(const Json& issue) {
  std::vector<std::string> out;
  for (const Json& option : issue["fix"]["options"]) out.push_back(option["action"]);
  return out;
}

}  // namespace ks::files::quality
