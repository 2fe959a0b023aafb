// Hand-made item analyses for the screen and decision tests: a read file of a few columns and
// the issues a test names, without reading or profiling anything.
#pragma once

#include <string>
#include <vector>

#include "imports/analysis.h"

namespace ks::imports::testing {

inline Option Opt(std::string action, std::string effect = "", std::vector<Param> params = {}) {
  std::string label = "Label of " + action;
  return Option{.action = std::move(action),
                .label = std::move(label),
                .effect = std::move(effect),
                .params = std::move(params)};
}

inline Issue MakeIssue(std::string id, std::string kind, std::string group,
                       std::vector<Option> options, std::string recommended = "") {
  Issue issue;
  issue.id = std::move(id);
  issue.kind = std::move(kind);
  issue.group = std::move(group);
  issue.options = std::move(options);
  issue.recommended = std::move(recommended);
  issue.headline = "Headline of " + issue.id;
  issue.title = "Title of " + issue.id;
  issue.detail = "Detail of " + issue.id + ".";
  return issue;
}

// One column of cells (the header is `column`).
inline Analysis WithColumn(const std::string& column, const std::vector<std::string>& cells,
                           std::vector<Issue> issues) {
  Analysis analysis;
  analysis.parsed.rows = files::core::Rows({column});
  for (const std::string& cell : cells) analysis.parsed.rows.AddRow({cell});
  analysis.issues = std::move(issues);
  for (size_t index = 0; index < analysis.issues.size(); index++) {
    analysis.by_id[analysis.issues[index].id] = index;
  }
  return analysis;
}

}  // namespace ks::imports::testing
