#include "files/quality/check_helpers.h"

namespace ks::files::quality {

int64_t Marked(const Mask& mask) {
  int64_t n = 0;
  for (bool marked : mask) n += marked;
  return n;
}

Json MaskRowExamples(const Mask& mask, const core::Rows* rows, std::string_view column) {
  Json out = Json::array();
  for (size_t row = 0; row < mask.size() && out.size() < kMaxIssueExamples; ++row) {
    if (!mask[row]) continue;
    Json example = {{"row", row + 1}};
    if (rows != nullptr) example["value"] = row < rows->Len() ? rows->Get(row, column) : "";
    out.push_back(std::move(example));
  }
  return out;
}

}  // namespace ks::files::quality
