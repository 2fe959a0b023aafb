// guard: checks one SQL text with the live read-only guard, as a live source would.
//
//   guard --engine E [--database D] [--schema S]... [--table SCHEMA.NAME]... [--routine R]... 'SQL'
//
// Prints the query that would run and exits 0, or prints "rule: detail" and exits 1. With no
// --table every table reference is refused, as for a connection that exposes nothing.
#include "live/guard/guard.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>

namespace {

constexpr int kUsageError = 2;

int Usage() {
  std::fputs(
      "usage: guard --engine postgres|mysql|mssql|oracle [--database D] [--schema S]... "
      "[--table SCHEMA.NAME]... [--routine R]... 'SQL'\n",
      stderr);
  return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  ks::live::guard::Policy policy;
  const char* sql = nullptr;
  for (int idx = 1; idx < argc; ++idx) {
    const std::string_view arg = argv[idx];
    const bool has_value = idx + 1 < argc;
    if (arg == "--engine" && has_value) {
      policy.engine = argv[++idx];
    } else if (arg == "--database" && has_value) {
      policy.database = argv[++idx];
    } else if (arg == "--schema" && has_value) {
      policy.schemas.emplace_back(argv[++idx]);
    } else if (arg == "--routine" && has_value) {
      policy.routines.emplace_back(argv[++idx]);
    } else if (arg == "--table" && has_value) {
      const std::string_view table = argv[++idx];
      const size_t dot = table.rfind('.');
      if (dot == std::string_view::npos) return Usage();
      policy.exposed.push_back(
          {std::string(table.substr(0, dot)), std::string(table.substr(dot + 1))});
    } else if (sql == nullptr && !arg.starts_with("--")) {
      sql = argv[idx];
    } else {
      return Usage();
    }
  }
  if (sql == nullptr || policy.engine.empty()) return Usage();

  const ks::live::guard::CheckResult result = ks::live::guard::Check(sql, policy);
  if (const auto* refusal = std::get_if<ks::live::guard::Refusal>(&result)) {
    std::printf("%s\n", refusal->Error().c_str());
    return 1;
  }
  std::printf("%s\n", std::get<ks::live::guard::Checked>(result).sql.c_str());
  return 0;
}
