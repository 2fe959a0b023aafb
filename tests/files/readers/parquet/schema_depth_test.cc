#include "files/readers/parquet/schema_depth.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ks::files::readers::parquet {
namespace {

void Varint(std::string& out, uint64_t value) {
  for (; value >= 0x80; value >>= 7) out += static_cast<char>((value & 0x7f) | 0x80);
  out += static_cast<char>(value);
}

// The footer's length and magic after `footer`, and the magic before it.
std::string FileWithFooter(const std::string& footer) {
  std::string out = "PAR1" + footer;
  const auto length = static_cast<uint32_t>(footer.size());
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((length >> shift) & 0xff);
  return out + "PAR1";
}

// A footer whose schema lists elements with these numbers of children, in
// the compact form: a version field, then the schema, each element a name
// and (when it has any) its number of children.
std::string FooterOf(const std::vector<int64_t>& children) {
  std::string footer = "\x15\x02";  // field 1, i32: version 1
  footer += '\x19';                 // field 2, list
  if (children.size() < 15) {
    footer += static_cast<char>(children.size() << 4 | 12);
  } else {
    footer += '\xfc';
    Varint(footer, children.size());
  }
  for (int64_t count : children) {
    footer += "\x48\x01x";  // field 4, binary: the name "x"
    if (count > 0) {
      footer += '\x15';  // field 5, i32
      Varint(footer, static_cast<uint64_t>(count) << 1);
    }
    footer += '\0';
  }
  return footer + '\0';
}

// A root, then groups of one child each, so that the last element, a leaf,
// sits `depth` levels below the root.
std::vector<int64_t> Chain(size_t depth) {
  std::vector<int64_t> children(depth, 1);
  children.push_back(0);
  return children;
}

TEST(SchemaDepth, CountsTheGroupsAboveEachElement) {
  const std::string chain_10 = FooterOf(Chain(10));
  // Field 1 holding structs nested 100 deep, before any schema.
  std::string nested_records = std::string(100, '\x1c') + std::string(101, '\0');
  const struct {
    const char* name;
    std::string file;
    bool deep;
  } cases[] = {
      {"flat", FileWithFooter(FooterOf({3, 0, 0, 0})), false},
      {"at the limit", FileWithFooter(FooterOf(Chain(kMaxSchemaDepth))), false},
      {"one over", FileWithFooter(FooterOf(Chain(kMaxSchemaDepth + 1))), true},
      {"far over", FileWithFooter(FooterOf(Chain(100000))), true},
      // Siblings side by side do not add up: each group closes first.
      {"wide, shallow", FileWithFooter(FooterOf({3, 2, 0, 0, 2, 0, 0, 0})), false},
      {"records nested too deep", FileWithFooter(nested_records), true},
      // A footer that cannot be read is left to the database.
      {"no magic", FooterOf(Chain(100)), false},
      {"cut short", FileWithFooter(chain_10.substr(0, chain_10.size() / 2)), false},
      {"length past the start", "PAR1\xff\xff\xff\x7fPAR1", false},
      {"empty", "", false},
      {"forged element count",
       FileWithFooter(std::string("\x19\xfc\xff\xff\xff\xff\x0f\x48\x01x\0", 11)), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SchemaNestsDeeperThan(c.file, kMaxSchemaDepth), c.deep) << c.name;
  }
}

}  // namespace
}  // namespace ks::files::readers::parquet
