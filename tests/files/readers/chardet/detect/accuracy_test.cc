// Detection accuracy over held-out text: paragraphs of the declarations that
// the models were not trained on (tools/chardet_train/train.py keeps them
// apart), written in every encoding each language is modelled in, in the
// shapes real files take: prose cut to about 1 KB and about 4 KB, a table
// whose first 20 KB are ASCII ids with the text after them, a short
// mostly-ASCII note holding a few words of it, a short table of its words,
// and for Japanese its kana alone and its kanji alone. Per group of languages and shape the test
// reports the share detected exactly and the share detected as an encoding
// that reads the bytes to the same text (a superset such as Windows-1252 for
// ISO-8859-1, or a page identical on the bytes present), and holds both to
// floors.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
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

// Texts an encoding cannot write well enough (Cyrillic Serbian in
// Windows-1250, simplified Chinese beyond Big5's reach) are left out.
constexpr double kMaxLoss = 0.15;

std::string GroupOf(std::string_view lang) {
  static const std::map<std::string_view, std::string_view> kGroups = {
      {"be", "cyrillic"}, {"bg", "cyrillic"},   {"mk", "cyrillic"}, {"ru", "cyrillic"},
      {"sr", "cyrillic"}, {"uk", "cyrillic"},   {"kk", "cyrillic"}, {"tg", "cyrillic"},
      {"el", "greek"},    {"he", "hebrew"},     {"ar", "arabic"},   {"fa", "arabic"},
      {"ur", "arabic"},   {"ja", "cjk"},        {"ko", "cjk"},      {"zh", "cjk"},
      {"th", "thai"},     {"vi", "vietnamese"},
  };
  const auto it = kGroups.find(lang);
  return std::string(it == kGroups.end() ? "latin" : it->second);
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
  std::string_view shape;
  double exact;
  double equivalent;
};

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c > 0 && c < 0x7F; });
}

// The code points of UTF-8 text.
std::u32string Utf32CodePoints(std::string_view text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<uint8_t>(text[i]);
    const int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? b : b & (0x7F >> len);
    for (int k = 1; k < len && i + k < text.size(); ++k) cp = cp << 6 | (text[i + k] & 0x3F);
    out += cp;
    i += len;
  }
  return out;
}

std::string Utf8(std::u32string_view cps) {
  std::string out;
  for (char32_t c : cps) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool IsKana(char32_t c) { return c >= 0x3041 && c <= 0x30FA; }
bool IsKanji(char32_t c) { return c >= 0x4E00 && c <= 0x9FFF; }

// Runs of the characters `keep` selects, at least two long and cut to at
// most eight, in order.
template <class Keep>
std::vector<std::string> Runs(std::string_view text, Keep keep) {
  std::vector<std::string> out;
  std::u32string run;
  for (char32_t c : Utf32CodePoints(text) + U' ') {
    if (keep(c) && run.size() < 8) {
      run += c;
      continue;
    }
    if (run.size() >= 2) out.push_back(Utf8(run));
    run.clear();
    if (keep(c)) run += c;
  }
  return out;
}

// The words of the text that hold a non-ASCII letter (for scripts without
// spaces, runs of up to eight characters between punctuation).
std::vector<std::string> NonAsciiWords(std::string_view text) {
  std::vector<std::string> out;
  for (std::string& word : Runs(text, [](char32_t c) {
         return c >= 0x80 ? c != 0x3001 && c != 0x3002 && c != 0xFF0C
                          : std::isalpha(static_cast<int>(c)) != 0;
       })) {
    if (!IsAscii(word)) out.push_back(std::move(word));
  }
  return out;
}

// A table of ASCII ids about 20 KB long, then the text's lines as rows.
std::string AfterAsciiRows(const std::string& text) {
  std::string out = "id,code,text\n";
  for (int i = 0; out.size() < 20000; ++i)
    out += std::to_string(i) + ",C" + std::to_string(70000 + 13 * i) + ",\n";
  std::istringstream lines(text);
  std::string line;
  for (int i = 0; std::getline(lines, line);)
    out += std::to_string(90000 + i++) + ",X," + line + "\n";
  return out;
}

// A short note: the first words of the text, up to about 60 bytes, amid ASCII.
std::string Note(const std::string& text) {
  size_t end = text.find(' ', 60);
  const size_t nl = text.find('\n');
  end = std::min({end, nl, text.size()});
  return "Ticket 4711 (2024-03-01): " + text.substr(0, end) + " -- ref AB-12, ok\n";
}

// A short table of the text's words, about 380 bytes.
std::string WordTable(const std::vector<std::string>& words) {
  std::string out = "id,name,qty\n";
  for (size_t i = 0; i < words.size() && out.size() < 380; ++i) {
    out += std::to_string(i + 1) + "," + words[i] + "," + std::to_string(3 + i % 7) + "\n";
  }
  return out;
}

// The kana of Japanese text alone, in runs, about 150 bytes of UTF-8.
std::string KanaOnly(const std::string& text) {
  std::string out;
  for (const std::string& run : Runs(text, IsKana)) {
    if (out.size() > 150) break;
    out += run + "\u3001";
  }
  return out + "\n";
}

// The kanji of Japanese text alone, a table of its runs of about 380 bytes
// of UTF-8: names and terms without kana, which EUC-JP and GB18030 both
// decode.
std::string KanjiTable(const std::string& text) {
  std::string out = "id,name\n";
  int row = 0;
  for (const std::string& run : Runs(text, IsKanji)) {
    if (out.size() > 380) break;
    out += std::to_string(++row) + "," + run + "\n";
  }
  return out;
}

TEST(DetectAccuracy, HeldOutTextsMeetTheirFloors) {
  const std::filesystem::path dir = std::filesystem::path(KS_FIXTURES_DIR) / "chardet/heldout";
  std::map<std::pair<std::string, std::string>, Tally> tallies;
  std::vector<std::string> misses;
  for (const ModelVariant& model : GetModels().models) {
    const std::string enc = model.key.substr(model.key.find('/') + 1);
    if (model.lang == "zxx" || enc == "utf-8") continue;
    const std::filesystem::path file = dir / (model.lang + ".txt");
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    const std::string held_out = ReadText(file);
    const std::optional<testing::Encoded> encoded = testing::EncodeTo(held_out, enc);
    if (!encoded || encoded->lost > kMaxLoss) continue;
    // Cut the UTF-8 text by lines and encode the cut, so that stateful
    // encodings end in their initial state.
    const std::string prose = CutLines(held_out, 1024);
    std::vector<std::pair<std::string, std::string>> shapes = {
        {"1024", prose},
        {"4096", CutLines(held_out, 4096)},
        {"after ascii", AfterAsciiRows(prose)},
        {"note", Note(prose)},
        {"word table", WordTable(NonAsciiWords(prose))},
    };
    // EBCDIC files hold no ASCII lines: only prose is written in them.
    const EncodingInfo* info = RegistryByName(enc);
    if (info != nullptr && info->era == kEraEbcdic) shapes.resize(2);
    if (model.lang == "ja") {
      shapes.emplace_back("kana", KanaOnly(held_out));
      shapes.emplace_back("kanji", KanjiTable(held_out));
    }
    for (const auto& [shape, text] : shapes) {
      if (IsAscii(text)) continue;  // plain ASCII: nothing to tell the encoding by
      const std::optional<testing::Encoded> written = testing::EncodeTo(text, enc);
      if (!written || written->lost > kMaxLoss) continue;
      const std::string& bytes = written->bytes;
      const Detection d = Detect(bytes);
      Tally& t = tallies[{GroupOf(model.lang), shape}];
      ++t.total;
      const bool exact = d.found && LookupEncoding(d.name) == enc;
      const Decoded truth = Decode(bytes, enc);
      const Decoded got = d.found ? Decode(bytes, d.name) : Decoded{};
      const bool equivalent = exact || (got.ok() && truth.ok() && got.text == truth.text);
      t.exact += exact ? 1 : 0;
      t.equivalent += equivalent ? 1 : 0;
      if (!equivalent) misses.push_back(model.key + "@" + shape + "->" + d.name);
    }
  }

  // Measured with the committed models; a drop below these is a regression.
  // Exact shares stay well below 100% in some groups by nature: ISO-8859-1
  // text read as Windows-1252 (the same characters), EUC-KR as CP949, TIS-620
  // as CP874. The same-text share is what a reader of the file sees. A
  // note with fewer than four high bytes is read in Windows-1252 unless a
  // page knows their pairs clearly better, so DOS and Mac notes with a word
  // or two in them come out as Windows-1252.
  const std::vector<Floor> floors = {
      {"arabic", "1024", 1.00, 1.00},
      {"arabic", "4096", 1.00, 1.00},
      {"arabic", "after ascii", 1.00, 1.00},
      {"arabic", "note", 1.00, 1.00},
      {"arabic", "word table", 1.00, 1.00},
      {"cjk", "1024", 0.74, 1.00},
      {"cjk", "4096", 0.74, 1.00},
      {"cjk", "after ascii", 0.74, 1.00},
      {"cjk", "kana", 0.59, 1.00},
      {"cjk", "kanji", 0.59, 1.00},
      {"cjk", "note", 0.74, 1.00},
      {"cjk", "word table", 0.74, 1.00},
      {"cyrillic", "1024", 1.00, 1.00},
      {"cyrillic", "4096", 1.00, 1.00},
      {"cyrillic", "after ascii", 1.00, 1.00},
      {"cyrillic", "note", 1.00, 1.00},
      {"cyrillic", "word table", 1.00, 1.00},
      {"greek", "1024", 0.83, 1.00},
      {"greek", "4096", 0.83, 1.00},
      {"greek", "after ascii", 0.79, 1.00},
      {"greek", "note", 0.79, 1.00},
      {"greek", "word table", 0.79, 1.00},
      {"hebrew", "1024", 0.59, 1.00},
      {"hebrew", "4096", 0.59, 1.00},
      {"hebrew", "after ascii", 0.49, 1.00},
      {"hebrew", "note", 0.49, 1.00},
      {"hebrew", "word table", 0.49, 1.00},
      {"latin", "1024", 0.60, 0.99},
      {"latin", "4096", 0.58, 0.95},
      {"latin", "after ascii", 0.60, 0.99},
      {"latin", "note", 0.54, 0.92},
      {"latin", "word table", 0.60, 0.99},
      {"thai", "1024", 0.49, 1.00},
      {"thai", "4096", 0.49, 1.00},
      {"thai", "after ascii", 0.49, 1.00},
      {"thai", "note", 0.49, 1.00},
      {"thai", "word table", 0.49, 1.00},
      {"vietnamese", "1024", 1.00, 1.00},
      {"vietnamese", "4096", 1.00, 1.00},
      {"vietnamese", "after ascii", 1.00, 1.00},
      {"vietnamese", "note", 1.00, 1.00},
      {"vietnamese", "word table", 1.00, 1.00},
  };

  for (const auto& [key, t] : tallies) {
    std::cout << key.first << " / " << key.second << ": " << t.total << " samples, exact "
              << 100.0 * t.exact / t.total << "%, same text " << 100.0 * t.equivalent / t.total
              << "%\n";
  }
  if (std::getenv("KS_CHARDET_MISSES") != nullptr) {
    for (const std::string& m : misses) std::cout << "  miss " << m << "\n";
  }
  for (const Floor& f : floors) {
    const auto it = tallies.find({std::string(f.group), std::string(f.shape)});
    ASSERT_NE(it, tallies.end()) << f.group << " / " << f.shape;
    const Tally& t = it->second;
    EXPECT_GE(static_cast<double>(t.exact) / t.total, f.exact) << f.group << " / " << f.shape;
    EXPECT_GE(static_cast<double>(t.equivalent) / t.total, f.equivalent)
        << f.group << " / " << f.shape;
  }
}

}  // namespace
}  // namespace ks::chardet
