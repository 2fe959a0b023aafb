/*
 * Pins the CSV reader record by record. Tokenize drains a reader into one string with visible
 * field and record borders, so most cases are a plain comparison of text. The remaining tests
 * cover the limits on field length and column count, and the ownership of fields: they are views
 * into the input or into a TextArena, so both must outlive the records.
 */
#include "files/readers/csv_reader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ks::files::readers {
namespace {

// Records with fields joined by "|" and records by "/"; errors as "error: <text>".
std::string Tokenize(std::string_view input, char32_t delimiter = U',') {
  // Declared before the reader and the record, so it is destroyed after them; fields may point
  // into it.
  core::TextArena arena;
  CsvReader reader(input, delimiter, arena);
  std::vector<std::string_view> record;
  std::string out;
  try {
    while (reader.Next(record)) {
      // Every record adds at least its brackets, so an empty first record still gets a separator
      // after it, and a blank line shows as [] while empty input shows as nothing.
      if (!out.empty()) out += "/";
      out += "[";
      for (size_t i = 0; i < record.size(); ++i) {
        if (i > 0) out += "|";
        out += record[i];
      }
      out += "]";
    }
  } catch (const std::runtime_error& e) {
    // Records collected before the error are thrown away, so a failing input compares equal to the
    // message alone.
    return std::string("error: ") + e.what();
  }
  return out;
}

TEST(CsvReader, Records) {
  // A quote has meaning just at the start of a field: ab"cd" and a quote after a space stay as
  // written. After the closing quote, further text is appended as it stands, so "a"b"c" gives
  // ab"c". A quote left open takes everything to the end of the input, newlines included, and is
  // no error.
  struct Case {
    std::string_view input, want;
  } cases[] = {
      {"", ""},
      {"a,b", "[a|b]"},
      {"a,\n", "[a|]"},
      {",\n", "[|]"},
      {"\n", "[]"},
      {"\r\n", "[]"},
      {"a,\"b,c\",d\n", "[a|b,c|d]"},
      {"\"He said \"\"hi\"\"\"", "[He said \"hi\"]"},
      {"ab\"cd\"", "[ab\"cd\"]"},
      {" \"x\"", "[ \"x\"]"},
      {"\"abc\"def", "[abcdef]"},
      {"\"a\"b\"c\"", "[ab\"c\"]"},
      {"x,\"one\ntwo\"\n", "[x|one\ntwo]"},
      {"x,\"open", "[x|open]"},
      {"x,\"", "[x|]"},
      {"\"abc\n", "[abc\n]"},
      {"a,b\r\nc,d\r\n", "[a|b]/[c|d]"},
      // A CR that ends no line is field text; one at the very end ends the line.
      {"a,b\rc,d\r", "[a|b\rc|d]"},
      {"3,x\ry\r\n4,5\r\n", "[3|x\ry]/[4|5]"},
      {"\rx,y\n", "[\rx|y]"},
      {"\"q\"\r,z\n", "[q\r|z]"},
      {"a,\r\r\n", "[a|\r]"},
      {"a,b\r", "[a|b]"},
      {"\"x\r\ny\"\r\n", "[x\r\ny]"},
      {"a\n\nb\n", "[a]/[]/[b]"},
      {std::string_view("a\0b,c", 5), std::string_view("[a\0b|c]", 7)},
      {"\xff,\xc3\xa9", "[\xff|\xc3\xa9]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokenize(c.input), c.want) << c.input;
}

TEST(CsvReader, OtherDelimiters) {
  EXPECT_EQ(Tokenize("a\tb,c;d\n", U'\t'), "[a|b,c;d]");
  EXPECT_EQ(Tokenize("a;\"b;c\";d", U';'), "[a|b;c|d]");
  // The section sign is the two bytes C2 A7 in UTF-8, so the delimiter has to be matched as a
  // whole character.
  EXPECT_EQ(Tokenize("a\u00a7b\u00a7\"c\u00a7d\"", U'\u00a7'), "[a|b|c\u00a7d]");
}

TEST(CsvReader, FieldLimitCountsCharacters) {
  std::string exact(CsvReader::kFieldLimit, 'x');
  // The extra 4 are two brackets, the separator and y.
  EXPECT_EQ(Tokenize(exact + ",y").size(), exact.size() + 4);
  EXPECT_EQ(Tokenize(exact + "x"), "error: field larger than field limit (131072)");
  std::string wide;
  // Each character takes two bytes, so the string at the limit is twice as long in bytes. It has
  // to pass, because the limit counts characters.
  for (size_t i = 0; i < CsvReader::kFieldLimit; ++i) wide += "\xc3\xa9";
  EXPECT_EQ(Tokenize(wide).size(), wide.size() + 2);
  EXPECT_EQ(Tokenize(wide + "\xc3\xa9"), "error: field larger than field limit (131072)");
  // A copied field (a doubled quote inside) is held to the same limit.
  EXPECT_EQ(Tokenize("\"\"\"" + exact + "\""), "error: field larger than field limit (131072)");
}

// A record of `fields` fields "x", with `separator` between them.
std::string WideRecord(size_t fields, std::string_view separator = ",") {
  // Starts with one x, so the count must be at least 1; three fields give x,x,x.
  std::string out = "x";
  for (size_t i = 1; i < fields; ++i) (out += separator) += "x";
  return out;
}

TEST(CsvReader, ColumnLimitCountsFieldsOfOneRecord) {
  const std::string refused = "error: " + std::string(kTooManyColumns);
  const size_t limit = CsvReader::kColumnLimit;
  // A run of as many commas as the limit makes one field more than the limit, all empty. The
  // quoted case puts one field before a full record, which also makes one too many.
  struct Case {
    std::string name, input;
    bool ok;
  } cases[] = {
      {"at the limit", WideRecord(limit) + "\n", true},
      {"one over", WideRecord(limit + 1) + "\n", false},
      {"one over, empty fields", std::string(limit, ','), false},
      {"one over, quoted", "\"x\"," + WideRecord(limit), false},
      {"one over, last record unterminated", "a\n" + WideRecord(limit + 1), false},
      // The count starts again at every record.
      {"many records at the limit", WideRecord(limit) + "\n" + WideRecord(limit) + "\n", true},
  };
  for (const Case& c : cases) {
    const std::string got = Tokenize(c.input);
    if (c.ok) {
      // Looks at the first six characters, so a failure does not print the whole wide record.
      EXPECT_NE(got.substr(0, 6), "error:") << c.name;
    } else {
      EXPECT_EQ(got, refused) << c.name;
    }
  }
}

TEST(CsvReader, FieldsAreViewsUnlessAQuoteWasDropped) {
  // A named string, since the reader works on a view of it and the address checks below need its
  // buffer in place.
  std::string input = "plain,\"quoted\",\"a\"\"b\"\n";
  core::TextArena arena;
  CsvReader reader(input, U',', arena);
  std::vector<std::string_view> record;
  ASSERT_TRUE(reader.Next(record));
  ASSERT_EQ(record.size(), 3u);
  // Tells a view into the input from a copy by where its first character lies.
  auto inside = [&](std::string_view v) {
    return v.data() >= input.data() && v.data() < input.data() + input.size();
  };
  EXPECT_TRUE(inside(record[0]));
  EXPECT_TRUE(inside(record[1]));
  // The outer quotes of the second field can be cut off by narrowing the view. In the third, a
  // doubled quote lies between a and b, so the shortened text exists nowhere in the input.
  EXPECT_FALSE(inside(record[2]));
  EXPECT_EQ(record[2], "a\"b");
  EXPECT_FALSE(reader.Next(record));
  // Asking again after the end must keep returning false.
  EXPECT_FALSE(reader.Next(record));
}

}  // namespace
}  // namespace ks::files::readers
