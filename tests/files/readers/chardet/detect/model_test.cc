/*
 * Covers the language models from file format to ranking. The first tests build small models files
 * in memory with Header, Entries and Deflate and have ParseModels read or refuse them; the next
 * ones check the embedded set that GetModels returns. The rest turn samples into bigram profiles
 * and compare ScoreCandidates with a plain model-by-model scoring of the same text. A bigram is
 * numbered as first byte times 256 plus second byte throughout.
 */
#include "files/readers/chardet/detect/model.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "files/readers/chardet/detect/encode.h"

namespace ks::chardet {
namespace {

using namespace std::string_literals;

std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// A header is the key's length, the key, and the norm as the eight bytes of a double, high half
// first: 256 is written as 40 70 followed by six zero bytes.
std::string Header(const std::string& key, double norm) {
  uint64_t bits;
  std::memcpy(&bits, &norm, sizeof bits);
  return Be32(static_cast<uint32_t>(key.size())) + key + Be32(static_cast<uint32_t>(bits >> 32)) +
         Be32(static_cast<uint32_t>(bits));
}

std::string Deflate(const std::string& data) {
  // compressBound gives the worst case; compress then sets size to the length really used, and the
  // resize drops the rest.
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
           data.size());
  out.resize(size);
  return out;
}

std::string Be16(uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }

// The compressed part of a models file for dense tables of 65,536 bytes.
std::string Entries(const std::vector<std::string>& tables) {
  // Three columns one after another: a 16-bit model count for each of the 65,536 pairs, then all
  // model indexes, then all values. The counts alone tell the reader which pair an index and its
  // value belong to.
  std::string counts, indexes, values;
  for (uint32_t p = 0; p < 65536; ++p) {
    uint32_t n = 0;
    for (size_t j = 0; j < tables.size(); ++j) {
      // Zero means the model lacks the pair, so it is left out and not stored.
      if (tables[j][p] == 0) continue;
      ++n;
      indexes += Be16(static_cast<uint32_t>(j));
      values += tables[j][p];
    }
    counts += Be16(n);
  }
  return counts + indexes + values;
}

// Returns the error text, or an empty string if the file was accepted.
std::string ErrorOf(const std::string& file) {
  try {
    ParseModels(file);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(ParseModels, DamageIsReported) {
  std::string table(65536, '\x01');
  // Pair 7 * 256 + 200 gets a value of its own, so that a shift by one place would show when it is
  // read back below.
  table[7 * 256 + 200] = '\x05';
  const std::string entries = Entries({table});
  const std::string good = "CMD3" + Be32(1) + Header("en/cp1252", 256) + Deflate(entries);
  EXPECT_EQ(ErrorOf(good), "");
  EXPECT_EQ(ErrorOf("CMD"), "encprobe: corrupt models.bin");
  EXPECT_EQ(ErrorOf("CMD2" + good.substr(4)), "encprobe: corrupt models.bin");
  // Two models are announced but only one header follows.
  EXPECT_EQ(ErrorOf("CMD3" + Be32(2) + Header("en/cp1252", 256)), "encprobe: corrupt models.bin");
  EXPECT_EQ(ErrorOf("CMD3" + Be32(1) + Header("en/cp1252", 256) + "garbage"),
            "encprobe: corrupt models.bin: incorrect header check");
  // The compressed stream itself is whole here; its content is short. The counts promise 65,536
  // values and five are missing.
  EXPECT_EQ(ErrorOf("CMD3" + Be32(1) + Header("en/cp1252", 256) +
                    Deflate(entries.substr(0, entries.size() - 5))),
            "encprobe: corrupt models.bin: unexpected EOF");
  // A count of about four billion with nothing behind it must be refused as damage.
  EXPECT_EQ(ErrorOf("CMD3" + Be32(0xFFFFFFFF)), "encprobe: corrupt models.bin");
  // An entry of a model the header does not list, and a zero entry.
  std::string stray = entries;
  // The counts fill the first 131,072 bytes, so this is the low byte of the first model index. It
  // turns 0 into 1, while the only model is number 0.
  stray[2 * 65536 + 1] = '\x01';
  EXPECT_EQ(ErrorOf("CMD3" + Be32(1) + Header("en/cp1252", 256) + Deflate(stray)),
            "encprobe: corrupt models.bin");
  std::string zero = entries;
  // The last byte is the value of the last pair.
  zero.back() = '\0';
  EXPECT_EQ(ErrorOf("CMD3" + Be32(1) + Header("en/cp1252", 256) + Deflate(zero)),
            "encprobe: corrupt models.bin");

  const auto set = ParseModels(good);
  ASSERT_EQ(set->models.size(), 1u);
  EXPECT_EQ(set->models[0].lang, "en");
  EXPECT_EQ(set->models[0].norm, 256);
  EXPECT_EQ(set->models[0].At(7 * 256 + 200), 5);
  EXPECT_EQ(set->models[0].At(7 * 256 + 201), 1);
  ASSERT_NE(set->Find("cp1252"), nullptr);
}

TEST(ParseModels, EntriesOfSeveralModels) {
  std::string a(65536, '\0'), b(65536, '\0');
  // Pair 0x4142 is in both models and 0xFFFF, the very last pair, only in the second, so values
  // must be dealt out by model index and not by position.
  a[0x4142] = '\x10';
  b[0x4142] = '\x20';
  b[0xFFFF] = '\x30';
  const auto set = ParseModels("CMD3" + Be32(2) + Header("de/cp1252", 1) + Header("en/cp1252", 1) +
                               Deflate(Entries({a, b})));
  ASSERT_EQ(set->models.size(), 2u);
  EXPECT_EQ(set->models[0].At(0x4142), 0x10);
  EXPECT_EQ(set->models[1].At(0x4142), 0x20);
  EXPECT_EQ(set->models[0].At(0xFFFF), 0);
  EXPECT_EQ(set->models[1].At(0xFFFF), 0x30);
  EXPECT_EQ(set->models[1].At(0x0000), 0);
}

TEST(EmbeddedModels, ShapeAndTellingEntries) {
  const ModelSet& models = GetModels();
  EXPECT_EQ(models.models.size(), 353u);
  for (size_t k = 1; k < models.models.size(); ++k) {
    // Strictly ascending keys also rule out duplicates.
    EXPECT_LT(models.models[k - 1].key, models.models[k].key);
  }
  const auto* latin = models.Find("cp1252");
  ASSERT_NE(latin, nullptr);
  EXPECT_EQ(latin->size(), 17u);
  for (const ModelVariant* m : *latin) {
    uint8_t largest = 0;
    // Each table uses the full byte range, its strongest pair standing at 255.
    for (uint32_t pair = 0; pair < 65536; ++pair) largest = std::max(largest, m->At(pair));
    EXPECT_EQ(largest, 255) << m->key;
  }
  // The pair weight is an inverse document frequency over the models.
  const uint8_t* w = PairWeights();
  // An e before a space is common in many languages and says little about which one it is, so it
  // must weigh less than th.
  EXPECT_LT(w['e' * 256 + ' '], w['t' * 256 + 'h']);
  EXPECT_EQ(w[0x00 * 256 + 0x01], 1);  // in no model
}

TEST(EmbeddedModels, EveryRegistryLanguageIsModelled) {
  for (const EncodingInfo& info : Registry()) {
    // Each language the registry lists for an encoding needs a model for that very encoding; one
    // made for another page does not count.
    for (std::string_view lang : info.languages) {
      const auto* models = GetModels().Find(info.name);
      ASSERT_NE(models, nullptr) << info.name;
      EXPECT_TRUE(std::any_of(models->begin(), models->end(),
                              [&](const ModelVariant* m) { return m->lang == lang; }))
          << lang << "/" << info.name;
    }
  }
}

TEST(Profile, WhiteSpaceRunsAndShortSamples) {
  // One byte forms no pair, and pairs of spaces are not counted, so both profiles have norm 0. The
  // scorer then has nothing to compare and returns an empty list.
  EXPECT_EQ(NewBigramProfile("a").input_norm, 0);
  EXPECT_EQ(NewBigramProfile("        ").input_norm, 0);
  EXPECT_TRUE(ScoreCandidates("        ", {RegistryByName("cp1252")}).empty());
  EXPECT_TRUE(ScoreCandidates("a", {RegistryByName("cp1252")}).empty());
  const BigramProfile p = NewBigramProfile("abab");
  ASSERT_EQ(p.nonzero.size(), 2u);  // "ab" twice, "ba" once
  EXPECT_EQ(p.nonzero[0], 'a' * 256u + 'b');
  // The pairs of abab are ab, ba, ab; a value is the number of occurrences times the pair's
  // weight.
  EXPECT_EQ(p.values[0], 2 * PairWeights()['a' * 256 + 'b']);

  // The zero weight drops out of the list, leaving 25 + 49 = 74 under the root.
  const BigramProfile w = ProfileFromWeighted({1, 2, 3}, {5, 0, 7});
  EXPECT_EQ(w.nonzero, (std::vector<uint32_t>{1, 3}));
  EXPECT_DOUBLE_EQ(w.input_norm, std::sqrt(25.0 + 49.0));
}

// The slow reference: it takes the best language for one encoding at a time, keeps positive scores
// and sorts. Ties stay in candidate order, which the list comparison below relies on.
std::vector<Result> Exhaustive(std::string_view sample,
                               const std::vector<const EncodingInfo*>& candidates) {
  const BigramProfile profile = NewBigramProfile(sample);
  std::vector<Result> all;
  for (const EncodingInfo* info : candidates) {
    auto [lang, score] = ScoreBestLanguage(info->name, profile);
    if (score > 0) all.push_back({std::string(info->name), score, lang});
  }
  SortByConfDesc(all);
  return all;
}

// A file that cannot be opened gives an empty string, which then fails the check for at least two
// ranked results.
std::string HeldOut(const std::string& lang) {
  std::ifstream in(std::filesystem::path(KS_FIXTURES_DIR) / "chardet/heldout" / (lang + ".txt"),
                   std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ScoreCandidates, OnePassRankingAgreesWithModelByModel) {
  std::vector<const EncodingInfo*> candidates;
  for (const EncodingInfo& info : Registry()) candidates.push_back(&info);
  // Held-out text of every language in every single-byte page it is
  // modelled in: scoring every model in one pass over the pairs ranks as
  // scoring them one by one.
  int compared = 0;
  for (const ModelVariant& model : GetModels().models) {
    // Keys have the form language/encoding, so de/cp1252 gives cp1252.
    const std::string enc = model.key.substr(model.key.find('/') + 1);
    const EncodingInfo* info = RegistryByName(enc);
    if (model.lang == "zxx" || info == nullptr || info->multibyte || enc == "utf-8") continue;
    const auto encoded = testing::EncodeTo(HeldOut(model.lang), enc);
    if (!encoded || encoded->lost > 0.15) continue;  // a page that cannot write the text
    // Only single-byte pages get this far, so the cut cannot split a character.
    const std::string sample = encoded->bytes.substr(0, 2048);
    const std::vector<Result> ranked = ScoreCandidates(sample, candidates);
    const std::vector<Result> all = Exhaustive(sample, candidates);
    ASSERT_GE(ranked.size(), 2u) << model.key;
    // Compares the full lists, so the order counts as well as the entries.
    EXPECT_EQ(ranked, all) << model.key;
    for (const Result& r : ranked) EXPECT_GT(r.conf, 0);
    ++compared;
  }
  // Guards against the skips above quietly leaving almost nothing to compare.
  EXPECT_GT(compared, 250);
  const std::vector<Result> german =
      ScoreCandidates(testing::EncodeTo(HeldOut("de"), "cp1252")->bytes, candidates);
  EXPECT_EQ(german[0].lang, "de");
  for (const Result& r : german) {
    EXPECT_NE(r.enc, "ascii");
    EXPECT_NE(r.enc, "utf-16");
  }
}

TEST(ScoreCandidates, NicheLatinLeaderBringsTheMainstreamPages) {
  // Welsh in ISO 8859-14 (0xF0 is w-circumflex, 0xFE y-circumflex).
  const std::string sample =
      "Genir pawb yn rhydd ac yn gydradd \xE2 'i gilydd mewn urddas a hawliau. Fe'u cynysgaeddir "
      "\xE2 rheswm a chydwybod, a dylai pawb ymddwyn y naill at y llall mewn ysbryd brawdol. "
      "Mae gan bawb hawl i fywyd, i ryddid ac i ddiogelwch personol. Dyn \xF0 a th\xFE yn y dref.";
  std::vector<const EncodingInfo*> candidates;
  for (const EncodingInfo& info : Registry()) {
    if (!info.multibyte) candidates.push_back(&info);
  }
  // The two Welsh letters are valid bytes in the western pages too, where they read as eth and
  // thorn. Those pages must therefore be ranked next to ISO 8859-14 and not be pushed out by it.
  const std::vector<Result> ranked = ScoreCandidates(sample, candidates);
  std::set<std::string> names;
  for (const Result& r : ranked) names.insert(r.enc);
  ASSERT_TRUE(names.contains("iso8859-14"));
  for (const char* mainstream : {"iso8859-1", "iso8859-15", "cp1252"}) {
    EXPECT_TRUE(names.contains(mainstream)) << mainstream;
  }
}

TEST(SortByConfDesc, Stable) {
  std::vector<Result> r = {{"a", 0.5, ""}, {"b", 0.7, ""}, {"c", 0.5, ""}, {"d", 0.7, ""}};
  // Equal scores keep their order: b stays before d at 0.7, and a before c at 0.5.
  SortByConfDesc(r);
  EXPECT_EQ(r[0].enc, "b");
  EXPECT_EQ(r[1].enc, "d");
  EXPECT_EQ(r[2].enc, "a");
  EXPECT_EQ(r[3].enc, "c");
}

}  // namespace
}  // namespace ks::chardet
