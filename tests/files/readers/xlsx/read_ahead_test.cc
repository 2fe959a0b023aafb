// The read-ahead source hands out the wrapped source's bytes unchanged, its
// failure where it happened, and stops cleanly when dropped early.
#include "files/readers/xlsx/read_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace ks::files::readers::xlsx {
namespace {

// Gives at most `step` bytes per read and fails once `fail_at` bytes are out.
class StepSource : public ByteSource {
 public:
  StepSource(std::string data, size_t step, size_t fail_at = std::string::npos)
      : data_(std::move(data)), step_(step), fail_at_(fail_at) {}
  size_t Read(char* buf, size_t n) override {
    if (pos_ >= fail_at_) throw std::runtime_error("broken entry");
    const size_t take = std::min({n, step_, data_.size() - pos_, fail_at_ - pos_});
    std::memcpy(buf, data_.data() + pos_, take);
    pos_ += take;
    return take;
  }

 private:
  std::string data_;
  size_t step_;
  size_t fail_at_;
  size_t pos_ = 0;
};

std::string Pattern(size_t size) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>('a' + i * 7 % 26);
  return out;
}

// Reads everything in reads of `n` bytes.
std::string Drain(ByteSource& src, size_t n) {
  std::string out, buf(n, '\0');
  while (size_t got = src.Read(buf.data(), n)) out.append(buf, 0, got);
  return out;
}

TEST(ReadAhead, PassesTheBytesOnUnchanged) {
  const size_t block = ReadAheadSource::kBlockBytes;
  for (size_t size : {size_t{0}, size_t{1}, block - 1, block, block + 1, 3 * block + 17}) {
    for (size_t step : {size_t{1000}, block}) {
      for (size_t n : {size_t{7}, block * 2}) {
        StepSource src(Pattern(size), step);
        ReadAheadSource ahead(src);
        EXPECT_EQ(Drain(ahead, n), Pattern(size)) << size << " " << step << " " << n;
        char byte;
        EXPECT_EQ(ahead.Read(&byte, 1), 0u);  // the end stays the end
      }
    }
  }
}

TEST(ReadAhead, FailsWhereTheSourceFailed) {
  const size_t block = ReadAheadSource::kBlockBytes;
  for (size_t fail_at : {size_t{0}, size_t{10}, block, 2 * block + 5}) {
    StepSource src(Pattern(4 * block), 4096, fail_at);
    ReadAheadSource ahead(src);
    std::string got, buf(1000, '\0');
    try {
      while (size_t n = ahead.Read(buf.data(), buf.size())) got.append(buf, 0, n);
      ADD_FAILURE() << "no failure at " << fail_at;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "broken entry");
    }
    EXPECT_EQ(got, Pattern(4 * block).substr(0, fail_at));
  }
}

TEST(ReadAhead, StopsWhenDroppedEarly) {
  StepSource src(Pattern(64 * ReadAheadSource::kBlockBytes), 4096);
  {
    ReadAheadSource ahead(src);
    char buf[16];
    EXPECT_EQ(ahead.Read(buf, sizeof buf), sizeof buf);
  }  // joins without reading the rest
  StepSource untouched(Pattern(10), 10);
  ReadAheadSource never_read(untouched);
}

}  // namespace
}  // namespace ks::files::readers::xlsx
