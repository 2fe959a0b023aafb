#include "files/readers/encoding.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "base/parallel.h"
#include "base/text.h"
#include "files/readers/chardet/decode.h"
#include "files/readers/chardet/detect/detect.h"
#include "files/readers/errors.h"

namespace ks::files::readers {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::mutex& DetectorMutex() {
  static std::mutex mu;
  return mu;
}

EncodingDetector& Detector() {
  static auto* detector = new EncodingDetector(DefaultEncodingDetector());
  return *detector;
}

EncodingDetector CurrentDetector() {
  std::lock_guard<std::mutex> lock(DetectorMutex());
  return Detector();
}

// Code points of bytes 0x80 to 0x9F; 0 marks the five bytes the code page
// leaves undefined.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr size_t kParallelCheckBytes = 8 << 20;
constexpr size_t kCheckPieces = 8;

// Whether data is valid UTF-8, large texts checked in pieces side by side.
// Pieces begin at bytes that are not continuation bytes, so no character
// straddles two pieces.
bool ValidUtf8(std::string_view data) {
  if (data.size() < kParallelCheckBytes) return ks::IsValidUtf8(data);
  std::vector<size_t> points = {0};
  for (size_t k = 1; k < kCheckPieces; ++k) {
    size_t p = std::max(k * data.size() / kCheckPieces, points.back());
    while (p < data.size() && (static_cast<unsigned char>(data[p]) & 0xC0) == 0x80) ++p;
    points.push_back(p);
  }
  points.push_back(data.size());
  std::atomic<bool> valid{true};
  ParallelFor(kCheckPieces, kCheckPieces, [&](size_t k) {
    if (!ks::IsValidUtf8(data.substr(points[k], points[k + 1] - points[k]))) valid = false;
  });
  return valid;
}

// The file claims or looks like an encoding it does not decode in: loading it
// under another code page would only produce mistranslated text.
[[noreturn]] void NotDecodable(std::string_view name) {
  throw ParseError("The file's text looks like " + std::string(name) +
                   ", but parts of it are not valid in that encoding. Save the file again as UTF-8 "
                   "and upload it.");
}

}  // namespace

EncodingDetector DefaultEncodingDetector() {
  return EncodingDetector{
      [](std::string_view data) -> DetectedEncoding {
        // The registry name is the encoding the stages decided on; the
        // display name may stand for a narrower codec.
        std::string registry_name = ks::chardet::RunPipeline(data);
        if (registry_name.empty()) return {};
        return {std::string(ks::chardet::DisplayName(registry_name)), registry_name};
      },
      [](std::string_view data, std::string_view encoding) -> std::optional<std::string> {
        ks::chardet::Decoded decoded = ks::chardet::Decode(data, encoding);
        if (!decoded.ok()) return std::nullopt;
        return std::move(decoded.text);
      }};
}

void SetEncodingDetector(EncodingDetector detector) {
  std::lock_guard<std::mutex> lock(DetectorMutex());
  Detector() = std::move(detector);
}

std::string DecodeWindows1252(std::string_view data) {
  std::string out;
  out.reserve(data.size() + data.size() / 4);
  for (char c : data) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
      continue;
    }
    char32_t cp = b < 0xA0 ? kHighControls[b - 0x80] : b;
    ks::AppendUtf8(out, cp == 0 ? U'\uFFFD' : cp);
  }
  return out;
}

EncodingGuess DetectEncoding(std::string_view data) {
  if (data.substr(0, kUtf8Bom.size()) == kUtf8Bom) return {"utf-8-sig", true, ""};
  if (ValidUtf8(data)) return {"utf-8", true, ""};
  EncodingDetector detector = CurrentDetector();
  if (detector.detect && detector.decode) {
    DetectedEncoding found = detector.detect(data);
    if (!found.display.empty())
      return {found.display, true, found.codec.empty() ? found.display : found.codec};
  }
  return {"windows-1252", false, ""};
}

DecodedText DecodeText(std::string data) {
  DecodedText out;
  out.encoding = DetectEncoding(data);
  const std::string& name = out.encoding.name;
  // Our own checks (no codec named) found UTF-8 across the whole file.
  const bool checked_here = out.encoding.codec.empty();
  if (checked_here && name == "utf-8") {
    out.text = std::move(data);
    return out;
  }
  if (checked_here && name == "utf-8-sig") {
    data.erase(0, kUtf8Bom.size());
    if (!ValidUtf8(data)) NotDecodable("UTF-8");
    out.text = std::move(data);
    return out;
  }
  if (out.encoding.confident) {
    // The detector saw only the start of the file: the whole must decode, and
    // with the codec of the encoding detected, never a narrower one that its
    // reported name may stand for.
    EncodingDetector detector = CurrentDetector();
    std::optional<std::string> decoded =
        detector.decode ? detector.decode(data, out.encoding.codec) : std::nullopt;
    if (!decoded) NotDecodable(name);
    out.text = std::move(*decoded);
    return out;
  }
  out.text = DecodeWindows1252(data);
  return out;
}

}  // namespace ks::files::readers
