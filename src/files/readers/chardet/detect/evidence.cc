/*
 * Counts the bytes of 0x80 or above and copies out the lines around them, for text whose non-ASCII
 * bytes come late. HighByteStretches makes one forward pass, in which the end of each stretch
 * bounds how far the next may step back, so no byte is copied twice.
 */
#include "files/readers/chardet/detect/evidence.h"

#include <algorithm>

namespace ks::chardet {
namespace {

bool IsHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }

}  // namespace

size_t CountHighBytes(std::string_view data) {
  return static_cast<size_t>(std::count_if(data.begin(), data.end(), IsHigh));
}

std::string HighByteStretches(std::string_view data, size_t limit) {
  std::string out;
  size_t floor = 0;  // end of the previous stretch
  size_t i = 0;
  while (i < data.size()) {
    if (!IsHigh(data[i])) {
      ++i;
      continue;
    }
    // Bytes from `floor` to `i` are ASCII: step back to the line's start,
    // at most kEvidenceContext bytes.
    size_t start = i;
    while (start > floor && i - start < kEvidenceContext && data[start - 1] != '\n') --start;
    size_t end = i;
    // Distance is measured from the latest high byte, so a nearby run extends the stretch.
    size_t last_high = i;
    while (end < data.size()) {
      const char c = data[end];
      if (IsHigh(c)) {
        last_high = end;
      } else if (end - last_high > kEvidenceContext) {
        break;
      }
      ++end;
      if (c == '\n') break;
    }
    const std::string_view stretch = data.substr(start, end - start);
    // Counts the line feed added below, which keeps the total within `limit`.
    const size_t needed = stretch.size() + (stretch.back() == '\n' ? 0 : 1);
    if (out.size() + needed > limit) {
      if (out.empty()) out = stretch.substr(0, limit);
      break;
    }
    out += stretch;
    if (out.back() != '\n') out += '\n';
    floor = i = end;
  }
  return out;
}

}  // namespace ks::chardet
