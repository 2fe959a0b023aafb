// File: files/readers/xlsx/event_log.h
//
// Helpers for comparing XML readers: EventLog writes the events it receives
// down as one text (runs of text joined, since either reader may split them
// anywhere), TrickleSource hands out a few bytes per read so that a reader
// meets every item cut at every place. Shared by the tests and the fuzz
// target of the quick XML reader.
#pragma once

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "files/readers/xlsx/xml.h"

namespace ks::files::readers::xlsx::testing {

class EventLog : public XmlEvents {
 public:
  bool Start(std::string_view space, std::string_view local,
             std::span<const XmlAttrView> attrs) override {
    Flush();
    log_ += "<{" + std::string(space) + "}" + std::string(local);
    for (const XmlAttrView& a : attrs) {
      log_ += " {" + std::string(a.space) + "}" + std::string(a.local) + "=[" +
              std::string(a.value) + "]";
    }
    log_ += ">";
    return true;
  }
  bool End() override {
    Flush();
    log_ += "</>";
    return true;
  }
  bool Text(std::string_view text) override {
    run_ += text;
    return true;
  }
  // The log of every event so far.
  std::string Done() {
    Flush();
    return log_;
  }

 private:
  void Flush() {
    if (!run_.empty()) log_ += "'" + run_ + "'";
    run_.clear();
  }
  std::string log_;
  std::string run_;
};

// Hands out at most `step` bytes of `data` (kept alive by the caller) per read.
class TrickleSource : public ByteSource {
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

// The events the XML decoder sends for `xml`; throws what the decoder throws.
inline std::string DecoderLog(std::string_view xml) {
  MemorySource src(xml);
  TagLimitReader limited(src);
  XmlDecoder dec(limited);
  EventLog log;
  PumpTokens(dec, log);
  return log.Done();
}

}  // namespace ks::files::readers::xlsx::testing
