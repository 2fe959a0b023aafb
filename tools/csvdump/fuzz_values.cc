// Fuzz target for the per-cell readers, with oracles: the fast paths of
// ParseNumber, ClassifySeparators and ParseDate must agree with the general
// ones. A text followed by an ideographic space (white space that trimming
// removes) means the same thing but never takes an ASCII-only fast path, and
// ParseDate must pick the first format that Strptime reads. Any abort is a
// disagreement.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/core/unicode.h"
#include "files/readers/date.h"
#include "files/readers/number.h"

namespace {

using namespace ks::files::readers;

void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s disagree on [%.*s]\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

void CheckNumber(std::string_view text, const std::string& padded) {
  auto a = ParseNumber(text);
  auto b = ParseNumber(padded);
  if (a.has_value() != b.has_value() || (a && a->Text() != b->Text())) Fail("ParseNumber", text);
  if (a) {
    // The exact text of a value reads back as the same value.
    auto again = ParseDecimalText(a->Text());
    if (!again || again->Text() != a->Text()) Fail("Decimal::Text", text);
    (void)FitsBigint(*a);
    (void)Float(*a);
  }
  if (ClassifySeparators(text) != ClassifySeparators(padded)) Fail("ClassifySeparators", text);
  (void)ToDecimalPoint(text, false);
}

void CheckDate(std::string_view text, const std::string& padded) {
  for (std::string_view order : {"", "dmy", "mdy"}) {
    auto got = ParseDate(text, order);
    auto got_padded = ParseDate(padded, order);
    if (got.has_value() != got_padded.has_value()) Fail("ParseDate padded", text);
    std::string_view trimmed = ks::files::core::TrimSpace(text);
    std::optional<DateReading> want;
    for (std::string_view format : DateFormats()) {
      bool day_first =
          format.starts_with("%d/%m") || format.starts_with("%d-%m") || format.starts_with("%d.%m");
      bool month_first =
          format.starts_with("%m/%d") || format.starts_with("%m-%d") || format.starts_with("%m.%d");
      if ((order == "dmy" && month_first) || (order == "mdy" && day_first)) continue;
      if (trimmed.empty()) break;
      if (auto d = Strptime(trimmed, format)) {
        want = DateReading{*d, format};
        break;
      }
    }
    if (got.has_value() != want.has_value()) Fail("ParseDate", text);
    if (got && (got->format != want->format || got->date.ISO() != want->date.ISO()))
      Fail("ParseDate format", text);
  }
  (void)Readings(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string padded = std::string(text) + "\u3000";
  CheckNumber(text, padded);
  CheckDate(text, padded);
  return 0;
}
