/*
 * Measures JSON values and adds them into one running total per result, throwing at the first
 * value that passes a cap.
 */
#include "resultarea/budget.h"

#include "errcodes/error.h"

namespace ks::resultarea {
namespace {

constexpr int64_t kScalarBytes = 8;
constexpr int64_t kMiB = int64_t{1} << 20;

}  // namespace

int64_t ValueBytes(const nlohmann::json& value) {
  if (value.is_string()) return static_cast<int64_t>(value.get_ref<const std::string&>().size());
  if (value.is_array() || value.is_object()) {
    // Replacement mode matters here: with the default handler, dump throws on text that is not
    // UTF-8.
    return static_cast<int64_t>(
        value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).size());
  }
  return kScalarBytes;
}

void RowBudget::Count(const nlohmann::json& value) { CountText(ValueBytes(value)); }

void RowBudget::CountText(int64_t bytes) {
  // Checked before the addition, so an oversized value never enters the total; exactly
  // kMaxCellBytes still passes.
  if (bytes > kMaxCellBytes) {
    throw Fail("KS3-2002", "a value in the result is larger than " +
                               std::to_string(kMaxCellBytes / kMiB) + " MB");
  }
  total_ += bytes;
  if (total_ > kMaxResultBytes) {
    throw Fail("KS3-2002",
               "the result is larger than " + std::to_string(kMaxResultBytes / kMiB) + " MB");
  }
}

}  // namespace ks::resultarea
