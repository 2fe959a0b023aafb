// Detection accuracy over held-out text: paragraphs of the declarations that
// the models were not trained on (tools/chardet_train/train.py keeps them
// apart), written in every encoding each language is modelled in, and cut to
// about 1 KB and about 4 KB. Per group of languages the test reports the
// share detected exactly and the share detected as an encoding that reads
// the bytes to the same text (a superset such as Windows-1252 for
// ISO-8859-1, or a page identical on the bytes present), and holds both to
// floors measured when the models were trained.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "files/readers/chardet/decode.h"
#include "files/readers/chardet/detect/detect.h"
#include "files/readers/chardet/detect/encode.h"
#include "files/readers/chardet/detect/model.h"
#include "files/readers/chardet/registry.h"

namespace ks::chardet {
namespace {

// Texts an encoding cannot write well enough (Cyrillic Serbian in
// Windows-1250, simplified Chinese beyond Big5's reach) are left out.
constexpr double kMaxLoss = 0.15;

std::string GroupOf(std::string_view lang) {
  static const std::map<std::string_view, std::string_view> groups = {
      {"be", "cyrillic"}, {"bg", "cyrillic"}, {"mk", "cyrillic"}, {"ru", "cyrillic"},
      {"sr", "cyrillic"}, {"uk", "cyrillic"}, {"kk", "cyrillic"}, {"tg", "cyrillic"},
      {"el", "greek"},    {"he", "hebrew"},   {"ar", "arabic"},   {"fa", "arabic"},
      {"ur", "arabic"},   {"ja", "cjk"},      {"ko", "cjk"},      {"zh", "cjk"},
      {"th", "thai"},     {"vi", "vietnamese"},
  };
  const auto it = groups.find(lang);
  return std::string(it == groups.end() ? "latin" : it->second);
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Whole lines of `bytes` (LF-separated) up to at least `size` bytes.
std::string CutLines(const std::string& bytes, size_t size) {
  size_t end = 0;
  while (end < bytes.size() && end < size) {
    const size_t nl = bytes.find('\n', end);
    end = nl == std::string::npos ? bytes.size() : nl + 1;
  }
  return bytes.substr(0, end);
}

struct Tally {
  int total = 0;
  int exact = 0;
  int equivalent = 0;  // exact included
};

struct Floor {
  std::string_view group;
  size_t size;
  double exact;
  double equivalent;
};

TEST(DetectAccuracy, HeldOutTextsMeetTheirFloors) {
  const std::filesystem::path dir = std::filesystem::path(KS_FIXTURES_DIR) / "chardet/heldout";
  std::map<std::pair<std::string, size_t>, Tally> tallies;
  std::vector<std::string> misses;
  for (const ModelVariant& model : GetModels().models) {
    const std::string enc = model.key.substr(model.key.find('/') + 1);
    if (model.lang == "zxx" || enc == "utf-8") continue;
    const std::filesystem::path file = dir / (model.lang + ".txt");
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    const std::optional<testing::Encoded> encoded = testing::EncodeTo(ReadText(file), enc);
    if (!encoded || encoded->lost > kMaxLoss) continue;
    for (size_t size : {size_t{1024}, size_t{4096}}) {
      // Cut the UTF-8 text by lines and encode the cut, so that stateful
      // encodings end in their initial state.
      const std::string text = CutLines(ReadText(file), size);
      const std::string bytes = testing::EncodeTo(text, enc)->bytes;
      if (std::all_of(text.begin(), text.end(), [](char c) { return c > 0 && c < 0x7F; })) {
        continue;  // plain ASCII: nothing to tell the encoding by
      }
      const Detection d = Detect(bytes);
      Tally& t = tallies[{GroupOf(model.lang), size}];
      ++t.total;
      const bool exact = d.found && LookupEncoding(d.name) == enc;
      const Decoded truth = Decode(bytes, enc);
      const Decoded got = d.found ? Decode(bytes, d.name) : Decoded{};
      const bool equivalent = exact || (got.ok() && truth.ok() && got.text == truth.text);
      t.exact += exact ? 1 : 0;
      t.equivalent += equivalent ? 1 : 0;
      if (!equivalent) misses.push_back(model.key + "@" + std::to_string(size) + "->" + d.name);
    }
  }

  // Measured with the committed models; a drop below these is a regression.
  // Exact shares stay well below 100% in some groups by nature: ISO-8859-1
  // text read as Windows-1252 (the same characters), EUC-KR as CP949, TIS-620
  // as CP874. The same-text share is what a reader of the file sees. Hebrew
  // EBCDIC (cp424) keeps its letters at 0x41-0x71 and is taken for ASCII.
  const std::vector<Floor> floors = {
      {"latin", 1024, 0.58, 0.97},      {"latin", 4096, 0.57, 0.95},
      {"cyrillic", 1024, 0.97, 0.97},   {"cyrillic", 4096, 0.97, 0.97},
      {"cjk", 1024, 0.70, 0.97},        {"cjk", 4096, 0.70, 0.97},
      {"greek", 1024, 0.80, 0.97},      {"greek", 4096, 0.80, 0.97},
      {"hebrew", 1024, 0.40, 0.80},     {"arabic", 1024, 0.95, 0.95},
      {"thai", 1024, 0.50, 0.97},       {"vietnamese", 1024, 0.97, 0.97},
  };

  for (const auto& [key, t] : tallies) {
    std::cout << key.first << " @" << key.second << ": " << t.total << " samples, exact "
              << 100.0 * t.exact / t.total << "%, same text " << 100.0 * t.equivalent / t.total
              << "%\n";
  }
  if (std::getenv("KS_CHARDET_MISSES") != nullptr) {
    for (const std::string& m : misses) std::cout << "  miss " << m << "\n";
  }
  for (const Floor& f : floors) {
    const auto it = tallies.find({std::string(f.group), f.size});
    ASSERT_NE(it, tallies.end()) << f.group;
    const Tally& t = it->second;
    EXPECT_GE(static_cast<double>(t.exact) / t.total, f.exact) << f.group << " @" << f.size;
    EXPECT_GE(static_cast<double>(t.equivalent) / t.total, f.equivalent)
        << f.group << " @" << f.size;
  }
}

}  // namespace
}  // namespace ks::chardet
