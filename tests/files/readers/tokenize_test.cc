#include "files/readers/tokenize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/readers/csv_reader.h"

namespace ks::files::readers {
namespace {

constexpr size_t kLarge = 9 << 20;  // above the size read on several threads

// The records of one reader over the whole text, or the error text.
std::vector<std::vector<std::string>> OneReader(std::string_view text, std::string* error) {
  core::TextArena arena;
  CsvReader reader(text, U',', arena);
  std::vector<std::vector<std::string>> out;
  std::vector<std::string_view> record;
  try {
    while (reader.Next(record)) out.emplace_back(record.begin(), record.end());
  } catch (const std::runtime_error& e) {
    *error = e.what();
  }
  return out;
}

void ExpectSameAsOneReader(const std::string& text) {
  std::string want_error;
  auto want = OneReader(text, &want_error);
  std::string got_error;
  core::RowList got;
  try {
    got = TokenizeText(text, ",", core::NullProgress());
  } catch (const std::runtime_error& e) {
    got_error = e.what();
  }
  ASSERT_EQ(got_error, want_error);
  if (!want_error.empty()) return;
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    auto row = got[i];
    ASSERT_EQ(row.size(), want[i].size()) << "row " << i;
    for (size_t j = 0; j < row.size(); ++j)
      ASSERT_EQ(row[j], want[i][j]) << "row " << i << " cell " << j;
  }
}

std::string RandomCsv(size_t bytes, unsigned seed) {
  std::mt19937 rng(seed);
  const std::vector<std::string> cells = {
      "plain",  "12,5", "\"quoted, comma\"", "\"two\nlines\"", "\"he said \"\"hi\"\"\"", "",
      "\"a\"b", "x\"y", "\"\r\n\"",          "\u00e9"};
  std::string out;
  while (out.size() < bytes) {
    int n = static_cast<int>(rng() % 5) + 1;
    for (int i = 0; i < n; ++i) {
      if (i > 0) out += ',';
      out += cells[rng() % cells.size()];
    }
    out += rng() % 4 == 0 ? "\r\n" : "\n";
  }
  return out;
}

TEST(TokenizeText, ManyPiecesReadAsOne) {
  ExpectSameAsOneReader(RandomCsv(kLarge, 1));
  ExpectSameAsOneReader(RandomCsv(kLarge, 2) + "tail,\"open at the end");
}

TEST(TokenizeText, QuotedFieldOverEverySplit) {
  // One quoted field holding most of the text, line feeds included.
  std::string text = "a,b\n1,\"";
  while (text.size() < kLarge) text += "inside the quotes\n";
  text += "\",2\nlast,row\n";
  ExpectSameAsOneReader(text);
}

TEST(TokenizeText, LineBreaksInQuotesNearManySplits) {
  // Half the line feeds are inside quotes, so many splits fall in a quoted
  // field and reading resumes in order up to a later split, again and again;
  // an error after such a stretch is still the first one.
  std::string text;
  for (int i = 0; text.size() < kLarge; ++i) {
    text += std::to_string(i) + ",\"line one\nline " + std::to_string(i) + "\",x\r\n";
  }
  ExpectSameAsOneReader(text);
  ExpectSameAsOneReader(text + std::string(CsvReader::kFieldLimit + 1, 'z') + "\n" + text);
}

TEST(TokenizeText, StrayCarriageReturnsAndErrorsMatchOneReader) {
  std::string text = RandomCsv(kLarge, 3);
  std::string early = text.substr(0, 1000);
  early = early.substr(0, early.rfind('\n') + 1) + "stray\rreturn\n";
  ExpectSameAsOneReader(early + text + "late\rreturn\n");
  // A stray carriage return after a split that a quoted field runs over.
  ExpectSameAsOneReader("x,\"" + std::string(kLarge, 'q') + "\nstill quoted\rfine\"\nend\rtext\n");
  // The first error in order wins, wherever the splits fall.
  const std::string too_long(CsvReader::kFieldLimit + 1, 'z');
  ExpectSameAsOneReader(early + too_long + "\n" + text + too_long + "\n");
}

TEST(UseLineFeeds, OnlyTextsEndingLinesWithCarriageReturns) {
  const struct {
    std::string_view text, want;
    bool changed;
  } cases[] = {
      {"a,b\r1,2\r3,4\r", "a,b\n1,2\n3,4\n", true},
      {"a,b\r1,\"x\r\ny\"\r", "a,b\n1,\"x\r\ny\"\n", true},
      {"a,b\r\n1,2\r\n3,x\ry\r\n", "a,b\r\n1,2\r\n3,x\ry\r\n", false},
      {"a,b\n1,x\ry\n", "a,b\n1,x\ry\n", false},
      {"a,b\n", "a,b\n", false},
  };
  for (const auto& c : cases) {
    std::string text(c.text);
    EXPECT_EQ(UseLineFeeds(text), c.changed) << c.text;
    EXPECT_EQ(text, c.want);
  }
}

TEST(UseLineFeeds, WeighsLoneReturnsAgainstEveryLineFeed) {
  // Line feeds at every place within eight-byte words, among bytes one bit
  // away from a line feed; lone carriage returns win only when they outnumber
  // the line feeds.
  std::string base;
  size_t feeds = 0;
  for (size_t k = 0; k < 40; ++k) {
    base += std::string(k % 9, "\x0B\x08\x8A\x0E"[k % 4]);
    base += '\n';
    ++feeds;
  }
  base += std::string(feeds, '\r');  // as many lone returns as line feeds
  std::string text = base;
  EXPECT_FALSE(UseLineFeeds(text));
  EXPECT_EQ(text, base);
  text = base + "\r";
  EXPECT_TRUE(UseLineFeeds(text));
}

TEST(UseLineFeeds, LargeTextsWeighedInPieces) {
  // As many lone returns as line feeds, over every split of a large text,
  // then one more return.
  std::string base;
  while (base.size() < kLarge) base += "12,ab\r34,cd\n56,ef\r\n78\r";
  std::string text = base;
  EXPECT_FALSE(UseLineFeeds(text));
  EXPECT_EQ(text, base);
  text = base + "\r";
  EXPECT_TRUE(UseLineFeeds(text));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'),
            std::count(base.begin(), base.end(), '\r') / 3);
}

}  // namespace
}  // namespace ks::files::readers
