// libFuzzer target: the quick plain-XML reader against the XML decoder. On
// every input the quick reader reads to its end, the decoder must read it
// too and send the very same events; everything else it must give up on.
// A difference aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "files/readers/xlsx/event_log.h"
#include "files/readers/xlsx/plain_xml.h"

namespace x = ks::files::readers::xlsx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  x::testing::TrickleSource quick_source(xml, 1 + size % 5);
  x::testing::EventLog quick;
  if (x::ScanPlainXml(quick_source, quick) != x::PlainScan::kDone) return 0;
  std::string decoded;
  try {
    decoded = x::testing::DecoderLog(xml);
  } catch (const std::exception&) {
    std::abort();  // the quick reader took what the decoder refuses
  }
  if (quick.Done() != decoded) std::abort();
  return 0;
}
