/*
 * Turns a server's JSON plan into a flat list of table accesses and one cost, and builds an alias
 * map from rewritten statement text. MyPlanScans settles the format once, from whether the plan
 * holds a "query_block" object, and a Walker then visits the whole tree and fills the MyPlan to be
 * returned. MariaDbTableAliases shares no state with that walk; its keys are lower case, so a
 * lookup by a scan's table name must lower it first.
 */
#include "live/connectors/mysql_plan.h"

#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>

#include <algorithm>
#include <optional>

#include "base/strings.h"

namespace ks::live::connectors {
namespace {

// A number of the plan: a JSON number or a text holding a decimal number; else 0.
double PlanNumber(const nlohmann::json& value) {
  if (value.is_number()) return value.get<double>();
  double out = 0;
  if (value.is_string() && absl::SimpleAtod(value.get_ref<const std::string&>(), &out)) {
    return out;
  }
  return 0;
}

// The member `key` of `object` when it is a non-empty text.
std::optional<std::string> TextMember(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
    return std::nullopt;
  }
  return it->get<std::string>();
}

double NumberMember(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? 0 : PlanNumber(*it);
}

struct Walker {
  bool format2;
  std::string_view current;
  MyPlan& out;

  void Walk(const nlohmann::json& node) {
    if (node.is_object()) {
      // The object is looked at before its members, so an outer access precedes those nested in
      // it. Members come in key order, because nlohmann::json keeps objects sorted, and not as the
      // server printed them.
      Look(node);
      for (const auto& member : node.items()) Walk(member.value());
    } else if (node.is_array()) {
      for (const nlohmann::json& element : node) Walk(element);
    }
  }

  void Look(const nlohmann::json& object) {
    if (format2) {
      // The largest total is kept wherever it stands in the tree: 12.5 at the root and 3.1 below
      // it give 12.5.
      if (const auto it = object.find("estimated_total_cost"); it != object.end()) {
        out.cost = std::max(out.cost, PlanNumber(*it));
      }
    }
    const std::optional<std::string> table = TextMember(object, "table_name");
    const std::optional<std::string> access = TextMember(object, "access_type");
    // Names such as <derived2> stand for temporary results, not tables. TextMember never returns
    // an empty text, so front() is valid here.
    if (!table || !access || table->front() == '<') return;
    MyScan scan{.schema = std::string(current), .table = *table};
    if (format2) {
      if (auto schema = TextMember(object, "schema_name")) scan.schema = *schema;
      // In format 2 "index" covers several uses of an index, so index_access_type must tell a
      // whole scan from a lookup or a range.
      scan.full = *access == "table" || *access == "count_rows" ||
                  (*access == "index" &&
                   TextMember(object, "index_access_type").value_or("") == "index_scan");
      scan.rows = NumberMember(object, "estimated_rows");
    } else {
      scan.full = *access == "ALL" || *access == "index" || *access == "hash_ALL" ||
                  *access == "hash_index";
      scan.rows = object.contains("rows_examined_per_scan")
                      ? NumberMember(object, "rows_examined_per_scan")
                      : NumberMember(object, "rows");
    }
    out.scans.push_back(std::move(scan));
  }
};

// The name in backticks opening at `open`; a doubled backtick stands for one. Returns the name
// and the place after its closing backtick, or nullopt when it is not closed.
std::optional<std::pair<std::string, size_t>> BacktickName(std::string_view text, size_t open) {
  std::string name;
  for (size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] != '`') {
      name += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '`') {
      // With `open` at 0, the text `a``b` gives the name a`b and the place 6.
      name += '`';
      ++i;
    } else {
      return std::make_pair(std::move(name), i + 1);
    }
  }
  return std::nullopt;
}

}  // namespace

MyPlan MyPlanScans(const nlohmann::json& plan, std::string_view current_database) {
  MyPlan out;
  const auto block = plan.find("query_block");
  const bool format1 = block != plan.end() && block->is_object();
  if (format1) {
    const auto info = block->find("cost_info");
    out.cost = info != block->end() && info->is_object() ? NumberMember(*info, "query_cost")
                                                         : NumberMember(*block, "cost");
  }
  Walker{.format2 = !format1, .current = current_database, .out = out}.Walk(plan);
  return out;
}

std::map<std::string, std::pair<std::string, std::string>> MariaDbTableAliases(
    std::string_view text) {
  std::map<std::string, std::pair<std::string, std::string>> aliases;
  size_t at = 0;
  while ((at = text.find('`', at)) != std::string_view::npos) {
    std::vector<std::string> run;
    size_t after = at;
    while (true) {
      auto name = BacktickName(text, after);
      // An unclosed name ends the reading, but the aliases found so far are still returned.
      if (!name) return aliases;
      run.push_back(std::move(name->first));
      after = name->second;
      if (text.substr(after, 2) != ".`") break;
      ++after;
    }
    at = after;
    // A lone name, or a column in three parts such as `shop`.`orders`.`id`, is not a table.
    if (run.size() != 2) continue;
    std::string key = absl::AsciiStrToLower(run[1]);
    if (text.substr(after, 2) == " `") {
      // A name followed by a point opens another qualified name and is no alias; `at` then stays
      // before it, so the next turn reads it as a run of its own.
      if (auto alias = BacktickName(text, after + 1);
          alias && text.substr(alias->second, 1) != ".") {
        key = absl::AsciiStrToLower(alias->first);
        at = alias->second;
      }
    }
    aliases[key] = {run[0], run[1]};
  }
  return aliases;
}

}  // namespace ks::live::connectors
