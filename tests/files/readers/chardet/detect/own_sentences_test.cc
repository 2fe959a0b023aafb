// Detection accuracy on everyday text of our own: price lists, orders,
// complaints and notices written for this test in every language of the
// supported pages (sentences/<lang>.txt, one sentence a line; none of it is
// used to train the models). Each text is written in every encoding its
// language is modelled in, at about 300 bytes, 1 KB and 4 KB, starting at
// several of its sentences (the longer sizes cycle through them), in two
// shapes: the sentences as lines, and a table as spreadsheets export it (a
// title in capitals, then numbered rows of two or three words and a price).
// Per family of scripts and size the test reports the share whose detected
// encoding reads the bytes to the same text as the true one, and holds it to
// a floor.
//
// KS_CHARDET_MISSES=1 lists every miss as lang/encoding@size->detected.

#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "files/readers/chardet/decode.h"
#include "files/readers/chardet/detect/detect.h"
#include "files/readers/chardet/detect/encode.h"
#include "files/readers/chardet/detect/model.h"
#include "files/readers/chardet/registry.h"

namespace ks::chardet {
namespace {

// A page that cannot write this share of a text's characters is not one a
// file of that language would be written in.
constexpr double kMaxOwnLoss = 0.05;
constexpr size_t kSizes[] = {300, 1024, 4096};
// Samples per text, encoding and size: starting at every second sentence.
constexpr size_t kStartStride = 2;

std::string FamilyOf(std::string_view lang) {
  static const std::map<std::string_view, std::string_view> kFamilies = {
      {"be", "cyrillic"}, {"bg", "cyrillic"},   {"mk", "cyrillic"}, {"ru", "cyrillic"},
      {"sr", "cyrillic"}, {"uk", "cyrillic"},   {"kk", "cyrillic"}, {"el", "greek"},
      {"he", "hebrew"},   {"ar", "arabic"},     {"fa", "arabic"},   {"ur", "arabic"},
      {"th", "thai"},     {"vi", "vietnamese"}, {"tr", "turkish"},  {"lt", "baltic"},
      {"lv", "baltic"},   {"et", "baltic"},     {"ja", "cjk"},      {"ko", "cjk"},
      {"zh", "cjk"},      {"cs", "central"},    {"hr", "central"},  {"hu", "central"},
      {"pl", "central"},  {"ro", "central"},    {"sk", "central"},  {"sl", "central"},
  };
  const auto it = kFamilies.find(lang);
  return std::string(it == kFamilies.end() ? "western" : it->second);
}

std::vector<std::string> ReadSentences(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

std::string Upper(const std::string& utf8) {
  std::string out;
  icu::UnicodeString::fromUTF8(utf8).toUpper().toUTF8String(out);
  return out;
}

// The words of a sentence; runs of more than six characters without a space
// (Chinese, Japanese, Thai) are cut into pieces of four.
std::vector<std::string> Words(const std::string& sentence) {
  constexpr int32_t kLongRun = 6;
  constexpr int32_t kPiece = 4;
  std::vector<std::string> out;
  std::istringstream in(sentence);
  for (std::string word; in >> word;) {
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(word);
    if (u.countChar32() <= kLongRun) {
      out.push_back(word);
      continue;
    }
    for (int32_t at = 0; at < u.length(); at = u.moveIndex32(at, kPiece)) {
      std::string piece;
      u.tempSubStringBetween(at, u.moveIndex32(at, kPiece)).toUTF8String(piece);
      out.push_back(piece);
    }
  }
  return out;
}

enum class Shape { kLines, kTable };

// The `k`-th line of a sample that starts at sentence `start`.
std::string LineOf(const std::vector<std::string>& sentences, size_t start, size_t k, Shape shape) {
  const std::string& sentence = sentences[(start + k) % sentences.size()];
  if (shape == Shape::kLines) return sentence + "\n";
  const std::vector<std::string> words = Words(sentence);
  if (k == 0) {
    std::string title;
    for (size_t w = 0; w < words.size() && w < 3; ++w) title += (w ? " " : "") + words[w];
    return Upper(title) + "\n";
  }
  std::string cell;
  for (size_t w = k % 3; w < words.size() && w < k % 3 + 2 + k % 2; ++w) {
    cell += (cell.empty() ? "" : " ") + words[w];
  }
  return std::to_string(1000 + k) + ";" + cell + ";" + std::to_string(17 * k % 500) + ",50\n";
}

size_t CountCodePoints(std::string_view utf8) {
  return static_cast<size_t>(std::count_if(
      utf8.begin(), utf8.end(), [](char c) { return (static_cast<uint8_t>(c) & 0xC0) != 0x80; }));
}

// The sentences from `start` on, cycling, in the shape: as many lines as fit
// in `size` bytes once written in the encoding, and at least one. Each line
// is written on its own (stateful encodings end a line in their initial
// state). nullopt when the encoding loses too much of them.
std::optional<std::string> Sample(const std::vector<std::string>& sentences, size_t start,
                                  size_t size, std::string_view enc, Shape shape) {
  std::string bytes;
  double lost = 0;
  size_t characters = 0;
  for (size_t k = 0;; ++k) {
    const std::string line = LineOf(sentences, start, k, shape);
    const std::optional<testing::Encoded> written = testing::EncodeTo(line, enc);
    if (!written) return std::nullopt;
    const size_t line_characters = CountCodePoints(line);
    lost += written->lost * static_cast<double>(line_characters);
    characters += line_characters;
    if (lost > kMaxOwnLoss * static_cast<double>(characters)) return std::nullopt;
    if (bytes.size() + written->bytes.size() > size && !bytes.empty()) return bytes;
    bytes += written->bytes;
  }
}

// The text of each language's sentences; Chinese in Big5 is written from
// the traditional characters.
std::string TextFileFor(std::string_view lang, std::string_view enc) {
  return lang == "zh" && enc == "big5hkscs" ? "zh_hant" : std::string(lang);
}

struct SentenceTally {
  int total = 0;
  int right = 0;
};

TEST(OwnSentences, EveryFamilyReadsRightAtEverySize) {
  const std::filesystem::path dir =
      std::filesystem::path(KS_SOURCE_DIR) / "tests/files/readers/chardet/detect/sentences";
  std::map<std::pair<std::string, size_t>, SentenceTally> tallies;
  std::vector<std::string> misses;
  for (const ModelVariant& model : GetModels().models) {
    const std::string enc = model.key.substr(model.key.find('/') + 1);
    if (model.lang == "zxx" || enc == "utf-8") continue;
    const std::filesystem::path file = dir / (TextFileFor(model.lang, enc) + ".txt");
    if (!std::filesystem::exists(file)) continue;
    const std::vector<std::string> sentences = ReadSentences(file);
    ASSERT_FALSE(sentences.empty()) << file;
    for (const size_t size : kSizes) {
      for (size_t start = 0; start < 2 * sentences.size(); start += kStartStride) {
        const Shape shape = start < sentences.size() ? Shape::kLines : Shape::kTable;
        const std::optional<std::string> bytes =
            Sample(sentences, start % sentences.size(), size, enc, shape);
        if (!bytes) break;
        const Detection d = Detect(*bytes);
        const Decoded truth = Decode(*bytes, enc);
        const Decoded got = d.found ? Decode(*bytes, d.name) : Decoded{};
        const bool right = got.ok() && truth.ok() && got.text == truth.text;
        SentenceTally& t = tallies[{FamilyOf(model.lang), size}];
        ++t.total;
        t.right += right ? 1 : 0;
        if (!right) {
          misses.push_back(model.key + "@" + std::to_string(size) +
                           (shape == Shape::kTable ? " table" : "") + "->" + d.name);
        }
      }
    }
  }

  // Share of samples read to their own text, per family and size. Western
  // stays lowest: tables in a DOS page without box drawing, and English with
  // only a dash or a pound sign in a Mac or HP page, read as the more common
  // page where no letter tells them apart.
  const std::map<std::string, double> floors = {
      {"arabic", 1.00},   {"baltic", 0.95},     {"central", 0.94}, {"cjk", 1.00},
      {"cyrillic", 1.00}, {"greek", 1.00},      {"hebrew", 1.00},  {"thai", 1.00},
      {"turkish", 1.00},  {"vietnamese", 1.00}, {"western", 0.88},
  };
  std::set<std::string> seen;
  for (const auto& [key, t] : tallies) {
    seen.insert(key.first);
    const double share = static_cast<double>(t.right) / t.total;
    std::cout << key.first << " / " << key.second << " B: " << t.total << " samples, "
              << 100.0 * share << "% right\n";
    const auto floor = floors.find(key.first);
    ASSERT_NE(floor, floors.end()) << key.first;
    EXPECT_GE(share, floor->second) << key.first << " / " << key.second;
  }
  for (const auto& [family, floor] : floors) EXPECT_TRUE(seen.contains(family)) << family;
  if (std::getenv("KS_CHARDET_MISSES") != nullptr) {
    for (const std::string& m : misses) std::cout << "  miss " << m << "\n";
  }
}

}  // namespace
}  // namespace ks::chardet
