/*
 * Sets DuckDB's thread count and memory limit on a connection, sizing memory from the limit DuckDB
 * itself reports. The reported text is split into fields, checked as a number with an optional
 * unit, turned into bytes, scaled to the wanted share and written back as a SET statement. Text
 * that fails parsing becomes nullopt, which turns into an exception only when the statement is
 * built.
 */
#include "files/duck/limits.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/text.h"
#include "files/duck/duck.h"

namespace ks::files::duck {
namespace {

constexpr int64_t kMiB = 1048576;

bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::vector<std::string_view> Fields(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsAsciiSpace(s[i])) ++i;
    size_t start = i;
    while (i < s.size() && !IsAsciiSpace(s[i])) ++i;
    // Trailing whitespace leaves start at the end of the text, so no empty field is added.
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// A decimal floating-point number, with an optional fraction and exponent.
std::optional<double> ReadNumber(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && absl::ascii_isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && absl::ascii_isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  // Digits on both sides of the point count together: "5." and ".5" pass, "." does not.
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < s.size() && absl::ascii_isdigit(static_cast<unsigned char>(s[i]))) ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  // The scan above has already refused what strtod would accept, such as "inf", "nan", hex or
  // trailing text. The copy supplies the terminating null a string_view lacks.
  return std::strtod(std::string(s).c_str(), nullptr);
}

}  // namespace

std::optional<int64_t> ParseDuckSize(std::string_view text) {
  const std::vector<std::string_view> fields = Fields(text);
  if (fields.empty() || fields.size() > 2) return std::nullopt;
  const std::optional<double> number = ReadNumber(fields[0]);
  if (!number || *number < 0) return std::nullopt;
  // The unit must be a separate field: "12.7GiB" is one field and fails in ReadNumber.
  const std::string unit =
      fields.size() == 2
          ? absl::AsciiStrToLower(absl::string_view(fields[1].data(), fields[1].size()))
          : "bytes";
  static const std::pair<const char*, double> kUnits[] = {
      {"b", 1.0},
      {"byte", 1.0},
      {"bytes", 1.0},
      {"kib", 1024.0},
      {"mib", 1048576.0},
      {"gib", 1073741824.0},
      {"tib", 1099511627776.0},
      {"kb", 1e3},
      {"mb", 1e6},
      {"gb", 1e9},
      {"tb", 1e12},
  };
  for (const auto& [name, factor] : kUnits) {
    if (unit != name) continue;
    // A number too large for a double arrives as infinity and fails the range check below, before
    // the cast.
    const double bytes = std::trunc(*number * factor);
    // Beyond the signed 64-bit range there is no usable size.
    if (!(bytes < 9.2233720368547758e18)) return std::nullopt;
    return static_cast<int64_t>(bytes);
  }
  return std::nullopt;
}

std::string MemoryLimitStatement(std::string_view current, double fraction) {
  const std::optional<int64_t> size = ParseDuckSize(current);
  if (!size || *size <= 0) {
    throw ks::Internal(
        absl::StrFormat("DuckDB's memory limit %s is not understood", ks::Quote(current)));
  }
  // Worked example: "8 GiB" at fraction 0.5 gives 10737418240 for the machine, a target of
  // 5368709120 and the text '5120MB'.
  const double machine = static_cast<double>(*size) / 0.8;
  const double target_f = std::trunc(machine * fraction);
  // Clamped first, because casting a double beyond the int64_t range is undefined.
  int64_t target = target_f >= 9.2e18 ? INT64_MAX : static_cast<int64_t>(target_f);
  if (target < kMinMemoryLimit) target = kMinMemoryLimit;
  return absl::StrFormat("SET memory_limit = '%dMB'", target / kMiB);
}

void LimitDuck(duckdb_connection conn, int threads, double fraction) {
  Exec(conn, absl::StrFormat("SET threads = %d", threads));
  const std::string current = QueryText(conn, "SELECT current_setting('memory_limit')");
  // A second run would take its share of the already lowered limit: at 0.375, about 47% of it.
  Exec(conn, MemoryLimitStatement(current, fraction));
}

}  // namespace ks::files::duck
