/*
 * Turns one result cell into an integer count, trying JSON numbers before text.
 */
#include "answer/engine/result_count.h"

#include <absl/strings/numbers.h>

#include <string>

namespace ks::answer {

int64_t CountOf(const nlohmann::json& cell) {
  if (cell.is_number_integer()) return cell.get<int64_t>();
  if (cell.is_number_unsigned()) return static_cast<int64_t>(cell.get<uint64_t>());
  // The fraction is cut toward zero: 2.9 gives 2.
  if (cell.is_number()) return static_cast<int64_t>(cell.get<double>());
  int64_t count = 0;
  // The whole text must read as an integer: "17.0" falls through to -1.
  if (cell.is_string() && absl::SimpleAtoi(cell.get<std::string>(), &count)) return count;
  return -1;
}

}  // namespace ks::answer
