#include "live/connectors/oracle_probe.h"

#include <absl/strings/match.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_split.h>

#include <vector>

#include "base/strings.h"

namespace ks::live::connectors {
namespace {

int PartNumber(const std::vector<absl::string_view>& parts, size_t i) {
  int n = 0;
  if (i >= parts.size() || !absl::SimpleAtoi(parts[i], &n)) return 0;
  return n;
}

}  // namespace

OracleRelease OracleProduct(std::string_view release) {
  const std::vector<absl::string_view> parts = absl::StrSplit(ks::ToAbsl(release), '.');
  const int a = PartNumber(parts, 0);
  const int b = PartNumber(parts, 1);
  if (a == 23) return {23, b > 25 ? "Oracle 26ai" : "Oracle 23ai"};
  if (a >= 18) return {a, absl::StrFormat("Oracle %dc", a)};
  if (a == 12) return {12, b > 1 ? "Oracle 12c Release 2" : "Oracle 12c"};
  if (a == 10 || a == 11) return {a, absl::StrFormat("Oracle %dg", a)};
  return {a, absl::StrFormat("Oracle %s", release)};
}

std::string OracleEdition(std::string_view banner) {
  for (std::string_view edition :
       {"Enterprise Edition", "Standard Edition 2", "Standard Edition One", "Standard Edition",
        "Express Edition", "Personal Edition"}) {
    if (absl::StrContains(ks::ToAbsl(banner), ks::ToAbsl(edition))) return std::string(edition);
  }
  return absl::StrContains(ks::ToAbsl(banner), " Free") ? "Free" : "";
}

std::string OracleConnectId(std::string_view from) {
  if (from == "service name") return "service";
  const std::pair<std::string_view, std::string_view> kPrefixes[] = {
      {"a JDBC URL", "jdbc"},
      {"a SID", "sid"},
      {"an EZConnect", "ezconnect"},
      {"the tnsnames.ora alias", "wallet-alias"},
      {"the tnsnames.ora entry", "tnsnames"},
      {"a connect descriptor", "descriptor"},
  };
  for (const auto& [prefix, id] : kPrefixes) {
    if (absl::StartsWith(ks::ToAbsl(from), ks::ToAbsl(prefix))) return std::string(id);
  }
  return "";
}

}  // namespace ks::live::connectors
