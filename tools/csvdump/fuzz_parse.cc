// Fuzz target: any bytes through the delimited-text pipeline and the value
// readers. Expected failures are ParseError and the tokenizer's errors; any
// crash, leak or sanitizer report is a fault.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "files/readers/date.h"
#include "files/readers/number.h"
#include "files/readers/parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ks::files::readers::ParseNumber(text);
  ks::files::readers::ClassifySeparators(text);
  ks::files::readers::ParseDate(text, "");
  ks::files::readers::Readings(text);
  try {
    ks::files::readers::Parse(std::string(text), "fuzz.csv", "");
  } catch (const std::runtime_error&) {
  }
  return 0;
}
