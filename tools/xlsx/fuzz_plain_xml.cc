// libFuzzer target: the quick plain-XML reader against the XML decoder. On
// every input the quick reader reads to its end, the decoder must read it
// too and send the very same events; everything else it must give up on.
// A difference aborts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "files/readers/xlsx/plain_xml.h"

namespace {

namespace x = ks::files::readers::xlsx;

// The events as one text, runs of text joined.
class Log : public x::XmlEvents {
 public:
  bool Start(std::string_view space, std::string_view local,
             std::span<const x::XmlAttrView> attrs) override {
    Flush();
    text_log += "<" + std::string(space) + "|" + std::string(local);
    for (const x::XmlAttrView& a : attrs) {
      text_log += " " + std::string(a.space) + "|" + std::string(a.local) + "=" +
                  std::string(a.value) + "\x02";
    }
    text_log += ">";
    return true;
  }
  bool End() override {
    Flush();
    text_log += "</>";
    return true;
  }
  bool Text(std::string_view text) override {
    run_ += text;
    return true;
  }
  std::string Done() {
    Flush();
    return text_log;
  }

  std::string text_log;

 private:
  void Flush() {
    if (!run_.empty()) text_log += "'" + run_ + "'";
    run_.clear();
  }
  std::string run_;
};

// Hands out a few bytes per read, so that items are cut everywhere.
class TrickleSource : public x::ByteSource {
 public:
  TrickleSource(std::string_view data, size_t step) : data_(data), step_(step) {}
  size_t Read(char* buf, size_t n) override {
    const size_t take = std::min({n, step_, data_.size()});
    std::memcpy(buf, data_.data(), take);
    data_.remove_prefix(take);
    return take;
  }

 private:
  std::string_view data_;
  size_t step_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  TrickleSource quick_source(xml, 1 + size % 5);
  Log quick;
  if (x::ScanPlainXml(quick_source, quick) != x::PlainScan::kDone) return 0;
  x::MemorySource decoder_source(xml);
  x::TagLimitReader limited(decoder_source);
  x::XmlDecoder dec(limited);
  Log decoded;
  try {
    x::PumpTokens(dec, decoded);
  } catch (const std::exception&) {
    std::abort();  // the quick reader took what the decoder refuses
  }
  if (quick.Done() != decoded.Done()) std::abort();
  return 0;
}
